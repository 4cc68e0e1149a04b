/*
 * Picks the reader for a source by its file ending, and builds a channel's AVI header layout from
 * the reader's state after a split. Layout applies its steps in a fixed order: the channel's
 * codes, the reader's own AdjustLayout, the stream's stated size and fourcc, and last the rate
 * option. Each later step overrides the earlier ones.
 */
#include "convert/CAviFile.h"

#include "convert/CAviFileAsf.h"
#include "convert/OlderAviReaders.h"

#include <cctype>

namespace ql {

namespace {

bool EndsWith(const std::string &path, const char *ending)
{
    const size_t n = std::char_traits<char>::length(ending);
    if (path.size() < n)
        return false;
    // Only the path's characters are lowered, so each ending passed in must be lower case;
    // "CLIP.ASF" matches ".asf".
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != ending[i])
            return false;
    return true;
}

} // namespace

std::unique_ptr<CAviFile> CAviFile::ForSource(const std::string &path)
{
    if (EndsWith(path, ".asf") || EndsWith(path, ".sgf"))
        return std::make_unique<CAviFileAsf>();
    if (EndsWith(path, ".stm"))
        return std::make_unique<CAviFileStm>();
    if (EndsWith(path, ".atm"))
        return std::make_unique<CAviFileAtm>();
    if (EndsWith(path, ".mad"))
        return std::make_unique<CAviFile65xx>();
    if (EndsWith(path, ".car"))
        return std::make_unique<CAviFileV6>();
    if (EndsWith(path, ".m65"))
        return std::make_unique<CAviFileM65>();
    return nullptr;
}

AviLayout CAviFile::Layout(int channel, bool audio) const
{
    AviLayout layout;
    layout.audio = audio;
    // A channel outside 0-3 gets the default layout with only the audio flag set.
    if (channel < 0 || channel >= kMaxChannels)
        return layout;
    ApplyChannelCodes(layout.video, m_codes[channel]);
    AdjustLayout(channel, layout);
    const AviStatedVideo &stated = m_stated[channel];
    // A size of 0 in either dimension means not stated, so the size set by the reader's adjustment
    // stays.
    if (stated.width > 0 && stated.height > 0)
        layout.video.SetSize(stated.width, stated.height);
    layout.video.fourcc = stated.fourcc;
    // With option 25 the interval becomes 1000000 / 25 = 40000. With option 0 the interval from
    // the earlier steps stays.
    if (m_nOption >= 1 && m_nOption <= 30)
        layout.video.SetInterval(1000000u / static_cast<uint32_t>(m_nOption));
    return layout;
}

} // namespace ql
