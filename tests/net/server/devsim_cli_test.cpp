// The orx-devsim tool as a user runs it from a shell against a listening library.
#include <sys/wait.h>

#include "NetFixture.h"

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
