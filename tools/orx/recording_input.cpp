/*
 * Helpers shared by the orx commands open a recording for reading, open an older recording's
 * content from that reader, and format play times and frame tags as text. OpenRecording fills the
 * reader first; OpenOlderContent then takes the file name, type and sub-type from it. Failures are
 * thrown as std::runtime_error, which main turns into exit status 1.
 */
#include "recording_input.h"

#include "recording/FileType.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace orx {

void OpenRecording(CQLAsfFile &reader, const std::string &path)
{
    namespace fs = std::filesystem;
    // The error_code form turns an unreadable or missing path into the "no such file" message
    // instead of a filesystem exception.
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) throw std::runtime_error("cannot open " + path + ": no such file");
    if (fs::is_directory(status)) throw std::runtime_error("cannot open " + path + ": it is a folder");
    const FileClass fc = ClassifyFileName(path, kSubTypeDefault, false);
    // Names the classifier knows are opened for information only. Any other name gets a full Open
    // with four channels.
    const int ok = fc.known ? reader.OpenForInfo(path.c_str(), 0) : [&] {
        int channels = 4;
        return reader.Open(path.c_str(), &channels, nullptr);
    }();
    if (!ok) throw std::runtime_error("cannot open " + path + ": not a readable recording");
}

void OpenOlderContent(const CQLAsfFile &reader, ql::LegacyRecording &content)
{
    std::string why;
    if (!content.Open(reader.GetFileName(), reader.GetFileType(), reader.GetSubType(), &why))
        throw std::runtime_error("cannot read " + std::string(reader.GetFileName()) + ": " + why);
}

std::string FormatPlayTime(const PlayTime &t)
{
    char text[64];
    // Any negative date field prints as "unknown date" followed by the time.
    if (t.year < 0 || t.month < 0 || t.day < 0)
        std::snprintf(text, sizeof text, "unknown date %02d:%02d:%02d", t.hour, t.minute, t.second);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year < 100 ? t.year + 2000 : t.year,
                      t.month, t.day, t.hour, t.minute, t.second);
    return text;
}

std::string TagName(FrameType tag)
{
    if (tag == kFrameUnknown) return "none";
    // Four characters and the terminator.
    char name[5];
    FrameTypeName(tag, name);
    return name;
}

} // namespace orx
