/*
 * Opens and closes SDL audio devices so that each open device holds one initialisation of SDL's
 * audio subsystem, and serialises these calls behind one process-wide mutex.
 */
#include "audio/SdlAudio.h"

#include "ql/platform.h"

#include <mutex>

namespace ql {
namespace {

std::mutex &SubsystemLock()
{
    static std::mutex lock;
    return lock;
}

} // namespace

SDL_AudioDeviceID SdlAudio::Open(bool capture, const SDL_AudioSpec &want)
{
    std::lock_guard<std::mutex> guard(SubsystemLock());
    // Keeps SDL from installing its own signal handlers when it initialises.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        ql_trace("SdlAudio: no audio subsystem: %s", SDL_GetError());
        return 0;
    }
    SDL_AudioSpec have;
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, capture ? 1 : 0, &want, &have, 0);
    if (device == 0) {
        ql_trace("SdlAudio: cannot open the %s device: %s", capture ? "input" : "output", SDL_GetError());
        // Balances the initialisation above, because a device that did not open holds no
        // reference.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    return device;
}

void SdlAudio::Close(SDL_AudioDeviceID device)
{
    if (device == 0) return;
    std::lock_guard<std::mutex> guard(SubsystemLock());
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Pause(SDL_AudioDeviceID device, bool pause)
{
    if (device != 0) SDL_PauseAudioDevice(device, pause ? 1 : 0);
}

} // namespace ql
