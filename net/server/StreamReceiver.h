// One channel's media stream: cuts a media link's bytes into chunks, saves
// them when asked and pushes each payload to the channel's decoder handle.
//
// Threading: every member is called under the owning channel's lock (the
// network worker delivering data and the application's start, stop and save
// calls all take it).
#ifndef QLN_SERVER_STREAMRECEIVER_H
#define QLN_SERVER_STREAMRECEIVER_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "WireLib.h"
#include "protocol/MediaSplitter.h"
#include "protocol/SaveHeader.h"

namespace qln {

class StreamReceiver {
public:
    // chunks: where the chunks taken from the link are counted (outlives the receiver).
    StreamReceiver(int channel, std::atomic<uint64_t> &chunks) : m_channel(channel), m_chunks(chunks) {}
    ~StreamReceiver();
    StreamReceiver(const StreamReceiver &) = delete;
    StreamReceiver &operator=(const StreamReceiver &) = delete;

    void SetDecoder(QL_HDECODER decoder) { m_decoder = decoder; }
    void SetSideDataCarrier(bool carrier) { m_carrier = carrier; }
    bool SideDataCarrier() const { return m_carrier; }
    void SetEntry(const RecordFileEntry &entry) { m_entry = entry; }
    const RecordFileEntry &Entry() const { return m_entry; }

    // Takes every byte of one delivery.
    void Deliver(const uint8_t *data, size_t size);
    uint64_t ReceivedBytes() const { return m_received; }

    // Local saving; results as QLN_SaveRealData / QLN_StopSaveRealData.
    uint32_t StartSave(const std::string &path, int mode);
    uint32_t StopSave();
    bool Saving() const { return m_saveFile != nullptr; }

private:
    void Payload(const MediaChunk &chunk);

    const int m_channel;
    std::atomic<uint64_t> &m_chunks;
    MediaSplitter m_splitter;
    QL_HDECODER m_decoder = nullptr;
    bool m_carrier = false;
    RecordFileEntry m_entry{};
    uint64_t m_received = 0;
    std::FILE *m_saveFile = nullptr;
    int m_saveMode = 0;
    SaveTime m_saveStart;
};

} // namespace qln

#endif
