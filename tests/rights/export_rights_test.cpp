// Every export of the library's headers has a stated right: the README's "Rights" section names
// the exports that read from the scanner or write to it, to the model or to a file (with the
// right and refusal code they keep, or why they ask none), and the list below names those that
// do neither. An export named in neither place fails here, so that a new request cannot come
// without its right; a refusal of the README's table must be tried by the rights test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Exports that neither read from the scanner nor write to it, to the model or to a file:
// set-up and ending of modules, look-ups, conversions, the caller's own areas and callbacks,
// questions whose answer the caller carries out, and windows that only show or choose.
// clang-format off
const std::set<std::string> kNeitherReadsNorWrites = {
    // authority
    "initAuthorityDLL", "doneAuthorityDLL", "athCheckAction", "athGetNumberOfLevels",
    "athGetLevelName", "athGetCurrentLevel", "athGetCurrentLevelDesc", "doneAuthorityDialogDLL",
    // measurement and status processing
    "initCmdProcessDLL", "initCmdProcessMotionDLL", "doneCmdProcessDLL", "cmdSetCallbackFunction",
    "cmdSetMotionCallbackFunction", "cmdGetMeasureDistanceValue", "getNumberOfObjects",
    "cmdTeachInRunning", "initCmdStatusDLL", "doneCmdStatusDLL", "cmdStatusSetCallbackFunction",
    // contours of the caller's handles
    "initContourDLL", "doneContourDLL", "createConConfigArea", "deleteConArea", "conReadAreaValues",
    "conConvertToAngleRadius", "conConvertArrayToAngleRadius", "conConvertToXY",
    "conConvertArrayToXY", "conGetSegmentSize", "conGetStartAngle", "conGetStopAngle",
    "conGetMaxDistances", "conStartAngle", "conStopAngle", "conGetAngleFromIndexForDisplay",
    "conNextMatchingPoint", "conMakeCircleContour", "conMakeRectangleContour",
    "conMakePolygonContour", "conEditAreaChangedPolygon", "conResetConArea",
    "conMakeDefaultConArea", "conEditSegment", "conFadeOutSegment", "conRefcontSegment",
    "conNoRefcontSegment", "conGetFadeOutSegment", "conGetRefcontSegment", "initContourDialogDLL",
    "doneContourDialogDLL",
    // diagnosis: what was read before, and the progress window of a load that reads nothing
    "initVqDiagnosisDLL", "doneVqDiagnosisDLL", "vqDgnLoadDiagnosis", "vqDgnGetErrorList",
    "vqDgnGetErrorListToStream", "vqDgnGetMaxOSFDistance", "doneDiagnosisDialogDLL",
    "doneErrorListDialogDLL",
    // error handler
    "doneErrHandlerDLL", "errReadErrorArray", "errDeleteErrorArray", "errSetCallbackFunction",
    // language
    "initLanguageDLL", "doneLanguageDLL", "langReadFromFile", "langGetTextFromID",
    "langGetDescriptionFromID", "langGetHeadlineFromName", "langGetElementFromID",
    "langGetNumberOfElement", "initLanguageDialogDLL", "doneLanguageDialogDLL",
    "setSystemWindowsLanguageDLL",
    // miscellany
    "initMiscDLL", "doneMiscDLL", "mscSleep", "mscAnalyzeCommandline", "mscGetSerialItfSource",
    "mscGetLockLogging", "mscGetDLLVersionNumber", "mscConfirmDialog", "mscGetEchoTZWarning",
    "mscTakeLastErrorReason", "mscLaunchFile",
    "mscGetMaxPsfDistanceFromInfoFile", "mscGetMaxOsfDistanceFromInfoFile",
    "mscStoreNumberOfObjects", "mscTestNumberOfObjects", "mscEnableDebug", "mscDisableDebug",
    // the link: ending the waits of the calls of a program that is ending
    "ptkEndCallWaits",
    // PC settings: reading
    "pcCfgReadIntParameter", "pcCfgReadStrParameter", "initPcConfigDialogDLL",
    "donePcConfigDialogDLL", "getPcConfigPortFailureText", "donePreselectOfflineDialogDLL",
    // start-up
    "initStartupDLL", "doneStartupDLL", "startupSleep",
    // status model: states, view flags and the message log
    "initStsInterfaceDLL", "doneStsInterfaceDLL", "stsIsConnect", "stsError", "stsAction",
    "stsSFAreaChanged", "stsConfigChanged", "stsGetOperationMode", "stsDisplaySFArea",
    "stsSetDisplaySFArea", "stsResetDisplaySFArea", "stsConfigSource", "stsGet190SF", "stsSet190SF",
    "stsGetDisplayMsg", "stsGetMinSFDistance", "stsGetMaxPSFDistance",
    "stsExistMessageDialog", "stsGetVq4SfStatus", "stsGetSelectedSF", "stsPrintMessage",
    "stsToleranceZone", "stsGetVQType", "stsIsApplicationAvailable", "stsIsRefcontAvailable",
    "stsMemorizeFwVersion", "stsIsValidDiagnosticsValue", "stsGetNrOfProtectedAreaCouples",
    "stsGetNrOfProtectedAreas",
    // windows that only show, ask or choose
    "initConfigDialogDLL", "doneConfigDialogDLL", "getConfigDialogReturn",
    "setConfigDialogChangeParamReturn", "setConfigDialogFormatParamReturn", "initMessageViewerDLL",
    "doneMessageViewerDLL", "messageViewerSetWindowCallback", "messageViewerOpenWindow",
    "messageViewerCloseWindow", "messageViewerIsWindowOpen", "messageViewerAddMessage",
    "initNotIdenticDialogDLL", "doneNotIdenticDialogDLL", "callNotIdenticDialog",
    "initNotSavedDialogDLL", "doneNotSavedDialogDLL", "callNotSavedDialog", "initOkCancelDialogDLL",
    "callOkCancelDialog", "doneOkCancelDialogDLL", "donePasswordDialogDLL", "initProgressDialogDLL",
    "doneProgressDialogDLL", "setProgressStatus", "setProgressAction", "setProgressVisible",
    "setProgressInvisible", "initStatusViewerDLL", "doneStatusViewerDLL", "statusViewerBeginAction",
    "statusViewerEndAction", "statusViewerGetCurrentAction", "initTableDialogDLL",
    "callTableDialog", "closeTableDialog", "doneTableDialogDLL", "initVersionDialogDLL",
    "callVersionDialog", "doneVersionDialogDLL", "initVQ4ChangedSfDialogDLL",
    "callVQ4ChangedSfDialogDLL", "callVQ4CheckedChangedSfDialogDLL", "doneVQ4ChangedSfDialogDLL",
    "doneVQ4EchoDialogDLL", "initVq4SfSelectDialogDLL", "doneVq4SfSelectDialogDLL",
    "doneVq4TeachInDialogDLL",
    // configuration model: states, look-ups and texts
    "initVqCfgManagerDLL", "doneVqCfgManagerDLL", "vqCfgGetParameter", "vqCfgGetContourParameter",
    "vqCfgIsDataValid", "vqCfgGetSFToleranceZone", "vqCfgHasConfigChangedVsDevice",
    "vqCfgHasConfigChangedVsFile", "vqCfgDataFromFile", "vqCfgDataNotInDevice",
    "vqCfgDataNotInFile", "vqCfgGetVoteOutNotSavedDialog", "vqCfgIsSKDataNotStored",
    "vqCfgIsNSKDataNotStored", "vqCfgValid", "vqCfgCreateVQ4DateString",
    "vqCfgCreateVQ4SwitchDefString", "vqCfgCreateVQ4SwitchStartString",
    "vqCfgCreateVQ4SwitchToString", "vqCalcSFName", "vqCalcSFNumber", "vqCfgTeachInRunning",
};
// clang-format on

// Refusals of windows, tried by the window's own test (they need the GUI half).
const std::map<std::string, std::string> kRefusalTriedByWindowTest = {
    {"initPasswordDialogDLL", "tests/dialogs/password_emulator_test.cpp"},
};

fs::path SourceDir() {
    const char* dir = std::getenv("VQ4_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::path();
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// The exported functions of one header: each declaration starts with the export macro.
std::set<std::string> ExportsOf(const std::string& header) {
    static const std::regex declaration(R"(VQ4_API\s+[^;(]*?\b(\w+)\s*\()");
    std::set<std::string> names;
    for (std::sregex_iterator it(header.begin(), header.end(), declaration), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

std::set<std::string> ExportsOfHeaders(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        // The macro's own header declares none.
        if (entry.path().extension() != ".h" || entry.path().filename() == "vq4_api.h") continue;
        for (const std::string& name : ExportsOf(ReadText(entry.path()))) names.insert(name);
    }
    return names;
}

// The export names of the "Rights" section's tables: the refusing exports from the table whose
// header names where the library refuses, the others from the first column of the table of
// exports that ask no right. Other names in the text (as reasons) count for neither.
struct RightsSection {
    std::set<std::string> refusing;
    std::set<std::string> withoutRight;
};

std::vector<std::string> Cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); ++i) {
        if (row[i] == '|') {
            cells.push_back(cell);
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

std::set<std::string> NamesIn(const std::string& text) {
    static const std::regex name("`([a-z]\\w*)`");
    std::set<std::string> names;
    for (std::sregex_iterator it(text.begin(), text.end(), name), end; it != end; ++it)
        names.insert((*it)[1]);
    return names;
}

RightsSection ReadRightsSection(const std::string& readme) {
    RightsSection section;
    const size_t start = readme.find("\n## Rights\n");
    if (start == std::string::npos) return section;
    const size_t end = readme.find("\n## ", start + 1);
    std::istringstream lines(readme.substr(start, end - start));
    std::set<std::string>* target = nullptr;
    size_t column = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("|", 0) != 0) {
            target = nullptr;
            continue;
        }
        const std::vector<std::string> cells = Cells(line);
        if (line.find("where the library refuses") != std::string::npos && cells.size() >= 3) {
            target = &section.refusing;
            column = 2;
        } else if (!cells.empty() && cells[0] == " exports ") {
            target = &section.withoutRight;
            column = 0;
        } else if (target && cells.size() > column) {
            for (const std::string& name : NamesIn(cells[column])) target->insert(name);
        }
    }
    return section;
}

class ExportRightsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SourceDir().empty()) << "VQ4_SOURCE_DIR is not set";
        exports_ = ExportsOfHeaders(SourceDir() / "vq4_dll" / "include" / "vq4");
        section_ = ReadRightsSection(ReadText(SourceDir() / "README.md"));
        // A reader that found nothing would let every check below pass.
        ASSERT_GT(exports_.size(), 250u);
        ASSERT_GT(section_.refusing.size(), 20u);
        ASSERT_GT(section_.withoutRight.size(), 40u);
    }
    std::set<std::string> exports_;
    RightsSection section_;
};

TEST_F(ExportRightsTest, EveryExportHasItsRightInTheReadmeOrReadsAndWritesNothing) {
    for (const std::string& name : exports_) {
        const int places = static_cast<int>(section_.refusing.count(name)) +
                           static_cast<int>(section_.withoutRight.count(name)) +
                           static_cast<int>(kNeitherReadsNorWrites.count(name));
        EXPECT_EQ(places, 1) << name
                             << (places == 0 ? ": give it a row in the README's \"Rights\" "
                                               "section, or list it here if it neither reads "
                                               "from the scanner nor writes anything"
                                             : ": named in more than one place");
    }
}

TEST_F(ExportRightsTest, EveryNameOfTheRightsIsAnExport) {
    const std::vector<const std::set<std::string>*> places = {
        &section_.refusing, &section_.withoutRight, &kNeitherReadsNorWrites};
    for (const std::set<std::string>* names : places)
        for (const std::string& name : *names)
            EXPECT_TRUE(exports_.count(name)) << name << " is no export of the headers";
}

TEST_F(ExportRightsTest, EveryRefusalOfTheTableIsTriedByATest) {
    const std::string rightsTest =
        ReadText(SourceDir() / "tests" / "rights" / "library_rights_test.cpp");
    ASSERT_FALSE(rightsTest.empty());
    for (const std::string& name : section_.refusing) {
        if (const auto window = kRefusalTriedByWindowTest.find(name);
            window != kRefusalTriedByWindowTest.end()) {
            EXPECT_NE(ReadText(SourceDir() / window->second).find(name + "()"), std::string::npos)
                << name << " is not tried by " << window->second;
            continue;
        }
        // A row's name is the export's, alone or followed by what the row tries.
        const bool tried = rightsTest.find("{\"" + name + "\"") != std::string::npos ||
                           rightsTest.find("{\"" + name + " ") != std::string::npos;
        EXPECT_TRUE(tried) << name << " has no row in the rights test";
    }
}

}  // namespace
