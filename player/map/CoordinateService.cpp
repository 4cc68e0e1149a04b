/*
 * Performs one blocking HTTPS request per conversion with libcurl and parses the small answer by
 * hand. ConvertCoordinates builds the url from the endpoint and BuildConvertPath, collects the
 * body through Collect up to kConvertAnswerLimit, and hands it to ParseConvertAnswer. That parser
 * finds the error, x and y fields in that order and decodes x and y from Base64. A transport
 * failure sets a back-off time that later calls check before they touch the network, and
 * SetEndpoint clears it.
 */
#include "CoordinateService.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace orx::player {
namespace {

// This is room for the path without its terminator; the buffer in BuildConvertPath adds one byte
// for it.
constexpr size_t kRequestPathCapacity = 1023;

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

size_t Collect(char *data, size_t size, size_t count, void *user)
{
    auto *answer = static_cast<std::string *>(user);
    const size_t bytes = size * count;
    // Returning fewer bytes than were given makes libcurl abort the transfer with an error, which
    // also starts the back-off.
    if (answer->size() + bytes > kConvertAnswerLimit) return 0; // too long: the transfer fails
    answer->append(data, bytes);
    return bytes;
}

// The text between `key` (searched from `from`) and the next `end`; npos-safe.
bool ValueAfter(const std::string &text, const char *key, char end, size_t from, std::string *value, size_t *next)
{
    // For example, in {"error":0,"x":...} the key "error": is found and its value runs to the next
    // comma, so `value` is "0" and `next` points just past that comma.
    const size_t at = text.find(key, from);
    if (at == std::string::npos) return false;
    const size_t start = at + std::char_traits<char>::length(key);
    const size_t stop = text.find(end, start);
    if (stop == std::string::npos) return false;
    *value = text.substr(start, stop - start);
    *next = stop + 1;
    return true;
}

std::string Trim(const std::string &text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    // An all-blank text gives an empty string, which ReadNumber refuses.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A decimal number and nothing else.
bool ReadNumber(const std::string &text, double *value)
{
    const std::string trimmed = Trim(text);
    // A text longer than 40 characters is refused before strtod sees it.
    if (trimmed.empty() || trimmed.size() > 40) return false;
    char *end = nullptr;
    const double v = std::strtod(trimmed.c_str(), &end);
    // strtod must consume the whole trimmed text and give a finite value, so "12abc", "inf" and
    // "nan" all fail.
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// A quoted Base64 value: the quotes dropped, the rest decoded to a number.
bool ReadEncodedNumber(const std::string &raw, double *value)
{
    const std::string quoted = Trim(raw);
    // The value must be wrapped in double quotes; the text between them is Base64-decoded and must
    // then read as a plain number.
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
    std::string decoded;
    return DecodeBase64(quoted.substr(1, quoted.size() - 2), &decoded) && ReadNumber(decoded, value);
}

} // namespace

std::string BuildConvertPath(int from, int to, double lon, double lat)
{
    char path[kRequestPathCapacity + 1];
    // %f gives six decimals, so a lon of 116.3 becomes x=116.300000. n is the length the text
    // needed, so a value above the capacity means the text was cut.
    const int n = std::snprintf(path, sizeof path, "/ag/coord/convert?from=%d&to=%d&x=%f&y=%f", from, to, lon, lat);
    // A failed or truncated format gives an empty path rather than a partial one.
    if (n < 0 || static_cast<size_t>(n) > kRequestPathCapacity) return {};
    return path;
}

bool DecodeBase64(const std::string &text, std::string *out)
{
    // Only padded input is accepted, so the length must be a multiple of four.
    if (text.size() % 4 != 0) return false;
    std::string result;
    unsigned buffer = 0;
    int bits = 0;
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        int v;
        if (c >= 'A' && c <= 'Z') v = c - 'A';
        else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
        else if (c >= '0' && c <= '9') v = c - '0' + 52;
        else if (c == '+') v = 62;
        else if (c == '/') v = 63;
        else if (c == '=' && i + 2 >= text.size()) {
            ++padding;
            continue;
        } else
            return false;
        // Any data character after an '=' is refused.
        if (padding) return false; // data after padding
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        // Each character adds 6 bits, and a byte is emitted once 8 are held. Four characters give
        // 24 bits, which is three bytes. With one '=', 18 bits give two bytes and the last 2 bits
        // are dropped.
        if (bits >= 8) {
            bits -= 8;
            result.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    *out = std::move(result);
    return true;
}

bool ParseConvertAnswer(const std::string &answer, double *lon, double *lat)
{
    std::string error, x, y;
    size_t next = 0;
    // The keys are searched in order, each after the previous value, so an answer with y before x,
    // or with error after them, fails.
    if (!ValueAfter(answer, "\"error\":", ',', 0, &error, &next)) return false;
    double code = 0;
    // An error value that is not a number, or is any number other than zero, fails the parse.
    if (!ReadNumber(error, &code) || code != 0) return false;
    if (!ValueAfter(answer, "\"x\":", ',', next, &x, &next)) return false;
    // y ends at the closing brace, so it must be the last field of its object.
    if (!ValueAfter(answer, "\"y\":", '}', next, &y, &next)) return false;
    double newLon = 0, newLat = 0;
    if (!ReadEncodedNumber(x, &newLon) || !ReadEncodedNumber(y, &newLat)) return false;
    // The outputs are written only after every check has passed, so on failure the caller's values
    // stand.
    if (std::fabs(newLon) > 180.0 || std::fabs(newLat) > 90.0) return false;
    *lon = newLon;
    *lat = newLat;
    return true;
}

CoordinateService::CoordinateService(std::string endpoint, std::string caFile, long timeoutMs)
    : m_endpoint(std::move(endpoint)), m_caFile(std::move(caFile)), m_timeoutMs(timeoutMs)
{
    // Initialised on the first construction only, before any handle is made.
    static CurlGlobal global;
}

void CoordinateService::SetEndpoint(std::string endpoint)
{
    m_endpoint = std::move(endpoint);
    // A new endpoint is tried at once, even during a back-off period.
    m_backingOff = false;
}

bool CoordinateService::IsUsable() const
{
    return m_endpoint.rfind("https://", 0) == 0 && m_endpoint.size() > 8;
}

bool CoordinateService::ConvertCoordinates(double lon, double lat, double *outLon, double *outLat, int from, int to)
{
    if (!outLon || !outLat || !IsUsable() || !std::isfinite(lon) || !std::isfinite(lat)) return false;
    // While the back-off lasts, every call fails at once without making a request.
    if (m_backingOff && std::chrono::steady_clock::now() < m_retryAt) return false;
    m_backingOff = false;
    const std::string path = BuildConvertPath(from, to, lon, lat);
    std::string base = m_endpoint;
    while (!base.empty() && base.back() == '/') base.pop_back();
    const std::string url = base + path;

    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return false;
    std::string answer;
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    // Only https is allowed and redirects are not followed, so the request cannot move to another
    // scheme or host.
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    // The same limit applies to connecting and to the whole transfer.
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, m_timeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, m_timeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
    if (!m_caFile.empty()) curl_easy_setopt(curl.get(), CURLOPT_CAINFO, m_caFile.c_str());
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        // Unreachable or too slow: raw positions for a while.
        m_backingOff = true;
        m_retryAt = std::chrono::steady_clock::now() + std::chrono::seconds(kConvertRetryAfterSeconds);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // A reply other than 200 fails this call but does not start the back-off, so the next call
    // asks again.
    if (status != 200) return false;
    return ParseConvertAnswer(answer, outLon, outLat);
}

} // namespace orx::player
