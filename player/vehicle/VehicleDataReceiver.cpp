/*
 * Parses each side-data record, replaces the shared latest copy under the mutex, and only after
 * releasing it posts signal and position messages and the graph sample to the sink.
 */
#include "VehicleDataReceiver.h"

namespace orx::player {

void VehicleDataReceiver::Callback(void *user, const uint8_t *data, uint32_t length, int32_t)
{
    if (user) static_cast<VehicleDataReceiver *>(user)->OnRecord(data, length);
}

bool VehicleDataReceiver::OnRecord(const uint8_t *data, size_t length)
{
    vehicle::VehicleRecord record;
    if (!vehicle::ParseVehicleRecord(data, length, &record)) return false;
    bool position = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_latest = record;
        // Counts only GPS records with fix 'A' and resets at 4, so the first position message
        // comes on the fourth such record.
        if ((record.flags & vehicle::kFlagGps) && record.gps.fix == 'A' && ++m_positionCount == 4) {
            m_positionCount = 0;
            position = true;
        }
    }
    if (record.flags & vehicle::kFlagSignal) m_sink.PostVehicleMessage(kMsgVehicleSignals);
    if (position) m_sink.PostVehicleMessage(kMsgVehiclePosition);
    if (const auto sample = GraphSampleFor(record)) m_sink.PostGraphSample(*sample);
    return true;
}

vehicle::VehicleRecord VehicleDataReceiver::Latest() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_latest;
}

} // namespace orx::player
