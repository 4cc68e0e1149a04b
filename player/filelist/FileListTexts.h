// Texts of the file list, its filters, the alarm-type dialog and backup: the
// language pack's where it has them, these otherwise.
#ifndef ORX_PLAYER_FILELIST_FILELISTTEXTS_H
#define ORX_PLAYER_FILELIST_FILELISTTEXTS_H

#include <array>
#include <string>

namespace orx {
class CLanguageX;
}

namespace orx::player {

// The pack's text `number`, or `fallback` without a pack or without that text.
// Safe from any thread between pack loads (CLanguageX::LoadText only reads).
std::string PackText(const orx::CLanguageX *language, int number, const std::string &fallback);

// The six list headings in column order: year, month, day, start, end, type.
std::array<std::string, 6> ListHeadings(const orx::CLanguageX *language);

// The type text shown for a recording of text number `number` (133, 138 or an alarm type).
std::string TypeText(const orx::CLanguageX *language, int number);

// Backup reports and chooser titles; shown as they stand.
inline constexpr const char kBackupNothingSelected[] = "List box no files are selected, please select at least one file";
inline constexpr const char kBackupNoHandle[] = "Decode library handle to get failed!";
inline constexpr const char kBackupOneFileTitle[] = "one files is selected";
inline constexpr const char kBackupFilesTitleFormat[] = "%d files is selected";
inline constexpr const char kBackupSucceeded[] = "Backup success!";
inline constexpr const char kBackupFailed[] = "Backup failed, unknown error!";

} // namespace orx::player

#endif
