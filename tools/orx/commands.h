// The commands of orx. Each returns the exit status; a wrong command line throws
// UsageError, unusable input std::runtime_error.
#ifndef ORX_TOOL_COMMANDS_H
#define ORX_TOOL_COMMANDS_H

#include <string>
#include <vector>

namespace orx {

int DemoCommand(const std::vector<std::string> &args);
int InfoCommand(const std::vector<std::string> &args);
int FramesCommand(const std::vector<std::string> &args);
int PlayCommand(const std::vector<std::string> &args);
int SnapshotCommand(const std::vector<std::string> &args);
int ConvertCommand(const std::vector<std::string> &args);
int IndexCommand(const std::vector<std::string> &args);
// The vehicle track of a recording or folder.
int GpxCommand(const std::vector<std::string> &args);
int CsvCommand(const std::vector<std::string> &args);
// play on a folder or disk: the multi-file engine.
bool NamesFolder(const std::vector<std::string> &args);
int FolderPlayCommand(const std::vector<std::string> &args);
int FolderSnapshotCommand(const std::vector<std::string> &args);

} // namespace orx

#endif
