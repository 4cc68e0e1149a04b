// The single-file engine's operations. File playback is not built yet: both opens
// fail, so no file handles are handed out, and every operation reports failure.
#include "playback/AVFileProce.h"

CAVFileProce::CAVFileProce() = default;
CAVFileProce::~CAVFileProce() = default;

// The file name and mode are ignored and nothing is read, so no open succeeds and every later call
// finds no file.
int32_t CAVFileProce::Open(const char *, uint32_t) { return 0; }
int32_t CAVFileProce::OpenEx(const char *, int32_t *) { return 0; }
// Nothing can have been opened or started, so there is nothing to stop or release and the result
// is 0.
int32_t CAVFileProce::Close() { return 0; }
int32_t CAVFileProce::GetFileHeadInfo(int32_t) { return 0; }
int32_t CAVFileProce::StartPlay(QL_HWND) { return 0; }
int32_t CAVFileProce::StartPlayEx(const QL_HWND *) { return 0; }
int32_t CAVFileProce::StopPlay() { return 0; }
int32_t CAVFileProce::StopPlayEx() { return 0; }
int32_t CAVFileProce::Pause(int32_t) { return 0; }
int32_t CAVFileProce::SetPlayRate(int32_t, int32_t) { return 0; }
// Neither output is written, so the caller's rate and flag keep whatever they held before the
// call.
int32_t CAVFileProce::GetPlayRate(int32_t *, int32_t *) { return 0; }
int32_t CAVFileProce::SetPlayFrameInterval(int32_t, int32_t) { return 0; }
// Start, end and frame rate are left untouched, so the caller's values are not cleared to zero.
int32_t CAVFileProce::GetFileTimeRange(PlayTime *, PlayTime *, int32_t *) { return 0; }
int32_t CAVFileProce::SetFilePlayTimePos(const PlayTime &) { return 0; }
int32_t CAVFileProce::SetFilePlayPos(int32_t) { return 0; }
int32_t CAVFileProce::SetFileFramePos(int32_t) { return 0; }
int32_t CAVFileProce::PlayOneByOne() { return 0; }
int32_t CAVFileProce::PlayOneByOneBack() { return 0; }
int32_t CAVFileProce::SetFramePlayType(int32_t) { return 0; }
// Neither the type nor the subtype output is written.
int32_t CAVFileProce::GetFileType(int32_t *, int32_t *) { return 0; }
int32_t CAVFileProce::RegistPlayInfoMsg(QL_HWND, uint32_t) { return 0; }
// The user value and callback are not stored, so no play-information report is ever delivered.
int32_t CAVFileProce::RegistPlayInfoCallBack(intptr_t, FilePlayInfoCallback) { return 0; }
int32_t CAVFileProce::OpenSound() { return 0; }
int32_t CAVFileProce::CloseSound() { return 0; }
int32_t CAVFileProce::SetVolume(int32_t) { return 0; }
int32_t CAVFileProce::OpenSoundEx(int32_t) { return 0; }
int32_t CAVFileProce::CloseSoundEx(int32_t) { return 0; }
int32_t CAVFileProce::SetVolumeEx(int32_t, int32_t) { return 0; }
int32_t CAVFileProce::PauseLocalSound(int32_t) { return 0; }
// Width and height are not written, for every channel.
int32_t CAVFileProce::GetVideoSize(int32_t *, int32_t *, int32_t) { return 0; }
int32_t CAVFileProce::SetDrawWindowMode(int32_t) { return 0; }
int32_t CAVFileProce::SetDecoderParameter(const DecoderParameterBlock &) { return 0; }
// The callback and user pointer are discarded, so frame callbacks are never invoked.
void CAVFileProce::SetFrameCallBack(void *, FrameInfoCallback) {}
void CAVFileProce::SetDrawCallBack(int32_t, DrawCallback, void *) {}
void CAVFileProce::SetBFrameCallBack(void *, BinaryFrameCallback) {}
int32_t CAVFileProce::SetOsd(int32_t, const char *, int32_t, int32_t, int32_t) { return 0; }
int32_t CAVFileProce::SetOSDString(const char *) { return 0; }
// The buffer, size, width and height are all left unwritten, and 0 is returned.
int32_t CAVFileProce::CaptureVideoImage(int32_t, uint8_t *, int32_t *, int32_t *, int32_t *, int32_t) { return 0; }
