/*
 * Runs one AVI conversion at a time, either on the caller's thread or on m_thread. m_bRunning,
 * guarded by m_lock, is the busy flag, and m_idle is signalled whenever a run ends. Start checks
 * the request, joins the previous thread, opens a reader for the source, stores the reader and the
 * job, then runs. Stop sets the stop event, waits until the run has ended and joins the thread.
 * The destructor stops and joins.
 */
#include "convert/CAvi.h"

#include "ql/platform.h"

#include <sys/stat.h>

namespace {

// True when both paths name one existing file.
bool SameFile(const char *a, const char *b)
{
    // Comparing device and inode catches two different paths to one file; it returns false when
    // either stat fails, for example when the output does not exist yet.
    struct stat sa{}, sb{};
    return ::stat(a, &sa) == 0 && ::stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

} // namespace

CAvi::~CAvi()
{
    Stop();
    m_thread.stop(ql::Event::infinite);
}

bool CAvi::IsRunning() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_bRunning;
}

int CAvi::Start(const Request &r, int32_t *channels)
{
    // Rejects null or empty paths, mode 1, and an option outside 0 to 30.
    if (!r.source || !*r.source || !r.output || !*r.output || r.mode == 1 || r.option < 0 || r.option > 30)
        return 0;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_bRunning)
            return 0;
        if (r.mode == 0)
            m_nMode = 0;
    }
    // The thread of the previous conversion has finished its work; join it.
    m_thread.stop(ql::Event::infinite);
    if (SameFile(r.source, r.output)) {
        ql_trace("AVI: the output %s is the source itself; refused", r.output);
        return 0;
    }
    std::unique_ptr<ql::CAviFile> reader = ql::CAviFile::ForSource(r.source);
    if (!reader || !reader->Open(r.source))
        return 0;
    reader->SetOption(r.option);
    // The channel count is reported before the conversion starts, in both synchronous and threaded
    // runs.
    if (channels)
        *channels = reader->ChannelCount();
    // Start calls come from one thread at a time, so nothing runs while the
    // reader and the job are replaced.
    m_pReader = std::move(reader);
    m_job.output = r.output;
    m_job.window = r.window;
    m_job.message = r.message;
    m_job.includeAudio = r.includeAudio;
    m_stop.reset();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bRunning = true;
    }
    if (r.synchronous)
        return run();
    // If the thread cannot start, the busy flag is cleared and any waiters are woken.
    if (!m_thread.start("avi-convert", [this](const ql::Event &) { run(); })) {
        std::lock_guard<std::mutex> guard(m_lock);
        m_bRunning = false;
        m_idle.notify_all();
        return 0;
    }
    return 1;
}

int CAvi::run()
{
    int result = 0;
    {
        // The conversion is destroyed, releasing its writers and private folder, before the busy
        // flag clears, so Stop returns only after that cleanup.
        ql::AviConversion conversion(*m_pReader, m_job, m_stop);
        result = conversion.Run();
    }
    std::lock_guard<std::mutex> guard(m_lock);
    m_bRunning = false;
    m_idle.notify_all();
    return result;
}

int CAvi::Stop()
{
    std::unique_lock<std::mutex> lock(m_lock);
    if (!m_bRunning)
        return 0;
    m_stop.set();
    m_idle.wait(lock, [this] { return !m_bRunning; });
    lock.unlock();
    // A thread cannot join itself, so the join is skipped when Stop runs on the conversion thread.
    if (!m_thread.is_current())
        m_thread.stop(ql::Event::infinite);
    return 1;
}
