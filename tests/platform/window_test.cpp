// Window handles: validation of handles and frames, posting from many threads,
// and destroy racing with posts and presents.
#include "ql/headless_window.h"
#include "ql/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Builds a tightly packed RGB565 frame: two bytes per pixel, so the stride is width * 2.
QL_FRAME rgb565_frame(const uint16_t *pixels, int width, int height)
{
    QL_FRAME f{};
    f.format = QL_FMT_RGB565;
    f.width = width;
    f.height = height;
    f.plane[0] = reinterpret_cast<const uint8_t *>(pixels);
    f.stride[0] = width * 2;
    return f;
}

TEST(Window, PostsFromManyThreadsAllArriveInOrderPerThread)
{
    // 8 threads post 10000 messages each, 80000 in all, freely interleaved. Each message carries
    // its thread in wparam and its sequence number in lparam.
    constexpr int threads = 8;
    constexpr int per_thread = 10000;
    ql::HeadlessWindow window;
    std::atomic<int> refused{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < threads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < per_thread; ++i)
                if (!ql_post_message(window.handle(), QL_WM_USER + 1, t, i)) ++refused;
        });
    }
    for (auto &p : posters) p.join();
    EXPECT_EQ(refused.load(), 0);
    ASSERT_TRUE(window.wait_for_messages(threads * per_thread, 10000));

    const auto messages = window.messages();
    ASSERT_EQ(messages.size(), size_t{threads * per_thread});
    // next[t] is the lparam the next message from thread t must carry, so any gap or swap fails
    // the check.
    std::vector<intptr_t> next(threads, 0);
    for (const auto &m : messages) {
        ASSERT_EQ(m.msg, QL_WM_USER + 1);
        ASSERT_GE(m.wparam, 0);
        ASSERT_LT(m.wparam, threads);
        ASSERT_EQ(m.lparam, next[m.wparam]) << "thread " << m.wparam << " out of order";
        ++next[m.wparam];
    }
    // Each thread's sequence must be complete, ending at 10000.
    for (int t = 0; t < threads; ++t) EXPECT_EQ(next[t], per_thread);
}

TEST(Window, UnknownAndDestroyedHandlesAreTreatedAsNull)
{
    QL_HWND destroyed = nullptr;
    {
        ql::HeadlessWindow window;
        destroyed = window.handle();
        EXPECT_EQ(ql_is_window(destroyed), 1);
    }
    int local = 0;
    // None of these is a live window: null, a destroyed handle, the address of a local int and an
    // arbitrary address. Each must behave like null.
    const QL_HWND handles[] = {nullptr, destroyed, reinterpret_cast<QL_HWND>(&local),
                               reinterpret_cast<QL_HWND>(uintptr_t{0xDEADBEEF0})};
    const uint16_t pixel = 0xFFFF;
    const QL_FRAME frame = rgb565_frame(&pixel, 1, 1);
    for (QL_HWND h : handles) {
        SCOPED_TRACE(reinterpret_cast<uintptr_t>(h));
        EXPECT_EQ(ql_is_window(h), 0);
        EXPECT_EQ(ql_post_message(h, QL_WM_USER, 1, 2), 0);
        // A failed size query leaves its outputs untouched, so the sentinels -7 and -9 must
        // survive.
        int cx = -7, cy = -9;
        EXPECT_EQ(ql_window_client_size(h, &cx, &cy), 0);
        EXPECT_EQ(cx, -7);
        EXPECT_EQ(cy, -9);
        EXPECT_EQ(ql_window_yuv_capable(h), 0);
        EXPECT_EQ(ql_window_present(h, &frame, 0, 0, 1, 1), 0);
        // Destroying an invalid handle has no effect, even when done twice.
        ql_window_destroy(h);
        ql_window_destroy(h);
    }
    // Creation without an ops table yields no handle.
    EXPECT_EQ(ql_window_create(nullptr, nullptr), nullptr);
}

TEST(Window, HandleValuesAreNotReused)
{
    QL_HWND first = nullptr;
    {
        ql::HeadlessWindow window;
        first = window.handle();
    }
    ql::HeadlessWindow second;
    // The new window does not reuse the freed value, so a stale handle cannot reach it: the post
    // below fails and the new window records nothing.
    EXPECT_NE(second.handle(), first);
    EXPECT_EQ(ql_post_message(first, QL_WM_USER, 0, 0), 0);
    EXPECT_EQ(second.message_count(), 0u);
}

TEST(Window, MissingOpsMakeTheirCallsFail)
{
    // All ops are null. The handle is live, yet every call that needs an op returns 0, post
    // included.
    QL_WINDOW_OPS ops{};
    QL_HWND w = ql_window_create(&ops, nullptr);
    ASSERT_NE(w, nullptr);
    const uint16_t pixel = 0;
    const QL_FRAME frame = rgb565_frame(&pixel, 1, 1);
    int cx = 0, cy = 0;
    EXPECT_EQ(ql_is_window(w), 1);
    EXPECT_EQ(ql_post_message(w, QL_WM_USER, 0, 0), 0);
    EXPECT_EQ(ql_window_client_size(w, &cx, &cy), 0);
    EXPECT_EQ(ql_window_yuv_capable(w), 0);
    EXPECT_EQ(ql_window_present(w, &frame, 0, 0, 1, 1), 0);
    ql_window_destroy(w);
}

TEST(Window, InvalidFramesNeverReachTheHost)
{
    // The window is YUV-capable, so the UYVY and I420 cases can fail only on their layout.
    ql::HeadlessWindow window(64, 64, true);
    uint8_t buf[64 * 64 * 4] = {};
    auto make = [&](int format, int w, int h, int stride) {
        QL_FRAME f{};
        f.format = format;
        f.width = w;
        f.height = h;
        for (int p = 0; p < 3; ++p) {
            f.plane[p] = buf;
            f.stride[p] = stride;
        }
        return f;
    };
    struct Case {
        const char *what;
        QL_FRAME frame;
    };
    // Bytes needed per row: RGB32 at width 4 needs 16 and RGB565 needs 8. UYVY at width 3 rounds
    // up to two pairs, or 8 bytes. I420 at width 5 needs (5+1)/2 = 3 per chroma row. Each given
    // stride is below its need.
    std::vector<Case> cases = {
        {"unknown format", make(99, 4, 4, 16)},
        {"zero width", make(QL_FMT_RGB32, 0, 4, 16)},
        {"negative height", make(QL_FMT_RGB32, 4, -1, 16)},
        {"too wide", make(QL_FMT_RGB32, QL_MAX_PICTURE_SIDE + 1, 1, 1 << 20)},
        {"rgb32 stride short", make(QL_FMT_RGB32, 4, 4, 15)},
        {"rgb565 stride short", make(QL_FMT_RGB565, 4, 4, 7)},
        {"uyvy odd width stride short", make(QL_FMT_UYVY, 3, 2, 6)},
        {"i420 chroma stride short", make(QL_FMT_I420, 5, 2, 2)},
    };
    Case missing_plane{"i420 missing V plane", make(QL_FMT_I420, 4, 4, 4)};
    // Every other field is valid, so only the null V plane can cause the refusal.
    missing_plane.frame.plane[2] = nullptr;
    cases.push_back(missing_plane);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ql_window_present(window.handle(), &c.frame, 0, 0, 4, 4), 0);
    }
    const QL_FRAME good = make(QL_FMT_RGB32, 4, 4, 16);
    EXPECT_EQ(ql_window_present(window.handle(), nullptr, 0, 0, 4, 4), 0);
    // A zero destination width is refused even with a valid frame.
    EXPECT_EQ(ql_window_present(window.handle(), &good, 0, 0, 0, 4), 0);
    // None of the refused frames reached the host's present log.
    EXPECT_EQ(window.present_count(), 0u);
    EXPECT_EQ(ql_window_present(window.handle(), &good, 0, 0, 4, 4), 1);
    EXPECT_EQ(window.present_count(), 1u);
}

TEST(Window, YuvFramesGoOnlyToYuvCapableWindows)
{
    ql::HeadlessWindow window(16, 16, false);
    const uint8_t uyvy[4] = {128, 16, 128, 16};
    QL_FRAME f{};
    f.format = QL_FMT_UYVY;
    f.width = 2;
    f.height = 1;
    f.plane[0] = uyvy;
    f.stride[0] = 4;
    EXPECT_EQ(ql_window_yuv_capable(window.handle()), 0);
    EXPECT_EQ(ql_window_present(window.handle(), &f, 0, 0, 2, 1), 0);
    // Toggling capability on the same window changes both the query and the present result.
    window.set_yuv_capable(true);
    EXPECT_EQ(ql_window_yuv_capable(window.handle()), 1);
    EXPECT_EQ(ql_window_present(window.handle(), &f, 0, 0, 2, 1), 1);
}

// A host that records any call made after it was destroyed. Its context stays
// allocated (poisoned) until the end of the test, so such a call is counted
// instead of being undefined.
struct PoisonHost {
    // Set right after destroy returns; any host call that sees it counts as a violation.
    std::atomic<bool> poisoned{false};
    // Number of host calls in progress; it must be zero when destroy returns.
    std::atomic<int> inside{0};
    // Counter shared by every host in the test.
    std::atomic<int> *violations;

    void enter()
    {
        // Checked on entry and again after a 20 us sleep. A call that began before destroy and was
        // still running after it is caught too.
        if (poisoned) ++*violations;
        ++inside;
        std::this_thread::sleep_for(20us);
        if (poisoned) ++*violations;
        --inside;
    }
};

// Every op goes through enter. The size op reports 8 by 8 and the capability op reports 1.
const QL_WINDOW_OPS poison_ops = {
    [](void *ctx, uint32_t, intptr_t, intptr_t) { static_cast<PoisonHost *>(ctx)->enter(); },
    [](void *ctx, int *w, int *h) {
        static_cast<PoisonHost *>(ctx)->enter();
        *w = 8;
        *h = 8;
        return 1;
    },
    [](void *ctx) {
        static_cast<PoisonHost *>(ctx)->enter();
        return 1;
    },
    [](void *ctx, const QL_FRAME *, int, int, int, int) { static_cast<PoisonHost *>(ctx)->enter(); },
};

TEST(Window, DestroyWhileOthersPostAndPresentNeverCallsTheDestroyedHost)
{
    constexpr int rounds = 300;
    std::atomic<int> violations{0};
    std::atomic<QL_HWND> current{nullptr};
    std::atomic<bool> done{false};
    std::atomic<long> delivered{0};
    // Hosts are kept until the test ends, so a late call lands on poisoned but still allocated
    // memory rather than freed memory.
    std::vector<std::unique_ptr<PoisonHost>> hosts;

    const uint16_t pixels[4] = {};
    const QL_FRAME frame = rgb565_frame(pixels, 2, 2);
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            while (!done) {
                QL_HWND w = current.load();
                int ok = 0, cx = 0, cy = 0;
                // Workers 0 and 1 post, worker 2 presents and worker 3 queries the size. Each uses
                // whichever handle is current, live or already destroyed.
                switch (t) {
                case 0:
                case 1: ok = ql_post_message(w, QL_WM_USER, t, 0); break;
                case 2: ok = ql_window_present(w, &frame, 0, 0, 2, 2); break;
                default: ok = ql_window_client_size(w, &cx, &cy); break;
                }
                delivered += ok;
                if (!ok) std::this_thread::yield();
            }
        });
    }
    for (int r = 0; r < rounds; ++r) {
        hosts.push_back(std::make_unique<PoisonHost>());
        PoisonHost *host = hosts.back().get();
        host->violations = &violations;
        QL_HWND w = ql_window_create(&poison_ops, host);
        current = w;
        // 200 us gives the workers time to reach the live window before it is destroyed.
        std::this_thread::sleep_for(200us);
        ql_window_destroy(w);
        // Destroy must wait for calls already inside the host before it returns.
        EXPECT_EQ(host->inside.load(), 0) << "a call was still running after destroy";
        host->poisoned = true;
        EXPECT_EQ(ql_is_window(w), 0);
    }
    // The workers go on calling the last, destroyed handle for 5 ms more.
    std::this_thread::sleep_for(5ms);
    done = true;
    for (auto &w : workers) w.join();
    EXPECT_EQ(violations.load(), 0);
    // More accepted calls than rounds shows that the workers reached live windows, so the race
    // with destroy really happened.
    EXPECT_GT(delivered.load(), rounds) << "the calls did not overlap the destroys";
}

TEST(Window, DestroyFromInsideItsOwnPostReturns)
{
    struct SelfDestroying {
        QL_HWND handle = nullptr;
        int posts = 0;
    } host;
    QL_WINDOW_OPS ops{};
    // The post op destroys its own window while ql_post_message is still inside it.
    ops.post = [](void *ctx, uint32_t, intptr_t, intptr_t) {
        auto *h = static_cast<SelfDestroying *>(ctx);
        ++h->posts;
        ql_window_destroy(h->handle);
    };
    host.handle = ql_window_create(&ops, &host);

    auto done = std::make_shared<std::promise<int>>();
    auto result = done->get_future();
    // Runs on a detached thread, so a deadlock shows up as the 5 s timeout instead of hanging the
    // test.
    std::thread([&host, done] { done->set_value(ql_post_message(host.handle, QL_WM_USER, 0, 0)); }).detach();
    ASSERT_EQ(result.wait_for(5s), std::future_status::ready) << "destroy inside an op deadlocked";
    // The post reached the host before the destroy, so it reports 1.
    EXPECT_EQ(result.get(), 1);
    EXPECT_EQ(host.posts, 1);
    EXPECT_EQ(ql_is_window(host.handle), 0);
    EXPECT_EQ(ql_post_message(host.handle, QL_WM_USER, 0, 0), 0);
}

} // namespace

extern "C" int ql_c_header_check(void);

// Passes when the C-linkage check function returns 1.
TEST(Window, CHeadersWorkFromC)
{
    EXPECT_EQ(ql_c_header_check(), 1);
}
