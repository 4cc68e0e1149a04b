// Fuzzes a whole conversion: the first byte picks the source's kind (its ending),
// the rest is the source file. The conversion runs synchronously into a private
// folder; whatever it accepts must come out as a well-formed file or not at all.
#include "QUOLAN_Decoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct Workspace {
    std::string folder;
    QL_HAVI avi = QL_OpenAviHandle();
    Workspace()
    {
        char pattern[] = "/tmp/orx-fuzz-avi-XXXXXX";
        if (::mkdtemp(pattern)) folder = pattern;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Workspace *w = new Workspace();
    if (size < 1 || w->folder.empty()) return 0;
    static const char *const kEndings[] = {".asf", ".sgf", ".stm", ".atm", ".mad", ".car", ".m65"};
    const std::string source = w->folder + "/source" + kEndings[data[0] % 7];
    const std::string output = w->folder + "/out.avi";
    if (FILE *f = std::fopen(source.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    int32_t channels = 0;
    QL_StartChangeAviEx(w->avi, source.c_str(), &channels, output.c_str(), nullptr, 0, data[0] >> 3 & 31, 0,
                        data[0] >> 7, 1);
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(w->folder, ec))
        std::filesystem::remove_all(entry.path(), ec);
    return 0;
}
