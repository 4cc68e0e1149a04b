// The decoder library's sets of handed-out objects and its load and unload steps.
// The rest of its process-wide state sits below the engines, one place each:
// support/LibraryLock.h, support/FontResources.h, support/StreamCallbacks.h.
#pragma once

#include "QUOLAN_Decoder.h"
#include "frame/DecoderHandle.h"
#include "support/HandleRegistry.h"

#include <memory>

namespace ql {

class DeferredRelease;

// Run when the shared library is attached to and detached from a process.
void LibraryLoad();
void LibraryUnload();

// Decoder handles handed out and not yet closed.
HandleRegistry<CDecoderHanlde> &DecoderHandles();
// The live handle behind a caller's pointer, or null (also for pointers never issued).
std::shared_ptr<CDecoderHanlde> FindDecoder(QL_HDECODER handle);
// Destroys decoder handles closed on one of their own threads.
DeferredRelease &DecoderReleaser();

// The other objects handed out as handles, one set per kind. The public header
// forward-declares their classes as structs, so they are defined with that key.
HandleRegistry<CAvi> &AviHandles();
HandleRegistry<CCaptureRBGImage> &CaptureHandles();
HandleRegistry<CAudioCapture> &AudioCaptureHandles();
HandleRegistry<CCreateFileIndex> &IndexJobHandles();

} // namespace ql
