// Where the logs go: the user's state directory, made on first use, never the directory the
// program was started from.
#include "foundation/log_directory.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "foundation/err_handling.h"
#include "foundation/exception_report.h"

namespace fs = std::filesystem;

namespace {

// Sets (or unsets) an environment variable for the life of the object.
class ScopedEnv {
  public:
    // The old value is copied before the change, because setenv may invalidate the pointer getenv
    // returned. An empty optional unsets the variable, whereas an empty string sets it to nothing;
    // the path tests need both.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // A variable that was not set before is removed again rather than left behind as empty.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly over a newer value.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name_;
    std::optional<std::string> old_;
};

// The process id keeps parallel runs apart, and leftovers of an earlier run with the same id are
// removed. The path is absolute, so it stays valid when the test changes the working directory.
fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::current_path() / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct DirCase {
    const char* name;
    // No value means the variable is unset, which is a different case from an empty one.
    std::optional<std::string> state;
    std::string home;
    std::string expected;
};

class LogDirectoryPathTest : public ::testing::TestWithParam<DirCase> {};

}  // namespace

TEST_P(LogDirectoryPathTest, FollowsTheStateHomeOrTheHomeDirectory) {
    const DirCase& c = GetParam();
    ScopedEnv state("XDG_STATE_HOME", c.state);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(fs::path(c.expected), MscLogDirectory::Path());
    // Absolute paths stay as they are.
    EXPECT_EQ("/var/tmp/own.log", MscLogDirectory::FileFor("/var/tmp/own.log"));
}

INSTANTIATE_TEST_SUITE_P(
    Environments, LogDirectoryPathTest,
    ::testing::Values(DirCase{"StateHome", "/srv/state", "/home/op", "/srv/state/Tarvo"},
                      DirCase{"Unset", std::nullopt, "/home/op", "/home/op/.local/state/Tarvo"},
                      DirCase{"Empty", "", "/home/op", "/home/op/.local/state/Tarvo"},
                      // A relative state home is ignored, as the base directory rules ask.
                      DirCase{"Relative", "state", "/home/op", "/home/op/.local/state/Tarvo"}),
    [](const ::testing::TestParamInfo<DirCase>& info) { return std::string(info.param.name); });

TEST(LogDirectoryTest, ErrorAndExceptionLogsLandInTheStateDirectoryNotTheWorkingOne) {
    const fs::path root = FreshDir("log-directory");
    const fs::path work = root / "work";
    fs::create_directories(work);
    ScopedEnv state("XDG_STATE_HOME", (root / "state").string());
    const fs::path before = fs::current_path();
    // From here on a log opened by a relative name would land in the empty work directory, where
    // the check at the end would find it.
    fs::current_path(work);
    mscSetExceptionLogPath("");
    {
        // The block ends the handler's life before the log files are read.
        ErrHandling handler("error.log", nullptr);
        handler.ReportNoSource(7, "a reported fault");
        reportStdException(std::runtime_error("an exception"), "src\\somewhere.cpp", 12);
    }
    // Done before the clean-up, so that the process does not stand inside the tree that is
    // removed.
    fs::current_path(before);

    const fs::path logs = root / "state" / "Tarvo";
    // A file that does not exist reads as an empty string, so a log written elsewhere fails the
    // expectation below instead of throwing.
    auto read = [](const fs::path& file) {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(read(logs / "error.log").find("a reported fault"), std::string::npos);
    EXPECT_NE(read(logs / "exception.log").find("an exception"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(work)) << "a log was written into the working directory";
    fs::remove_all(root);
}
