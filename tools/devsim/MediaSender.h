// Sends the frames of a recording on a media link as media chunks: at the pace
// of their time stamps or as fast as the link takes them.
#ifndef ORX_DEVSIM_MEDIASENDER_H
#define ORX_DEVSIM_MEDIASENDER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "Socket.h"

namespace devsim {

struct SendResult {
    bool opened = false;   // the recording could be read
    bool completed = false; // every frame was sent
    uint64_t chunks = 0;
    uint64_t bytes = 0;
};

// Sends path from startSecond on. stop ends it early; dropAfterBytes > 0 aborts
// the link after that many bytes (a link lost mid-stream); opened runs once the
// recording is open.
SendResult SendRecording(const Socket &link, const std::string &path, int64_t startSecond, bool realtime,
                         const std::atomic<bool> &stop, uint64_t dropAfterBytes = 0,
                         const std::function<void()> &opened = {});

// Sends generated chunks ("00dc" once a second, "01dc" between) at bitsPerSecond
// until stop; counts whole chunks into sent.
SendResult SendSynthetic(const Socket &link, uint32_t bitsPerSecond, const std::atomic<bool> &stop,
                         std::atomic<uint64_t> &sent);

} // namespace devsim

#endif
