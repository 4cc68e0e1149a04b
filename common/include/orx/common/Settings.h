// The keys of the configuration file ORX_Player.xml, their defaults and the
// values derived from them, for the player and the client.
//
// Reading never fails: a missing or malformed file gives every default.
// Writes change one key, save the file atomically, and do nothing when the file
// cannot be opened or the key's parent element is missing.
#ifndef ORX_COMMON_SETTINGS_H
#define ORX_COMMON_SETTINGS_H

#include "orx/common/Xml.h"

#include <cstdint>
#include <string>

namespace orx {

inline constexpr const char kConfigFileName[] = "ORX_Player.xml";

inline constexpr const char kKeyLocal[] = "system//local";
inline constexpr const char kKeyParameter[] = "system//Parameter";
inline constexpr const char kKeyLanguageFileName[] = "system//local//LanguageFileName";
inline constexpr const char kKeyPath[] = "system//local//Path";
inline constexpr const char kKeyBackupPath[] = "system//local//BackupPath";
inline constexpr const char kKeyDefaultWindowNum[] = "system//Parameter//DefaultWindowNum";
inline constexpr const char kKeyMapType[] = "system//Parameter//MapType";
inline constexpr const char kKeySupportSuffix[] = "system//Parameter//SupportSuffix";
inline constexpr const char kKeySupportFileNameLen[] = "system//Parameter//SupportFileNameLen";
inline constexpr const char kKeyFindDirLevel[] = "system//Parameter//FindDirLevel";
inline constexpr const char kKeySpeedUnit[] = "system//Parameter//SpeedUnit";
inline constexpr const char kKeyTearImage[] = "system//Parameter//bIsTearImage";
inline constexpr const char kKeyKeepLastFrame[] = "system//Parameter//bIsKeepLastFrame";
inline constexpr const char kKeySkipFrameThreshold[] = "system//Parameter//SkipFrameThreshold";
inline constexpr const char kKeyConvertFileFrameRate[] = "system//Parameter//ConvertFileFrameRate";

inline constexpr int kMapGoogle = 1;
inline constexpr int kMapBaidu = 2;

// The two bytes handed to QL_SetDecoderParameter.
struct DecoderParameterBlock {
    uint8_t bIsKeepLastFrame;   // 0 or 1
    uint8_t SkipFrameThreshold; // low byte of the setting
};
static_assert(sizeof(DecoderParameterBlock) == 2, "two bytes, no padding");

DecoderParameterBlock MakeDecoderParameterBlock(bool keepLastFrame, int skipFrameThreshold);
// DefaultWindowNum 3 selects the layout value 9, every other value 4.
int LayoutValueFor(int defaultWindowNum);
// MapType 1 or 2 stands; any other value is 1 (Google).
int MapTypeFor(int mapType);

struct PlayerSettings {
    bool HasLanguageFileName = false;
    std::string LanguageFileName;
    std::string Path;
    std::string BackupPath;
    int DefaultWindowNum = 4;
    int MapType = kMapGoogle; // already mapped to 1 or 2
    std::string SupportSuffix;
    std::string SupportFileNameLen;
    int FindDirLevel = 1;
    int SpeedUnit = 0;
    bool bIsTearImage = true;
    bool bIsKeepLastFrame = true;
    int SkipFrameThreshold = 2;

    int LayoutValue() const { return LayoutValueFor(DefaultWindowNum); }
    bool UsesAlternativeSpeedUnit() const { return SpeedUnit == 1; }
    DecoderParameterBlock ParameterBlock() const { return MakeDecoderParameterBlock(bIsKeepLastFrame, SkipFrameThreshold); }
};

struct ClientSettings {
    bool HasLanguageFileName = false;
    std::string LanguageFileName;
    std::string Path;
    int SkipFrameThreshold = 2;
    bool bIsKeepLastFrame = true;
    bool bIsTearImage = true;
    int ConvertFileFrameRate = 0;

    DecoderParameterBlock ParameterBlock() const { return MakeDecoderParameterBlock(bIsKeepLastFrame, SkipFrameThreshold); }
};

// From an opened document (one that failed to open gives the defaults).
PlayerSettings ReadPlayerSettings(const XmlExtern &config);
ClientSettings ReadClientSettings(const XmlExtern &config);
// From a file; a missing or malformed file gives the defaults.
PlayerSettings LoadPlayerSettings(const std::string &configFile);
ClientSettings LoadClientSettings(const std::string &configFile);

// Opens the file, finds `keyPath` or creates element `keyName` under
// `parentPath`, sets its text and saves. False when nothing was written.
bool WriteSetting(const std::string &configFile, const std::string &keyPath, const std::string &parentPath,
                  const std::string &keyName, const std::string &value);

bool WritePath(const std::string &configFile, const std::string &path);
bool WriteBackupPath(const std::string &configFile, const std::string &path);
bool WriteDefaultWindowNum(const std::string &configFile, int windowNum);
// Sets MapType only when its element exists; the file is saved in either case.
bool WriteMapType(const std::string &configFile, int mapType);

} // namespace orx

#endif
