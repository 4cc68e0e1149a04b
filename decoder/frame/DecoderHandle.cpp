/*
 * Holds up to one engine of each kind per handle and passes the thread and release queries to
 * whichever engines are present. Create and Attach both refuse a member already set, so an
 * installed engine stays until the handle is destroyed.
 */
#include "frame/DecoderHandle.h"

#include "stream/CAVDataProc.h"
#include "playback/CAVFileProce.h"
#include "playback/CMulPlay.h"

CDecoderHanlde::CDecoderHanlde() = default;

CDecoderHanlde::~CDecoderHanlde()
{
    m_pFileProce.reset();
    m_pDataProc.reset();
    m_pMulPlay.reset();
}

bool CDecoderHanlde::OnOwnThread() const
{
    // Short-circuits, so it is true as soon as any present engine reports its own thread.
    return (m_pFileProce && m_pFileProce->OnOwnThread()) || (m_pDataProc && m_pDataProc->OnOwnThread()) ||
           (m_pMulPlay && m_pMulPlay->OnOwnThread());
}

void CDecoderHanlde::QuietForRelease()
{
    if (m_pFileProce)
        m_pFileProce->QuietForRelease();
    if (m_pDataProc)
        m_pDataProc->QuietForRelease();
    if (m_pMulPlay)
        m_pMulPlay->QuietForRelease();
}

namespace {
template <class T>
bool AttachInto(std::unique_ptr<T> &member, std::unique_ptr<T> engine)
{
    // A null engine also gives false and leaves the member empty.
    if (member || !engine)
        return false;
    member = std::move(engine);
    return true;
}
} // namespace

bool CDecoderHanlde::AttachFileProce(std::unique_ptr<CAVFileProce> engine)
{
    return AttachInto(m_pFileProce, std::move(engine));
}

bool CDecoderHanlde::AttachDataProc(std::unique_ptr<CAVDataProc> engine)
{
    return AttachInto(m_pDataProc, std::move(engine));
}

bool CDecoderHanlde::AttachMulPlay(std::unique_ptr<CMulPlay> engine)
{
    return AttachInto(m_pMulPlay, std::move(engine));
}

CAVFileProce *CDecoderHanlde::CreateFileProce()
{
    // Nothing is built when the member is set.
    if (m_pFileProce)
        return nullptr;
    m_pFileProce = std::make_unique<CAVFileProce>();
    return m_pFileProce.get();
}

CAVDataProc *CDecoderHanlde::CreateDataProc()
{
    if (m_pDataProc)
        return nullptr;
    m_pDataProc = std::make_unique<CAVDataProc>();
    return m_pDataProc.get();
}

CMulPlay *CDecoderHanlde::CreateMulPlay()
{
    if (m_pMulPlay)
        return nullptr;
    m_pMulPlay = std::make_unique<CMulPlay>();
    return m_pMulPlay.get();
}
