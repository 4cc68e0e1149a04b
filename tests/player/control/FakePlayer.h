// A recording stand-in for the decoder library and the main window, so the play
// logic runs without either: every library call is kept as a line of text.
#pragma once

#include "PlayerLibrary.h"
#include "PlayerView.h"

#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace orx::player::test {

// Each override appends one text line to calls and returns whatever the matching public field
// holds, so a test scripts the results before acting and reads the call sequence afterwards. A
// line is the method name followed by its arguments in decimal, with booleans written as 1 or 0.
class FakeLibrary : public PlayerLibrary {
public:
    // Kept in call order. Tests read it directly, through Count and Last or with std::find.
    std::vector<std::string> calls;
    // Both SetMulFileSpeed and SetPlayRate return this value; tests set it to 0 to have a speed
    // change refused.
    int speedResult = 1;
    // openResult drives InitMulFileDecoder and OpenMulFileDecoder (a null handle when false) as
    // well as OpenMulFile. startResult drives MulFileStartPlay, and moveResult drives NextFile and
    // PreFile.
    bool openResult = true, startResult = true, moveResult = true;
    PlayTime rangeStart{}, rangeEnd{};
    // One path per video window, indexed by the window number given to GetFilePathByTime. at()
    // throws std::out_of_range for any number outside 0 to 3.
    std::vector<std::string> pathsByWindow = {"", "", "", ""};
    // A non-null handle handed out on success; nothing here dereferences it.
    QL_HDECODER nextHandle = reinterpret_cast<QL_HDECODER>(0x1000);

    // Counts the entries that start with prefix, since rfind at position 0 is a starts-with test.
    // So "Close" also counts "CloseIndexFile" lines, and "OpenMulFile" also counts
    // "OpenMulFileDecoder ..." lines.
    int Count(const std::string &prefix) const
    {
        int n = 0;
        for (const auto &c : calls) n += c.rfind(prefix, 0) == 0;
        return n;
    }
    // Returns the newest entry that starts with prefix, or an empty string when no entry does.
    std::string Last(const std::string &prefix) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return *it;
        return {};
    }

    QL_HDECODER InitMulFileDecoder(const std::string &l, const std::string &i, int mode,
                                   const FolderSearchParameters &) override
    {
        // An empty index path leaves two spaces in the line, as in "Init /dir/  0".
        Add("Init " + l + " " + i + " " + std::to_string(mode));
        return openResult ? nextHandle : nullptr;
    }
    QL_HDECODER OpenMulFileDecoder(const std::string &f) override
    {
        Add("OpenMulFileDecoder " + f);
        return openResult ? nextHandle : nullptr;
    }
    void CloseFileDecoder(QL_HDECODER) override { Add("Close"); }
    void RegistFolderPlayInfoMsg(QL_HDECODER, QL_HWND, uint32_t m) override { Add("Regist " + std::to_string(m)); }
    void SetBFrameCallBack(QL_HDECODER, void *, BinaryFrameCallback) override { Add("SetBFrameCallBack"); }
    void SetDrawCallBack(QL_HDECODER, DrawCallback, void *) override { Add("SetDrawCallBack"); }
    void SetDrawWindowMode(QL_HDECODER, int m) override { Add("SetDrawWindowMode " + std::to_string(m)); }
    bool ShowIndexList(QL_HDECODER, void *, IndexListCallback) override { Add("ShowIndexList"); return true; }
    bool OpenMulFile(QL_HDECODER) override { Add("OpenMulFile"); return openResult; }
    void SetPlayIFrame(QL_HDECODER, bool on) override { Add(std::string("SetPlayIFrame ") + (on ? "1" : "0")); }
    bool GetFileTimeRange(QL_HDECODER, PlayTime &s, PlayTime &e) override
    {
        Add("GetFileTimeRange");
        s = rangeStart;
        e = rangeEnd;
        return true;
    }
    void SetDecoderParameter(QL_HDECODER, const ::DecoderParameterBlock &) override { Add("SetDecoderParameter"); }
    bool MulFileStartPlay(QL_HDECODER, const std::array<QL_HWND, 4> &) override
    {
        Add("MulFileStartPlay");
        return startResult;
    }
    void OpenFileSoundEx(QL_HDECODER, int c) override { Add("OpenFileSoundEx " + std::to_string(c)); }
    void MulFileStopPlay(QL_HDECODER) override { Add("MulFileStopPlay"); }
    void PausePlay(QL_HDECODER, bool p) override { Add(std::string("PausePlay ") + (p ? "1" : "0")); }
    void FilePlayOneByOne(QL_HDECODER) override { Add("FilePlayOneByOne"); }
    void FilePlayOneByOneBack(QL_HDECODER) override { Add("FilePlayOneByOneBack"); }
    int SetMulFileSpeed(QL_HDECODER, int s) override
    {
        Add("SetMulFileSpeed " + std::to_string(s));
        return speedResult;
    }
    int SetPlayRate(QL_HDECODER, int s) override
    {
        Add("SetPlayRate " + std::to_string(s));
        return speedResult;
    }
    bool NextFile(QL_HDECODER, int k, int b) override
    {
        Add("NextFile " + std::to_string(k) + " " + std::to_string(b));
        return moveResult;
    }
    bool PreFile(QL_HDECODER, int k, int b) override
    {
        Add("PreFile " + std::to_string(k) + " " + std::to_string(b));
        return moveResult;
    }
    void SetSelectIndexItem(QL_HDECODER, int64_t item, bool s) override
    {
        Add("SetSelectIndexItem " + std::to_string(item) + " " + (s ? "1" : "0"));
    }
    void SetFilePlayTimePos(QL_HDECODER, const PlayTime &t, int from) override
    {
        char text[96];
        // Writes the date and time zero-padded, e.g. "2024-05-12 10:00:00", followed by the from
        // argument, so a test can compare a whole seek line.
        std::snprintf(text, sizeof text, "SetFilePlayTimePos %04d-%02d-%02d %02d:%02d:%02d %d", t.year, t.month,
                      t.day, t.hour, t.minute, t.second, from);
        Add(text);
    }
    std::string GetFilePathByTime(QL_HDECODER, int w) override
    {
        Add("GetFilePathByTime " + std::to_string(w));
        return pathsByWindow.at(w);
    }
    bool CaptureImage(QL_HDECODER, const std::string &p, int q, int mask) override
    {
        Add("CaptureImage " + p + " " + std::to_string(q) + " " + std::to_string(mask));
        return true;
    }
    void CloseIndexFile(QL_HDECODER) override { Add("CloseIndexFile"); }
    bool CopySelectToDir(QL_HDECODER, const std::string &f) override
    {
        Add("CopySelectToDir " + f);
        return true;
    }

private:
    // Appends under m_lock, so calls arriving from another thread are not interleaved.
    void Add(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        calls.push_back(std::move(call));
    }
    std::mutex m_lock;
};

// Each setter stores its last argument in the matching public field, and the clear and select
// calls bump counters, so tests check the window's state without drawing anything. Queries return
// fields a test can set: picked for PickedTime and hasSelection for HandSelectionToLibrary.
class FakeView : public PlayerView {
public:
    std::vector<std::pair<std::string, std::string>> messages;
    PlayTime pickers{}, picked{};
    bool pickersEnabled = false, transportEnabled = false, playEnabled = true, playActive = true;
    bool iframeChecked = false, seekEnabled = true, filtersEnabled = true, listPlaying = false;
    bool listButtonsEnabled = true, busy = false;
    std::string speedText, label, duration = "00:00:00", position = "00:00:00";
    int64_t sliderMax = 0, sliderPos = 0;
    int graphClears = 0, listClears = 0, allFiles = 0;
    bool hasSelection = true;
    std::deque<std::pair<std::function<void()>, int>> posted;

    void ShowMessage(const std::string &t, const std::string &c) override { messages.emplace_back(t, c); }
    // A text id comes back as "T" plus its number, e.g. Text(107) gives "T107", so messages and
    // labels compare without any real texts.
    std::string Text(int n) const override { return "T" + std::to_string(n); }
    void SetPickers(const PlayTime &t) override { pickers = t; }
    PlayTime PickedTime() const override { return picked; }
    void EnablePickers(bool e) override { pickersEnabled = e; }
    void EnableTransport(bool e) override { transportEnabled = e; }
    void EnablePlay(bool e) override { playEnabled = e; }
    void SetPlayActive(bool a) override { playActive = a; }
    void SetIFrameBackChecked(bool c) override { iframeChecked = c; }
    void EnableSeekControls(bool e) override { seekEnabled = e; }
    void SetSpeedTexts(const std::string &s, const std::string &l) override
    {
        speedText = s;
        label = l;
    }
    void SetDurationText(const std::string &t) override { duration = t; }
    void SetPositionText(const std::string &t) override { position = t; }
    void SetSliderRange(int64_t m) override { sliderMax = m; }
    int64_t SliderMaximum() const override { return sliderMax; }
    void SetSliderPosition(int64_t p) override { sliderPos = p; }
    // Counts every call, whatever the flag.
    void ClearVehicleData(bool) override { ++graphClears; }
    void ClearList() override { ++listClears; }
    void EnableListButtons(bool e) override { listButtonsEnabled = e; }
    void EnableFilters(bool e) override { filtersEnabled = e; }
    void SetListPlaying(bool p) override { listPlaying = p; }
    void SelectAllFiles() override { ++allFiles; }
    bool HandSelectionToLibrary(QL_HDECODER) override { return hasSelection; }
    void ReceiveIndexItem(QL_HDECODER, const uint8_t *) override {}
    void ListFilled() override {}
    // All four window handles are value-initialised, so each one is null.
    std::array<QL_HWND, 4> VideoWindows() const override { return {}; }
    QL_HWND MessageWindow() const override { return nullptr; }
    // Nothing runs here. The task and its delay wait in posted until RunPosted, and tests read
    // posted to check the delay that was asked for.
    void Post(std::function<void()> task, int delayMs) override
    {
        std::lock_guard<std::mutex> lock(m_lock);
        posted.emplace_back(std::move(task), delayMs);
    }
    void SetBusy(bool b) override { busy = b; }

    // Runs what was posted so far (the GUI thread's queue); returns how many.
    int RunPosted()
    {
        int n = 0;
        // Loops until the queue is empty, so a task posted by a running task also runs in the same
        // call. The delays are ignored.
        for (;;) {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> lock(m_lock);
                if (posted.empty()) return n;
                // Each task is taken out under the lock but run after the lock is released, so a
                // task can call Post without locking m_lock a second time.
                task = std::move(posted.front().first);
                posted.pop_front();
            }
            task();
            ++n;
        }
    }

private:
    std::mutex m_lock;
};

} // namespace orx::player::test
