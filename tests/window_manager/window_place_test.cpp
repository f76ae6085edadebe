// Under a real window manager the program's main window and the library's windows open where
// the operator left them, to the pixel, with their whole frame (title bar and its buttons) on the
// screen: on a fresh start, and start after start with the settings kept, on a large and on a
// small screen. Each test starts an X server of its own with openbox on it; the window manager
// frames and places windows in its own time, so every look waits for its condition.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/test_process.h"
#include "support/wait.h"
#include "support/window_manager.h"

using namespace vq4test;
namespace fs = std::filesystem;

namespace {

// A start of the program waits for nothing of a scanner but its own time-outs: the main window
// comes after the splash, the log-in offer over it.
constexpr std::chrono::milliseconds kPatience{120000};

std::string Binary(const char* name) {
    const char* dir = std::getenv("VQ4_BINARY_DIR");
    return std::string(dir != nullptr ? dir : ".") + "/bin/" + name;
}

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A value of the program's settings file, as the settings store wrote it.
std::optional<int> Stored(const fs::path& settingsHome, const std::string& name) {
    const std::string text = Read(settingsHome / "Tarvo" / "settings.reg");
    const std::regex value("\"" + name + "\"=dword:([0-9a-fA-F]{8})", std::regex::icase);
    std::smatch m;
    if (!std::regex_search(text, m, value)) return std::nullopt;
    return static_cast<int>(std::stoul(m[1], nullptr, 16));
}

struct Screen {
    int width, height;
};

// A case's name by its screen: "1280x1024".
std::string ScreenName(const ::testing::TestParamInfo<Screen>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

void PrintTo(const Screen& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

bool Inside(const WindowFrame& f, const Screen& s) {
    return f.frameX() >= 0 && f.frameY() >= 0 && f.frameX() + f.frameWidth() <= s.width &&
           f.frameY() + f.frameHeight() <= s.height;
}

class WindowPlaceTest : public ::testing::TestWithParam<Screen> {
  protected:
    // The window manager the display runs.
    virtual std::string Manager() const { return "openbox"; }

    void SetUp() override {
        const std::string missing = MissingWindowManagerTools();
        if (!missing.empty() && WindowManagerToolsRequired())
            FAIL() << "not installed: " << missing << " (scripts/setup.sh installs them)";
        if (!missing.empty()) GTEST_SKIP() << "not installed: " << missing;
        display_ = std::make_unique<WindowManagerDisplay>(GetParam().width, GetParam().height,
                                                          Manager());
        ASSERT_TRUE(display_->Ready()) << display_->Error();
        // The settings and logs of this case alone: the cases of one process share its folder,
        // and a start would find the window another case left.
        static int cases = 0;
        caseDir_ = ProcessDirectory() / ("case-" + std::to_string(++cases));
        fs::create_directories(caseDir_);
    }

    std::vector<std::pair<std::string, std::string>> Environment(const fs::path& home) const {
        return {{"DISPLAY", display_->Name()},
                {"QT_QPA_PLATFORM", "xcb"},
                {"XDG_CONFIG_HOME", home.string()},
                {"XDG_STATE_HOME", home.string()},
                // The program's leaks are the business of its own tests.
                {"ASAN_OPTIONS", "detect_leaks=0"}};
    }

    // The largest framed window of the process whose title begins with `title`, once the
    // window manager has framed it and `placed` holds for its frame; the last look otherwise.
    std::optional<WindowFrame> Await(pid_t pid, const std::string& title,
                                     const std::function<bool(const WindowFrame&)>& placed,
                                     unsigned long* id, std::string* last) {
        std::optional<WindowFrame> found;
        const bool ok = WaitUntil(
            [&] {
                found.reset();
                for (unsigned long w : display_->WindowsOf(pid, title)) {
                    const auto f = display_->FrameOf(w);
                    // Framed: a window with a title bar (the splash has none).
                    if (!f || f->top <= 0) continue;
                    if (!found || f->width * f->height > found->width * found->height) {
                        found = f;
                        *id = w;
                    }
                }
                if (found) *last = found->Describe();
                return found && placed(*found);
            },
            kPatience);
        return ok ? found : std::nullopt;
    }

    std::unique_ptr<WindowManagerDisplay> display_;
    fs::path caseDir_;
};

// One start of the program with the settings of `home`: its main window framed and where
// `placed` wants it, `operate` done on it, and the program ended as a desktop log-out ends it.
// Returns the frame it had.
struct Start {
    std::optional<WindowFrame> frame;
    std::string last;  // what was seen last, for a failure
    bool ended = false;
};

class MainWindowPlaceTest : public WindowPlaceTest {
  protected:
    Start Run(const fs::path& home, const std::function<bool(const WindowFrame&)>& placed,
              const std::function<void(unsigned long, WindowFrame&)>& operate = nullptr) {
        Start s;
        Child program(Binary("vq4_hmi"), {"-source", "simulate"}, Environment(home),
                      (caseDir_ / "program.log").string());
        unsigned long id = 0;
        s.frame = Await(program.Pid(), "VQ4 configuration program", placed, &id, &s.last);
        if (s.frame && operate) operate(id, *s.frame);
        const auto status = program.Stop(SIGTERM, kPatience);
        s.ended = status && WIFEXITED(*status);
        return s;
    }

    // `starts` starts with the settings of `home`: each time the frame where it was `left`, the
    // whole frame on the screen, and the program ended as it should.
    void RestoredStarts(const fs::path& home, const WindowFrame& left, int starts) {
        const Screen screen = GetParam();
        for (int start = 1; start <= starts; ++start) {
            SCOPED_TRACE("restored start " + std::to_string(start));
            const Start s = Run(home, [&](const WindowFrame& f) {
                return f.frameX() == left.frameX() && f.frameY() == left.frameY() &&
                       f.width == left.width && f.height == left.height;
            });
            ASSERT_TRUE(s.frame) << "not where it was left (" << left.Describe() << "); "
                                 << s.last;
            EXPECT_TRUE(Inside(*s.frame, screen)) << s.frame->Describe();
            ASSERT_TRUE(s.ended);
        }
    }
};

// The frame where the program puts it on a fresh start: its default place, moved as little as
// the screen needs to show the whole frame.
bool DefaultPlace(const WindowFrame& f, const Screen& s) {
    const int x = std::max(0, std::min(40, s.width - f.frameWidth()));
    const int y = std::max(0, std::min(40, s.height - f.frameHeight()));
    return f.frameX() == x && f.frameY() == y && Inside(f, s);
}

}  // namespace

TEST_P(MainWindowPlaceTest, FreshStartsShowTheWholeFrame) {
    const Screen screen = GetParam();
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const fs::path home = caseDir_ / ("fresh-" + std::to_string(start));
        fs::create_directories(home);
        const Start s = Run(home, [&](const WindowFrame& f) { return DefaultPlace(f, screen); });
        ASSERT_TRUE(s.frame) << "not at its default place with its whole frame on the "
                             << screen.width << "x" << screen.height << " screen; " << s.last;
        ASSERT_TRUE(s.ended);
        // What the next start takes: where the frame was.
        EXPECT_EQ(Stored(home, "Window-Left"), s.frame->frameX());
        EXPECT_EQ(Stored(home, "Window-Top"), s.frame->frameY());
    }
}

TEST_P(MainWindowPlaceTest, RestoredStartsKeepTheWindowWhereTheOperatorLeftIt) {
    const Screen screen = GetParam();
    const fs::path home = caseDir_ / "kept";
    fs::create_directories(home);
    // The operator moves the window towards the upper left where the screen leaves room for it
    // (on a small screen the window fills it and stays where it is).
    WindowFrame left;
    const Start first = Run(
        home, [&](const WindowFrame& f) { return DefaultPlace(f, screen); },
        [&](unsigned long id, WindowFrame& f) {
            if (screen.width - f.frameWidth() >= 40 && screen.height - f.frameHeight() >= 40) {
                const auto moved = display_->Move(id, 37, 33);
                ASSERT_TRUE(moved) << "the window manager did not move it";
                ASSERT_TRUE(Inside(*moved, screen)) << moved->Describe();
                f = *moved;
            }
            left = f;
        });
    ASSERT_TRUE(first.frame) << first.last;
    ASSERT_TRUE(first.ended);
    RestoredStarts(home, left, 10);
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowPlaceTest,
                         ::testing::Values(Screen{1280, 1024}, Screen{1024, 768}),
                         ScreenName);

namespace {

// Under a window manager that frames a window in two steps: first into a frame without telling
// its extents, the window in the frame's corner; the extents, and the window's place inside the
// frame, only a moment after the program has placed its window.
class StepwiseFramingTest : public MainWindowPlaceTest {
  protected:
    std::string Manager() const override { return Binary("wm_stepwise"); }
};

}  // namespace

// The frame is taken as known only once the window manager has told it: a window placed by a
// frame guessed from the half-made one would keep its title bar above the screen.
TEST_P(StepwiseFramingTest, StartsPutTheFrameWhereItBelongs) {
    const Screen screen = GetParam();
    const fs::path home = caseDir_ / "stepwise";
    fs::create_directories(home);
    const Start first = Run(home, [&](const WindowFrame& f) { return DefaultPlace(f, screen); });
    ASSERT_TRUE(first.frame) << "not at its default place with its whole frame; " << first.last;
    ASSERT_TRUE(first.ended);
    const WindowFrame left = *first.frame;
    RestoredStarts(home, left, 3);
}

INSTANTIATE_TEST_SUITE_P(Screens, StepwiseFramingTest, ::testing::Values(Screen{1280, 1024}),
                         ScreenName);

namespace {

class LibraryWindowPlaceTest : public WindowPlaceTest {
  protected:
    // Opens the message log with the given arguments, waits for it to be framed and placed,
    // closes it; the frame it had and where it stored itself.
    Start Run(const fs::path& home, const std::vector<std::string>& args,
              const std::function<bool(const WindowFrame&)>& placed, std::string* stored) {
        Start s;
        const fs::path log = caseDir_ / "library-window.log";
        fs::remove(log);
        auto env = Environment(home);
        env.emplace_back("VQ4_CONFIG_FILES", Binary("config_files"));
        Child window(Binary("wm_library_window"), args, env, log.string());
        unsigned long id = 0;
        s.frame = Await(window.Pid(), "", placed, &id, &s.last);
        const auto status = window.Stop(SIGTERM, kPatience);
        s.ended = status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
        std::smatch m;
        const std::string out = Read(log);
        if (std::regex_search(out, m, std::regex("stored (-?[0-9]+) (-?[0-9]+)")))
            *stored = m[1].str() + "," + m[2].str();
        return s;
    }
};

}  // namespace

// A window of the library stored at the top edge of a small screen opens there, title bar and
// all, time after time; and on its first opening, in the lower right corner, its whole frame
// is on the screen and that place is kept.
TEST_P(LibraryWindowPlaceTest, OpensWhereItWasLeftWithItsWholeFrame) {
    const Screen screen = GetParam();
    const fs::path home = caseDir_ / "library";
    fs::create_directories(home);
    std::string stored;
    const Start first = Run(
        home, {"first"},
        [&](const WindowFrame& f) {
            return Inside(f, screen) && f.frameX() + f.frameWidth() == screen.width &&
                   f.frameY() + f.frameHeight() == screen.height;
        },
        &stored);
    ASSERT_TRUE(first.frame) << "not in the lower right corner with its whole frame; "
                             << first.last;
    ASSERT_TRUE(first.ended);
    EXPECT_EQ(stored,
              std::to_string(first.frame->frameX()) + "," + std::to_string(first.frame->frameY()));

    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE("opening " + std::to_string(start));
        const Start s = Run(
            home, {"100", "0"},
            [&](const WindowFrame& f) { return f.frameX() == 100 && f.frameY() == 0; }, &stored);
        ASSERT_TRUE(s.frame) << "not at 100,0 with its title bar on the screen; " << s.last;
        EXPECT_TRUE(Inside(*s.frame, screen)) << s.frame->Describe();
        ASSERT_TRUE(s.ended);
        EXPECT_EQ(stored, "100,0");
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LibraryWindowPlaceTest, ::testing::Values(Screen{1024, 768}),
                         ScreenName);

// Under the test command of the README (scripts/test.sh installs the X server, the window manager
// and the tools, and says so with VQ4_REQUIRE_TOOLS=1) a placement case whose tools are missing
// fails; in a developer's own run without them it is skipped.
TEST(WindowToolsTest, AMissingToolFailsUnderTheTestCommandAndIsSkippedElsewhere) {
    const fs::path noTools = ProcessDirectory() / "no-tools";
    fs::create_directories(noTools);
    const struct {
        const char* require;
        bool fails;
        const char* says;
    } cases[] = {{"1", true, "[  FAILED  ]"}, {"", false, "[  SKIPPED ]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("VQ4_REQUIRE_TOOLS=") + c.require);
        const ChildEnd end =
            RunChild(fs::read_symlink("/proc/self/exe").string(),
                     {"--gtest_filter=Screens/StepwiseFramingTest.StartsPutTheFrameWhereItBelongs/"
                      "1280x1024"},
                     {{"PATH", noTools.string()}, {"VQ4_REQUIRE_TOOLS", c.require}});
        // The child's output, told so that the test runner does not take its skip for ours.
        std::string told = end.Describe();
        for (size_t at; (at = told.find("[  SKIPPED ]")) != std::string::npos;)
            told.replace(at, 12, "[ skipped ]");
        ASSERT_TRUE(end.ended) << told;
        EXPECT_EQ(end.Clean(), !c.fails) << told;
        EXPECT_NE(end.output.find(c.says), std::string::npos) << told;
        EXPECT_NE(end.output.find("not installed: Xvfb"), std::string::npos) << told;
    }
}
