// What the play logic asks of the main window. Every call comes on the GUI
// thread; the main window implements it with its widgets, tests with records.
#pragma once

#include "QUOLAN_Decoder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orx::player {

class PlayerView {
public:
    virtual ~PlayerView() = default;

    // Message box with an OK button.
    virtual void ShowMessage(const std::string &text, const std::string &caption) = 0;
    // Numbered text of the language pack (empty without one).
    virtual std::string Text(int number) const = 0;

    // Date and time pickers of "go".
    virtual void SetPickers(const PlayTime &time) = 0;
    virtual PlayTime PickedTime() const = 0;
    virtual void EnablePickers(bool enable) = 0;

    // Transport buttons other than play (stop, pause, steps, speeds, go,
    // previous/next, snapshot, editor).
    virtual void EnableTransport(bool enable) = 0;
    virtual void EnablePlay(bool enable) = 0;
    // Play shows its normal picture while paused or at a non-normal speed.
    virtual void SetPlayActive(bool active) = 0;
    // The I-frame-back box; unchecking it here does not call back.
    virtual void SetIFrameBackChecked(bool checked) = 0;
    // "go", "rew", "slow", "ff", "next", "prev", "n a", "p a".
    virtual void EnableSeekControls(bool enable) = 0;
    // The speed text ("FF X2") and label 1111.
    virtual void SetSpeedTexts(const std::string &speedText, const std::string &label) = 0;

    virtual void SetDurationText(const std::string &text) = 0;
    virtual void SetPositionText(const std::string &text) = 0;
    virtual void SetSliderRange(int64_t maximum) = 0;
    virtual int64_t SliderMaximum() const = 0;
    virtual void SetSliderPosition(int64_t position) = 0;

    // The vehicle-data panel: the graph cleared; with `texts` also the GPS
    // texts back to "0.0".
    virtual void ClearVehicleData(bool texts) = 0;

    // The file list.
    virtual void ClearList() = 0;
    virtual void EnableListButtons(bool enable) = 0;
    virtual void EnableFilters(bool enable) = 0;
    virtual void SetListPlaying(bool playing) = 0;
    // "All Files" checked, "Selectable" unchecked, and the "All Files" action.
    virtual void SelectAllFiles() = 0;
    // Hands the list's selection to the library (clears the library's first);
    // false when the list had nothing selected.
    virtual bool HandSelectionToLibrary(QL_HDECODER handle) = 0;
    // Called on the opening worker thread once per listed recording.
    virtual void ReceiveIndexItem(QL_HDECODER handle, const uint8_t *item) = 0;
    // Called on the GUI thread after the last item: lay out and repaint.
    virtual void ListFilled() = 0;

    // The four video windows and the window the play information goes to.
    virtual std::array<QL_HWND, 4> VideoWindows() const = 0;
    virtual QL_HWND MessageWindow() const = 0;

    // Runs `task` on the GUI thread: at once from a worker (queued), or after
    // `delayMs` from the GUI thread.
    virtual void Post(std::function<void()> task, int delayMs = 0) = 0;
    // A busy indication while a location opens.
    virtual void SetBusy(bool busy) = 0;
};

} // namespace orx::player
