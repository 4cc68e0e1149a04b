// orx gpx / orx csv: the vehicle track of the demo disk, read back by an
// independent GPX reader (gpsbabel) and checked against the recordings' own
// side-data records; bad input leaves the output as it was.
#include "OrxRun.h"

#include "gen/demo_disk.h"
#include "recording/CQLAsfFile.h"
#include "recording/MediaFrame.h"
#include "recording/PlayTime.h"
#include "vehicle/vehicle_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>

namespace fs = std::filesystem;
using orxtest::quote;
using orxtest::runOrx;
using orxtest::slurp;

namespace {

// Fixes compare by timeUs alone, so a std::set keeps one fix per microsecond, and a second record
// at the same moment is dropped even if its position differs.
struct Fix {
    int64_t timeUs;
    double lat, lon;
    bool operator<(const Fix &o) const { return timeUs < o.timeUs; }
};

// The valid-fix records of the recordings, each moment once.
std::set<Fix> ValidFixes(const std::vector<std::string> &files)
{
    std::set<Fix> fixes;
    for (const std::string &file : files) {
        CQLAsfFile reader;
        int channels = 4;
        // Open returns 1 on success; a file that does not open adds no fixes and raises no error.
        if (reader.Open(file.c_str(), &channels, nullptr) != 1) continue;
        PlayTime start{}, end{};
        // The start time turns each frame's timestamp into an absolute time, so fixes from several
        // files sort into one timeline.
        reader.GetTimeRange(&start, &end, nullptr);
        std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
        int length = 0;
        while (reader.ReadFrame(buffer.data(), buffer.size(), &length) == 1) {
            MediaFrameHeader h;
            // Only side-data frames are parsed; their record starts 16 bytes into the frame, after
            // the media frame header.
            if (!ReadMediaFrameHeader(buffer.data(), size_t(length), &h) || h.tag != kFrameSideData) continue;
            vehicle::VehicleRecord r;
            if (!vehicle::ParseVehicleRecord(buffer.data() + 16, h.payloadSize(), &r)) continue;
            // A record counts only if it carries a GPS block whose fix is 'A'.
            if (!(r.flags & vehicle::kFlagGps) || r.gps.fix != 'A') continue;
            // For example, a start of 100 s and a frame at 40000 us give 100 * 1000000 + 40000 =
            // 100040000 us.
            fixes.insert({PlayTimeToSeconds(start) * 1000000 + h.timestampUs, vehicle::GpsLatitude(r.gps),
                          vehicle::GpsLongitude(r.gps)});
        }
    }
    return fixes;
}

// Empty lines are dropped, which includes the empty piece after a trailing newline.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// getline drops an empty last field, so one is added back for a line ending in a comma: "a,b,"
// gives "a", "b" and "". An empty line gives no fields.
std::vector<std::string> Split(const std::string &line)
{
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ',')) fields.push_back(field);
    if (!line.empty() && line.back() == ',') fields.push_back("");
    return fields;
}

// The demo disk is written once for the whole suite, under a temp folder named by process id. The
// members are static pointers, created in SetUpTestSuite and freed in TearDownTestSuite.
class OrxTrack : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new fs::path(fs::temp_directory_path() / ("orx_track_" + std::to_string(::getpid())));
        // Anything left in that folder by an earlier run is removed before the disk is written.
        fs::remove_all(*s_dir);
        fs::create_directories(*s_dir / "disk");
        // One day, two channels, 0.2 minutes (12 s) per recording, two periods, small pictures and
        // no sound keep the disk quick to generate.
        recgen::DemoDiskOptions o;
        o.days = 1;
        o.channels = 2;
        o.minutes = 0.2;
        o.periodsPerDay = 2;
        o.smallPictures = true;
        o.audio = false;
        s_files = new std::vector<std::string>;
        // s_files keeps the recording paths in the order WriteDemoDisk returns them; the
        // single-file tests use the first one.
        for (const recgen::DemoFile &f : recgen::WriteDemoDisk((*s_dir / "disk").string(), o))
            s_files->push_back(f.path);
    }
    static void TearDownTestSuite()
    {
        fs::remove_all(*s_dir);
        delete s_dir;
        delete s_files;
    }
    static fs::path *s_dir;
    static std::vector<std::string> *s_files;
};
fs::path *OrxTrack::s_dir = nullptr;
std::vector<std::string> *OrxTrack::s_files = nullptr;

TEST_F(OrxTrack, GpxOfTheDemoDiskReadsBackInAnIndependentReader)
{
    const fs::path out = *s_dir / "disk.gpx";
    const auto r = runOrx(*s_dir, "gpx " + quote((*s_dir / "disk").string()) + " -o " + quote(out.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<Fix> fixes = ValidFixes(*s_files);
    // More than 20 distinct fixes are required, so the comparisons below cover a real track.
    ASSERT_GT(fixes.size(), 20u);
    // The count that orx reports must equal the number of distinct valid fixes, so records with
    // the same moment are written once.
    EXPECT_EQ(r.out, std::to_string(fixes.size()) + " points written to " + out.string() + "\n");
    // No temporary file is left beside it.
    for (const auto &entry : fs::directory_iterator(*s_dir))
        EXPECT_EQ(entry.path().filename().string().find(".disk.gpx"), std::string::npos);

    // Well-formed XML, and gpsbabel reads one point per valid record.
    EXPECT_EQ(std::system(("xmllint --noout " + quote(out.string())).c_str()), 0);
    const fs::path back = *s_dir / "back.csv";
    // gpsbabel reads the GPX tracks (-t) and writes them back as unicsv. Its stderr goes to a file
    // that is shown if it fails.
    ASSERT_EQ(std::system(("gpsbabel -t -i gpx -f " + quote(out.string()) + " -o unicsv -F " + quote(back.string()) +
                           " 2>" + quote((*s_dir / "babel.err").string()))
                              .c_str()),
              0)
        << slurp(*s_dir / "babel.err");
    const std::vector<std::string> rows = Lines(slurp(back));
    // One header row is expected, plus one row per fix.
    ASSERT_EQ(rows.size(), fixes.size() + 1) << rows.front();
    // Header "No,Latitude,Longitude,..." then the points in time order.
    const std::vector<std::string> header = Split(rows[0]);
    // column returns header.size() for a name that is not there, which the two ASSERT_LT checks
    // catch.
    const auto column = [&](const std::string &name) {
        return size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const size_t lat = column("Latitude"), lon = column("Longitude");
    ASSERT_LT(lat, header.size());
    ASSERT_LT(lon, header.size());
    size_t i = 1;
    // The set iterates in time order, so row i must hold the i-th fix by time, to within 1e-6
    // degrees.
    for (const Fix &f : fixes) {
        const std::vector<std::string> fields = Split(rows[i++]);
        ASSERT_GT(fields.size(), std::max(lat, lon));
        EXPECT_NEAR(std::stod(fields[lat]), f.lat, 1e-6);
        EXPECT_NEAR(std::stod(fields[lon]), f.lon, 1e-6);
    }
}

TEST_F(OrxTrack, CsvOfOneRecordingHasTheDocumentedColumns)
{
    const std::string file = s_files->front();
    const fs::path out = *s_dir / "one.csv";
    const auto r = runOrx(*s_dir, "csv " + quote(file) + " -o " + quote(out.string()));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::set<Fix> fixes = ValidFixes({file});
    const std::vector<std::string> rows = Lines(slurp(out));
    ASSERT_EQ(rows.size(), fixes.size() + 1);
    // The CSV header must match exactly, column names and order included.
    EXPECT_EQ(rows[0], "time,latitude,longitude,speed_kmh,course_deg,g_x,g_y,g_z,gyro_deg,brake,turn");
    const auto help = runOrx(*s_dir, "--help");
    // Each column name must appear in the --help text indented by two spaces, so the columns stay
    // documented.
    for (const std::string &name : Split(rows[0])) EXPECT_NE(help.out.find("  " + name), std::string::npos) << name;
    auto fix = fixes.begin();
    // The rows and the fixes are walked together, both in time order.
    for (size_t i = 1; i < rows.size(); ++i, ++fix) {
        const std::vector<std::string> f = Split(rows[i]);
        ASSERT_EQ(f.size(), 11u) << rows[i];
        EXPECT_EQ(f[0].size(), 23u); // YYYY-MM-DD hh:mm:ss.mmm
        EXPECT_NEAR(std::stod(f[1]), fix->lat, 1e-6);
        EXPECT_NEAR(std::stod(f[2]), fix->lon, 1e-6);
        const double speed = std::stod(f[3]), course = std::stod(f[4]);
        // The speed and course bounds match those that route_test checks on the generated drive.
        EXPECT_TRUE(speed >= 0 && speed <= 60.0) << speed;
        EXPECT_TRUE(course >= 0 && course < 360) << course;
        EXPECT_TRUE(f[9] == "0" || f[9] == "1");
        EXPECT_TRUE(f[10] == "none" || f[10] == "left" || f[10] == "right" || f[10] == "hazard") << f[10];
    }
}

// Recorders keep local time; with --utc-offset every time is moved to UTC.
TEST_F(OrxTrack, UtcOffsetMovesEveryTimeToUtc)
{
    const std::string file = s_files->front();
    // times runs one format and returns every timestamp as seconds since the epoch read as UTC. In
    // gpx it looks for <time> tags; in csv it looks for a newline followed by '2', which finds
    // rows starting with a year and skips the header.
    const auto times = [&](const std::string &format, const std::string &offset) {
        const fs::path out = *s_dir / ("offset." + format);
        const auto r = runOrx(*s_dir, format + " " + quote(file) + " -o " + quote(out.string()) + offset);
        EXPECT_EQ(r.status, 0) << r.err;
        std::vector<int64_t> seconds;
        const std::string text = slurp(out);
        // If any timestamp fails to parse, the result is an empty vector, which the size checks in
        // the loop below then reject.
        for (size_t at = 0; (at = text.find(format == "gpx" ? "<time>" : "\n2", at)) != std::string::npos; ++at) {
            struct tm tm {};
            // The start skips the 6-character tag or the newline, and the 19 characters read are
            // the date and time down to whole seconds.
            const size_t from = at + (format == "gpx" ? 6 : 1);
            if (!strptime(text.substr(from, 19).c_str(), format == "gpx" ? "%Y-%m-%dT%H:%M:%S" : "%Y-%m-%d %H:%M:%S", &tm))
                return std::vector<int64_t>{};
            seconds.push_back(timegm(&tm));
        }
        return seconds;
    };
    // shift is the offset in seconds: +0530 is 5 * 3600 + 1800 = 19800, and -05:00 is -18000, so
    // its UTC times come out five hours later than local.
    const struct {
        std::string format, offset;
        int64_t shift; // seconds subtracted
    } cases[] = {{"csv", "+08:00", 8 * 3600}, {"csv", "+0530", 5 * 3600 + 1800},
                 {"gpx", "-05:00", -5 * 3600}, {"gpx", "+14", 14 * 3600}, {"gpx", "+00:00", 0}};
    for (const auto &c : cases) {
        const std::vector<int64_t> local = times(c.format, "");
        const std::vector<int64_t> utc = times(c.format, " --utc-offset " + c.offset);
        ASSERT_GT(local.size(), 20u) << c.format;
        ASSERT_EQ(utc.size(), local.size()) << c.offset;
        // Every time must move by the same amount, with nothing dropped or reordered.
        for (size_t i = 0; i < local.size(); ++i) ASSERT_EQ(utc[i], local[i] - c.shift) << c.offset << " #" << i;
    }
}

TEST_F(OrxTrack, BadInputIsRefusedAndTheOutputKept)
{
    const fs::path out = *s_dir / "kept.gpx";
    // The output file is filled with "previous" first, so every refused case can be checked for
    // leaving it untouched.
    std::ofstream(out) << "previous";
    const fs::path notRecording = *s_dir / "notes.asf";
    std::ofstream(notRecording) << "not a recording";
    fs::create_directories(*s_dir / "empty");
    const struct {
        std::string args;
        int status;
        std::string message;
    } cases[] = {
        {"gpx " + quote((*s_dir / "missing").string()) + " -o " + quote(out.string()), 1, "no such file"},
        {"gpx " + quote(notRecording.string()) + " -o " + quote(out.string()), 1, "not a recording"},
        {"csv " + quote((*s_dir / "empty").string()) + " -o " + quote(out.string()), 1, "no recordings"},
        {"gpx " + quote(s_files->front()), 2, "-o"},
        {"csv", 2, "needs one PATH"},
        {"csv " + quote(s_files->front()) + " -o " + quote(out.string()) + " --utc-offset 8", 2, "--utc-offset"},
        {"csv " + quote(s_files->front()) + " -o " + quote(out.string()) + " --utc-offset +15:00", 2, "--utc-offset"},
        {"gpx " + quote(s_files->front()) + " -o " + quote(out.string()) + " --utc-offset +08:60", 2, "--utc-offset"},
        {"gpx " + quote(s_files->front()) + " -o " + quote(out.string()) + " --utc-offset", 2, "--utc-offset"},
    };
    for (const auto &c : cases) {
        const auto r = runOrx(*s_dir, c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(slurp(out), "previous");
    }
    // A folder that does not exist for the output: a clear error, nothing left.
    const auto r = runOrx(*s_dir, "gpx " + quote(s_files->front()) + " -o " + quote((*s_dir / "no/such/x.gpx").string()));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos) << r.err;
}

} // namespace
