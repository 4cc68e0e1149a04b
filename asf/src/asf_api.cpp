// The C interface: argument checks, handle checks and dispatch.
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include <ql/platform.h>

#include "asf/asf.h"
#include "asf_reader.h"
#include "asf_writer.h"

// The C side holds only this wrapper's address, which the handle set records until it is
// destroyed.
struct asf_reader {
    std::unique_ptr<asf::Reader> reader;
};
struct asf_writer {
    std::unique_ptr<asf::Writer> writer;
};

namespace {

// The handles given out and not yet destroyed.
class HandleSet {
public:
    // Called only after a handle is fully built, so failed creations never enter the set.
    void add(const void *h)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_handles.insert(h);
    }
    // Null is refused before the lookup. Every entry point reaches the handle through readerOf or
    // writerOf, which go through this check.
    bool contains(const void *h)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return h && m_handles.count(h) > 0;
    }
    // True only for the call that actually erases the handle, so a second destroy of the same
    // pointer is refused instead of deleting twice.
    bool remove(const void *h)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return h && m_handles.erase(h) > 0;
    }

private:
    std::mutex m_lock;
    std::unordered_set<const void *> m_handles; // guarded by m_lock
};

// A function-local static, built on first use under the language's thread-safe static
// initialisation.
HandleSet &handles()
{
    static HandleSet set;
    return set;
}

// Gives null for an unknown or destroyed handle, which each caller turns into ASF_E_ARGUMENT.
asf::Reader *readerOf(ASF_READER r) { return handles().contains(r) ? r->reader.get() : nullptr; }
asf::Writer *writerOf(ASF_WRITER w) { return handles().contains(w) ? w->writer.get() : nullptr; }

} // namespace

extern "C" {

int ASF_LibInit(void) { return ASF_OK; }

int ASF_CreateReader(ASF_READER *out, const char *path)
{
    // out is cleared before the other checks, so the caller sees null on every failure.
    if (!out) return ASF_E_ARGUMENT;
    *out = nullptr;
    if (!path || !*path) return ASF_E_ARGUMENT;
    std::unique_ptr<asf::Reader> reader;
    std::string error;
    // Reader::open reports ASF_E_IO when the source could not be opened; its error text goes to
    // the trace.
    const int rc = asf::Reader::open(asf::openFileSource(path), reader, error);
    if (rc != ASF_OK) {
        ql_trace("asf: cannot read %s: %s", path, error.c_str());
        return rc;
    }
    auto *h = new asf_reader{std::move(reader)};
    handles().add(h);
    *out = h;
    return ASF_OK;
}

int ASF_DestroyReader(ASF_READER reader)
{
    // Unknown and already destroyed handles are refused here, before delete.
    if (!handles().remove(reader)) return ASF_E_ARGUMENT;
    delete reader;
    return ASF_OK;
}

int ASF_ReadFileInfo(ASF_READER reader, ASF_FILE_INFO *info)
{
    asf::Reader *r = readerOf(reader);
    if (!r || !info) return ASF_E_ARGUMENT;
    *info = r->info();
    return ASF_OK;
}

int ASF_IsCutShort(ASF_READER reader)
{
    asf::Reader *r = readerOf(reader);
    if (!r) return ASF_E_ARGUMENT;
    return r->cutShort() ? 1 : 0;
}

int ASF_ReadFrame(ASF_READER reader, ASF_FRAME *frame)
{
    asf::Reader *r = readerOf(reader);
    if (!frame) return ASF_E_ARGUMENT;
    *frame = ASF_FRAME{};
    // The frame was zeroed above even for a bad handle, so after any failure it is empty, with
    // slot 0.
    return r ? r->readFrame(*frame) : ASF_E_ARGUMENT;
}

int ASF_FreeFrame(ASF_READER reader, ASF_FRAME *frame)
{
    asf::Reader *r = readerOf(reader);
    if (!r || !frame) return ASF_E_ARGUMENT;
    // freeFrame zeroes the frame, so freeing the same ASF_FRAME again finds slot 0 and succeeds.
    return r->freeFrame(*frame);
}

int ASF_SeekFrame(ASF_READER reader, int64_t time_ms)
{
    asf::Reader *r = readerOf(reader);
    return r ? r->seek(time_ms) : ASF_E_ARGUMENT;
}

int ASF_SeekToEnd(ASF_READER reader)
{
    asf::Reader *r = readerOf(reader);
    return r ? r->seekToEnd() : ASF_E_ARGUMENT;
}

int ASF_StepKeyFrame(ASF_READER reader, ASF_FRAME *frame, int direction)
{
    asf::Reader *r = readerOf(reader);
    if (!frame) return ASF_E_ARGUMENT;
    *frame = ASF_FRAME{};
    return r ? r->stepKeyFrame(*frame, direction) : ASF_E_ARGUMENT;
}

int ASF_CreateWriter(ASF_WRITER *out, const char *path)
{
    if (!out) return ASF_E_ARGUMENT;
    *out = nullptr;
    if (!path || !*path) return ASF_E_ARGUMENT;
    std::unique_ptr<asf::Writer> writer;
    // Gives ASF_E_ARGUMENT for a path ending in '/', and ASF_E_IO when the temporary file cannot
    // be created.
    const int rc = asf::Writer::create(path, writer);
    if (rc != ASF_OK) {
        ql_trace("asf: cannot write %s", path);
        return rc;
    }
    auto *h = new asf_writer{std::move(writer)};
    handles().add(h);
    *out = h;
    return ASF_OK;
}

int ASF_DestroyWriter(ASF_WRITER writer)
{
    if (!handles().remove(writer)) return ASF_E_ARGUMENT;
    delete writer;
    return ASF_OK;
}

int ASF_SetVideoStreamParams(ASF_WRITER writer, int *stream_number, const ASF_VIDEO_PARAMS *params)
{
    asf::Writer *w = writerOf(writer);
    if (!w || !stream_number || !params) return ASF_E_ARGUMENT;
    return w->addVideo(*params, *stream_number);
}

int ASF_SetAudioStreamParams(ASF_WRITER writer, int *stream_number, const ASF_AUDIO_PARAMS *params)
{
    asf::Writer *w = writerOf(writer);
    if (!w || !stream_number || !params) return ASF_E_ARGUMENT;
    return w->addAudio(*params, *stream_number);
}

int ASF_SetBinaryStreamParams(ASF_WRITER writer, int *stream_number, const void *format, uint32_t format_size)
{
    asf::Writer *w = writerOf(writer);
    if (!w || !stream_number) return ASF_E_ARGUMENT;
    // A null format is accepted with size 0; addBinary refuses it only with a size above 0.
    return w->addBinary(static_cast<const uint8_t *>(format), format_size, *stream_number);
}

int ASF_SetCreationTime(ASF_WRITER writer, int64_t unix_seconds)
{
    asf::Writer *w = writerOf(writer);
    return w ? w->setCreationTime(unix_seconds) : ASF_E_ARGUMENT;
}

int ASF_BeginWriting(ASF_WRITER writer)
{
    asf::Writer *w = writerOf(writer);
    return w ? w->begin() : ASF_E_ARGUMENT;
}

int ASF_WriteFrame(ASF_WRITER writer, int stream_number, const void *data, uint32_t size, int64_t time_ms,
                   int key_frame)
{
    asf::Writer *w = writerOf(writer);
    if (!w) return ASF_E_ARGUMENT;
    // key_frame is reduced to a bool; the writer sets it for audio and side-data frames anyway.
    return w->writeFrame(stream_number, static_cast<const uint8_t *>(data), size, time_ms, key_frame != 0);
}

int ASF_EndWriting(ASF_WRITER writer)
{
    asf::Writer *w = writerOf(writer);
    return w ? w->end() : ASF_E_ARGUMENT;
}

} // extern "C"
