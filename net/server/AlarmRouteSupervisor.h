// Alarm routing: while an alarm of a recorder is answered, a CT2 sends the
// alarmed channel's stream to a DECODER device. The supervisor watches the
// status letters both devices report on their heartbeats and re-sends the
// redirect when the route breaks. It also holds the alarm lock with the
// route flags and the routed device.
//
// Threading: Post from network workers; the route calls from application
// threads (under the alarm lock); the loop runs on the supervisor's thread.
#ifndef QLN_SERVER_ALARMROUTESUPERVISOR_H
#define QLN_SERVER_ALARMROUTESUPERVISOR_H

#include <array>
#include <cstdint>
#include <mutex>
#include <string>

#include "ql/thread.h"

namespace qln {

class ConnectionServer;
class CDvsRegClientEx;

class AlarmRouteSupervisor {
public:
    static constexpr int kChannels = 4;
    static constexpr uint32_t kStatusMessage = 9225; // 0x2409

    explicit AlarmRouteSupervisor(ConnectionServer &server);
    ~AlarmRouteSupervisor();
    AlarmRouteSupervisor(const AlarmRouteSupervisor &) = delete;
    AlarmRouteSupervisor &operator=(const AlarmRouteSupervisor &) = delete;

    void Start();
    void Stop();

    // A heartbeat status of a CT2 or the routed DECODER; others are ignored.
    void Post(CDvsRegClientEx *session, uint32_t status);

    bool RouteFlag(int channel) const;
    bool AnyRoute() const;
    // Sets the channel's route, clears its records, and makes deviceId the routed device.
    void SetRoute(int channel, const std::string &deviceId);
    // Clears the channel's route; the routed device too when no route is left.
    void ClearRoute(int channel);
    std::string RoutedDevice() const;

private:
    enum State { kNormal = 0, kReconnect = 1 };
    struct Route {
        State state = kNormal;
        int64_t lastCt2Ms = 0, lastDecoderMs = 0;
        bool ct2Seen = false, decoderSeen = false;
        bool timerRunning = false;
        int64_t timerStartMs = 0;
    };

    void Loop(const ql::Event &stop);
    void HandleStatus(CDvsRegClientEx *session, uint32_t status, const std::array<bool, kChannels> &flags,
                      const std::string &routed);
    bool Redirect(int channel, const std::string &routed, const ql::Event &stop);
    static bool IsPartner(const std::string &id, const std::string &routed);

    ConnectionServer &m_server;
    ql::Thread m_thread;

    mutable std::mutex m_alarmLock;
    std::array<bool, kChannels> m_flags{};      // guarded by m_alarmLock
    std::array<Route, kChannels> m_routes{};     // guarded by m_alarmLock
    std::string m_routedDevice;                  // guarded by m_alarmLock
};

} // namespace qln

#endif
