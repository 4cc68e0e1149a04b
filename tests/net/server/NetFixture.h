// A listening WireLib on 127.0.0.1 with short deadlines, the events its
// listen callback reported, and a small recorder disk made once by `orx demo`
// for the simulated devices to serve.
#ifndef ORX_TESTS_NET_NETFIXTURE_H
#define ORX_TESTS_NET_NETFIXTURE_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SimDevice.h"
#include "WireLib.h"
#include "server/WireContext.h"

namespace nettest {

// One listen-callback report held by value; which of state, entry, alarm or name carries the
// payload depends on event, and the rest stay zero or empty.
struct ListenEvent {
    std::string id, address;
    int32_t event = 0;
    DeviceStateInfo state{};
    RecordFileEntry entry{};
    uint32_t alarm = 0;
    std::string name;
};

class EventLog {
public:
    // Has the listen-callback shape, with user pointing at this EventLog. The payload is copied by
    // event kind: a state struct, a file entry for playback end or file gone, a 32-bit alarm code,
    // or a C string for a finished download. Any other event keeps only id, address and kind. A
    // null id or address becomes an empty string.
    static void Callback(void *user, const char *id, const char *address, int32_t event, const void *data)
    {
        auto *log = static_cast<EventLog *>(user);
        ListenEvent e;
        e.id = id ? id : "";
        e.address = address ? address : "";
        e.event = event;
        if (event == QLN_EVENT_STATE && data)
            std::memcpy(&e.state, data, sizeof e.state);
        else if ((event == QLN_EVENT_PLAYBACK_END || event == QLN_EVENT_FILE_GONE) && data)
            std::memcpy(&e.entry, data, sizeof e.entry);
        else if (event == QLN_EVENT_ALARM && data)
            std::memcpy(&e.alarm, data, sizeof e.alarm);
        else if (event == QLN_EVENT_DOWNLOAD_END && data)
            e.name = static_cast<const char *>(data);
        // The event is built before the lock is taken, so only the append and the wake-up are
        // serialized; Wait and Count never see a half-added entry.
        std::lock_guard<std::mutex> guard(log->m_lock);
        log->m_events.push_back(e);
        // Every waiter is woken and rescans the log, since each Wait filters for its own id, kind
        // and predicate.
        log->m_changed.notify_all();
    }

    // The first event of this kind for the device matching pred, waiting up to timeoutMs.
    bool Wait(const std::string &id, int32_t event, int timeoutMs, ListenEvent *found = nullptr,
              const std::function<bool(const ListenEvent &)> &pred = {})
    {
        std::unique_lock<std::mutex> guard(m_lock);
        // Events are never removed, so one that arrived before Wait was called also satisfies it.
        // With several matches the earliest recorded is returned. wait_for with a predicate
        // returns the predicate's last result, so the result is false on timeout.
        return m_changed.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
            for (const ListenEvent &e : m_events)
                if (e.id == id && e.event == event && (!pred || pred(e))) {
                    if (found)
                        *found = e;
                    return true;
                }
            return false;
        });
    }

    size_t Count(const std::string &id, int32_t event, const std::function<bool(const ListenEvent &)> &pred = {})
    {
        std::lock_guard<std::mutex> guard(m_lock);
        size_t n = 0;
        for (const ListenEvent &e : m_events)
            n += e.id == id && e.event == event && (!pred || pred(e));
        return n;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<ListenEvent> m_events;
};

// Polls cond every 10 ms for up to timeoutMs.
inline bool Eventually(const std::function<bool()> &cond, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // One more check after the deadline, so a timeout of 0 still tests cond once, and a condition
    // met during the final sleep still counts.
    return cond();
}

// The recorder disk: one day, one short period of four channels.
inline const std::string &DemoDisk()
{
    // A static local, so the disk is built once per process and shared by every test. The pid in
    // the directory name keeps parallel test processes apart.
    static const std::string disk = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("orx-net-disk-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string command = std::string("'") + ORX_TOOL + "' demo '" + dir.string() +
                                    "' --days 1 --per-day 2 --minutes 0.1 --small >/dev/null";
        // If the demo command fails, the empty string is cached and returned by every later call,
        // and no removal is registered.
        if (std::system(command.c_str()) != 0)
            return std::string();
        // Registered only after a successful build; it rebuilds the same path from the pid.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("orx-net-disk-" + std::to_string(::getpid())),
                                        ignored);
        });
        return dir.string();
    }();
    return disk;
}

class NetTest : public ::testing::Test {
protected:
    // 300 ms is the smallest value QLN_SetConnectTimeOut accepts; api_test shows 299 refused.
    static constexpr uint32_t kTimeoutMs = 300;

    void SetUp() override
    {
        qln::WireContext &context = qln::WireContext::Get();
        // Written on the process-wide context before QLN_StartUp.
        context.settings.firstDataTimeoutMs = 1000;
        context.settings.sweepIntervalMs = 100;
        ASSERT_EQ(QLN_StartUp(), QLN_OK);
        ASSERT_EQ(QLN_SetConnectTimeOut(kTimeoutMs), QLN_OK);
        QLN_RegisterListenCallBack(&events, &EventLog::Callback);
        // Port 0 lets the system choose, so the bound port is read back for Options to give the
        // simulated devices.
        ASSERT_EQ(QLN_StartListen("127.0.0.1", 0), QLN_OK);
        port = context.server.Port();
        ASSERT_NE(port, 0);
    }

    void TearDown() override
    {
        // Devices are stopped while the listener is still up, before QLN_StopListen.
        for (auto &d : devices)
            d->Stop();
        devices.clear();
        EXPECT_EQ(QLN_StopListen(), QLN_OK);
        // Unregistered before QLN_CleanUp, while the events member is still alive.
        QLN_RegisterListenCallBack(nullptr, nullptr);
        QLN_CleanUp();
    }

    devsim::SimOptions Options(const std::string &id, qln::DeviceKind kind = qln::DeviceKind::Recorder)
    {
        devsim::SimOptions o;
        o.port = port;
        o.id = id;
        o.kind = kind;
        o.disk = DemoDisk();
        o.heartbeatMs = 100;
        return o;
    }

    // Starts a device and waits until the library reported it online.
    devsim::SimDevice &Device(const devsim::SimOptions &o)
    {
        devices.push_back(std::make_unique<devsim::SimDevice>(o));
        devsim::SimDevice &d = *devices.back();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // reference.
        EXPECT_TRUE(d.Start());
        // Only a state report with online == 1 counts, waited for up to 5 s.
        EXPECT_TRUE(events.Wait(o.id, QLN_EVENT_STATE, 5000, nullptr,
                                [](const ListenEvent &e) { return e.state.online == 1; }));
        return d;
    }

    EventLog events;
    uint16_t port = 0;
    // unique_ptr keeps each SimDevice at a fixed address, so references returned by Device stay
    // valid as the vector grows.
    std::vector<std::unique_ptr<devsim::SimDevice>> devices;
};

} // namespace nettest

#endif
