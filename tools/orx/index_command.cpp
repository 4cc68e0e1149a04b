// orx index DIR [--list] [--grouped]
// Builds "index0.conf" of a recording folder (or, with --list, reads the one it
// has) and prints a header line, then one tab-separated line per channel file:
// start, end, kind, channel, the file on this machine. --grouped prints the
// recording periods as QL_ShowIndexList hands them to an application. A progress
// bar goes to standard error while a terminal watches.
#include "args.h"
#include "commands.h"
#include "recording_input.h"

#include "QUOLAN_Decoder.h"
#include "playback/CIndexNew.h"
#include "recording/ByteOrder.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace orx {

namespace {

void showProgress(size_t done, size_t total)
{
    constexpr int kWidth = 40;
    const int filled = total ? static_cast<int>(done * kWidth / total) : kWidth;
    std::fprintf(stderr, "\r[%.*s%*s] %zu/%zu", filled, "########################################",
                 kWidth - filled, "", done, total);
    if (done == total)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

int32_t printItem(const uint8_t *item, void *, void *)
{
    const uint32_t start = GetLe32(item + QL_INDEX_ITEM_START);
    const uint32_t end = GetLe32(item + QL_INDEX_ITEM_END);
    char path[261] = {};
    std::memcpy(path, item + QL_INDEX_ITEM_PATH, 260);
    std::printf("%s\t%s\t%d\t%s\n", FormatPlayTime(PlayTimeFromSeconds(start)).c_str(),
                FormatPlayTime(PlayTimeFromSeconds(end)).c_str(), item[QL_INDEX_ITEM_KIND], path);
    return 1;
}

} // namespace

int IndexCommand(const std::vector<std::string> &words)
{
    const Args args(words, {"--list", "--grouped"}, {});
    if (args.Positional().size() != 1)
        throw UsageError("index needs one DIR");
    const std::string dir = args.Positional()[0];
    if (!std::filesystem::is_directory(dir))
        throw std::runtime_error("cannot index " + dir + ": not a folder");

    std::string indexPath = (std::filesystem::path(dir) / CIndex::kIndexFileName).string();
    if (args.Has("--list") && !std::filesystem::exists(indexPath) &&
        std::filesystem::exists(CIndex::CacheIndexPath(dir)))
        indexPath = CIndex::CacheIndexPath(dir); // a read-only disk indexed before
    if (!args.Has("--list")) {
        const bool terminal = ::isatty(STDERR_FILENO) != 0;
        if (!CIndex::BuildIndexFile(dir, ql::index::RecordingFilter(), &indexPath,
                                    terminal ? CIndex::Progress(&showProgress) : CIndex::Progress()))
            throw std::runtime_error("no recordings in " + dir);
    }
    if (args.Has("--grouped")) {
        QL_HDECODER handle = QL_InitMulFileDecoder(dir.c_str(), indexPath.c_str(), 0, 0, 0, nullptr);
        if (!handle)
            throw std::runtime_error("cannot read the index of " + dir);
        std::printf("start\tend\tkind\tpath\n");
        QL_ShowIndexList(handle, nullptr, nullptr, &printItem);
        QL_CloseFileDecoder(handle);
        return 0;
    }
    CIndexNew index;
    if (!index.OpenIndexFile(indexPath, dir) || !index.LoadIndexList())
        throw std::runtime_error("cannot read " + indexPath + ": no index of whole records");
    std::printf("start\tend\tkind\tchannel\tpath\n");
    for (const ql::index::IndexEntry &e : index.IndexList())
        std::printf("%s\t%s\t%d\t%d\t%s\n", FormatPlayTime(PlayTimeFromSeconds(e.start)).c_str(),
                    FormatPlayTime(PlayTimeFromSeconds(e.end())).c_str(), e.kind, e.channel, e.local.c_str());
    return 0;
}

} // namespace orx
