/*
 * Sets each older kind's stream type, sub-type, channel count, sound and name layout, and finishes
 * its header block. The sound format matches what the Splitter writes. Standard '0' gets its
 * widths by resolution code. The .stm and .car readers also set m_bKeepAudioRaw, because their
 * sound is copied as stored.
 */
#include "convert/OlderAviReaders.h"

namespace ql {

namespace {

// Standard '0': resolution '0' widens the bitmap to 720, resolution '1' the main
// header and the bitmap.
void WidenForStandardZero(const AviChannelCodes &codes, AviVideoLayout &v)
{
    if (codes.standard != '0')
        return;
    // Any other resolution code leaves the widths as the codes set them.
    if (codes.resolution == '0') {
        v.bitmapWidth = 720;
    } else if (codes.resolution == '1') {
        v.width = 720;
        v.bitmapWidth = 720;
    }
}

} // namespace

CAviFileStm::CAviFileStm() : CAviFileOlder({1, 10, 0, Sound::Raw, NameLayout::B})
{
    // Raw µ-law sound is copied as stored, so the writer is told to keep it raw.
    m_bKeepAudioRaw = true;
}

void CAviFileStm::AdjustLayout(int, AviLayout &layout) const { layout.audioFormat.SetMuLaw(); }

CAviFileAtm::CAviFileAtm() : CAviFileOlder({2, 6, 1, Sound::Mpeg, NameLayout::C}) {}

void CAviFileAtm::AdjustLayout(int channel, AviLayout &layout) const
{
    // 48000 Hz stereo is the PCM form the MPEG sound is decoded to.
    layout.audioFormat.SetPcm(48000, 2);
    WidenForStandardZero(m_codes[channel], layout.video);
}

CAviFile65xx::CAviFile65xx() : CAviFileOlder({3, 10, 4, Sound::Adpcm, NameLayout::A}) {}

void CAviFile65xx::AdjustLayout(int channel, AviLayout &layout) const
{
    layout.audioFormat.SetPcm(8000, 1);
    WidenForStandardZero(m_codes[channel], layout.video);
}

CAviFileM65::CAviFileM65() : CAviFileOlder({4, 9, 4, Sound::Adpcm, NameLayout::None}) {}

void CAviFileM65::AdjustLayout(int channel, AviLayout &layout) const
{
    layout.audioFormat.SetPcm(8000, 1);
    WidenForStandardZero(m_codes[channel], layout.video);
}

CAviFileV6::CAviFileV6() : CAviFileOlder({4, 8, 0, Sound::Raw, NameLayout::None})
{
    m_bKeepAudioRaw = true;
}

void CAviFileV6::AdjustLayout(int channel, AviLayout &layout) const
{
    layout.audioFormat.SetMuLaw();
    const char resolution = m_codes[channel].resolution;
    // Unlike the other kinds, this ignores the standard code: '0' gives 704 and '1' gives 720 for
    // both the main header and the bitmap. A size stated by the stream still overrides these in
    // Layout.
    if (resolution == '0' || resolution == '1') {
        layout.video.width = resolution == '0' ? 704 : 720;
        layout.video.bitmapWidth = layout.video.width;
    }
}

} // namespace ql
