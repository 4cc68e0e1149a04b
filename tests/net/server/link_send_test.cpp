// What a link sends reaches the peer whole and in order, whether the socket
// takes it at once or only part by part while the peer is slow to read.
#include <gtest/gtest.h>

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "server/ConnectionServer.h"
#include "server/DeviceRegistry.h"
#include "server/RegConnection.h"
#include "server/ServerSettings.h"

namespace {

struct LinkPair {
    asio::io_context io;
    qln::DeviceRegistry registry;
    qln::ServerSettings settings;
    qln::ConnectionServer server{registry, settings};
    asio::ip::tcp::socket peer{io};
    std::shared_ptr<qln::RegConnection> link;

    LinkPair()
    {
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        peer.connect(acceptor.local_endpoint());
        link = std::make_shared<qln::RegConnection>(server, acceptor.accept());
    }
};

std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + i / 251);
    return bytes;
}

} // namespace

TEST(LinkSend, SmallAndLargeSendsArriveWholeAndInOrder)
{
    // A few dozen bytes the socket takes at once, then far more than its send
    // buffer (128 KiB) while the peer does not read yet, then small again.
    struct Case {
        size_t size;
        uint8_t seed;
    };
    const Case cases[] = {{16, 1}, {44, 2}, {qln::RegConnection::kSendLimit - 100, 3}, {16, 4}};
    LinkPair pair;
    auto work = asio::make_work_guard(pair.io);
    std::thread worker([&] { pair.io.run(); });

    std::vector<uint8_t> expected;
    for (const Case &c : cases) {
        const std::vector<uint8_t> bytes = Pattern(c.size, c.seed);
        ASSERT_TRUE(pair.link->Send(bytes.data(), bytes.size())) << c.size;
        expected.insert(expected.end(), bytes.begin(), bytes.end());
    }
    EXPECT_FALSE(pair.link->WaitSent(200)); // the peer has not read: the rest waits on the socket
    std::vector<uint8_t> received(expected.size());
    asio::error_code error;
    asio::read(pair.peer, asio::buffer(received), error);
    EXPECT_FALSE(error) << error.message();
    EXPECT_TRUE(pair.link->WaitSent(2000));
    EXPECT_TRUE(received == expected);

    pair.link->Close();
    EXPECT_TRUE(pair.link->ClosedEvent().wait(2000));
    work.reset();
    worker.join();
}

TEST(LinkSend, PeerGoneBeforeTheRestIsSent)
{
    LinkPair pair;
    auto work = asio::make_work_guard(pair.io);
    std::thread worker([&] { pair.io.run(); });
    const std::vector<uint8_t> bytes = Pattern(qln::RegConnection::kSendLimit - 100, 9);
    ASSERT_TRUE(pair.link->Send(bytes.data(), bytes.size()));
    pair.peer.close();
    // The write fails instead of waiting for ever; nothing is reported as sent.
    EXPECT_FALSE(pair.link->WaitSent(3000));
    pair.link->Close();
    EXPECT_TRUE(pair.link->ClosedEvent().wait(2000));
    work.reset();
    worker.join();
}
