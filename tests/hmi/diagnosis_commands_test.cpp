// The diagnosis commands of the operator program: the scanner dialogs and the service file need
// a connected scanner, a dialog that cannot be created is reported and not closed, and the
// service file dialogs start in the folder of the last service file.

#include <string>
#include <vector>

#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/diagnosis/diagnosis.h"

using namespace hmitest;

namespace {

std::string MessageText(const char* id) {
    return langGetTextFromID("MESSAGE_MAINPANEL", id);
}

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
        hmiLibrary().configuration.cfgValid = [] { return 1; };
        lib.dialogs.saveFileDialog = [this](const char* title, const char* extension,
                                            const char* dir) {
            asked.push_back({title, extension, dir});
            return chosen;
        };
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
    void TearDown() override {
        hmiRestoreLibrary();
        MainPanelTest::TearDown();
    }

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
         {funcShowDiagnosisValues, funcShowErrorList, funcStoreCoDiCollectionToFile}) {
        shown.clear();
        command();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, MessageText("MSG_WNG_VQ_NOT_CONNECT"));
    }
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(asked.empty());
    shown.clear();
    chosen = "/srv/service/old.vqs";
    funcDivideCoDiCollectionFile();
    EXPECT_EQ(calls, std::vector<std::string>{"divide /srv/service/old.vqs"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, MessageText("MSG_OK_DIVIDE_SERVICE_DATA"));
}

TEST_F(DiagnosisCommandsTest, TheScannerDialogsOpenAndADialogThatCannotBeCreatedIsReported) {
    connected = 1;
    funcShowDiagnosisValues();
    funcShowErrorList();
    EXPECT_EQ(calls, (std::vector<std::string>{"init values", "call values", "done values",
                                               "init errors", "call errors", "done errors"}));
    EXPECT_TRUE(shown.empty());

    struct Case {
        void (*command)();
        std::function<int()>* init;
        const char* message;
    };
    ProgramLibrary& lib = hmiLibrary();
    for (const Case& c : {Case{funcShowDiagnosisValues, &lib.dialogs.initDiagnosisDialog,
                               "MSG_ERROR_OPEN_DIAGNOSIS_DIALOG"},
                          Case{funcShowErrorList, &lib.dialogs.initErrorListDialog,
                               "MSG_ERROR_OPEN_ERRORLIST_DIALOG"}}) {
        SCOPED_TRACE(c.message);
        calls.clear();
        shown.clear();
        *c.init = [this] {
            calls.push_back("init");
            return -2;
        };
        c.command();
        // Reported once, neither shown nor closed.
        EXPECT_EQ(calls, std::vector<std::string>{"init"});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, MessageText(c.message));
    }
}

TEST_F(DiagnosisCommandsTest, TheServiceFileFolderIsRememberedAndACancelChangesNothing) {
    connected = 1;
    ASSERT_EQ(pcCfgWriteStrParameter("LAST_SERVICE_PATH", "/srv/before/"), 0);
    struct Step {
        const char* name;
        void (*command)();
        std::string chosen;
        int result;
        const char* startsIn;   // the folder the file dialog was given
        const char* pathAfter;  // LAST_SERVICE_PATH afterwards
        const char* message;    // nullptr: none
        const char* call;       // the library call made, nullptr: none
    };
    const Step steps[] = {
        {"cancelled save", funcStoreCoDiCollectionToFile, "", 0, "/srv/before/", "/srv/before/",
         nullptr, nullptr},
        {"written", funcStoreCoDiCollectionToFile, "/srv/a/unit1.vqs", 0, "/srv/before/", "/srv/a/",
         "MSG_OK_SAVE_SERVICE_DATA", "store /srv/a/unit1.vqs"},
        {"not written, folder kept", funcStoreCoDiCollectionToFile, "/srv/b/unit2.vqs", -1,
         "/srv/a/", "/srv/b/", "MSG_ERROR_SAVE_SERVICE_DATA", "store /srv/b/unit2.vqs"},
        {"cancelled split", funcDivideCoDiCollectionFile, "", 0, "/srv/b/", "/srv/b/", nullptr,
         nullptr},
        {"not split", funcDivideCoDiCollectionFile, "/srv/c/unit3.vqs", -4, "/srv/b/", "/srv/c/",
         "MSG_ERROR_DIVIDE_SERVICE_DATA", "divide /srv/c/unit3.vqs"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        calls.clear();
        asked.clear();
        shown.clear();
        chosen = s.chosen;
        serviceResult = s.result;
        s.command();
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
    hmiLibrary().configuration.cfgValid = [] { return 0; };
    funcStoreCoDiCollectionToFile();
    EXPECT_TRUE(asked.empty());
}

}  // namespace
