/*
 * Builds a talk-back capture object whose device fills its own ring with encoded voice frames; the
 * reader takes those out in fixed 960-byte reads.
 */
#include "audio/CAudioCapture.h"

#include <new>

std::unique_ptr<CAudioCapture> CAudioCapture::Open()
{
    std::unique_ptr<CAudioCapture> capture(new (std::nothrow) CAudioCapture);
    if (!capture) return nullptr;
    // On any failure the partly built object is destroyed and null is returned.
    if (!capture->m_ring.Init(AudioFrameBuffer::kCaptureBlockSize, AudioFrameBuffer::kCaptureBlockCount))
        return nullptr;
    // The ring holds encoded frames: read back exactly as written, never filtered.
    capture->m_ring.SetEqualised(false);
    // The ring is attached before the input opens, so the first capture callback already has a
    // ring to write into.
    capture->m_device.SetRing(&capture->m_ring);
    if (!capture->m_device.OpenInput()) return nullptr;
    return capture;
}

CAudioCapture::~CAudioCapture()
{
    m_device.CloseInput();
}

bool CAudioCapture::Read(uint8_t *buffer, int capacity)
{
    if (!buffer || capacity < kReadSize) return false;
    // Exactly kReadSize bytes are taken even when capacity is larger.
    return m_ring.Read(buffer, kReadSize) == kReadSize;
}
