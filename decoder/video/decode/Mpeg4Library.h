// The MPEG-4 Part 2 codec as a process-wide resource: the first living
// Mpeg4Decoder looks it up, the last one lets it go. When the codec library was
// built without it, the user is warned once and decoding does nothing.
#pragma once

#include <mutex>

struct AVCodec;

namespace ql {

class Mpeg4Library {
public:
    using Lookup = const AVCodec *(*)();
    using Warn = void (*)(const char *text, const char *caption);

    Mpeg4Library(Lookup lookup, Warn warn);
    static Mpeg4Library &instance();

    // Registers one living wrapper; returns the codec, or null when it is missing.
    const AVCodec *acquire();
    void release();
    int living() const;

    static constexpr const char *kWarningText = "LOAD DECODER DLL FAILED";
    static constexpr const char *kWarningCaption = "WARNING";

private:
    Lookup m_lookup;
    Warn m_warn;
    mutable std::mutex m_lock;
    // guarded by m_lock
    int m_living = 0;
    const AVCodec *m_codec = nullptr;
    bool m_warned = false;
};

}  // namespace ql
