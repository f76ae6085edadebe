// The leak check of a window test program, run with the suppressions every test uses, still
// sees a block the program's own code drops while Qt's event loop, a simulated click or a paint
// event runs it: the suppressions name Qt's own leaks, not every stack Qt is part of.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/child_process.h"

namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

vq4test::ChildEnd RunLeakingWindow(const std::string& way) {
    return vq4test::RunChild(Env("VQ4_BINARY_DIR") + "/bin/leak_check_window", {way},
                             {{"ASAN_OPTIONS", Env("ASAN_OPTIONS") + ":detect_leaks=1"},
                              {"LSAN_OPTIONS", "suppressions=" + Env("VQ4_SOURCE_DIR") +
                                                   "/tests/lsan.supp"},
                              {"QT_QPA_PLATFORM", "offscreen"}});
}

TEST(LeakCheckTest, ABlockDroppedUnderQtFailsTheProgramNamingTheDropper) {
    struct Case {
        const char* way;
        const char* dropper;
    };
    for (const Case& c : {Case{"timer", "LeakOnTimer"}, Case{"click", "LeakOnClick"},
                          Case{"paint", "LeakOnPaint"}}) {
        SCOPED_TRACE(c.way);
        const vq4test::ChildEnd end = RunLeakingWindow(c.way);
        ASSERT_TRUE(end.ended) << end.Describe();
        EXPECT_FALSE(end.Clean()) << end.Describe();
        EXPECT_NE(end.output.find("ERROR: LeakSanitizer: detected memory leaks"),
                  std::string::npos)
            << end.Describe();
        EXPECT_NE(end.output.find("64 byte(s) leaked in 1 allocation(s)"), std::string::npos)
            << end.Describe();
        EXPECT_NE(end.output.find(c.dropper), std::string::npos) << end.Describe();
    }
}

// The same program dropping nothing ends clean: whatever Qt, fontconfig and the platform keep
// for the life of the process is suppressed.
TEST(LeakCheckTest, AWindowProgramThatDropsNothingEndsClean) {
    const vq4test::ChildEnd end = RunLeakingWindow("none");
    EXPECT_TRUE(end.Clean()) << end.Describe();
    EXPECT_EQ(end.output.find("LeakSanitizer"), std::string::npos) << end.Describe();
}

}  // namespace
