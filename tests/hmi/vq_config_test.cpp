// The configuration commands of the operator program against a scripted library: the questions
// before a tab change or the end (rights x change states x pages), the confirmation of a store,
// the transfer, fetch, load and save commands, the validity check, the download assistant and
// the parameter copies of the configuration dialogs.

#include "pages/configuration/vq_config.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/hmi_main.h"
#include "app/language.h"
#include "app/program_exit.h"
#include "configuration_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "support/box_text.h"
#include "transfer_messages.h"
#include "ui/ui.h"
#include "vq_config_fixture.h"

using namespace hmitest;

namespace {

using Strings = std::vector<std::string>;

// ---- the questions before a tab change or the end of the program ----------------------------

struct ChangeCase {
    const char* name;
    int from;  // 0 config, 1 protect, 2 measure
    int to;
    int online;
    std::set<std::string> rights;  // empty: all
    // Copied to the marks of the scripted library before the call.
    int changedDevice, changedFile, fromFile, voteOut;
    int notSaved;    // answer of the not-saved question
    int notIdentic;  // answer of the not-identical question
    // 1 lets the change or the end go on, 0 keeps the operator on the page.
    unsigned char expected;
    const char* notSavedArgs;  // "" when it must not be asked
    bool notIdenticAsked;
};

// Each row sets rights, link, marks and answers, calls the question function once and checks the
// result, the choices that were offered and that every opened dialog was closed again. The rows
// differ in few values, so a failing row points to the condition that broke.
TEST_F(VqConfigTest, QuestionsBeforeATabChangeOrTheEndFollowRightsStatesAndPages) {
    const std::set<std::string> all;
    const std::set<std::string> fileOnly{"STORE_CONFIG_TO_FILE"};
    const std::set<std::string> scannerOnly{"STORE_CONFIG_TO_VQ"};
    // An empty set stands for all rights in the table, so a case without rights needs a set
    // holding a name that neither store command asks for.
    const std::set<std::string> none{"NOTHING"};
    // Example: the row with the cancelled not-saved question goes from page 0 to 2 online with
    // only the device mark set. The question is asked as "message_config 101", transfer offered
    // and saving not. Its answer 0 ends the function with 0, so the scripted answer 1 of the
    // second question is never used.
    const ChangeCase cases[] = {
        {"to config never asks", 2, 0, 1, all, 1, 1, 1, 0, 0, 0, 1, "", false},
        {"to protect never asks", 2, 1, 1, all, 1, 1, 0, 0, 0, 0, 1, "", false},
        {"quit asks with both choices, cancel stays", 0, 0, 1, all, 1, 1, 0, 0, 0, 0, 0,
         "message_config 111", false},
        {"quit, OK without a choice goes on", 0, 0, 1, all, 1, 1, 0, 0, 1, 0, 1,
         "message_config 111", false},
        {"quit offline offers saving only", 0, 0, 0, all, 1, 1, 0, 0, 1, 0, 1, "message_config 010",
         false},
        {"without the scanner right no transfer question", 0, 0, 1, fileOnly, 1, 0, 0, 0, 0, 0, 1,
         "", false},
        {"without the file right no save question", 0, 0, 1, scannerOnly, 0, 1, 0, 0, 0, 0, 1, "",
         false},
        {"without both rights nothing is asked", 0, 0, 1, none, 1, 1, 0, 0, 0, 0, 1, "", false},
        {"voted out", 0, 0, 1, all, 1, 1, 0, 1, 0, 0, 1, "", false},
        {"measure page with a file configuration asks not-identical", 0, 2, 1, all, 0, 0, 1, 0, 0,
         0, 0, "", true},
        {"measure page offline lets the change happen", 0, 2, 0, all, 0, 0, 1, 0, 0, 0, 1, "",
         false},
        {"cancelled not-saved question asks nothing more", 0, 2, 1, all, 1, 0, 0, 0, 0, 1, 0,
         "message_config 101", false},
        {"from measure to measure asks no not-identical", 2, 2, 1, all, 0, 0, 1, 0, 0, 0, 1, "",
         false},
    };
    // The order has to match the page numbers of the table: 0 config, 1 protect, 2 measure.
    const int pages[] = {session().handleConfig, session().handleProtect, session().handleMeasure};
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        // The rights are replaced as a whole, so nothing granted for the row before is left over.
        rights = Rights{};
        if (c.rights.empty())
            grantAll();
        else
            rights.allowed = c.rights;
        connected = c.online;
        fake.changedDevice = c.changedDevice;
        fake.changedFile = c.changedFile;
        fake.fromFile = c.fromFile;
        fake.voteOut = c.voteOut;
        fake.notSaved = c.notSaved;
        fake.notIdentic = c.notIdentic;
        // The same page on both sides stands for the end of the program in most of these rows, so
        // the third argument is derived from the two pages.
        EXPECT_EQ(c.expected, configurationPage().funcCheckIfCfgDataChanged(
                                  pages[c.from], pages[c.to], c.from == c.to));
        // Still empty when the question was not asked, which is what the rows with "" expect.
        EXPECT_EQ(std::string(c.notSavedArgs), fake.notSavedArgs);
        EXPECT_EQ(c.notIdenticAsked, called("notIdentic"));
        // Holds in both directions: an asked dialog has to be closed, and one that was never asked
        // must not be.
        EXPECT_EQ(called("notSaved"), called("doneNotSaved"));
        EXPECT_EQ(called("notIdentic"), called("doneNotIdentic"));
        // The front entry is read only when the check fails, and then the list has one.
        EXPECT_TRUE(messages().empty()) << messages().front();
        // The recorded messages belong to the base fixture and are not reset with the script.
        shown.clear();
    }
}

struct ChoiceCase {
    const char* name;
    // The low bits carry the choice and 0x80 the vote-out box: 0x81 is OK with the box ticked,
    // 0x80 is cancel with the box ticked.
    int answer;
    std::deque<std::string> savePaths;
    // Result of going back to the old data, which only the discard choice uses.
    int loadOld;
    unsigned char expected;
    Strings work;      // calls of the library that carry out the choice, in order
    Strings messages;  // shown
    bool votedOut;
};

// The question function carries out the chosen work itself and returns 1 only when that work
// succeeded. A cancelled file dialog or a failed discard gives 0, so the operator does not leave
// the page with changes he believes are dealt with.
TEST_F(VqConfigTest, TheNotSavedChoiceIsCarriedOutAndOnlySuccessLetsTheChangeGoOn) {
    const std::string file = settingsHome() + "/a.vq4";
    // Example: answer 4 first transfers (compare, store, title) and then saves (save, storeFile),
    // with one success message for each and the result 1. With an empty path list the save stops
    // after the file dialog, shows no message and gives 0.
    const ChoiceCase cases[] = {
        {"save",
         2,
         {file},
         0,
         1,
         {"save", "storeFile " + file},
         {"MSG_OK_SAVE_CONFIG_DATA"},
         false},
        {"save with the file dialog cancelled stays", 2, {}, 0, 0, {"save"}, {}, false},
        {"transfer takes the whole configuration from a file",
         3,
         {},
         0,
         1,
         {"compare", "store", "title"},
         {"MSG_OK_TRANSFER_CONFIG_DATA"},
         false},
        {"transfer and save",
         4,
         {file},
         0,
         1,
         {"compare", "store", "title", "save", "storeFile " + file},
         {"MSG_OK_TRANSFER_CONFIG_DATA", "MSG_OK_SAVE_CONFIG_DATA"},
         false},
        {"discard", 5, {}, 0, 1, {"loadOld"}, {}, false},
        {"discard that fails",
         5,
         {},
         -1,
         0,
         {"loadOld"},
         {"MSG_ERROR_LOAD_OLD_CONFIG_DATA"},
         false},
        {"OK with the vote-out box", 0x81, {}, 0, 1, {"voteOut"}, {}, true},
        {"cancel with the vote-out box still votes out", 0x80, {}, 0, 0, {"voteOut"}, {}, true},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        // Both marks are set so that every choice of the dialog has something to do.
        fake.changedDevice = 1;
        fake.changedFile = 1;
        fake.fromFile = 1;  // the transfer then goes whole, after the identity check
        fake.notSaved = c.answer;
        fake.savePaths = c.savePaths;
        fake.loadOld = c.loadOld;
        // Quitting: no not-identical question follows.
        EXPECT_EQ(c.expected, configurationPage().funcCheckIfCfgDataChanged(
                                  session().handleConfig, session().handleConfig, 1));
        Strings work;
        // The dialog's own calls are left out here, so the table lists only the work that follows
        // the answer; the closing is checked on its own below.
        for (const std::string& call : fake.calls)
            if (call != "notSaved" && call != "doneNotSaved") work.push_back(call);
        EXPECT_EQ(c.work, work);
        EXPECT_EQ(c.messages, messages());
        // The mark starts at 0 in each case, so 1 can only come from the library's vote-out entry.
        EXPECT_EQ(c.votedOut, fake.voteOut == 1);
        EXPECT_TRUE(called("doneNotSaved"));
    }
}

// Covers three failures: either question cannot be opened, or the second one opens and then fails.
// Each gives 0 and exactly one error message, because going on would skip a question about the
// operator's data.
TEST_F(VqConfigTest, QuestionsThatCannotBeShownKeepTheOperatorWhereHeIs) {
    fake.changedDevice = 1;
    // The change mark makes the question due; the negative init value then stops it before any
    // dialog is called.
    fake.notSavedInit = -2;
    EXPECT_EQ(0, configurationPage().funcCheckIfCfgDataChanged(session().handleConfig,
                                                               session().handleConfig, 1));
    EXPECT_EQ(Strings{"MSG_ERROR_CALL_NOT_SAVED_DIALOG"}, messages());

    shown.clear();
    fake = FakeConfig{};
    // No change mark is set this time, so the not-saved question is passed over and the
    // not-identical question is reached.
    fake.fromFile = 1;
    fake.notIdenticInit = -2;
    EXPECT_EQ(0, configurationPage().funcCheckIfCfgDataChanged(session().handleConfig,
                                                               session().handleMeasure, 0));
    EXPECT_EQ(Strings{"MSG_ERROR_CALL_NOT_IDENTIC_DIALOG"}, messages());

    shown.clear();
    fake = FakeConfig{};
    fake.fromFile = 1;
    // Here the dialog was opened and only its answer is an error. The message is the same as for a
    // failed opening, but the dialog still has to be closed.
    fake.notIdentic = -1;
    EXPECT_EQ(0, configurationPage().funcCheckIfCfgDataChanged(session().handleConfig,
                                                               session().handleMeasure, 0));
    EXPECT_EQ(Strings{"MSG_ERROR_CALL_NOT_IDENTIC_DIALOG"}, messages());
    EXPECT_TRUE(called("doneNotIdentic"));
}

// The second question's answer is carried out at once, and the page change depends on its result:
// 1 only when fetch or store succeeded, that is, when scanner and program hold the same data.
TEST_F(VqConfigTest, TheNotIdenticalChoiceFetchesOrTransfersAndGoesOnOnlyWhenInStep) {
    struct Case {
        const char* name;
        int answer;
        int fetch;
        int store;
        unsigned char expected;
        Strings work;
    } cases[] = {
        {"fetch", 1, 0, 0, 1, {"fetch"}},
        {"fetch that fails", 1, -1, 0, 0, {"fetch"}},
        {"transfer with the identity check", 2, 0, 0, 1, {"compare", "store", "title"}},
        {"transfer refused at the echo", 2, 0, -3, 0, {"compare", "store"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        fake.changedDevice = 1;
        // This answer leaves the device mark set, so the not-identical question follows in the
        // same call.
        fake.notSaved = 1;  // OK without a choice
        fake.notIdentic = c.answer;
        fake.fetch = c.fetch;
        fake.store = c.store;
        EXPECT_EQ(c.expected, configurationPage().funcCheckIfCfgDataChanged(
                                  session().handleConfig, session().handleMeasure, 0));
        Strings work;
        // The search leaves out the first letter because it is written small in the call entry and
        // large in the done entry; one pattern then removes both.
        for (const std::string& call : fake.calls)
            if (call.find("otSaved") == std::string::npos &&
                call.find("otIdentic") == std::string::npos)
                work.push_back(call);
        EXPECT_EQ(c.work, work);
    }
}

// ---- the confirmation of a store ----------------------------------------------------------

TEST_F(VqConfigTest, TheStoreIsConfirmedOnlyWhenEveryShownEchoWasAccepted) {
    struct Case {
        const char* name;
        // Fourteen marks, one per field. 99 in the first place asks for the echo of the safety
        // data alone, and the marks behind it are ignored. Otherwise a set mark asks for that
        // field's panel, except for the OSF entries: with 0, 1, 4, 5, 12 and 13 set, only the
        // panels 0, 4 and 12 are shown.
        std::vector<short> flags;
        int echoDialog;
        // Maps a field number to its panel's answer: 0 refuses, a negative value means it could
        // not be shown.
        std::map<int, int> panels;
        // The single answer expected at the library, 1 only when no shown echo was refused or
        // failed.
        int answer;
        // A refusal ends the sequence, a failure does not: with 0, 2 and 4 requested and 2
        // refused, panel 4 is not opened, while a failing panel 0 is still followed by panel 2.
        // Both end with the answer 0.
        Strings shownEchoes;
        Strings messages;
    } cases[] = {
        {"safety data only, whatever else is set",
         {99, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         {},
         1,
         {"echoDialog 4 sk-data", "doneEchoDialog"},
         {}},
        {"safety data refused",
         {99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         0,
         {},
         0,
         {"echoDialog 4 sk-data", "doneEchoDialog"},
         {"MSG_CANCEL_ECHO_CONFIG_DATA"}},
        {"safety echo not shown is refused and its module closed",
         {99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         -2,
         {},
         0,
         {"echoDialog 4 sk-data", "doneEchoDialog"},
         {}},
        {"OSF entries only: nothing to show",
         {0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1},
         1,
         {},
         1,
         {},
         {}},
        {"every requested PSF accepted",
         {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 1, 1},
         1,
         {},
         1,
         {"echo 0", "echo 4", "echo 12"},
         {}},
        {"the second refused: the third is not shown",
         {1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         {{2, 0}},
         0,
         {"echo 0", "echo 2"},
         {"MSG_CANCEL_ECHO_CONFIG_DATA"}},
        {"a panel that cannot be shown counts against, the next is shown",
         {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         1,
         {{0, -3}},
         0,
         {"echo 0", "echo 2"},
         {"MSG_ERROR_CALL_ECHO_PA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        fake.echoDialog = c.echoDialog;
        fake.panelAnswers = c.panels;
        // A cursor other than the default, so the check below can tell a restored cursor from one
        // that was merely reset.
        uiSetMouseCursor(UI_CURSOR_BUSY);
        std::vector<short> flags = c.flags;
        configurationPage().confirmFunction(flags.data());
        // Compares the whole list: the library has to get exactly one answer, however many panels
        // were shown.
        EXPECT_EQ(std::vector<int>{c.answer}, fake.answers);
        Strings echoes;
        // Keeps the entries that begin with "echo", which covers both the safety dialog and the
        // field panels, and the closing call, whose name begins differently.
        for (const std::string& call : fake.calls)
            if (call.rfind("echo", 0) == 0 || call == "doneEchoDialog") echoes.push_back(call);
        EXPECT_EQ(c.shownEchoes, echoes);
        EXPECT_EQ(c.messages, messages());
        // The progress window is back and the cursor is what it was.
        EXPECT_EQ("progressShown", fake.calls.back());
        EXPECT_EQ(UI_CURSOR_BUSY, uiGetMouseCursor());
        // The cursor is shared by the whole process, so it is set back before the next case or
        // test.
        uiSetMouseCursor(UI_CURSOR_DEFAULT);
    }
}

TEST_F(VqConfigTest, TheConfirmationInsideAStoreRunsItsWindowsOnTheUserInterfaceThread) {
    // The store runs on the long-call worker; the echo answer reaches the library before the
    // store returns, and its messages are shown on the user-interface thread.
    fake.echoDialog = 0;
    // Marks the configuration as changed against the scanner, as it is when an operator starts a
    // transfer.
    fake.changedDevice = 1;
    // Stands in for the library's store and calls back into the program as that does. The value
    // -99 is returned when the program does not report a running store; no confirmation would then
    // be asked and the expected answer below would be missing.
    hmiLibrary().configuration.cfgStore = [this] {
        if (configurationPage().hmiStoreRunning() != 1) return -99;
        std::vector<short> flags(14, 0);
        flags[0] = 99;
        configurationPage().confirmFunction(flags.data());
        // Reads the answer directly after the callback, so the test fails if the confirmation
        // returned before the operator's answer was handed over. With the refusal the list is {0}
        // and the store ends with -3.
        return fake.answers.size() == 1 && fake.answers[0] == 1 ? 0 : -3;
    };
    // Checked before and after the transfer, while the scripted store checks the value in between.
    EXPECT_EQ(0, configurationPage().hmiStoreRunning());
    configurationPage().funcTransferConfig(1);
    EXPECT_EQ(std::vector<int>{0}, fake.answers);
    // The refusal is told once, as the operator's choice, and not again as a failure.
    EXPECT_EQ(Strings{"MSG_CANCEL_ECHO_CONFIG_DATA"}, messages());
    EXPECT_EQ(0, configurationPage().hmiStoreRunning());
}

// Whichever command stored, an echo the operator refused ends with the refusal alone: the store
// reports its failure, which is neither an error to tell again nor ever a success.
TEST_F(VqConfigTest, ARefusedEchoEndsEveryTransferWithTheRefusalAlone) {
    struct Case {
        const char* name;
        int fromFile;  // the field command then transfers the whole configuration
        // A plain function pointer, so the lambdas of the table cannot capture anything and reach
        // the page through its global accessor.
        void (*command)();
        // The marks the store hands to the confirmation, in the form described by the table of the
        // confirmation test.
        std::vector<short> request;  // the echo the store asks for
        Strings messages;
    } cases[] = {
        {"whole configuration, safety data refused",
         0,
         [] { configurationPage().funcTransferConfig(1); },
         {99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"MSG_CANCEL_ECHO_CONFIG_DATA"}},
        {"field command on a file's configuration, safety data refused",
         1,
         [] { configurationPage().funcTransferPA(); },
         {99, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"MSG_CANCEL_ECHO_CONFIG_DATA"}},
        {"ticked fields, a field's echo refused",
         0,
         [] { configurationPage().funcTransferPA(); },
         {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"MSG_CANCEL_ECHO_CONFIG_DATA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        fake.fromFile = c.fromFile;
        // Both kinds of echo are set to refuse; the request of the case decides which one is
        // shown.
        fake.echoDialog = 0;
        fake.panelAnswers = {{2, 0}};
        // Field 2 is ticked to match the panel that refuses. Only the third case reaches the check
        // list.
        fake.ticks = {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // The store asks for the echo and fails when it was refused, as the library does.
        auto refusedStore = [this, &c] {
            // A fresh copy for each store, so the table's own marks stay as they are.
            std::vector<short> flags = c.request;
            configurationPage().confirmFunction(flags.data());
            // Succeeds only when the list holds a single acceptance, so a missing or repeated
            // confirmation fails as well.
            return fake.answers == std::vector<int>{1} ? 0 : -3;
        };
        // Both store entries are replaced, since the field command uses one or the other depending
        // on the from-file mark.
        hmiLibrary().configuration.cfgStore = refusedStore;
        hmiLibrary().configuration.cfgStoreCheckedSF =
            [refusedStore](const unsigned char*, unsigned short) { return refusedStore(); };
        c.command();
        EXPECT_EQ(std::vector<int>{0}, fake.answers);
        EXPECT_EQ(c.messages, messages());
        // The running mark has to be cleared after a failed store too, not only after a successful
        // one.
        EXPECT_EQ(0, configurationPage().hmiStoreRunning());
    }
}

// ---- transfer, fetch, load and save ---------------------------------------------------------

TEST_F(VqConfigTest, TheTransferWritesOnlyToTheConfigurationsOwnConnectedScanner) {
    struct Case {
        const char* name;
        // The steps depend on each other in this order: without a link nothing is called, without
        // a matching identity nothing is stored, and without a successful store the title is not
        // renewed.
        int online;
        // Everything but 1 refuses the transfer: 0 and -1 give the same message and no store.
        int compare;
        // 0 tells the operator of the success. 1 means there was nothing to store: the title is
        // renewed all the same, but no message is shown. A negative value gives the error message.
        int store;
        Strings calls;
        Strings messages;
    } cases[] = {
        {"not connected", 0, 1, 0, {}, {"MSG_WNG_VQ_NOT_CONNECT"}},
        {"another scanner", 1, 0, 0, {"compare"}, {"MSG_CONNECTED_VQ_CHANGED"}},
        {"the identity cannot be read", 1, -1, 0, {"compare"}, {"MSG_CONNECTED_VQ_CHANGED"}},
        {"stored", 1, 1, 0, {"compare", "store", "title"}, {"MSG_OK_TRANSFER_CONFIG_DATA"}},
        {"nothing to store", 1, 1, 1, {"compare", "store", "title"}, {}},
        {"refused or failed", 1, 1, -3, {"compare", "store"}, {"MSG_ERROR_TRANSFER_CONFIG_DATA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        connected = c.online;
        fake.compare = c.compare;
        fake.store = c.store;
        // A known title at the start of each case, so one renewed by the case before cannot pass
        // for a result of this one.
        uiSetPanelAttribute(session().panelMain, UI_ATTR_TITLE, "VQ4");
        configurationPage().funcTransferConfig(1);
        EXPECT_EQ(c.calls, fake.calls);
        EXPECT_EQ(c.messages, messages());
        std::string title;
        uiGetPanelAttribute(session().panelMain, UI_ATTR_TITLE, &title);
        // The fake title text reaches the main panel only in the cases that called for it.
        EXPECT_EQ(called("title") ? "VQ4 renewed" : "VQ4", title);
    }
}

TEST_F(VqConfigTest, TheFieldTransferTakesTheTickedFieldsOrTheWholeConfiguration) {
    struct Case {
        const char* name;
        // Any one of these three is enough to transfer the whole configuration, because changes
        // outside the ticked fields would otherwise be left behind.
        int fromFile, sk, nsk;
        // A negative init value means the check list cannot be opened, which is reported as a
        // failed transfer; 0 in the second value is the operator's cancel and gives no message.
        int listInit, list;
        // Read as for the whole store: 0 is reported as done, 1 means nothing had changed and
        // stays silent, a negative value is reported as an error.
        int storeChecked;
        Strings calls;
        Strings messages;
    } cases[] = {
        {"from a file: whole, one identity check",
         1,
         0,
         0,
         0,
         1,
         0,
         {"compare", "store", "title"},
         {"MSG_OK_TRANSFER_CONFIG_DATA"}},
        {"other safety data changed: whole",
         0,
         1,
         0,
         0,
         1,
         0,
         {"compare", "store", "title"},
         {"MSG_OK_TRANSFER_CONFIG_DATA"}},
        {"other data changed: whole",
         0,
         0,
         1,
         0,
         1,
         0,
         {"compare", "store", "title"},
         {"MSG_OK_TRANSFER_CONFIG_DATA"}},
        {"ticked fields",
         0,
         0,
         0,
         0,
         1,
         0,
         {"compare", "checkList", "storeChecked"},
         {"MSG_OK_TRANSFER_SF_DATA"}},
        {"nothing changed", 0, 0, 0, 0, 1, 1, {"compare", "checkList", "storeChecked"}, {}},
        {"refused",
         0,
         0,
         0,
         0,
         1,
         -3,
         {"compare", "checkList", "storeChecked"},
         {"MSG_ERROR_TRANSFER_SF_DATA"}},
        {"check list cancelled", 0, 0, 0, 0, 0, 0, {"compare", "checkList"}, {}},
        {"check list not available",
         0,
         0,
         0,
         -2,
         1,
         0,
         {"compare"},
         {"MSG_ERROR_TRANSFER_CONFIG_DATA"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        fake.fromFile = c.fromFile;
        fake.skNotStored = c.sk;
        fake.nskNotStored = c.nsk;
        fake.changedSfInit = c.listInit;
        fake.changedSf = c.list;
        fake.storeChecked = c.storeChecked;
        // Fields 0, 4 and 5 are ticked. The pattern is uneven, so shifted or dropped entries would
        // show in the comparison below.
        fake.ticks = {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
        configurationPage().funcTransferPA();
        // The single "compare" in the rows for the whole transfer matters: the field command hands
        // over without checking the identity a second time.
        EXPECT_EQ(c.calls, fake.calls);
        EXPECT_EQ(c.messages, messages());
        // Without a field store the recorded ticks stay empty and there is nothing to compare.
        if (called("storeChecked")) {
            EXPECT_EQ(fake.ticks, fake.storedTicks);
        }
    }
}

TEST_F(VqConfigTest, FetchAndLoadAskBeforeChangesAreLostAndLoadOfflineChoosesTheDeviceType) {
    // Nothing changed: no question.
    configurationPage().funcFetchConfig();
    // With no mark set the fetch goes ahead without asking.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(Strings{"fetch"}, fake.calls);
    EXPECT_EQ(Strings{"MSG_OK_FETCH_CONFIG_DATA"}, messages());

    // A change and No: everything stays.
    fake = FakeConfig{};
    shown.clear();
    fake.changedFile = 1;
    // This answer stays in force for the rest of the test. The offline part sets no marks, so no
    // question comes up there and the No has no effect.
    confirmAnswer = 0;
    configurationPage().funcFetchConfig();
    configurationPage().funcLoadConfigFromFile();
    // One question for each of the two commands; the empty call list shows that neither went on
    // after the No, not even to the file dialog.
    EXPECT_EQ(2u, asked.size());
    EXPECT_TRUE(fake.calls.empty());

    // Offline: the device-type choice, then the file; the directory is remembered even when
    // the load fails, and is the next dialog's start.
    fake = FakeConfig{};
    shown.clear();
    connected = 0;
    // Makes both loads fail after the file was chosen, the point at which the directory must
    // already be remembered.
    fake.loadFile = -3;
    const std::string dir = settingsHome() + "/configs/";
    fake.openPaths = {dir + "one.vq4", dir + "two.vq4"};
    // Offline the fetch shows only its warning. It leaves no entry in the call list, which
    // therefore begins with the first load.
    configurationPage().funcFetchConfig();
    configurationPage().funcLoadConfigFromFile();
    configurationPage().funcLoadConfigFromFile();
    EXPECT_EQ((Strings{"deviceType", "open", "loadFile " + dir + "one.vq4", "deviceType", "open",
                       "loadFile " + dir + "two.vq4"}),
              fake.calls);
    EXPECT_EQ((Strings{"MSG_WNG_VQ_NOT_CONNECT", "MSG_ERROR_LOAD_CONFIG_DATA",
                       "MSG_ERROR_LOAD_CONFIG_DATA"}),
              messages());
    // Ends the test here if a dialog is missing, because the next line reads the second entry.
    ASSERT_EQ(2u, fake.directories.size());
    EXPECT_EQ(dir, fake.directories[1]);
}

// The question before a fetch or load says what the marks that are set mean: a loss only for
// changes in no file and not in the scanner; a configuration the scanner holds (after a transfer
// and a fetch) is only not saved to a file, and changes saved to a file come back from it.
TEST_F(VqConfigTest, TheQuestionBeforeAFetchOrLoadSaysWhatWouldBeLost) {
    struct Case {
        const char* name;
        // The link changes the outcome only for a configuration saved to a file: with the marks 1
        // and 0 the question is asked online but not offline.
        int online, changedDevice, changedFile;
        const char* question;  // nullptr: nothing is asked
        // Whether the text has to warn of a loss.
        bool loss;
    } cases[] = {
        {"changes in no file and not in the scanner", 1, 1, 1, "MSG_QUESTION_LOAD_CFG", true},
        {"the scanner holds it, no file does", 1, 0, 1, "MSG_QUESTION_LOAD_CFG_IN_SCANNER", false},
        {"saved to a file, not transferred", 1, 1, 0, "MSG_QUESTION_LOAD_CFG_IN_FILE", false},
        {"offline, changes in no file and not transferred", 0, 1, 1, "MSG_QUESTION_LOAD_CFG", true},
        {"offline, as last transferred or fetched, in no file", 0, 0, 1,
         "MSG_QUESTION_LOAD_CFG_IN_SCANNER", false},
        {"offline, saved to a file", 0, 1, 0, nullptr, false},
        {"nothing changed", 1, 0, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        connected = c.online;
        fake = FakeConfig{};
        fake.changedDevice = c.changedDevice;
        fake.changedFile = c.changedFile;
        asked.clear();
        askedTexts.clear();
        // No to every question, so a load cannot begin and the empty call list at the end is
        // meaningful.
        confirmAnswer = 0;
        configurationPage().funcLoadConfigFromFile();
        if (c.question == nullptr) {
            EXPECT_TRUE(askedTexts.empty());
            // Without a question the command runs on to the file dialog, so the check that nothing
            // was called would not fit these rows.
            continue;
        }
        char headline[100] = "";
        char text[500] = "";
        // The expected texts come from the same language lookup the program uses, so the
        // comparison follows the language in force.
        ASSERT_GE(funcGetLanguageMainPanelMessage(c.question, headline, sizeof headline, text,
                                                  sizeof text),
                  0);
        EXPECT_EQ(Strings{text}, askedTexts);
        EXPECT_EQ(Strings{headline}, asked);
        // Searches for English words, so this check needs the English texts to be in force.
        EXPECT_EQ(c.loss, std::string(text).find("will be lost") != std::string::npos) << text;
        // No: nothing was loaded.
        EXPECT_TRUE(fake.calls.empty());
    }
}

// The library's own question box, as the operator meets it: Return takes No on every question
// whose Yes gives up changes, so a habitual Return keeps the work.
TEST_F(VqConfigTest, ReturnOnAQuestionThatWouldLoseTheChangesKeepsThem) {
    // Puts the library's real question box back in place of the scripted answer, since the test is
    // about the button that Return presses.
    hmiLibrary().dialogs.confirmDialog = library::defaultDialogs().confirmDialog;
    struct Case {
        const char* name;
        void (*command)();
        const char* question;
        // With 1 the not-saved question does not come first, so the end of the program shows a
        // single box like the other two commands.
        int voteOut;  // the not-saved question switched off: the end asks only this one
    } cases[] = {
        {"fetch", [] { configurationPage().funcFetchConfig(); }, "MSG_QUESTION_LOAD_CFG", 0},
        {"load from a file", [] { configurationPage().funcLoadConfigFromFile(); },
         "MSG_QUESTION_LOAD_CFG", 0},
        {"end of the program", funcExitProgram, "MSG_QUESTION_END_PROGRAMM", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        // Changes in no file and not in the scanner: what a load would lose.
        fake.changedDevice = 1;
        fake.changedFile = 1;
        fake.voteOut = c.voteOut;
        // A file is ready to be chosen, so a Yes by mistake would run through to a load and show
        // in the call list.
        fake.openPaths = {settingsHome() + "/configs/other.vq4"};
        std::vector<std::string> questions;
        QTimer operatorKeys;
        // The command does not return while its box is open. The timer fires inside the box's own
        // event loop and plays the operator there.
        QObject::connect(&operatorKeys, &QTimer::timeout, [&questions] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !box->isVisible()) return;
            // The text is taken first, because the key press closes the box.
            questions.push_back(vq4test::BoxText(*box).toStdString());
            QTest::keyClick(box, Qt::Key_Return);
        });
        operatorKeys.start(5);
        c.command();
        // Stopped before the checks, so it cannot press Return on a box that does not belong to
        // this command.
        operatorKeys.stop();
        char headline[100];
        char text[500];
        ASSERT_GE(funcGetLanguageMainPanelMessage(c.question, headline, sizeof headline, text,
                                                  sizeof text),
                  0);
        // Compares the full list, so a second question after the first fails the case too.
        EXPECT_EQ(std::vector<std::string>{text}, questions);
        // Nothing was loaded, the changes are still there, and the program runs on.
        EXPECT_TRUE(fake.calls.empty());
        EXPECT_EQ(1, fake.changedFile);
        EXPECT_TRUE(messages().empty());
        EXPECT_FALSE(hmiTakeExitSuspendedTimers());
    }
}

TEST_F(VqConfigTest, SavingWorksOfflineAndReportsItsOutcome) {
    connected = 0;
    const std::string dir = settingsHome() + "/out/";
    struct Case {
        // 0 is reported as saved, 1 gives no message at all, a negative value is reported as an
        // error.
        int result;
        Strings messages;
    } cases[] = {{0, {"MSG_OK_SAVE_CONFIG_DATA"}}, {1, {}}, {-3, {"MSG_ERROR_SAVE_CONFIG_DATA"}}};
    for (const Case& c : cases) {
        fake = FakeConfig{};
        shown.clear();
        fake.storeFile = c.result;
        // The scripted path is used up by each save, so it is set again for every case.
        fake.savePaths = {dir + "x.vq4"};
        configurationPage().funcStoreConfigToFile();
        EXPECT_EQ((Strings{"save", "storeFile " + dir + "x.vq4"}), fake.calls);
        EXPECT_EQ(c.messages, messages());
    }
    char stored[260] = "";
    ASSERT_EQ(0, pcCfgReadStrParameter("LAST_CONFIG_PATH", stored, sizeof stored));
    // The stored directory keeps its closing slash and does not include the file name.
    EXPECT_EQ(dir, stored);
    // Cancelled: nothing written, no message.
    fake = FakeConfig{};
    shown.clear();
    // No path is scripted here, which the fake dialog answers like a cancel.
    configurationPage().funcStoreConfigToFile();
    EXPECT_EQ(Strings{"save"}, fake.calls);
    EXPECT_TRUE(shown.empty());
}

TEST_F(VqConfigTest, TheValidityCheckLoadsFilesUntilValidOrGivenUp) {
    // The check answers 1 for valid, 0 for not valid and given up, and 2 when the operator wants
    // to load a file; after a 2 the function opens the file dialog and checks again. It ends only
    // with 1 or 0.
    fake.valid = {1};
    EXPECT_EQ(1, configurationPage().funcCheckIfCfgDataValid());
    EXPECT_EQ(Strings{"valid"}, fake.calls);

    // Yes, the file dialog cancelled, asked again; No.
    fake = FakeConfig{};
    // The cancelled file dialog does not end the loop: the second check is made on unchanged data,
    // and its 0 decides the result.
    fake.valid = {2, 0};
    EXPECT_EQ(0, configurationPage().funcCheckIfCfgDataValid());
    EXPECT_EQ((Strings{"valid", "open", "valid"}), fake.calls);

    // Yes, a file loaded, valid now.
    fake = FakeConfig{};
    // The result comes from the second check, not from the load.
    fake.valid = {2, 1};
    fake.openPaths = {settingsHome() + "/v.vq4"};
    EXPECT_EQ(1, configurationPage().funcCheckIfCfgDataValid());
    EXPECT_EQ((Strings{"valid", "open", "loadFile " + settingsHome() + "/v.vq4", "valid"}),
              fake.calls);
}

// ---- the download assistant ---------------------------------------------------------------

TEST_F(VqConfigTest, TheDownloadAssistantWaitsForTheLinkLoadsAndTransfers) {
    connected = 0;
    // The first settings dialog is expected to open with port 1 and 57600 baud, so neither this
    // port nor the baud rate below is offered as stored.
    ASSERT_EQ(0, pcCfgWriteIntParameter("COM", 65));
    ASSERT_EQ(0, pcCfgWriteIntParameter("BAUDRATE", 2400));
    // The line type too: an earlier test of the process may have left RS-422 in the settings.
    ASSERT_EQ(0, pcCfgWriteIntParameter("COMTYPE", 232));
    // The first wait brings nothing; the link comes up during the second.
    fake.okCancel = {1, 1, 1, 1};
    // One acceptance for each of the two settings dialogs. The four answers above are for the
    // opening question, the two not-connected questions and the transfer.
    fake.pcDialog = {1, 1};
    // Pauses are counted over both waits: 1 to 11 belong to the first and 12 to 22 to the second,
    // so the 15th is the fourth pause of the second wait. The total of 22 checked below shows that
    // the wait still runs to its end.
    fake.connectAfterSleeps = 15;
    const std::string file = settingsHome() + "/cfg/site.vq4";
    fake.openPaths = {file};
    configurationPage().funcAssistDownload(1);
    // The second settings dialog opens with 3, 115200 and 422, the values accepted in the first,
    // so these were kept although no link came up. The identity is compared once, before the file
    // is chosen, and not again before the store.
    const Strings expected = {"ask message_request_downloadassist",
                              "ask message_not_connect",
                              "settings 1 57600 232",
                              "apply",
                              "progress WAIT_FOR_CONNECTION",
                              "ask message_not_connect",
                              "settings 3 115200 422",
                              "apply",
                              "progress WAIT_FOR_CONNECTION",
                              "compare",
                              "open",
                              "loadFile " + file,
                              "ask message_transfer_config",
                              "store",
                              "title"};
    Strings calls;
    // The title can also be renewed at other points of the run. Only a renewal directly after the
    // store, or at the very start, is kept; the others are dropped, so the list shows the order of
    // the steps alone.
    for (const std::string& c : fake.calls)
        if (c != "title" || calls.empty() || calls.back() == "store") calls.push_back(c);
    EXPECT_EQ(expected, calls);
    // Each wait: 11 pauses, the progress going 0..100 %.
    EXPECT_EQ(22, fake.sleeps);
    ASSERT_EQ(22u, fake.progress.size());
    // Eleven values from 0 to 100 make up one wait, so entry 10 is the last of the first wait.
    EXPECT_EQ(0, fake.progress[0]);
    EXPECT_EQ(100, fake.progress[10]);
    EXPECT_EQ(Strings{"MSG_OK_TRANSFER_CONFIG_DATA"}, messages());
    int port = 0;
    ASSERT_EQ(0, pcCfgReadIntParameter("COM", &port));
    // The port accepted in the dialog replaced the 65 written at the start.
    EXPECT_EQ(3, port);
}

TEST_F(VqConfigTest, TheDownloadAssistantEndsWhereTheOperatorOrTheLinkSaysSo) {
    struct Case {
        const char* name;
        // With 1 the assistant skips the not-connected question and the settings and goes to the
        // file dialog.
        int online;
        // Used in the order the questions come. In the online rows that do not ask first, the
        // first answer is already the one for the transfer.
        std::deque<int> okCancel;
        std::deque<int> pcDialog;
        // A negative result shows an error message and keeps the settings from being stored, but
        // the assistant waits for the link all the same. It then asks again, and the 0 in {1, 0}
        // ends it.
        int setComm;
        int connectAfter;
        // Whether the assistant begins with its opening question.
        int ask;
        bool openFile;
        Strings messages;
        bool stored;
    } cases[] = {
        {"opening question cancelled", 1, {0}, {}, 0, -1, 1, false, {}, false},
        {"not-connected question cancelled", 0, {0}, {}, 0, -1, 0, false, {}, false},
        {"settings cancelled", 0, {1}, {0}, 0, -1, 0, false, {}, false},
        {"settings not applied: not stored, still waits and asks again",
         0,
         {1, 0},
         {1},
         -1,
         -1,
         0,
         false,
         {"MSG_ERROR_INIT_SERIAL_ITF"},
         false},
        {"transfer declined", 1, {0}, {}, 0, -1, 0, true, {}, false},
        {"connected at once, transfer",
         1,
         {1},
         {},
         0,
         -1,
         0,
         true,
         {"MSG_OK_TRANSFER_CONFIG_DATA"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake = FakeConfig{};
        shown.clear();
        // Set back by hand, because the link flag is not part of the script that was just
        // replaced.
        linkUp = 0;
        connected = c.online;
        fake.okCancel = c.okCancel;
        fake.pcDialog = c.pcDialog;
        fake.setComm = c.setComm;
        fake.connectAfterSleeps = c.connectAfter;
        fake.openPaths = {settingsHome() + "/a.vq4"};
        // Differs from the port 3 that the fake settings dialog fills in, so any unwanted write to
        // the settings shows in the check at the end of the case.
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", 7));
        configurationPage().funcAssistDownload(c.ask);
        EXPECT_EQ(c.openFile, called("open"));
        EXPECT_EQ(c.stored, called("store"));
        EXPECT_EQ(c.messages, messages());
        int port = 0;
        pcCfgReadIntParameter("COM", &port);
        // None of the cases may change the stored port: the dialog is not reached, is cancelled,
        // or its values cannot be applied.
        EXPECT_EQ(7, port);
    }
}

// ---- the parameter copies of the configuration dialogs -------------------------------------

TEST(CfgParameterCopy, DeepCopiesOwnEverythingAndFailuresLeaveNothingBehind) {
    // Arrays rather than literals, since the test changes a text after copying to show that the
    // copy does not share it.
    char a[] = "alpha";
    char b[] = "beta";
    CfgParameter leaves[2];
    // The first leaf shares its text with the source, so the later change to that array tests the
    // copy at both levels.
    leaves[0].text1 = a;
    leaves[1].text4 = b;
    leaves[1].flagByte = 9;
    CfgParameter source;
    source.text1 = a;
    source.text2 = b;
    // The type for which sub-records are copied; the second part of the test uses another one.
    source.typeCode = 7;
    source.subCount = 2;
    source.subRecords = leaves;

    // The caller provides the target object and the function fills it; a null target is refused
    // further down.
    auto* copy = new CfgParameter{};
    ASSERT_EQ(0, funcCopyCfgParameter(&copy, &source));
    a[0] = 'X';  // the copy owns its texts
    EXPECT_STREQ("alpha", copy->text1);
    EXPECT_STREQ("beta", copy->text2);
    // A text the source does not have stays null in the copy and does not become an empty string.
    EXPECT_EQ(nullptr, copy->text3);
    ASSERT_NE(nullptr, copy->subRecords);
    // The copy needs an array of its own: freeing it must not touch the leaves, which live on the
    // stack here.
    EXPECT_NE(leaves, copy->subRecords);
    EXPECT_STREQ("alpha", copy->subRecords[0].text1);
    EXPECT_STREQ("beta", copy->subRecords[1].text4);
    EXPECT_EQ(9, copy->subRecords[1].flagByte);
    // Takes the address of the pointer so that it can set it to null, which keeps the caller from
    // using the freed object.
    funcDeleteCfgParameter(&copy);
    EXPECT_EQ(nullptr, copy);

    // Not a structure: no sub-records even when the source has some.
    source.typeCode = 3;
    copy = new CfgParameter{};
    ASSERT_EQ(0, funcCopyCfgParameter(&copy, &source));
    EXPECT_EQ(nullptr, copy->subRecords);
    funcDeleteCfgParameter(&copy);

    CfgParameter* none = nullptr;
    // No object is created for a null target; the pointer is still null after the error.
    EXPECT_EQ(-1, funcCopyCfgParameter(&none, &source));
    EXPECT_EQ(nullptr, none);
    copy = new CfgParameter{};
    // The target is valid this time and the source is missing, which gives the same error value.
    EXPECT_EQ(-1, funcCopyCfgParameter(&copy, nullptr));
    // The same delete call has to work on the pointer a failed copy leaves.
    funcDeleteCfgParameter(&copy);
    // A null address is accepted and does nothing, so callers need no check of their own.
    funcDeleteCfgParameter(nullptr);
}

}  // namespace
