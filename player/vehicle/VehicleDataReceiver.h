// The side-data callback: parses each record into the window's one copy of the
// latest record and tells the window what changed.
//
// Threading: OnRecord / Callback run on the library's playback thread; Latest()
// may be called from any thread (the GUI thread, when it handles the messages).
// The copy is replaced whole under a lock, so a reader never sees a record that is
// half one and half the next. The sink's calls come on the library thread and must
// only post.
#pragma once

#include "VehicleData.h"

#include "vehicle/vehicle_record.h"

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace orx::player {

inline constexpr uint32_t kMsgVehiclePosition = 5152; // every fourth valid GPS record
inline constexpr uint32_t kMsgVehicleSignals = 5153;  // every record with a signal block

class VehicleDataSink {
public:
    virtual ~VehicleDataSink() = default;
    virtual void PostVehicleMessage(uint32_t message) = 0;
    virtual void PostGraphSample(const GraphSample &sample) = 0;
};

class VehicleDataReceiver {
public:
    explicit VehicleDataReceiver(VehicleDataSink &sink) : m_sink(sink) {}

    // The decoder's BinaryFrameCallback; `user` is the receiver.
    static void Callback(void *user, const uint8_t *data, uint32_t length, int32_t channel);

    // False when the record is rejected (short, null, or a stored length below 12).
    bool OnRecord(const uint8_t *data, size_t length);
    vehicle::VehicleRecord Latest() const;

private:
    VehicleDataSink &m_sink;
    mutable std::mutex m_lock;
    vehicle::VehicleRecord m_latest; // guarded by m_lock
    int m_positionCount = 0;         // guarded by m_lock
};

} // namespace orx::player
