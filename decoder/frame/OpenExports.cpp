// Exports that open and close decoder handles.
#include "frame/DeferredRelease.h"
#include "stream/DeviceTypes.h"
#include "frame/Dispatch.h"

namespace {

// Builds a handle, lets open set up its engine and hands the handle out; when open
// fails the handle and its engine are destroyed and null is returned.
template <class Open>
QL_HDECODER OpenHandle(Open &&open)
{
    // The handle is fully set up before Add, so no other thread can find a half-opened handle.
    auto handle = std::make_unique<CDecoderHanlde>();
    // On failure the unique_ptr destroys the handle together with whatever engine open created in
    // it.
    if (!open(*handle))
        return nullptr;
    // The handle is registered with ql::ReleaseDecoderHandle as its release function.
    return ql::DecoderHandles().Add(std::move(handle), &ql::ReleaseDecoderHandle);
}

} // namespace

QL_HDECODER QL_OpenDecoder(int32_t device_type, int32_t device_kind)
{
    return ql::Guarded<QL_HDECODER>(nullptr, [&] {
        // The device pair is checked before any handle is built.
        if (!ql::IsAcceptedDevice(device_type, device_kind))
            return QL_HDECODER(nullptr);
        return OpenHandle([&](CDecoderHanlde &h) {
            CAVDataProc *s = h.CreateDataProc();
            return s && s->Open(device_type, device_kind) != 0;
        });
    });
}

int32_t QL_CloseDecoder(QL_HDECODER handle)
{
    return ql::Guarded(0, [&] {
        // Removing drops the registry's reference; h keeps the handle alive until this lambda
        // returns. The result is 1 only if the handle was live.
        std::shared_ptr<CDecoderHanlde> h = ql::DecoderHandles().Remove(handle);
        return h ? 1 : 0;
    });
}

QL_HDECODER QL_OpenFileDecoder(const char *file_name, uint32_t mode)
{
    return ql::Guarded<QL_HDECODER>(nullptr, [&] {
        // mode is unsigned, so only 0 to 3 pass.
        if (!file_name || !*file_name || mode > 3)
            return QL_HDECODER(nullptr);
        return OpenHandle([&](CDecoderHanlde &h) {
            CAVFileProce *f = h.CreateFileProce();
            return f && f->Open(file_name, mode) != 0;
        });
    });
}

QL_HDECODER QL_OpenFileDecoderEx(const char *file_name, int32_t *channel_count)
{
    return ql::Guarded<QL_HDECODER>(nullptr, [&] {
        if (!file_name || !*file_name || !channel_count)
            return QL_HDECODER(nullptr);
        return OpenHandle([&](CDecoderHanlde &h) {
            CAVFileProce *f = h.CreateFileProce();
            return f && f->OpenEx(file_name, channel_count) != 0;
        });
    });
}

int32_t QL_CloseFileDecoder(QL_HDECODER handle)
{
    return ql::Guarded(0, [&] {
        std::shared_ptr<CDecoderHanlde> h = ql::FindDecoder(handle);
        // Handles with only a stream engine are refused here and stay open.
        if (!h || (!h->FileEngine() && !h->MulEngine()))
            return 0;
        // Between Find and Remove another thread may close the handle, so a failed Remove is
        // checked again.
        if (!ql::DecoderHandles().Remove(handle))
            return 0; // closed by another thread meanwhile
        // While another call still uses the handle, or when closing from a
        // callback on the handle's own thread, the engine closes as the handle is
        // destroyed (after that call or callback has returned).
        if (h.use_count() > 1 || h->OnOwnThread())
            return 1;
        // Only when this is the last reference, taken on a foreign thread, is the engine closed
        // explicitly; a file engine takes priority.
        if (CAVFileProce *f = h->FileEngine())
            f->Close();
        else
            h->MulEngine()->Close();
        return 1;
    });
}

QL_HDECODER QL_OpenMulFileDecoder(const char *names, int32_t count, int32_t *total_channels)
{
    return ql::Guarded<QL_HDECODER>(nullptr, [&] {
        if (!names || !ql::InRange(count, 1, 4))
            return QL_HDECODER(nullptr);
        // The count goes into a local first, so the caller's total_channels is written only after
        // a successful open.
        int32_t total = 0;
        QL_HDECODER opened = OpenHandle([&](CDecoderHanlde &h) {
            CMulPlay *m = h.CreateMulPlay();
            return m && m->OpenFiles(names, count, &total) != 0;
        });
        if (opened && total_channels)
            *total_channels = total;
        return opened;
    });
}

QL_HDECODER QL_OpenMulFileDecoderEx(const char *path, const char *index_file, int32_t mode, int32_t flag)
{
    return ql::Guarded<QL_HDECODER>(nullptr, [&] {
        if (!path || !*path)
            return QL_HDECODER(nullptr);
        return OpenHandle([&](CDecoderHanlde &h) {
            CMulPlay *m = h.CreateMulPlay();
            // Init and OpenMulFile must both succeed; when Init fails, OpenMulFile is not called.
            // No search parameters are passed.
            return m && m->Init(path, index_file, mode, flag, nullptr) != 0 && m->OpenMulFile() != 0;
        });
    });
}

QL_HDECODER QL_InitMulFileDecoder(const char *path, const char *index_file, int32_t mode, int32_t flag,
                                  int32_t /*ignored*/, const FolderSearchParameters *search)
{
    return ql::Guarded<QL_HDECODER>(nullptr, [&] {
        if (!path || !*path)
            return QL_HDECODER(nullptr);
        return OpenHandle([&](CDecoderHanlde &h) {
            CMulPlay *m = h.CreateMulPlay();
            // Only Init is done here. Opening the files is left to QL_OpenMulFile.
            return m && m->Init(path, index_file, mode, flag, search) != 0;
        });
    });
}

int32_t QL_OpenMulFile(QL_HDECODER handle)
{
    return ql::Dispatch<CMulPlay>(handle, [](CMulPlay &m) { return m.OpenMulFile(); });
}
