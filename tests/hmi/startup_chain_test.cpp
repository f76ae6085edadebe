// Start-up of the operator program: the order of the initialisation chain, the code of each
// failing step, what the operator is told, the undo in reverse order, the done chain and the
// restart after a corrected serial port.

#include <algorithm>

#include "app/frame_pages.h"
#include "app/pc_config.h"
#include "app/reading.h"
#include "configuration_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
#include "protect_page_peer.h"

using namespace hmitest;

namespace {

// The names double as keys: ChainRecorder takes them to make a step fail, and FailCase::step is an
// index into this list. A step inserted here shifts the indices in the EveryStep table and the
// codes list of the test that calls initDllFunctions.
const std::vector<std::string> kInitOrder = {
    "library basics",        "command line",  "PC settings",  "error handler", "language texts",
    "contour module",        "status module", "serial link",  "measurement",   "diagnosis",
    "configuration manager", "authority",     "status viewer"};

// The start-up order reversed, with one gap: "command line" has nothing to undo and so has no row.
// That leaves 12 done rows for 13 steps.
const std::vector<std::string> kDoneOrder = {
    "status viewer",  "authority",     "configuration manager", "diagnosis",
    "measurement",    "serial link",   "status module",         "contour module",
    "language texts", "error handler", "PC settings",           "library basics"};

// Gives the tail of the done order from the named row to the end, which is what an undo starting
// there must run. "error handler" yields "error handler", "PC settings", "library basics". A name
// that is not in the list, such as "command line", yields an empty list.
std::vector<std::string> doneRowsFrom(const std::string& first) {
    auto it = std::find(kDoneOrder.begin(), kDoneOrder.end(), first);
    return std::vector<std::string>(it, kDoneOrder.end());
}

struct FailCase {
    int step;  // index into kInitOrder
    // The start-up code for the step, which is neither its index nor the value the step itself
    // answered: step 6 has -13 and step 7 has -7.
    int code;
    // Normally the failing step itself, since a failed step is undone too. "command line" has no
    // done row, so its undo starts at "library basics".
    const char* firstUndo;  // first done row of the undo
    const char* message;    // identifier of the message panel, or null for the plain box
};

class ChainFailureTest : public HmiTest, public ::testing::WithParamInterface<FailCase> {};

}  // namespace

TEST_P(ChainFailureTest, StopsAtTheFailingStepTellsTheOperatorAndUndoesInReverse) {
    const FailCase& c = GetParam();
    ChainRecorder chain;
    // The answer is -1 for each case, so the differing codes expected below come from the chain
    // and not from the step.
    chain.answer(kInitOrder[static_cast<size_t>(c.step)], -1);
    bool dialogAsked = false;
    hmiLibrary().dialogs.initPcConfigDialog = [&](int, int, int) {
        dialogAsked = true;
        return 0;
    };
    hmiLibrary().dialogs.callPcConfigDialog = [](int*, int*, int*) { return 0; };  // cancelled

    // A failed start-up still ends with 0; the failure is seen only in the message and the rows
    // that ran.
    EXPECT_EQ(0, runProgram());

    // The +1 includes the failing step itself: for step 7 the first eight names are expected and
    // nothing after "serial link".
    EXPECT_EQ(std::vector<std::string>(kInitOrder.begin(), kInitOrder.begin() + c.step + 1),
              chain.inits);
    EXPECT_EQ(doneRowsFrom(c.firstUndo), chain.dones);
    ASSERT_EQ(1u, shown.size());
    if (c.message == nullptr) {
        // No language texts yet: the fixed English words with the code in the title.
        EXPECT_FALSE(shown[0].panel);
        EXPECT_EQ("Initialize dll-functions (" + std::to_string(c.code) + ")", shown[0].title);
        EXPECT_EQ("Error while initialize dll-functions. Programm terminates.", shown[0].text);
    } else {
        EXPECT_TRUE(shown[0].panel);
        // The language module is not open in this test: the look-up gives the identifier.
        EXPECT_EQ(c.message, shown[0].text);
    }
    // Only a failing serial link, code -7, offers the port settings; the other failures end
    // without asking.
    EXPECT_EQ(c.code == -7, dialogAsked);
    EXPECT_EQ(0, session().panelMain);
}

// One case for each entry of kInitOrder. Steps 0 and 1 share code -1 and the same undo. The
// message panel is used from step 5 on, because up to step 4 the language texts have not been set
// up.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, ChainFailureTest,
    ::testing::Values(FailCase{0, -1, "library basics", nullptr},
                      FailCase{1, -1, "library basics", nullptr},
                      FailCase{2, -3, "PC settings", nullptr},
                      FailCase{3, -4, "error handler", nullptr},
                      FailCase{4, -5, "language texts", nullptr},
                      FailCase{5, -6, "contour module", "MSG_ERROR_INIT_DLLS"},
                      FailCase{6, -13, "status module", "MSG_ERROR_INIT_DLLS"},
                      FailCase{7, -7, "serial link", "MSG_ERROR_INIT_COM"},
                      FailCase{8, -8, "measurement", "MSG_ERROR_INIT_DLLS"},
                      FailCase{9, -9, "diagnosis", "MSG_ERROR_INIT_DLLS"},
                      FailCase{10, -10, "configuration manager", "MSG_ERROR_INIT_DLLS"},
                      FailCase{11, -11, "authority", "MSG_ERROR_INIT_DLLS"},
                      FailCase{12, -12, "status viewer", "MSG_ERROR_INIT_DLLS"}),
    [](const ::testing::TestParamInfo<FailCase>& info) {
        // The step name becomes the test name. GoogleTest does not accept spaces there, so "PC
        // settings" turns into "PC_settings".
        std::string name = kInitOrder[static_cast<size_t>(info.param.step)];
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(HmiTest, InitDllFunctionsReturnsTheCodeOfTheFailingStep) {
    // The codes are not in step order: the status module, seventh, gives -13.
    const std::vector<int> codes = {-1, -1, -3, -4, -5, -6, -13, -7, -8, -9, -10, -11, -12};
    for (size_t i = 0; i < kInitOrder.size(); ++i) {
        // A new recorder for each round, so that inits holds the steps of this round alone and the
        // failure set for the previous step is gone.
        ChainRecorder chain;
        // The step answers -5 each time, yet the expected code changes with the step: the answer
        // only says that it failed.
        chain.answer(kInitOrder[i], -5);
        char name[] = "hmi_tests";
        char* argv[] = {name, nullptr};
        EXPECT_EQ(codes[i], initDllFunctions(1, argv)) << kInitOrder[i];
        EXPECT_EQ(i + 1, chain.inits.size());
    }
    ChainRecorder chain;
    char name[] = "hmi_tests";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(0, initDllFunctions(1, argv));
    EXPECT_EQ(kInitOrder, chain.inits);
}

TEST_F(HmiTest, StatusModuleFailureUndoesItselfAndEverythingBeforeLastFirst) {
    ChainRecorder chain;
    // The code alone selects where the undo starts. The rows of later steps, from "serial link"
    // on, must stay out, as those steps were never reached.
    undoDllFunctions(-13);
    EXPECT_EQ((std::vector<std::string>{"status module", "contour module", "language texts",
                                        "error handler", "PC settings", "library basics"}),
              chain.dones);
}

TEST_F(HmiTest, DoneChainRunsEveryRowAfterAFailureAndReportsTheFirst) {
    ChainRecorder chain;
    chain.answerDone("serial link", -1);
    chain.answerDone("language texts", -1);
    // Only the difference counts, whatever the counter held before. Two failing rows are to give a
    // single beep.
    const int beeps = uiGetBeepCount();
    // "First" means first in the done order: "serial link" runs before "language texts" there, so
    // its -7 is returned and not the -5 of the other.
    EXPECT_EQ(-7, doneDllFunctions());
    // The PC settings are stored even though an earlier row failed.
    EXPECT_EQ(kDoneOrder, chain.dones);
    EXPECT_EQ(beeps + 1, uiGetBeepCount());
}

TEST_F(HmiTest, ASuccessfulChainRunsTheDoneChainAfterTheLoop) {
    // Every library module is faked, so the main panel cannot create its contour areas: the
    // loop is skipped without a message and the done chain runs all the same.
    ChainRecorder chain;
    bool loopRan = false;
    EXPECT_EQ(0, runProgram([&] { loopRan = true; }));
    EXPECT_FALSE(loopRan);
    EXPECT_EQ(kInitOrder, chain.inits);
    EXPECT_EQ(kDoneOrder, chain.dones);
    EXPECT_TRUE(shown.empty());
}

TEST_F(HmiTest, ConfirmedPortSettingsRunTheWholeStartUpAgainWithTheNewPort) {
    // The PC settings are real, so that the new port is stored by the undo and read again.
    ChainRecorder chain({"PC settings"});
    std::vector<int> ports;
    int passes = 0;
    // Notes the port in force when the link is opened in each pass. Whether the step fails is set
    // through chain.answer in the hook below.
    chain.onInit["serial link"] = [&] {
        ports.push_back(funcGetCom());
        return 0;
    };
    // "library basics" is the first step of a pass, so its hook can count the passes and set the
    // answer of "serial link" before the chain gets there.
    chain.onInit["library basics"] = [&] {
        ++passes;
        // The first pass fails on the port; the second one gets through.
        chain.answer("serial link", passes == 1 ? -1 : 0);
        return 0;
    };
    hmiLibrary().dialogs.initPcConfigDialog = [](int, int, int) { return 0; };
    hmiLibrary().dialogs.callPcConfigDialog = [](int* port, int* baud, int* type) {
        *port = 3;
        *baud = 115200;
        *type = 422;
        // 1 means confirmed, which leads to the second pass; a 0 here would end the program.
        return 1;
    };
    bool applied = false;
    hmiLibrary().link.setCommParameter = [&](unsigned char, int, int) {
        applied = true;
        return -1;  // no link at start-up: ignored
    };

    EXPECT_EQ(0, runProgram());

    EXPECT_EQ(2, passes);
    ASSERT_EQ(2u, ports.size());
    // The second pass has to read the port confirmed after the first one failed.
    EXPECT_EQ(3, ports[1]);
    EXPECT_TRUE(applied);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ("MSG_ERROR_INIT_COM", shown[0].text);
    // The settings stay stored for the next start.
    ASSERT_EQ(
        0, initPcCfgManagerDLL("VQ4-configprogram",
                               (programDirectory() + "/config_files/vq4_pccfglayout.cfg").c_str()));
    // The PC settings were opened anew after the program had ended, so these values must have
    // outlived the run.
    EXPECT_EQ(3, funcGetCom());
    EXPECT_EQ(115200, funcGetBaudrate());
    EXPECT_EQ(422, funcGetComtype());
    donePcCfgManagerDLL();
}

TEST_F(HmiTest, TheStartUpAgainAfterAPortChangeBeginsFromAFreshState) {
    ChainRecorder chain;
    int passes = 0;
    // The state found at the start of a pass. The values are filled in by position, so the member
    // order must match the push_back below.
    struct Seen {
        int paCounter, defineMode, activeIndex, fieldVisible, echoAnswer, measure;
        std::uint64_t frames;
    };
    std::vector<Seen> seen;
    chain.onInit["library basics"] = [&] {
        ++passes;
        // The snapshot has to come before the lines that dirty the state, or each pass would see
        // its own leftovers. The second snapshot is the telling one: it shows whether the traces
        // of the first pass were cleared.
        seen.push_back({protectPeer().pa_counter, protectPeer().define_mode,
                        framePages().protect->activeFieldIndex(),
                        framePages().protect->field(3).visible, configurationPeer().cfg_confirm,
                        measurePeer().measure, measurePeer().measurement.frameCount()});
        // What a pass leaves behind: a field half defined, an answered echo, a couple chosen, a
        // frame in the mailbox.
        protectPeer().pa_counter = 7;
        protectPeer().define_mode = DEFINE_MODE_POLYGON;
        framePages().protect->selectActiveField(5);
        protectPeer().ProtectedAreaStruct[3].visible = 1;
        configurationPeer().cfg_confirm = 1;
        const std::vector<ConPointRecord> points(529, ConPointRecord{2000.0, 0.0, 0});
        measure_func(points.data(), 529, 0, 528, 1, nullptr, 0);
        chain.answer("serial link", passes == 1 ? -1 : 0);
        return 0;
    };
    hmiLibrary().dialogs.initPcConfigDialog = [](int, int, int) { return 0; };
    hmiLibrary().dialogs.callPcConfigDialog = [](int* port, int* baud, int* type) {
        *port = 2;
        *baud = 57600;
        *type = 232;
        return 1;
    };
    hmiLibrary().link.setCommParameter = [](unsigned char, int, int) { return -1; };

    EXPECT_EQ(0, runProgram());

    // Without a second pass the loop below would check only the first start and prove nothing
    // about the restart.
    ASSERT_EQ(2, passes);
    for (const Seen& pass : seen) {
        EXPECT_EQ(0, pass.paCounter);
        EXPECT_EQ(DEFINE_MODE_NONE, pass.defineMode);
        EXPECT_EQ(0, pass.activeIndex);
        EXPECT_EQ(0, pass.fieldVisible);
        EXPECT_EQ(0, pass.echoAnswer);
        EXPECT_EQ(0, pass.measure);
        EXPECT_EQ(0u, pass.frames);
    }
}

TEST_F(HmiTest, CancelledPortSettingsEndTheProgram) {
    ChainRecorder chain;
    chain.answer("serial link", -1);
    hmiLibrary().dialogs.initPcConfigDialog = [](int, int, int) { return 0; };
    hmiLibrary().dialogs.callPcConfigDialog = [](int*, int*, int*) { return 0; };
    EXPECT_EQ(0, runProgram());
    // One run of the first step means that no second pass was started.
    EXPECT_EQ(1, std::count(chain.inits.begin(), chain.inits.end(), "library basics"));
}

namespace {

struct PortCase {
    const char* name;
    int stored;
    int expected;
};

// Keeps the PC settings open around each case. They are opened after the base set-up and closed
// before the base tear-down.
class PortSettingsTest : public HmiTest, public ::testing::WithParamInterface<PortCase> {
  protected:
    void SetUp() override {
        HmiTest::SetUp();
        ASSERT_EQ(0, initPcCfgManagerDLL(
                         "VQ4-configprogram",
                         (programDirectory() + "/config_files/vq4_pccfglayout.cfg").c_str()));
    }
    void TearDown() override {
        donePcCfgManagerDLL();
        HmiTest::TearDown();
    }
};

}  // namespace

TEST_P(PortSettingsTest, OutOfRangeSettingsFallBackToTheDefault) {
    const PortCase& c = GetParam();
    // Writing an out-of-range value succeeds; the limits are applied when the value is read.
    ASSERT_EQ(0, pcCfgWriteIntParameter(c.name, c.stored));
    const std::string name = c.name;
    const int value = name == "COM"        ? funcGetCom()
                      : name == "BAUDRATE" ? funcGetBaudrate()
                                           : funcGetComtype();
    EXPECT_EQ(c.expected, value);
}

// Values on and just outside the limits: ports 1 to 64 are kept and 0 or 65 gives 1; rates 4800 to
// 768000 are kept and 4799 or 768001 gives 57600. The type 5 comes back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PortSettingsTest,
    ::testing::Values(PortCase{"COM", 0, 1}, PortCase{"COM", 65, 1}, PortCase{"COM", 1, 1},
                      PortCase{"COM", 64, 64}, PortCase{"BAUDRATE", 4799, 57600},
                      PortCase{"BAUDRATE", 768001, 57600}, PortCase{"BAUDRATE", 4800, 4800},
                      PortCase{"BAUDRATE", 768000, 768000}, PortCase{"COMTYPE", 5, 5}));

TEST_F(HmiTest, PortSettingsHaveTheirDefaultsWithoutPcSettings) {
    // No initPcCfgManagerDLL comes before these calls, so the getters must cope with closed
    // settings.
    EXPECT_EQ(1, funcGetCom());
    EXPECT_EQ(57600, funcGetBaudrate());
    EXPECT_EQ(232, funcGetComtype());
}

TEST_F(HmiTest, PortSettingsDialogThatCannotOpenIsReportedAndNotClosed) {
    int closed = 0;
    hmiLibrary().dialogs.initPcConfigDialog = [](int, int, int) { return -2; };
    // Counts the call and returns 0. The count must stay 0, since a dialog that never opened must
    // not be closed.
    hmiLibrary().dialogs.donePcConfigDialog = [&] { return ++closed, 0; };
    EXPECT_EQ(0, funcCallPcConfigDialog(0));
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("MSG_ERROR_OPEN_VQ_CONFIG_DIALOG", shown[0].text);
    EXPECT_EQ(0, closed);
}

TEST_F(HmiTest, PortSettingsThatTheLinkRefusesAreNotStored) {
    ASSERT_EQ(
        0, initPcCfgManagerDLL("VQ4-configprogram",
                               (programDirectory() + "/config_files/vq4_pccfglayout.cfg").c_str()));
    pcCfgWriteIntParameter("COM", 2);
    int closed = 0;
    // Opens only when handed port 2, so the test also checks that the dialog starts from the
    // stored port.
    hmiLibrary().dialogs.initPcConfigDialog = [](int port, int, int) { return port == 2 ? 0 : -1; };
    hmiLibrary().dialogs.callPcConfigDialog = [](int* port, int*, int*) {
        *port = 5;
        return 1;
    };
    hmiLibrary().dialogs.donePcConfigDialog = [&] { return ++closed, 0; };
    hmiLibrary().link.setCommParameter = [](unsigned char, int, int) { return -1; };
    // The result is 1 for a confirmed dialog even though the link refused the values; the refusal
    // shows in the message and in the port staying 2.
    EXPECT_EQ(1, funcCallPcConfigDialog(0));
    EXPECT_EQ(2, funcGetCom());
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ("MSG_ERROR_INIT_SERIAL_ITF", shown[0].text);
    EXPECT_EQ(1, closed);

    // Now the link accepts port 5 alone, so success shows that the port chosen in the dialog
    // reached it. The dialog again opens only for port 2, which the refused attempt must have left
    // stored.
    hmiLibrary().link.setCommParameter = [](unsigned char port, int, int) {
        return port == 5 ? 0 : -1;
    };
    EXPECT_EQ(1, funcCallPcConfigDialog(0));
    EXPECT_EQ(5, funcGetCom());
    donePcCfgManagerDLL();
}
