// The exported status, authority and diagnosis interfaces over a scripted scanner.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "diag_test_util.h"
#include "diagnosis/err_vq4_error_list_manager.h"
#include "diagnosis/dgn_window_hooks.h"
#include "foundation/msc_single_instance.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/stsinterface.h"

namespace {

using namespace diagtest;

// Passed to the look-up table commands below: this value plus one gives -5, while adding 0x10000
// still passes because only the low 16 bits are compared.
constexpr int kAccessCode = 0xBB77;

// Reaches behind the exported functions to the model they answer from, so a test can feed it raw
// status bytes. The cast is unchecked: it holds only while the registered instance really is an
// StsVQ4Info, so call it between SetUp and TearDown.
StsVQ4Info& Status() {
    return *static_cast<StsVQ4Info*>(MscSingleInstance<StsInfoBase>::InstancePtr.load());
}
// The same shortcut for the authority module. Tests use it to set a level directly, without the
// password argument that athSetNewAuthorityLevel takes.
AthControl& Control() {
    return *MscSingleInstance<AthControl>::InstancePtr.load();
}

// The three modules initialised over the fake scanner.
class ExportsTest : public testing::Test {
  protected:
    // The script is installed before the modules start, and the link already stands because it is
    // a member. Without that link the diagnosis init returns -2 and the authority init -5. ASSERT
    // is used because the test bodies dereference the instances: a fatal failure here skips the
    // body.
    void SetUp() override {
        scanner_.React(StandardScanner(&items_));
        ASSERT_EQ(initStsInterfaceDLL(nullptr), 0);
        ASSERT_EQ(initVqDiagnosisDLL(), 0);
        ASSERT_EQ(initAuthorityDLL(), 0);
    }
    // The modules are process-wide, so one left running would make the next SetUp fail: a second
    // status init gives -2 and a second authority init -4. They are ended in reverse order, and
    // EXPECT lets the later calls run even if an earlier one fails.
    void TearDown() override {
        EXPECT_EQ(doneAuthorityDLL(), 0);
        EXPECT_EQ(doneVqDiagnosisDLL(), 0);
        EXPECT_EQ(doneStsInterfaceDLL(), 0);
    }
    // Keeps the data of the 0x42 messages only, in sending order. In the expectations below each
    // one starts with a two-byte item number and a two-byte element, high byte first, followed by
    // the value.
    std::vector<Bytes> Writes() const {
        std::vector<Bytes> out;
        for (const auto& s : scanner_.SentMessages())
            if (s.id == 0x42) out.push_back(s.data);
        return out;
    }

    FastDiagTiming timing_;
    FakeScanner scanner_;
    // Must stay below scanner_, from which it is initialised: members are built in the order of
    // declaration and destroyed in reverse, so the link goes away before the scanner it refers to.
    ScopedFakeLink link_{scanner_};
    // Scanner data by item number. The script holds a pointer to this map, so a test changes an
    // answer simply by assigning an item, without installing a new script.
    std::map<uint16_t, Bytes> items_;
};

// --- status ---------------------------------------------------------------------------------

TEST(StsBeforeInitTest, AnswersOfAnUninitialisedModule) {
    // There is no common failure value without a model: texts and the display flag give -2,
    // memorizing a firmware gives -1, the connection and the area count read as 0, and the type
    // falls back to 2.
    char text[8] = "x";
    EXPECT_EQ(stsGetOperationMode(text, sizeof text), -2);
    EXPECT_EQ(stsIsConnect(), 0);
    EXPECT_EQ(stsGetNrOfProtectedAreas(), 0);
    EXPECT_EQ(stsGetVQType(), 2);
    EXPECT_EQ(stsMemorizeFwVersion("V5"), -1);
    EXPECT_EQ(stsDisplaySFArea(), -2);
    EXPECT_EQ(doneStsInterfaceDLL(), -2);
    // A status model registered by somebody else serves the plain queries.
    StsVQ4Info model;
    // No init call was made, so constructing the model was enough to register it: the change made
    // here is visible through the exports at once.
    model.OnConnect();
    EXPECT_EQ(stsIsConnect(), 1);
    EXPECT_EQ(stsGetNrOfProtectedAreaCouples(), 4);
    EXPECT_EQ(stsMemorizeFwVersion("V5.4"), 0);
    EXPECT_EQ(stsIsValidDiagnosticsValue(43), 1);
    EXPECT_EQ(stsIsValidDiagnosticsValue(45), 1);
    EXPECT_EQ(stsIsValidDiagnosticsValue(47), 0);
}

TEST_F(ExportsTest, OperationModeAndFieldStatusTexts) {
    // Mode 3 is the only mode with a text here. That lets the test tell a translated text from the
    // bare key, which is what modes without an entry and the teach-in show.
    ScopedLanguage language(
        "{ \"OPERATION_MODE\" \"Modes\"\n  \"op-mode 3\" \"Three\" \"\" 0\n"
        "  \"psf\" \"PSF\" \"\" 0\n  \"osf\" \"OSF\" \"\" 0\n}\n");
    // SetUp has already started the module, so a second init is refused with -2, and the model
    // that Status() reaches stays in use.
    EXPECT_EQ(initStsInterfaceDLL(nullptr), -2);
    char text[32];
    // The mode sits above the two lowest bits of the first argument: 3 << 2 is 12 and selects
    // "op-mode 3". The return value comes from the second argument: 0x0C gives 2, 0x04 gives 1 and
    // 0 gives 0.
    Status().DecodeStatus(3 << 2, 0x0C, 0);  // mode 3, status bits 2 and 3
    EXPECT_EQ(stsGetOperationMode(text, sizeof text), 2);
    EXPECT_STREQ(text, "Three");
    // Truncation does not alter the return value. A size of 1 has room for the terminator only,
    // and a size of 3 keeps two characters.
    EXPECT_EQ(stsGetOperationMode(text, 1), 2);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(stsGetOperationMode(text, 3), 2);
    EXPECT_STREQ(text, "Th");
    // Mode 0 gives an empty text rather than a key such as "op-mode 0".
    Status().DecodeStatus(0, 0x04, 0);
    EXPECT_EQ(stsGetOperationMode(text, sizeof text), 1);
    EXPECT_STREQ(text, "");
    Status().DecodeStatus(5 << 2, 0, 0);
    EXPECT_EQ(stsGetOperationMode(text, sizeof text), 0);
    EXPECT_STREQ(text, "op-mode 5");  // not in this language file: the key itself
    // While the teach-in runs the result is 4, whatever the bits say.
    DgnWindowHooks::SetTeachInRunning([] { return 1; });
    Status().DecodeStatus(3 << 2, 0x0C, 0);
    EXPECT_EQ(stsGetOperationMode(text, sizeof text), 4);
    EXPECT_STREQ(text, "teach-in");
    // The hook is static and outlives the test, so it has to be taken out here or later tests
    // would also see a running teach-in.
    DgnWindowHooks::SetTeachInRunning(nullptr);
    // A null buffer and a size of 0 are both refused with -3, since not even a terminator could be
    // stored.
    EXPECT_EQ(stsGetOperationMode(nullptr, 10), -3);
    EXPECT_EQ(stsGetOperationMode(text, 0), -3);

    // Bits 0 and 1 hold the PSF flag, bits 5 and 6 the OSF flag, and a nonzero flag of either
    // value counts. PSF adds 2 to the result and OSF adds 1: both give 3, 0x40 gives 1 and 0x01
    // gives 2.
    Status().DecodeStatus(0, 0x20 | 0x02, 0);  // PSF flag 2, OSF flag 1
    EXPECT_EQ(stsGetVq4SfStatus(text, sizeof text), 3);
    EXPECT_STREQ(text, "PSF, OSF");
    Status().DecodeStatus(0, 0x40, 0);
    EXPECT_EQ(stsGetVq4SfStatus(text, sizeof text), 1);
    EXPECT_STREQ(text, "OSF");
    Status().DecodeStatus(0, 0x01, 0);
    EXPECT_EQ(stsGetVq4SfStatus(text, sizeof text), 2);
    // 0x90 sets bits 4 and 7, which belong to neither flag. The old text is put in first to prove
    // that the call clears the buffer instead of leaving it alone.
    Status().DecodeStatus(0, 0x90, 0);
    strcpy(text, "old");
    EXPECT_EQ(stsGetVq4SfStatus(text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

TEST_F(ExportsTest, FlagsAndValuesOfTheStatusModel) {
    EXPECT_EQ(stsSet190SF(0), 0);
    EXPECT_EQ(stsGet190SF(), 0);
    // The two flags treat a value other than 0 and 1 differently: 2 leaves this one at 0, whereas
    // the display message flag further down turns 2 into 1.
    EXPECT_EQ(stsSet190SF(2), 0);
    EXPECT_EQ(stsGet190SF(), 0);
    EXPECT_EQ(stsSetDisplayMsg(2), 0);
    EXPECT_EQ(stsGetDisplayMsg(), 1);
    EXPECT_EQ(stsSetDisplayMsg(0), 0);
    EXPECT_EQ(stsGetDisplayMsg(), 0);
    EXPECT_EQ(stsExistMessageDialog(), -2);  // no message log without the dialog layer
    EXPECT_EQ(stsSFAreaChanged(20), 0);
    Status().SetSFAreaChanged(13);
    EXPECT_EQ(stsSFAreaChanged(13), 1);
    EXPECT_EQ(stsDisplaySFArea(), 0);
    EXPECT_EQ(stsSetDisplaySFArea(), 0);
    EXPECT_EQ(stsDisplaySFArea(), 1);
    EXPECT_EQ(stsResetDisplaySFArea(), 0);
    EXPECT_EQ(stsDisplaySFArea(), 0);
    // Both start at 9 so that the 0 expected in f2 shows a real write and not an untouched
    // variable.
    unsigned short f1 = 9, f2 = 9;
    Status().DecodeStatus(0, 0, 0x08);
    EXPECT_EQ(stsGetSelectedSF(&f1, &f2), 0);
    EXPECT_EQ(f1, 8);
    EXPECT_EQ(f2, 0);
    EXPECT_EQ(stsGetSelectedSF(nullptr, &f2), -3);
    // The application number alone sets the distance limits; no connection and no read from the
    // scanner is needed for them.
    Status().SetApplication("32");
    EXPECT_EQ(stsGetMaxPSFDistance(), 2800);
    EXPECT_EQ(stsGetMinSFDistance(), 200);
    EXPECT_EQ(stsIsApplicationAvailable(32), 0);
    // Feature bits work inverted: a cleared bit means available. ~(1 << 2) clears bit 2 and makes
    // application 32 available, while ~1 below clears bit 0 instead and makes the refcont feature
    // available.
    Status().SetAdditionalFeature(~(1 << 2));
    EXPECT_EQ(stsIsApplicationAvailable(32), 1);
    EXPECT_EQ(stsIsRefcontAvailable(), 0);
    Status().SetAdditionalFeature(~1);
    EXPECT_EQ(stsIsRefcontAvailable(), 1);
    EXPECT_EQ(stsGetNrOfProtectedAreas(), 8);
    EXPECT_EQ(stsPrintMessage(nullptr), -3);
    EXPECT_EQ(stsPrintMessage("WAIT_FOR_CONNECTION"), 0);
    EXPECT_EQ(stsConfigSource(), 0);
    EXPECT_EQ(stsGetVQType(), 2);
    // The type follows the greatest PSF distance: 10001 turns it into 4, while the 2800 of
    // application 32 left it at 2.
    Status().SetSFDistances(200, 10001);
    EXPECT_EQ(stsGetVQType(), 4);
}

// Records how the dialog is opened. The counters are static because the factory gives ownership of
// each dialog away, so the object may be gone by the time the test looks. They are not reset
// between tests.
class FakeStatusInfoDialog : public DgnWindowHooks::StatusInfoDialog {
  public:
    static inline int shown = 0;
    static inline bool lastButtons = false;
    void ShowModal(bool withButtons) override {
        ++shown;
        lastButtons = withButtons;
    }
};

TEST_F(ExportsTest, StatusInfoReadsIdentityDistancesAndDustZones) {
    DgnWindowHooks::SetStatusInfoDialogFactory(
        [](const std::string& section) -> std::unique_ptr<DgnWindowHooks::StatusInfoDialog> {
            EXPECT_EQ(section, "sk-data");
            return std::make_unique<FakeStatusInfoDialog>();
        });
    // The distances can be read only in the connected state; DistancesAndFeatureWords shows the -3
    // given without it.
    Status().OnConnect();
    // Item 23 is the smallest SF distance and item 24 the greatest PSF distance, both high byte
    // first: 0x00C8 is 200.
    items_[23] = {0x00, 0xC8};
    items_[24] = {0x27, 0x11};  // 10001: long range
    // A failed zone read leaves no zones behind (and shows no dialog).
    items_[29] = {0x01};
    EXPECT_EQ(stsShowStatusInfoDialog(nullptr, nullptr, 0), -1);
    EXPECT_EQ(stsToleranceZone(500, 1), -1);
    EXPECT_EQ(FakeStatusInfoDialog::shown, 0);

    // A zone count of 2, then three words for each zone: upper limit, value for flag 0, value for
    // flag 1. This gives 1000 mm with 50 and 100, then 2000 mm with 1 and 2. A distance of 500
    // falls in the first zone and 1500 in the second.
    items_[29] = {0x00, 0x02, 0x03, 0xE8, 0x00, 0x32, 0x00,
                  0x64, 0x07, 0xD0, 0x00, 0x01, 0x00, 0x02};
    unsigned short minSF = 0, maxPSF = 0;
    EXPECT_EQ(stsShowStatusInfoDialog(&minSF, &maxPSF, 1), 0);
    EXPECT_EQ(FakeStatusInfoDialog::shown, 1);
    EXPECT_TRUE(FakeStatusInfoDialog::lastButtons);
    EXPECT_EQ(minSF, 200);
    EXPECT_EQ(maxPSF, 10001);
    EXPECT_EQ(stsGetVQType(), 4);
    EXPECT_EQ(stsToleranceZone(500, 1), 100);
    EXPECT_EQ(stsToleranceZone(500, 0), 50);
    EXPECT_EQ(stsToleranceZone(1500, 0x101), 2);  // the low byte decides
    // Only a low byte of exactly 1 selects the second value of a zone. 0x101 has that low byte and
    // gives 2; a flag of 2 counts like 0 and gives 1.
    EXPECT_EQ(stsToleranceZone(1500, 2), 1);
    // 3002 lies beyond the last zone limit of 2000, so no tolerance applies and the answer is -1.
    EXPECT_EQ(stsToleranceZone(3002, 1), -1);
    // The factory is static too and must be removed, or a later test would get this fake dialog.
    DgnWindowHooks::SetStatusInfoDialogFactory(nullptr);
}

// --- authority ------------------------------------------------------------------------------

TEST(AthBeforeInitTest, NeedsTheLinkAndAnswersMinus2) {
    EXPECT_EQ(initAuthorityDLL(), -5);
    EXPECT_EQ(athCheckAction("ZOOM"), -2);
    EXPECT_EQ(athGetCurrentLevel(), -2);
    EXPECT_EQ(athUpdateAccessLevel(), -2);
    EXPECT_EQ(doneAuthorityDLL(), -2);
    char name[8] = "x";
    // The buffer is checked before the module: a null pointer or a size of 0 returns 0 with
    // nothing written, and only a usable buffer leads to the -2 for the missing init.
    EXPECT_EQ(athGetLevelName(0, nullptr, 10), 0);
    EXPECT_EQ(athGetLevelName(0, name, 0), 0);
    EXPECT_EQ(athGetLevelName(0, name, sizeof name), -2);
}

TEST_F(ExportsTest, ActionTableAtEveryLevel) {
    struct Action {
        const char* name;
        // Lowest level that may carry out the action. 0 means allowed without any level, and 6 is
        // the highest one tried below.
        int level;
    };
    const Action table[] = {
        {"CHANGE_PSF", 3},
        {"CHANGE_OSF", 3},
        {"CHANGE_PASSWORD", 3},
        {"CHANGE_PRODUCTION_PARAM", 5},
        {"CHANGE_CONFIG", 3},
        {"ASSIST_CONFIG", 3},
        {"LOAD_ERRORBUFFER_FROM_VQ", 1},
        {"CLEAR_ERRORBUFFER_AT_VQ", 5},
        {"CREATE_SERVICE_FILE", 1},
        {"DIVIDE_SERVICE_FILE", 3},
        {"LOAD_DIAGNOSIS_FROM_VQ", 3},
        {"GET_VQ_STATUS_INFO", 1},
        {"GET_DEVICESTATUS", 1},
        {"CHANGE_DIAGNOSIS", 6},
        {"STORE_SF_TO_FILE", 3},
        {"LOAD_SF_FROM_FILE", 3},
        {"STORE_CONFIG_TO_FILE", 3},
        {"LOAD_CONFIG_FROM_FILE", 2},
        {"PRINT_CONFIG", 2},
        {"SELECT_SF", 1},
        {"LOAD_CONFIG_FROM_VQ", 1},
        {"STORE_CONFIG_TO_VQ", 2},
        {"CONFIG_OPEN_TRANS", 2},
        {"TEACH-IN", 3},
        {"STORE_SF_TO_VQ", 3},
        {"LOAD_MEASURE_FROM_FILE", 1},
        {"STORE_MEASURE_TO_FILE", 1},
        {"DEFINE_PA_DISPLAY", 1},
        {"ZOOM", 1},
        {"UN-ZOOM", 1},
        {"VIEW_ALL", 1},
        {"CHANGE_AUTHORITY", 0},
        {"VIEW_PC_ERROR_LIST", 1},
        {"EXIT_PROGRAM", 0},
        {"VIEW_HELP", 0},
        {"SAVE_GRAPH", 1},
        {"SET_STANDARD_CONFIG", 3},
        {"INIT_WINDOW_MONITORING", 3},
        {"LOAD_SPW", 0},
        {"PROVE_SPW", 5},
        {"SET_PW_WITH_SPW", 0},
        {"RESET_VAQUOLEX", 3},
        {"STORE_DIAGNOSIS", 5},
        {"ENCODE_PASSWORD", 1},
        {"SET_DEVICE_TYPE", 5},
        {"SET_AUTO_REBOOT_TYPE", 5},
        {"SET_ADDITIONAL_FEATURE", 5},
    };
    // Catches a row lost or added by accident, which the loop over the table could not notice.
    ASSERT_EQ(std::size(table), 47u);
    EXPECT_EQ(athGetCurrentLevel(), 0);
    // Trying each action at each level proves both sides of its limit. An action of level 2 must
    // be refused at 0 and 1 and allowed from 2 to 6.
    for (uint16_t level = 0; level <= 6; ++level) {
        Control().SetCurrentLevel(level);
        for (const auto& a : table)
            EXPECT_EQ(athCheckAction(a.name), level >= a.level ? 1 : 0)
                << a.name << " at level " << level;
        // Names are compared case-sensitively. A wrong spelling, an unknown name and a null
        // pointer are refused even at level 6, so a mistyped action fails closed.
        EXPECT_EQ(athCheckAction("change_config"), 0);
        EXPECT_EQ(athCheckAction("NO_SUCH_ACTION"), 0);
        EXPECT_EQ(athCheckAction(nullptr), 0);
    }
}

TEST_F(ExportsTest, LevelNamesAndTheCurrentLevel) {
    // The second string of an entry is added in brackets when it is not empty, which is how
    // "Development [maker only]" comes about, while "User" stays plain.
    ScopedLanguage language(
        "{ \"AUTHORITY\" \"A\"\n  \"user\" \"User\" \"\" 0\n"
        "  \"tarvo-development\" \"Development\" \"maker only\" 0\n}\n");
    EXPECT_EQ(initAuthorityDLL(), -4);
    // Five names mean indexes 0 to 4, so index 5 further down is the first one refused. The count
    // is not the highest level, which reaches 6.
    EXPECT_EQ(athGetNumberOfLevels(), 5);
    char name[64];
    EXPECT_EQ(athGetLevelName(4, name, sizeof name), 0);
    EXPECT_STREQ(name, "Development [maker only]");
    // A size of 4 keeps three characters and the terminator, and the cut is still reported as
    // success.
    EXPECT_EQ(athGetLevelName(4, name, 4), 0);
    EXPECT_STREQ(name, "Dev");
    EXPECT_EQ(athGetLevelName(5, name, sizeof name), -2);

    // The description is handed out as a pointer instead of being copied into a caller's buffer,
    // so it is fetched again after each change of level.
    const char* desc = nullptr;
    EXPECT_EQ(athGetCurrentLevelDesc(&desc), 0);
    EXPECT_STREQ(desc, "");
    // Success returns the new level itself, not 0.
    EXPECT_EQ(athSetNewAuthorityLevel(1, ""), 1);
    EXPECT_EQ(athGetCurrentLevelDesc(&desc), 0);
    EXPECT_STREQ(desc, "User");
    Control().SetCurrentLevel(4);
    EXPECT_EQ(athGetCurrentLevelDesc(&desc), 0);
    EXPECT_STREQ(desc, "");
    EXPECT_EQ(athCheckAction("CHANGE_CONFIG"), 1);  // level 4 includes everything below
    EXPECT_EQ(athGetCurrentLevelDesc(nullptr), -3);

    // The level message: acknowledged 0, not acknowledged -1 (the level is in force).
    EXPECT_EQ(athUpdateAccessLevel(), 0);
    // Message 0x15 carries the level to the scanner, and 254 stands for a missing acknowledgement.
    // The change from level 4 to 1 below then returns -1 although it has taken place, so callers
    // must not read -1 as "old level kept".
    scanner_.SetSendResult(0x15, 254);
    EXPECT_EQ(athUpdateAccessLevel(), -1);
    EXPECT_EQ(athSetNewAuthorityLevel(1, ""), -1);
    EXPECT_EQ(athGetCurrentLevel(), 1);
}

// --- diagnosis ------------------------------------------------------------------------------

TEST(DgnBeforeInitTest, NeedsTheLink) {
    EXPECT_EQ(initVqDiagnosisDLL(), -2);
    // Ending a diagnosis module that was not started counts as success, unlike the status and
    // authority modules, which give -2.
    EXPECT_EQ(doneVqDiagnosisDLL(), 0);
    EXPECT_EQ(vqDgnLoadErrorList(), -2);
    EXPECT_EQ(vqDgnCompareVQID(), 0);
    vqDgnStoreVQID();
    // The access code is checked before the module: a wrong code gives -5 even without an init,
    // and only the right one gets as far as -2.
    EXPECT_EQ(vqDgnCalActionLookUpTableStop(kAccessCode + 1), -5);
    EXPECT_EQ(vqDgnCalActionLookUpTableStop(kAccessCode), -2);
    char text[4] = "x";
    EXPECT_EQ(vqDgnGetVQName(nullptr, 4), 0);
    EXPECT_EQ(vqDgnGetVQName(text, sizeof text), -2);
}

TEST_F(ExportsTest, SecondInitCreatesNothing) {
    // Inits are not counted. The second one reports success without creating anything, so the
    // single done below already ends the module, and a further done is accepted as well.
    EXPECT_EQ(initVqDiagnosisDLL(), 0);
    EXPECT_EQ(doneVqDiagnosisDLL(), 0);
    EXPECT_EQ(doneVqDiagnosisDLL(), 0);
    EXPECT_EQ(vqDgnLoadErrorList(), -2);
    // Shows that the module can be started again after its end, and restores the state that SetUp
    // left.
    EXPECT_EQ(initVqDiagnosisDLL(), 0);
}

TEST_F(ExportsTest, NameDescriptionAndTitle) {
    // This panel text is the fallback title, used when there is no connection or when the
    // scanner's name is empty.
    ScopedLanguage language("{ \"MAIN_PANEL\" \"VQ4 program\"\n}\n");
    char text[64] = "x";
    EXPECT_EQ(vqDgnGetVQName(text, sizeof text), -3);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(vqDgnGetApplicationTitle(text, sizeof text), 0);
    EXPECT_STREQ(text, "VQ4 program");

    Status().OnConnect();
    items_[1] = B("VQ4-R");
    // The terminating zero sent by the scanner ends the text and does not show up in the title.
    items_[2] = {'f', 'r', 'o', 'n', 't', 0};
    EXPECT_EQ(vqDgnGetVQName(text, 1), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(vqDgnGetApplicationTitle(text, sizeof text), 0);
    EXPECT_STREQ(text, "VQ4-R - front");
    EXPECT_EQ(vqDgnGetApplicationTitle(text, 6), 0);
    EXPECT_STREQ(text, "VQ4-R");
    // A text ends at its first zero, so this description is empty and the " - " separator is left
    // out with it.
    items_[2] = {0x00, 'x'};
    EXPECT_EQ(vqDgnGetApplicationTitle(text, sizeof text), 0);
    EXPECT_STREQ(text, "VQ4-R");
    // With an empty name the description is not used either: the whole title falls back to the
    // panel text.
    items_[1] = {0x00};
    items_[2] = B("front");
    EXPECT_EQ(vqDgnGetApplicationTitle(text, sizeof text), 0);
    EXPECT_STREQ(text, "VQ4 program");
    // Any failure gives -3 and leaves the buffer empty.
    scanner_.React([](const Sent&, FakeScanner&) {});
    EXPECT_EQ(vqDgnGetVQDescription(text, sizeof text), -3);
    EXPECT_STREQ(text, "");
}

TEST_F(ExportsTest, DiagnosisValueByName) {
    // Item 7 holds the software version. Ten characters meet a buffer of five, so four and the
    // terminator remain.
    items_[7] = B("0123456789");
    char text[5];
    EXPECT_EQ(vqDgnGetDiagnosisValue("softwareVersion", 0, text, sizeof text), 0);
    EXPECT_STREQ(text, "0123");
    EXPECT_EQ(vqDgnGetDiagnosisValue("nothing", 0, text, sizeof text), -1);
    // Beyond the identity a value is read only with the right of the diagnosis file.
    EXPECT_EQ(vqDgnGetDiagnosisValue("vqID", 1, text, sizeof text), -6);
    // vqID has no elements, so element 1 is invalid at any level. The right is checked first and
    // hides that behind -6; once level 3 grants the right, the bad element shows as -1.
    Control().SetCurrentLevel(3);
    EXPECT_EQ(vqDgnGetDiagnosisValue("vqID", 1, text, sizeof text), -1);
}

TEST_F(ExportsTest, IdentityIsStoredAndCompared) {
    Status().OnConnect();
    // Two bytes of checksum followed by the identity text. The later data differs only in the last
    // character, which is enough to make the comparison fail.
    items_[12] = {0x12, 0x34, 'A'};
    EXPECT_EQ(vqDgnCompareVQID(), 0);  // nothing stored yet
    vqDgnStoreVQID();
    EXPECT_EQ(vqDgnCompareVQID(), 1);
    items_[12] = {0x12, 0x34, 'B'};
    EXPECT_EQ(vqDgnCompareVQID(), 0);
    scanner_.React([](const Sent&, FakeScanner&) {});
    // -1 keeps a failed read apart from 0, which stands for a different identity or none stored.
    EXPECT_EQ(vqDgnCompareVQID(), -1);
    vqDgnStoreVQID();  // a failed read keeps the stored identity
    scanner_.React(StandardScanner(&items_));
    items_[12] = {0x12, 0x34, 'A'};
    EXPECT_EQ(vqDgnCompareVQID(), 1);
}

TEST_F(ExportsTest, DistancesAndFeatureWords) {
    unsigned short minSF = 0, maxPSF = 0, maxOSF = 0;
    EXPECT_EQ(vqReadSFDistanceValues(&minSF, &maxPSF), -3);
    Status().OnConnect();
    items_[23] = {0x00, 0x96};
    items_[24] = {0x0B, 0xB8};
    // Each output pointer is optional. The greatest PSF distance is left out here, yet it still
    // reaches the status model: 0x0BB8 is 3000.
    EXPECT_EQ(vqReadSFDistanceValues(&minSF, nullptr), 0);
    EXPECT_EQ(minSF, 150);
    EXPECT_EQ(Status().GetMaxPSFDistance(), 3000);
    // The limits the connected scanner reported are changed only with the production right.
    EXPECT_EQ(vqDgnSetSFDistances(100, 0x10000 + 5000), -6);
    EXPECT_EQ(Status().GetMaxPSFDistance(), 3000);
    Control().SetCurrentLevel(5);
    // Only the low 16 bits count, so 0x10000 + 5000 arrives as 5000.
    EXPECT_EQ(vqDgnSetSFDistances(100, 0x10000 + 5000), 0);
    EXPECT_EQ(Status().GetMaxPSFDistance(), 5000);
    // Changes the greatest PSF distance alone; the smallest SF distance stays at the 100 set
    // before.
    EXPECT_EQ(vqDgnSetMaxPSFDistance(12000), 0);
    EXPECT_EQ(Status().GetMinSFDistance(), 100);
    EXPECT_EQ(stsGetVQType(), 4);
    EXPECT_EQ(vqDgnSetMaxOSFDistance(20000), 0);
    EXPECT_EQ(vqDgnGetMaxOSFDistance(&maxOSF), 0);
    EXPECT_EQ(maxOSF, 20000);
    EXPECT_EQ(vqDgnGetMaxOSFDistance(nullptr), 0);

    int value = 0;
    // Four bytes, high byte first, read as a signed number: 0xFFFFFFF7 is -9. Its only cleared bit
    // is bit 3, and the couples rise to 7 from the 4 of a fresh model.
    items_[36] = {0xFF, 0xFF, 0xFF, 0xF7};
    EXPECT_EQ(vqDgnGetAdditionalFeatureAndSetStsInfo(&value), 0);
    EXPECT_EQ(value, -9);
    EXPECT_EQ(stsGetNrOfProtectedAreaCouples(), 7);
    items_[36] = {0x00, 0x01};  // not four bytes: unknown
    EXPECT_EQ(vqDgnGetAdditionalFeatureAndSetStsInfo(&value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_EQ(Status().GetAdditionalFeature(), -1);
    // Firmware older than 5: nothing is asked.
    Status().MemorizeFwVersion("4.9");
    // The log is emptied first, so that an empty log afterwards proves that no question was sent.
    scanner_.ClearSent();
    items_[36] = {0, 0, 0, 0};
    EXPECT_EQ(vqDgnGetAdditionalFeatureAndSetStsInfo(&value), 0);
    EXPECT_EQ(value, -1);
    EXPECT_TRUE(scanner_.SentMessages().empty());
    EXPECT_EQ(vqDgnGetAdditionalFeatureAndSetStsInfo(nullptr), -1);
    // The plain read asks whatever the firmware.
    EXPECT_EQ(vqDgnGetAdditionalFeature(&value), 0);
    EXPECT_EQ(value, 0);
    items_[37] = {0, 0, 1, 0};
    EXPECT_EQ(vqDgnGetFirmwareFeature(&value), 0);
    EXPECT_EQ(value, 256);

    unsigned short type = 9, version = 9;
    // Two bytes are too few for a type and a version. The call still succeeds and sets both
    // outputs to 0, which the starting value of 9 makes visible.
    items_[30] = {0, 1};
    EXPECT_EQ(vqDgnReadDeviceType(&type, &version), 0);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(version, 0);
    items_[30] = {0, 1, 0x41, 2};
    EXPECT_EQ(vqDgnReadDeviceType(&type, nullptr), 0);
    EXPECT_EQ(type, 1);
}

TEST_F(ExportsTest, WritesNeedTheirRights) {
    Status().OnConnect();
    EXPECT_EQ(vqDgnSetDeviceType(1, 2), -6);
    EXPECT_EQ(vqDgnSetAutoRebootType(1), -6);
    EXPECT_EQ(vqDgnSetAdditionalFeature(1), -6);
    EXPECT_EQ(vqDgnSetPassword(1, "NEWPW1"), -6);
    // The rights are checked before sending, so a refused call leaves no write behind.
    EXPECT_TRUE(Writes().empty());

    Control().SetCurrentLevel(5);
    // 65536 has only zeros in its low 16 bits and so switches off (0x7878), while 1 switches on
    // (0x8787). The device type is cut the same way: 0x100A3 is sent as 0x00A3.
    EXPECT_EQ(vqDgnSetAutoRebootType(65536), 0);
    EXPECT_EQ(vqDgnSetAutoRebootType(1), 0);
    EXPECT_EQ(vqDgnSetDeviceType(0x100A3, 0x4205), 0);
    EXPECT_EQ(vqDgnSetAdditionalFeature(-2), 0);
    const std::vector<Bytes> expected = {
        {0, 108, 0, 0, 0x78, 0x78},
        {0, 108, 0, 0, 0x87, 0x87},
        {0, 107, 0, 0, 0x00, 0xA3, 0x42, 0x05},
        {0, 109, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE},
    };
    EXPECT_EQ(Writes(), expected);
}

TEST_F(ExportsTest, PasswordsFollowTheDialogsRule) {
    Control().SetCurrentLevel(3);
    EXPECT_EQ(vqDgnSetPassword(1, "NEWPW1"), -3);  // not connected
    Status().OnConnect();
    // Five characters are too few, nine too many, and a hyphen or letters outside ASCII are not
    // allowed; empty and null fail as well. The cast gives the null the same type as the strings,
    // which the braced list needs.
    for (const char* bad : {"SHORT", "NINECHARS", "BAD-PW", "\xC4\xD6\xDC\xC4\xD6\xDC", "",
                            static_cast<const char*>(nullptr)})
        EXPECT_EQ(vqDgnSetPassword(1, bad), -7) << (bad ? bad : "null");
    EXPECT_TRUE(Writes().empty());
    // Eight characters with blanks are accepted and sent in upper case. Slot 2 becomes element 1
    // in the message.
    EXPECT_EQ(vqDgnSetPassword(2, "new pw 1"), 0);
    EXPECT_EQ(vqDgnSetPassword(0, "NEWPW2"), 0);  // slot 0 writes nothing
    ASSERT_EQ(Writes().size(), 1u);
    EXPECT_EQ(Writes()[0], (Bytes{0, 105, 0, 1, 'N', 'E', 'W', ' ', 'P', 'W', ' ', '1'}));
}

TEST_F(ExportsTest, ErrorListExports) {
    ErrVQ4ErrorListManager texts("");
    const std::string file = (FreshDir("el") / "errors.txt").string();
    // The temporary stream is closed at the end of this statement, so its text is on disk before
    // the export opens the file. The text must disappear even though the list is empty.
    std::ofstream(file) << "old content";
    EXPECT_EQ(vqDgnStoreErrorListToFile(file.c_str()), 0);
    EXPECT_EQ(std::filesystem::file_size(file), 0u);
    std::ostringstream os;
    EXPECT_EQ(vqDgnGetErrorListToStream(&os), 0);
    EXPECT_EQ(os.str(), "");
    EXPECT_EQ(vqDgnGetErrorListToStream(nullptr), -1);
    EXPECT_EQ(vqDgnStoreErrorListToFile("/no/such/dir/errors.txt"), -1);

    // A count of 2, then three words for each entry: number, parameter, function. The words 5, 7,
    // 2 therefore read as function 2, number 5, parameter 7.
    scanner_.React([](const Sent& s, FakeScanner& f) {
        if (s.id == 0x50) f.Push('Q', {0, 2, 0, 5, 0, 7, 0, 2, 0, 1, 0, 0, 0, 9});
    });
    EXPECT_EQ(vqDgnLoadErrorList(), 0);
    const char* const* list = nullptr;
    unsigned short count = 0;
    EXPECT_EQ(vqDgnGetErrorList(&list, &count), 0);
    // Fatal on purpose: the lines below index the list and must not run with fewer entries.
    ASSERT_EQ(count, 2);
    EXPECT_NE(std::string(list[0]).find("function: 2; number: 5; parameter: 7"), std::string::npos);
    EXPECT_NE(std::string(list[1]).find("function: 9; number: 1; parameter: 0"), std::string::npos);
    EXPECT_EQ(vqDgnStoreErrorListToFile(file.c_str()), 0);
    std::ifstream in(file);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "total number: 2");

    Control().SetCurrentLevel(5);  // clearing is the maker's
    EXPECT_EQ(vqDgnDeleteErrorList(), 0);
    EXPECT_EQ(vqDgnGetErrorList(&list, &count), 0);
    EXPECT_EQ(count, 0);

    // No answer, or no configuration mode for the clearing: said so.
    scanner_.React([](const Sent&, FakeScanner&) {});
    EXPECT_EQ(vqDgnLoadErrorListWithTimestamp(), -3);
    Status().DecodeStatus(2 << 2, 0, 0);
    EXPECT_EQ(vqDgnDeleteErrorList(), -3);
}

TEST_F(ExportsTest, ResetReportsWhenTheScannerCannotBeAsked) {
    Control().SetCurrentLevel(3);
    EXPECT_EQ(vqDgnResetVQ(), 0);
    EXPECT_EQ(vqDgnResetVQWithoutProgressDialog(), 0);
    // Both ways of resetting depend on message 0x11, so one failing send result makes both return
    // -1.
    scanner_.SetSendResult(0x11, 254);
    EXPECT_EQ(vqDgnResetVQ(), -1);
    EXPECT_EQ(vqDgnResetVQWithoutProgressDialog(), -1);
}

TEST_F(ExportsTest, LookUpTableAndOtherCommands) {
    EXPECT_EQ(vqDgnCalActionLookUpTableStart(kAccessCode + 0x10000), 0);  // low 16 bits count
    EXPECT_EQ(vqDgnCalActionLookUpTableStart(0), -5);
    EXPECT_EQ(vqDgnCalActionLookUpTableStop(kAccessCode), 0);
    // With this answer to message 0x66 the stop command returns -10, although the access code is
    // right.
    scanner_.React([](const Sent& s, FakeScanner& f) {
        if (s.id == 0x66) f.Push(0x66, {0x00, 0x07, 0x00, 0x02});
    });
    EXPECT_EQ(vqDgnCalActionLookUpTableStop(kAccessCode), -10);
    EXPECT_EQ(vqDgnSetOutputParameter(0xFFFF, 0xFFFF, 0xFFFF), 0);
    EXPECT_EQ(scanner_.SentMessages().back().data, Bytes(6, 0xFF));
    Control().SetCurrentLevel(3);
    // Only the low 16 bits are sent: 0x10003 goes out as the word 3.
    EXPECT_EQ(vqDgnSetBaudrate(0x10003), 0);
    EXPECT_EQ(scanner_.SentMessages().back().data, (Bytes{0x00, 0x03}));
    EXPECT_EQ(vqDgnWindowCheckAdjustment(), -4);  // no dialog layer
    EXPECT_EQ(vqDgnLoadDiagnosis(), 0);
    EXPECT_EQ(vqDgnBeforLoading(), 0);
    EXPECT_EQ(vqDgnAfterLoading(), 0);
    const std::string report = (FreshDir("rep") / "diag.txt").string();
    EXPECT_EQ(vqDgnStoreDiagnosisValuesToFile(report.c_str()), 0);
    // An unopenable file gives -3 here, while the error list export gives -1 for the same case.
    EXPECT_EQ(vqDgnStoreDiagnosisValuesToFile("/no/such/dir/diag.txt"), -3);
}

}  // namespace
