/*
 * Runs one conversion. Run makes a private folder and has the reader split the source, which
 * delivers each chunk to Chunk. Chunk creates a channel's AviChannelWriter on that channel's first
 * accepted chunk. Run then finishes the channels in order. Failure is per channel: failChannel
 * drops the writer and marks the run failed, and the split goes on until every channel has failed.
 * post remembers the last percent, so Progress only moves forward. end releases the writers and
 * the folder before the final post.
 */
#include "convert/AviConversion.h"

#include "recording/RecordingName.h"

#include "ql/platform.h"

#include <cctype>

namespace ql {

namespace {

// Progress percents for the start, the end of the split and the end of preparation.
constexpr int kStartPercent = 5;
constexpr int kSplitEndPercent = 35;
constexpr int kPreparedPercent = 60;

// Case-insensitive, so "x.AVI" matches; a string shorter than 4 characters never matches.
bool EndsWithAvi(const std::string &path)
{
    if (path.size() < 4)
        return false;
    const char *tail = path.c_str() + path.size() - 4;
    return tail[0] == '.' && std::tolower(static_cast<unsigned char>(tail[1])) == 'a' &&
           std::tolower(static_cast<unsigned char>(tail[2])) == 'v' &&
           std::tolower(static_cast<unsigned char>(tail[3])) == 'i';
}

} // namespace

AviConversion::AviConversion(CAviFile &reader, AviJob job, const Event &stop)
    : m_reader(reader), m_job(std::move(job)), m_stop(stop)
{
    std::string_view name = PathFileName(reader.SourcePath());
    // The last four characters are dropped whatever they are, so "rec.264" gives "rec" and a name
    // shorter than 4 characters gives an empty base.
    m_strBaseName = std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

AviConversion::~AviConversion() = default;

// "out.AVI" with index 2 gives "out_3.avi"; an index of 0 or below returns the output unchanged.
std::string AviConversion::ChannelOutputPath(const std::string &output, int index)
{
    if (index <= 0)
        return output;
    const std::string name = EndsWithAvi(output) ? output.substr(0, output.size() - 4) : output;
    return name + "_" + std::to_string(index + 1) + ".avi";
}

void AviConversion::post(intptr_t wparam, int percent)
{
    // The percent is recorded even when there is no window to post to.
    m_nLastPercent = percent;
    if (m_job.window)
        ql_post_message(m_job.window, m_job.message, wparam, percent);
}

// Maps done/total onto 5 to 35: 50 of 200 gives 5 + 50 * 30 / 200 = 12. It posts only above the
// last value and below 35, because Run posts 35 itself.
void AviConversion::Progress(uint64_t done, uint64_t total)
{
    if (total == 0)
        return;
    if (done > total)
        done = total;
    const int percent = kStartPercent + static_cast<int>(done * (kSplitEndPercent - kStartPercent) / total);
    if (percent > m_nLastPercent && percent < kSplitEndPercent)
        post(0, percent);
}

// Destroying the writer removes its work file.
void AviConversion::failChannel(int channel)
{
    m_writers[channel].reset();
    m_bChannelFailed[channel] = true;
    m_bFailed = true;
}

bool AviConversion::Chunk(int channel, AviChunkKind kind, const uint8_t *data, size_t size)
{
    // Chunks of channels out of range are ignored; returning true keeps the split going.
    if (channel < 0 || channel >= m_reader.ChannelCount() || channel >= CAviFile::kMaxChannels)
        return true;
    if (m_bChannelFailed[channel] || (kind == AviChunkKind::Audio && !m_job.includeAudio))
        return true;
    std::unique_ptr<AviChannelWriter> &writer = m_writers[channel];
    if (!writer) {
        // For base name "rec", channel 0 gets "reca_3_1.tmp" inside the private folder.
        const std::string index = m_strBaseName + "a_3_" + std::to_string(channel + 1) + ".tmp";
        // Without a valid folder no writer is made, so the channel fails on its first chunk.
        if (m_pFolder && m_pFolder->IsValid())
            writer = std::make_unique<AviChannelWriter>(ChannelOutputPath(m_job.output, channel),
                                                        m_pFolder->File(index));
        if (!writer || !writer->Open()) {
            failChannel(channel);
            return true;
        }
    }
    if (!writer->AddChunk(kind, data, size)) {
        failChannel(channel);
        // A source whose every channel failed is not read any further.
        for (int c = 0; c < m_reader.ChannelCount() && c < CAviFile::kMaxChannels; ++c)
            if (!m_bChannelFailed[c])
                return true;
        return false;
    }
    return true;
}

bool AviConversion::finishChannel(int channel, int &step, int steps)
{
    // Moving the writer out means it is destroyed on return whichever path is taken.
    std::unique_ptr<AviChannelWriter> writer = std::move(m_writers[channel]);
    // A failed channel, one without a writer, or one with no video frames uses up its four steps
    // at once. Progress is posted only when the channel has not failed, and false is returned only
    // for a failed channel. With 2 channels (8 steps), finishing channel 0 posts 60 + 40 * 4 / 8 =
    // 80.
    if (m_bChannelFailed[channel] || !writer || writer->VideoFrames() == 0) {
        step += 4;
        if (!m_bChannelFailed[channel])
            post(0, kPreparedPercent + (100 - kPreparedPercent) * step / steps);
        return !m_bChannelFailed[channel];
    }
    // The audio stream is declared only when audio is wanted and some audio bytes were written.
    const bool audio = m_job.includeAudio && writer->AudioBytes() > 0;
    const AviLayout layout = m_reader.Layout(channel, audio);
    const AviHeaderBytes header = BuildAviHeaderBlock(layout);
    post(0, kPreparedPercent + (100 - kPreparedPercent) * ++step / steps);
    // The reader's LastChunkFlag decides whether the last index entry is renamed to "00dc".
    if (!writer->WriteIndex(m_reader.LastChunkFlag()))
        return false;
    post(0, kPreparedPercent + (100 - kPreparedPercent) * ++step / steps);
    post(0, kPreparedPercent + (100 - kPreparedPercent) * ++step / steps);
    if (!writer->Commit(header, layout.audioFormat.blockAlign))
        return false;
    post(0, kPreparedPercent + (100 - kPreparedPercent) * ++step / steps);
    return true;
}

// Writers still held here had not been committed, so releasing them removes their work files.
int AviConversion::end(int result)
{
    for (std::unique_ptr<AviChannelWriter> &w : m_writers)
        w.reset();
    m_pFolder.reset();
    return result;
}

int AviConversion::Run()
{
    post(0, kStartPercent);
    m_pFolder = std::make_unique<PrivateFolder>("orx-avi-");
    const SplitResult split = m_reader.Split(*this);
    // A stop during or after the split returns 0 with a final post of wParam 0 and percent 100.
    if (split == SplitResult::Stopped || Stopped()) {
        end(0);
        post(0, 100);
        return 0;
    }
    if (split == SplitResult::ReadFailed) {
        ql_trace("AVI: reading %s failed", m_reader.SourcePath().c_str());
        end(0);
        post(-1, 100);
        return 0;
    }
    post(0, kSplitEndPercent);
    // The channel count is capped at kMaxChannels.
    const int channels = m_reader.ChannelCount() < CAviFile::kMaxChannels ? m_reader.ChannelCount()
                                                                          : CAviFile::kMaxChannels;
    // Splits 35 to 60 into equal parts: with 2 channels this posts 47 and then 60.
    for (int i = 0; i < channels; ++i)
        post(0, kSplitEndPercent + (kPreparedPercent - kSplitEndPercent) * (i + 1) / channels);

    int step = 0;
    bool wrote = false;
    for (int i = 0; i < channels && !Stopped(); ++i) {
        // Read before finishChannel takes the writer away.
        const bool hadPictures = m_writers[i] && m_writers[i]->VideoFrames() > 0;
        if (!finishChannel(i, step, 4 * channels)) {
            failChannel(i);
            // Resetting step to the end of this channel keeps the progress of later channels
            // aligned after a failure partway through.
            step = 4 * (i + 1);
        } else {
            wrote = wrote || hadPictures;
        }
    }
    if (Stopped()) {
        end(0);
        post(0, 100);
        return 0;
    }
    end(0);
    // On success no 100 is posted here, because the last finished channel already brought step to
    // 4 * channels, which is 100.
    if (m_bFailed || !wrote) {
        post(-1, 100);
        return 0;
    }
    return 1;
}

} // namespace ql
