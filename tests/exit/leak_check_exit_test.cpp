// A test process ends with its leak check, whatever libraries it loaded on the way.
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

std::string WithLeakCheck() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return std::string(options ? options : "") + ":detect_leaks=1";
}

// The block sits where the runtime misread it (see the child): the check runs to its end, finds
// nothing held only by that block, and still finds a block the program dropped.
TEST(LeakCheckAtExitTest, AThreadLocalBlockOfALoadedLibraryDoesNotUpsetTheCheck) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "needs the address sanitizer build";
#endif
    const std::string child = Bin("exit_dynamic_tls_child");
    const std::string probe = Bin("libvq4_tls_probe.so");
    const vq4test::ChildEnd end =
        vq4test::RunChild(child, {probe}, {{"ASAN_OPTIONS", WithLeakCheck()}});
    EXPECT_TRUE(end.Clean()) << end.Describe();
    EXPECT_EQ(end.output.find("LeakSanitizer has encountered a fatal error"), std::string::npos)
        << end.output;

    const vq4test::ChildEnd leaking =
        vq4test::RunChild(child, {probe, "leak"}, {{"ASAN_OPTIONS", WithLeakCheck()}});
    EXPECT_TRUE(leaking.ended && !leaking.Clean()) << leaking.Describe();
    EXPECT_NE(leaking.output.find("777 byte(s) leaked in 1 allocation(s)"), std::string::npos)
        << leaking.output;
}

// A thread still running when main has returned fails the test process, named, even though
// the program itself returned 0.
TEST(LeakCheckAtExitTest, AThreadLeftRunningFailsTheProcessByName) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer keeps a thread of its own, so this build does not count them";
#endif
    // A test process of its own (not one that works in this one's directory, as a death test
    // does), with its directory inside this one's.
    const vq4test::ChildEnd end = vq4test::RunChild(
        Bin("exit_lingering_thread_child"), {},
        {{"VQ4_TEST_PROCESS_OWNER", ""}, {"TMPDIR", vq4test::ProcessDirectory().string()}});
    ASSERT_TRUE(end.ended) << end.Describe();
    EXPECT_FALSE(end.Clean()) << end.Describe();
    EXPECT_NE(end.output.find("threads still running at exit: lingering"), std::string::npos)
        << end.output;
}

}  // namespace
