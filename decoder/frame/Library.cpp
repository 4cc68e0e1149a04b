#include "frame/Library.h"

#include "frame/DeferredRelease.h"
#include "ql/platform.h"
#include "support/FontResources.h"

namespace ql {
namespace {

struct LibraryState {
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

void LibraryLoad()
{
    LoadFonts();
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
    UnloadFonts();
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

} // namespace ql
