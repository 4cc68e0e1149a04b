/*
 * Checks the pacing arithmetic that decides when the next picture is due, and the Type4 header
 * readers that pull a BCD clock and a header size out of frame bytes. The stamp gap gives an
 * interval, a catch-up cut may shorten it, and DecodeClock keeps due times on the stamp line
 * rather than on late decode times.
 */
#include "stream/DecodePacing.h"
#include "stream/Type4Header.h"

#include <gtest/gtest.h>

TEST(Pacing, IntervalFromTheShownAndNextStamps)
{
    // Stamps are in µs. Gaps of zero, backwards or over 1.5 s fall back to 33000. Gaps up to 1.5 s
    // are capped at 1000000. With nothing shown yet, the interval is 1000000.
    struct Case {
        bool hasShown;
        uint64_t shown, next;
        int64_t interval;
    } cases[] = {
        {false, 0, 40000, 1000000},                 // nothing shown yet
        {true, 0, 0, 33000},                        // zero gap (stamps of 0 included)
        {true, 1000000, 1040000, 40000},            // 25 fps
        {true, 1000000, 1080000, 80000},            // 12.5 fps
        {true, 5000000, 4000000, 33000},            // backwards
        {true, 1000000, 2200000, 1000000},          // 1.2 s: capped at 1 s
        {true, 1000000, 2500000, 1000000},          // exactly 1.5 s
        {true, 1000000, 2500001, 33000},            // above 1.5 s
        {true, 1ULL << 40, (1ULL << 40) + 40000, 40000}, // large stamps stay exact
    };
    for (const Case &c : cases)
        EXPECT_EQ(ql::FrameIntervalUs(c.hasShown, c.shown, c.next), c.interval) << c.shown << " " << c.next;
}

TEST(Pacing, CatchUpShortensOnlyAboveOneSecondOfQueuedFrames)
{
    // Shortening starts only when queued count times interval exceeds 1 s: 25 x 40000 is exactly 1
    // s and gives 0, while 26 x 40000 = 1.04 s gives 10000, a quarter. The true flag suppresses
    // it.
    EXPECT_EQ(ql::CatchUpShorteningUs(40000, 25, false), 0);
    EXPECT_EQ(ql::CatchUpShorteningUs(40000, 26, false), 10000);
    EXPECT_EQ(ql::CatchUpShorteningUs(40000, 100, true), 0);
    EXPECT_EQ(ql::CatchUpShorteningUs(100000, 11, false), 12500); // 10 fps: interval / 8
    EXPECT_EQ(ql::CatchUpShorteningUs(100000, 10, false), 0);
    EXPECT_EQ(ql::CatchUpShorteningUs(1000000, 2, false), 125000);
    // DueAfterUs combines both: the 40000 interval less the 10000 cut gives 30000, and with
    // nothing shown it waits the 1 s default.
    EXPECT_EQ(ql::DueAfterUs(true, 0, 40000, 100, true), 40000);
    EXPECT_EQ(ql::DueAfterUs(true, 0, 40000, 100, false), 30000);
    EXPECT_EQ(ql::DueAfterUs(false, 0, 0, 0, false), 1000000);
}

TEST(Pacing, DecodeClockKeepsTheRecordedTimeLineWhenWakeUpsComeLate)
{
    // 25 pictures a second; each decode happens 1-3 ms after it was due.
    ql::DecodeClock clock;
    clock.Start(0);
    int64_t lastUs = 0;
    for (int n = 1; n <= 1000; ++n) {
        const int64_t due = clock.DueUs(40000);
        ASSERT_EQ(due, n * 40000LL) << "picture " << n << " is due at its recorded time";
        // Lateness cycles through 2, 3 and 1 ms. Due times built on it would drift about 2 ms a
        // picture.
        lastUs = due + 1000 * (1 + n % 3);
        clock.Decoded(40000, lastUs);
    }
    EXPECT_LE(lastUs - 1000 * 40000LL, 3000) << "picture 1000 is shown on time, not 2 s late";

    // A picture that came 150 ms late (the queue ran dry) anchors the line at its time.
    clock.Decoded(40000, clock.DueUs(40000) + 150000);
    // The late picture's actual time, 40,040,000 + 150,000, becomes the new line, so the next one
    // is due 40000 later.
    const int64_t anchored = 1001 * 40000LL + 150000;
    EXPECT_EQ(clock.DueUs(40000), anchored + 40000);
}

TEST(Type4Header, KeyFrameClockInBcd)
{
    uint8_t frame[80] = {};
    frame[8] = 0x80 | 0x12; // month 12, top bit masked
    frame[9] = 0x26;        // 2026
    frame[10] = 0x59;       // second
    frame[11] = 0x07;       // minute
    frame[12] = 0x23;       // hour
    frame[13] = 0x31;       // day
    frame[39] = 0x30;
    ql::Type4Clock c;
    ASSERT_TRUE(ql::ParseType4KeyClock(frame, 80, c));
    EXPECT_EQ(c.year, 2026);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 31);
    EXPECT_EQ(c.hour, 23);
    EXPECT_EQ(c.minute, 7);
    EXPECT_EQ(c.second, 59);
    // Byte 39's high nibble counts 8-byte blocks after 48: 0x30 gives 3, so 72.
    EXPECT_EQ(ql::Type4HeaderSize(frame, 80, true), 48 + 3 * 8);
    uint8_t info[ql::kType4InfoSize];
    // The info block copies frame bytes from offset 8, with clock fields turned from BCD into
    // plain numbers (0x12 becomes 12), while later bytes stay raw.
    ql::Type4InfoBlock(frame, 80, info);
    EXPECT_EQ(info[0], 12);
    EXPECT_EQ(info[1], 26);
    EXPECT_EQ(info[5], 31);
    EXPECT_EQ(info[31], 0x30); // byte 39 of the frame, unchanged

    // Each pair is offset and new byte: month 13, day 0, hour 24, minute 60 and a non-decimal
    // digit are each rejected.
    const uint8_t bad[][2] = {{8, 0x13}, {13, 0x00}, {12, 0x24}, {11, 0x60}, {10, 0x1A}};
    for (const auto &b : bad) {
        uint8_t copy[80];
        std::copy(frame, frame + 80, copy);
        copy[b[0]] = b[1];
        EXPECT_FALSE(ql::ParseType4KeyClock(copy, 80, c)) << int(b[0]);
    }
    // 13 bytes end before the day at offset 13, and 39 end before byte 39, so both fail.
    EXPECT_FALSE(ql::ParseType4KeyClock(frame, 13, c));
    EXPECT_EQ(ql::Type4HeaderSize(frame, 39, true), 0);
}

TEST(Type4Header, NonKeyFrameReusesTheKeyFrameDate)
{
    uint8_t frame[24] = {};
    frame[8] = 0x45; // minute
    frame[9] = 0x10; // hour
    frame[10] = 0x05;
    frame[15] = 0x10;
    ql::Type4Clock date;
    date.year = 2025;
    date.month = 3;
    date.day = 9;
    ql::Type4Clock c;
    // Non-key frames hold minute, hour and second at bytes 8 to 10 and take the date from the
    // given clock. Their header is 16 + (0x10 >> 4) x 8 = 24.
    ASSERT_TRUE(ql::ParseType4Clock(frame, 24, date, c));
    EXPECT_EQ(c.year, 2025);
    EXPECT_EQ(c.hour, 10);
    EXPECT_EQ(c.minute, 45);
    EXPECT_EQ(c.second, 5);
    EXPECT_EQ(ql::Type4HeaderSize(frame, 24, false), 24);
}
