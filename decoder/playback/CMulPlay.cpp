// The multi-file engine's operations. Multi-file playback is not built yet: every
// open fails, so no multi-file handles are handed out, and every operation
// reports failure.
#include "playback/CMulPlay.h"

CMulPlay::CMulPlay() = default;
CMulPlay::~CMulPlay() = default;

int32_t CMulPlay::OpenFiles(const char *, int32_t, int32_t *) { return 0; }
int32_t CMulPlay::Init(const char *, const char *, int32_t, int32_t, const FolderSearchParameters *) { return 0; }
int32_t CMulPlay::OpenMulFile() { return 0; }
int32_t CMulPlay::Close() { return 0; }
int32_t CMulPlay::StartPlay(const QL_HWND *) { return 0; }
int32_t CMulPlay::StopPlay() { return 0; }
int32_t CMulPlay::Pause(int32_t) { return 0; }
int32_t CMulPlay::SetPlayRate(int32_t, int32_t) { return 0; }
int32_t CMulPlay::SetSpeed(int32_t) { return 0; }
int32_t CMulPlay::GetPlayRate(int32_t *, int32_t *) { return 0; }
int32_t CMulPlay::GetFileTimeRange(PlayTime *, PlayTime *, int32_t *) { return 0; }
int32_t CMulPlay::SetFilePlayTimePos(const PlayTime &, int32_t) { return 0; }
int32_t CMulPlay::SetFilePlayPos(int32_t) { return 0; }
int32_t CMulPlay::PlayOneByOne() { return 0; }
int32_t CMulPlay::PlayOneByOneBack() { return 0; }
int32_t CMulPlay::SetFramePlayType(int32_t) { return 0; }
int32_t CMulPlay::SetPlayIFrame(int32_t) { return 0; }
int32_t CMulPlay::CorrectJumpTimeEx(const PlayTime &, int32_t) { return 0; }
int32_t CMulPlay::PreFile(int32_t, int32_t) { return 0; }
int32_t CMulPlay::NextFile(int32_t, int32_t) { return 0; }
int32_t CMulPlay::SetFolderTime(int32_t) { return 0; }
int32_t CMulPlay::GetChildCount() { return 0; }
int32_t CMulPlay::SetbDecodeVideo(int32_t) { return 0; }
int32_t CMulPlay::SetFileNameParam(const FolderSearchParameters &) { return 0; }
int32_t CMulPlay::ShowIndexList(void *, void *, IndexListCallback) { return 0; }
int32_t CMulPlay::SetSelectIndexItem(int64_t, int32_t) { return 0; }
int32_t CMulPlay::CopySelectToDir(const char *) { return 0; }
int32_t CMulPlay::GetFilePathByTime(int64_t, int32_t, char *, size_t) { return 0; }
int32_t CMulPlay::CloseIndexFile() { return 0; }
int32_t CMulPlay::RegistFilePlayInfoMsg(QL_HWND, uint32_t, uint32_t) { return 0; }
int32_t CMulPlay::RegistFolderPlayInfoMsg(QL_HWND, uint32_t, uint32_t) { return 0; }
int32_t CMulPlay::OpenSoundEx(int32_t) { return 0; }
int32_t CMulPlay::CloseSoundEx(int32_t) { return 0; }
int32_t CMulPlay::SetVolumeEx(int32_t, int32_t) { return 0; }
int32_t CMulPlay::PauseLocalSound(int32_t) { return 0; }
int32_t CMulPlay::SetEQValue(float, int32_t) { return 0; }
int32_t CMulPlay::GetEQLevelMeter(float *, int32_t, int32_t, int32_t) { return 0; }
int32_t CMulPlay::SetDrawWindowMode(int32_t) { return 0; }
int32_t CMulPlay::SetPicUpturn(int32_t, int32_t) { return 0; }
int32_t CMulPlay::SetDecoderParameter(const DecoderParameterBlock &) { return 0; }
void CMulPlay::SetFrameCallBack(void *, FrameInfoCallback) {}
void CMulPlay::SetDrawCallBack(int32_t, DrawCallback, void *) {}
void CMulPlay::SetBFrameCallBack(void *, BinaryFrameCallback) {}
int32_t CMulPlay::SetOSDString(const char *) { return 0; }
int32_t CMulPlay::CaptureVideoImage(int32_t, uint8_t *, int32_t *, int32_t *, int32_t *, int32_t) { return 0; }
int32_t CMulPlay::CaptureImage(int32_t, const char *, int32_t, int32_t, int32_t) { return 0; }
