// The decoder library calls the player makes, behind an interface so that the
// play logic can be driven by tests that record the calls. QlPlayerLibrary is
// the one implementation over the library's exports.
#pragma once

#include "QUOLAN_Decoder.h"

#include <array>
#include <string>

namespace orx::player {

// Each method except InitMulFileDecoder and OpenMulFileDecoder takes a handle that one of those
// two returned. In QlPlayerLibrary every method forwards to the QL_ export of the same name.
// Arguments this interface leaves out are filled with fixed values there, so a test double only
// has to record what is declared here.
class PlayerLibrary {
public:
    virtual ~PlayerLibrary() = default;

    // Opens a location together with its index file and search parameters. The returned handle is
    // what every later call works on.
    virtual QL_HDECODER InitMulFileDecoder(const std::string &location, const std::string &indexFile, int mode,
                                           const FolderSearchParameters &search) = 0;
    // Opens one named file instead of a location. A name longer than the library's fixed name
    // buffer is cut short rather than refused.
    virtual QL_HDECODER OpenMulFileDecoder(const std::string &file) = 0;
    virtual void CloseFileDecoder(QL_HDECODER handle) = 0;
    // Play information from the library is posted to `window` as `message`, for example the window
    // PlayerView::MessageWindow returns.
    virtual void RegistFolderPlayInfoMsg(QL_HDECODER handle, QL_HWND window, uint32_t message) = 0;
    virtual void SetBFrameCallBack(QL_HDECODER handle, void *user, BinaryFrameCallback callback) = 0;
    virtual void SetDrawCallBack(QL_HDECODER handle, DrawCallback callback, void *user) = 0;
    virtual void SetDrawWindowMode(QL_HDECODER handle, int mode) = 0;
    // Asks the library to report the index items through `callback`, with `user` handed back on
    // each call. The result only says whether the request was accepted.
    virtual bool ShowIndexList(QL_HDECODER handle, void *user, IndexListCallback callback) = 0;
    virtual bool OpenMulFile(QL_HDECODER handle) = 0;
    virtual void SetPlayIFrame(QL_HDECODER handle, bool on) = 0;
    // Writes the range into `start` and `end`; the bool result carries the library's success.
    virtual bool GetFileTimeRange(QL_HDECODER handle, PlayTime &start, PlayTime &end) = 0;
    virtual void SetDecoderParameter(QL_HDECODER handle, const ::DecoderParameterBlock &block) = 0;
    // Exactly four window handles are passed, the same count PlayerView::VideoWindows returns.
    virtual bool MulFileStartPlay(QL_HDECODER handle, const std::array<QL_HWND, 4> &windows) = 0;
    virtual void OpenFileSoundEx(QL_HDECODER handle, int channel) = 0;
    virtual void MulFileStopPlay(QL_HDECODER handle) = 0;
    virtual void PausePlay(QL_HDECODER handle, bool pause) = 0;
    virtual void FilePlayOneByOne(QL_HDECODER handle) = 0;
    virtual void FilePlayOneByOneBack(QL_HDECODER handle) = 0;
    // Both speed calls return the library's integer unchanged, so the caller decides from it
    // whether a step was accepted.
    virtual int SetMulFileSpeed(QL_HDECODER handle, int step) = 0;
    virtual int SetPlayRate(QL_HDECODER handle, int step) = 0;
    // True when the library reports success. `kind` and `refuseWithinMs` go through unchanged, as
    // do the same arguments of PreFile.
    virtual bool NextFile(QL_HDECODER handle, int kind, int refuseWithinMs) = 0;
    virtual bool PreFile(QL_HDECODER handle, int kind, int refuseWithinMs) = 0;
    virtual void SetSelectIndexItem(QL_HDECODER handle, int64_t item, bool select) = 0;
    virtual void SetFilePlayTimePos(QL_HDECODER handle, const PlayTime &time, int from) = 0;
    // Returns an empty string when the library finds no path for `window`.
    virtual std::string GetFilePathByTime(QL_HDECODER handle, int window) = 0;
    virtual bool CaptureImage(QL_HDECODER handle, const std::string &path, int quality, int channelMask) = 0;
    virtual void CloseIndexFile(QL_HDECODER handle) = 0;
    // Unlike the other bool methods, which treat any nonzero result as success, this one is true
    // only when the library returns exactly 1.
    virtual bool CopySelectToDir(QL_HDECODER handle, const std::string &folder) = 0;
};

// The production implementation. It keeps no state of its own, so one instance can serve every
// handle.
class QlPlayerLibrary final : public PlayerLibrary {
public:
    QL_HDECODER InitMulFileDecoder(const std::string &location, const std::string &indexFile, int mode,
                                   const FolderSearchParameters &search) override;
    QL_HDECODER OpenMulFileDecoder(const std::string &file) override;
    void CloseFileDecoder(QL_HDECODER handle) override;
    void RegistFolderPlayInfoMsg(QL_HDECODER handle, QL_HWND window, uint32_t message) override;
    void SetBFrameCallBack(QL_HDECODER handle, void *user, BinaryFrameCallback callback) override;
    void SetDrawCallBack(QL_HDECODER handle, DrawCallback callback, void *user) override;
    void SetDrawWindowMode(QL_HDECODER handle, int mode) override;
    bool ShowIndexList(QL_HDECODER handle, void *user, IndexListCallback callback) override;
    bool OpenMulFile(QL_HDECODER handle) override;
    void SetPlayIFrame(QL_HDECODER handle, bool on) override;
    bool GetFileTimeRange(QL_HDECODER handle, PlayTime &start, PlayTime &end) override;
    void SetDecoderParameter(QL_HDECODER handle, const ::DecoderParameterBlock &block) override;
    bool MulFileStartPlay(QL_HDECODER handle, const std::array<QL_HWND, 4> &windows) override;
    void OpenFileSoundEx(QL_HDECODER handle, int channel) override;
    void MulFileStopPlay(QL_HDECODER handle) override;
    void PausePlay(QL_HDECODER handle, bool pause) override;
    void FilePlayOneByOne(QL_HDECODER handle) override;
    void FilePlayOneByOneBack(QL_HDECODER handle) override;
    int SetMulFileSpeed(QL_HDECODER handle, int step) override;
    int SetPlayRate(QL_HDECODER handle, int step) override;
    bool NextFile(QL_HDECODER handle, int kind, int refuseWithinMs) override;
    bool PreFile(QL_HDECODER handle, int kind, int refuseWithinMs) override;
    void SetSelectIndexItem(QL_HDECODER handle, int64_t item, bool select) override;
    void SetFilePlayTimePos(QL_HDECODER handle, const PlayTime &time, int from) override;
    std::string GetFilePathByTime(QL_HDECODER handle, int window) override;
    bool CaptureImage(QL_HDECODER handle, const std::string &path, int quality, int channelMask) override;
    void CloseIndexFile(QL_HDECODER handle) override;
    bool CopySelectToDir(QL_HDECODER handle, const std::string &folder) override;
};

} // namespace orx::player
