// The player's play logic: it owns the one playback handle of the decoder
// library and turns each user action into the library calls the player makes,
// reporting back through PlayerView. Everything runs on the GUI thread except
// the opening of a location, which runs on a worker this object owns.
#pragma once

#include "PlayerLibrary.h"
#include "PlayerView.h"
#include "SpeedModel.h"

#include "orx/common/Settings.h"

#include <atomic>
#include <string>
#include <thread>

namespace orx::player {

// Messages of the main window.
inline constexpr uint32_t kMsgVideoClicked = 1025;
inline constexpr uint32_t kMsgFastForward = 5127;
inline constexpr uint32_t kMsgRewind = 5128;
inline constexpr uint32_t kMsgSlow = 5129;
inline constexpr uint32_t kMsgOpenLocation = 5131;
inline constexpr uint32_t kMsgVehicleData = 5152;
inline constexpr uint32_t kMsgSignalData = 5153;
inline constexpr uint32_t kMsgPlayListItem = 5154;
inline constexpr uint32_t kMsgListAboutToPlay = 5155;
inline constexpr uint32_t kMsgPlayInfo = 5200;
inline constexpr uint32_t kMsgSliderReleased = 10449;

enum class OpenMode { Directory = 1, Folder = 2, File = 3 };

// Waits after moving between recordings in folder mode and at the end of the
// material before the new range is read.
inline constexpr int kFolderRangeWaitMs = 2000;

class PlaybackController {
public:
    PlaybackController(PlayerLibrary &library, PlayerView &view, const PlayerSettings &settings);
    ~PlaybackController(); // joins the opening worker, stops and closes the handle
    PlaybackController(const PlaybackController &) = delete;
    PlaybackController &operator=(const PlaybackController &) = delete;

    // Location and mode.
    void SetOpenMode(OpenMode mode) { m_openMode = mode; }
    OpenMode GetOpenMode() const { return m_openMode; }
    void SetLocation(const std::string &location) { m_location = location; }
    const std::string &Location() const { return m_location; }
    // A chosen location: folder modes open it and select all; a file plays.
    void TakeChosenLocation(OpenMode mode, const std::string &location);
    // Opens the location on the worker (the message 5131 handler).
    void OpenLocation();
    bool IsOpening() const { return m_opening; }
    // "Refresh": rebuilds the list in each mode as the player always did.
    void Refresh();

    // Transport.
    void Play();
    void Stop();
    void Pause();
    // One picture forward or back (keyboard), pausing first.
    void StepForward();
    void StepBackward();
    void FastForward();
    void Rewind();
    void Slow();
    void NextFile(bool alarm);
    void PreviousFile(bool alarm);
    void Go();
    void GoTo(PlayTime time, int from);
    void SetIFrameBack(bool on);
    // Message 5200.
    void OnPlayInfo(intptr_t a, intptr_t b);
    // Slider 1112 released at `position` seconds.
    void OnTimeSlider(int64_t position);
    // A click on video window `index` (also "1".."4"): it carries the sound.
    void SelectWindow(int index);

    // Snapshot: the file and channel mask for the current moment.
    std::string SnapshotPath(const std::string &folder) const;
    static int SnapshotMask(bool singleWindow, int selected) { return singleWindow ? 1 << selected : 15; }
    bool Capture(const std::string &path, int mask);
    // The recording that plays, for the clip editor (folder mode asks each
    // window in turn for a full recording path).
    std::string PlayingRecordingPath();

    // Side data of the playing recording goes here (the vehicle panel).
    void SetSideDataHandler(BinaryFrameCallback callback, void *user);

    QL_HDECODER Handle() const { return m_handle; }
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }
    bool IFrameBack() const { return m_iframeBack; }
    int SelectedWindow() const { return m_selected; }
    const SpeedModel &Speed() const { return m_speed; }
    const PlayTime &RangeStart() const { return m_rangeStart; }
    const PlayTime &RangeEnd() const { return m_rangeEnd; }
    const PlayTime &CurrentTime() const { return m_current; }
    int64_t Duration() const { return m_duration; }
    bool IsSingleFileMaterial() const;

private:
    void CloseHandle();
    void FinishOpen(const std::string &location);
    bool StartFolderMaterial();
    bool StartSingleFile();
    void AfterPlayStarted();
    void ApplySpeed(int step, SpeedMode mode, bool rate);
    void ShowSpeed();
    void ReadRangeLater();
    std::string Caption() const;

    PlayerLibrary &m_library;
    PlayerView &m_view;
    const PlayerSettings &m_settings;
    BinaryFrameCallback m_sideData = nullptr;
    void *m_sideDataUser = nullptr;

    OpenMode m_openMode = OpenMode::Directory;
    std::string m_location;
    QL_HDECODER m_handle = nullptr;
    std::thread m_opener;
    // The handle the worker opened, until the GUI thread takes it.
    std::atomic<QL_HDECODER> m_pending{nullptr};
    std::atomic<bool> m_opening{false};
    bool m_refreshing = false;

    PlayTime m_rangeStart{}, m_rangeEnd{}, m_base{}, m_current{};
    bool m_hasBase = false;
    int64_t m_duration = 0;
    SpeedModel m_speed;
    bool m_paused = false;
    bool m_playing = false;
    bool m_iframeBack = false;
    int m_selected = 0;
};

} // namespace orx::player
