/*
 * Keeps both callback pairs in one lock-guarded state. Each setter replaces a callback and its
 * user pointer together, and GetStreamCallbacks returns a copy, so callers invoke them without
 * holding the lock.
 */
#include "support/StreamCallbacks.h"

#include <mutex>

namespace ql {
namespace {

struct CallbackState {
    std::mutex lock;
    StreamCallbacks callbacks; // guarded by lock
};

CallbackState &State()
{
    // Never destroyed, so it stays usable after static destructors have run.
    static CallbackState *state = new CallbackState;
    return *state;
}

} // namespace

void SetAlarmCallback(AlarmTransportCallback callback, void *user)
{
    CallbackState &state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.callbacks.alarm = callback;
    state.callbacks.alarmUser = user;
}

void SetAnalysisCallback(AvAnalysisCallback callback, void *user)
{
    CallbackState &state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.callbacks.analysis = callback;
    state.callbacks.analysisUser = user;
}

StreamCallbacks GetStreamCallbacks()
{
    CallbackState &state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.callbacks;
}

} // namespace ql
