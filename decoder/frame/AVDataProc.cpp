// The stream engine's operations. Live stream decoding is not built yet: Open
// fails, so QL_OpenDecoder hands out no stream handles, and every operation
// reports failure.
#include "frame/AVDataProc.h"

CAVDataProc::CAVDataProc() = default;
CAVDataProc::~CAVDataProc() = default;

int32_t CAVDataProc::Open(int32_t, int32_t) { return 0; }
int32_t CAVDataProc::StartDecode(int32_t, QL_HWND, int32_t, int32_t) { return 0; }
int32_t CAVDataProc::StopDecode(int32_t) { return 0; }
int32_t CAVDataProc::OpenSound(int32_t) { return 0; }
int32_t CAVDataProc::CloseSound(int32_t) { return 0; }
int32_t CAVDataProc::SetVolume(int32_t, uint32_t) { return 0; }
int32_t CAVDataProc::InputData(const uint8_t *, uint32_t) { return 0; }
int32_t CAVDataProc::InputFrame(uint32_t, const uint8_t *, uint32_t) { return 0; }
// 0 here reads the same as an empty buffer.
int32_t CAVDataProc::GetBufferFrameNum() { return 0; }
int32_t CAVDataProc::SetVodPlayRate(int32_t) { return 0; }
int32_t CAVDataProc::SetDeviceInfo(const char *, int32_t, int32_t) { return 0; }
int32_t CAVDataProc::SetStreamMode(int32_t) { return 0; }
int32_t CAVDataProc::SetStreamBufferLen(int32_t) { return 0; }
int32_t CAVDataProc::GetSourceBufferRemain() { return 0; }
int32_t CAVDataProc::ResetSourceBufFlag() { return 0; }
int32_t CAVDataProc::ResetSourceBuffer() { return 0; }
int32_t CAVDataProc::SetSourceBufCallBack(int32_t, SourceBufferCallback, void *, void *) { return 0; }
int32_t CAVDataProc::SetH264DecoderType(int32_t, int32_t) { return 0; }
int32_t CAVDataProc::GetExceptionCount(int32_t, int32_t *) { return 0; }
int32_t CAVDataProc::DrawBMPInfo(int32_t, const BmpInfoEntry *, int32_t) { return 0; }
int32_t CAVDataProc::SetPlayRate(int32_t, int32_t) { return 0; }
// Width and height are left as the caller set them, and QL_GetVideoSize asks this engine before
// the file engine, so on a handle with a stream engine the file engine is never asked.
int32_t CAVDataProc::GetVideoSize(int32_t *, int32_t *, int32_t) { return 0; }
int32_t CAVDataProc::SetDrawWindowMode(int32_t) { return 0; }
// None of these setters keeps the callback or user pointer, so this engine never calls one back.
void CAVDataProc::SetFrameCallBack(void *, FrameInfoCallback) {}
void CAVDataProc::SetDrawCallBack(int32_t, DrawCallback, void *) {}
// QL_SetBFrameCallBack asks the multi-file and file engines first, so it reaches this only on a
// handle holding neither.
void CAVDataProc::SetBFrameCallBack(void *, BinaryFrameCallback) {}
int32_t CAVDataProc::SetOsd(int32_t, const char *, int32_t, int32_t, int32_t) { return 0; }
// With 0, QL_SetOSDString goes on to the file engine, then the multi-file engine.
int32_t CAVDataProc::SetOSDString(const char *) { return 0; }
int32_t CAVDataProc::CaptureVideoImage(int32_t, uint8_t *, int32_t *, int32_t *, int32_t *, int32_t) { return 0; }
// QL_CaptureImage returns this result only on a handle with neither a file nor a multi-file
// engine.
int32_t CAVDataProc::CaptureImage(int32_t, const char *, int32_t, int32_t, int32_t) { return 0; }
