// Peers that misbehave on purpose: links that connect and say nothing, stop
// after 95 bytes, name an unknown device kind, send garbage or split their
// registration record.
#ifndef ORX_DEVSIM_RAWPEER_H
#define ORX_DEVSIM_RAWPEER_H

#include <cstdint>
#include <string>
#include <vector>

#include "Socket.h"

namespace devsim {

enum class Misbehaviour { Silent, Short95, UnknownName, Garbage, SplitRegistration, BadChannel };

// Parses "silent", "short", "unknown-name", "garbage", "split", "bad-channel"; false for others.
bool ParseMisbehaviour(const std::string &text, Misbehaviour &out);

// Opens one link and misbehaves on it as told; the link stays open (returned)
// so the PC decides when it ends. Split registration sends 40 + 40 + 16 bytes
// 100 ms apart and is then a valid command link of deviceId. Bad channel opens
// a live media link for channel 4 of deviceId (registered elsewhere).
Socket Misbehave(Misbehaviour how, const std::string &host, uint16_t port, const std::string &deviceId,
                 const std::string &localAddress = {});

// True once the PC closed the link (within timeoutMs).
bool ClosedByPeer(const Socket &link, int timeoutMs);

} // namespace devsim

#endif
