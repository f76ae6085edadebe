// The end of a program cuts the scanner waits of the calls its other threads are in, so that
// nothing keeps it from ending; the done calls on the ending thread still wait for the answers
// they need.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/child_process.h"
#include "support/test_process.h"

namespace {

std::string Bin(const std::string& name) {
    const char* dir = std::getenv("VQ4_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/bin/" + name;
}

TEST(CallWaitsAtExitTest, ExitCutsTheWaitOfAnotherThreadsCallButNotTheDoneCalls) {
    // A test process of its own, with its directory inside this one's.
    const vq4test::ChildEnd end = vq4test::RunChild(
        Bin("exit_call_wait_child"), {},
        {{"VQ4_TEST_PROCESS_OWNER", ""}, {"TMPDIR", vq4test::ProcessDirectory().string()}});
    EXPECT_TRUE(end.Clean()) << end.Describe();
    EXPECT_NE(end.output.find("running call: back\n"), std::string::npos) << end.output;
    EXPECT_NE(end.output.find("own wait: answered\n"), std::string::npos) << end.output;
}

}  // namespace
