/*
 * Checks CSourceBuffer, a byte ring that takes whole chunks with Write and hands bytes back in
 * write order with Read. Each test calls Init before use. Write returns 1 only when the whole
 * chunk fits in the free space, and GetFreeSize must equal the capacity minus the unread bytes.
 * The fixed cases pin the edges: no storage, an exact fill, a wrap, refused chunks, Init again and
 * Reset. The last test runs random writes and reads and compares every byte and free count with a
 * std::deque holding the same bytes.
 */
#include "video/buffer/CSourceBuffer.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string &s)
{
    return {s.begin(), s.end()};
}

// Returns only the n bytes Read reports, so anything Read leaves in the rest of the scratch buffer
// is never compared.
std::string ReadAll(CSourceBuffer &b, int max)
{
    // The buffer is 16 bytes longer than max and prefilled with 0xEE.
    std::vector<uint8_t> out(static_cast<size_t>(max) + 16, 0xEE);
    const int n = b.Read(out.data(), max);
    return std::string(out.begin(), out.begin() + n);
}

TEST(CSourceBuffer, InitRefusesNegativeSizeAndEmptyRingRefusesEverything)
{
    CSourceBuffer b;
    // A refused Init leaves the buffer without storage, so the Write and Read that follow both
    // give 0.
    EXPECT_EQ(b.Init(-1), 0);
    auto abc = Bytes("abc");
    EXPECT_EQ(b.Write(abc.data(), 3), 0);  // no storage
    uint8_t dst[4];
    EXPECT_EQ(b.Read(dst, 4), 0);
    // Init(0) succeeds but gives a ring with no free bytes, so every non-empty chunk is still
    // refused.
    EXPECT_EQ(b.Init(0), 1);
    EXPECT_EQ(b.Write(abc.data(), 3), 0);
    EXPECT_EQ(b.GetFreeSize(), 0);
}

TEST(CSourceBuffer, WriteThatFillsToTheEndWrapsTheNextWholeChunkToOffsetZero)
{
    CSourceBuffer b;
    ASSERT_EQ(b.Init(16), 1);
    auto ten = Bytes("0123456789");
    // Trace: in a 16-byte ring, 10 bytes are written and read back, so both positions sit at 10
    // and all 16 bytes are free again.
    ASSERT_EQ(b.Write(ten.data(), 10), 1);
    EXPECT_EQ(ReadAll(b, 10), "0123456789");
    auto six = Bytes("ABCDEF");
    ASSERT_EQ(b.Write(six.data(), 6), 1);  // ends exactly at the end of the ring
    auto four = Bytes("wxyz");
    ASSERT_EQ(b.Write(four.data(), 4), 1);  // nothing at the end, all of it at 0
    // 6 bytes at the tail plus 4 at the start are unread, so 16 - 10 = 6 bytes are free.
    EXPECT_EQ(b.GetFreeSize(), 6);
    EXPECT_EQ(ReadAll(b, 100), "ABCDEFwxyz");
    EXPECT_EQ(b.GetFreeSize(), 16);
}

TEST(CSourceBuffer, ChunkIsStoredWholeOrNotAtAll)
{
    CSourceBuffer b;
    ASSERT_EQ(b.Init(8), 1);
    auto six = Bytes("abcdef");
    ASSERT_EQ(b.Write(six.data(), 6), 1);
    auto three = Bytes("ghi");
    EXPECT_EQ(b.Write(three.data(), 3), 0);  // 2 free
    // Zero and negative lengths and a null source are all refused, and the free size stays at 2.
    EXPECT_EQ(b.Write(three.data(), 0), 0);
    EXPECT_EQ(b.Write(three.data(), -1), 0);
    EXPECT_EQ(b.Write(nullptr, 1), 0);
    EXPECT_EQ(b.GetFreeSize(), 2);
    EXPECT_EQ(ReadAll(b, 3), "abc");  // a read of less than the used bytes
    EXPECT_EQ(ReadAll(b, 100), "def");  // max above the used bytes gives exactly them
    EXPECT_EQ(ReadAll(b, 100), "");
}

TEST(CSourceBuffer, InitAgainStartsFromAnEmptyRing)
{
    CSourceBuffer b;
    ASSERT_EQ(b.Init(8), 1);
    auto five = Bytes("12345");
    ASSERT_EQ(b.Write(five.data(), 5), 1);
    EXPECT_EQ(ReadAll(b, 2), "12");
    // Init on a ring with 3 unread bytes discards them, so the full 8 bytes can be written next.
    ASSERT_EQ(b.Init(8), 1);
    EXPECT_EQ(b.GetFreeSize(), 8);
    auto eight = Bytes("abcdefgh");
    ASSERT_EQ(b.Write(eight.data(), 8), 1);
    EXPECT_EQ(ReadAll(b, 8), "abcdefgh");
}

TEST(CSourceBuffer, ResetEmptiesTheRing)
{
    CSourceBuffer b;
    b.Reset();  // without storage: nothing happens
    ASSERT_EQ(b.Init(8), 1);
    auto five = Bytes("12345");
    ASSERT_EQ(b.Write(five.data(), 5), 1);
    b.Reset();
    EXPECT_EQ(b.GetFreeSize(), 8);
    EXPECT_EQ(ReadAll(b, 8), "");
}

TEST(CSourceBuffer, RandomWritesAndReadsMatchAByteQueue)
{
    std::mt19937 rng(7);
    // Sizes 1 and 7 wrap on almost every step, while 1000 fills and wraps rarely.
    for (int size : {1, 7, 64, 1000}) {
        CSourceBuffer b;
        ASSERT_EQ(b.Init(size), 1);
        std::deque<uint8_t> model;
        uint8_t next = 0;
        for (int step = 0; step < 5000; ++step) {
            if (rng() % 2) {
                // Lengths run from 0 to size + 1, so empty chunks and chunks one byte larger than
                // the ring both occur.
                const int len = static_cast<int>(rng() % (size + 2));
                std::vector<uint8_t> chunk(static_cast<size_t>(len));
                for (auto &c : chunk) c = next++;
                // Example: with size 7 and 5 bytes held, a 2-byte chunk fits and a 3-byte chunk
                // must be refused.
                const bool fits = len > 0 && len <= size - static_cast<int>(model.size());
                ASSERT_EQ(b.Write(chunk.data(), len), fits ? 1 : 0);
                // Bytes carry a running counter. A refused chunk rewinds the counter, so the
                // stored stream stays consecutive and any loss or reordering shows up as a
                // mismatch.
                if (fits) model.insert(model.end(), chunk.begin(), chunk.end());
                else next = static_cast<uint8_t>(next - len);
            } else {
                const int max = static_cast<int>(rng() % (size + 2));
                std::vector<uint8_t> out(static_cast<size_t>(max) + 1);
                const int n = b.Read(out.data(), max);
                // Read gives the smaller of max and the bytes held.
                ASSERT_EQ(n, std::min<int>(max, static_cast<int>(model.size())));
                for (int i = 0; i < n; ++i) {
                    ASSERT_EQ(out[static_cast<size_t>(i)], model.front());
                    model.pop_front();
                }
            }
            ASSERT_EQ(b.GetFreeSize(), size - static_cast<int>(model.size()));
        }
    }
}

} // namespace
