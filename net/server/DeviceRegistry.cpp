/*
 * Keeps one session per device kind and normalised key, so every later registration or lookup of
 * the same device reaches the same object. GetOrCreate and Find normalise the ID through Key.
 * CreateLocked is the single place sessions are built, and the caller must already hold m_lock.
 * Each new session is also recorded in m_all and m_handles, which nothing here ever shrinks.
 */
#include "server/DeviceRegistry.h"

#include "ql/platform.h"
#include "server/CDvsRegClientEx.h"

namespace qln {

DeviceRegistry::DeviceRegistry() = default;

DeviceRegistry::~DeviceRegistry() = default;

// IDs are cut to 31 characters before the leading letter is swapped, so with prefix 'E' the IDs
// "D123", "C123", "E123" and "123" all give the key "E123".
std::string DeviceRegistry::Key(const std::string &deviceId, char prefix)
{
    const std::string id = deviceId.substr(0, 31);
    if (!id.empty() && (id[0] == 'C' || id[0] == 'D' || id[0] == 'E'))
        return prefix + id.substr(1);
    return prefix + id;
}

std::shared_ptr<CDvsRegClientEx> DeviceRegistry::CreateLocked(DeviceKind kind, const std::string &deviceId)
{
    // Counts every session ever made, including replaced CT2 sessions, so the cap limits
    // creations, not live devices.
    if (m_all.size() >= m_cap) {
        ql_trace("WireLib: session cap of %u reached, device %s refused", m_cap.load(), deviceId.c_str());
        return nullptr;
    }
    auto session = std::make_shared<CDvsRegClientEx>(*m_server, kind, deviceId.substr(0, 31));
    m_all.push_back(session);
    m_handles.insert(session.get());
    return session;
}

std::shared_ptr<CDvsRegClientEx> DeviceRegistry::GetOrCreate(DeviceKind kind, const std::string &deviceId)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (kind == DeviceKind::Ct2) {
        const std::string key = Key(deviceId, 'C');
        // Only one CT2 session is current: a different CT2 ID makes a new session and replaces
        // m_ct2, while the old one stays in m_all. A refused creation leaves m_ct2 unchanged.
        if (m_ct2 && Key(m_ct2->Id(), 'C') == key)
            return m_ct2;
        auto session = CreateLocked(kind, deviceId);
        if (session)
            m_ct2 = session;
        return session;
    }
    // operator[] adds an empty pair even if creation is then refused; the null slot is retried on
    // the next call.
    Pair &pair = m_sessions[Key(deviceId)];
    std::shared_ptr<CDvsRegClientEx> &slot = kind == DeviceKind::Decoder ? pair.decoder : pair.recorder;
    if (!slot)
        slot = CreateLocked(kind, deviceId);
    return slot;
}

std::shared_ptr<CDvsRegClientEx> DeviceRegistry::Find(DeviceKind kind, const std::string &deviceId) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (kind == DeviceKind::Ct2)
        return m_ct2 && Key(m_ct2->Id(), 'C') == Key(deviceId, 'C') ? m_ct2 : nullptr;
    const auto it = m_sessions.find(Key(deviceId));
    if (it == m_sessions.end())
        return nullptr;
    return kind == DeviceKind::Decoder ? it->second.decoder : it->second.recorder;
}

bool DeviceRegistry::Contains(const CDvsRegClientEx *session) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The pointer is only compared by address, never dereferenced.
    return session && m_handles.count(session) != 0;
}

std::vector<std::shared_ptr<CDvsRegClientEx>> DeviceRegistry::All() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_all;
}

size_t DeviceRegistry::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_all.size();
}

} // namespace qln
