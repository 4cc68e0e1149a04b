// orx: recordings from the command line.
#include "QUOLAN_Decoder.h"
#include "args.h"
#include "commands.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

// Help text shown by --help, -h and help, or with no command at all.
const char kHelp[] =
    "usage: orx COMMAND [ARGUMENTS]\n"
    "\n"
    "commands:\n"
    "  demo DIR [--days N] [--channels N] [--minutes N] [--per-day N] [--small] [--no-audio]\n"
    "           [--gaps FRAME:MS[,FRAME:MS...]] [--legacy]\n"
    "      write a demo recorder disk: date folders, per-channel recordings (normal and\n"
    "      alarm), \"index0.conf\". Defaults: 2 days, 4 channels, 1 minute, 3 periods a day.\n"
    "      --minutes takes fractions (0.1 is 6 seconds); --small makes every channel 352x288.\n"
    "      --gaps pauses every recording: picture FRAME (25 a second, from 0) and all that\n"
    "      follows it come MS milliseconds later. --legacy also writes every period as the\n"
    "      older recording kinds (.stm, .atm, .mad, .car, .m65; MPEG-4 pictures, 352x288).\n"
    "  info FILE [--json]\n"
    "      type, sub-type, channel, start and end, length, frame interval, stream\n"
    "      numbers and frame counts by tag of a recording (older recordings: their\n"
    "      channels, and times from the recorder's clock where the name has none).\n"
    "  frames FILE [--key-only] [--from SECONDS]\n"
    "      a header line, then one line per frame: tag, time stamp in microseconds,\n"
    "      payload size, key flag (tab-separated). Older recordings list their pictures,\n"
    "      each timed by its place in its channel times the frame interval.\n"
    "  play FILE --headless [--from SECONDS] [--until SECONDS]\n"
    "      play through the decoder library into a window without a screen: one line per\n"
    "      picture shown (ms since the start of play, frame time stamp in us, channel, the\n"
    "      frame's date and time), play-information messages as lines starting with '#'.\n"
    "  play DIR --headless [--at \"YYYY-MM-DD hh:mm:ss\"] [--speed N] [--channels LIST]\n"
    "           [--until SECONDS]\n"
    "      play a recording folder or disk, up to four channels in step: one line per\n"
    "      picture (ms since the start of play, frame time in us since 1970, channel 1-4, the\n"
    "      frame's date and time); play information as lines starting with '#'.\n"
    "  snapshot FILE --at SECONDS -o OUT.jpg|OUT.bmp [--channel N]\n"
    "      write the picture shown at that moment as a JPEG or a BMP.\n"
    "  index DIR [--list] [--grouped]\n"
    "      build \"index0.conf\" of a recording folder (a read-only one gets it in the cache\n"
    "      folder) and print a header line, then one line per channel file: start, end,\n"
    "      kind, channel, path (tab-separated). --list reads the folder's index without\n"
    "      building it; --grouped prints one line per recording period as applications\n"
    "      list them (start, end, kind, path of its first channel).\n"
    "  snapshot DIR --at \"YYYY-MM-DD hh:mm:ss\" -o OUT.jpg|OUT.bmp [--channel N]\n"
    "      write the picture channel N (1-4) of a recording folder shows at that moment.\n"
    "  convert FILE -o OUT.avi [--no-audio] [--rate N]\n"
    "      convert a recording (.asf, .sgf, .stm, .atm, .mad, .car, .m65) to AVI: one file\n"
    "      per channel, channel n > 1 as OUT_n.avi; prints the files written. --rate writes\n"
    "      N pictures a second (1-30) instead of the recording's rate.\n"
    "  gpx PATH -o OUT.gpx [--utc-offset +hh:mm]\n"
    "      the vehicle track of an ASF recording, or of every one in a folder and its\n"
    "      subfolders, as GPX 1.0: one track point per side-data record with a valid GPS\n"
    "      fix (a moment several channels recorded counts once), in time order, with its\n"
    "      time (the recorder's clock), course (degrees) and speed (m/s); the G-sensor\n"
    "      (orx:gsensor, g), gyro (orx:gyro, degrees) and signals (orx:signals) follow in\n"
    "      the namespace urn:orx:vehicle:1. Written under a temporary name, then renamed.\n"
    "      Recorders keep local time: --utc-offset says how far their clock runs ahead of\n"
    "      UTC (+08:00 for China, -05:00 for New York in winter) and the times are written\n"
    "      in UTC; without it they are the recorder's clock as it stands.\n"
    "  csv PATH -o OUT.csv [--utc-offset +hh:mm]\n"
    "      the same points as comma-separated values with a header line; columns:\n"
    "        time        YYYY-MM-DD hh:mm:ss.mmm, the recorder's clock (UTC with --utc-offset)\n"
    "        latitude    degrees, north positive (7 decimals)\n"
    "        longitude   degrees, east positive (7 decimals)\n"
    "        speed_kmh   km/h (records in mph converted)\n"
    "        course_deg  degrees clockwise from north\n"
    "        g_x         G-sensor X in g; empty without valid values (as g_y, g_z)\n"
    "        g_y         G-sensor Y in g\n"
    "        g_z         G-sensor Z in g\n"
    "        gyro_deg    gyro in degrees; empty when not valid\n"
    "        brake       1 braking, 0 not; empty without a signal block\n"
    "        turn        none, left, right or hazard; empty without a signal block\n"
    "  version\n"
    "      the decoder library's version.\n"
    "\n"
    "Exit status: 0 success, 1 missing or broken input, 2 wrong command line.\n";

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> words(argv + 1, argv + argc);
    // No arguments prints help to standard error and exits 2, the wrong-command-line status.
    if (words.empty()) {
        std::fputs(kHelp, stderr);
        return 2;
    }
    const std::string command = words.front();
    words.erase(words.begin());
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "--version" || command == "version") {
        std::printf("QUOLAN_Decoder %s\n", QL_GetDecoderSDKVersion());
        return 0;
    }
    // A --help or -h word anywhere after the command prints help instead of running it, so "orx
    // info --help" never opens a file.
    for (const std::string &w : words)
        if (w == "--help" || w == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
    try {
        if (command == "demo") return orx::DemoCommand(words);
        if (command == "info") return orx::InfoCommand(words);
        if (command == "frames") return orx::FramesCommand(words);
        // NamesFolder picks the folder variant or the single-file variant of play and snapshot
        // from the same words.
        if (command == "play") return orx::NamesFolder(words) ? orx::FolderPlayCommand(words) : orx::PlayCommand(words);
        if (command == "snapshot")
            return orx::NamesFolder(words) ? orx::FolderSnapshotCommand(words) : orx::SnapshotCommand(words);
        if (command == "index") return orx::IndexCommand(words);
        if (command == "convert") return orx::ConvertCommand(words);
        if (command == "gpx") return orx::GpxCommand(words);
        if (command == "csv") return orx::CsvCommand(words);
        throw orx::UsageError("unknown command \"" + command + "\" (orx --help lists them)");
    } catch (const orx::UsageError &e) {
        std::fprintf(stderr, "orx: %s\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orx: %s\n", e.what());
        return 1;
    }
}
