/*
 * Turns the side-data frames of ASF recordings into time-stamped track points and writes them as
 * GPX 1.0 or CSV text. ReadTrack gathers points from one recording, or from a sorted walk of a
 * folder, through ReadRecording, which keeps only records with a valid fix. It then orders them by
 * time and keeps one point per moment. TrackGpx and TrackCsv share the helpers that format time,
 * speed and turn signals, and WriteFileAtomically puts the finished text in place through a
 * renamed temporary file.
 */
#include "track_export.h"


#include "recording/CQLAsfFile.h"
#include "recording/MediaFrame.h"
#include "recording/PlayTime.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <unistd.h>

namespace orx {
namespace {

namespace fs = std::filesystem;

// Only the last extension counts and case is ignored, so "trip.ASF" matches and "trip.asf.bak"
// does not.
bool IsAsfName(const fs::path &p)
{
    std::string ext = p.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext == ".asf";
}

// Appends the points of one ASF recording; false when it cannot be opened.
bool ReadRecording(const std::string &path, std::vector<TrackPoint> &points)
{
    CQLAsfFile reader;
    int channels = 4;
    if (!reader.Open(path.c_str(), &channels, nullptr)) return false;
    PlayTime start{}, end{};
    reader.GetTimeRange(&start, &end, nullptr);
    // Frame stamps are relative to the start, which is known only to the second. A start of
    // 1,700,000,000 s and a frame stamp of 2,500,000 µs give a point at 1,700,000,002,500,000 µs.
    const int64_t startUs = PlayTimeToSeconds(start) * 1000000;
    std::vector<uint8_t> buffer(CQLAsfFile::kWorkBufferSize);
    int length = 0;
    for (;;) {
        const int r = reader.ReadFrame(buffer.data(), buffer.size(), &length);
        // A result of 0 ends the recording. Any result other than 1 skips that read and goes on.
        if (r == 0) break;
        if (r != 1) continue;
        MediaFrameHeader h;
        if (!ReadMediaFrameHeader(buffer.data(), size_t(length), &h) || h.tag != kFrameSideData) continue;
        TrackPoint p;
        // The record starts after the 16-byte frame header. Its size is the smaller of what the
        // header claims and what was read.
        const size_t payload = std::min(h.payloadSize(), size_t(length) - 16);
        if (!vehicle::ParseVehicleRecord(buffer.data() + 16, payload, &p.record) || !HasValidFix(p.record)) continue;
        p.timeUs = startUs + h.timestampUs;
        points.push_back(p);
    }
    // True once the file opens, even when no frame held a usable fix.
    return true;
}

std::string FormatTime(int64_t timeUs, bool iso)
{
    // Seconds are floored rather than truncated, so milliseconds stay in 0..999 before 1970:
    // -1,500 µs gives -1 s and 998 ms, shown as 1969-12-31 23:59:59.998.
    const int64_t seconds = timeUs >= 0 ? timeUs / 1000000 : (timeUs - 999999) / 1000000;
    const int ms = int((timeUs - seconds * 1000000) / 1000);
    const time_t t = time_t(seconds);
    struct tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, iso ? "%04d-%02d-%02dT%02d:%02d:%02d.%03d" : "%04d-%02d-%02d %02d:%02d:%02d.%03d",
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, ms);
    return text;
}

double SpeedKmh(const vehicle::Gps &gps)
{
    // Speed is held in hundredths of its unit, and a non-zero unit means mph: 5000 is 50 mph,
    // 80.47 km/h.
    const double speed = gps.speed / 100.0;
    return gps.speedUnit != 0 ? speed * 1.609344 : speed;
}

const char *TurnName(uint8_t turn)
{
    // Any other value, kTurnNone included, is shown as none.
    switch (turn) {
    case vehicle::kTurnLeft: return "left";
    case vehicle::kTurnRight: return "right";
    case vehicle::kTurnHazard: return "hazard";
    default: return "none";
    }
}

std::string XmlEscape(const std::string &text)
{
    std::string out;
    // Bytes from 0x80 up pass unchanged, so UTF-8 names survive. Newlines and the other control
    // bytes except tab are dropped.
    for (unsigned char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control characters are not allowed in XML 1.0 text.
            if (c >= 0x20 || c == '\t') out += char(c);
            break;
        }
    }
    return out;
}

std::string Printf(const char *format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

bool HasValidFix(const vehicle::VehicleRecord &r)
{
    return (r.flags & vehicle::kFlagGps) && r.gps.fix == 'A' && (r.gps.northSouth == 'N' || r.gps.northSouth == 'S') &&
           (r.gps.eastWest == 'E' || r.gps.eastWest == 'W');
}

bool ParseUtcOffset(const std::string &text, int64_t *offsetUs)
{
    // A sign is required, then one or two hour digits, then optionally two minute digits with or
    // without a colon. "+5:30" gives 330 minutes, 19,800,000,000 µs.
    static const std::regex form(R"(([+-])(\d{1,2})(?::?(\d{2}))?)");
    std::smatch m;
    if (!std::regex_match(text, m, form)) return false;
    const int hours = std::stoi(m[2].str());
    const int minutes = m[3].matched ? std::stoi(m[3].str()) : 0;
    // "+14:30" fails here: 870 minutes exceed the 840 of 14 hours.
    if (minutes > 59 || hours * 60 + minutes > 14 * 60) return false;
    const int64_t us = (int64_t(hours) * 60 + minutes) * 60 * 1000000;
    *offsetUs = m[1] == "-" ? -us : us;
    return true;
}

std::vector<TrackPoint> ReadTrack(const std::string &path)
{
    std::error_code ec;
    // The error_code form keeps a missing or unreadable path from throwing filesystem_error. It is
    // reported as missing.
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw std::runtime_error("cannot read " + path + ": no such file or folder");
    std::vector<TrackPoint> points;
    if (!fs::is_directory(status)) {
        if (!IsAsfName(path) || !ReadRecording(path, points))
            throw std::runtime_error("cannot read " + path + ": not a recording with vehicle data (.asf)");
    } else {
        std::vector<std::string> files;
        // Folders that deny access are skipped. Any other error ends the walk, and the files
        // already found are still read.
        for (fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec))
            if (it->is_regular_file(ec) && IsAsfName(it->path())) files.push_back(it->path().string());
        // Sorting by path fixes the reading order, which the stable sort below keeps among points
        // of equal time.
        std::sort(files.begin(), files.end());
        int readable = 0;
        for (const std::string &file : files)
            if (ReadRecording(file, points)) ++readable;
        // Only recordings that fail to open are left out of the count. A folder of recordings
        // without any fix therefore yields an empty track, not an error.
        if (readable == 0) throw std::runtime_error("cannot read " + path + ": no recordings in it");
    }
    // The channels of one period carry the same side data: each moment once.
    std::stable_sort(points.begin(), points.end(),
                     [](const TrackPoint &a, const TrackPoint &b) { return a.timeUs < b.timeUs; });
    // After the sort, all points of one moment are adjacent. unique keeps the first of them, from
    // the file earliest in path order.
    points.erase(std::unique(points.begin(), points.end(),
                             [](const TrackPoint &a, const TrackPoint &b) { return a.timeUs == b.timeUs; }),
                 points.end());
    return points;
}

// Speed goes out in metres per second (36 km/h is 10.000) and course in degrees. Sensor blocks
// become orx-namespace elements only when their flag is set.
std::string TrackGpx(const std::vector<TrackPoint> &points, const std::string &name)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<gpx version=\"1.0\" creator=\"orx\" xmlns=\"http://www.topografix.com/GPX/1/0\" "
                      "xmlns:orx=\"urn:orx:vehicle:1\">\n";
    out += "<trk>\n<name>" + XmlEscape(name) + "</name>\n<trkseg>\n";
    for (const TrackPoint &p : points) {
        const vehicle::VehicleRecord &r = p.record;
        out += "<trkpt lat=\"" + Printf("%.7f", vehicle::GpsLatitude(r.gps)) + "\" lon=\"" +
               Printf("%.7f", vehicle::GpsLongitude(r.gps)) + "\">";
        out += "<time>" + FormatTime(p.timeUs, true) + "Z</time>";
        out += "<course>" + Printf("%.2f", r.gps.course / 100.0) + "</course>";
        out += "<speed>" + Printf("%.3f", SpeedKmh(r.gps) / 3.6) + "</speed>";
        // A scale of 0 means the values are not valid, and the check also guards the division.
        if ((r.flags & vehicle::kFlagGSensor) && r.gsensor.scale != 0)
            out += "<orx:gsensor x=\"" + Printf("%.3f", double(r.gsensor.x) / r.gsensor.scale) + "\" y=\"" +
                   Printf("%.3f", double(r.gsensor.y) / r.gsensor.scale) + "\" z=\"" +
                   Printf("%.3f", double(r.gsensor.z) / r.gsensor.scale) + "\"/>";
        // Gyro values centre on 128, and 128 units are 80 degrees: 192 gives 64 × 80 / 128 =
        // 40.00.
        if ((r.flags & vehicle::kFlagGyro) && r.gyro.valid)
            out += "<orx:gyro>" + Printf("%.2f", (r.gyro.value - 128) * 80.0 / 128.0) + "</orx:gyro>";
        if (r.flags & vehicle::kFlagSignal)
            out += std::string("<orx:signals brake=\"") + (r.signals.brake ? "1" : "0") + "\" turn=\"" +
                   TurnName(r.signals.turn) + "\"/>";
        out += "</trkpt>\n";
    }
    out += "</trkseg>\n</trk>\n</gpx>\n";
    return out;
}

std::string TrackCsv(const std::vector<TrackPoint> &points)
{
    // Every row has eleven fields, and an absent block leaves its fields empty so the columns line
    // up. Speed stays in km/h here, unlike the GPX output.
    std::string out = "time,latitude,longitude,speed_kmh,course_deg,g_x,g_y,g_z,gyro_deg,brake,turn\n";
    for (const TrackPoint &p : points) {
        const vehicle::VehicleRecord &r = p.record;
        out += FormatTime(p.timeUs, false) + ",";
        out += Printf("%.7f", vehicle::GpsLatitude(r.gps)) + "," + Printf("%.7f", vehicle::GpsLongitude(r.gps)) + ",";
        out += Printf("%.2f", SpeedKmh(r.gps)) + "," + Printf("%.2f", r.gps.course / 100.0) + ",";
        if ((r.flags & vehicle::kFlagGSensor) && r.gsensor.scale != 0)
            out += Printf("%.3f", double(r.gsensor.x) / r.gsensor.scale) + "," +
                   Printf("%.3f", double(r.gsensor.y) / r.gsensor.scale) + "," +
                   Printf("%.3f", double(r.gsensor.z) / r.gsensor.scale) + ",";
        else
            out += ",,,";
        if ((r.flags & vehicle::kFlagGyro) && r.gyro.valid) out += Printf("%.2f", (r.gyro.value - 128) * 80.0 / 128.0);
        out += ",";
        if (r.flags & vehicle::kFlagSignal) out += std::string(r.signals.brake ? "1" : "0") + "," + TurnName(r.signals.turn);
        else
            out += ",";
        out += "\n";
    }
    return out;
}

void WriteFileAtomically(const std::string &path, const std::string &text)
{
    // The temporary file is ".NAME.XXXXXX" in the target's own folder, so the final rename stays
    // on one file system.
    const fs::path target(path);
    std::string temp = (target.parent_path().empty() ? fs::path(".") : target.parent_path()) /
                       ("." + target.filename().string() + ".XXXXXX");
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    size_t done = 0;
    bool ok = true;
    // A partial write goes on from where it stopped, and EINTR retries. A write returning 0 counts
    // as failure.
    while (ok && done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    const int savedErrno = errno;
    ok = ok && ::fsync(fd) == 0;
    // close runs even after a failure, so the descriptor is released, and its result still counts.
    ok = (::close(fd) == 0) && ok;
    // The new file is readable as a normal file would be (mkstemp makes it 0600).
    if (ok) {
        // umask can only be read by setting it, so it is set to 0 and restored at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::chmod(temp.c_str(), 0666 & ~mask);
    }
    // On any failure the temporary file is removed and path keeps its old content.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = ok ? errno : savedErrno;
        ::unlink(temp.c_str());
        // An errno of 0 would give no reason, so EIO is reported instead.
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(err ? err : EIO));
    }
}

} // namespace orx
