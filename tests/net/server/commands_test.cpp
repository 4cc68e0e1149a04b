// Commands that are one exchange, codes the device returns, local saving of a
// live stream, and the session settings.
#include <fstream>
#include <iterator>

#include "NetFixture.h"
#include "RawPeer.h"
#include "protocol/Commands.h"
#include "protocol/RegistrationRecord.h"

using namespace nettest;

namespace {

// A missing or unreadable file gives an empty vector.
std::vector<uint8_t> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Byte search for text anywhere in bytes, with no terminator needed.
bool Contains(const std::vector<uint8_t> &bytes, const std::string &text)
{
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

} // namespace

TEST_F(NetTest, ControlCommandsAndStreamsToOtherAddresses)
{
    devsim::SimDevice &d = Device(Options("ECMD1"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ECMD1", 0, 0, 0, 0, 0);
    ControlParams params{{7, 0x11223344, 0x55667788, 0x99AABBCC}};
    // Command 3 should reach the device as master-control sub-command 0x72 (command 1 arrives as
    // 0x70 in the next test). The three words after the first element of params are the control
    // words.
    ASSERT_EQ(QLN_SendCtrlCommond(h, 3, &params), QLN_OK);
    qln::Command c;
    ASSERT_TRUE(d.WaitCommand(qln::kMasterControl, 0x72, 1000, &c));
    EXPECT_EQ(c.controlWords[0], 0x11223344u);
    EXPECT_EQ(c.controlWords[1], 0x55667788u);
    EXPECT_EQ(c.controlWords[2], 0x99AABBCCu);

    // Asks the device to stream channel 2 to another address. The device receives the address,
    // port, channel and stream parameter unchanged.
    ASSERT_EQ(QLN_StartAVOther(h, "10.1.2.3", 6500, 2, 0x1234), QLN_OK);
    ASSERT_TRUE(d.WaitCommand(qln::kMasterStream, qln::kSubOpenStream, 1000, &c));
    EXPECT_EQ(c.address, "10.1.2.3");
    EXPECT_EQ(c.port, 6500);
    EXPECT_EQ(c.channel, 2);
    EXPECT_EQ(c.streamParameter, 0x1234);
    // An address with only three parts is refused.
    EXPECT_EQ(QLN_StartAVOther(h, "10.1.2", 6500, 2, 0), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_StopAVOther(h, 2), QLN_OK);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, DeviceCodesPassThrough)
{
    devsim::SimDevice &d = Device(Options("ECMD2"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ECMD2", 0, 0, 0, 0, 0);
    // The device answers the next open-stream command with this code instead of success, and the
    // library hands it back to the caller unchanged.
    d.ForceAnswer(qln::kMasterStream, qln::kSubOpenStream, 0xC0000305);
    EXPECT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), 0xC0000305u);
    // the refused start left the channel and the session as they were
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_E_BUSY);
    d.ForceAnswer(qln::kMasterControl, 0x70, 0xC0000399);
    ControlParams params{};
    EXPECT_EQ(QLN_SendCtrlCommond(h, 1, &params), 0xC0000399u);
    // the forced answers are used up: the next start runs
    ASSERT_EQ(QLN_StartRealAV(h, 0, 3, nullptr, 0, 0, 0, 0), QLN_OK);
    EXPECT_EQ(QLN_StopRealAV(h, 3, 1), QLN_OK);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, LocalSavingNativeAndPayloadOnly)
{
    devsim::SimDevice &d = Device(Options("ESAVE1"));
    (void)d;
    QLN_HDEVICE h = QLN_Open_DeviceEx("ESAVE1", 0, 0, 0, 0, 0);
    // Both output files sit beside the demo disk directory, named by the pid.
    const std::string native = DemoDisk() + "/../orx-net-save-native-" + std::to_string(::getpid());
    const std::string bare = DemoDisk() + "/../orx-net-save-bare-" + std::to_string(::getpid());
    // Saving needs a running stream on that channel.
    EXPECT_EQ(QLN_SaveRealData(h, 0, native.c_str(), 0), QLN_E_NO_STREAM);
    ASSERT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), QLN_OK);
    ASSERT_EQ(QLN_StartRealAV(h, 0, 1, nullptr, 0, 0, 0, 0), QLN_OK);
    // Empty and 600-character paths fail the argument check, and a missing directory fails at
    // open. None of the three leaves the channel saving, as the next stop shows.
    EXPECT_EQ(QLN_SaveRealData(h, 0, "", 0), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_SaveRealData(h, 0, std::string(600, 'x').c_str(), 0), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_SaveRealData(h, 0, "/nonexistent-folder/x", 0), QLN_E_FILE_OPEN);
    EXPECT_EQ(QLN_StopSaveRealData(h, 0), QLN_E_NOT_SAVING);
    ASSERT_EQ(QLN_SaveRealData(h, 0, native.c_str(), 0), QLN_OK);
    // A second save on a channel that is already saving is refused.
    EXPECT_EQ(QLN_SaveRealData(h, 0, native.c_str(), 0), QLN_E_ALREADY_SAVING);
    // The last argument picks the format: 0 is native on channel 0, 1 is payload-only on channel
    // 1.
    ASSERT_EQ(QLN_SaveRealData(h, 1, bare.c_str(), 1), QLN_OK);
    // Waits up to 10 s until each file holds more than 20000 bytes.
    EXPECT_TRUE(Eventually([&] { return ReadAll(native).size() > 20000 && ReadAll(bare).size() > 20000; }, 10000));
    EXPECT_EQ(QLN_StopSaveRealData(h, 0), QLN_OK);
    EXPECT_EQ(QLN_StopSaveRealData(h, 1), QLN_OK);
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_OK);
    EXPECT_EQ(QLN_StopRealAV(h, 1, 1), QLN_OK);

    const auto saved = ReadAll(native);
    // The first 512 bytes hold a file header, and the checks below read fixed offsets in it.
    ASSERT_GT(saved.size(), 512u);
    EXPECT_EQ(saved[76], 0x00);
    EXPECT_EQ(saved[77], 0x44);
    EXPECT_EQ(std::string(saved.begin() + 80, saved.begin() + 92), "KQXWQ0007_1_");
    EXPECT_GE(saved[37], 24); // year - 2000
    // native: the chunks as received, heads included
    EXPECT_TRUE(Contains(std::vector<uint8_t>(saved.begin() + 512, saved.end()), "01dc"));
    // payload-only: bare payloads, so no chunk head is left in the file
    const auto payloads = ReadAll(bare);
    EXPECT_FALSE(Contains(payloads, "01dc"));
    std::filesystem::remove(native);
    std::filesystem::remove(bare);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, SessionCapAndUncheckedLinkAddress)
{
    qln::WireContext &context = qln::WireContext::Get();
    // Both options are changed between a stop and a restart of the listener.
    ASSERT_EQ(QLN_StopListen(), QLN_OK);
    const size_t existing = context.registry.Count();
    // One session more than the registry already holds, so ECAP1 takes the last place.
    ASSERT_EQ(QLN_SetOption("MaxSessions", std::to_string(existing + 1).c_str()), QLN_OK);
    ASSERT_EQ(QLN_SetOption("CheckLinkAddress", "0"), QLN_OK);
    ASSERT_EQ(QLN_StartListen("127.0.0.1", 0), QLN_OK);
    // The restarted listener has a new port, and Options reads port, so it is updated before any
    // device starts.
    port = context.server.Port();

    devsim::SimDevice &device = Device(Options("ECAP1"));
    devsim::SimDevice over(Options("ECAP2"));
    over.Start();
    // ECAP2 is over the cap and gets no state report within 500 ms.
    EXPECT_FALSE(events.Wait("ECAP2", QLN_EVENT_STATE, 500));
    over.Stop();
    // Opening an unknown ID also needs a session, so it fails at the cap too.
    EXPECT_EQ(QLN_Open_DeviceEx("ECAP3", 0, 0, 0, 0, 0), nullptr);

    // with the address check off, a live link from another address is taken
    QLN_HDEVICE h = QLN_Open_DeviceEx("ECAP1", 0, 0, 0, 0, 0);
    ASSERT_NE(h, nullptr);
    // QLN_StartRealAV waits for the live link, so it runs on its own thread while the test plays
    // that link by hand.
    std::thread starter([&] { EXPECT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), QLN_OK); });
    ASSERT_TRUE(device.WaitCommand(qln::kMasterStream, qln::kSubOpenStream, 3000)); // the stream is awaited
    devsim::Socket link = devsim::Socket::Connect("127.0.0.1", port, "127.0.0.2");
    const auto reg = qln::EncodeRegistration(qln::DeviceKind::Recorder, "ECAP1", 9000, qln::kLinkLive, 0);
    ASSERT_TRUE(link.SendAll(reg.data(), reg.size()));
    starter.join();
    // The link is still open after 200 ms, which shows it was taken.
    EXPECT_FALSE(devsim::ClosedByPeer(link, 200));
    QLN_StopRealAV(h, 0, 1);
    QLN_Close_DeviceEx(h);

    ASSERT_EQ(QLN_StopListen(), QLN_OK);
    // Restores the values the other tests run with, since the context is process-wide.
    ASSERT_EQ(QLN_SetOption("MaxSessions", "10000"), QLN_OK);
    ASSERT_EQ(QLN_SetOption("CheckLinkAddress", "1"), QLN_OK);
    ASSERT_EQ(QLN_StartListen("127.0.0.1", 0), QLN_OK);
}

TEST_F(NetTest, SecondCommandLinkReplacesTheFirst)
{
    devsim::SimDevice &first = Device(Options("EDUP1"));
    // A second command link for the same ID from a raw peer
    devsim::Socket second = devsim::Socket::Connect("127.0.0.1", port);
    // The same ID registers a command link from a raw socket.
    const auto reg = qln::EncodeRegistration(qln::DeviceKind::Recorder, "EDUP1", 9001, qln::kLinkCommand, 4);
    ASSERT_TRUE(second.SendAll(reg.data(), reg.size()));
    // Two state reports: the first device coming online, then the second registration.
    ASSERT_TRUE(Eventually([&] { return events.Count("EDUP1", QLN_EVENT_STATE) >= 2; }, 2000));
    // commands now go to the second link
    QLN_HDEVICE h = QLN_Open_DeviceEx("EDUP1", 0, 0, 0, 0, 0);
    // QLN_SendCtrlCommond waits for an answer that the raw peer never sends, so it runs on a
    // thread, and the join relies on the call returning without one.
    std::thread sender([&] {
        ControlParams params{};
        QLN_SendCtrlCommond(h, 1, &params);
    });
    uint8_t head[12];
    EXPECT_TRUE(second.ReadExact(head, sizeof head, 3000));
    // Byte 6 of the 12-byte head holds the master code.
    EXPECT_EQ(head[6], qln::kMasterControl);
    sender.join();
    // Nothing reached the replaced first link.
    EXPECT_EQ(first.Commands().size(), 0u);
    // the first closing does not take the device offline
    first.CloseCommandLink();
    // Gives the library time to handle the closed link before checking that no offline report
    // arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ListenEvent offline;
    EXPECT_FALSE(events.Wait("EDUP1", QLN_EVENT_STATE, 200, &offline,
                             [](const ListenEvent &e) { return e.state.online == 0; }));
    QLN_Close_DeviceEx(h);
}
