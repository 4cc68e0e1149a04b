/*
 * Carries out each player action as a sequence of decoder-library calls and reflects the outcome
 * in PlayerView. Opening a location runs on m_opener: it opens the handle, registers the callbacks
 * and fills the list, then parks the handle in m_pending and posts FinishOpen to the GUI thread,
 * which joins the worker and adopts the handle. Play then goes down one of two paths:
 * StartSingleFile opens its own handle for ".asf" material, while StartFolderMaterial uses the
 * opened handle. OnPlayInfo turns the library's progress messages into slider, time and stop
 * updates.
 */
#include "PlaybackController.h"

#include "PlayTimes.h"

#include "orx/common/TextIds.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace orx::player {
namespace {

// A file of this name inside the location is handed to the library as an existing index. In
// Directory mode, Refresh deletes it so that the reopen goes on without it.
constexpr char kIndexFileName[] = "index0.conf";
constexpr int kFileChangeGuardMs = 2000;
// The quality passed to CaptureImage for each snapshot.
constexpr int kSnapshotQuality = 80;

// The player draws nothing over the pictures; the library still wants a
// function to call per drawn frame.
void DrawNothing(const QL_DRAW_CONTEXT *, void *) {}
// This does nothing. It is given to the library when no side-data handler is set, so
// SetBFrameCallBack never receives null.
void IgnoreSideData(void *, const uint8_t *, uint32_t, int32_t) {}

// The match is case-sensitive, so "X.ASF" does not count as ".asf".
bool EndsWith(const std::string &text, const char *suffix)
{
    const size_t n = std::strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// The settings' two bytes as the library's record.
::DecoderParameterBlock ParameterBlock(const PlayerSettings &settings)
{
    // Copies the two fields from the settings' own block type into the library's global one.
    const orx::DecoderParameterBlock block = settings.ParameterBlock();
    return {block.bIsKeepLastFrame, block.SkipFrameThreshold};
}

std::string WithSeparator(std::string folder)
{
    // Appends '/' unless the text is empty or already ends in a separator. For example, "/rec"
    // becomes "/rec/", so adding kIndexFileName gives "/rec/index0.conf".
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    return folder;
}

FolderSearchParameters SearchParameters(const PlayerSettings &settings)
{
    // The record starts zeroed. The snprintf calls copy the strings, cutting them to the size of
    // the arrays and always terminating them.
    FolderSearchParameters search{};
    search.FindDirLevel = settings.FindDirLevel;
    std::snprintf(search.SupportSuffix, sizeof search.SupportSuffix, "%s", settings.SupportSuffix.c_str());
    std::snprintf(search.SupportFileNameLen, sizeof search.SupportFileNameLen, "%s",
                  settings.SupportFileNameLen.c_str());
    return search;
}

} // namespace

PlaybackController::PlaybackController(PlayerLibrary &library, PlayerView &view, const PlayerSettings &settings)
    : m_library(library), m_view(view), m_settings(settings)
{
}

PlaybackController::~PlaybackController()
{
    // The worker is joined first so it no longer touches m_pending or m_view. After that, a handle
    // it opened that FinishOpen never took is closed here.
    if (m_opener.joinable()) m_opener.join();
    QL_HDECODER pending = m_pending.exchange(nullptr);
    if (pending) m_library.CloseFileDecoder(pending);
    CloseHandle();
}

std::string PlaybackController::Caption() const
{
    return m_view.Text(text::kNoticeCaption);
}

bool PlaybackController::IsSingleFileMaterial() const
{
    return EndsWith(m_location, ".asf");
}

void PlaybackController::SetSideDataHandler(BinaryFrameCallback callback, void *user)
{
    m_sideData = callback;
    m_sideDataUser = user;
}

void PlaybackController::CloseHandle()
{
    if (!m_handle) return;
    // Playback is stopped before the handle is closed.
    if (m_playing) Stop();
    m_library.CloseFileDecoder(m_handle);
    m_handle = nullptr;
}

void PlaybackController::TakeChosenLocation(OpenMode mode, const std::string &location)
{
    m_openMode = mode;
    // An empty location only records the mode.
    if (location.empty()) return;
    m_location = mode == OpenMode::File ? location : WithSeparator(location);
    if (mode == OpenMode::File) {
        // File mode skips the worker. Play opens the file itself, taking the single-file path only
        // for names ending in ".asf".
        m_view.ClearList();
        Stop();
        Play();
    } else {
        OpenLocation();
    }
}

void PlaybackController::OpenLocation()
{
    // Returns while a worker is still running, so each open finishes before the next starts.
    if (m_opening) return;
    m_view.EnableListButtons(false);
    CloseHandle();
    // A joinable std::thread must not be overwritten, so a worker that has already finished is
    // joined here before m_opener is assigned again.
    if (m_opener.joinable()) m_opener.join();

    m_view.EnablePlay(false);
    m_view.ClearList();
    m_view.SetBusy(true);
    m_opening = true;
    // Everything the worker needs is copied by value here. The worker still reaches m_library and
    // m_view through the captured this.
    const std::string location = m_location;
    // The library gets 1 for Folder mode and 0 for the other modes.
    const int mode = m_openMode == OpenMode::Folder ? 1 : 0;
    const FolderSearchParameters search = SearchParameters(m_settings);
    const QL_HWND messageWindow = m_view.MessageWindow();
    const int drawMode = m_settings.bIsTearImage ? 1 : 0;
    BinaryFrameCallback sideData = m_sideData ? m_sideData : IgnoreSideData;
    void *sideDataUser = m_sideDataUser;
    m_opener = std::thread([=] {
        QL_HDECODER handle = nullptr;
        if (!location.empty()) {
            std::error_code ec;
            const std::string indexFile = location + kIndexFileName;
            // With the error_code overload, a failed check reads as "no index" instead of throwing
            // on the worker.
            const bool hasIndex = std::filesystem::is_regular_file(indexFile, ec);
            handle = m_library.InitMulFileDecoder(location, hasIndex ? indexFile : std::string(), mode, search);
        }
        if (handle) {
            m_library.RegistFolderPlayInfoMsg(handle, messageWindow, kMsgPlayInfo);
            m_library.SetBFrameCallBack(handle, sideDataUser, sideData);
            m_library.SetDrawCallBack(handle, DrawNothing, nullptr);
            m_library.SetDrawWindowMode(handle, drawMode);
            // The lambda captures nothing, so it converts to a plain function pointer. The view
            // and the handle therefore reach it through the user pointer to this stack record.
            struct Target {
                PlayerView *view;
                QL_HDECODER handle;
            } target{&m_view, handle};
            m_library.ShowIndexList(handle, &target, [](const uint8_t *item, void *user, void *) -> int32_t {
                auto *t = static_cast<Target *>(user);
                t->view->ReceiveIndexItem(t->handle, item);
                return 1;
            });
        }
        // The handle is stored before posting, so FinishOpen is sure to see it. It is null when
        // the open failed or the location was empty.
        m_pending = handle;
        m_view.Post([this, location] { FinishOpen(location); });
    });
}

void PlaybackController::FinishOpen(const std::string &location)
{
    // By now the worker has done everything up to Post, so this join returns once the thread ends.
    if (m_opener.joinable()) m_opener.join();
    // The exchange hands ownership to m_handle, so the destructor will not close this handle a
    // second time.
    m_handle = m_pending.exchange(nullptr);
    m_opening = false;
    // Refresh sets this flag, and only a finished open clears it.
    m_refreshing = false;
    m_view.SetBusy(false);
    m_view.ListFilled();
    if (m_handle) m_view.SelectAllFiles();
    m_view.EnablePlay(true);
    m_view.EnableListButtons(true);
    // The failure message is shown only when a non-empty location failed to open.
    if (!m_handle && !location.empty())
        m_view.ShowMessage(m_view.Text(text::kOpenLocationFailed) + "\n" + location, Caption());
}

void PlaybackController::Refresh()
{
    if (m_refreshing || m_opening) return;
    switch (m_openMode) {
    case OpenMode::Folder:
        m_refreshing = true;
        OpenLocation();
        break;
    case OpenMode::Directory: {
        std::error_code ec;
        const std::string indexFile = m_location + kIndexFileName;
        // Directory mode refreshes only when the index file exists. The library's index file is
        // closed before the file is deleted.
        if (m_location.empty() || !std::filesystem::is_regular_file(indexFile, ec)) return;
        m_refreshing = true;
        if (m_handle) m_library.CloseIndexFile(m_handle);
        std::filesystem::remove(indexFile, ec);
        OpenLocation();
        break;
    }
    // File mode has no list to rebuild.
    case OpenMode::File:
        break;
    }
}

void PlaybackController::Play()
{
    if (m_location.empty()) {
        m_view.ShowMessage(m_view.Text(text::kChoosePath), Caption());
        return;
    }
    // This call resumes a paused play, except in I-frame-back mode, where Pause steps one picture
    // instead.
    if (m_paused) Pause();
    // When the speed is not normal, pressing Play only returns to step 0 and does not start a new
    // play.
    if (!m_speed.IsNormal() && m_handle) {
        m_library.SetMulFileSpeed(m_handle, 0);
        m_speed.Accept(0);
        ShowSpeed();
        return;
    }
    if (m_playing) return;
    // The list selection is handed over only when a handle exists. The single-file path does not
    // use it.
    const bool handedOver = m_handle && m_view.HandSelectionToLibrary(m_handle);
    const bool single = IsSingleFileMaterial();
    bool opened = false;
    if (!single) {
        opened = handedOver && m_library.OpenMulFile(m_handle);
        // A false return means StartFolderMaterial has already stopped, so no error message is
        // shown.
        if (opened && !StartFolderMaterial()) return;
    } else {
        // StartSingleFile returns true even when the start failed after its own Stop, with
        // m_playing false. So the error message is shown only when the file could not be opened at
        // all.
        opened = StartSingleFile();
        if (opened && !m_playing) return;
    }
    if (!opened) {
        m_view.ShowMessage(m_view.Text(text::kPlaybackError), Caption());
        return;
    }
    AfterPlayStarted();
}

bool PlaybackController::StartFolderMaterial()
{
    // The I-frame mode, range, pickers and decoder parameters are set before the start call. The
    // draw callback, draw mode and sound are set after it.
    m_library.SetPlayIFrame(m_handle, m_iframeBack);
    m_library.GetFileTimeRange(m_handle, m_rangeStart, m_rangeEnd);
    m_view.SetPickers(m_rangeStart);
    m_library.SetDecoderParameter(m_handle, ParameterBlock(m_settings));
    if (!m_library.MulFileStartPlay(m_handle, m_view.VideoWindows())) {
        Stop();
        return false;
    }
    m_library.SetDrawCallBack(m_handle, DrawNothing, nullptr);
    m_library.SetDrawWindowMode(m_handle, m_settings.bIsTearImage ? 1 : 0);
    // Sound follows the selected video window.
    m_library.OpenFileSoundEx(m_handle, m_selected);
    m_paused = false;
    return true;
}

bool PlaybackController::StartSingleFile()
{
    // Each single-file Play stops and closes the previous handle and opens a fresh one.
    Stop();
    CloseHandle();
    m_handle = m_library.OpenMulFileDecoder(m_location);
    if (!m_handle) return false;
    m_library.GetFileTimeRange(m_handle, m_rangeStart, m_rangeEnd);
    m_library.RegistFolderPlayInfoMsg(m_handle, m_view.MessageWindow(), kMsgPlayInfo);
    m_library.SetBFrameCallBack(m_handle, m_sideDataUser, m_sideData ? m_sideData : IgnoreSideData);
    m_view.SetPickers(m_rangeStart);
    m_library.SetDecoderParameter(m_handle, ParameterBlock(m_settings));
    if (!m_library.MulFileStartPlay(m_handle, m_view.VideoWindows())) {
        Stop();
        return true;
    }
    m_library.OpenFileSoundEx(m_handle, m_selected);
    m_library.SetDrawCallBack(m_handle, DrawNothing, nullptr);
    m_library.SetDrawWindowMode(m_handle, m_settings.bIsTearImage ? 1 : 0);
    m_paused = false;
    m_playing = true;
    return true;
}

// A start that failed has already stopped; only a running play gets here.
void PlaybackController::AfterPlayStarted()
{
    m_view.EnablePickers(m_handle != nullptr);
    m_view.EnableTransport(true);
    m_view.EnableSeekControls(!m_iframeBack);
    m_playing = true;
    m_view.SetPlayActive(false);
    m_view.EnableFilters(false);
    m_view.SetListPlaying(true);
}

void PlaybackController::Stop()
{
    // Library state and speed are reset only when there is a handle. The view and the flags below
    // are reset in every case.
    if (m_handle) {
        m_library.MulFileStopPlay(m_handle);
        m_paused = false;
        // A zeroed PlayTime has year 0, so IsSet reports it as empty.
        m_rangeStart = m_rangeEnd = m_current = PlayTime{};
        m_speed.Reset();
    }
    m_hasBase = false;
    m_view.EnablePickers(false);
    m_view.ClearVehicleData(true);
    m_view.SetSpeedTexts({}, {});
    m_view.SetDurationText("00:00:00");
    m_view.SetPositionText("00:00:00");
    m_playing = false;
    m_view.EnableTransport(false);
    m_view.SetPlayActive(true);
    m_iframeBack = false;
    m_view.SetIFrameBackChecked(false);
    m_view.SetSliderPosition(0);
    m_view.SetListPlaying(false);
    m_view.EnableFilters(true);
}

void PlaybackController::Pause()
{
    if (!m_handle) return;
    // While paused in I-frame-back mode, Pause steps one picture and stays paused.
    if (m_paused && m_iframeBack) {
        m_library.FilePlayOneByOne(m_handle);
        return;
    }
    m_paused = !m_paused;
    m_library.PausePlay(m_handle, m_paused);
    // The Play button stays active while paused or at a speed that is not normal, so pressing it
    // resumes or returns to normal speed.
    m_view.SetPlayActive(m_paused || !m_speed.IsNormal());
}

void PlaybackController::StepForward()
{
    if (!m_handle || !m_playing) return;
    // A step always leaves playback paused.
    if (!m_paused) Pause();
    m_library.FilePlayOneByOne(m_handle);
}

void PlaybackController::StepBackward()
{
    if (!m_handle || !m_playing) return;
    if (!m_paused) Pause();
    m_library.FilePlayOneByOneBack(m_handle);
}

void PlaybackController::ApplySpeed(int step, SpeedMode mode, bool rate)
{
    // Slow uses SetPlayRate, and the other speed changes use SetMulFileSpeed. Only a result of 1
    // updates the model, but the texts are refreshed either way, so they always show the model's
    // accepted speed.
    const int result = rate ? m_library.SetPlayRate(m_handle, step) : m_library.SetMulFileSpeed(m_handle, step);
    if (result == 1) m_speed.Accept(step, mode);
    ShowSpeed();
}

void PlaybackController::ShowSpeed()
{
    m_view.SetSpeedTexts(m_speed.SpeedText(),
                         m_speed.LabelText(m_view.Text(text::kSpeedFast), m_view.Text(text::kSpeedBack)));
    m_view.SetPlayActive(m_paused || !m_speed.IsNormal());
}

void PlaybackController::FastForward()
{
    if (!m_handle) return;
    // Pressing fast forward while paused resumes first. If the step was already forward, that
    // resume is all it does.
    if (m_paused) {
        Pause();
        if (m_speed.Step() > 0) return;
    }
    ApplySpeed(m_speed.NextFastForward(), SpeedMode::None, false);
}

void PlaybackController::Rewind()
{
    if (!m_handle) return;
    if (m_paused) {
        Pause();
        // While paused with a backward step, pressing rewind only resumes.
        if (m_speed.Step() < 0) return;
    }
    ApplySpeed(m_speed.NextRewind(), SpeedMode::Rewind, false);
}

void PlaybackController::Slow()
{
    if (!m_handle) return;
    if (m_paused) {
        Pause();
        // Slow uses the same rule as Rewind: while paused with a backward step, it only resumes.
        if (m_speed.Step() < 0) return;
    }
    ApplySpeed(m_speed.NextSlow(), SpeedMode::Slow, true);
}

void PlaybackController::ReadRangeLater()
{
    // The range is read kFolderRangeWaitMs later. The handle is checked again when the posted task
    // runs, since it may have closed by then.
    m_view.Post(
        [this] {
            if (!m_handle) return;
            m_library.GetFileTimeRange(m_handle, m_rangeStart, m_rangeEnd);
            m_view.SetPickers(m_rangeStart);
        },
        kFolderRangeWaitMs);
}

void PlaybackController::NextFile(bool alarm)
{
    if (!m_handle) return;
    // An alarm move passes mode 2, and any other move passes 0. When the library refuses, nothing
    // changes.
    if (!m_library.NextFile(m_handle, alarm ? 2 : 0, kFileChangeGuardMs)) return;
    // Only moves that are not alarm moves clear the vehicle panel.
    if (!alarm) m_view.ClearVehicleData(false);
    if (m_openMode == OpenMode::Folder) ReadRangeLater();
}

void PlaybackController::PreviousFile(bool alarm)
{
    if (!m_handle) return;
    if (!m_library.PreFile(m_handle, alarm ? 2 : 0, kFileChangeGuardMs)) return;
    if (!alarm) m_view.ClearVehicleData(false);
    if (m_openMode == OpenMode::Folder) ReadRangeLater();
}

void PlaybackController::Go()
{
    GoTo(m_view.PickedTime(), 1);
}

void PlaybackController::GoTo(PlayTime time, int from)
{
    if (!m_handle) return;
    const int64_t at = ToSeconds(time);
    // A time outside the range shows a message, but the seek still happens.
    if (at < ToSeconds(m_rangeStart) || at > ToSeconds(m_rangeEnd))
        m_view.ShowMessage(m_view.Text(text::kSearchFailed), Caption());
    // Single-file material seeks one second later, so 12:00:00 becomes 12:00:01.
    if (IsSingleFileMaterial()) time = FromSeconds(at + 1);
    m_library.SetFilePlayTimePos(m_handle, time, from);
    m_view.ClearVehicleData(false);
}

void PlaybackController::SetIFrameBack(bool on)
{
    m_iframeBack = on;
    if (m_handle) m_library.SetPlayIFrame(m_handle, on);
    m_view.EnableSeekControls(!on);
}

void PlaybackController::OnPlayInfo(intptr_t a, intptr_t b)
{
    // The message (a >= 0, -1) gives the base time in seconds, and (a >= 0, -2) gives the
    // duration. (-3, -3) rewinds the display. Any other pair carries the position in b.
    if (a >= 0 && b == -1) {
        m_base = FromSeconds(a);
        m_hasBase = true;
    } else if (a >= 0 && b == -2) {
        m_duration = a;
        m_view.SetSliderRange(a);
        m_view.SetDurationText(FormatSpan(a));
        m_view.ClearVehicleData(false);
    } else if (a == -3 && b == -3) {
        m_view.SetSliderPosition(0);
        m_view.SetPlayActive(m_paused || !m_speed.IsNormal());
        if (m_openMode == OpenMode::Folder) ReadRangeLater();
        m_view.SetPositionText("00:00:00");
    } else {
        // The current time is the base plus b, less one second once b is positive. For example,
        // with a base of 10:00:00, b = 5 gives 10:00:04 and b = 0 gives 10:00:00.
        if (m_hasBase) m_current = FromSeconds(ToSeconds(m_base) + b - (b > 0 ? 1 : 0));
        m_view.SetSliderPosition(b);
        // The position text changes only up to the duration, and a negative b shows as 00:00:00.
        if (b <= m_duration) m_view.SetPositionText(FormatSpan(b > 0 ? b : 0));
        // When both values are negative, the play stops.
        if (a < 0 && b < 0) Stop();
    }
}

void PlaybackController::OnTimeSlider(int64_t position)
{
    // A release at or past the slider's maximum is ignored.
    if (!m_handle || position >= m_view.SliderMaximum()) return;
    const PlayTime time = FromSeconds(ToSeconds(m_base) + position);
    // A year before 2000 shows a message, but the seek still happens.
    if (time.year < 2000) {
        char text[96];
        std::snprintf(text, sizeof text, "Error time Year:%d Month:%d Day:%d", time.year, time.month, time.day);
        m_view.ShowMessage(text, Caption());
    }
    m_library.SetFilePlayTimePos(m_handle, time, 0);
}

void PlaybackController::SelectWindow(int index)
{
    // Only windows 0..3 are accepted, and a click on the window already selected is ignored.
    if (index < 0 || index > 3 || index == m_selected) return;
    m_selected = index;
    if (m_handle) m_library.OpenFileSoundEx(m_handle, index);
}

std::string PlaybackController::SnapshotPath(const std::string &folder) const
{
    // The file is named after m_current. For example, 10:20:30 in "/shots" gives
    // "/shots/F102030N1P1.jpg".
    return WithSeparator(folder) + SnapshotName(m_current) + ".jpg";
}

bool PlaybackController::Capture(const std::string &path, int mask)
{
    return m_handle && m_library.CaptureImage(m_handle, path, kSnapshotQuality, mask);
}

std::string PlaybackController::PlayingRecordingPath()
{
    if (m_openMode != OpenMode::Folder || !m_handle) return {};
    std::string path = m_library.GetFilePathByTime(m_handle, m_selected);
    // The selected window's path is accepted at 17 or more characters, but the other windows need
    // more than 17. When none qualifies, the last window asked gives the result.
    if (path.size() >= 17) return path;
    for (int i = 0; i < 4; ++i) {
        if (i == m_selected) continue;
        path = m_library.GetFilePathByTime(m_handle, i);
        if (path.size() > 17) break;
    }
    return path;
}

} // namespace orx::player
