// One instance per user: a second start activates the first one and ends at once.

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>

#include "app/hmi_main.h"
#include "hmi_test_support.h"

using namespace hmitest;

TEST_F(HmiTest, ASecondInstanceLoadsNothingAndEndsWithZero) {
    ChainRecorder chain;
    std::string askedName;
    hmiHooks().duplicateInstance = [&](const char* name) {
        askedName = name;
        return 1;
    };
    bool loopRan = false;
    EXPECT_EQ(0, runProgram([&] { loopRan = true; }));
    EXPECT_EQ(hmiHooks().instanceName, askedName);
    EXPECT_TRUE(chain.inits.empty());
    EXPECT_TRUE(chain.dones.empty());
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(0, session().panelMain);
    EXPECT_TRUE(shown.empty());
}

TEST_F(HmiTest, AFailedInstanceCheckLetsTheProgramRunUnguarded) {
    ChainRecorder chain;
    hmiHooks().duplicateInstance = [](const char*) { return -1; };
    EXPECT_EQ(0, runProgram());
    EXPECT_FALSE(chain.inits.empty());
}

TEST_F(HmiTest, TheProgramStartedWhileAnInstanceRunsEndsAtOnce) {
    // This test process takes the program's own name, as a running program would.
    const int first = uiCheckForDuplicateInstance("vq4_hmi");
    if (first == 1) GTEST_SKIP() << "an operator program of this user is running";
    ASSERT_EQ(0, first);

    const char* binaryDir = std::getenv("VQ4_BINARY_DIR");
    ASSERT_NE(nullptr, binaryDir);
    const std::string program = std::string(binaryDir) + "/bin/vq4_hmi";
    ASSERT_TRUE(std::filesystem::exists(program)) << program;

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // What this test looks at is the exit code: the leak report of a sanitizer build is not.
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    second.setProcessEnvironment(env);
    second.setWorkingDirectory(QString::fromStdString(std::filesystem::current_path().string()));
    second.start(QString::fromStdString(program), {"-source", "simulate"});
    ASSERT_TRUE(second.waitForStarted(10000));
    // Keep handling events: the first instance answers the second one's request.
    const bool ended = waitFor([&] { return second.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        second.kill();
        second.waitForFinished(5000);
    }
    ASSERT_TRUE(ended) << "the second instance kept running";
    EXPECT_EQ(QProcess::NormalExit, second.exitStatus());
    EXPECT_EQ(0, second.exitCode());
}
