// The one-shot still-image decoder: one MPEG-4 key frame to 24-bit pixels.
#pragma once

#include <cstddef>
#include <cstdint>

// The object behind a QL_HCAPTURE handle.
struct CCaptureRBGImage {
public:
    CCaptureRBGImage(int value1, int value2);
    ~CCaptureRBGImage();
    CCaptureRBGImage(const CCaptureRBGImage &) = delete;
    CCaptureRBGImage &operator=(const CCaptureRBGImage &) = delete;
    // Objects alive in the process.
    static int living();

    // The bytes hold a control header (byte 0: draw the rectangle of bytes 2-5;
    // byte 1: 0 whole picture, 1-4 quadrant, 5 top half, 6 bottom half), then a
    // "00dc" frame whose payload starts with the visual object sequence start
    // code. Returns 1 with the pixels (blue, green, red, top row first) in buffer.
    int Decode(const uint8_t *bytes, size_t length, uint8_t *buffer, size_t bufferSize, int *width, int *height);

    int value1() const { return m_value1; }
    int value2() const { return m_value2; }

private:
    int m_value1;
    int m_value2;
};

namespace ql {

// Locates the key frame: offset and length of the bytes from the start code on.
bool findIFrame(const uint8_t *bytes, size_t length, size_t &offset, size_t &frameLength);

}  // namespace ql
