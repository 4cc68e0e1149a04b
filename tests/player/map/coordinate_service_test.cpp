// The coordinate service: the request it makes, the answers it takes and
// refuses, and what an endpoint that is off, plain http, failing or silent
// costs. The HTTPS endpoint is a stub on 127.0.0.1 with its own certificate.
#include "CoordinateService.h"

#include "../../TempDir.h"
#include "TlsStub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace orx::player;

namespace {

// Standard padded Base64, built here so the test answers don't depend on the decoder under test.
// Each three-byte group is one 24-bit value cut into four 6-bit indexes. A 10-byte text gives
// three groups (12 characters) plus one leftover byte, encoded as 2 characters and "==", 16
// characters in all.
std::string B64(const std::string &text)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Writing i + 2 < size instead of i < size - 2 keeps size() - 2 from wrapping around for texts
    // shorter than two bytes.
    for (; i + 2 < text.size(); i += 3) {
        const unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
        for (int s : {18, 12, 6, 0}) out += alphabet[(v >> s) & 63];
    }
    if (text.size() - i == 1) {
        const unsigned v = (unsigned char)text[i] << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (text.size() - i == 2) {
        const unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8;
        for (int s : {18, 12, 6}) out += alphabet[(v >> s) & 63];
        out += '=';
    }
    return out;
}

// Builds the service's JSON answer: error as a bare number, x and y as quoted Base64 strings.
std::string Answer(int error, const std::string &x, const std::string &y)
{
    return "{\"error\":" + std::to_string(error) + ",\"x\":\"" + B64(x) + "\",\"y\":\"" + B64(y) + "\"}";
}

} // namespace

TEST(CoordinateServiceTest, RequestPathCarriesSixDecimals)
{
    // Six decimals, rounded: 116.3912346 becomes 116.391235 and 39.9071234 becomes 39.907123.
    // Negative values keep their sign and are padded with zeros.
    EXPECT_EQ(BuildConvertPath(0, 4, 116.3912346, 39.9071234),
              "/ag/coord/convert?from=0&to=4&x=116.391235&y=39.907123");
    EXPECT_EQ(BuildConvertPath(0, 4, -73.5, -33.25), "/ag/coord/convert?from=0&to=4&x=-73.500000&y=-33.250000");
}

TEST(CoordinateServiceTest, Base64)
{
    std::string out;
    ASSERT_TRUE(DecodeBase64(B64("116.397128"), &out));
    EXPECT_EQ(out, "116.397128");
    // Refused inputs: a length that is not a multiple of four, a character outside the alphabet,
    // three padding signs, data after padding, and a five-character text.
    for (const char *bad : {"abc", "ab!d", "a===", "ab=c", "====x"}) EXPECT_FALSE(DecodeBase64(bad, &out)) << bad;
}

TEST(CoordinateServiceTest, AnswersTakenAndRefused)
{
    struct Case {
        std::string answer;
        bool taken;
        double lon, lat;
    } cases[] = {
        {Answer(0, "116.4039", "39.9152"), true, 116.4039, 39.9152},
        {Answer(0, "-73.5", "-33.25"), true, -73.5, -33.25},
        {Answer(1, "116.4039", "39.9152"), false, 0, 0},
        {Answer(0, "nan", "39.9"), false, 0, 0},
        {Answer(0, "inf", "39.9"), false, 0, 0},
        {Answer(0, "181.0", "39.9"), false, 0, 0},
        {Answer(0, "116.4", "90.5"), false, 0, 0},
        {Answer(0, "116.4abc", "39.9"), false, 0, 0},
        {Answer(0, "", "39.9"), false, 0, 0},
        {"{\"error\":0,\"x\":\"" + B64("116.4") + "\"}", false, 0, 0},
        {"{\"error\":0,\"x\":" + B64("116.4") + ",\"y\":\"" + B64("39.9") + "\"}", false, 0, 0},
        {"{\"x\":\"" + B64("116.4") + "\",\"y\":\"" + B64("39.9") + "\"}", false, 0, 0},
        {"", false, 0, 0},
        {"{\"error\":abc,\"x\":\"\",\"y\":\"\"}", false, 0, 0},
    };
    // Refused answers must leave the outputs at the sentinels 1.5 and 2.5, so a parser that writes
    // before it fails is caught.
    for (const Case &c : cases) {
        double lon = 1.5, lat = 2.5;
        EXPECT_EQ(ParseConvertAnswer(c.answer, &lon, &lat), c.taken) << c.answer;
        EXPECT_DOUBLE_EQ(lon, c.taken ? c.lon : 1.5) << c.answer;
        EXPECT_DOUBLE_EQ(lat, c.taken ? c.lat : 2.5) << c.answer;
    }
}

TEST(CoordinateServiceTest, OffOrPlainHttpFailsAtOnce)
{
    // Each of these endpoints is refused before any connection is made: empty, plain http, another
    // scheme, and https with no host. Each refusal must come within a second and leave both
    // outputs untouched.
    for (const char *endpoint : {"", "http://127.0.0.1:1", "ftp://127.0.0.1", "https://"}) {
        CoordinateService service(endpoint);
        double lon = 116.0, lat = 39.0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(service.ConvertCoordinates(116.0, 39.0, &lon, &lat, 0, 4)) << endpoint;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << endpoint;
        EXPECT_EQ(lon, 116.0);
        EXPECT_EQ(lat, 39.0);
    }
}

// Each test gets a new temporary directory. Pem() is both where the stub writes its certificate
// and where the service reads the certificate it trusts.
class CoordinateServiceStubTest : public ::testing::Test {
protected:
    TempDir m_dir;
    std::string Pem() const { return (m_dir.path() / "stub.pem").string(); }
};

TEST_F(CoordinateServiceStubTest, ValidAnswerConverts)
{
    TlsStub stub(Pem(), HttpAnswer(200, Answer(0, "116.4039116", "39.9152214")));
    // The second argument is the certificate file to trust, the one the stub has just written.
    CoordinateService service(stub.Endpoint(), Pem());
    double lon = 0, lat = 0;
    ASSERT_TRUE(service.ConvertCoordinates(116.39, 39.91, &lon, &lat, 0, 4));
    EXPECT_DOUBLE_EQ(lon, 116.4039116);
    EXPECT_DOUBLE_EQ(lat, 39.9152214);
    ASSERT_EQ(stub.Requests().size(), 1u);
    // The request line carries the inputs formatted with six decimals, so the path from
    // BuildConvertPath is what goes out as the GET.
    EXPECT_EQ(stub.Requests()[0], "GET /ag/coord/convert?from=0&to=4&x=116.390000&y=39.910000 HTTP/1.1");
}

TEST_F(CoordinateServiceStubTest, ErrorAnswerOrBadStatusLeavesThePosition)
{
    // An error code in a 200 answer and a 500 status are both refused after exactly one request,
    // and the position passed in stays unchanged.
    for (const std::string &answer : {HttpAnswer(200, Answer(1, "116.4", "39.9")),
                                      HttpAnswer(500, Answer(0, "116.4", "39.9"))}) {
        TlsStub stub(Pem(), answer);
        CoordinateService service(stub.Endpoint(), Pem());
        double lon = 116.39, lat = 39.91;
        EXPECT_FALSE(service.ConvertCoordinates(116.39, 39.91, &lon, &lat, 0, 4));
        EXPECT_EQ(lon, 116.39);
        EXPECT_EQ(lat, 39.91);
        EXPECT_EQ(stub.Requests().size(), 1u);
    }
}

TEST_F(CoordinateServiceStubTest, UntrustedCertificateIsRefused)
{
    TlsStub stub(Pem(), HttpAnswer(200, Answer(0, "116.4", "39.9")));
    CoordinateService service(stub.Endpoint()); // the system's certificates only
    double lon = 1, lat = 2;
    // The handshake fails on the self-signed certificate, so the stub records nothing and the
    // outputs stay as they were.
    EXPECT_FALSE(service.ConvertCoordinates(116.39, 39.91, &lon, &lat, 0, 4));
    EXPECT_EQ(lon, 1);
}

TEST_F(CoordinateServiceStubTest, SilentEndpointCostsOneTimeoutThenNothing)
{
    TlsStub stub(Pem(), {}, /*silent=*/true);
    CoordinateService service(stub.Endpoint(), Pem());
    double lon = 116.39, lat = 39.91;
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(service.ConvertCoordinates(116.39, 39.91, &lon, &lat, 0, 4));
    const auto first = std::chrono::steady_clock::now() - start;
    // The first call has to wait for the service's timeout. 100 ms of slack below and 2 s above
    // allow for scheduling and the handshake.
    EXPECT_GE(first, std::chrono::milliseconds(kConvertTimeoutMs - 100));
    EXPECT_LT(first, std::chrono::milliseconds(kConvertTimeoutMs + 2000));
    // The next updates keep the raw position without asking again.
    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(service.ConvertCoordinates(116.39, 39.91, &lon, &lat, 0, 4));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(lon, 116.39);
}
