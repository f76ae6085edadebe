// The diagnosis commands of the operator program: the scanner dialogs and the service file need
// a connected scanner, a dialog that cannot be created is reported and not closed, and the
// service file dialogs start in the folder of the last service file.

#include <string>
#include <vector>

#include "app/authority.h"
#include "app/command_table.h"
#include "app/frame_pages.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel_util.h"
#include "app/program_session.h"
#include "diagnosis_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"

using namespace hmitest;

namespace {

// Looks the expected text up in the language table, so the checks compare with what the program
// shows in the loaded language instead of a wording fixed here.
std::string MessageText(const char* id) {
    return langGetTextFromID("MESSAGE_MAINPANEL", id);
}

// Reads the folder back from the stored PC configuration rather than from the page. A failed read
// is reported but does not end the test; the caller then compares against the empty buffer.
std::string ServicePath() {
    char buffer[260] = "";
    EXPECT_EQ(pcCfgReadStrParameter("LAST_SERVICE_PATH", buffer, sizeof buffer), 0);
    return buffer;
}

class DiagnosisCommandsTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        ProgramLibrary& lib = hmiLibrary();
        // Makes an entry that logs its name and returns a fixed result. The name is kept as a
        // pointer, which is enough for the string literals passed below.
        const auto record = [this](const char* name, int result) {
            return [this, name, result] {
                calls.push_back(name);
                return result;
            };
        };
        lib.dialogs.initDiagnosisDialog = record("init values", 0);
        lib.dialogs.callDiagnosisDialog = record("call values", 0);
        lib.dialogs.doneDiagnosisDialog = record("done values", 0);
        lib.dialogs.initErrorListDialog = record("init errors", 0);
        lib.dialogs.callErrorListDialog = record("call errors", 0);
        lib.dialogs.doneErrorListDialog = record("done errors", 0);
        // The store command needs a valid configuration; the folder test turns this to 0 at its
        // end to see the command stop.
        hmiLibrary().configuration.cfgValid = [] { return 1; };
        // Reads `chosen` through `this` when the dialog is asked for, so a test may change the
        // answer after SetUp.
        lib.dialogs.saveFileDialog = [this](const char* title, const char* extension,
                                            const char* dir) {
            asked.push_back({title, extension, dir});
            return chosen;
        };
        // A copy taken now, so this must follow the assignment above. Save and open requests both
        // land in `asked`; the "store" or "divide" entry in `calls` tells the commands apart.
        lib.dialogs.openFileDialog = lib.dialogs.saveFileDialog;
        lib.diagnosis.storeServiceFile = [this](const char* name) {
            calls.push_back(std::string("store ") + name);
            return serviceResult;
        };
        lib.diagnosis.divideServiceFile = [this](const char* name) {
            calls.push_back(std::string("divide ") + name);
            return serviceResult;
        };
    }
    // The entries capture this fixture, so the library is restored before the fixture goes away; a
    // later call would otherwise reach a destroyed object.
    void TearDown() override {
        hmiRestoreLibrary();
        MainPanelTest::TearDown();
    }

    // Holds copies of the dialog arguments, because the pointers need not stay valid after the
    // call.
    struct Asked {
        std::string title, extension, directory;
    };
    std::vector<std::string> calls;
    std::vector<Asked> asked;
    std::string chosen;
    int serviceResult = 0;
};

TEST_F(DiagnosisCommandsTest, WithoutAScannerOnlyTheSplittingOfAServiceFileRuns) {
    connected = 0;
    for (auto command :
         {&DiagnosisController::funcShowDiagnosisValues, &DiagnosisController::funcShowErrorList,
          &DiagnosisController::funcStoreCoDiCollectionToFile}) {
        // Emptied for each command, so the one message found below belongs to this command and not
        // to the one before.
        shown.clear();
        (diagnosisPage().*command)();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, MessageText("MSG_WNG_VQ_NOT_CONNECT"));
    }
    // Checked after all three commands: none of them reached a dialog entry or asked for a file
    // name before noticing the missing connection.
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(asked.empty());
    shown.clear();
    chosen = "/srv/service/old.vqs";
    diagnosisPage().funcDivideCoDiCollectionFile();
    EXPECT_EQ(calls, std::vector<std::string>{"divide /srv/service/old.vqs"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, MessageText("MSG_OK_DIVIDE_SERVICE_DATA"));
}

TEST_F(DiagnosisCommandsTest, TheScannerDialogsOpenAndADialogThatCannotBeCreatedIsReported) {
    connected = 1;
    diagnosisPage().funcShowDiagnosisValues();
    diagnosisPage().funcShowErrorList();
    // An init result of 0 lets a command go on to call and then done, and the two dialogs do not
    // overlap.
    EXPECT_EQ(calls, (std::vector<std::string>{"init values", "call values", "done values",
                                               "init errors", "call errors", "done errors"}));
    EXPECT_TRUE(shown.empty());

    using Command = void (DiagnosisController::*)();
    struct Case {
        Command command;
        // Points at the library's own entry, so the loop can swap in a failing init for just the
        // dialog under test; the call and done entries keep recording.
        std::function<int()>* init;
        const char* message;
    };
    ProgramLibrary& lib = hmiLibrary();
    for (const Case& c :
         {Case{&DiagnosisController::funcShowDiagnosisValues, &lib.dialogs.initDiagnosisDialog,
               "MSG_ERROR_OPEN_DIAGNOSIS_DIALOG"},
          Case{&DiagnosisController::funcShowErrorList, &lib.dialogs.initErrorListDialog,
               "MSG_ERROR_OPEN_ERRORLIST_DIALOG"}}) {
        SCOPED_TRACE(c.message);
        calls.clear();
        shown.clear();
        *c.init = [this] {
            calls.push_back("init");
            return -2;
        };
        (diagnosisPage().*c.command)();
        // Reported once, neither shown nor closed.
        EXPECT_EQ(calls, std::vector<std::string>{"init"});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, MessageText(c.message));
    }
}

TEST_F(DiagnosisCommandsTest, TheServiceFileFolderIsRememberedAndACancelChangesNothing) {
    connected = 1;
    ASSERT_EQ(pcCfgWriteStrParameter("LAST_SERVICE_PATH", "/srv/before/"), 0);
    // One run of a command. The steps share the stored folder, so their order matters: each
    // `startsIn` is the `pathAfter` of the step before. Choosing /srv/a/unit1.vqs stores /srv/a/,
    // and the next dialog must start there.
    struct Step {
        const char* name;
        void (DiagnosisController::*command)();
        std::string chosen;
        int result;
        const char* startsIn;   // the folder the file dialog was given
        const char* pathAfter;  // LAST_SERVICE_PATH afterwards
        const char* message;    // nullptr: none
        const char* call;       // the library call made, nullptr: none
    };
    constexpr auto kStore = &DiagnosisController::funcStoreCoDiCollectionToFile;
    constexpr auto kDivide = &DiagnosisController::funcDivideCoDiCollectionFile;
    // A failed write still moves the folder: unit2.vqs returns -1, yet /srv/b/ is stored and the
    // cancelled split starts in it. The folder follows the choice of a file, not the success of
    // the work.
    const Step steps[] = {
        {"cancelled save", kStore, "", 0, "/srv/before/", "/srv/before/", nullptr, nullptr},
        {"written", kStore, "/srv/a/unit1.vqs", 0, "/srv/before/", "/srv/a/",
         "MSG_OK_SAVE_SERVICE_DATA", "store /srv/a/unit1.vqs"},
        {"not written, folder kept", kStore, "/srv/b/unit2.vqs", -1, "/srv/a/", "/srv/b/",
         "MSG_ERROR_SAVE_SERVICE_DATA", "store /srv/b/unit2.vqs"},
        {"cancelled split", kDivide, "", 0, "/srv/b/", "/srv/b/", nullptr, nullptr},
        {"not split", kDivide, "/srv/c/unit3.vqs", -4, "/srv/b/", "/srv/c/",
         "MSG_ERROR_DIVIDE_SERVICE_DATA", "divide /srv/c/unit3.vqs"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        calls.clear();
        asked.clear();
        shown.clear();
        chosen = s.chosen;
        serviceResult = s.result;
        (diagnosisPage().*s.command)();
        // Even a cancelled step asks exactly once; the assertion also guards the index used below.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].directory, s.startsIn);
        EXPECT_EQ(asked[0].extension, "servicefiles");
        EXPECT_EQ(ServicePath(), s.pathAfter);
        EXPECT_EQ(calls, s.call ? std::vector<std::string>{s.call} : std::vector<std::string>{});
        if (s.message) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, MessageText(s.message));
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    // A configuration that may not be written asks for no file.
    asked.clear();
    // The scanner is still connected and `chosen` still names unit3.vqs, so the configuration
    // check alone accounts for no file being asked for.
    hmiLibrary().configuration.cfgValid = [] { return 0; };
    diagnosisPage().funcStoreCoDiCollectionToFile();
    EXPECT_TRUE(asked.empty());
}

// The page's commands run on the diagnosis page of the pass: its menu items and keys are bound to
// it, the diagnosis values bound by name carry it as their data, and a row run without its page
// (past the table) does nothing.
TEST_F(DiagnosisCommandsTest, TheCommandsRunOnTheDiagnosisPageOfThePass) {
    // Kept as an untyped pointer because the command table and the callback registry hand the page
    // out as plain callback data.
    const void* page = framePages().diagnosis.get();
    ASSERT_NE(nullptr, page);
    for (int id : std::initializer_list<int>{
             MENU_MAIN_DIAGNOSIS_ERROR_LIST, MENU_MAIN_DIAGNOSIS_STSINFO,
             MENU_MAIN_DIAGNOSIS_SERVICE_CREA, MENU_MAIN_DIAGNOSIS_WINDOW_EQUAL,
             MENU_MAIN_DIAGNOSIS_RESET_VQ, CMD_KEY_DIAGNOSIS_VALUES, CMD_KEY_DIVIDE_SERVICE_FILE}) {
        SCOPED_TRACE(id);
        const CommandRow* row = cmdFind(id);
        ASSERT_NE(nullptr, row);
        EXPECT_EQ(page, cmdOwnerOf(*row));
    }
    EXPECT_EQ(page, uiCallbackDataOf("DiagnosisLoadCallback", nullptr));

    // Both handler calls below run in this same state, so the page argument is the only difference
    // between them.
    connected = 1;
    grantAll();
    endStartPhase();
    uiTabSetActivePage(session().panelMain, session().mainTabCtrl, session().handleDiagnosis, 1);
    // Without this check, the empty call list expected below could come from the wrong sheet being
    // in front instead of from the null page.
    ASSERT_EQ(session().handleDiagnosis, hmiActiveTabPage());
    const CommandRow* errors = cmdFind(MENU_MAIN_DIAGNOSIS_ERROR_LIST);
    ASSERT_NE(nullptr, errors);
    // Calls the handler directly with null as its page, which the table would have filled in with
    // the row's owner.
    errors->handler(session().panelMain, errors->id, UI_EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_TRUE(calls.empty()) << "a row without its page ran";
    errors->handler(session().panelMain, errors->id, UI_EVENT_COMMIT, cmdOwnerOf(*errors), 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"init errors", "call errors", "done errors"}));
    calls.clear();
    // The same page reached by the other route: the callback is looked up by name and given the
    // data registered for it, as a control bound by name would do.
    uiFindCallback("DiagnosisLoadCallback")(session().panelMain, 0, UI_EVENT_COMMIT,
                                            uiCallbackDataOf("DiagnosisLoadCallback", nullptr), 0,
                                            0);
    EXPECT_EQ(calls, (std::vector<std::string>{"init values", "call values", "done values"}));
}

}  // namespace
