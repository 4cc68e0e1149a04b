/* Message boxes a library asks for (for example when a decoder it needs cannot
 * be loaded). The application installs a hook that shows them; without a hook
 * each one becomes a trace line.
 *
 * Threading: ql_message_box may be called from any thread; the hook runs on that
 * thread, one call at a time, and must not block: it copies the texts and hands
 * them to the application's UI thread. Once ql_set_message_box_hook returns, the
 * previous hook is never called again. A hook must not call ql_set_message_box_hook. */
#ifndef QL_MESSAGE_BOX_H
#define QL_MESSAGE_BOX_H

#include "ql/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* text and caption are UTF-8 and valid only during the call. */
typedef void (*QL_MESSAGE_BOX_HOOK)(void *user, const char *text, const char *caption);

/* Installs the hook (null removes it). */
QL_PLATFORM_API void ql_set_message_box_hook(QL_MESSAGE_BOX_HOOK hook, void *user);
/* Shows a message box through the hook, or writes a trace line. Null texts are empty. */
QL_PLATFORM_API void ql_message_box(const char *text, const char *caption);

#ifdef __cplusplus
}
#endif

#endif
