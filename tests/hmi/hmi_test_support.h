#pragma once
// Shared helpers of the operator program's tests: the run time for the whole test program, a
// fixture that scripts every window the program would show, a recorder of the initialisation
// chain and a main panel set up on the real library modules it needs.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/hmi_main.h"
#include "app/hmi_seams.h"
#include "app/page_controllers.h"
#include "support/wait.h"
#include "ui/ui.h"

namespace hmitest {

// Handles events until pred() holds or the time is up; returns pred().
bool waitFor(const std::function<bool()>& pred, int timeoutMs = vq4test::kWaitMs);

// The library's side of a field's echo scripted: names, dates and times, a tolerance zone and a
// circle of 3 m as the field, so that the echo panel shows every part.
void fakeAFieldsEcho();

// A frame of the measurement callback waits: in the mailbox, or taken and not yet drawn.
bool frameWaiting();
// Forgets a waiting frame, as a stop of the reading does.
void dropFrames();

// One message the program showed: in the message panel or as a plain box.
struct Shown {
    bool panel = false;  // message panel (else a plain message box)
    std::string title;
    std::string text;
};

// Rights of a fake authority level: the actions it allows.
struct Rights {
    std::set<std::string> allowed;
    bool all = false;
};

class HmiTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The pages of the test's pass: the installed parts' unless a fixture hands the composition
    // root pages of its own.
    virtual PageControllers makePages();

    // Runs the program (hmiMain) with "-source simulate"; `onShown` runs inside its loop once
    // the main panel is shown.
    int runProgram(const std::function<void()>& onShown = nullptr);

    void grant(std::initializer_list<const char*> actions);
    void grantAll();

    std::vector<Shown> shown;             // every message, in order
    std::vector<std::string> asked;       // every yes/no question (headline)
    std::vector<std::string> askedTexts;  // and its text
    int confirmAnswer = 1;                // answer to yes/no questions
    Rights rights;
    int vqType = 2;
    int refcont = 0;
    int connected = 0;
    int areas = 14;

  private:
    std::unique_ptr<ProgramSession> pass_;
};

// Replaces the chain steps with recorders that answer 0, except the steps named in `real`,
// which still call the library. fail(code) makes the init step of that code fail.
class ChainRecorder {
  public:
    explicit ChainRecorder(std::set<std::string> real = {});
    ~ChainRecorder();
    // The init step with this name answers `result` (a negative value fails it).
    void answer(const std::string& step, int result);
    void answerDone(const std::string& row, int result);
    std::vector<std::string> inits;
    std::vector<std::string> dones;
    std::map<std::string, std::function<int()>> onInit;  // runs before the step answers

  private:
    std::map<std::string, int> initAnswers_;
    std::map<std::string, int> doneAnswers_;
};

// The main panel set up on the real contour, language and PC-settings modules, without the
// rest of the chain and without the user-interface loop.
class MainPanelTest : public HmiTest {
  protected:
    void SetUp() override;
    void TearDown() override;
    bool dimmed(int menuItem) const;
    bool checked(int menuItem) const;
    // Toolbar item of the active sheet whose hint stands for the menu identifier (-1: none).
    int toolItem(const char* menuId) const;
    bool toolDimmed(const char* menuId) const;
    bool toolShown(const char* menuId) const;
    std::vector<std::string> toolHints() const;
    void endStartPhase();
    int page() const;
};

// The settings directory of the library in this process: the settings store takes the
// XDG_CONFIG_HOME of its first use, which is the first test's of this fixture family (each test
// runs in a process of its own under ctest, where this is simply the test's own).
std::string settingsHome();

// What the start-up log of this process gains from the moment the object is made (the tests of
// a whole-program run share the process and its log).
class StartupLogSince {
  public:
    StartupLogSince();
    std::string text() const;
    bool says(const std::string& words) const { return text().find(words) != std::string::npos; }

  private:
    std::uintmax_t from_ = 0;
};

// The description of a menu identifier: the hint text of its toolbar item.
std::string hintOf(const char* menuId);
// The test program's directory (where the packed data files and icons lie).
std::string programDirectory();

}  // namespace hmitest
