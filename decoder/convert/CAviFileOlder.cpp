/*
 * Splits an older recording with the shared stream parser. Open opens the LegacyRecording for the
 * kind's stream type and sub-type, then works out the channel count and the name codes. Split
 * reads the file in portions into a parse buffer. ParseStream hands each whole frame to a
 * Splitter, which strips type 4 headers and probes each channel's first key frame for its codec
 * and size. The Splitter also converts sound by the kind and passes chunks to the sink. Because
 * the Splitter writes into the reader's m_stated, Layout reflects the stream only after a split.
 */
#include "convert/CAviFileOlder.h"

#include "audio/ImaAdpcm.h"
#include "audio/MpegAudioDecoder.h"
#include "convert/KeyFramePicture.h"
#include "stream/StreamParser.h"
#include "stream/StreamTags.h"
#include "stream/Type4Header.h"

#include "ql/platform.h"

#include <algorithm>
#include <vector>

namespace ql {

namespace {

constexpr int kMaxAdpcmFrame = 2052;
// One buffer serves both decoders, so it is sized for the larger of an MPEG frame's output and a
// 2052-byte ADPCM frame's output.
constexpr size_t kPcmBufferSize = std::max<size_t>(MpegAudioDecoder::kMaxOutputBytes, ImaDecodedBytes(kMaxAdpcmFrame));

StreamParserState StateFor(const CAviFileOlder::Kind &kind)
{
    // The parser starts from the kind's stream type and sub-type, with every other field at its
    // default.
    StreamParserState st;
    st.type = kind.streamType;
    st.kind = kind.streamKind;
    return st;
}

} // namespace

// Turns the parser's frames into chunks for the conversion's sink.
class CAviFileOlder::Splitter : public StreamSink {
public:
    Splitter(CAviFileOlder &reader, AviChunkSink &sink) : m_reader(reader), m_sink(sink), m_pcm(kPcmBufferSize) {}
    // Set when the sink refuses a chunk. Later frames are then ignored, and Split returns
    // WriteFailed after the current parse call.
    bool failed = false;

    void Video(int slot, const uint8_t *data, int length, uint32_t tag, uint64_t) override
    {
        // Frames of a slot beyond the channel count are dropped; with one channel (.atm) only slot
        // 0 is written.
        if (failed || slot < 0 || slot >= m_reader.m_nChannels || !data || length < 0)
            return;
        const bool key = IsKeyFrameTag(tag);
        if (m_reader.m_kind.streamType == 4) { // the parser hands type 4 frames with their header
            const int header = Type4HeaderSize(data, length, key);
            if (header <= 0 || header > length) {
                ql_trace("AVI: type 4 frame of %d bytes without a whole header skipped", length);
                return;
            }
            data += header;
            length -= header;
        }
        // Only the first key frame of each slot is probed. A failed probe is not retried, and the
        // defaults stay: H.264 with no stated size.
        if (key && !m_bProbed[slot]) {
            m_bProbed[slot] = true;
            if (!ProbeKeyFrame(data, static_cast<size_t>(length), &m_reader.m_stated[slot]))
                ql_trace("AVI: channel %d: the first key frame tells no picture size", slot + 1);
        }
        if (!m_sink.Chunk(slot, key ? AviChunkKind::VideoKey : AviChunkKind::Video, data, static_cast<size_t>(length)))
            failed = true;
    }

    void Audio(int slot, const uint8_t *data, int length) override
    {
        if (failed || !m_sink.WantsAudio() || slot < 0 || slot >= m_reader.m_nChannels || !data || length <= 0)
            return;
        int bytes = 0;
        const uint8_t *out = m_pcm.data();
        switch (m_reader.m_kind.sound) {
        case Sound::Raw:
            // Raw sound is passed on as the parser gave it, without going through m_pcm.
            out = data;
            bytes = length;
            break;
        case Sound::Adpcm:
            // Frames shorter than the IMA header or longer than 2052 bytes are skipped, so the
            // decoded output fits m_pcm.
            if (length < kImaFrameHeader || length > kMaxAdpcmFrame) {
                ql_trace("AVI: ADPCM frame of %d bytes skipped", length);
                return;
            }
            bytes = DecodeImaFrame(data, length, m_pcm.data());
            break;
        case Sound::Mpeg: {
            std::unique_ptr<MpegAudioDecoder> &decoder = m_mpeg[slot];
            // A slot's decoder is made and primed with its first frame. If priming fails, every
            // later frame of that slot is dropped, since no new decoder is made.
            if (!decoder) {
                decoder = std::make_unique<MpegAudioDecoder>();
                m_bMpegReady[slot] = decoder->Prime(data, length);
            }
            if (!m_bMpegReady[slot])
                return;
            bytes = decoder->Decode(data, length, m_pcm.data());
            break;
        }
        }
        // A frame that decodes to 0 bytes writes nothing.
        if (bytes > 0 && !m_sink.Chunk(slot, AviChunkKind::Audio, out, static_cast<size_t>(bytes)))
            failed = true;
    }

    // Region and alarm records and camera changes mean nothing in a conversion.
    void Region(int, const uint8_t *, int) override {}
    void Alarm(const uint8_t *, int) override {}
    void CameraMask(int) override {}
    void ChannelChange(int) override {}
    bool SlotRunning(int) override { return true; }

private:
    CAviFileOlder &m_reader;
    AviChunkSink &m_sink;
    std::vector<uint8_t> m_pcm;
    bool m_bProbed[kMaxChannels] = {};
    std::unique_ptr<MpegAudioDecoder> m_mpeg[kMaxChannels];
    bool m_bMpegReady[kMaxChannels] = {};
};

CAviFileOlder::CAviFileOlder(const Kind &kind) : m_kind(kind) {}

CAviFileOlder::~CAviFileOlder() = default;

bool CAviFileOlder::Open(const std::string &path)
{
    std::string why;
    if (!m_recording.Open(path.c_str(), m_kind.streamType, m_kind.streamKind, &why)) {
        ql_trace("AVI: %.200s; refused", why.c_str());
        return false;
    }
    m_strSource = path;
    int highest = 0;
    for (int slot = 0; slot < kMaxChannels; ++slot)
        if (m_recording.ChannelMask() >> slot & 1)
            highest = slot;
    m_nChannels = m_kind.channels > 0 ? m_kind.channels : highest + 1;
    for (int ch = 0; ch < kMaxChannels; ++ch) {
        NameTimes t{};
        // Kinds with layout None keep their default codes.
        if (m_kind.layout == NameLayout::None || !ParseOldName(path, m_kind.layout, ch, &t))
            continue;
        m_codes[ch].standard = t.standardFlag ? '1' : '0';
        // A rate index of 0-9 becomes '0'-'9'; any other index becomes '?'.
        m_codes[ch].rate = t.rateIndex >= 0 && t.rateIndex <= 9 ? static_cast<char>('0' + t.rateIndex) : '?';
    }
    return true;
}

SplitResult CAviFileOlder::Split(AviChunkSink &sink)
{
    if (!m_recording.IsOpen())
        return SplitResult::ReadFailed;
    const uint64_t total = static_cast<uint64_t>(m_recording.Size());
    std::vector<uint8_t> buffer(kParseBufferSize);
    StreamParserState state = StateFor(m_kind);
    Splitter splitter(*this, sink);
    int used = 0;
    int64_t offset = 0;
    for (;;) {
        if (sink.Stopped())
            return SplitResult::Stopped;
        if (used >= kParseBufferSize) { // cannot happen with the parser's rules; never loop on it
            ql_trace("AVI: parse buffer full; %d bytes dropped", used);
            used = 0;
        }
        // Each read takes at most one portion. It takes less when leftover bytes leave too little
        // room, as with used 4194000, which gives 4304.
        const size_t room = std::min(kPortionSize, static_cast<size_t>(kParseBufferSize - used));
        const int64_t n = m_recording.Read(offset, buffer.data() + used, room);
        if (n < 0)
            return SplitResult::ReadFailed;
        if (n == 0)
            break;
        offset += n;
        sink.Progress(static_cast<uint64_t>(offset), total);
        // ParseStream returns the count of bytes it leaves unparsed, and the next read appends
        // after them.
        used = ParseStream(state, buffer.data(), used + static_cast<int>(n), kParseBufferSize, splitter);
        if (splitter.failed)
            return SplitResult::WriteFailed;
    }
    // A leftover of 3 bytes or fewer is not traced.
    if (used > 3)
        ql_trace("AVI: %d bytes at the end of %s hold no whole frame", used, m_strSource.c_str());
    return SplitResult::Done;
}

} // namespace ql
