/*
 * Loads up to 16 BMP files as 24x24 UYVY tiles and stamps them in a row along the picture's top
 * edge, each for a set number of frames. load reads and converts files without the lock, then
 * swaps the whole set in under it, so draw on the decode thread sees either the old set or the new
 * one. draw counts each running entry down once per call and clears pending when every counter
 * reaches zero.
 */
#include "video/osd/BitmapOverlays.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "ql/platform.h"
#include "video/colour/ColourConvert.h"
#include "video/osd/BmpFile.h"

namespace ql {

namespace {
// Caps the file size, since the whole file is read into memory.
constexpr std::streamsize kMaxBmpBytes = 64 << 20;

uint8_t clampByte(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}
}  // namespace

bool BitmapOverlays::loadEntry(const std::string &path, Entry &entry)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamsize size = in.tellg();
    // tellg reports -1 on failure, which this check also rejects.
    if (size <= 0 || size > kMaxBmpBytes)
        return false;
    in.seekg(0);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char *>(bytes.data()), size))
        return false;
    RgbImage image;
    if (!parseBmp(bytes.data(), bytes.size(), image))
        return false;
    // Any other size is resampled by nearest neighbour to 24x24.
    if (image.width != kSize || image.height != kSize)
        image = resampleRgb(image, kSize, kSize);
    entry.width = kSize;
    entry.height = kSize;
    entry.uyvy.assign(size_t(kSize) * kSize * 2, 0);
    for (int y = 0; y < kSize; ++y) {
        // kSize is even, so pixels pair up exactly; each pair keeps the first pixel's U and V and
        // drops the second pixel's chroma.
        for (int x = 0; x < kSize; x += 2) {
            const uint8_t *p0 = image.rgb.data() + (size_t(y) * kSize + x) * 3;
            const uint8_t *p1 = p0 + 3;
            const Yuv a = rgbToYuvBt601(p0[0], p0[1], p0[2]);
            const Yuv b = rgbToYuvBt601(p1[0], p1[1], p1[2]);
            uint8_t *d = entry.uyvy.data() + (size_t(y) * kSize + x) * 2;
            d[0] = clampByte(a.u);
            d[1] = clampByte(a.y);
            d[2] = clampByte(a.v);
            d[3] = clampByte(b.y);
        }
    }
    return true;
}

int BitmapOverlays::load(const uint8_t *entries, int count)
{
    if (count < 0 || count > kMaxEntries || (count > 0 && !entries))
        return -1;
    std::vector<Entry> loaded;
    for (int i = 0; i < count; ++i) {
        const uint8_t *raw = entries + size_t(i) * kEntryBytes;
        Entry entry;
        entry.frames = raw[0];
        const char *name = reinterpret_cast<const char *>(raw + 1);
        // strnlen bounds the name to 512 bytes, so a name without a terminator stops at the end of
        // its entry.
        entry.path.assign(name, strnlen(name, kEntryBytes - 1));
        if (!loadEntry(entry.path, entry)) {
            ql_trace("BitmapOverlays: cannot load bitmap %d", i);
            // A skipped entry takes no index, so later entries shift down.
            continue;
        }
        loaded.push_back(std::move(entry));
    }
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries = std::move(loaded);
    // Pending is set whenever count > 0, even if nothing loaded; the next draw finds no running
    // counter and clears it.
    m_pending = count > 0;
    return static_cast<int>(m_entries.size());
}

bool BitmapOverlays::pending() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_pending;
}

int BitmapOverlays::entryCount() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_entries.size());
}

int BitmapOverlays::framesLeft(int index) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return index >= 0 && index < static_cast<int>(m_entries.size()) ? m_entries[index].frames : 0;
}

void BitmapOverlays::draw(Canvas16 &canvas)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (!m_pending)
        return;
    const int w = canvas.width();
    const int h = canvas.height();
    int k = 0;
    bool anyLeft = false;
    for (Entry &e : m_entries) {
        // Stopped entries take no slot: k counts running entries only, so tiles pack from the
        // left.
        if (e.frames == 0)
            continue;
        // The counter drops even when the tile does not fit and is not drawn.
        --e.frames;
        anyLeft = anyLeft || e.frames != 0;
        ++k;
        // 28k+6 is exactly where tile k ends. Example: k = 3 starts at 66 and needs a width of at
        // least 90.
        if (w < 28 * k + 6 || w < e.width || h < e.height)
            continue;
        // Tiles sit 28 pixels apart from x = 10, leaving 4-pixel gaps, and 5 rows from the top.
        const int left = 28 * k - 18;
        for (int row = 0; row < e.height; ++row)
            for (int col = 0; col < e.width; col += 2)
                canvas.putUyvyPair(left + col, 5 + row, e.uyvy.data() + (size_t(row) * e.width + col) * 2);
    }
    m_pending = anyLeft;
}

}  // namespace ql
