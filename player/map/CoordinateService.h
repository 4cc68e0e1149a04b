// The map provider's coordinate-conversion service over HTTPS (libcurl).
//
// A request GETs ENDPOINT + "/ag/coord/convert?from=F&to=T&x=LON&y=LAT" and
// reads an answer such as {"error":0,"x":"BASE64","y":"BASE64"}, whose x and y
// decode to decimal texts. The endpoint is a setting and empty by default:
// then every conversion fails at once and the caller keeps the raw position.
// Only https endpoints are used, answers are capped in size, and only finite
// numbers within range are taken. After a failed connection the service is
// not asked again for a while, so an unreachable endpoint delays one update
// by at most the timeout. Calls block; one thread at a time.
#pragma once

#include <chrono>
#include <string>

namespace orx::player {

inline constexpr long kConvertTimeoutMs = 3000;
inline constexpr int kConvertRetryAfterSeconds = 30;
inline constexpr size_t kConvertAnswerLimit = 64 * 1024;

// The request path for one position (six decimals), as the service takes it.
std::string BuildConvertPath(int from, int to, double lon, double lat);
// Parses an answer; false (outputs untouched) unless "error" reads 0 and both
// values decode to finite numbers within -180..180 and -90..90.
bool ParseConvertAnswer(const std::string &answer, double *lon, double *lat);
// Standard Base64; false on any character outside the alphabet or bad padding.
bool DecodeBase64(const std::string &text, std::string *out);

class CoordinateService {
public:
    // `caFile`: certificates to trust instead of the system's (empty: the system's).
    explicit CoordinateService(std::string endpoint = {}, std::string caFile = {},
                               long timeoutMs = kConvertTimeoutMs);

    void SetEndpoint(std::string endpoint);
    const std::string &Endpoint() const { return m_endpoint; }
    // True when the endpoint is an https address.
    bool IsUsable() const;

    // Converts (lon, lat); on any failure the outputs are left unchanged.
    bool ConvertCoordinates(double lon, double lat, double *outLon, double *outLat, int from, int to);

private:
    std::string m_endpoint;
    std::string m_caFile;
    long m_timeoutMs;
    bool m_backingOff = false;
    std::chrono::steady_clock::time_point m_retryAt{};
};

} // namespace orx::player
