// The generated video decodes (libavcodec) to pictures that show the right channel
// and frame number, also after seeks.
#include "../decoder/recording/asf_fixture.h"
#include "gen/frame_pattern.h"
#include "gen/recording_writer.h"
#include "recording/CQLAsfFile.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <memory>

namespace {

// Wraps one libavcodec H.264 decoder for these tests. It owns the context, frame and packet that
// the constructor allocates, and the destructor frees all three.
class H264Decoder {
public:
    H264Decoder()
    {
        const AVCodec *codec = avcodec_find_decoder(AV_CODEC_ID_H264);
        m_context = avcodec_alloc_context3(codec);
        m_context->thread_count = 1;
        // With one thread and low-delay output, a picture is expected back for each packet sent.
        // Decode calls receive exactly once per send, so a decoder that held pictures back would
        // make it return false.
        m_context->flags |= AV_CODEC_FLAG_LOW_DELAY;
        EXPECT_EQ(avcodec_open2(m_context, codec, nullptr), 0);
        m_frame = av_frame_alloc();
        m_packet = av_packet_alloc();
    }
    ~H264Decoder()
    {
        av_packet_free(&m_packet);
        av_frame_free(&m_frame);
        avcodec_free_context(&m_context);
    }
    // Drops the decoder's buffered pictures and references, so the next picture must decode from
    // its own key frame, as the seek checks need.
    void Reset() { avcodec_flush_buffers(m_context); }
    // Decodes one access unit; true with its picture's mark.
    bool Decode(const uint8_t *data, size_t size, recgen::FrameMark *mark)
    {
        // The packet only points at the caller's bytes and carries no buffer of its own. Decode
        // does not change them.
        m_packet->data = const_cast<uint8_t *>(data);
        m_packet->size = static_cast<int>(size);
        if (avcodec_send_packet(m_context, m_packet) < 0) return false;
        // A failed send, or no picture ready after it, returns false and leaves mark untouched.
        if (avcodec_receive_frame(m_context, m_frame) < 0) return false;
        // The mark is read from the first plane, using its line stride so that padding past the
        // width is skipped.
        const bool ok = recgen::ReadFrameMark(m_frame->data[0], m_frame->width, m_frame->height,
                                              m_frame->linesize[0], mark);
        // Keeps the size of the last decoded picture, which the test compares with the plan after
        // the loop.
        m_width = m_frame->width;
        m_height = m_frame->height;
        // Releases the picture's buffers so m_frame can take the next received picture.
        av_frame_unref(m_frame);
        return ok;
    }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    AVCodecContext *m_context = nullptr;
    AVFrame *m_frame = nullptr;
    AVPacket *m_packet = nullptr;
    int m_width = 0, m_height = 0;
};

// Turns a timestamp in microseconds into a picture number: pictures are 40 ms apart starting at
// 1000 us. For example, 1000 gives 0 and 961000 gives 960000 / 40000 = 24.
uint32_t frameNumberOf(int64_t stampUs) { return static_cast<uint32_t>((stampUs - 1000) / 40000); }

TEST(GeneratedVideo, EveryPictureShowsItsChannelAndNumber)
{
    TempDir dir;
    // Two full-size and two small channels. Each writes its own three-second recording into the
    // shared temporary folder, and it is read back at once.
    for (const auto &[channel, width, height] : {std::tuple{1, 704, 576}, std::tuple{2, 704, 576}, std::tuple{3, 352, 288}, std::tuple{4, 352, 288}}) {
        recgen::RecordingPlan plan;
        // The channel number is put into the file name as well as into plan.channel.
        plan.path = (dir.path() / ("F10203000c" + std::to_string(channel) + "xx.asf")).string();
        plan.channel = channel;
        plan.width = width;
        plan.height = height;
        plan.durationSeconds = 3;
        recgen::WriteRecording(plan);

        CQLAsfFile reader;
        int channels = 4;
        ASSERT_EQ(reader.Open(plan.path.c_str(), &channels, nullptr), 1);
        std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
        H264Decoder decoder;
        int length = 0;
        uint32_t pictures = 0;
        // Reads frames in file order until ReadFrame stops returning 1. The H.264 decoder keeps
        // state across these pictures, so they must be fed in this order.
        while (reader.ReadFrame(buffer.data(), buffer.size(), &length) == 1) {
            MediaFrameHeader h;
            ASSERT_TRUE(ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h));
            // Frames that are not video are skipped and do not advance the picture count.
            if (h.tag != kFrameVideoKey && h.tag != kFrameVideo) continue;
            // Key frames must fall exactly on pictures 0, 25 and 50, which is one per 25 pictures.
            EXPECT_EQ(h.tag == kFrameVideoKey, pictures % 25 == 0) << pictures;
            recgen::FrameMark mark;
            // The payload handed to the decoder starts 16 bytes into the buffer and is
            // h.payloadSize() bytes long.
            ASSERT_TRUE(decoder.Decode(buffer.data() + 16, h.payloadSize(), &mark)) << pictures;
            EXPECT_EQ(mark.frame, pictures);
            EXPECT_EQ(mark.frame, frameNumberOf(h.timestampUs));
            EXPECT_EQ(mark.channel, channel);
            ++pictures;
        }
        // 3 seconds at 25 pictures a second gives 75.
        EXPECT_EQ(pictures, 75u);
        EXPECT_EQ(decoder.width(), width);
        EXPECT_EQ(decoder.height(), height);

        // After a seek a key frame decodes on its own and shows the number its time says.
        for (int second : {2, 1, 0}) {
            // Seconds are visited in descending order, so each seek goes backwards, and Reset
            // clears what the earlier decode left behind.
            ASSERT_EQ(reader.SeekSecond(second), 1);
            decoder.Reset();
            ASSERT_EQ(reader.ReadNextKeyFrame(buffer.data(), buffer.size(), &length, 1), 1);
            MediaFrameHeader h;
            ASSERT_TRUE(ReadMediaFrameHeader(buffer.data(), static_cast<size_t>(length), &h));
            recgen::FrameMark mark;
            ASSERT_TRUE(decoder.Decode(buffer.data() + 16, h.payloadSize(), &mark));
            EXPECT_EQ(mark.frame, frameNumberOf(h.timestampUs));
            EXPECT_EQ(mark.frame % 25, 0u);
            // The key frame found is at or before the second sought. For second 2 it must be
            // picture 0, 25 or 50.
            EXPECT_LE(mark.frame, static_cast<uint32_t>(second * 25));
        }
    }
}

} // namespace
