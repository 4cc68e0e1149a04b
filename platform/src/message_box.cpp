#include "ql/message_box.h"

#include "ql/platform.h"

#include <mutex>

namespace {

struct Hook {
    std::mutex lock; // held while the hook runs, so replacing it waits for that call
    // guarded by lock
    QL_MESSAGE_BOX_HOOK hook = nullptr;
    void *user = nullptr;
};

Hook &hook()
{
    // Never destroyed: a library thread may still report while the process exits.
    static Hook &h = *new Hook;
    return h;
}

} // namespace

void ql_set_message_box_hook(QL_MESSAGE_BOX_HOOK fn, void *user)
{
    Hook &h = hook();
    std::lock_guard<std::mutex> guard(h.lock);
    h.hook = fn;
    h.user = user;
}

void ql_message_box(const char *text, const char *caption)
{
    if (!text) text = "";
    if (!caption) caption = "";
    Hook &h = hook();
    std::lock_guard<std::mutex> guard(h.lock);
    if (h.hook)
        h.hook(h.user, text, caption);
    else
        ql_trace("message box [%s]: %s", caption, text);
}
