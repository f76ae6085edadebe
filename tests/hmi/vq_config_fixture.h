/*
 * Replaces the library's configuration, dialog, link and title entries with lambdas that take
 * their answers from one FakeConfig and note their use in its call list. A test sets the answers,
 * runs a command of the program, then compares the call list, the shown messages and the state
 * marks. The lambdas refer to the fixture's member, so assigning a fresh FakeConfig resets script
 * and record together without installing anything again. The connection, the rights, the shown
 * messages and the link flag live outside it and have to be reset separately.
 */
#pragma once
// A scripted configuration side of the library behind the operator program's seams (change
// states, stores, files, the questions around them, the echo windows and the download
// assistant's dialogs) with a record of what was asked, on the main panel of the real modules.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/hmi_seams.h"
#include "hmi_test_support.h"
#include "transfer_messages.h"
#include "ui/ui.h"

namespace hmitest {

// What the scripted library holds and what it was asked.
struct FakeConfig {
    // The state marks the program asks for. Successful stores, loads and fetches change them
    // below, so a later question in the same command sees the new state.
    int changedDevice = 0;
    int changedFile = 0;
    int fromFile = 0;
    // Either of these two marks makes the field transfer store the whole configuration instead of
    // the ticked fields.
    int skNotStored = 0;
    int nskNotStored = 0;
    int voteOut = 0;
    // 1 means the connected scanner is the configuration's own; the cases use 0 for another one
    // and -1 for an identity that cannot be read.
    int compare = 1;
    int store = 0;  // result of a store; a store clears the device change
    int storeChecked = 0;
    int loadFile = 0;   // result of loading a file; a load marks the data as from a file
    int storeFile = 0;  // a save clears the file change when not negative
    int loadOld = 0;
    int fetch = 0;
    std::deque<int> valid;              // answers of the validity check; 0 when they run out
    std::deque<std::string> openPaths;  // chosen files; cancelled when they run out
    std::deque<std::string> savePaths;
    // A negative init value means the question cannot be shown.
    int notSavedInit = 0;
    // 0 cancel, 1 OK without a choice, 2 save, 3 transfer, 4 both, 5 discard; 0x80 is added when
    // the vote-out box is ticked.
    int notSaved = 0;
    int notIdenticInit = 0;
    // 0 cancel, 1 fetch, 2 transfer, negative when the dialog fails.
    int notIdentic = 0;
    int changedSfInit = 0;
    int changedSf = 1;
    // One entry per field. The check list copies as many as the caller asks for, so that count
    // must not exceed 14.
    std::vector<unsigned char> ticks = std::vector<unsigned char>(14, 0);
    std::deque<int> okCancel;  // answers; cancel when they run out
    std::deque<int> pcDialog;  // answers of the serial settings dialog; cancel when out
    int setComm = 0;
    // With -1 the link never comes up, because the pause counter starts at 1 when it is compared.
    int connectAfterSleeps = -1;  // the link comes up after that many pauses
    std::vector<std::string> calls;
    std::vector<int> answers;              // of confirmFunction
    std::vector<std::string> directories;  // start directories of the file dialogs
    std::vector<int> progress;
    std::vector<unsigned char> storedTicks;
    // The identifier, a space and the digits for transfer, save and online: "message_config 101"
    // offers the transfer but no saving, with the scanner connected.
    std::string notSavedArgs;
    int sleeps = 0;
    // Answer of the safety data echo: 1 accepted, 0 refused, negative when it could not be shown.
    int echoDialog = 1;
    std::map<int, int> panelAnswers;  // answers of the echo panels; accepted when not given
};

class VqConfigTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        // The status processing stays out of the scripted exchanges.
        uiSuspendTimerCallbacks();
        connected = 1;
        grantAll();
        ProgramLibrary& lib = hmiLibrary();
        // The lambdas keep this reference, which stays valid when a test assigns a new FakeConfig
        // to the member.
        FakeConfig& f = fake;
        auto call = [&f](std::string name) { f.calls.push_back(std::move(name)); };
        lib.diagnosis.compareVQID = [&f, call] {
            call("compare");
            return f.compare;
        };
        lib.configuration.cfgStore = [&f, call] {
            call("store");
            // The file mark stays, since a store to the scanner saves nothing to a file.
            if (f.store >= 0) f.changedDevice = f.fromFile = 0;
            return f.store;
        };
        lib.configuration.cfgStoreCheckedSF = [&f, call](const unsigned char* fields,
                                                         unsigned short count) {
            call("storeChecked");
            f.storedTicks.assign(fields, fields + count);
            // Unlike the whole store, this one leaves the from-file mark alone.
            if (f.storeChecked >= 0) f.changedDevice = 0;
            return f.storeChecked;
        };
        lib.configuration.cfgSetConfirmation = [&f](int answer) {
            // Collected in a list, so a test can tell one answer from none or several.
            f.answers.push_back(answer);
            return 0;
        };
        lib.configuration.cfgLoadFromFile = [&f, call](const char* path) {
            call(std::string("loadFile ") + path);
            // A failed load leaves the mark as it was.
            if (f.loadFile >= 0) f.fromFile = 1;
            return f.loadFile;
        };
        lib.configuration.cfgStoreToFile = [&f, call](const char* path) {
            call(std::string("storeFile ") + path);
            if (f.storeFile >= 0) f.changedFile = 0;
            return f.storeFile;
        };
        lib.configuration.cfgLoadOld = [&f, call] {
            call("loadOld");
            if (f.loadOld >= 0) f.changedDevice = f.changedFile = 0;
            return f.loadOld;
        };
        lib.configuration.loadConfig = [&f, call] {
            call("fetch");
            if (f.fetch >= 0) f.changedDevice = f.changedFile = f.fromFile = 0;
            return f.fetch;
        };
        lib.configuration.cfgChangedVsDevice = [&f] { return f.changedDevice; };
        lib.configuration.cfgChangedVsFile = [&f] { return f.changedFile; };
        lib.configuration.cfgDataFromFile = [&f] { return f.fromFile; };
        lib.configuration.cfgSkDataNotStored = [&f] { return f.skNotStored; };
        lib.configuration.cfgNskDataNotStored = [&f] { return f.nskNotStored; };
        lib.configuration.cfgVoteOut = [&f] { return f.voteOut; };
        lib.configuration.cfgSetVoteOut = [&f, call] {
            call("voteOut");
            f.voteOut = 1;
        };
        lib.configuration.cfgValid = [&f, call] {
            call("valid");
            if (f.valid.empty()) return 0;
            const int v = f.valid.front();
            f.valid.pop_front();
            return v;
        };
        // Takes the next scripted path; an empty string is the answer of a cancelled dialog.
        const auto pick = [](std::deque<std::string>& paths) {
            if (paths.empty()) return std::string();
            std::string p = paths.front();
            paths.pop_front();
            return p;
        };
        lib.dialogs.openFileDialog = [&f, call, pick](const char*, const char*, const char* dir) {
            call("open");
            f.directories.push_back(dir);
            return pick(f.openPaths);
        };
        lib.dialogs.saveFileDialog = [&f, call, pick](const char*, const char*, const char* dir) {
            call("save");
            f.directories.push_back(dir);
            return pick(f.savePaths);
        };
        lib.dialogs.initNotSavedDialog = [&f] { return f.notSavedInit; };
        lib.dialogs.callNotSavedDialog = [&f, call](const char* id, int transfer, int save,
                                                    int online) {
            call("notSaved");
            // The three numbers are joined without separators, which is readable only while each
            // is a single digit.
            f.notSavedArgs = std::string(id) + " " + std::to_string(transfer) +
                             std::to_string(save) + std::to_string(online);
            return f.notSaved;
        };
        lib.dialogs.doneNotSavedDialog = [call] {
            call("doneNotSaved");
            return 0;
        };
        lib.dialogs.initNotIdenticDialog = [&f] { return f.notIdenticInit; };
        lib.dialogs.callNotIdenticDialog = [&f, call] {
            call("notIdentic");
            return f.notIdentic;
        };
        lib.dialogs.doneNotIdenticDialog = [call] {
            call("doneNotIdentic");
            return 0;
        };
        lib.dialogs.initChangedSfDialog = [&f] { return f.changedSfInit; };
        lib.dialogs.callCheckedChangedSfDialog = [&f, call](unsigned char* fields, int count) {
            call("checkList");
            // The ticks are written even when the answer is cancel, so the caller has to go by the
            // returned value.
            std::copy_n(f.ticks.begin(), count, fields);
            return f.changedSf;
        };
        lib.dialogs.doneChangedSfDialog = [] { return 0; };
        lib.diagnosis.applicationTitle = [call](char* buffer, unsigned int length) {
            call("title");
            std::snprintf(buffer, length, "VQ4 renewed");
            return 0;
        };
        lib.dialogs.initPreselectOfflineDialog = [call] {
            call("deviceType");
            return 0;
        };
        lib.dialogs.callPreselectOfflineDialog = [] { return 0; };
        lib.dialogs.donePreselectOfflineDialog = [] { return 0; };
        lib.dialogs.initOkCancelDialog = [] { return 0; };
        lib.dialogs.callOkCancelDialog = [&f, call](const char* message, const char*) {
            call(std::string("ask ") + message);
            if (f.okCancel.empty()) return 0;
            const int a = f.okCancel.front();
            f.okCancel.pop_front();
            return a;
        };
        lib.dialogs.doneOkCancelDialog = [] { return 0; };
        lib.dialogs.initPcConfigDialog = [call](int port, int baud, int type) {
            call("settings " + std::to_string(port) + " " + std::to_string(baud) + " " +
                 std::to_string(type));
            return 0;
        };
        // The new settings are written before the answer is known. A cancelled dialog therefore
        // changes the caller's values too, and the tests check that these do not reach the stored
        // settings.
        lib.dialogs.callPcConfigDialog = [&f](int* port, int* baud, int* type) {
            *port = 3;
            *baud = 115200;
            *type = 422;
            if (f.pcDialog.empty()) return 0;
            const int a = f.pcDialog.front();
            f.pcDialog.pop_front();
            return a;
        };
        lib.dialogs.donePcConfigDialog = [] { return 0; };
        lib.link.setCommParameter = [&f, call](unsigned char, int, int) {
            call("apply");
            return f.setComm;
        };
        // The progress window of the scanner identity check stays the library's own: the cases
        // script only the transfer's window.
        lib.dialogs.initProgress = [this, call](const char* action) {
            // The action name tells the two windows apart. From here until doneProgress the flag
            // sends progress calls to the library, so the identity check leaves no trace in the
            // call list or the progress record.
            if (std::string(action) == "CHECK_IF_VQ_CHANGED") {
                identityCheckWindow = true;
                return library::defaultDialogs().initProgress(action);
            }
            call(std::string("progress ") + action);
            return 0;
        };
        lib.dialogs.setProgress = [this, &f](int percent) {
            if (identityCheckWindow) return library::defaultDialogs().setProgress(percent);
            f.progress.push_back(percent);
            return 0;
        };
        lib.dialogs.doneProgress = [this] {
            if (!identityCheckWindow) return 0;
            // Cleared before the library's window closes, so the next progress calls belong to the
            // transfer's window again.
            identityCheckWindow = false;
            return library::defaultDialogs().doneProgress();
        };
        lib.dialogs.showProgress = [call](bool visible) {
            call(visible ? "progressShown" : "progressHidden");
            return 0;
        };
        // The counter is raised before the comparison: with connectAfterSleeps at 15 the link
        // comes up in the 15th pause, counted over all waits of the case.
        lib.system.sleep = [this](unsigned int) {
            // Runs on the long-call worker: the link state the GUI thread reads is atomic.
            if (++fake.sleeps == fake.connectAfterSleeps) linkUp = 1;
            return 0;
        };
        // Connected when either the test's own setting or the scripted link says so; a case that
        // starts offline needs both at 0.
        lib.link.isConnect = [this] { return connected != 0 || linkUp.load() != 0 ? 1 : 0; };
        lib.dialogs.echoDialog = [&f, call](int kind, const char* section) {
            call("echoDialog " + std::to_string(kind) + " " + section);
            return f.echoDialog;
        };
        lib.dialogs.doneEchoDialog = [call] {
            call("doneEchoDialog");
            return 0;
        };
        hmiHooks().echoPanel = [&f, call](int field) {
            call("echo " + std::to_string(field));
            const auto it = f.panelAnswers.find(field);
            // A field without a scripted answer counts as accepted, so a case names only the
            // refusals and failures.
            return it != f.panelAnswers.end() ? it->second : 1;
        };
    }

    std::vector<std::string> messages() const { return transferMessageIds(shown); }
    // Compares whole entries: a call recorded with arguments, such as a file load, is found only
    // by its full text.
    bool called(const std::string& name) const {
        return std::find(fake.calls.begin(), fake.calls.end(), name) != fake.calls.end();
    }

    FakeConfig fake;
    bool identityCheckWindow = false;  // the identity check's progress window is open
    // Not part of FakeConfig, so a fresh script does not take the link down again; a test with
    // several cases sets it back itself.
    std::atomic<int> linkUp{0};
};

}  // namespace hmitest
