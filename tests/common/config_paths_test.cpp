// Where the configuration and the installed data are found.
#include "orx/common/ConfigPaths.h"

#include "orx/common/Settings.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sys/stat.h>

namespace orx {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Sets an environment variable for one test and restores it afterwards.
class EnvOverride {
public:
    // Saves the previous value before changing it, so overrides of one name nested in scopes
    // unwind in reverse order. A null value unsets the variable instead of setting it empty.
    EnvOverride(const char *name, const char *value) : m_name(name)
    {
        if (const char *old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvOverride()
    {
        // Restores the exact prior state: a variable that was unset before is unset again, not
        // left as an empty string.
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // Copying is blocked so that each saved value is restored exactly once.
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    // Only the name is kept, not the value; the tests pass string literals, which outlive the
    // object.
    const char *m_name;
    std::optional<std::string> m_old;
};

TEST(ConfigPaths, ConfigFolderFollowsTheXdgRules)
{
    // ORX_CONFIG_DIR is cleared first because the final check shows it takes precedence over
    // XDG_CONFIG_HOME and HOME.
    EnvOverride noOverride("ORX_CONFIG_DIR", nullptr);
    {
        EnvOverride xdg("XDG_CONFIG_HOME", "/x/config");
        EXPECT_EQ(ConfigDir(), "/x/config/ORX/");
        EXPECT_EQ(ConfigFilePath(), "/x/config/ORX/ORX_Player.xml");
    }
    {
        EnvOverride xdg("XDG_CONFIG_HOME", "relative/config"); // ignored
        EnvOverride home("HOME", "/home/someone");
        EXPECT_EQ(ConfigDir(), "/home/someone/.config/ORX/");
    }
    {
        EnvOverride xdg("XDG_CONFIG_HOME", nullptr);
        // The trailing slash in HOME must not double: "/home/other/" gives
        // "/home/other/.config/ORX/".
        EnvOverride home("HOME", "/home/other/");
        EXPECT_EQ(ConfigDir(), "/home/other/.config/ORX/");
    }
    // Constructed last, so it is destroyed first; noOverride then restores whatever the
    // environment held before the test.
    EnvOverride over("ORX_CONFIG_DIR", "/tmp/orx-test-config");
    EXPECT_EQ(ConfigDir(), "/tmp/orx-test-config/");
}

TEST(ConfigPaths, DataFolderOverrideAndBuildTreeFallback)
{
    {
        // With no override the data folder must be found from the build tree, where the English
        // pack and the default configuration must exist.
        EnvOverride none("ORX_DATA_DIR", nullptr);
        std::string data = DataDir();
        ASSERT_FALSE(data.empty());
        EXPECT_TRUE(std::filesystem::exists(LanguageDir() + "zq-lang-en.xml")) << data;
        EXPECT_TRUE(std::filesystem::exists(DefaultConfigFilePath()));
    }
    TempDir dir;
    // Only lang is created; the PictureDir expectation shows the path is formed even though no
    // Picture folder exists.
    std::filesystem::create_directories(dir.file("lang"));
    EnvOverride data("ORX_DATA_DIR", dir.path().string().c_str());
    EXPECT_EQ(DataDir(), dir.path().string() + "/");
    EXPECT_EQ(LanguageDir(), dir.path().string() + "/lang/");
    EXPECT_EQ(PictureDir(), dir.path().string() + "/Picture/");
}

TEST(ConfigPaths, FirstStartCopiesTheDefaultAndLaterStartsKeepTheUsersFile)
{
    TempDir dir;
    // Two levels that do not exist yet, so EnsureConfigFile must create the parent folders as
    // well.
    std::string configDir = dir.file("deeper/ORX");
    EnvOverride over("ORX_CONFIG_DIR", configDir.c_str());
    EnvOverride data("ORX_DATA_DIR", test::ResourcePath("").c_str());
    std::string file = EnsureConfigFile();
    ASSERT_EQ(file, configDir + "/ORX_Player.xml");
    EXPECT_EQ(ReadFile(file), ReadFile(test::ResourcePath("config/ORX_Player.xml")));
    // Zero-initialised so the mode check reads nothing stale if stat fails.
    struct stat st {};
    ASSERT_EQ(::stat(configDir.c_str(), &st), 0);
    // Masking with 0777 drops the file type bits; the created folder must be readable and writable
    // by its owner only.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The file is edited first, so the second EnsureConfigFile must keep the user's version rather
    // than copy the default over it.
    ASSERT_TRUE(WritePath(file, "/media/disk/"));
    std::string changed = ReadFile(file);
    EXPECT_EQ(EnsureConfigFile(), file);
    EXPECT_EQ(ReadFile(file), changed);
    EXPECT_EQ(LoadPlayerSettings(file).Path, "/media/disk/");
}

TEST(ConfigPaths, UnusableConfigFolderGivesNoFile)
{
    TempDir dir;
    // A regular file sits where the configuration folder's parent should be, so creating the
    // folder must fail.
    WriteFile(dir.file("blocker"), "a file where the folder should be");
    EnvOverride over("ORX_CONFIG_DIR", dir.file("blocker/ORX").c_str());
    EnvOverride data("ORX_DATA_DIR", test::ResourcePath("").c_str());
    EXPECT_EQ(EnsureConfigFile(), "");
    // The failed attempt must not replace or remove the blocking file.
    EXPECT_EQ(ReadFile(dir.file("blocker")), "a file where the folder should be");
}

} // namespace
} // namespace orx
