// SdlAudio: the process's use of the SDL audio subsystem. Each open device holds
// one reference; the subsystem starts with the first and stops with the last, so a
// change of SDL_AUDIODRIVER takes effect once every device is closed.
//
// Threading: every function may be called from any thread (one lock serialises
// the subsystem and device open/close calls). Never call from an SDL audio callback.
#pragma once

#include <SDL.h>

namespace ql {

class SdlAudio {
public:
    // Opens a device on the default output or input; 0 on failure (traced).
    static SDL_AudioDeviceID Open(bool capture, const SDL_AudioSpec &want);
    // Closes the device; returns once its callback thread has ended.
    static void Close(SDL_AudioDeviceID device);
    static void Pause(SDL_AudioDeviceID device, bool pause);
};

} // namespace ql
