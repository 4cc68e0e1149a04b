// Fuzz target for the pure parsers of recordings: names and paths (dates, times,
// channels, older types), MediaFrame headers, "index0.conf" records and
// VehicleRecords. The first byte picks the parser.
#include "QUOLAN_Decoder.h"
#include "playback/IndexRecord.h"
#include "recording/FileType.h"
#include "recording/MediaFrame.h"
#include "recording/RecordingName.h"
#include "vehicle/vehicle_record.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1) return 0;
    // The first byte, taken modulo 4, picks the parser, and only the bytes after it reach that
    // parser; a value of 3 falls to the default branch for vehicle records.
    const uint8_t which = data[0] % 4;
    ++data;
    --size;
    switch (which) {
    case 0: {
        const std::string path(reinterpret_cast<const char *>(data), size);
        PlayTime start{};
        int channel = 0;
        StartFromPath(path, StoredStart{255, 255, 255, 255, 255, 255}, &start, &channel);
        // Whatever the path, StartFromPath must leave the channel in 1..4 and the year in
        // 1970..2036; any other result aborts so the fuzzer reports the input.
        if (channel < 1 || channel > 4 || start.year < 1970 || start.year > 2036) std::abort();
        const FileClass fc = ClassifyFileName(path, kSubTypeDefault, false);
        NameTimes times{};
        // Channels -1 to 4, including the out-of-range -1 and 0, are each tried with all three
        // layouts, each writing into the same times.
        for (int ch = -1; ch <= 4; ++ch)
            for (NameLayout layout : {NameLayout::A, NameLayout::B, NameLayout::C}) ParseOldName(path, layout, ch, &times);
        (void)fc;
        PlayTime end{};
        int32_t interval = 0;
        QL_AnalyFileRate(path.c_str(), &start, &end, &interval);
        RecordingKind(PathFileName(path));
        break;
    }
    case 1: {
        MediaFrameHeader h;
        // A header that parses must report a length of at least 8; a smaller one aborts.
        if (ReadMediaFrameHeader(data, size, &h) && h.length < 8) std::abort();
        break;
    }
    case 2: {
        IndexRecord r;
        if (ParseIndexRecord(data, size, &r)) {
            // A parsed path or name longer than its fixed field aborts.
            if (r.path.size() > kIndexPathField || r.name.size() > kIndexNameField) std::abort();
            IsLiveIndexRecord(r);
        }
        break;
    }
    default: {
        vehicle::VehicleRecord r;
        if (vehicle::ParseVehicleRecord(data, size, &r)) {
            // The record size implied by the low four flag bits must not exceed the bytes the
            // parser was given.
            if (vehicle::VehicleRecordSize(r.flags & 0xF) > size) std::abort();
            // The parsed record is packed into a buffer of the largest record size.
            uint8_t packed[vehicle::kMaxRecordSize];
            vehicle::PackVehicleRecord(r, packed, sizeof packed);
        }
        break;
    }
    }
    return 0;
}
