/*
 * Opens peer links that break the registration rules on purpose and watches whether the PC closes
 * them. ParseMisbehaviour turns a command-line word into a Misbehaviour. Misbehave connects and
 * sends the chosen faulty bytes on the new link. ClosedByPeer is then called on the returned link
 * to see whether the PC ended it.
 */
#include "RawPeer.h"

#include <sys/socket.h>

#include <cerrno>

#include <chrono>
#include <thread>

#include "protocol/RegistrationRecord.h"

namespace devsim {

bool ParseMisbehaviour(const std::string &text, Misbehaviour &out)
{
    // Matching is exact and case-sensitive; when nothing matches, out is left unchanged.
    if (text == "silent")
        out = Misbehaviour::Silent;
    else if (text == "short")
        out = Misbehaviour::Short95;
    else if (text == "unknown-name")
        out = Misbehaviour::UnknownName;
    else if (text == "garbage")
        out = Misbehaviour::Garbage;
    else if (text == "split")
        out = Misbehaviour::SplitRegistration;
    else if (text == "bad-channel")
        out = Misbehaviour::BadChannel;
    else
        return false;
    return true;
}

Socket Misbehave(Misbehaviour how, const std::string &host, uint16_t port, const std::string &deviceId,
                 const std::string &localAddress)
{
    Socket link = Socket::Connect(host, port, localAddress);
    if (!link.Valid())
        return link;
    // Built once for all cases as a valid command-link record with a channel count of 4; Silent
    // and Garbage never send it.
    auto record = qln::EncodeRegistration(qln::DeviceKind::Recorder, deviceId, 9000, qln::kLinkCommand, 4);
    switch (how) {
    case Misbehaviour::Silent:
        break;
    case Misbehaviour::Short95:
        link.SendAll(record.data(), 95);
        break;
    case Misbehaviour::UnknownName:
        record[2] = 'X'; // "T2X"
        link.SendAll(record.data(), record.size());
        break;
    case Misbehaviour::Garbage: {
        std::vector<uint8_t> noise(500);
        // A fixed-seed xorshift generator makes the 500 bytes of noise the same on every run.
        uint32_t x = 2463534242u;
        for (uint8_t &b : noise) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<uint8_t>(x);
        }
        link.SendAll(noise);
        break;
    }
    case Misbehaviour::BadChannel:
        record = qln::EncodeRegistration(qln::DeviceKind::Recorder, deviceId, 9000, qln::kLinkLive, 4);
        link.SendAll(record.data(), record.size());
        break;
    case Misbehaviour::SplitRegistration:
        link.SendAll(record.data(), 40);
        // The pauses let each part arrive on its own, so the PC has to join the record from three
        // pieces.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link.SendAll(record.data() + 40, 40);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        link.SendAll(record.data() + 80, 16);
        break;
    }
    return link;
}

bool ClosedByPeer(const Socket &link, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    uint8_t byte;
    while (std::chrono::steady_clock::now() < deadline) {
        // A closed or failed link also reads as readable; the one-byte non-blocking read then
        // tells the cases apart. A data byte that arrives is consumed and dropped, and polling
        // goes on.
        if (!link.Readable(20))
            continue;
        const ssize_t n = ::recv(link.Fd(), &byte, 1, MSG_DONTWAIT);
        // n == 0 is an orderly close and any hard error also counts as closed; EAGAIN, EWOULDBLOCK
        // and EINTR only mean nothing has happened yet.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return true;
    }
    return false;
}

} // namespace devsim
