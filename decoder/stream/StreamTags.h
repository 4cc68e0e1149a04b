// Frame tags of the pushed streams: four ASCII characters stored as a
// little-endian u32. The first character is a channel digit (or '0'); the last
// three give the class of the frame.
#pragma once

#include <cstdint>
#include <cstring>

namespace ql {

constexpr uint32_t MakeTag(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

constexpr uint32_t kTagVideoKey = MakeTag('0', '0', 'd', 'c');
constexpr uint32_t kTagVideo = MakeTag('0', '1', 'd', 'c');
constexpr uint32_t kTagAudio = MakeTag('0', '1', 'w', 'b');
constexpr uint32_t kTagSideData = MakeTag('9', '9', 'd', 'c');

// The class of a tag, from its last three characters.
enum class TagClass { None, VideoKey, Video, Audio, Region, Alarm };

// "0dc" key video, "1dc" video, "1wb" audio, "9dc" side data / region, "8dc" alarm.
inline TagClass ClassOf(uint32_t tag)
{
    switch (tag >> 8) {
    case MakeTag('0', 'd', 'c', 0): return TagClass::VideoKey;
    case MakeTag('1', 'd', 'c', 0): return TagClass::Video;
    case MakeTag('1', 'w', 'b', 0): return TagClass::Audio;
    case MakeTag('9', 'd', 'c', 0): return TagClass::Region;
    case MakeTag('8', 'd', 'c', 0): return TagClass::Alarm;
    default: return TagClass::None;
    }
}

inline bool IsKeyFrameTag(uint32_t tag) { return ClassOf(tag) == TagClass::VideoKey; }
inline bool IsVideoTag(uint32_t tag) { return IsKeyFrameTag(tag) || ClassOf(tag) == TagClass::Video; }

// The channel digit: the first character minus '0', clamped at 0.
inline int ChannelDigit(uint32_t tag)
{
    int digit = static_cast<int>(tag & 0xFF) - '0';
    return digit < 0 ? 0 : digit;
}

// The tag with its first byte cleared.
inline uint32_t TagBase(uint32_t tag) { return tag & 0xFFFFFF00u; }

inline uint32_t ReadU32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

inline uint32_t ReadU32BigEndian(const uint8_t *p)
{
    return static_cast<uint32_t>(p[3]) | static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[0]) << 24;
}

} // namespace ql
