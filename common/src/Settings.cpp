/*
 * Maps between the configuration XML and the setting structs. The Read functions take each key
 * with a fallback that is used when the key is absent. The Load functions open a file and read it,
 * so a file that fails to open yields all fallbacks. Each Write function opens the file, changes
 * one element's text and saves the whole document back.
 */
#include "orx/common/Settings.h"

namespace orx {

DecoderParameterBlock MakeDecoderParameterBlock(bool keepLastFrame, int skipFrameThreshold)
{
    // Only the low 8 bits of the threshold are kept: 258 gives 2, and -1 gives 255.
    return DecoderParameterBlock{static_cast<uint8_t>(keepLastFrame ? 1 : 0),
                                 static_cast<uint8_t>(static_cast<unsigned>(skipFrameThreshold) & 0xFFu)};
}

// 3 windows map to 9; every other count maps to 4.
int LayoutValueFor(int defaultWindowNum) { return defaultWindowNum == 3 ? 9 : 4; }

// Any type other than kMapBaidu, unknown numbers included, becomes kMapGoogle.
int MapTypeFor(int mapType) { return mapType == kMapBaidu ? kMapBaidu : kMapGoogle; }

PlayerSettings ReadPlayerSettings(const XmlExtern &config)
{
    PlayerSettings s;
    // Strings stay empty when their key is absent; only the language name records whether it was
    // found.
    s.HasLanguageFileName = config.GetString(kKeyLanguageFileName, s.LanguageFileName);
    config.GetString(kKeyPath, s.Path);
    config.GetString(kKeyBackupPath, s.BackupPath);
    s.DefaultWindowNum = config.GetInt(kKeyDefaultWindowNum, 4);
    s.MapType = MapTypeFor(config.GetInt(kKeyMapType, kMapGoogle));
    config.GetString(kKeySupportSuffix, s.SupportSuffix);
    config.GetString(kKeySupportFileNameLen, s.SupportFileNameLen);
    s.FindDirLevel = config.GetInt(kKeyFindDirLevel, 1);
    s.SpeedUnit = config.GetInt(kKeySpeedUnit, 0);
    // Any nonzero number turns a flag on, and an absent flag defaults to on.
    s.bIsTearImage = config.GetInt(kKeyTearImage, 1) != 0;
    s.bIsKeepLastFrame = config.GetInt(kKeyKeepLastFrame, 1) != 0;
    s.SkipFrameThreshold = config.GetInt(kKeySkipFrameThreshold, 2);
    return s;
}

ClientSettings ReadClientSettings(const XmlExtern &config)
{
    ClientSettings s;
    s.HasLanguageFileName = config.GetString(kKeyLanguageFileName, s.LanguageFileName);
    config.GetString(kKeyPath, s.Path);
    s.SkipFrameThreshold = config.GetInt(kKeySkipFrameThreshold, 2);
    s.bIsKeepLastFrame = config.GetInt(kKeyKeepLastFrame, 1) != 0;
    s.bIsTearImage = config.GetInt(kKeyTearImage, 1) != 0;
    s.ConvertFileFrameRate = config.GetInt(kKeyConvertFileFrameRate, 0);
    return s;
}

PlayerSettings LoadPlayerSettings(const std::string &configFile)
{
    XmlExtern config;
    config.Open(configFile);
    return ReadPlayerSettings(config);
}

ClientSettings LoadClientSettings(const std::string &configFile)
{
    XmlExtern config;
    config.Open(configFile);
    return ReadClientSettings(config);
}

bool WriteSetting(const std::string &configFile, const std::string &keyPath, const std::string &parentPath,
                  const std::string &keyName, const std::string &value)
{
    CXml doc;
    if (!doc.Open(configFile)) return false;
    XmlNode node = doc.SelectSingleNode(keyPath);
    // A missing element is created under parentPath with the name keyName; when the parent is
    // missing too, nothing is written and false is returned.
    if (!node) {
        XmlNode parent = doc.SelectSingleNode(parentPath);
        if (!parent) return false;
        node = doc.AppendChild(parent, doc.CreateElement(keyName));
        if (!node) return false;
    }
    // Save is reached only when the text was set, so a failed set leaves the file untouched.
    return CXml::SetNodeText(node, value) && doc.Save();
}

bool WritePath(const std::string &configFile, const std::string &path)
{
    return WriteSetting(configFile, kKeyPath, kKeyLocal, "Path", path);
}

bool WriteBackupPath(const std::string &configFile, const std::string &path)
{
    return WriteSetting(configFile, kKeyBackupPath, kKeyLocal, "BackupPath", path);
}

bool WriteDefaultWindowNum(const std::string &configFile, int windowNum)
{
    return WriteSetting(configFile, kKeyDefaultWindowNum, kKeyParameter, "DefaultWindowNum", std::to_string(windowNum));
}

bool WriteMapType(const std::string &configFile, int mapType)
{
    CXml doc;
    if (!doc.Open(configFile)) return false;
    XmlNode node = doc.SelectSingleNode(kKeyMapType);
    // Only an existing element is updated; without one, the document is saved unchanged and the
    // result is Save's.
    if (node) CXml::SetNodeText(node, std::to_string(mapType));
    return doc.Save();
}

} // namespace orx
