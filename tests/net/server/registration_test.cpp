// Links and registration over 127.0.0.1: devices coming online and going
// offline, names compared exactly, split records, misbehaving peers, the
// address check and the allowlist.
#include "NetFixture.h"
#include "RawPeer.h"
#include "protocol/Heartbeat.h"
#include "protocol/RegistrationRecord.h"

using namespace nettest;

TEST_F(NetTest, DeviceGoesOnlineAndOffline)
{
    // Options("EREG1") gives default simulator settings for the ID. The port is set to 9123 so
    // that both the online and the offline state events can be checked to carry that value
    // unchanged.
    devsim::SimOptions o = Options("EREG1");
    o.devicePort = 9123;
    devsim::SimDevice &d = Device(o);
    ListenEvent online;
    // This waits up to 1000 ms for the first state event for EREG1, and copies its payload into
    // online.
    ASSERT_TRUE(events.Wait("EREG1", QLN_EVENT_STATE, 1000, &online));
    EXPECT_EQ(std::string(online.state.device_id), "EREG1");
    EXPECT_EQ(online.state.port, 9123);
    EXPECT_EQ(online.state.channel_count, 4);
    EXPECT_EQ(online.state.online, 1);
    EXPECT_EQ(online.address, "127.0.0.1");
    // At least two heartbeat replies show that the server answers the heartbeat link, and does not
    // merely accept it, before the device is stopped.
    EXPECT_TRUE(Eventually([&] { return d.HeartbeatReplies() >= 2; }, 3000));

    // The device vanishes: its heartbeat link falls silent, the sweep closes it
    // after 3 x the timeout, and with it the command link.
    d.Stop();
    ListenEvent offline;
    // The predicate skips any further online events, so only the change to offline ends the wait.
    // The 5000 ms bound has to cover the three silent timeouts before the sweep closes the link.
    ASSERT_TRUE(events.Wait("EREG1", QLN_EVENT_STATE, 5000, &offline,
                            [](const ListenEvent &e) { return e.state.online == 0; }));
    EXPECT_EQ(offline.state.port, 9123);
    // Once the device is offline, the channel count drops to 0 but the port is still reported.
    EXPECT_EQ(offline.state.channel_count, 0);
}

TEST_F(NetTest, UnknownKindNameIsDropped)
{
    devsim::Socket link = devsim::Misbehave(devsim::Misbehaviour::UnknownName, "127.0.0.1", port, "EREG2");
    ASSERT_TRUE(link.Valid());
    // The server, not the peer, ends this link. The zero count on the next line shows that the
    // registration never reached the application as a device.
    EXPECT_TRUE(devsim::ClosedByPeer(link, 2000));
    EXPECT_EQ(events.Count("EREG2", QLN_EVENT_STATE), 0u);
}

TEST_F(NetTest, RegistrationSplitInThreePiecesIsAccepted)
{
    // The registration record arrives in three separate writes, so the server has to join the
    // pieces before it acts on them.
    devsim::Socket link = devsim::Misbehave(devsim::Misbehaviour::SplitRegistration, "127.0.0.1", port, "EREG3");
    ASSERT_TRUE(link.Valid());
    ListenEvent e;
    ASSERT_TRUE(events.Wait("EREG3", QLN_EVENT_STATE, 3000, &e));
    EXPECT_EQ(e.state.online, 1);
    // The link stays open for 200 ms, which shows that the joined record was accepted and not
    // treated as a short one.
    EXPECT_FALSE(devsim::ClosedByPeer(link, 200));
}

TEST_F(NetTest, SilentAndShortLinksAreClosedAfterTheFirstDataDeadline)
{
    std::vector<devsim::Socket> links;
    for (int i = 0; i < 50; ++i) {
        // Odd indices use Short95 and even indices use Silent, giving 25 links of each kind.
        links.push_back(devsim::Misbehave(i % 2 ? devsim::Misbehaviour::Short95 : devsim::Misbehaviour::Silent,
                                          "127.0.0.1", port, "EREG4"));
        ASSERT_TRUE(links.back().Valid());
    }
    // A link that sends Garbage joins them, so 51 links in all must end up closed.
    links.push_back(devsim::Misbehave(devsim::Misbehaviour::Garbage, "127.0.0.1", port, "EREG4"));
    // still open well inside the deadline (1 s here, 61 s by default)
    EXPECT_FALSE(devsim::ClosedByPeer(links[0], 300));
    // Every link, the garbage one included, must be closed by the server within 5000 ms.
    for (const auto &link : links)
        EXPECT_TRUE(devsim::ClosedByPeer(link, 5000));
    EXPECT_EQ(events.Count("EREG4", QLN_EVENT_STATE), 0u);
    auto &server = qln::WireContext::Get().server;
    // A LinkCount of 0 shows that the server also dropped its own link records, not just the
    // sockets. On failure, the streamed value shows how many are left.
    EXPECT_TRUE(Eventually([&] { return server.LinkCount() == 0; }, 3000)) << server.LinkCount();
}

TEST_F(NetTest, ThousandIdleConnectionsAreAllClosed)
{
    std::vector<devsim::Socket> links;
    for (int i = 0; i < 1000; ++i) {
        // There are 500 Silent and 500 Short95 links. The streamed index names the connect that
        // failed.
        links.push_back(devsim::Misbehave(i % 2 ? devsim::Misbehaviour::Short95 : devsim::Misbehaviour::Silent,
                                          "127.0.0.1", port, "EREG5"));
        ASSERT_TRUE(links.back().Valid()) << i;
    }
    for (const auto &link : links)
        ASSERT_TRUE(devsim::ClosedByPeer(link, 10000));
    auto &server = qln::WireContext::Get().server;
    EXPECT_TRUE(Eventually([&] { return server.LinkCount() == 0; }, 5000)) << server.LinkCount();
}

TEST_F(NetTest, MediaLinkFromAnotherAddressIsRefused)
{
    devsim::SimDevice &d = Device(Options("EREG6"));
    (void)d;
    // A live link for the device, from 127.0.0.2 while its command link is at 127.0.0.1.
    devsim::Socket link = devsim::Socket::Connect("127.0.0.1", port, "127.0.0.2");
    ASSERT_TRUE(link.Valid());
    // This is a live-link registration for channel 0 with port 9000. The address mismatch is the
    // only reason the server has to close it.
    const auto reg = qln::EncodeRegistration(qln::DeviceKind::Recorder, "EREG6", 9000, qln::kLinkLive, 0);
    ASSERT_TRUE(link.SendAll(reg.data(), reg.size()));
    EXPECT_TRUE(devsim::ClosedByPeer(link, 2000));
}

TEST_F(NetTest, TwoHeartbeatsInOneReceive)
{
    devsim::SimDevice &d = Device(Options("EREG7"));
    (void)d;
    // A second heartbeat link is opened by hand for the same device, next to the simulator's own
    // link.
    devsim::Socket hb = devsim::Socket::Connect("127.0.0.1", port);
    const auto reg = qln::EncodeRegistration(qln::DeviceKind::Recorder, "EREG7", 9000, qln::kLinkHeartbeat, 0);
    ASSERT_TRUE(hb.SendAll(reg.data(), reg.size()));
    // The pause lets the server handle the registration on its own, so the two status records
    // arrive afterwards and together.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto both = qln::EncodeStatus(1, 'c', 0, 5, "", 0, nullptr, 0);
    const auto second = qln::EncodeStatus(2, 'c', 0, 6, "", 0, nullptr, 0);
    // Both status records are joined into one buffer, so the server has to split them out of a
    // single read.
    both.insert(both.end(), second.begin(), second.end());
    ASSERT_TRUE(hb.SendAll(both));
    // the first counts as a stray response, the second is processed and answered
    ListenEvent alarm;
    ASSERT_TRUE(events.Wait("EREG7", QLN_EVENT_ALARM, 2000, &alarm));
    // Only the alarm word of the second record, 6, reaches the application.
    EXPECT_EQ(alarm.alarm, 6u);
    uint8_t reply[16];
    ASSERT_TRUE(hb.ReadExact(reply, sizeof reply, 2000));
    EXPECT_EQ(reply[5], 16);
    // No further bytes arrive within 200 ms, so the first record got no reply.
    EXPECT_FALSE(hb.Readable(200)); // one reply only
    EXPECT_EQ(events.Count("EREG7", QLN_EVENT_ALARM), 1u);
}

TEST_F(NetTest, AlarmWordsReachTheApplication)
{
    devsim::SimDevice &d = Device(Options("EREG8"));
    ASSERT_TRUE(d.SendAlarm('b', 3));
    ListenEvent e;
    ASSERT_TRUE(events.Wait("EREG8", QLN_EVENT_ALARM, 2000, &e));
    EXPECT_EQ(e.alarm, 3u + 0x1000000u);
    ASSERT_TRUE(d.SendAlarm('c', 3));
    ASSERT_TRUE(events.Wait("EREG8", QLN_EVENT_ALARM, 2000, &e, [](const ListenEvent &x) { return x.alarm == 3; }));
}

TEST_F(NetTest, HeartbeatSideDataReachesTheBinaryCallback)
{
    struct Seen {
        std::mutex lock;
        std::vector<uint8_t> data;
    } seen;
    QLN_SetBFrameCallBack(&seen, [](void *user, const uint8_t *data, uint32_t length, int32_t channel) {
        auto *s = static_cast<Seen *>(user);
        std::lock_guard<std::mutex> guard(s->lock);
        // Only data on channel 0 is kept. The heartbeat side data is expected to arrive there.
        if (channel == 0)
            s->data.assign(data, data + length);
    });
    devsim::SimDevice &d = Device(Options("EREG9"));
    QLN_HDEVICE h = QLN_Open_DeviceEx("EREG9", 0, 0, 0, 0, 0);
    ASSERT_NE(h, nullptr);
    const std::vector<uint8_t> side = {1, 2, 3, 4, 5};
    ASSERT_TRUE(d.SendStatus('T', 0x54545454, 0, "", 0, side));
    // The pause gives a callback time to fire, so an empty buffer afterwards means nothing was
    // delivered, not that delivery is still pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    {
        std::lock_guard<std::mutex> guard(seen.lock);
        EXPECT_TRUE(seen.data.empty()); // the flag is off
    }
    // With the flag on, the same status record must now reach the callback.
    EXPECT_EQ(QLN_SetBinaryCallBackFlag(h, 1), QLN_OK);
    ASSERT_TRUE(d.SendStatus('T', 0x54545454, 0, "", 0, side));
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard<std::mutex> guard(seen.lock);
        return seen.data == side;
    }, 2000));
    QLN_SetBinaryCallBackFlag(h, 0);
    QLN_Close_DeviceEx(h);
    // The global callback still points at the local seen, so it is cleared before seen goes out of
    // scope.
    QLN_SetBFrameCallBack(nullptr, nullptr);
}

TEST_F(NetTest, AllowlistAndSessionOptions)
{
    // options are refused while listening
    EXPECT_EQ(QLN_SetOption("AllowedDevices", "X"), QLN_E_ALREADY_LISTENING);
    // Options are accepted only while the server is stopped.
    ASSERT_EQ(QLN_StopListen(), QLN_OK);
    EXPECT_EQ(QLN_SetOption("NoSuchOption", "1"), QLN_E_UNKNOWN_OPTION);
    // An invalid value gets the same code as an unknown name.
    EXPECT_EQ(QLN_SetOption("CheckLinkAddress", "maybe"), QLN_E_UNKNOWN_OPTION);
    EXPECT_EQ(QLN_SetOption("MaxSessions", "0"), QLN_E_UNKNOWN_OPTION);
    EXPECT_EQ(QLN_SetOption("ListenAddress", "300.1.1.1"), QLN_E_UNKNOWN_OPTION);
    // The list is separated by a comma and a space.
    ASSERT_EQ(QLN_SetOption("AllowedDevices", "EALLOW1, EALLOW2"), QLN_OK);
    ASSERT_EQ(QLN_SetOption("ListenAddress", "127.0.0.1"), QLN_OK);
    ASSERT_EQ(QLN_StartListen(nullptr, 0), QLN_OK);
    // The fixture's port is read again, because the restart may have bound a different one.
    port = qln::WireContext::Get().server.Port();

    devsim::SimDevice &allowed = Device(Options("EALLOW1"));
    (void)allowed;
    // This device is made outside Device(), so the test starts and stops it itself.
    devsim::SimDevice other(Options("EOTHER1"));
    other.Start();
    // EOTHER1 is not on the allowlist, so no state event may arrive for it.
    EXPECT_FALSE(events.Wait("EOTHER1", QLN_EVENT_STATE, 500));
    other.Stop();

    ASSERT_EQ(QLN_StopListen(), QLN_OK);
    ASSERT_EQ(QLN_SetOption("AllowedDevices", ""), QLN_OK);
    ASSERT_EQ(QLN_SetOption("ListenAddress", ""), QLN_OK);
    ASSERT_EQ(QLN_StartListen("127.0.0.1", 0), QLN_OK);
}

TEST_F(NetTest, ListenTwiceAndStopTwice)
{
    // The fixture is already listening.
    EXPECT_EQ(QLN_StartListen("127.0.0.1", 0), QLN_E_ALREADY_LISTENING);
    EXPECT_EQ(QLN_StopListen(), QLN_OK);
    EXPECT_EQ(QLN_StopListen(), QLN_E_NOT_LISTENING);
    // The failed start leaves the library stopped, as the successful start after it shows.
    EXPECT_EQ(QLN_StartListen("not an address", 0), QLN_E_LISTEN);
    EXPECT_EQ(QLN_StartListen("127.0.0.1", 0), QLN_OK);
}
