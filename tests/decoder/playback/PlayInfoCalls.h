// Records the play-information callback of a file handle (the end of the file):
// how often it came and the last two values it carried.
#pragma once

#include <atomic>
#include <cstdint>

struct PlayInfoCalls {
    std::atomic<int> calls{0};
    std::atomic<intptr_t> wparam{0}, lparam{0};

    intptr_t user() { return reinterpret_cast<intptr_t>(this); }
    static void Fn(intptr_t user, intptr_t w, intptr_t l)
    {
        auto *self = reinterpret_cast<PlayInfoCalls *>(user);
        self->wparam = w;
        self->lparam = l;
        ++self->calls;
    }
};
