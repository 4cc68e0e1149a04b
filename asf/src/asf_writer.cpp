/*
 * Writes an ASF file under a temporary name beside the target. Streams are set up first, then
 * begin writes a provisional header. Frames are cut into fixed-size packets by a PacketWriter
 * whose output passes through a 256 KiB write buffer. end appends a simple index, rewrites the
 * header in place with the final counts and renames the file. The header must come out the same
 * size both times, since the packets follow it. An I/O failure closes and removes the temporary
 * file and leaves the writer Failed, which every later call refuses.
 */
#include "asf_writer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "simple_index.h"

namespace asf {
namespace {

// One simple-index entry per second of presentation time.
constexpr uint64_t kIndexIntervalMs = 1000;
constexpr size_t kWriteBuffer = 256u << 10;
constexpr uint64_t kUnixEpochHns = 116444736000000000ULL;

// Loops over short writes and retries on EINTR; a write of zero bytes counts as failure.
bool writeAll(int fd, const uint8_t *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The same loop at an explicit offset, so the header can be rewritten at offset 0.
bool pwriteAll(int fd, const uint8_t *data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        at += n;
    }
    return true;
}

} // namespace

int Writer::create(const std::string &path, std::unique_ptr<Writer> &out)
{
    out.reset();
    if (path.empty() || path.back() == '/') return ASF_E_ARGUMENT;
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    // Example: "rec/cam.asf" gives "rec/.cam.asf.XXXXXX". mkostemp replaces the Xs and creates the
    // file, so the later rename stays within one folder.
    std::string temp = dir + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return ASF_E_IO;
    ::fchmod(fd, 0644);
    out.reset(new Writer(path, temp, fd));
    return ASF_OK;
}

Writer::Writer(std::string path, std::string tempPath, int fd)
    : m_path(std::move(path)), m_tempPath(std::move(tempPath)), m_fd(fd), m_fileId(randomGuid())
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    // The default creation time is when the writer was made, in whole seconds.
    m_creationTime = kUnixEpochHns + static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count()) * 10000000ULL;
}

Writer::~Writer()
{
    // A writer destroyed before a successful end removes its temporary file. After end or fail,
    // m_fd is -1 and nothing is removed here.
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempPath.c_str());
    }
}

void Writer::fail()
{
    m_state = State::Failed;
    if (m_fd >= 0) {
        ::close(m_fd);
        ::unlink(m_tempPath.c_str());
        m_fd = -1;
    }
}

int Writer::addStream(WriterStream s, int &number)
{
    // Streams can be added only before begin; a second stream of the same kind gives ASF_E_STATE.
    if (m_state != State::Setup) return ASF_E_STATE;
    for (const auto &known : m_streams)
        if (known.kind == s.kind) return ASF_E_STATE;
    // Numbers follow set-up order from 1: video, then audio, gives 1 and 2.
    s.number = static_cast<int>(m_streams.size()) + 1;
    number = s.number;
    m_streams.push_back(std::move(s));
    return ASF_OK;
}

int Writer::addVideo(const ASF_VIDEO_PARAMS &params, int &number)
{
    // Picture sizes up to 8192 each way; codec_data_size above 112 is refused.
    if (params.width == 0 || params.height == 0 || params.width > 8192 || params.height > 8192 ||
        params.codec_data_size > sizeof params.codec_data)
        return ASF_E_ARGUMENT;
    WriterStream s;
    s.kind = StreamKind::Video;
    s.video = params;
    return addStream(std::move(s), number);
}

int Writer::addAudio(const ASF_AUDIO_PARAMS &params, int &number)
{
    // The rate must come from avg_bytes_per_second or bit_rate.
    if (params.samples_per_second == 0 || (params.avg_bytes_per_second == 0 && params.bit_rate == 0))
        return ASF_E_ARGUMENT;
    WriterStream s;
    s.kind = StreamKind::Audio;
    s.audio = params;
    return addStream(std::move(s), number);
}

int Writer::addBinary(const uint8_t *format, uint32_t size, int &number)
{
    if (size > 0xFFFF || (size > 0 && !format)) return ASF_E_ARGUMENT;
    WriterStream s;
    s.kind = StreamKind::Binary;
    if (size > 0) s.binaryFormat.assign(format, format + size);
    return addStream(std::move(s), number);
}

int Writer::setCreationTime(int64_t unixSeconds)
{
    if (m_state != State::Setup && m_state != State::Writing) return ASF_E_STATE;
    // Allowed while writing too, because the header is rebuilt at end. The limit of 2^40 seconds
    // keeps the product with 10^7 within 64 bits.
    if (unixSeconds < 0 || unixSeconds > (int64_t(1) << 40)) return ASF_E_ARGUMENT;
    m_creationTime = kUnixEpochHns + static_cast<uint64_t>(unixSeconds) * 10000000ULL;
    return ASF_OK;
}

const WriterStream *Writer::stream(int number) const
{
    for (const auto &s : m_streams)
        if (s.number == number) return &s;
    return nullptr;
}

int Writer::begin()
{
    if (m_state != State::Setup) return ASF_E_STATE;
    if (m_streams.empty()) return ASF_E_STATE;
    // With no packet writer yet, headerValues leaves the counts and durations at their defaults.
    // The size is recorded so the rewrite at end can be checked against it.
    const std::vector<uint8_t> header = buildHeader(m_streams, headerValues());
    m_headerSize = header.size();
    m_buffer.reserve(kWriteBuffer);
    if (!writeBytes(header.data(), header.size())) {
        fail();
        return ASF_E_IO;
    }
    // Finished packets go through writeBytes, so they follow the header in order.
    m_packets = std::make_unique<PacketWriter>(kPacketSize, [this](const uint8_t *p, size_t n) { return writeBytes(p, n); });
    m_state = State::Writing;
    return ASF_OK;
}

bool Writer::writeBytes(const uint8_t *data, size_t size)
{
    // Counts every byte, buffered or not, so after the last flush this is the file size written
    // into the final header.
    m_written += size;
    // The buffer is flushed before it would pass 256 KiB. Blocks of 256 KiB or more then go
    // straight to the file, keeping the byte order.
    if (m_buffer.size() + size > kWriteBuffer && !flushBuffer()) return false;
    if (size >= kWriteBuffer) return writeAll(m_fd, data, size);
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

bool Writer::flushBuffer()
{
    const bool ok = writeAll(m_fd, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
    return ok;
}

int Writer::writeFrame(int number, const uint8_t *data, uint32_t size, int64_t timeMs, bool key)
{
    if (m_state != State::Writing) return ASF_E_STATE;
    const WriterStream *s = stream(number);
    if (!s || !data || size == 0 || size > (32u << 20)) return ASF_E_ARGUMENT;
    if (timeMs < 0 || timeMs > UINT32_MAX) return ASF_E_RANGE;
    uint32_t t = static_cast<uint32_t>(timeMs);
    if (s->kind == StreamKind::Audio) {
        // Example: video last at 4000 ms and audio last at 3980 ms, so an audio frame with time 0
        // takes 4000. Had the last audio time been 4100, it would take 4100.
        if (t == 0) t = std::max(m_lastOtherMs, m_lastAudioMs);
        m_lastAudioMs = t;
        key = true;
    } else {
        m_lastOtherMs = std::max(m_lastOtherMs, t);
        if (s->kind != StreamKind::Video) key = true;
    }
    uint64_t first = 0, last = 0;
    // Object numbers count up per stream. first and last receive the packets the frame spans,
    // which the index needs.
    if (!m_packets->add(static_cast<uint8_t>(number), key, m_objectNumber[number]++, t, data, size, first, last)) {
        fail();
        return ASF_E_IO;
    }
    if (s->kind == StreamKind::Video) {
        // The gap between the last two rising video times becomes the last frame's duration:
        // frames at 960 and 1000 ms give 40.
        if (m_videoFrames > 0 && t > m_lastVideoMs) m_videoStepMs = t - m_lastVideoMs;
        m_lastVideoMs = t;
        ++m_videoFrames;
        if (key) m_keyFrames.push_back({t, first, last});
    }
    m_firstMs = m_haveTime ? std::min(m_firstMs, t) : t;
    m_lastMs = m_haveTime ? std::max(m_lastMs, t) : t;
    m_haveTime = true;
    ++m_frames;
    return ASF_OK;
}

HeaderValues Writer::headerValues() const
{
    HeaderValues v;
    v.fileId = m_fileId;
    v.creationTime = m_creationTime;
    v.packetSize = kPacketSize;
    v.prerollMs = 0;
    if (!m_packets) return v;
    v.packetCount = m_packets->packetCount();
    // The span of the frames, the last video frame counted with its own duration.
    const uint64_t spanMs = m_haveTime ? uint64_t(m_lastMs - m_firstMs) + (m_lastMs == m_lastVideoMs ? m_videoStepMs : 0) : 0;
    v.playDuration = (spanMs + v.prerollMs) * 10000;
    v.sendDuration = spanMs * 10000;
    const uint64_t bits = m_packets->packetCount() * kPacketSize * 8;
    // Bits per second over the span; with a span of 0, the bit count itself is used.
    v.maxBitrate = static_cast<uint32_t>(std::min<uint64_t>(spanMs ? bits * 1000 / spanMs : bits, UINT32_MAX));
    return v;
}

int Writer::end()
{
    if (m_state != State::Writing) return ASF_E_STATE;
    const bool hasVideo = std::any_of(m_streams.begin(), m_streams.end(),
                                      [](const WriterStream &s) { return s.kind == StreamKind::Video; });
    // No frame, or a video stream without a key frame, removes the whole file.
    if (m_frames == 0 || (hasVideo && m_keyFrames.empty())) {
        fail();
        return ASF_E_EMPTY;
    }
    // Pushes out the last partial packet before the index is appended.
    if (!m_packets->flush()) {
        fail();
        return ASF_E_IO;
    }
    // Simple index: for each second, the last key frame at or before it.
    SimpleIndex index;
    index.intervalHns = kIndexIntervalMs * 10000;
    if (!m_keyFrames.empty()) {
        size_t k = 0;
        // Each second from 0 to the last frame's time points at the latest key frame at or before
        // it, or the first key frame when there is none yet. With key frames at 0 and 2500 ms,
        // seconds 0 to 2 use the first and 3 onward the second.
        for (uint64_t t = 0; t <= m_lastMs; t += kIndexIntervalMs) {
            while (k + 1 < m_keyFrames.size() && m_keyFrames[k + 1].presentationMs <= t) ++k;
            const KeyFrame &kf = m_keyFrames[k];
            const uint16_t count = static_cast<uint16_t>(std::min<uint64_t>(kf.lastPacket - kf.firstPacket + 1, 0xFFFF));
            index.entries.push_back({static_cast<uint32_t>(kf.firstPacket), count});
            index.maxPacketCount = std::max<uint32_t>(index.maxPacketCount, count);
        }
    }
    std::vector<uint8_t> tail;
    ByteWriter tw(tail);
    writeSimpleIndex(tw, m_fileId, index);
    // The index bytes pass through the buffer, and everything buffered is flushed before the
    // header is rewritten.
    if (!writeBytes(tail.data(), tail.size()) || !flushBuffer()) {
        fail();
        return ASF_E_IO;
    }
    HeaderValues v = headerValues();
    v.fileSize = m_written;
    const std::vector<uint8_t> header = buildHeader(m_streams, v);
    // A header of a different size would overlap the packets. fsync runs before the rename, so the
    // named file's bytes reach the disk first.
    if (header.size() != m_headerSize || !pwriteAll(m_fd, header.data(), header.size(), 0) || ::fsync(m_fd) != 0) {
        fail();
        return ASF_E_IO;
    }
    ::close(m_fd);
    m_fd = -1;
    // On failure the temporary file is removed and the writer ends Failed.
    if (::rename(m_tempPath.c_str(), m_path.c_str()) != 0) {
        ::unlink(m_tempPath.c_str());
        m_state = State::Failed;
        return ASF_E_IO;
    }
    m_state = State::Done;
    return ASF_OK;
}

} // namespace asf
