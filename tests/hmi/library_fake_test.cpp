// The operator program reaches the library only through hmiLibrary(): a command runs end to end
// on a table whose every entry is a fake, built from nothing, with no scanner and no library
// module behind it. An entry the command needs and the fake lacks throws, so a call that slips
// past the table, or a new one the fake does not know, fails here.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/authority.h"
#include "diagnosis_page_peer.h"
#include "hmi_test_support.h"
#include "library/library.h"

using namespace hmitest;

namespace {

class LibraryFakeTest : public MainPanelTest {
  protected:
    void TearDown() override {
        hmiRestoreLibrary();
        MainPanelTest::TearDown();
    }
};

TEST_F(LibraryFakeTest, TheServiceFileCommandRunsOnTheFakeLibraryAlone) {
    grantAll();
    connected = 1;
    endStartPhase();
    funcSetMenu(session().handleDiagnosis);

    ProgramLibrary fake;
    std::vector<std::string> calls;
    std::map<std::string, std::string> settings{{"LAST_SERVICE_PATH", "/srv/before/"}};
    fake.authority.checkAction = [&calls](const char* action) {
        calls.push_back(std::string("right ") + action);
        return 1;
    };
    fake.link.isConnect = [] { return 1; };
    fake.configuration.cfgValid = [&calls] {
        calls.push_back("valid?");
        return 1;
    };
    fake.settings.readString = [&settings](const char* name, char* buffer, int length) {
        const auto it = settings.find(name);
        if (it == settings.end() || static_cast<int>(it->second.size()) >= length) return -1;
        it->second.copy(buffer, it->second.size());
        buffer[it->second.size()] = 0;
        return 0;
    };
    fake.settings.writeString = [&settings](const char* name, const char* value) {
        settings[name] = value;
        return 0;
    };
    fake.dialogs.saveFileDialog = [&calls](const char* title, const char* extension,
                                           const char* dir) {
        calls.push_back(std::string("save dialog ") + title + " " + extension + " " + dir);
        return std::string("/srv/after/unit.vqs");
    };
    fake.diagnosis.storeServiceFile = [&calls](const char* file) {
        calls.push_back(std::string("store ") + file);
        return 0;
    };
    // The language module answers with the identifiers.
    fake.texts.textFromID = [](const char*, const char* id) { return id; };
    fake.texts.descriptionFromID = [](const char*, const char*) { return "headline"; };
    // Every event of the main panel (here: the message window taking the focus and giving it
    // back) makes sure the start-up window is gone.
    fake.system.doneStartup = [] {};
    hmiLibrary() = fake;

    shown.clear();
    diagnosisPage().ServiceFileCreateCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0,
                                              0);

    EXPECT_EQ(calls,
              (std::vector<std::string>{"right CREATE_SERVICE_FILE", "valid?",
                                        "save dialog file_save_title servicefiles /srv/before/",
                                        "store /srv/after/unit.vqs"}));
    EXPECT_EQ(settings["LAST_SERVICE_PATH"], "/srv/after/");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "MSG_OK_SAVE_SERVICE_DATA");

    // Refused by the fake authority, the command asks the library nothing more.
    hmiLibrary().authority.checkAction = [&calls](const char* action) {
        calls.push_back(std::string("right ") + action);
        return 0;
    };
    calls.clear();
    shown.clear();
    diagnosisPage().ServiceFileCreateCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0,
                                              0);
    EXPECT_EQ(calls, std::vector<std::string>{"right CREATE_SERVICE_FILE"});
    EXPECT_TRUE(shown.empty());
}

}  // namespace
