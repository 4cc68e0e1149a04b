// The download receiver: never past the total, resuming from what is on disk,
// and how a link lost or silent before the end is reported.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "protocol/RegistrationRecord.h"
#include "server/CRecvFile.h"

namespace {

struct Reports {
    // Each progress report as a (total, present) pair; on failure, present holds the error code
    // instead of a byte count.
    std::vector<std::pair<uint32_t, uint32_t>> calls;
    static void Callback(QLN_HDEVICE, void *user, uint32_t total, uint32_t present)
    {
        static_cast<Reports *>(user)->calls.emplace_back(total, present);
    }
};

class RecvFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A per-process file name, removed first so each test starts with no bytes on disk unless
        // it writes some.
        path = (std::filesystem::temp_directory_path() / ("orx-recvfile-" + std::to_string(::getpid()))).string();
        std::filesystem::remove(path);
    }
    void TearDown() override { std::filesystem::remove(path); }

    // Open resumes from whatever is already at path. The progress target points at reports, so
    // every report is recorded there.
    std::unique_ptr<qln::CRecvFile> Open(uint32_t total)
    {
        auto file = std::make_unique<qln::CRecvFile>();
        EXPECT_EQ(file->Open(path, total), QLN_OK);
        qln::ProgressTarget target;
        target.callback = &Reports::Callback;
        target.user = &reports;
        file->SetProgress(target);
        return file;
    }

    // A file link starts with a registration record, and DataProcess expects it before the file
    // bytes, so the helper puts one in front of bytes copies of fill.
    static std::vector<uint8_t> WithRegistration(size_t bytes, uint8_t fill)
    {
        const auto reg = qln::EncodeRegistration(qln::DeviceKind::Recorder, "E1", 1, qln::kLinkFile, 0);
        std::vector<uint8_t> data(reg.begin(), reg.end());
        data.resize(data.size() + bytes, fill);
        return data;
    }

    uintmax_t Size() const { return std::filesystem::file_size(path); }

    std::string path;
    Reports reports;
};

} // namespace

TEST_F(RecvFileTest, NeverWritesPastTheTotal)
{
    auto file = Open(100);
    const auto first = WithRegistration(60, 'a');
    file->DataProcess(first.data(), 50); // part of the registration record
    file->DataProcess(first.data() + 50, first.size() - 50);
    // The record is split over two calls and still stripped, so only the 60 file bytes are
    // written.
    EXPECT_EQ(Size(), 60u);
    const std::vector<uint8_t> more(90, 'b');
    file->DataProcess(more.data(), more.size()); // 50 more than the file has
    // 60 + 90 = 150 bytes arrived, capped at the total of 100.
    EXPECT_EQ(Size(), 100u);
    EXPECT_TRUE(file->Finished());
    file->DataProcess(more.data(), more.size()); // after the end: nothing
    EXPECT_EQ(Size(), 100u);
    // Only two reports over the four calls, the last at 100 of 100.
    ASSERT_EQ(reports.calls.size(), 2u);
    EXPECT_EQ(reports.calls.back(), std::make_pair(100u, 100u));
    // a link lost after the end reports nothing more
    file->OnDisConnect();
    EXPECT_EQ(reports.calls.size(), 2u);
}

TEST_F(RecvFileTest, ResumesFromTheBytesOnDisk)
{
    std::ofstream(path, std::ios::binary) << std::string(40, 'x');
    auto file = Open(100);
    // The 40 bytes already on disk count as present, so 60 more reach the total of 100.
    EXPECT_EQ(file->Present(), 40u);
    const auto data = WithRegistration(60, 'y');
    file->DataProcess(data.data(), data.size());
    EXPECT_EQ(Size(), 100u);
    EXPECT_EQ(reports.calls.back(), std::make_pair(100u, 100u));
}

TEST_F(RecvFileTest, CompleteFileReportsOnceAndWritesNothing)
{
    std::ofstream(path, std::ios::binary) << std::string(100, 'x');
    auto file = Open(100);
    const auto reg = WithRegistration(0, 0);
    file->DataProcess(reg.data(), reg.size());
    // With the whole file on disk, the registration alone brings one report and no write.
    ASSERT_EQ(reports.calls.size(), 1u);
    EXPECT_EQ(reports.calls[0], std::make_pair(100u, 100u));
    EXPECT_EQ(Size(), 100u);
}

TEST_F(RecvFileTest, LinkLostOrSilentBeforeTheEnd)
{
    {
        auto file = Open(100);
        const auto data = WithRegistration(10, 'z');
        file->DataProcess(data.data(), data.size());
        file->OnDisConnect();
        // Lost at 10 of 100: the error code takes the place of the byte count, and the receiver
        // counts as finished.
        EXPECT_EQ(reports.calls.back(), std::make_pair(100u, QLN_E_LINK_CLOSED));
        EXPECT_TRUE(file->Finished());
    }
    reports.calls.clear();
    {
        auto file = Open(100);
        // Silence before any data reports QLN_E_TIMEOUT, which also finishes the receiver.
        file->OnRecvTimeOut();
        ASSERT_EQ(reports.calls.size(), 1u);
        EXPECT_EQ(reports.calls[0], std::make_pair(100u, QLN_E_TIMEOUT));
        file->OnDisConnect(); // already finished: no second report
        EXPECT_EQ(reports.calls.size(), 1u);
    }
    // The second receiver started from the same 10 bytes and received none, so they remain.
    EXPECT_EQ(Size(), 10u); // what arrived stays for a later resume
}
