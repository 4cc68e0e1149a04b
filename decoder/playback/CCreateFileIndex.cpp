/*
 * Builds an index of clocked key frames over a set of older recordings on a worker thread. Start
 * works out each file's time span, from its name or else from the first and last clock at its two
 * ends, merges these into one overall span and opens the output file. The worker then scans each
 * file backward block by block, gathering hits under a lock and posting progress to the window.
 * The index is written only once Stop signals the worker: it sorts the entries by file and offset
 * and commits them. EntryCount may read the count while the scan is still running.
 */
#include "playback/CCreateFileIndex.h"

#include "recording/FileType.h"
#include "support/AtomicFile.h"

#include "ql/platform.h"

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

using ql::index::ClockHit;

namespace {

// One input file; start and end are its span in seconds, taken from its name when timedByName is
// set.
struct JobFile {
    std::string path;
    uint64_t size = 0;
    int64_t start = 0, end = 0; // seconds since 1970
    bool timedByName = false;
};

// Reads [offset, offset + length) of a file; fewer bytes at its end.
std::vector<uint8_t> readAt(int fd, uint64_t offset, size_t length)
{
    std::vector<uint8_t> out(length);
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, out.data() + got, length - got, static_cast<off_t>(offset + got));
        // An error or end of file ends the loop, so a failed read yields a short vector rather
        // than a failure.
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return out;
}

// The first (fromEnd false) or last clocked key frame within one block at that end.
bool edgeClock(int fd, uint64_t size, bool fromEnd, int64_t *seconds)
{
    // A file smaller than one block is read whole from offset 0 for both ends, so start is the
    // first hit and end the last hit in the same bytes.
    const uint64_t block = std::min<uint64_t>(size, ql::index::kJobBlockSize);
    const uint64_t at = fromEnd ? size - block : 0;
    const std::vector<uint8_t> bytes = readAt(fd, at, static_cast<size_t>(block));
    std::vector<ClockHit> hits;
    ql::index::FindClockedKeyFrames(bytes.data(), bytes.size(), bytes.size(), at, &hits);
    if (hits.empty())
        return false;
    *seconds = fromEnd ? hits.back().seconds : hits.front().seconds;
    return true;
}

// The span of an older recording: from its name, else from its clocks.
bool spanOf(JobFile &f)
{
    // An unknown name fails this file, and with it the whole job in Start.
    const FileClass fc = ClassifyFileName(f.path, kSubTypeDefault, false);
    if (!fc.known)
        return false;
    const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A non-regular file gets size 0 and always fails.
    f.size = regular ? static_cast<uint64_t>(st.st_size) : 0;
    NameTimes times{};
    bool ok = false;
    // The name's year counts from 2000 (a year field of 23 gives 2023); a name that does not
    // parse, or a negative year, falls back to the clocks inside the file.
    if (regular && fc.layout != NameLayout::None && ParseOldName(f.path, fc.layout, 0, &times) && times.start[0] >= 0) {
        const PlayTime s{2000 + times.start[0], times.start[1], times.start[2], times.start[3], times.start[4],
                         times.start[5], 0, 0};
        const PlayTime e{2000 + times.end[0], times.end[1], times.end[2], times.end[3], times.end[4], times.end[5], 0, 0};
        f.start = PlayTimeToSeconds(s);
        f.end = PlayTimeToSeconds(e);
        f.timedByName = ok = true;
    } else if (regular) {
        // Both ends must hold a clock, or the file fails.
        ok = edgeClock(fd, f.size, false, &f.start) && edgeClock(fd, f.size, true, &f.end);
    }
    ::close(fd);
    return ok;
}

} // namespace

// Held through a shared_ptr that the worker also captures, so it stays alive while a worker left
// running after Stop finishes.
struct CCreateFileIndex::State {
    std::vector<JobFile> files;
    int64_t start = 0, end = 0;
    QL_HWND window = nullptr;
    uint32_t message = 0;
    std::unique_ptr<ql::AtomicFile> out;
    ql::Event ready{ql::Event::Reset::manual};
    std::atomic<bool> written{false};
    mutable std::mutex lock;
    std::vector<std::pair<int, ClockHit>> entries; // guarded by lock

    void Scan(const ql::Event &stop);
    bool Write();
};

void CCreateFileIndex::State::Scan(const ql::Event &stop)
{
    // Progress is posted as (total, end - reached). For example, a 3600 s span with a hit 600 s
    // before its end posts (3600, 600). A block without hits reports its file's end time.
    const int64_t total = end - start;
    for (size_t n = 0; n < files.size() && !stop.is_set(); ++n) {
        const JobFile &f = files[n];
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Reading from each file's end toward its start makes reached fall, so the reported
        // progress grows.
        for (uint64_t blockEnd = f.size; blockEnd > 0 && !stop.is_set();) {
            const uint64_t blockStart = blockEnd > ql::index::kJobBlockSize ? blockEnd - ql::index::kJobBlockSize : 0;
            const size_t limit = static_cast<size_t>(blockEnd - blockStart);
            // Overlap bytes are read past the block end so that a key frame starting just before
            // it is not cut off. The block's own length goes in separately as limit.
            const std::vector<uint8_t> bytes = readAt(fd, blockStart, limit + ql::index::kJobBlockOverlap);
            std::vector<ClockHit> hits;
            ql::index::FindClockedKeyFrames(bytes.data(), bytes.size(), limit, blockStart, &hits);
            int64_t reached = f.end;
            {
                std::lock_guard<std::mutex> guard(lock);
                for (const ClockHit &h : hits) {
                    // A name's span also tells stray bytes that only look like a clock.
                    if (f.timedByName && (h.seconds < f.start - 60 || h.seconds > f.end + 60))
                        continue;
                    entries.emplace_back(static_cast<int>(n), h);
                    reached = std::min(reached, h.seconds);
                }
            }
            if (window)
                ql_post_message(window, message, static_cast<intptr_t>(total), static_cast<intptr_t>(end - reached));
            blockEnd = blockStart;
        }
        ::close(fd);
    }
}

bool CCreateFileIndex::State::Write()
{
    uint8_t header[ql::index::kJobHeaderSize];
    ql::index::PackJobHeader(PlayTimeFromSeconds(start), PlayTimeFromSeconds(end), header);
    bool ok = out->Write(header, sizeof header);
    std::vector<std::pair<int, ClockHit>> sorted;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Copying under the lock keeps the sort from blocking EntryCount.
        sorted = entries;
    }
    // Sorting by input file index, then by offset, undoes the backward scan order.
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.offset < b.second.offset;
    });
    for (const auto &[file, hit] : sorted) {
        uint8_t entry[ql::index::kJobEntrySize];
        ql::index::PackJobEntry(file, hit, entry);
        // After one failed write the remaining writes are skipped and ok stays false.
        ok = ok && out->Write(entry, sizeof entry);
    }
    const uint8_t terminator[4] = {0xFF, 0xFF, 0xFF, 0xEF};
    // Commit runs only if every write succeeded; written then tells Stop whether the index was
    // produced.
    ok = ok && out->Write(terminator, sizeof terminator) && out->Commit();
    written = ok;
    return ok;
}

CCreateFileIndex::CCreateFileIndex() = default;

CCreateFileIndex::~CCreateFileIndex() { Stop(); }

bool CCreateFileIndex::Start(const std::vector<std::string> &names, const std::string &output, QL_HWND window,
                             uint32_t message)
{
    // A second start, an empty or oversized list, or an empty output name is refused.
    if (m_bStarted || names.empty() || names.size() > static_cast<size_t>(kMaxFiles) || output.empty())
        return false;
    auto state = std::make_shared<State>();
    for (const std::string &name : names) {
        JobFile f;
        f.path = name;
        // One unreadable file fails the whole job before any worker exists.
        if (!spanOf(f)) {
            ql_trace("index job: %.200s is no older recording that can be read", name.c_str());
            return false;
        }
        state->files.push_back(f);
    }
    state->start = state->files.front().start;
    state->end = state->files.front().end;
    for (const JobFile &f : state->files) {
        state->start = std::min(state->start, f.start);
        state->end = std::max(state->end, f.end);
    }
    if (state->end < state->start)
        return false;
    state->window = window;
    state->message = message;
    state->out = std::make_unique<ql::AtomicFile>(output);
    if (!state->out->IsOpen())
        return false;
    m_bStarted = true; // one job per object, even when this start fails below
    const bool started = m_worker.start("ql-index-job", [state](const ql::Event &stop) {
        state->ready.set();
        state->Scan(stop);
        stop.wait(ql::Event::infinite); // the file is written when the job is told to stop
        state->Write();
    });
    if (!started)
        return false;
    // A late ready signal is only traced; the start still succeeds.
    if (!state->ready.wait(kReadyWaitMs))
        ql_trace("index job: the worker did not signal %s in time", kReadyEventName);
    // m_state is set only here, so Stop after a failed start returns false.
    m_state = state;
    return true;
}

bool CCreateFileIndex::Stop()
{
    if (!m_state)
        return false;
    // Stopping releases the worker's wait so that it writes the file. If the worker outlives its
    // bound, written may still be false.
    if (!m_worker.stop())
        ql_trace("index job: the worker did not end within its bound; left to finish on its own");
    const bool written = m_state->written;
    m_state.reset();
    return written;
}

size_t CCreateFileIndex::EntryCount() const
{
    if (!m_state)
        return 0;
    std::lock_guard<std::mutex> guard(m_state->lock);
    // This counts the hits gathered so far, and the number grows while the scan runs.
    return m_state->entries.size();
}
