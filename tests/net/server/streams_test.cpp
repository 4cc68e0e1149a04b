// Live view, record search, remote playback and download against the
// simulated recorder, with the reconnects that restore a dropped link.
#include <fstream>
#include <iterator>

#include "NetFixture.h"
#include "RawPeer.h"
#include "protocol/Commands.h"
#include "protocol/RegistrationRecord.h"
#include "ql/headless_window.h"

using namespace nettest;

namespace {

// Returns the whole file as bytes. A file that cannot be opened yields an empty vector, because
// the first iterator already equals the end iterator.
std::vector<uint8_t> ReadAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

RecordFileEntry Entry(const devsim::DiskFile &f)
{
    RecordFileEntry e{};
    // The entry is zero-filled and strncpy copies at most size - 1 bytes, so the name stays
    // terminated and a long name is cut short.
    std::strncpy(e.name, f.name.c_str(), sizeof e.name - 1);
    // The size is narrowed to 32 bits to fit the entry field.
    e.size = static_cast<uint32_t>(f.size);
    return e;
}

// This state is shared between the download callback and the test thread, and lock guards every
// field. values keeps each reported present count in the order it was reported.
struct Progress {
    std::mutex lock;
    QLN_HDEVICE device = nullptr;
    uint32_t total = 0, present = 0;
    std::vector<uint32_t> values;
};

// Stores the latest device, total and present count, and appends present so the test can check the
// whole history.
void OnProgress(QLN_HDEVICE device, void *user, uint32_t total, uint32_t present)
{
    auto *p = static_cast<Progress *>(user);
    std::lock_guard<std::mutex> guard(p->lock);
    p->device = device;
    p->total = total;
    p->present = present;
    p->values.push_back(present);
}

} // namespace

TEST_F(NetTest, LiveOnFourChannelsShowsPicturesAndSideData)
{
    ASSERT_FALSE(DemoDisk().empty());
    struct Seen {
        std::atomic<int> side{0};
    } seen;
    // The callback counts every non-empty side-data delivery on any channel.
    QLN_SetBFrameCallBack(&seen, [](void *user, const uint8_t *, uint32_t length, int32_t) {
        if (length)
            ++static_cast<Seen *>(user)->side;
    });
    devsim::SimDevice &d = Device(Options("ELIVE1"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ELIVE1", 0, 0, 0, 0, 0);
    ASSERT_NE(h, nullptr);
    std::vector<std::unique_ptr<ql::HeadlessWindow>> windows;
    for (int c = 0; c < 4; ++c) {
        windows.push_back(std::make_unique<ql::HeadlessWindow>(352, 288));
        ASSERT_EQ(QLN_StartRealAV(h, 0, c, windows.back()->handle(), 0, 0, 0, 0), QLN_OK) << c;
    }
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(windows[c]->wait_for_presents(3, 10000)) << "channel " << c;
    EXPECT_TRUE(Eventually([&] { return seen.side > 0; }, 5000));
    // sound of a channel with a decoder; none without one
    EXPECT_EQ(QLN_OpenStreamSound(h, 2), QLN_OK);
    EXPECT_EQ(QLN_SetStreamVolume(h, 2, 0x80008000u), QLN_OK);
    EXPECT_EQ(QLN_CloseStreamSound(h, 2), QLN_OK);
    // a second start of a running channel is refused
    EXPECT_EQ(QLN_StartRealAV(h, 0, 1, windows[1]->handle(), 0, 0, 0, 0), QLN_E_DECODER_ALREADY_OPEN);
    // playback and download are refused while live runs
    RecordFileEntry e{};
    std::strcpy(e.name, "x.asf");
    EXPECT_EQ(QLN_StartRemotePlayBack(h, &e, 0, 0, nullptr, 0, 0, 0, 0), QLN_E_BUSY);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(QLN_StopRealAV(h, c, 1), QLN_OK) << c;
    // Stopping live sends a close-stream command to the device.
    EXPECT_TRUE(d.WaitCommand(qln::kMasterStream, qln::kSubCloseStream, 2000));
    EXPECT_TRUE(Eventually([&] { return d.RunningStreams() == 0; }, 3000));
    // Channel 0 is already stopped, so a second stop returns QLN_E_BUSY.
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_E_BUSY);
    QLN_SetBFrameCallBack(nullptr, nullptr);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, LiveStartCarriesTheCommandLinkAddressAndPort)
{
    devsim::SimDevice &d = Device(Options("ELIVE2"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ELIVE2", 0, 0, 0, 0, 0);
    // With a null window, live starts without any display.
    ASSERT_EQ(QLN_StartRealAV(h, 0, 2, nullptr, 0, 0, 0, 0), QLN_OK);
    qln::Command c;
    ASSERT_TRUE(d.WaitCommand(qln::kMasterStream, qln::kSubOpenStream, 1000, &c));
    EXPECT_EQ(c.address, "127.0.0.1");
    // The open command tells the device to connect back to the command-link address and the
    // server's listen port.
    EXPECT_EQ(c.port, port);
    EXPECT_EQ(c.channel, 2);
    EXPECT_EQ(c.streamParameter, 0xFFFF);
    EXPECT_EQ(QLN_StopRealAV(h, 2, 1), QLN_OK);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, MediaLinkWithoutStreamIsRefusedAndClosedOnTheDevice)
{
    devsim::SimDevice &d = Device(Options("ELIVE3"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ELIVE3", 0, 0, 0, 0, 0);
    ASSERT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), QLN_OK);
    devsim::Socket bad = devsim::Misbehave(devsim::Misbehaviour::BadChannel, "127.0.0.1", port, "ELIVE3");
    // Only channel 0 is started, so the out-of-range channel 4 is refused.
    EXPECT_TRUE(devsim::ClosedByPeer(bad, 2000)); // channel 4
    devsim::Socket link = devsim::Socket::Connect("127.0.0.1", port);
    // Channel 3 is in range but not started, so its live link is refused as well.
    const auto reg = qln::EncodeRegistration(qln::DeviceKind::Recorder, "ELIVE3", 9000, qln::kLinkLive, 3);
    ASSERT_TRUE(link.SendAll(reg.data(), reg.size()));
    EXPECT_TRUE(devsim::ClosedByPeer(link, 2000));
    // channels 4 and 3 have no stream in live mode: the device is told to close them
    for (int channel : {4, 3})
        EXPECT_TRUE(Eventually([&] {
            for (const auto &c : d.Commands())
                if (c.master == qln::kMasterStream && c.sub == qln::kSubCloseStream && c.channel == channel)
                    return true;
            return false;
        }, 2000)) << channel;
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_OK);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, RecordSearchPages)
{
    devsim::SimDevice &d = Device(Options("EREC1"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("EREC1", 0, 0, 0, 0, 0);
    RecordFileList list{};
    // Paging before any search has begun is refused.
    EXPECT_EQ(QLN_FindNextFile(h, 0, 5, &list), QLN_E_NO_SEARCH);
    SearchCriteria c{};
    // Record type 255 and the 2000–2100 date range are meant to match every file, as the later
    // comparison with the full disk listing requires.
    c.record_type = 255;
    c.start_year = 2000;
    c.start_month = 1;
    c.start_day = 1;
    c.end_year = 2100;
    c.end_month = 12;
    c.end_day = 31;
    c.end_hour = 23;
    c.end_minute = 59;
    ASSERT_EQ(QLN_SearchDVSRecFile(h, &c), QLN_OK);
    // The snapshot lets the test show that the invalid page requests send nothing to the device.
    const size_t before = d.Commands().size();
    // Page sizes 51 and 0, and a first argument of -1, are rejected before anything is sent.
    EXPECT_EQ(QLN_FindNextFile(h, 0, 51, &list), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_FindNextFile(h, 0, 0, &list), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(QLN_FindNextFile(h, -1, 5, &list), QLN_E_INVALID_ARGUMENT);
    EXPECT_EQ(d.Commands().size(), before); // refused without sending

    const auto files = d.Disk().Files();
    ASSERT_GE(files.size(), 5u);
    std::vector<std::string> names;
    // The loop fetches pages of at most 3 until an empty page ends the search.
    for (;;) {
        RecordFileList page{};
        ASSERT_EQ(QLN_FindNextFile(h, 0, 3, &page), QLN_OK);
        if (page.count == 0)
            break;
        EXPECT_LE(page.count, 3u);
        for (uint32_t i = 0; i < page.count; ++i)
            names.push_back(page.entries[i]->name);
        EXPECT_EQ(QLN_FreeFileList(&page), QLN_OK);
        EXPECT_EQ(page.count, 0u);
    }
    ASSERT_EQ(names.size(), files.size());
    // The names must also come back in the order the disk lists them.
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(names[i], files[i].name);
    qln::Command page;
    // The next-page commands repeat the search criteria along with the page size of 3.
    ASSERT_TRUE(d.WaitCommand(qln::kMasterSearch, qln::kSubNextPage, 100, &page));
    EXPECT_EQ(page.criteria.start_year, 2000);
    EXPECT_EQ(page.criteria.per_page, 3);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, RemotePlaybackPlaysAndEndsWithEvent2)
{
    devsim::SimOptions o = Options("EPLAY1");
    o.realtime = false;
    devsim::SimDevice &d = Device(o);
    QLN_HDEVICE h = QLN_Open_DeviceEx("EPLAY1", 0, 0, 0, 0, 0);
    devsim::DiskFile file;
    ASSERT_TRUE(d.Disk().LiveSource(2, file));
    const RecordFileEntry entry = Entry(file);
    ql::HeadlessWindow window(352, 288);
    ASSERT_EQ(QLN_StartRemotePlayBack(h, &entry, 0, 1, window.handle(), 0, 0, 0, 0), QLN_OK);
    EXPECT_TRUE(window.wait_for_presents(3, 10000));
    ListenEvent end;
    // The 20000 ms bound covers the whole playback up to its end event, which names the played
    // entry.
    ASSERT_TRUE(events.Wait("EPLAY1", QLN_EVENT_PLAYBACK_END, 20000, &end));
    EXPECT_STREQ(end.entry.name, entry.name);
    EXPECT_EQ(end.entry.size, entry.size);
    EXPECT_EQ(QLN_StopRemotePlayBack(h, nullptr, 1, 1), QLN_OK);
    qln::Command stop;
    ASSERT_TRUE(d.WaitCommand(qln::kMasterPlayback, qln::kSubStopPlayback, 2000, &stop));
    // The stop command names the file that was playing.
    EXPECT_EQ(stop.name, file.name);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, DownloadIsIdenticalAndResumesAfterACut)
{
    devsim::SimDevice &d = Device(Options("EDOWN1"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("EDOWN1", 0, 0, 0, 0, 0);
    devsim::DiskFile file;
    ASSERT_TRUE(d.Disk().LiveSource(1, file));
    const RecordFileEntry entry = Entry(file);
    // The original bytes are read straight from the simulator's file, for a byte-by-byte
    // comparison.
    const std::vector<uint8_t> original = ReadAll(file.path);
    ASSERT_GT(original.size(), 10000u);
    // The process ID in the name keeps parallel runs from sharing the output file.
    const std::string local = DemoDisk() + "/../orx-net-download-" + std::to_string(::getpid()) + ".asf";
    // Removing any old copy makes the first download start at offset 0.
    std::filesystem::remove(local);

    Progress progress;
    ql::HeadlessWindow window;
    constexpr uint32_t kProgressMessage = QL_WM_USER + 7;
    // Progress is reported in two ways: as a message posted to the window and through the
    // callback.
    QLN_RegisterDownLoadFileMessage(h, window.handle(), kProgressMessage);
    QLN_RegisterDownLoadFileCallBack(h, &progress, &OnProgress);
    ASSERT_EQ(QLN_StartRemoteDownLoad(h, &entry, 0, 0, local.c_str(), 0, 0), QLN_OK);
    ASSERT_TRUE(events.Wait("EDOWN1", QLN_EVENT_DOWNLOAD_END, 10000));
    // The end event may arrive before the last progress call, so the final value is polled for.
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> guard(progress.lock);
        return progress.present == entry.size;
    }, 5000));
    EXPECT_EQ(QLN_StopRemoteDownLoad(h, &entry, 0, 1), QLN_OK);
    EXPECT_EQ(ReadAll(local), original);
    EXPECT_EQ(progress.device, h);
    ql::PostedMessage posted;
    ASSERT_TRUE(window.wait_for_message(kProgressMessage, 1000, &posted));
    // The posted message carries the byte count in wparam, which equals the file size at the end.
    EXPECT_EQ(posted.wparam, static_cast<intptr_t>(entry.size));
    // Unregistering stops the later downloads from posting to the window.
    QLN_RegisterDownLoadFileMessage(h, nullptr, 0);

    // Again into the complete file: progress (total, total) at once, nothing written.
    {
        std::lock_guard<std::mutex> guard(progress.lock);
        // The history is cleared so the check below sees only the second run.
        progress.values.clear();
    }
    ASSERT_EQ(QLN_StartRemoteDownLoad(h, &entry, 0, 0, local.c_str(), 0, 0), QLN_OK);
    qln::Command resume;
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> guard(progress.lock);
        // The local file already holds every byte, so the last present count reported equals the
        // size.
        return !progress.values.empty() && progress.values.back() == entry.size;
    }, 5000));
    EXPECT_EQ(QLN_StopRemoteDownLoad(h, &entry, 0, 1), QLN_OK);
    EXPECT_EQ(ReadAll(local), original);

    // Cut mid-way: the file link drops, the sweep closes it, the reconnect thread
    // asks again from the bytes already on disk, and the file comes out whole.
    std::filesystem::remove(local);
    // The simulator cuts the link after a third of the file. For a 30000-byte file the cut comes
    // at 10000, and the resume request must carry offset 10000.
    d.DropNextDownloadAfter(original.size() / 3);
    ASSERT_EQ(QLN_StartRemoteDownLoad(h, &entry, 0, 0, local.c_str(), 0, 0), QLN_OK);
    // unfinished until the cut link is closed (3 x the timeout of silence)
    EXPECT_EQ(QLN_StartRemoteDownLoad(h, &entry, 0, 0, local.c_str(), 0, 0), QLN_E_DOWNLOAD_RUNNING);
    // The 30 s bound covers the silent timeouts, the sweep and the reconnect.
    EXPECT_TRUE(Eventually([&] { return ReadAll(local) == original; }, 30000));
    bool resumed = false;
    // This looks for a start-download command whose offset equals the cut point.
    for (const auto &c : d.Commands())
        if (c.master == qln::kMasterDownload && c.sub == qln::kSubStartDownload && c.offset == original.size() / 3)
            resumed = true;
    EXPECT_TRUE(resumed);
    EXPECT_EQ(QLN_StopRemoteDownLoad(h, &entry, 0, 1), QLN_OK);
    std::filesystem::remove(local);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, DroppedLiveLinkIsRestored)
{
    devsim::SimDevice &d = Device(Options("ERECON1"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ERECON1", 0, 0, 0, 0, 0);
    ql::HeadlessWindow window(352, 288);
    ASSERT_EQ(QLN_StartRealAV(h, 0, 1, window.handle(), 0, 0, 0, 0), QLN_OK);
    ASSERT_TRUE(window.wait_for_presents(2, 10000));
    d.DropMediaLink(1);
    // the reconnect thread asks again with the alarm variant
    qln::Command again;
    // A 15 s bound leaves time for the sweep and the reconnect thread.
    ASSERT_TRUE(d.WaitCommand(qln::kMasterStream, qln::kSubOpenStreamAlarm, 15000, &again));
    EXPECT_EQ(again.channel, 1);
    EXPECT_EQ(again.streamParameter, 0xFFFD);
    // Five more presents beyond the snapshot show that the restored link delivers pictures.
    const size_t shown = window.present_count();
    EXPECT_TRUE(window.wait_for_presents(shown + 5, 10000));
    EXPECT_EQ(QLN_StopRealAV(h, 1, 1), QLN_OK);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, FileDeletedDuringPlaybackGivesEvent5)
{
    devsim::SimDevice &d = Device(Options("EGONE1"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("EGONE1", 0, 0, 0, 0, 0);
    // a copy of a recording the device may lose
    devsim::DiskFile source;
    ASSERT_TRUE(d.Disk().LiveSource(3, source));
    // The copy sits in the source's directory under a new name, so deleting it leaves the other
    // recordings in place.
    const std::string copyName = std::filesystem::path(source.name).parent_path().string() + "/F23595900c300.asf";
    const std::string copyPath = DemoDisk() + "/" + copyName;
    std::filesystem::copy_file(source.path, copyPath, std::filesystem::copy_options::overwrite_existing);
    devsim::DiskFile file;
    // Find shows that the simulator lists the copy, and gives its size.
    ASSERT_TRUE(d.Disk().Find(copyName, file));
    const RecordFileEntry entry = Entry(file);
    ASSERT_EQ(QLN_StartRemotePlayBack(h, &entry, 0, 2, nullptr, 0, 0, 0, 0), QLN_OK);
    // The file is removed and then the media link is dropped, so the reconnect asks for a file
    // that no longer exists.
    ASSERT_TRUE(d.Disk().Remove(copyName));
    d.DropMediaLink(2);
    ListenEvent gone;
    ASSERT_TRUE(events.Wait("EGONE1", QLN_EVENT_FILE_GONE, 15000, &gone));
    EXPECT_STREQ(gone.entry.name, entry.name);
    QLN_StopRemotePlayBack(h, nullptr, 2, 1);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, StopListenWithStreamsRunning)
{
    devsim::SimDevice &d = Device(Options("ESTOP1"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("ESTOP1", 0, 0, 0, 0, 0);
    ql::HeadlessWindow window(352, 288);
    ASSERT_EQ(QLN_StartRealAV(h, 0, 0, window.handle(), 0, 0, 0, 0), QLN_OK);
    ASSERT_EQ(QLN_StartRealAV(h, 0, 1, nullptr, 0, 0, 0, 0), QLN_OK);
    ASSERT_TRUE(window.wait_for_presents(1, 10000));
    // every link closes and every library thread ends; the device is reported offline
    ASSERT_EQ(QLN_StopListen(), QLN_OK);
    ListenEvent offline;
    // Only 100 ms is allowed, since the offline event is expected to arrive right after the stop.
    EXPECT_TRUE(events.Wait("ESTOP1", QLN_EVENT_STATE, 100, &offline,
                            [](const ListenEvent &e) { return e.state.online == 0; }));
    // the streams end locally: no command link is left to tell the device
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_E_STOPPED_LOCALLY);
    EXPECT_EQ(QLN_StopRealAV(h, 1, 1), QLN_E_STOPPED_LOCALLY);
    // The old simulator is stopped before a new one registers with the same ID.
    d.Stop();
    // and the library listens again as before
    ASSERT_EQ(QLN_StartListen("127.0.0.1", 0), QLN_OK);
    // The fixture's port is read again from the new listener.
    port = qln::WireContext::Get().server.Port();
    devices.clear();
    auto online = [&] {
        return events.Count("ESTOP1", QLN_EVENT_STATE, [](const ListenEvent &e) { return e.state.online == 1; });
    };
    // ESTOP1 has been online once already, so only a rise above this baseline counts.
    const size_t before = online();
    devsim::SimDevice again(Options("ESTOP1"));
    ASSERT_TRUE(again.Start());
    ASSERT_TRUE(Eventually([&] { return online() > before; }, 3000));
    // The handle opened before the restart still works once the device is back.
    EXPECT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), QLN_OK);
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_OK);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, AlarmFromARecorderIsRoutedToADecoderThroughACT2)
{
    devsim::SimOptions decoderOptions = Options("D7001", qln::DeviceKind::Decoder);
    // The decoder listens on 8800, and the CT2 redirect must carry that port.
    decoderOptions.decoderListenPort = 8800;
    devsim::SimDevice &decoder = Device(decoderOptions);
    (void)decoder;
    devsim::SimDevice &ct2 = Device(Options("C7001", qln::DeviceKind::Ct2));
    devsim::SimDevice &recorder = Device(Options("E7001"));
    ASSERT_TRUE(recorder.SendAlarm('b', 2));
    ASSERT_TRUE(events.Wait("E7001", QLN_EVENT_ALARM, 2000));
    // the decoder's listen port must have arrived before the alarm is answered
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    QLN_HDEVICE h = QLN_Open_DeviceEx("E7001", 0, 0, 0, 0, 0);
    ASSERT_EQ(QLN_StartAVAlarm(h, 0, 1, nullptr, 0, 0, 0, 0), QLN_OK);
    int32_t stopped = -1;
    // The stop flag reads 0 while the alarm stream runs, and 1 after QLN_StopAVAlarm.
    EXPECT_EQ(QLN_GetbStopAlarm(0, &stopped), QLN_OK);
    EXPECT_EQ(stopped, 0);
    qln::Command redirect;
    // The CT2 is told to open a stream towards the decoder's address and port.
    ASSERT_TRUE(ct2.WaitCommand(qln::kMasterStream, qln::kSubOpenStream, 2000, &redirect));
    EXPECT_EQ(redirect.address, "127.0.0.1");
    EXPECT_EQ(redirect.port, 8800);
    EXPECT_EQ(redirect.channel, 1);
    qln::Command live;
    ASSERT_TRUE(recorder.WaitCommand(qln::kMasterStream, qln::kSubOpenStream, 2000, &live));
    EXPECT_EQ(live.streamParameter, 2); // the alarm's channel word
    // The CT2 reports channel 1 lost ('Q'): the supervisor sends the redirect again.
    auto redirects = [&] {
        int n = 0;
        for (const auto &c : ct2.Commands())
            n += c.master == qln::kMasterStream && c.sub == qln::kSubOpenStream;
        return n;
    };
    // Channels 0, 2 and 3 carry 'T' and channel 1 carries 'Q'.
    const uint32_t lost = 'T' | ('Q' << 8) | ('T' << 16) | ('T' << 24); // byte i: channel i
    ASSERT_TRUE(ct2.SendStatus('Q', lost));
    // Two or more redirects mean the original one and the one resent after the loss.
    EXPECT_TRUE(Eventually([&] { return redirects() >= 2; }, 3000));
    EXPECT_EQ(QLN_StopAVAlarm(h, 1, 1), QLN_OK);
    // Stopping the alarm also closes the stream on the CT2.
    EXPECT_TRUE(ct2.WaitCommand(qln::kMasterStream, qln::kSubCloseStream, 2000));
    EXPECT_EQ(QLN_GetbStopAlarm(0, &stopped), QLN_OK);
    EXPECT_EQ(stopped, 1);
    QLN_Close_DeviceEx(h);
}

TEST_F(NetTest, DownloadWhoseFileVanishesLeavesTheSessionFree)
{
    devsim::SimDevice &d = Device(Options("EDOWN2"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("EDOWN2", 0, 0, 0, 0, 0);
    devsim::DiskFile source;
    ASSERT_TRUE(d.Disk().LiveSource(4, source));
    const std::string copyName = std::filesystem::path(source.name).parent_path().string() + "/F23595800c400.asf";
    std::filesystem::copy_file(source.path, DemoDisk() + "/" + copyName,
                               std::filesystem::copy_options::overwrite_existing);
    devsim::DiskFile file;
    ASSERT_TRUE(d.Disk().Find(copyName, file));
    const RecordFileEntry entry = Entry(file);
    const std::string local = DemoDisk() + "/../orx-net-vanish-" + std::to_string(::getpid()) + ".asf";
    std::filesystem::remove(local);
    // The cut falls at half the file. For a 20000-byte file it comes after 10000 bytes.
    d.DropNextDownloadAfter(file.size / 2);
    ASSERT_EQ(QLN_StartRemoteDownLoad(h, &entry, 0, 2, local.c_str(), 0, 0), QLN_OK);
    // The file is removed right after the start, so the restart after the cut finds it gone.
    ASSERT_TRUE(d.Disk().Remove(copyName));
    // the restart finds the file gone
    ListenEvent gone;
    ASSERT_TRUE(events.Wait("EDOWN2", QLN_EVENT_FILE_GONE, 10000, &gone));
    EXPECT_STREQ(gone.entry.name, entry.name);
    // no download is left, and the session takes other work again
    EXPECT_EQ(QLN_StopRemoteDownLoad(h, &entry, 2, 1), QLN_E_NO_DOWNLOAD);
    // A live start succeeds, which shows the session was not left busy.
    EXPECT_EQ(QLN_StartRealAV(h, 0, 0, nullptr, 0, 0, 0, 0), QLN_OK);
    EXPECT_EQ(QLN_StopRealAV(h, 0, 1), QLN_OK);
    std::filesystem::remove(local);
    QLN_Close_DeviceEx(h);
}
