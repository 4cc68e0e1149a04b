// Position correction: the exported calls as the player uses them, with the
// installed table, reference points of the public formula, and bad tables.
#include "ORX_Common_Function.h"

#include "Gcj02.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The table is found through the ORX_SOURCE_DIR compile definition, so it loads whatever the
// working directory is. The bad-table tests edit its text and need its exact lines, such as
// "ellipsoid_a 6378245.0", to be present.
const std::string kTable = std::string(ORX_SOURCE_DIR) + "/resources/map/gmap/CommonData.gft";

// Reads the whole file as text. A file that cannot be opened gives an empty string, and the parser
// refuses that as the first of the bad cases.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test gets its own scratch directory. The loaded table is global to the library, so TearDown
// passes nullptr to Initialize after every test. WithoutATablePositionsAreUnchanged expects
// nothing to be loaded when it starts.
class CommonFunction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The random seed and the test name go into the directory name, so different tests and
        // runs with different seeds write to different places.
        m_dir = std::filesystem::temp_directory_path() /
                ("orx_mapfix_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override
    {
        QLE_Common_Function_Initialize(nullptr);
        // Deletes every file Write created, together with the directory.
        std::filesystem::remove_all(m_dir);
    }
    // Binary mode writes the bytes exactly as given, including NULs and "\r", with no newline
    // translation. The returned path goes straight to Initialize.
    std::string Write(const std::string &name, const std::string &text)
    {
        const std::string path = (m_dir / name).string();
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before anyone reads the path.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    std::filesystem::path m_dir;
};

// (WGS-84 lat, lon) -> (GCJ-02 lat, lon) as the public formula gives them in
// double precision: Shanghai, Shenzhen, Beijing.
struct Reference {
    // The order here is latitude before longitude, while UpdateXY takes and returns longitude
    // first.
    double lat, lon, gcjLat, gcjLon;
};
constexpr Reference kReferences[] = {
    {31.1774276, 121.5272106, 31.17530398364597, 121.531541859215},
    {22.543847, 113.912316, 22.540796131694766, 113.9171764808363},
    {39.911954, 116.377817, 39.91334545536069, 116.38404722455657},
};

TEST_F(CommonFunction, ReferencePointsInChinaGetTheirOffset)
{
    ASSERT_EQ(QLE_Common_Function_Initialize(kTable.c_str()), 1);
    for (const Reference &r : kReferences) {
        float lon = 0, lat = 0;
        // The double values are narrowed to float before the call. The arguments are (lon, lat)
        // and the outputs are (&lon, &lat), the reverse of the Reference fields.
        EXPECT_EQ(QLE_Common_Function_UpdateXY(float(r.lon), float(r.lat), &lon, &lat), 1);
        // Single precision: a few millionths of a degree near 120 degrees.
        EXPECT_NEAR(lon, r.gcjLon, 2e-5) << r.lat << "," << r.lon;
        EXPECT_NEAR(lat, r.gcjLat, 2e-5) << r.lat << "," << r.lon;
    }
    // The Beijing point moves about 540 m east and 150 m north.
    float lon = 0, lat = 0;
    // The expected shifts come from the Beijing reference row: 116.384047 - 116.377817 = 0.00623
    // degrees of longitude, and 39.913345 - 39.911954 = 0.00139 degrees of latitude.
    QLE_Common_Function_UpdateXY(116.377817f, 39.911954f, &lon, &lat);
    EXPECT_NEAR(lon - 116.377817f, 0.00623, 1e-4);
    EXPECT_NEAR(lat - 39.911954f, 0.00139, 1e-4);
}

// The points are given as (lon, lat). 71.9 lies just below the table's area_lon_min of 72.004,
// 56.0 lies above area_lat_max of 55.8271, and -39.9 lies below area_lat_min of 0.8293. The call
// still returns 1 because a table is loaded.
TEST_F(CommonFunction, PositionsOutsideChinaAreUnchanged)
{
    ASSERT_EQ(QLE_Common_Function_Initialize(kTable.c_str()), 1);
    const float points[][2] = {{2.3522f, 48.8566f},  {-74.006f, 40.7128f}, {139.6917f, 35.6895f},
                               {116.39f, -39.9f},    {71.9f, 39.9f},       {116.39f, 56.0f}};
    for (const auto &p : points) {
        float lon = 0, lat = 0;
        EXPECT_EQ(QLE_Common_Function_UpdateXY(p[0], p[1], &lon, &lat), 1);
        // Exact equality holds because points outside the area are copied through unchanged, not
        // run through any arithmetic.
        EXPECT_EQ(lon, p[0]);
        EXPECT_EQ(lat, p[1]);
    }
}

TEST_F(CommonFunction, WithoutATablePositionsAreUnchanged)
{
    float lon = 0, lat = 0;
    // With no table loaded, UpdateXY returns 0 and still writes the input position to the outputs.
    EXPECT_EQ(QLE_Common_Function_UpdateXY(116.39f, 39.9f, &lon, &lat), 0);
    EXPECT_EQ(lon, 116.39f);
    EXPECT_EQ(lat, 39.9f);

    // "missing.gft" is never written, so loading it fails and leaves no table.
    EXPECT_EQ(QLE_Common_Function_Initialize((m_dir / "missing.gft").c_str()), 0);
    EXPECT_EQ(QLE_Common_Function_UpdateXY(116.39f, 39.9f, &lon, &lat), 0);
    EXPECT_EQ(lon, 116.39f);
    // A null output pointer also gives 0.
    EXPECT_EQ(QLE_Common_Function_UpdateXY(116.39f, 39.9f, nullptr, &lat), 0);
}

// Loading a bad table after a good one returns 0 and leaves the good one unloaded, so positions
// pass through unchanged.
TEST_F(CommonFunction, AGarbledTableUnloadsThePreviousOne)
{
    ASSERT_EQ(QLE_Common_Function_Initialize(kTable.c_str()), 1);
    std::string text = ReadFile(kTable);
    // 21 is the length of "ellipsoid_a 6378245.0" (11 + 1 + 9), and the replacement has the same
    // length. If the text were absent, find would give npos and replace would throw
    // std::out_of_range.
    text.replace(text.find("ellipsoid_a 6378245.0"), 21, "ellipsoid_a 63x8245.0");
    EXPECT_EQ(QLE_Common_Function_Initialize(Write("bad.gft", text).c_str()), 0);
    float lon = 0, lat = 0;
    QLE_Common_Function_UpdateXY(116.39f, 39.9f, &lon, &lat);
    EXPECT_EQ(lon, 116.39f);
    EXPECT_EQ(lat, 39.9f);
    // Binary noise is refused too.
    EXPECT_EQ(QLE_Common_Function_Initialize(Write("noise.gft", std::string("\x00\xff\x10garbage", 10)).c_str()), 0);
}

TEST(Gcj02Table, InstalledTableParses)
{
    // The result tests as a bool and dereferences to the parameters, like an optional.
    const auto p = orx::mapfix::ParseGcj02Params(ReadFile(kTable));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->a, 6378245.0);
    // One ulp of a double near 0.0067 is 2^-60, about 8.7e-19, so 1e-18 allows roughly one unit of
    // rounding.
    EXPECT_NEAR(p->ee, 0.00669342162296594323, 1e-18);
    // The arguments 116.4, 39.9 follow UpdateXY's order, longitude before latitude.
    EXPECT_TRUE(orx::mapfix::InsideArea(*p, 116.4, 39.9));
}

TEST(Gcj02Table, BadTablesAreRefused)
{
    const std::string good = ReadFile(kTable);
    // A missing snippet is reported by EXPECT_NE, and the replace that follows then throws. The
    // lambda's return type is deduced as std::string, so each case gets its own copy.
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    const std::string cases[] = {
        "",
        replaced("format 1", "format 2"),
        replaced("format 1", "# no format"),
        replaced("area_lat_max 55.8271", ""),                         // missing key
        replaced("area_lat_max 55.8271", "area_lat_max 55.8271\narea_lat_max 56"), // repeated
        replaced("area_lat_max 55.8271", "area_lat_max 55.8271\nspeed 3"),         // unknown
        replaced("ellipsoid_ee 0.00669342162296594323", "ellipsoid_ee 1.5"),
        replaced("ellipsoid_a 6378245.0", "ellipsoid_a -1"),
        replaced("ellipsoid_a 6378245.0", "ellipsoid_a nan"),
        replaced("ellipsoid_a 6378245.0", "ellipsoid_a inf"),
        replaced("ellipsoid_a 6378245.0", "ellipsoid_a 6378245.0 metres"),
        replaced("area_lon_min 72.004", "area_lon_min 140"),          // empty box
        replaced("area_lat_min 0.8293", "area_lat_min -91"),
    };
    // On a failure the offending table text is printed.
    for (const std::string &text : cases) EXPECT_FALSE(orx::mapfix::ParseGcj02Params(text)) << text;
    // Windows line ends and indented comments are fine.
    std::string crlf;
    // Every "\n" becomes "\r\n".
    for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // An indented comment line is prepended to the CRLF text.
    EXPECT_TRUE(orx::mapfix::ParseGcj02Params("  # note\n" + crlf));
}

} // namespace
