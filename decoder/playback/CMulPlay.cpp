// The multi-file engine: opening channel files and lists, the master and span,
// the index and list operations. Play and requests are in CMulPlayPlay.cpp,
// reports in CMulPlayReports.cpp, sound and pictures in CMulPlayAv.cpp.
#include "playback/CMulPlay.h"

#include "playback/CAVFileProce.h"
#include "playback/MulPlayRules.h"
#include "recording/PlayTime.h"
#include "support/EngineThread.h"

#include "ql/platform.h"

#include <cstring>

using ql::index::FileRef;

namespace {
constexpr int kAsfType = 6;
constexpr size_t kPathCapacity = 260;

std::string boundedText(const char *text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }
} // namespace

// Each record keeps its slot number and owning engine, because OpenChannelFile hands the record's
// address to the channel engine as the user value of its report and frame callbacks, and the
// static callbacks find the slot and the engine through it.
CMulPlay::CMulPlay()
{
    for (int i = 0; i < 4; ++i) {
        m_ch[static_cast<size_t>(i)].index = i;
        m_ch[static_cast<size_t>(i)].owner = this;
    }
}

CMulPlay::~CMulPlay()
{
    // The control thread is stopped before m_requestLock is taken, because its handlers take that
    // lock and joining it while holding the lock could wait forever.
    StopControlThread();
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    CloseAllChannels();
}

// Opens one file in a fresh single-file engine and wires it to slot's record. A file that fails to
// open, to report its type, or whose type differs from kAsfType gives null, and nothing is kept.
std::unique_ptr<CAVFileProce> CMulPlay::OpenChannelFile(const std::string &path, int slot)
{
    auto engine = std::make_unique<CAVFileProce>();
    int32_t channels = 4;
    int32_t type = 0, subType = 0;
    if (!engine->OpenEx(path.c_str(), &channels) || !engine->GetFileType(&type, &subType) || type != kAsfType) {
        ql_trace("multi-file: %.200s does not open as a recording", path.c_str());
        return nullptr;
    }
    // The current video-decoding and key-frame-only settings are applied here, so a file opened
    // during a seek starts with them.
    engine->SetbDecodeVideo(m_bDecodeVideo ? 1 : 0);
    engine->SetPlayIFrame(m_bFast ? 1 : 0);
    ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
    engine->RegistPlayInfoCallBack(reinterpret_cast<intptr_t>(&ch), &CMulPlay::OnChannelReport);
    engine->SetFrameCallBack(&ch, &CMulPlay::OnChannelFrame);
    return engine;
}

// Copies the opened engine's time range, rate and head values into the slot while m_stateLock is
// held, so the frame reports never see a half-filled record. The head values are read before the
// lock is taken.
void CMulPlay::InstallChannel(int slot, std::unique_ptr<CAVFileProce> engine, const std::string &path)
{
    ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
    PlayTime start{}, end{};
    int32_t rate = 0;
    engine->GetFileTimeRange(&start, &end, &rate);
    const int fileChannels = engine->GetFileHeadInfo(2);
    const int32_t length = engine->GetFileHeadInfo(4);
    std::lock_guard<std::mutex> state(m_stateLock);
    ch.engine = std::move(engine);
    // At most 511 characters of the path are kept.
    ch.path = path.substr(0, 511);
    ch.fileChannels = fileChannels;
    ch.headLength = length;
    ch.frameRate = rate;
    ch.start = start;
    ch.end = end;
    ch.current = start;
    ch.state = 1;
    // listedLength comes from the index only when a list was prepared by Init, and is 0 after
    // OpenFiles.
    ch.listedLength = HasList() ? m_index.LengthOf(path) : 0;
    m_bEnded[static_cast<size_t>(slot)] = false;
}

// The engine is moved out of the record under m_stateLock, then closed after that lock is
// released. Close joins the feeder thread, and that thread's frame reports take m_stateLock, so
// closing under it could deadlock.
void CMulPlay::CloseChannel(int slot)
{
    ChannelRecord &ch = m_ch[static_cast<size_t>(slot)];
    std::unique_ptr<CAVFileProce> engine;
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        engine = std::move(ch.engine);
        ch.path.clear();
        ch.fileChannels = 0;
        ch.state = 0;
        m_bEnded[static_cast<size_t>(slot)] = true;
    }
    if (engine) {
        engine->CloseSound();
        engine->Close(); // joins its feeder; its reports wait for no lock we hold but this one
    }
}

void CMulPlay::CloseAllChannels()
{
    // After the channels, the master, count and channel totals are reset, so m_nMaster < 0 marks
    // an engine with nothing open.
    for (int i = 0; i < 4; ++i)
        CloseChannel(i);
    std::lock_guard<std::mutex> state(m_stateLock);
    m_nMaster = m_nLatest = -1;
    m_nChannelCount = 0;
    m_nTotalChannels = 0;
}

// Caller holds m_stateLock. Empty slots stay as default spans, so ChooseMaster only weighs open
// slots. total sums the channels each file's head reported, and that sum is what OpenFiles returns
// to the application.
void CMulPlay::ChooseMasterLocked()
{
    std::array<ql::playback::ChannelSpan, 4> spans{};
    int count = 0, total = 0;
    for (size_t i = 0; i < 4; ++i)
        if (m_ch[i].engine) {
            spans[i] = {true, m_ch[i].start, m_ch[i].end};
            ++count;
            total += m_ch[i].fileChannels;
        }
    const ql::playback::MasterChoice c = ql::playback::ChooseMaster(spans);
    m_nMaster = c.earliest;
    m_nLatest = c.latest;
    m_tSpanStart = c.spanStart;
    m_tSpanEnd = c.spanEnd;
    m_nSpanStart = PlayTimeToSeconds(c.spanStart);
    m_nSpanEnd = PlayTimeToSeconds(c.spanEnd);
    m_nChannelCount = count;
    m_nTotalChannels = total;
}

// names is one flat buffer of count blocks, each QL_FILE_NAME_SIZE bytes long. Each block is read
// only up to its first zero or its full size, so a name that fills its block needs no terminator.
int32_t CMulPlay::OpenFiles(const char *names, int32_t count, int32_t *totalChannels)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    if (m_bOpened || !names || count < 1 || count > 4)
        return 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = boundedText(names + static_cast<size_t>(i) * QL_FILE_NAME_SIZE, QL_FILE_NAME_SIZE);
        // An empty block leaves its slot empty, and the next names keep their own slot numbers.
        // For example, names "a", "", "c" open slots 0 and 2.
        if (name.empty())
            continue;
        std::unique_ptr<CAVFileProce> engine = OpenChannelFile(name, i);
        if (!engine) {
            CloseAllChannels(); // the whole open fails and leaves nothing open
            return 0;
        }
        InstallChannel(i, std::move(engine), name);
    }
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        ChooseMasterLocked();
        // With every block empty no channel opened, so the open fails without anything to close.
        if (m_nMaster < 0)
            return 0;
        m_tSync = m_ch[static_cast<size_t>(m_nMaster)].start;
        m_nEnteredAt = m_nSpanStart;
        if (totalChannels)
            *totalChannels = m_nTotalChannels;
    }
    // Open only succeeds once the control thread runs, since Pause, seeks and file changes all go
    // through it.
    if (!StartControlThread()) {
        CloseAllChannels();
        return 0;
    }
    m_bOpened = true;
    return 1;
}

int32_t CMulPlay::Init(const char *path, const char *indexFile, int32_t mode, int32_t flag,
                       const FolderSearchParameters *search)
{
    (void)flag; // kept by the recorder's applications; nothing here depends on it
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    // A second Init is refused while a list is ready, and so is any mode other than 0 (index file)
    // or 1 (folder scan).
    if (!path || !*path || (mode != 0 && mode != 1) || m_bListReady)
        return 0;
    m_strPath = boundedText(path, kPathCapacity);
    // The path is never empty here, so back() is valid. "D:\rec" becomes "D:\rec/", and a path
    // that already ends in either separator is kept as it is.
    if (m_strPath.back() != '/' && m_strPath.back() != '\\')
        m_strPath += '/';
    if (search)
        m_filter = ql::index::RecordingFilter(search);
    // In index mode the index file given is used; if none is given, one is built from the folder
    // with the current filter, and then it is loaded.
    if (mode == 0) {
        std::string index = indexFile && *indexFile ? boundedText(indexFile, kPathCapacity) : std::string();
        if (index.empty() && !CIndex::BuildIndexFile(m_strPath, m_filter, &index))
            return 0;
        if (!m_index.OpenIndexFile(index, m_strPath) || !m_index.LoadIndexList())
            return 0;
    } else if (!m_index.BuildFolderList(m_strPath, m_filter)) {
        return 0;
    }
    m_index.SetFolderMode(mode == 1);
    m_nMode = mode;
    m_bListReady = true;
    return StartControlThread() ? 1 : 0;
}

int32_t CMulPlay::OpenMulFile()
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    if (!HasList())
        return 0;
    // The first recording period: the channels' files at the earliest start.
    int64_t first = 0;
    bool found = false;
    // Index channels are numbered 1 to 4, while slots are numbered 0 to 3. The earliest first file
    // over all channels is where play begins.
    for (int channel = 1; channel <= 4; ++channel) {
        FileRef f;
        if (m_index.FirstFile(channel, &f) && (!found || f.start < first)) {
            first = f.start;
            found = true;
        }
    }
    if (!found)
        return 0;
    return DoSeek(first, 1) ? 1 : 0;
}

int32_t CMulPlay::Close()
{
    // As in the destructor, the control thread is joined before m_requestLock is taken. The result
    // is 1 only if some channel was open.
    StopControlThread();
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    const bool any = m_nChannelCount > 0;
    CloseAllChannels();
    m_bPlaying = false;
    m_bOpened = false;
    return any ? 1 : 0;
}

int32_t CMulPlay::GetFileTimeRange(PlayTime *start, PlayTime *end, int32_t *frameRate)
{
    std::lock_guard<std::mutex> state(m_stateLock);
    if (m_nMaster < 0)
        return 0;
    *start = m_tSpanStart;
    *end = m_tSpanEnd;
    // frameRate may be null. The rate reported is the master's.
    if (frameRate)
        *frameRate = m_ch[static_cast<size_t>(m_nMaster)].frameRate;
    return 1;
}

int32_t CMulPlay::GetChildCount()
{
    std::lock_guard<std::mutex> state(m_stateLock);
    int count = 0;
    for (const ChannelRecord &ch : m_ch)
        count += ch.engine ? 1 : 0;
    return count;
}

int CMulPlay::MasterChannel() const
{
    std::lock_guard<std::mutex> state(m_stateLock);
    return m_nMaster;
}

// Reads the atomic with no lock, so it can be called from a thread that holds any of the engine's
// locks. A slot out of range gives -1.
int64_t CMulPlay::LastFrameUs(int slot) const
{
    return slot >= 0 && slot < 4 ? m_nFrameUs[static_cast<size_t>(slot)].load() : -1;
}

CAVFileProce *CMulPlay::Channel(int slot)
{
    std::lock_guard<std::mutex> state(m_stateLock);
    return slot >= 0 && slot < 4 ? m_ch[static_cast<size_t>(slot)].engine.get() : nullptr;
}

int32_t CMulPlay::SetFileNameParam(const FolderSearchParameters &params)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    // Levels of zero or less leave the filter's depth as it was, and deeper levels are capped: 12
    // becomes 9. Empty suffix or length strings also leave the previous setting.
    if (params.FindDirLevel > 0)
        m_filter.SetLevels(params.FindDirLevel > 9 ? 9 : params.FindDirLevel);
    const std::string suffixes = boundedText(params.SupportSuffix, sizeof params.SupportSuffix);
    if (!suffixes.empty())
        m_filter.SetSuffixes(suffixes);
    const std::string lengths = boundedText(params.SupportFileNameLen, sizeof params.SupportFileNameLen);
    if (!lengths.empty())
        m_filter.SetExtraLengths(lengths);
    return 1;
}

int32_t CMulPlay::ShowIndexList(void *user1, void *user2, IndexListCallback callback)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    return HasList() ? m_index.ShowIndexList(user1, user2, callback) : 0;
}

int32_t CMulPlay::SetSelectIndexItem(int64_t item, int32_t flag)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    return HasList() ? m_index.SetSelectIndexItem(item, flag != 0) : 0;
}

int32_t CMulPlay::CopySelectToDir(const char *destination)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    return HasList() && destination ? m_index.CopySelectToDir(boundedText(destination, kPathCapacity)) : 0;
}

int32_t CMulPlay::GetFilePathByTime(int64_t time, int32_t channel, char *path, size_t capacity)
{
    // Only time 0 is accepted, and the result is the file a slot plays now. A channel outside 0 to
    // 3 falls back to slot 0.
    if (time != 0 || !path || capacity == 0)
        return 0;
    if (channel < 0 || channel > 3)
        channel = 0;
    std::lock_guard<std::mutex> state(m_stateLock);
    const std::string &current = m_ch[static_cast<size_t>(channel)].path;
    // The copy is cut to leave room for the terminator: with capacity 10 and a 20-character path,
    // 9 characters and a zero are written. An empty slot writes an empty string and returns 0.
    const size_t n = current.size() < capacity - 1 ? current.size() : capacity - 1;
    std::memcpy(path, current.data(), n);
    path[n] = '\0';
    return n > 0 ? 1 : 0;
}

int32_t CMulPlay::CloseIndexFile()
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    return m_index.CloseIndexFile();
}

int32_t CMulPlay::CorrectJumpTimeEx(const PlayTime &time, int32_t channel)
{
    std::lock_guard<std::recursive_timed_mutex> guard(m_requestLock);
    const int64_t wanted = PlayTimeToSeconds(time);
    if (!HasList()) {
        std::lock_guard<std::mutex> state(m_stateLock);
        // (channel - 1) & 3 maps channels 1 to 4 onto slots 0 to 3. Channel 0 maps to slot 3 and
        // channel 5 to slot 0.
        const ChannelRecord &ch = m_ch[static_cast<size_t>((channel - 1) & 3)];
        return ch.engine && wanted >= PlayTimeToSeconds(ch.start) && wanted <= PlayTimeToSeconds(ch.end) ? 1 : 0;
    }
    int64_t moved = wanted;
    // With a list, the time is first moved to the nearest recorded second. The check then passes
    // only if that channel has a file that holds the moved time, start included and end excluded.
    if (!m_index.NearestRecordingTime(wanted, &moved))
        return 0;
    FileRef f;
    return m_index.FileAt(channel, moved, 1, &f) && f.start <= moved && moved < f.end() ? 1 : 0;
}

int32_t CMulPlay::RegistFilePlayInfoMsg(QL_HWND window, uint32_t message, uint32_t third)
{
    // Targets are written under m_targetLock, because the reports read them from feeder threads.
    // The call always returns 0.
    std::lock_guard<std::mutex> targets(m_targetLock);
    m_hFileWnd = window;
    m_nFileMsg = message;
    m_nStopMsg = third;
    return 0;
}

int32_t CMulPlay::RegistFolderPlayInfoMsg(QL_HWND window, uint32_t message, uint32_t third)
{
    std::lock_guard<std::mutex> targets(m_targetLock);
    m_hFolderWnd = window;
    m_nFolderMsg = message;
    m_nFolderThird = third;
    return 0;
}

bool CMulPlay::OnOwnThread() const
{
    // A channel's feeder thread is recognised by the engine that ql::CurrentEngine gives for it,
    // matched against the open slots.
    if (m_control.is_current())
        return true;
    const void *engine = ql::CurrentEngine();
    if (!engine)
        return false;
    std::lock_guard<std::mutex> state(m_stateLock);
    for (const ChannelRecord &ch : m_ch)
        if (ch.engine.get() == engine)
            return true;
    return false;
}

void CMulPlay::QuietForRelease()
{
    // Closing the queue first refuses new requests. Only a channel engine whose own thread is the
    // caller is quieted; the others are left as they are. m_stateLock is released before
    // m_targetLock is taken.
    m_queue.SetOpen(false);
    {
        std::lock_guard<std::mutex> state(m_stateLock);
        for (ChannelRecord &ch : m_ch)
            if (ch.engine && ch.engine->OnOwnThread())
                ch.engine->QuietForRelease();
    }
    std::lock_guard<std::mutex> targets(m_targetLock);
    m_pFrameCallback = nullptr;
    m_pBFrameCallback = nullptr;
    m_hFileWnd = m_hFolderWnd = nullptr;
}
