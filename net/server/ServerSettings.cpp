/*
 * Parses textual name-value options into the server's settings and answers the access and address
 * questions built on them. Set trims the value, checks it against the name's accepted form, and
 * only then stores it. Invalid input leaves the old value in place. The atomic fields are written
 * directly, while the device list and listen address are replaced under m_lock.
 */
#include "server/ServerSettings.h"

#include <arpa/inet.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace qln {

namespace {

std::string Trim(const std::string &s)
{
    // Trims only spaces and tabs; a value of nothing but those becomes empty.
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

bool ParseCount(const std::string &text, uint32_t &out)
{
    // The digit-only test rejects signs and spaces, which strtoul would otherwise accept (it wraps
    // "-1" to a huge value).
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    // errno catches digit strings too long for unsigned long; zero is refused, so e.g. "0" and
    // "1000001" both fail.
    if (errno || value == 0 || value > 1000000)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

} // namespace

bool ServerSettings::Set(const std::string &name, const std::string &rawValue)
{
    const std::string value = Trim(rawValue);
    if (name == "CheckLinkAddress") {
        if (value != "0" && value != "1")
            return false;
        checkLinkAddress = value == "1";
        return true;
    }
    if (name == "MaxSessions") {
        uint32_t count = 0;
        if (!ParseCount(value, count))
            return false;
        maxSessions = count;
        return true;
    }
    if (name == "AllowedDevices") {
        std::set<std::string> ids;
        std::stringstream list(value);
        std::string id;
        // For example " A1 , ,B2" yields {"A1", "B2"}; an empty value clears the list, which
        // allows every device.
        while (std::getline(list, id, ','))
            if (!(id = Trim(id)).empty())
                ids.insert(id.substr(0, 31));
        std::lock_guard<std::mutex> guard(m_lock);
        m_allowed = std::move(ids);
        return true;
    }
    if (name == "ListenAddress") {
        in_addr parsed{};
        // An empty value is accepted and clears the address; anything else must be a dotted IPv4
        // address.
        if (!value.empty() && inet_pton(AF_INET, value.c_str(), &parsed) != 1)
            return false;
        std::lock_guard<std::mutex> guard(m_lock);
        m_listenAddress = value;
        return true;
    }
    return false;
}

bool ServerSettings::DeviceAllowed(const std::string &deviceId) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Matches the ID exactly, while list entries were cut to 31 characters.
    return m_allowed.empty() || m_allowed.count(deviceId) != 0;
}

std::string ServerSettings::ListenAddress() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_listenAddress;
}

} // namespace qln
