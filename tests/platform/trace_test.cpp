// Trace output and message boxes. Trace settings are read once per process, so
// each case runs in a fresh child process (death-test style "threadsafe").
#include "ql/message_box.h"
#include "ql/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

class Trace : public testing::Test {
protected:
    // The threadsafe style runs each death-test statement in a newly executed copy of the test
    // binary, so every child reads QL_TRACE afresh.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Trace, LinesGoToStderrOnlyWithQlTrace1)
{
    // The last argument is a regular expression matched against the child's stderr.
    EXPECT_EXIT(
        {
            setenv("QL_TRACE", "1", 1);
            ql_trace("frame %d of %s", 42, "ch1");
            std::exit(ql_trace_enabled() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "frame 42 of ch1\n");
    // Only "1" enables tracing. "0", the empty string and "yes" must each leave stderr empty, as
    // "^$" requires.
    for (const char *value : {"0", "", "yes"}) {
        EXPECT_EXIT(
            {
                setenv("QL_TRACE", value, 1);
                ql_trace("must not appear");
                std::exit(ql_trace_enabled() ? 1 : 0);
            },
            testing::ExitedWithCode(0), "^$")
            << "QL_TRACE=" << value;
    }
}

TEST_F(Trace, LongLinesAreCutNotOverrun)
{
    // 5000 characters exceed the line limit. The expected output keeps the opening bracket and the
    // x's, loses the closing bracket, and still ends in one newline.
    EXPECT_EXIT(
        {
            setenv("QL_TRACE", "1", 1);
            const std::string text(5000, 'x');
            ql_trace("[%s]", text.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^\\[x+\n$");
}

TEST_F(Trace, MessageBoxWithoutHookIsATraceLine)
{
    // Without a hook, each message box is written as a trace line; a null text and caption print
    // as empty strings.
    EXPECT_EXIT(
        {
            setenv("QL_TRACE", "1", 1);
            ql_message_box("LOAD DECODER DLL FAILED", "WARNING");
            ql_message_box(nullptr, nullptr);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "message box \\[WARNING\\]: LOAD DECODER DLL FAILED\nmessage box \\[\\]: \n");
}

TEST(MessageBox, HookReceivesTextsUntilRemoved)
{
    struct Shown {
        std::vector<std::string> lines;
    } shown;
    ql_set_message_box_hook(
        [](void *user, const char *text, const char *caption) {
            static_cast<Shown *>(user)->lines.push_back(std::string(caption) + "|" + text);
        },
        &shown);
    ql_message_box("LOAD DECODER DLL FAILED", "WARNING");
    // A null text reaches the hook as an empty string, giving "T|".
    ql_message_box(nullptr, "T");
    // Removes the hook, so the following call is not recorded.
    ql_set_message_box_hook(nullptr, nullptr);
    ql_message_box("after", "removed");
    EXPECT_EQ(shown.lines, (std::vector<std::string>{"WARNING|LOAD DECODER DLL FAILED", "T|"}));
}

} // namespace
