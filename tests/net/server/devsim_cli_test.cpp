// The orx-devsim tool as a user runs it from a shell against a listening library.
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "NetFixture.h"
#include "SimDisk.h"

using namespace nettest;

namespace {

int RunDevsim(const std::string &arguments)
{
    const std::string command = std::string("'") + ORX_DEVSIM + "' " + arguments + " >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

} // namespace

TEST_F(NetTest, DevsimToolRegistersDevicesAndMisbehaves)
{
    const std::string server = "--server 127.0.0.1:" + std::to_string(port);
    std::thread tool([&] { EXPECT_EQ(RunDevsim(server + " --id ECLI --load 3 --alarm c:5 --duration 2"), 0); });
    for (const char *id : {"ECLI0", "ECLI1", "ECLI2"}) {
        EXPECT_TRUE(events.Wait(id, QLN_EVENT_STATE, 5000)) << id;
        ListenEvent alarm;
        EXPECT_TRUE(events.Wait(id, QLN_EVENT_ALARM, 5000, &alarm)) << id;
        EXPECT_EQ(alarm.alarm, 5u);
    }
    tool.join();
    EXPECT_EQ(RunDevsim(server + " --misbehave garbage --count 5 --duration 0"), 0);
    EXPECT_EQ(RunDevsim(server + " --misbehave nonsense"), 2);
    EXPECT_EQ(RunDevsim("--id X"), 2);
    EXPECT_EQ(RunDevsim("--server 127.0.0.1:1 --id X --duration 0"), 1); // nothing listens there
}

TEST_F(NetTest, DevsimToolLosesLinksAndFilesOnRequest)
{
    // a disk of its own: the tool deletes what it plays
    const std::filesystem::path disk = std::filesystem::path(DemoDisk()).parent_path() /
                                       ("orx-net-cli-disk-" + std::to_string(::getpid()));
    std::filesystem::remove_all(disk);
    std::filesystem::copy(DemoDisk(), disk, std::filesystem::copy_options::recursive);
    const auto files = devsim::SimDisk(disk.string()).Files();
    ASSERT_GE(files.size(), 2u);
    const std::vector<uint8_t> original = [&] {
        std::ifstream in(files[1].path, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();

    const std::string server = "--server 127.0.0.1:" + std::to_string(port);
    std::thread tool([&] {
        // heartbeats well inside the tests' silence limit (3 x 300 ms)
        EXPECT_EQ(RunDevsim(server + " --id ECLIX --heartbeat-ms 100 --disk '" + disk.string() +
                            "' --drop-media-after 500 --delete-on-playback --cut-downloads " +
                            std::to_string(original.size() * 2 / 3) + " --duration 9"),
                  0);
    });
    EXPECT_TRUE(events.Wait("ECLIX", QLN_EVENT_STATE, 5000));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ECLIX", 0, 0, 0, 0, 0);

    // the download is cut two thirds in and still arrives whole
    RecordFileEntry download{};
    std::strncpy(download.name, files[1].name.c_str(), sizeof download.name - 1);
    download.size = static_cast<uint32_t>(original.size());
    const std::string local = disk.string() + ".download";
    std::filesystem::remove(local);
    EXPECT_EQ(QLN_StartRemoteDownLoad(h, &download, 0, 0, local.c_str(), 0, 0), QLN_OK);
    EXPECT_TRUE(Eventually([&] {
        std::error_code e;
        return std::filesystem::file_size(local, e) == original.size();
    }, 8000));
    EXPECT_EQ(QLN_StopRemoteDownLoad(h, &download, 0, 1), QLN_OK);
    {
        std::ifstream in(local, std::ios::binary);
        EXPECT_EQ(std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
                  original);
    }

    // the played file is deleted and its link lost: the restart reports it gone (on
    // another channel: restarts of one channel are 10 s apart)
    RecordFileEntry played{};
    std::strncpy(played.name, files[0].name.c_str(), sizeof played.name - 1);
    EXPECT_EQ(QLN_StartRemotePlayBack(h, &played, 0, 1, nullptr, 0, 0, 0, 0), QLN_OK);
    ListenEvent gone;
    EXPECT_TRUE(events.Wait("ECLIX", QLN_EVENT_FILE_GONE, 8000, &gone));
    EXPECT_STREQ(gone.entry.name, played.name);
    QLN_StopRemotePlayBack(h, nullptr, 1, 1);
    QLN_Close_DeviceEx(h);
    tool.join();
    std::filesystem::remove(local);
    std::filesystem::remove_all(disk);
}
