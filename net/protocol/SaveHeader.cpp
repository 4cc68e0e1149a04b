/*
 * Builds the 512-byte header written before a native-mode live save. Everything stays zero except
 * two six-byte times, a two-byte mark and a 12-character model text. LocalSaveTime supplies the
 * present local time in the calendar form that PutTime packs.
 */
#include "protocol/SaveHeader.h"

#include <cstring>
#include <ctime>

namespace qln {

namespace {

constexpr size_t kStartOffset = 37;
constexpr size_t kEndOffset = 43;
constexpr size_t kMarkOffset = 76;
constexpr size_t kModelOffset = 80;
constexpr char kModel[] = "KQXWQ0007_1_"; // 12 characters, no terminator written

void PutTime(uint8_t *at, const SaveTime &t)
{
    // Each field is cut to one byte unchecked, and the year is stored minus 2000, e.g. 2024
    // becomes 24.
    at[0] = static_cast<uint8_t>(t.year - 2000);
    at[1] = static_cast<uint8_t>(t.month);
    at[2] = static_cast<uint8_t>(t.day);
    at[3] = static_cast<uint8_t>(t.hour);
    at[4] = static_cast<uint8_t>(t.minute);
    at[5] = static_cast<uint8_t>(t.second);
}

} // namespace

SaveHeader EncodeSaveHeader(const SaveTime &start, const SaveTime &end)
{
    SaveHeader h{};
    PutTime(h.data() + kStartOffset, start);
    PutTime(h.data() + kEndOffset, end);
    h[kMarkOffset] = 0x00; // 0x4400, little-endian
    h[kMarkOffset + 1] = 0x44;
    // sizeof minus one leaves out the terminator.
    std::memcpy(h.data() + kModelOffset, kModel, sizeof kModel - 1);
    return h;
}

SaveTime LocalSaveTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills a local tm rather than a shared static one. tm_year counts from 1900 and
    // tm_mon from 0, hence the corrections.
    localtime_r(&now, &local);
    return SaveTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

} // namespace qln
