// The configuration data when the scanner or the authority level changes under them, against a
// scripted library driven tick by tick: a store that failed is read again at the reconnection
// to the same scanner, another scanner's configuration replaces the data only after saving was
// offered, and a fall of the level offers saving even without the right, again at the end when
// the operator kept the changes.

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/authority.h"
#include "app/cyclic.h"
#include "app/hmi_main_uir.h"
#include "app/login.h"
#include "configuration_page_peer.h"
#include "hmi_test_support.h"
#include "pages/configuration/vq_config.h"
#include "status_fake.h"
#include "ui/ui.h"
#include "vq_config_fixture.h"

using namespace hmitest;

namespace {

using Strings = std::vector<std::string>;

// The configuration side scripted as for the configuration commands, the link, the level and
// the scanner's answers as for the status processing.
class ReconnectTest : public VqConfigTest {
  protected:
    void SetUp() override {
        VqConfigTest::SetUp();
        if (HasFatalFailure()) return;
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_ENABLED, 0);
        hmiResetCyclicState();
        hmiResetAuthorityState();
        hmiResetLoginState();
        hmiHooks().messageWindowDelay = 0.0;
        ProgramLibrary& lib = hmiLibrary();
        // A read of the scanner is the scripted configuration's fetch and the status's load.
        const auto fetch = lib.configuration.loadConfig;
        status.install();
        const auto load = lib.configuration.loadConfig;
        lib.configuration.loadConfig = [fetch, load] {
            const int r = fetch();
            load();
            return r;
        };
        // The not-saved question answers in turn; cancelled when the answers run out. Its place
        // among the scanner's calls is recorded too.
        const auto ask = lib.dialogs.callNotSavedDialog;
        lib.dialogs.callNotSavedDialog = [this, ask](const char* id, int transfer, int save,
                                                     int online) {
            status.calls.push_back("notSaved");
            questionArgs.push_back(std::to_string(transfer) + std::to_string(save) +
                                   std::to_string(online));
            // Asked before the menus follow a lower level: the command is still offered.
            menuOpenWhenAsked.push_back(!dimmed(MENU_MAIN_CONFIG_TRANSFER));
            fake.notSaved = notSavedAnswers.empty() ? 0 : notSavedAnswers.front();
            if (!notSavedAnswers.empty()) notSavedAnswers.pop_front();
            return ask(id, transfer, save, online);
        };
        lib.dialogs.initAuthorityDialog = [this] {
            ++logins;
            if (onLogin) onLogin();
            return -1;
        };
        status.level = 1;
        uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleConfig, 1);
        status.connected = 1;
        tick(5);
        ASSERT_EQ(0, hmiCyclicState().waitConnectCount);
        ASSERT_EQ(0, funcGetStartFlag());
        status.calls.clear();
        fake.calls.clear();
    }

    void tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            TimerStatusCallback(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_EVENT_TIMER_TICK,
                                nullptr, 0, 0);
    }
    void reconnect(int sameScanner) {
        status.connected = 0;
        tick();
        status.sameScanner = sameScanner;
        status.connected = 1;
        tick();
    }
    int count(const std::string& call) const {
        return static_cast<int>(std::count(fake.calls.begin(), fake.calls.end(), call));
    }
    // The scanner's calls among `names`, in order.
    Strings order(const Strings& names) const {
        Strings seen;
        for (const std::string& c : status.calls)
            if (std::find(names.begin(), names.end(), c) != names.end()) seen.push_back(c);
        return seen;
    }

    FakeStatusLayer status;
    std::deque<int> notSavedAnswers;
    Strings questionArgs;  // transfer, save, connected of each not-saved question
    std::vector<bool> menuOpenWhenAsked;
    std::function<void()> onLogin;
    int logins = 0;
};

// ---- a store that failed: the scanner is read again at the reconnection ---------------------

struct FailedStoreCase {
    const char* name;
    int store;             // result of the store
    bool refuseEcho;       // the operator refuses the echo inside it
    int changedFile;       // changes in no file
    std::deque<int> asks;  // answers of the not-saved question
    std::deque<std::string> savePaths;
    Strings questions;  // expected: transfer, save, connected of each question
    int reads;          // reads of the scanner at the reconnection
    Strings messages;   // after the reconnection
};

TEST_F(ReconnectTest, AStoreThatFailedIsReadAgainAtTheReconnectionOnceUnsavedChangesWereOffered) {
    const FailedStoreCase cases[] = {
        {"changes in a file: read at once",
         -1,
         false,
         0,
         {},
         {},
         {},
         1,
         {"MSG_OK_FETCH_CONFIG_DATA"}},
        {"changes saved when asked",
         -1,
         false,
         1,
         {2},
         {"/tmp/kept.vq4"},
         {"011"},
         1,
         {"MSG_OK_SAVE_CONFIG_DATA", "MSG_OK_FETCH_CONFIG_DATA"}},
        {"cancelled, then a save cancelled, then let go",
         -1,
         false,
         1,
         {0, 2, 1},
         {},
         {"011", "011", "011"},
         1,
         {"MSG_OK_FETCH_CONFIG_DATA"}},
        {"an echo the operator refused leaves the scanner known", -3, true, 1, {}, {}, {}, 0, {}},
        {"nothing to store", 1, false, 1, {}, {}, {}, 0, {}},
        {"a store that succeeded", 0, false, 1, {}, {}, {}, 0, {}},
    };
    for (const FailedStoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        fake.changedDevice = 1;
        fake.changedFile = c.changedFile;
        fake.savePaths = c.savePaths;
        fake.echoDialog = c.refuseEcho ? 0 : 1;
        const int storeResult = c.store;
        hmiLibrary().configuration.cfgStore = [this, storeResult] {
            short flags[14] = {99};
            configurationPage().confirmFunction(flags);
            if (storeResult >= 0) fake.changedDevice = 0;
            return storeResult;
        };
        notSavedAnswers = c.asks;
        questionArgs.clear();
        configurationPage().funcTransferConfig(1);
        EXPECT_EQ(c.store < 0 && !c.refuseEcho ? 1 : 0,
                  configurationPage().hmiScannerConfigUnknown());
        shown.clear();

        reconnect(1);
        EXPECT_EQ(c.questions, questionArgs);
        EXPECT_EQ(c.reads, count("fetch"));
        EXPECT_EQ(c.messages, messages());
        EXPECT_EQ(0, configurationPage().hmiScannerConfigUnknown());
        // What the scanner holds is shown: nothing claims a difference any more.
        if (c.reads == 1) {
            EXPECT_EQ(0, fake.changedDevice);
        }
        // The next reconnection reads nothing more.
        reconnect(1);
        EXPECT_EQ(c.reads, count("fetch"));
    }
}

TEST_F(ReconnectTest, AReadThatFailsAtTheReconnectionIsReportedAndTriedAgainAtTheNext) {
    fake.changedDevice = 1;
    fake.store = -1;
    configurationPage().funcTransferConfig(1);
    shown.clear();
    fake.fetch = -1;
    reconnect(1);
    EXPECT_EQ(Strings{"MSG_ERROR_FETCH_CONFIG_DATA"}, messages());
    EXPECT_EQ(1, configurationPage().hmiScannerConfigUnknown());
    shown.clear();
    fake.fetch = 0;
    reconnect(1);
    EXPECT_EQ(Strings{"MSG_OK_FETCH_CONFIG_DATA"}, messages());
    EXPECT_EQ(2, count("fetch"));
    EXPECT_EQ(0, configurationPage().hmiScannerConfigUnknown());
}

// ---- another scanner: saving is offered before its configuration replaces the data -----------

TEST_F(ReconnectTest, AnotherScannerReplacesUnsavedChangesOnlyAfterSavingWasOffered) {
    const struct {
        const char* name;
        int changedFile;
        int questionInit;
        std::deque<int> asks;
        std::deque<std::string> savePaths;
        Strings seen;  // the scanner's calls and the questions, in order
        int saveDialogs;
    } cases[] = {
        {"nothing unsaved: no question", 0, 0, {}, {}, {"compare", "level 0", "load"}, 0},
        {"a cancelled save asks again; let go",
         1,
         0,
         {2, 1},
         {},
         {"compare", "notSaved", "notSaved", "level 0", "load"},
         1},
        {"saved", 1, 0, {2}, {"/tmp/other.vq4"}, {"compare", "notSaved", "level 0", "load"}, 1},
        {"a question that cannot be shown offers the save dialog",
         1,
         -1,
         {},
         {},
         {"compare", "level 0", "load"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        status.connected = 0;
        tick();
        fake = FakeConfig{};
        fake.changedFile = c.changedFile;
        fake.notSavedInit = c.questionInit;
        fake.savePaths = c.savePaths;
        notSavedAnswers = c.asks;
        questionArgs.clear();
        status.level = 3;
        funcNoteAuthorityLevel();
        status.calls.clear();
        status.sameScanner = 0;
        status.connected = 1;
        tick();
        EXPECT_EQ(c.seen, order({"compare", "notSaved", "level 0", "load"}));
        EXPECT_EQ(c.saveDialogs, count("save"));
        for (const std::string& args : questionArgs) EXPECT_EQ("011", args);
        // The log-out that follows (with its login) asks nothing more.
        EXPECT_EQ(0, status.level);
    }
}

// ---- a fall of the authority level ------------------------------------------------------------

TEST_F(ReconnectTest, AFallOfTheLevelOffersSavingEvenWithoutTheRightAndAgainAtTheEndWhenKept) {
    const struct {
        const char* name;
        bool byLogin;  // else the level falls outside the program (the scanner)
        int from, to;
        int changedFile;
        std::deque<int> asks;
        std::deque<std::string> savePaths;
        int questions;
        bool askedAtTheEnd;  // without any right
    } cases[] = {
        {"log-out, saved", true, 3, 1, 1, {2}, {"/tmp/drop.vq4"}, 1, false},
        {"log-out, let go", true, 3, 0, 1, {1}, {}, 1, false},
        {"log-out, cancelled: offered again at the end", true, 3, 1, 1, {0}, {}, 1, true},
        {"the scanner lowered it, save cancelled", false, 2, 0, 1, {2}, {}, 1, true},
        {"the scanner lowered it, nothing unsaved", false, 3, 1, 0, {}, {}, 0, false},
        {"a higher level asks nothing", true, 1, 3, 1, {}, {}, 0, false},
    };
    const int kEnd = session().handleConfig;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        fake.changedFile = c.changedFile;
        fake.savePaths = c.savePaths;
        notSavedAnswers = c.asks;
        questionArgs.clear();
        menuOpenWhenAsked.clear();
        grantAll();
        status.level = c.from;
        funcNoteAuthorityLevel();
        funcSetMenu(session().handleConfig);
        // The lower level takes every right away.
        const int to = c.to;
        const auto lower = [this, to] {
            status.level = to;
            rights = Rights{};
            rights.allowed = {"NOTHING"};
        };
        if (c.byLogin) {
            onLogin = lower;
            funcChangeAuthority(session().handleConfig);
            onLogin = nullptr;
        } else {
            lower();
            tick();
        }
        EXPECT_EQ(c.questions, static_cast<int>(questionArgs.size()));
        for (const std::string& args : questionArgs) EXPECT_EQ("011", args);
        for (bool open : menuOpenWhenAsked) EXPECT_TRUE(open);
        // The menus follow the lower level afterwards.
        if (c.questions > 0) {
            EXPECT_TRUE(dimmed(MENU_MAIN_CONFIG_TRANSFER));
        }

        questionArgs.clear();
        notSavedAnswers = {0};
        EXPECT_EQ(c.askedAtTheEnd ? 0 : 1,
                  configurationPage().funcCheckIfCfgDataChanged(kEnd, kEnd, 1));
        EXPECT_EQ(c.askedAtTheEnd ? Strings{"011"} : Strings{}, questionArgs);
    }
}

}  // namespace
