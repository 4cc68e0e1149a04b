// The decoder handle object, the set of issued handles and the opening exports'
// checks.
#include "FakeEngines.h"

#include "QUOLAN_Decoder.h"
#include "stream/DeviceTypes.h"
#include "support/HandleRegistry.h"
#include "frame/Library.h"
#include "support/FontResources.h"
#include "support/LibraryLock.h"
#include "support/StreamCallbacks.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(DecoderHandle, DestroysEnginesInTheOrderFileStreamMultiFile)
{
    // The fakes append "F.~", "S.~" or "M.~" to the log when destroyed, which is how the order of
    // destruction is observed.
    CallLog log;
    {
        CDecoderHanlde handle;
        // attached in another order than they are destroyed
        ASSERT_TRUE(handle.AttachMulPlay(std::make_unique<FakeMulPlay>(log)));
        ASSERT_TRUE(handle.AttachDataProc(std::make_unique<FakeDataProc>(log)));
        ASSERT_TRUE(handle.AttachFileProce(std::make_unique<FakeFileProce>(log)));
    }
    // The log fills as the handle leaves scope: file engine first, then stream engine, then
    // multi-file engine, whatever the attach order was.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"F.~", "S.~", "M.~"}));
}

TEST(DecoderHandle, CreatingAnEngineIntoASetMemberFails)
{
    CallLog log;
    CDecoderHanlde handle;
    // Each Create fills an empty engine slot and returns it; a second Create into a filled slot
    // returns nullptr and leaves the first engine in place.
    CAVFileProce *file = handle.CreateFileProce();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(handle.CreateFileProce(), nullptr);
    EXPECT_EQ(handle.FileEngine(), file) << "the first engine stays";
    EXPECT_FALSE(handle.AttachFileProce(std::make_unique<FakeFileProce>(log)));
    // Attach takes ownership even when it refuses, so the rejected fake is destroyed at once and
    // logs its destructor.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"F.~"})) << "the refused engine is deleted";

    ASSERT_NE(handle.CreateDataProc(), nullptr);
    EXPECT_EQ(handle.CreateDataProc(), nullptr);
    ASSERT_NE(handle.CreateMulPlay(), nullptr);
    EXPECT_EQ(handle.CreateMulPlay(), nullptr);
    EXPECT_FALSE(handle.AttachDataProc(std::make_unique<FakeDataProc>(log)));
    EXPECT_FALSE(handle.AttachMulPlay(std::make_unique<FakeMulPlay>(log)));
}

TEST(HandleRegistry, KnowsOnlyWhatItIssuedAndForgetsWhatWasRemoved)
{
    ql::HandleRegistry<int> registry;
    // Add takes ownership and hands back the raw pointer as the handle; Find accepts only pointers
    // that Add issued and not yet removed, so a foreign address or nullptr yields nothing.
    int *a = registry.Add(std::make_unique<int>(1));
    int *b = registry.Add(std::make_unique<int>(2));
    int stranger = 3;
    EXPECT_EQ(*registry.Find(a), 1);
    EXPECT_EQ(*registry.Find(b), 2);
    EXPECT_EQ(registry.Find(&stranger), nullptr);
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    EXPECT_NE(registry.Remove(a), nullptr);
    EXPECT_EQ(registry.Remove(a), nullptr) << "removing twice finds nothing";
    EXPECT_EQ(registry.Find(a), nullptr);
    EXPECT_EQ(registry.Count(), 1u);
}

TEST(HandleRegistry, AnObjectInUseOutlivesItsRemoval)
{
    ql::HandleRegistry<std::string> registry;
    std::string *s = registry.Add(std::make_unique<std::string>("in use"));
    // Find hands out shared ownership, so Remove only drops the registry's reference and the
    // string lives on until this user lets go.
    std::shared_ptr<std::string> user = registry.Find(s);
    registry.Remove(s);
    EXPECT_EQ(*user, "in use");
}

TEST(HandleRegistry, ConcurrentOpenFindAndCloseStayConsistent)
{
    ql::HandleRegistry<int> registry;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // Each thread uses its own value range, t * 10000 + i, so a Find returning another
        // thread's object would fail the value check; four threads of 2000 add, find and
        // double-remove cycles must leave the registry empty.
        threads.emplace_back([&registry, t] {
            for (int i = 0; i < 2000; ++i) {
                int *p = registry.Add(std::make_unique<int>(t * 10000 + i));
                ASSERT_EQ(*registry.Find(p), t * 10000 + i);
                ASSERT_NE(registry.Remove(p), nullptr);
                ASSERT_EQ(registry.Remove(p), nullptr);
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(registry.Count(), 0u);
}

TEST(DeviceTypes, AcceptedTypeAndKindPairs)
{
    struct Case {
        int32_t type, kind;
        bool accepted;
    };
    // Expected table: type 1 takes kinds 1 and 2; type 2 takes 5 and 7 but not 4 or 8; type 3
    // takes 3 and 4 but not 5; type 4 takes any kind, even 99 or -1; type 5 takes 10 and 12 but
    // not 11; type 6 takes 12 and 0; types 0, -1 and 7 are refused.
    const Case cases[] = {
        {1, 1, true},  {1, 2, true},   {1, 3, false},  {2, 4, false},  {2, 5, true},   {2, 7, true},
        {2, 8, false}, {3, 3, true},   {3, 4, true},   {3, 5, false},  {4, 99, true},  {4, -1, true},
        {5, 10, true}, {5, 11, false}, {5, 12, true},  {6, 12, true},  {6, 0, true},   {7, 1, false},
        {0, 1, false}, {-1, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ql::IsAcceptedDevice(c.type, c.kind), c.accepted) << c.type << "," << c.kind;
}

// Opening fails while the engines cannot open anything yet; what matters here is
// that a refused or failed open leaves no handle behind and touches no file.
TEST(OpenExports, RefusedAndFailedOpensLeaveNoHandle)
{
    // The count taken here is compared at the end, so any refused or failed open that left a
    // handle registered shows up as a difference.
    const size_t before = ql::DecoderHandles().Count();
    // Zeroed room for five names; the calls below show that a count of 5 or 0 is refused while 4
    // passes the argument checks.
    char names[5 * QL_FILE_NAME_SIZE] = {};
    int32_t count = 4;
    int32_t total = -1;
    // These type and kind pairs are the refused ones from the device table, so opening stops
    // before any engine is built.
    EXPECT_EQ(QL_OpenDecoder(1, 3), nullptr);
    EXPECT_EQ(QL_OpenDecoder(7, 1), nullptr);
    EXPECT_EQ(QL_OpenDecoder(2, 4), nullptr);
    EXPECT_EQ(QL_OpenDecoder(5, 11), nullptr);
    // The same path is refused with 4 here but passes the checks with 3 further down.
    EXPECT_EQ(QL_OpenFileDecoder("/nonexistent/F120000001.asf", 4), nullptr);
    EXPECT_EQ(QL_OpenFileDecoder(nullptr, 0), nullptr);
    EXPECT_EQ(QL_OpenFileDecoderEx(nullptr, &count), nullptr);
    EXPECT_EQ(QL_OpenFileDecoderEx("x.asf", nullptr), nullptr);
    EXPECT_EQ(QL_OpenMulFileDecoder(names, 5, &total), nullptr);
    EXPECT_EQ(QL_OpenMulFileDecoder(names, 0, &total), nullptr);
    EXPECT_EQ(QL_OpenMulFileDecoder(nullptr, 1, &total), nullptr);
    // total started at -1, so any write by the three refused multi-file opens would show here.
    EXPECT_EQ(total, -1) << "a refused open writes nothing";
    EXPECT_EQ(QL_OpenMulFileDecoderEx("", nullptr, 0, 1), nullptr);
    EXPECT_EQ(QL_InitMulFileDecoder(nullptr, nullptr, 0, 1, 1, nullptr), nullptr);
    QL_HDECODER stream = QL_OpenDecoder(4, 99); // any kind for type 4
    EXPECT_NE(stream, nullptr);
    // Closing a live handle returns 1, unlike the 0 returned for nullptr or a handle that is no
    // longer registered.
    EXPECT_EQ(QL_CloseDecoder(stream), 1);
    // accepted arguments, engines that do not open yet
    EXPECT_EQ(QL_OpenFileDecoder("/nonexistent/F120000001.asf", 3), nullptr);
    EXPECT_EQ(QL_OpenMulFileDecoder(names, 4, &total), nullptr);
    EXPECT_EQ(QL_InitMulFileDecoder("/nonexistent/", "", 1, 1, 1, nullptr), nullptr);
    EXPECT_EQ(ql::DecoderHandles().Count(), before);
}

TEST(LibraryState, AlarmAndAnalysisCallbacksAreProcessWide)
{
    // Captureless lambdas convert to plain function pointers, which is what the comparisons with
    // the stored callbacks rely on.
    auto alarm = [](void *, const AlarmRecord *) {};
    auto analysis = [](void *, int32_t, int32_t) {};
    int user = 0;
    // The two setters report success differently: the alarm setter returns 0 and the analysis
    // setter returns 1; &user + 1 is only a distinct pointer and is never dereferenced.
    EXPECT_EQ(QL_SetAlarmTranportInfo(alarm, &user), 0);
    EXPECT_EQ(QL_SetAVAnalyCallBack(&user + 1, analysis), 1);
    ql::StreamCallbacks seen = ql::GetStreamCallbacks();
    EXPECT_EQ(seen.alarm, static_cast<AlarmTransportCallback>(alarm));
    EXPECT_EQ(seen.alarmUser, &user);
    EXPECT_EQ(seen.analysis, static_cast<AvAnalysisCallback>(analysis));
    EXPECT_EQ(seen.analysisUser, &user + 1);
    // Both callbacks are cleared so that later tests in this process start without them.
    QL_SetAlarmTranportInfo(nullptr, nullptr);
    QL_SetAVAnalyCallBack(nullptr, nullptr);
    EXPECT_EQ(ql::GetStreamCallbacks().alarm, nullptr);
}

TEST(LibraryState, LibraryLockIsRecursiveAndShared)
{
    std::recursive_mutex &lock = ql::LibraryLock();
    EXPECT_EQ(&lock, &ql::LibraryLock());
    // Locking twice on one thread must not deadlock because the mutex is recursive; another
    // thread's try_lock must fail while it is held.
    std::lock_guard<std::recursive_mutex> outer(lock);
    std::lock_guard<std::recursive_mutex> inner(lock);
    bool taken = true;
    // taken starts true, so only a failed try_lock in the other thread makes the check pass.
    std::thread other([&] { taken = lock.try_lock(); if (taken) lock.unlock(); });
    other.join();
    EXPECT_FALSE(taken);
}

TEST(LibraryState, UnloadClosesHandlesLeftOpen)
{
    CallLog log;
    auto handle = std::make_unique<CDecoderHanlde>();
    handle->AttachDataProc(std::make_unique<FakeDataProc>(log));
    // The handle goes straight into the process-wide registry, as an open would leave it, without
    // going through an open export.
    QL_HDECODER h = ql::DecoderHandles().Add(std::move(handle));
    // Unloading destroys every handle still registered, which is why the stream engine's
    // destructor appears in the log, and unmaps the fonts.
    ql::LibraryUnload();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"S.~"}));
    EXPECT_EQ(QL_CloseDecoder(h), 0);
    EXPECT_EQ(ql::Fonts().font8x16, nullptr);
    // Loading again restores the fonts so tests after this one run against a loaded library.
    ql::LibraryLoad();
    EXPECT_NE(ql::Fonts().font8x16, nullptr);
}

} // namespace
