// Where the configuration and the installed data live.
//
// The configuration folder is the user's: $ORX_CONFIG_DIR when set (tests),
// else $XDG_CONFIG_HOME/ORX, else ~/.config/ORX. Both applications share the
// ORX_Player.xml there, created on first start from the installed default.
//
// The data folder holds lang/ (language packs), config/ (defaults) and
// Picture/ (the generated skin pictures). It is
// the first of: $ORX_DATA_DIR, the installed data folder, ../share/orx beside
// the running executable, the source tree's resources/ (build tree runs).
#ifndef ORX_COMMON_CONFIGPATHS_H
#define ORX_COMMON_CONFIGPATHS_H

#include <string>

namespace orx {

// Folder paths end in '/'. Empty when no folder can be determined.
std::string ConfigDir();
std::string DataDir();
std::string LanguageDir(); // DataDir() + "lang/"
std::string PictureDir();  // DataDir() + "Picture/": the skin pictures

// ConfigDir() + ORX_Player.xml.
std::string ConfigFilePath();
// The installed default configuration file.
std::string DefaultConfigFilePath();

// Makes sure the user's configuration file exists: creates the folder (private
// to the user) and copies the default there when the file is missing. An
// existing file is never touched. Returns the file's path, or empty when it
// could not be made.
std::string EnsureConfigFile();

} // namespace orx

#endif
