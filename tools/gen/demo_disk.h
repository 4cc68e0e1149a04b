// A recorder disk for demonstrations and tests: one folder per day, each recording
// period written as one file per channel with the recorder's names (normal, alarm,
// alarm with a type), and "index0.conf" listing them with the recorder's "/sd/" paths.
#ifndef ORX_GEN_DEMO_DISK_H
#define ORX_GEN_DEMO_DISK_H

#include "gen/recording_writer.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace recgen {

struct DemoDiskOptions {
    int days = 2;
    int channels = 4;          // 1-4
    double minutes = 1;        // length of each recording period
    int periodsPerDay = 3;     // recording periods a day (normal, alarm, typed alarm in turn)
    int firstYear = 2024, firstMonth = 5, firstDay = 12;
    bool smallPictures = false; // every channel 352x288 (else channels 1 and 2 are 704x576)
    bool largePictures = false; // every channel 704x576 (wins over smallPictures)
    bool audio = true;
    bool sideData = true;
    std::vector<RecordingGap> gaps; // the same pauses in every recording
    bool legacy = false;        // also the older kinds of every period (".stm", ".atm", ".mad", ".car", ".m65")
};

struct DemoFile {
    std::string path;      // on this machine
    std::string diskPath;  // as the recorder writes it ("/sd/YYYY-MM-DD/F...")
    int channel = 1;
    int kind = 1;          // 1 normal, 2 alarm, or the alarm type
    int64_t startUnixSeconds = 0;
    int width = 0, height = 0;
    bool legacy = false;   // an older recording kind, not listed in "index0.conf"
};

// The recorder's file name of a recording start (hh:mm:ss), channel and kind:
// 17 characters for kind 1 and 2, 19 with the two-digit alarm type otherwise.
std::string RecordingFileName(int hour, int minute, int second, int channel, int kind);

// Writes the disk under root. With options.legacy, every period also gets one file
// of each older kind in its day folder (".stm" and ".atm" channel 1, ".mad", ".car"
// and ".m65" all channels), listed after the ASF files.
// Writes the disk under root (created when missing). progress, when given, is called
// after each file. Throws std::runtime_error on failure.
std::vector<DemoFile> WriteDemoDisk(const std::string &root, const DemoDiskOptions &options,
                                    const std::function<void(const DemoFile &)> &progress = {});

} // namespace recgen

#endif
