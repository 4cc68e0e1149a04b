// The devices of the heartbeat benchmark, played over raw sockets by one
// thread: registration, heartbeats on a schedule, reply latencies.
#ifndef ORX_BENCH_NET_HEARTBEAT_FLEET_H
#define ORX_BENCH_NET_HEARTBEAT_FLEET_H

#include <sys/epoll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Socket.h"
#include "protocol/Heartbeat.h"
#include "protocol/RegistrationRecord.h"

namespace hbbench {

using Clock = std::chrono::steady_clock;

constexpr auto kUnanswered = std::chrono::seconds(2);
constexpr double kSlowMs = 10;

// Devices played over raw sockets by one thread: each a command link and a
// heartbeat link, registered as a recorder.
class Fleet {
public:
    // Devices index, index + step, ... below total; their IDs follow the index.
    bool Connect(uint16_t port, int index, int step, int total)
    {
        for (int i = index; i < total; i += step) {
            const std::string id = "E" + std::to_string(100000 + i);
            devsim::Socket command = devsim::Socket::Connect("127.0.0.1", port);
            devsim::Socket heartbeat = devsim::Socket::Connect("127.0.0.1", port);
            if (!command.Valid() || !heartbeat.Valid()) {
                std::fprintf(stderr, "device %d could not connect: %s\n", i, std::strerror(errno));
                return false;
            }
            command.SendAll(qln::EncodeRegistration(qln::DeviceKind::Recorder, id, 9000, qln::kLinkCommand, 4).data(),
                            96);
            heartbeat.SendAll(
                qln::EncodeRegistration(qln::DeviceKind::Recorder, id, 9000, qln::kLinkHeartbeat, 0).data(), 96);
            m_command.push_back(std::move(command));
            m_heartbeat.push_back(std::move(heartbeat));
            m_phase.push_back(i);
        }
        m_total = total;
        return true;
    }

    size_t Size() const { return m_heartbeat.size(); }

    // Heartbeats from start for seconds; device i's phase is interval * i / total.
    void Run(Clock::time_point start, int seconds, int intervalMs)
    {
        const size_t n = m_heartbeat.size();
        const auto interval = std::chrono::milliseconds(intervalMs);
        std::vector<Clock::time_point> sent(n), due(n);
        std::vector<bool> waiting(n, false);
        for (size_t k = 0; k < n; ++k)
            due[k] = start + std::chrono::microseconds(int64_t{intervalMs} * 1000 * m_phase[k] / m_total);
        const int epoll = ::epoll_create1(EPOLL_CLOEXEC);
        for (size_t k = 0; k < n; ++k) {
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.u64 = k;
            ::epoll_ctl(epoll, EPOLL_CTL_ADD, m_heartbeat[k].Fd(), &e);
        }
        const qln::Packet status = qln::EncodeStatus(1, 'T', 0x54545454, 0, "", 0, nullptr, 0);
        std::vector<epoll_event> events(1024);
        // Phases ascend with k, so the next device due is always at the cursor.
        size_t next = 0;
        const auto end = start + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            auto now = Clock::now();
            while (n > 0 && now >= due[next]) {
                if (waiting[next] && now - sent[next] > kUnanswered) {
                    ++m_unanswered;
                    waiting[next] = false;
                }
                if (!waiting[next]) {
                    m_heartbeat[next].SendAll(status);
                    sent[next] = Clock::now();
                    waiting[next] = true;
                }
                due[next] += interval;
                next = (next + 1) % n;
                now = Clock::now();
            }
            int timeoutMs = 1;
            if (n > 0 && due[next] > now)
                timeoutMs = static_cast<int>(
                    std::chrono::ceil<std::chrono::milliseconds>(std::min(due[next], end) - now).count());
            const int ready = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), timeoutMs);
            for (int r = 0; r < ready; ++r) {
                const size_t k = events[r].data.u64;
                uint8_t reply[qln::kHeartbeatReplySize];
                if (!m_heartbeat[k].ReadExact(reply, sizeof reply, 100)) {
                    ::epoll_ctl(epoll, EPOLL_CTL_DEL, m_heartbeat[k].Fd(), nullptr);
                    continue;
                }
                if (waiting[k]) {
                    m_latencyMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent[k]).count());
                    if (m_latencyMs.back() > kSlowMs)
                        ++m_slow[std::chrono::duration_cast<std::chrono::milliseconds>(sent[k] - start).count() / 100];
                    waiting[k] = false;
                }
            }
        }
        const auto now = Clock::now();
        for (size_t k = 0; k < n; ++k)
            m_unanswered += waiting[k] && now - sent[k] > kUnanswered;
        ::close(epoll);
    }

    std::vector<double> &LatencyMs() { return m_latencyMs; }
    uint64_t Unanswered() const { return m_unanswered; }
    // Replies slower than kSlowMs by the tenth of a second of the run they were
    // asked in: a stall of the whole machine or library shows as a cluster.
    std::string SlowReplies() const
    {
        std::string text;
        for (const auto &[tenth, count] : m_slow)
            text += " " + std::to_string(tenth / 10) + "." + std::to_string(tenth % 10) + " s: " +
                    std::to_string(count) + ",";
        if (!text.empty())
            text.pop_back();
        return text;
    }
    void Close()
    {
        m_command.clear();
        m_heartbeat.clear();
    }

private:
    std::vector<devsim::Socket> m_command, m_heartbeat;
    std::vector<int> m_phase;
    int m_total = 1;
    std::vector<double> m_latencyMs;
    uint64_t m_unanswered = 0;
    std::map<int64_t, int> m_slow;
};

} // namespace hbbench

#endif
