// Process-wide state of the decoder library, all in one place: the library lock,
// the two bitmap fonts, the alarm and stream-analysis callbacks, and the set of
// decoder handles handed out.
#pragma once

#include "QUOLAN_Decoder.h"
#include "frame/DecoderHandle.h"
#include "frame/HandleRegistry.h"
#include "video/osd/BitmapFonts.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace ql {

// Taken around every call into the ASF reader and around creating and destroying
// every H.264 decoder instance. Never held while calling back into the application.
std::recursive_mutex &LibraryLock();

// The two bitmap fonts, null until the library is loaded (or when missing).
struct FontResources {
    const uint8_t *font8x16 = nullptr; // resource 101: 256 glyphs, 16 bytes each
    size_t size8x16 = 0;
    const uint8_t *fontGb2312 = nullptr; // resource 102: 8363 glyphs, 32 bytes each
    size_t sizeGb2312 = 0;
};
FontResources Fonts();
// The same two fonts as the glyph text draws with them.
BitmapFonts GlyphFonts();

// Run when the shared library is attached to and detached from a process.
void LibraryLoad();
void LibraryUnload();

// Decoder handles handed out and not yet closed.
HandleRegistry<CDecoderHanlde> &DecoderHandles();
// The live handle behind a caller's pointer, or null (also for pointers never issued).
std::shared_ptr<CDecoderHanlde> FindDecoder(QL_HDECODER handle);

// The other objects handed out as handles, one set per kind. The public header
// forward-declares their classes as structs, so they are defined with that key.
HandleRegistry<CAvi> &AviHandles();
HandleRegistry<CCaptureRBGImage> &CaptureHandles();
HandleRegistry<CAudioCapture> &AudioCaptureHandles();
HandleRegistry<CCreateFileIndex> &IndexJobHandles();

struct StreamCallbacks {
    AlarmTransportCallback alarm = nullptr;
    void *alarmUser = nullptr;
    AvAnalysisCallback analysis = nullptr;
    void *analysisUser = nullptr;
};
void SetAlarmCallback(AlarmTransportCallback callback, void *user);
void SetAnalysisCallback(AvAnalysisCallback callback, void *user);
// A consistent copy of both callbacks, for the stream engine to call.
StreamCallbacks GetStreamCallbacks();

} // namespace ql
