// The object behind every decoder handle: at most one of each engine kind.
// A handle the library hands out holds exactly one engine.
#pragma once

#include "QUOLAN_Decoder.h"

#include <memory>

class CAVFileProce;
class CAVDataProc;
class CMulPlay;

// Declared with the struct key because the public header forward-declares it so.
struct CDecoderHanlde {
public:
    CDecoderHanlde();
    // Deletes the engines in the order file, stream, multi-file.
    virtual ~CDecoderHanlde();
    CDecoderHanlde(const CDecoderHanlde &) = delete;
    CDecoderHanlde &operator=(const CDecoderHanlde &) = delete;

    // Each creates the engine into its member; null when the member is already set.
    CAVFileProce *CreateFileProce();
    CAVDataProc *CreateDataProc();
    CMulPlay *CreateMulPlay();

    // Take an engine built elsewhere; false (and the engine is deleted) when the
    // member is already set.
    bool AttachFileProce(std::unique_ptr<CAVFileProce> engine);
    bool AttachDataProc(std::unique_ptr<CAVDataProc> engine);
    bool AttachMulPlay(std::unique_ptr<CMulPlay> engine);

    CAVFileProce *FileEngine() const { return m_pFileProce.get(); }
    CAVDataProc *StreamEngine() const { return m_pDataProc.get(); }
    CMulPlay *MulEngine() const { return m_pMulPlay.get(); }

    // True on a thread of one of the engines (where the library calls back into
    // the application).
    bool OnOwnThread() const;
    // Before the handle is released on its own thread: stops play and forgets the
    // application's callbacks, so none is called once it closed the handle.
    void QuietForRelease();

private:
    std::unique_ptr<CAVFileProce> m_pFileProce;
    std::unique_ptr<CAVDataProc> m_pDataProc;
    std::unique_ptr<CMulPlay> m_pMulPlay;
};
