/*
 * Copies a recording into a folder under a plain name: the name is checked, the source is opened
 * read-only, and its bytes are streamed in 1 MiB reads into an AtomicFile that is committed only
 * when every read and write succeeded.
 */
#include "playback/IndexCopy.h"

#include "support/AtomicFile.h"

#include "ql/platform.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace ql::index {

bool IsPlainName(const std::string &name)
{
    // Refuses empty, ".", ".." and any name containing either separator, so folder plus name stays
    // one level inside folder.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

bool CopyRecording(const std::string &source, const std::string &folder, const std::string &name)
{
    if (!IsPlainName(name) || folder.empty())
        return false;
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    // A separator is added only when folder lacks a trailing one: "backup" and "backup/" both give
    // "backup/" followed by the name.
    const std::string target = folder.back() == '/' ? folder + name : folder + "/" + name;
    bool ok = true;
    {
        AtomicFile out(target);
        ok = out.IsOpen();
        std::vector<uint8_t> buffer(1 << 20);
        // A read of 0 ends the copy; a negative read or a failed write clears ok and stops the
        // loop.
        while (ok) {
            const ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n == 0)
                break;
            ok = n > 0 && out.Write(buffer.data(), static_cast<size_t>(n));
        }
        ok = ok && out.Commit();
    }
    ::close(in);
    if (!ok)
        ql_trace("index: copying %.200s to %.200s failed", source.c_str(), target.c_str());
    return ok;
}

} // namespace ql::index
