/*
 * Counts the living Mpeg4Decoder objects under one mutex, looking the codec up on the first
 * acquire and clearing it on the last release.
 */
#include "video/decode/Mpeg4Library.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "ql/message_box.h"

namespace ql {

namespace {
const AVCodec *findMpeg4()
{
    return avcodec_find_decoder(AV_CODEC_ID_MPEG4);
}

// Through the application's message-box hook, or a trace line without one.
void showWarning(const char *text, const char *caption)
{
    ql_message_box(text, caption);
}
}  // namespace

Mpeg4Library::Mpeg4Library(Lookup lookup, Warn warn) : m_lookup(lookup), m_warn(warn) {}

Mpeg4Library &Mpeg4Library::instance()
{
    static Mpeg4Library library(findMpeg4, showWarning);
    return library;
}

const AVCodec *Mpeg4Library::acquire()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // The warning is shown once per library object, even when the codec is looked up again after
    // all releases.
    if (m_living++ == 0) {
        m_codec = m_lookup();
        if (!m_codec && !m_warned) {
            m_warned = true;
            m_warn(kWarningText, kWarningCaption);
        }
    }
    return m_codec;
}

void Mpeg4Library::release()
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An unmatched release leaves the count at zero.
    if (m_living > 0 && --m_living == 0)
        m_codec = nullptr;
}

int Mpeg4Library::living() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_living;
}

}  // namespace ql
