// Device keys and which sessions the registry hands out for them.
#include <gtest/gtest.h>

#include "server/CDvsRegClientEx.h"
#include "server/DeviceRegistry.h"
#include "server/WireContext.h"

using qln::DeviceKind;
using qln::DeviceRegistry;

TEST(DeviceRegistry, KeyNormalisation)
{
    struct Case {
        const char *id;
        char prefix;
        std::string key;
    } cases[] = {
        {"C1234", 'E', "E1234"},  {"D1234", 'E', "E1234"}, {"E1234", 'E', "E1234"},
        {"T1234", 'E', "ET1234"}, {"1234", 'E', "E1234"},  {"", 'E', "E"},
        {"E1234", 'C', "C1234"},  {"D1234", 'C', "C1234"}, {"X9", 'C', "CX9"},
        // the ID is cut to 31 characters before the prefix goes on
        {"X234567890123456789012345678901234", 'E', "EX234567890123456789012345678901"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DeviceRegistry::Key(c.id, c.prefix), c.key) << c.id;
}

TEST(DeviceRegistry, SessionsPerKey)
{
    DeviceRegistry &registry = qln::WireContext::Get().registry;
    auto recorder = registry.GetOrCreate(DeviceKind::Recorder, "E4711");
    ASSERT_NE(recorder, nullptr);
    // the same key: the same recorder session; the decoder session is another one
    EXPECT_EQ(registry.GetOrCreate(DeviceKind::Recorder, "D4711"), recorder);
    auto decoder = registry.GetOrCreate(DeviceKind::Decoder, "D4711");
    EXPECT_NE(decoder, recorder);
    EXPECT_EQ(registry.Find(DeviceKind::Decoder, "E4711"), decoder);
    EXPECT_EQ(registry.Find(DeviceKind::Recorder, "E4712"), nullptr);
    // one CT2 session, found by any ID of its key
    auto ct2 = registry.GetOrCreate(DeviceKind::Ct2, "C4711");
    EXPECT_EQ(registry.Find(DeviceKind::Ct2, "E4711"), ct2);
    EXPECT_EQ(registry.GetOrCreate(DeviceKind::Ct2, "E4711"), ct2);
    auto other = registry.GetOrCreate(DeviceKind::Ct2, "C4800");
    EXPECT_NE(other, ct2);
    EXPECT_EQ(registry.Find(DeviceKind::Ct2, "C4711"), nullptr); // the CT2 slot now holds the other
    EXPECT_TRUE(registry.Contains(ct2.get()));                     // its handle stays valid
    EXPECT_FALSE(registry.Contains(nullptr));
}
