#include "frame/Library.h"

#include "frame/DeferredRelease.h"
#include "frame/Resources.h"
#include "ql/platform.h"

namespace ql {
namespace {

struct LibraryState {
    std::recursive_mutex libraryLock;

    std::mutex stateLock;
    // guarded by stateLock
    FontResources fonts;
    StreamCallbacks callbacks;

    HandleRegistry<CDecoderHanlde> decoders;
    HandleRegistry<CAvi> avis;
    HandleRegistry<CCaptureRBGImage> captures;
    HandleRegistry<CAudioCapture> audioCaptures;
    HandleRegistry<CCreateFileIndex> indexJobs;

    DeferredRelease releaser;
};

// Destroys every object of a kind left open, outside the set's lock.
template <class T>
void CloseAll(HandleRegistry<T> &registry, const char *kind)
{
    while (std::shared_ptr<T> left = registry.RemoveAny()) {
        ql_trace("QUOLAN_Decoder: closing a %s left open at unload", kind);
        left.reset();
    }
}

// Never destroyed: the unload step, which runs after static destructors at process
// exit, still uses it.
LibraryState &State()
{
    static LibraryState *state = new LibraryState;
    return *state;
}

} // namespace

std::recursive_mutex &LibraryLock()
{
    return State().libraryLock;
}

FontResources Fonts()
{
    std::lock_guard<std::mutex> guard(State().stateLock);
    return State().fonts;
}

BitmapFonts GlyphFonts()
{
    const FontResources resources = Fonts();
    BitmapFonts fonts;
    fonts.narrow = resources.font8x16;
    fonts.narrowSize = resources.size8x16;
    fonts.wide = resources.fontGb2312;
    fonts.wideSize = resources.sizeGb2312;
    return fonts;
}

void LibraryLoad()
{
    FontResources fonts;
    if (const ResourceEntry *narrow = FindResource("BINARY", 101)) {
        fonts.font8x16 = narrow->data;
        fonts.size8x16 = narrow->size;
    } else {
        ql_trace("QUOLAN_Decoder: font resource 101 missing");
    }
    if (const ResourceEntry *wide = FindResource("BINARY", 102)) {
        fonts.fontGb2312 = wide->data;
        fonts.sizeGb2312 = wide->size;
    } else {
        ql_trace("QUOLAN_Decoder: font resource 102 missing");
    }
    LibraryState &state = State();
    std::lock_guard<std::mutex> guard(state.stateLock);
    state.fonts = fonts;
}

void LibraryUnload()
{
    LibraryState &state = State();
    // Objects the application left open are closed here, so that no thread of
    // theirs outlives the library.
    CloseAll(state.decoders, "decoder handle");
    state.releaser.Finish();
    CloseAll(state.avis, "conversion job");
    CloseAll(state.captures, "capture object");
    CloseAll(state.audioCaptures, "audio capture");
    CloseAll(state.indexJobs, "index job");
    std::lock_guard<std::mutex> guard(state.stateLock);
    state.fonts = FontResources();
}

DeferredRelease &DecoderReleaser()
{
    return State().releaser;
}

HandleRegistry<CDecoderHanlde> &DecoderHandles()
{
    return State().decoders;
}

HandleRegistry<CAvi> &AviHandles()
{
    return State().avis;
}

HandleRegistry<CCaptureRBGImage> &CaptureHandles()
{
    return State().captures;
}

HandleRegistry<CAudioCapture> &AudioCaptureHandles()
{
    return State().audioCaptures;
}

HandleRegistry<CCreateFileIndex> &IndexJobHandles()
{
    return State().indexJobs;
}

std::shared_ptr<CDecoderHanlde> FindDecoder(QL_HDECODER handle)
{
    return State().decoders.Find(handle);
}

void SetAlarmCallback(AlarmTransportCallback callback, void *user)
{
    LibraryState &state = State();
    std::lock_guard<std::mutex> guard(state.stateLock);
    state.callbacks.alarm = callback;
    state.callbacks.alarmUser = user;
}

void SetAnalysisCallback(AvAnalysisCallback callback, void *user)
{
    LibraryState &state = State();
    std::lock_guard<std::mutex> guard(state.stateLock);
    state.callbacks.analysis = callback;
    state.callbacks.analysisUser = user;
}

StreamCallbacks GetStreamCallbacks()
{
    LibraryState &state = State();
    std::lock_guard<std::mutex> guard(state.stateLock);
    return state.callbacks;
}

} // namespace ql
