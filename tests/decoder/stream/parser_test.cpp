/*
 * Drives the stream parsers through ParseHarness, whose first argument picks a stream type (6 for
 * MediaFrames, 1 to 4 for older tag formats) and whose optional further arguments tune it. Each
 * test pushes bytes, often split across pushes, then checks the events recorded by the harness
 * sink (kind, tag, stamp, payload, slot), the bytes still buffered and the parser state. Together
 * they fix tag search, header sizes, length checks and 8-byte padding.
 */
#include "StreamTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace qltest;

namespace {

// Tags are four ASCII characters packed into a word. In stream type 6, 00dc, 01dc and 99dc frames
// come out as video events and 01wb as audio.
const uint32_t kKey = Tag("00dc");
const uint32_t kVideo = Tag("01dc");
const uint32_t kAudio = Tag("01wb");
const uint32_t kSide = Tag("99dc");

} // namespace

// ---------------------------------------------------------------- parser E

TEST(ParserE, HeaderAloneStaysBufferedUntilItsPayloadArrives)
{
    // A MediaFrame header is 16 bytes: tag, length and a 64-bit stamp, as 0x123456789 needs more
    // than 32 bits. With no payload yet, the header stays buffered whole and nothing is emitted.
    ParseHarness h(6);
    const Bytes payload = Filled(100, 1);
    ASSERT_TRUE(h.Push(MediaHeader(kKey, payload.size(), 0x123456789ULL)));
    EXPECT_TRUE(h.sink.events.empty());
    EXPECT_EQ(h.Buffered(), 16);
    ASSERT_TRUE(h.Push(payload));
    ASSERT_EQ(h.sink.events.size(), 1u);
    const SinkEvent &e = h.sink.events[0];
    EXPECT_EQ(e.what, "video");
    EXPECT_EQ(e.tag, kKey);
    EXPECT_EQ(e.time, 0x123456789ULL);
    EXPECT_EQ(e.data, payload);
    EXPECT_EQ(h.Buffered(), 0);
}

TEST(ParserE, FrameUnderFiftyBytesWaitsForTheNextFramesBytes)
{
    ParseHarness h(6);
    // At 36 bytes, under 50, the complete frame is held. The next 16-byte header releases it and
    // leaves only that header buffered.
    const Bytes small = MediaFrameBytes(kVideo, Filled(20, 3), 40000); // 36 bytes
    ASSERT_TRUE(h.Push(small));
    EXPECT_TRUE(h.sink.events.empty());
    EXPECT_EQ(h.Buffered(), 36);
    ASSERT_TRUE(h.Push(MediaHeader(kVideo, 200, 80000)));
    ASSERT_EQ(h.sink.events.size(), 1u);
    EXPECT_EQ(h.sink.events[0].data, Filled(20, 3));
    EXPECT_EQ(h.sink.events[0].time, 40000u);
    EXPECT_EQ(h.Buffered(), 16);
}

TEST(ParserE, RandomBytesAreDiscardedKeepingOnlyAPossibleTagStart)
{
    ParseHarness h(6);
    Bytes noise(5000);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 13) | 0x80; // never ASCII
    ASSERT_TRUE(h.Push(noise));
    EXPECT_TRUE(h.sink.events.empty());
    EXPECT_LE(h.Buffered(), 3);
    // The stream goes on normally afterwards.
    ASSERT_TRUE(h.Push(MediaFrameBytes(kKey, Filled(60, 9), 5)));
    ASSERT_EQ(h.sink.events.size(), 1u);
    EXPECT_EQ(h.sink.events[0].data, Filled(60, 9));
}

TEST(ParserE, TagSplitAcrossPushesIsFound)
{
    // Splits of 1 to 3 bytes cut the 4-byte tag after 37 bytes of filler, so a partial tag must be
    // kept across pushes.
    for (size_t split = 1; split < 4; ++split) {
        ParseHarness h(6);
        Bytes first = Filled(37, 0x90);
        const Bytes frame = MediaFrameBytes(kVideo, Filled(64, 2), 777);
        first.insert(first.end(), frame.begin(), frame.begin() + static_cast<long>(split));
        ASSERT_TRUE(h.Push(first));
        EXPECT_TRUE(h.sink.events.empty());
        ASSERT_TRUE(h.Push(Bytes(frame.begin() + static_cast<long>(split), frame.end())));
        ASSERT_EQ(h.sink.events.size(), 1u) << "split " << split;
        EXPECT_EQ(h.sink.events[0].time, 777u);
        EXPECT_EQ(h.sink.events[0].data, Filled(64, 2));
    }
}

TEST(ParserE, RoutesAudioSideDataAndVideoToTheCurrentChannel)
{
    ParseHarness h(6);
    // Side data (99dc) comes out as a video event carrying its own tag, between the audio and
    // video frames, in stream order.
    h.state.currentChannel = 0;
    Bytes stream = MediaFrameBytes(kAudio, Filled(84, 4), 10);
    const Bytes side = MediaFrameBytes(kSide, Filled(70, 5), 20);
    const Bytes video = MediaFrameBytes(kVideo, Filled(90, 6), 30);
    stream.insert(stream.end(), side.begin(), side.end());
    stream.insert(stream.end(), video.begin(), video.end());
    stream.insert(stream.end(), 64, 0x55); // the next frame's bytes release the last one
    ASSERT_TRUE(h.Push(stream));
    ASSERT_EQ(h.sink.events.size(), 3u);
    EXPECT_EQ(h.sink.events[0].what, "audio");
    EXPECT_EQ(h.sink.events[0].data, Filled(84, 4));
    EXPECT_EQ(h.sink.events[1].what, "video");
    EXPECT_EQ(h.sink.events[1].tag, kSide);
    EXPECT_EQ(h.sink.events[2].tag, kVideo);
    EXPECT_EQ(h.sink.events[2].time, 30u);
}

TEST(ParserE, OnlyExactTagsMatch)
{
    ParseHarness h(6);
    // 10dc has a frame's shape but is not an accepted tag, so its whole frame is skipped and only
    // the frame stamped 2 is emitted.
    Bytes stream = MediaFrameBytes(Tag("10dc"), Filled(60, 1), 1); // not a MediaFrame tag
    const Bytes good = MediaFrameBytes(kKey, Filled(60, 2), 2);
    stream.insert(stream.end(), good.begin(), good.end());
    ASSERT_TRUE(h.Push(stream));
    ASSERT_EQ(h.sink.events.size(), 1u);
    EXPECT_EQ(h.sink.events[0].time, 2u);
}

// A length that can never fit the parse buffer, or one below its own header, is
// dropped and the search resumes after its tag instead of waiting forever.
TEST(ParserE, ImpossibleLengthsAreDroppedAndParsingResynchronises)
{
    struct Case {
        const char *name;
        uint32_t lengthField;
    } cases[] = {{"longer than the buffer", 0x00F00000u}, {"below the header", 4u}, {"zero", 0u}};
    for (const Case &c : cases) {
        ParseHarness h(6, 0, 4096);
        Bytes bad;
        AppendU32(bad, kKey);
        AppendU32(bad, c.lengthField);
        AppendU32(bad, 0);
        AppendU32(bad, 0);
        bad.insert(bad.end(), 40, 0xEE);
        const Bytes good = MediaFrameBytes(kVideo, Filled(100, 3), 99);
        bad.insert(bad.end(), good.begin(), good.end());
        ASSERT_TRUE(h.Push(bad)) << c.name;
        ASSERT_EQ(h.sink.events.size(), 1u) << c.name;
        EXPECT_EQ(h.sink.events[0].time, 99u) << c.name;
        EXPECT_EQ(h.state.droppedFrames, 1) << c.name;
    }
}

TEST(ParserE, LengthUsesOnlyTheLow24Bits)
{
    ParseHarness h(6);
    Bytes frame = MediaFrameBytes(kKey, Filled(60, 7), 3);
    // The length is little-endian at offsets 4 to 7, so setting byte 7 must leave the length at
    // 60.
    frame[7] = 0x5A; // top byte of the length field
    ASSERT_TRUE(h.Push(frame));
    ASSERT_EQ(h.sink.events.size(), 1u);
    EXPECT_EQ(h.sink.events[0].data.size(), 60u);
}

// ---------------------------------------------------------------- parser A (type 1)

TEST(ParserA, HeaderSizesAndThe508ByteAudioRule)
{
    // In type 1, 00dc has a 16-byte header and 01dc and 09dc 8-byte ones, and 01wb is followed by
    // 508 bytes with no length. Every event takes slot 2 from currentChannel and stamp 0. The
    // frames total 48, 32, 512 and 24 bytes, all multiples of 8, so nothing stays buffered.
    ParseHarness h(1);
    h.state.currentChannel = 2;
    Bytes stream = LegacyFrame("00dc", 16, Filled(32, 1));
    const Bytes p = LegacyFrame("01dc", 8, Filled(24, 2));
    Bytes audio;
    AppendU32(audio, kAudio);
    const Bytes muLaw = Filled(508, 3);
    audio.insert(audio.end(), muLaw.begin(), muLaw.end()); // no length field at all
    const Bytes region = LegacyFrame("09dc", 8, Filled(16, 4));
    for (const Bytes *b : std::initializer_list<const Bytes *>{&p, &audio, &region})
        stream.insert(stream.end(), b->begin(), b->end());
    ASSERT_TRUE(h.Push(stream));
    ASSERT_EQ(h.sink.events.size(), 4u);
    EXPECT_EQ(h.sink.events[0].what, "video");
    EXPECT_EQ(h.sink.events[0].data, Filled(32, 1));
    EXPECT_EQ(h.sink.events[0].slot, 2);
    EXPECT_EQ(h.sink.events[0].time, 0u);
    EXPECT_EQ(h.sink.events[1].data, Filled(24, 2));
    EXPECT_EQ(h.sink.events[2].what, "audio");
    EXPECT_EQ(h.sink.events[2].data, muLaw);
    EXPECT_EQ(h.sink.events[3].what, "region");
    EXPECT_EQ(h.sink.events[3].data, Filled(16, 4));
    EXPECT_EQ(h.Buffered(), 0);
}

TEST(ParserA, SearchStartsAtTheNextMultipleOfEight)
{
    ParseHarness h(1);
    // A 16-byte header and 4-byte payload end at offset 20; a tag placed there is
    // skipped because the search resumes at 24.
    Bytes stream = LegacyFrame("00dc", 16, Filled(4, 1));
    const Bytes hidden = LegacyFrame("01dc", 8, Filled(8, 2));
    stream.insert(stream.end(), hidden.begin(), hidden.end()); // 20..36
    stream.insert(stream.end(), 4, 0xEE);                      // pad to 40
    const Bytes aligned = LegacyFrame("01dc", 8, Filled(8, 3));
    stream.insert(stream.end(), aligned.begin(), aligned.end()); // at 40
    ASSERT_TRUE(h.Push(stream));
    ASSERT_EQ(h.sink.events.size(), 2u);
    EXPECT_EQ(h.sink.events[1].data, Filled(8, 3));
}

// Frames of types 1-4 padded to 8 bytes from their tag, as the recorders send them.
Bytes PaddedFrame(const char *tag, int header, const Bytes &payload)
{
    // Padding counts from the frame's own tag, so 16 + 17 = 33 bytes gains 7 zeros to reach 40.
    Bytes out = LegacyFrame(tag, header, payload);
    while (out.size() % 8 != 0)
        out.push_back(0);
    return out;
}

TEST(ParserA, PaddingIsCountedFromEachTagWhateverThePushesAndGarbage)
{
    // Payloads leaving 1..7 bytes of padding; odd-length garbage between some
    // frames shifts them off the buffer's 8-byte grid.
    Bytes stream;
    std::vector<Bytes> payloads;
    for (int i = 0; i < 24; ++i) {
        payloads.push_back(Filled(static_cast<size_t>(17 + i * 5), static_cast<uint8_t>(i)));
        const Bytes f = PaddedFrame(i % 6 == 0 ? "00dc" : "01dc", i % 6 == 0 ? 16 : 8, payloads.back());
        stream.insert(stream.end(), f.begin(), f.end());
        // After frames 3, 7, 11, 15, 19 and 23 come 4, 1, 5, 2, 6 and 3 bytes of 0xEE, so later
        // tags sit at offsets a buffer-aligned search would miss.
        if (i % 4 == 3)
            stream.insert(stream.end(), static_cast<size_t>(i % 7 + 1), 0xEE);
    }
    // Splits landing inside padding, inside tags and right after a payload.
    for (size_t piece : {size_t{1}, size_t{3}, size_t{5}, size_t{6}, size_t{7}, size_t{29}, size_t{4096}}) {
        ParseHarness h(1);
        // Each piece size cuts the same stream into consecutive pushes, and 4096 pushes it whole.
        // All 24 payloads must come out in order every time.
        for (size_t at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(h.Push(Bytes(stream.begin() + static_cast<long>(at),
                                     stream.begin() + static_cast<long>(std::min(stream.size(), at + piece)))));
        ASSERT_EQ(h.sink.events.size(), payloads.size()) << "pieces of " << piece;
        for (size_t i = 0; i < payloads.size(); ++i)
            EXPECT_EQ(h.sink.events[i].data, payloads[i]) << "pieces of " << piece << ", frame " << i;
    }
}

// ---------------------------------------------------------------- parser B (type 2)

TEST(ParserB, DigitChangeStopsOnceAndDiscardsTheRest)
{
    // In type 2, frames flow after a mask event while the first tag digit stays 1. The 31dc frame
    // changes it to 3 and emits one change event with slot 3. The rest of that push, including the
    // second 31dc frame, is discarded.
    ParseHarness h(2, 5);
    Bytes stream = LegacyFrame("10dc", 16, Filled(16, 1));
    const Bytes same = LegacyFrame("11dc", 8, Filled(8, 2));
    const Bytes changed = LegacyFrame("31dc", 8, Filled(8, 3));
    const Bytes after = LegacyFrame("31dc", 8, Filled(8, 4));
    for (const Bytes *b : std::initializer_list<const Bytes *>{&same, &changed, &after})
        stream.insert(stream.end(), b->begin(), b->end());
    ASSERT_TRUE(h.Push(stream));
    ASSERT_EQ(h.sink.events.size(), 4u);
    EXPECT_EQ(h.sink.events[0].what, "mask");
    EXPECT_EQ(h.sink.events[0].slot, 1);
    EXPECT_EQ(h.sink.events[1].what, "video");
    EXPECT_EQ(h.sink.events[2].what, "video");
    EXPECT_EQ(h.sink.events[3].what, "change");
    EXPECT_EQ(h.sink.events[3].slot, 3);
    EXPECT_EQ(h.Buffered(), 0);
    EXPECT_EQ(h.state.lastDigit, 3);
    // The new digit is remembered: frames with it flow again.
    ASSERT_TRUE(h.Push(after));
    EXPECT_EQ(h.sink.events.back().what, "video");
}

TEST(ParserB, AlarmRecordAndTopByteOfTheLengthCleared)
{
    ParseHarness h(2, 6);
    // 08dc carries an alarm: of the 56 payload bytes, only the first 52 form the record.
    Bytes alarm = LegacyFrame("08dc", 8, Filled(56, 9));
    alarm[7] = 0x77; // only 24 bits of the length count
    ASSERT_TRUE(h.Push(alarm));
    ASSERT_EQ(h.sink.events.size(), 1u);
    EXPECT_EQ(h.sink.events[0].what, "alarm");
    const Bytes record = Filled(56, 9);
    EXPECT_EQ(h.sink.events[0].data, Bytes(record.begin(), record.begin() + 52));
}

TEST(ParserB, AlarmTagNeedsADigitFirst)
{
    ParseHarness h(2, 6);
    // Failing the digit check, the frame is neither alarm nor anything else, so no event is
    // emitted.
    Bytes stream = LegacyFrame("x8dc", 8, Filled(56, 9)); // 'x' is outside '0'..'?'
    ASSERT_TRUE(h.Push(stream));
    EXPECT_TRUE(h.sink.events.empty());
}

// ---------------------------------------------------------------- parser C (type 3)

TEST(ParserC, ChannelFromTheTagDigitAndHeaderSizes)
{
    // In type 3, the slot comes from the first tag digit: 2 and 6 both give slot 2, and 1 gives
    // slot 1. The 20dc key frame sets keyFrameSeen[2] only.
    ParseHarness h(3, 3);
    Bytes stream = LegacyFrame("20dc", 16, Filled(16, 1));
    const Bytes p = LegacyFrame("61dc", 8, Filled(8, 2));  // digit 6 -> slot 2
    const Bytes a = LegacyFrame("11wb", 8, Filled(24, 3)); // ADPCM frame
    const Bytes r = LegacyFrame("19dc", 8, Filled(16, 4));
    for (const Bytes *b : std::initializer_list<const Bytes *>{&p, &a, &r})
        stream.insert(stream.end(), b->begin(), b->end());
    ASSERT_TRUE(h.Push(stream));
    ASSERT_EQ(h.sink.events.size(), 4u);
    EXPECT_EQ(h.sink.events[0].slot, 2);
    EXPECT_EQ(h.sink.events[1].slot, 2);
    EXPECT_EQ(h.sink.events[2].what, "audio");
    EXPECT_EQ(h.sink.events[2].slot, 1);
    EXPECT_EQ(h.sink.events[2].data, Filled(24, 3));
    EXPECT_EQ(h.sink.events[3].what, "region");
    EXPECT_TRUE(h.state.keyFrameSeen[2]);
    EXPECT_FALSE(h.state.keyFrameSeen[0]);
}

// ---------------------------------------------------------------- parser D (type 4)

TEST(ParserD, HeaderSizeFromTheHeaderAndWholeFramesQueued)
{
    // Type 4 emits video frames whole, header included, but µ-law audio without its tag.
    ParseHarness h(4, 1);
    // Key frame: 48 + (byte 39 >> 4) x 8 = 64-byte header.
    Bytes keyFrame;
    AppendU32(keyFrame, Tag("00dc"));
    AppendU32(keyFrame, 16);
    keyFrame.resize(64, 0);
    keyFrame[39] = 0x20;
    const Bytes keyPayload = Filled(16, 1);
    keyFrame.insert(keyFrame.end(), keyPayload.begin(), keyPayload.end());
    // Non-key: 16 + (byte 15 >> 4) x 8 = 24-byte header.
    Bytes pFrame;
    AppendU32(pFrame, Tag("01dc"));
    AppendU32(pFrame, 8);
    pFrame.resize(24, 0);
    pFrame[15] = 0x10;
    const Bytes pPayload = Filled(8, 2);
    pFrame.insert(pFrame.end(), pPayload.begin(), pPayload.end());
    // µ-law audio of kind 1: 4-byte tag and 508 bytes.
    Bytes audio;
    AppendU32(audio, Tag("01wb"));
    const Bytes muLaw = Filled(508, 3);
    audio.insert(audio.end(), muLaw.begin(), muLaw.end());

    Bytes stream = keyFrame;
    stream.insert(stream.end(), pFrame.begin(), pFrame.end());
    stream.insert(stream.end(), audio.begin(), audio.end());
    ASSERT_TRUE(h.Push(stream));
    ASSERT_EQ(h.sink.events.size(), 3u);
    EXPECT_EQ(h.sink.events[0].data, keyFrame); // header included
    EXPECT_EQ(h.sink.events[1].data, pFrame);
    EXPECT_EQ(h.sink.events[2].data, muLaw);

    // Video is queued only while the channel's decode thread runs.
    h.sink.events.clear();
    // With no running decode thread, the key frame is consumed and dropped, not kept buffered.
    h.sink.running = false;
    ASSERT_TRUE(h.Push(keyFrame));
    EXPECT_TRUE(h.sink.events.empty());
    EXPECT_EQ(h.Buffered(), 0);
}

TEST(ParserD, Kind9AudioHasAnEightByteHeader)
{
    // Kind 9, the second argument, gives 01wb an 8-byte header with a length, unlike kind 1's bare
    // 508 bytes.
    ParseHarness h(4, 9);
    ASSERT_TRUE(h.Push(LegacyFrame("01wb", 8, Filled(40, 5))));
    ASSERT_EQ(h.sink.events.size(), 1u);
    EXPECT_EQ(h.sink.events[0].data, Filled(40, 5));
}

TEST(ParserD, KeyFrameHeaderNotYetBufferedWaits)
{
    ParseHarness h(4, 1);
    Bytes part;
    AppendU32(part, Tag("00dc"));
    AppendU32(part, 16);
    // The key frame's header size lives in byte 39, so with 30 bytes the frame can't be sized and
    // all 30 stay buffered.
    part.resize(30, 0); // byte 39 not here yet
    ASSERT_TRUE(h.Push(part));
    EXPECT_TRUE(h.sink.events.empty());
    EXPECT_EQ(h.Buffered(), 30);
}
