// The configuration report: a golden text of the shipped layout, and the rules that decide
// which lines it holds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "cfg_test_util.h"

using namespace cfgtest;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Checks the text WriteConfigReport puts into a stream, first as a whole against a golden file and
// then rule by rule. The panels supply the wording, a fixed clock and user make the header
// repeatable, and the status in `world` decides the source line and how many field couples appear.
// Fixture tests change the image, the status or a hook and then write a report. The clock and user
// are set through a static function, so they outlast a manager and are reset after each test.
const char* kPanels = R"panels(
{ "PRINT_CONFIG_DIALOG" "Print configuration"
  "date"            "Date" "" 0
  "user"            "User" "" 0
  "source"          "Source of the configuration" "" 0
  "serial_number"   "Serial number" "" 0
  "version"         "Firmware version" "" 0
  "sf.switch_to_fp8" "A field couple switches to field couple 8." "" 0
}
{ "MAIN_PANEL" "Main"
  "status_source_vq"   "scanner" "" 0
  "status_source_file" "file" "" 0
}
{ "DIAGNOSIS" "Diagnosis"
  "dustToleranceZone" "Dust tolerance zones" "" 0
}
{ "vqstatusinfodialog" "Status"
  "dust_hint_1" "+: with dust" "" 0
  "dust_hint_2" "-: without dust" "" 0
}
{ "CONFIGURATION" "Configuration"
  "NSK-DATA"                         "Not safety related data" "" 0
  "NSK-DATA.NAME"                    "Name" "" 0
  "NSK-DATA.OUTPUT_RESOLUTION"       "Output resolution" "x 0.36 deg" 0
  "NSK-DATA.BAUDRATE"                "Baud rate" "" 0
  "NSK-DATA.BAUDRATE.115200"         "115200 Bd" "" 0
  "SK-DATA"                          "Safety related data" "" 0
  "SK-DATA.APPLICATION"              "Application" "" 0
  "SK-DATA.APPLICATION.HAZARD_AREA"  "Hazard area (stationary)" "70 mm" 0
  "SK-DATA.RESOLUTION"               "Resolution" "mm" 0
  "SF"                               "Field couple" "" 0
  "SF.PSF"                           "Protective field" "" 0
  "SF.OSF"                           "Warning field" "" 0
  "SF.PSF.NAME"                      "Name" "" 0
  "SF.OSF.NAME"                      "Name" "" 0
  "SF.PSF.SWITCH_DEFINITION"         "Switches to" "" 0
}
)panels";

// The report header shows this as 05.03.2004 14:07, with single digits padded to two.
MscSystemInfo::Time FixedTime() {
    return MscSystemInfo::Time(5, 3, 2004, 14, 7, 0, 64);
}

std::string FixedUser() {
    return "operator";
}

// Returns false for a key it does not know and leaves `out` untouched.
bool Info(const std::string& key, std::string& out) {
    if (key == "serial_number")
        out = "12345678";
    else if (key == "version")
        out = "V5.4";
    else if (key == "with_dust")
        out = "0..1000 mm: 50 mm; 1001..4000 mm: 80 mm";
    else if (key == "without_dust")
        out = "0..1000 mm: 30 mm";
    else
        return false;
    return true;
}

class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        VqCfgConfigManager::SetReportEnvironment(&FixedTime, &FixedUser);
        manager = std::make_unique<TestManager>(ShippedLayout(), nullptr, 3);
        manager->Fill(0, image);
        world.status.SetConfigSourceDevice();
    }
    void TearDown() override { VqCfgConfigManager::SetReportEnvironment(nullptr, nullptr); }

    // Copies `image` into data set 0 on each call, so a test can edit `image` between two reports;
    // a change made directly in the data set would be overwritten here.
    std::string Report() {
        manager->Fill(0, image);
        std::ostringstream os;
        manager->WriteConfigReport(os);
        return os.str();
    }

    ScopedLanguage language{kPanels};
    World world;
    Bytes image = PlausibleImage();
    // Declared last and so destroyed first, while the language and the status still exist.
    std::unique_ptr<TestManager> manager;
};

TEST_F(ReportTest, GoldenReportOfTheShippedLayout) {
    manager->SetInfoValueHook(&Info);
    const std::string report = Report();
    const fs::path golden = TestDataDir() / "golden" / "config_report.txt";
    // Only the presence of the variable counts, not its value. The file is rewritten just before
    // it is compared, so in such a run the comparison proves nothing and the new golden text has
    // to be read by a person.
    if (std::getenv("VQ4_UPDATE_GOLDEN")) WriteFile(golden, report);
    EXPECT_EQ(report, ReadFile(golden));
    // A blank stands between every number and its unit.
    EXPECT_FALSE(std::regex_search(report, std::regex("[0-9](mm|ms|m/s)")));
}

// The longest label has 27 characters and is followed by 3 blanks, which puts the colon in column
// 31. Without the hook there are no lines for the serial number and the firmware version.
TEST_F(ReportTest, HeaderWithoutInfoHookHasThreeLinesAlignedAtColumn31) {
    std::istringstream lines(Report());
    std::string line;
    std::vector<std::string> header;
    while (std::getline(lines, line) && !line.empty()) header.push_back(line);
    ASSERT_EQ(header.size(), 3u);
    EXPECT_EQ(header[0], "Date                          : 05.03.2004 14:07");
    EXPECT_EQ(header[1], "User                          : operator");
    EXPECT_EQ(header[2], "Source of the configuration   : scanner");
}

TEST_F(ReportTest, FieldCouplesTheScannerLacksAreLeftOut) {
    EXPECT_THAT(Report(), HasSubstr("Field couple 7:"));
    // The manager already exists and has written a report by now, so the number of couples must be
    // taken from the status for each report, not once at construction.
    world.status.SetAdditionalFeature(1 << 3);  // four couples
    const std::string report = Report();
    EXPECT_THAT(report, HasSubstr("Field couple 4:"));
    EXPECT_THAT(report, Not(HasSubstr("Field couple 5:")));
    EXPECT_THAT(report, Not(HasSubstr("FIELD 8")));
}

TEST_F(ReportTest, NoteOnTheEighthCoupleOnlyWhenASwitchDefinitionNamesIt) {
    struct Case {
        uint16_t word;
        bool note;
    };
    // As bit pairs, 0x1555 is 00 01 01 01 01 01 01 01. 0x1556 differs only in the lowest pair, 10
    // instead of 01, and 0x4000 has 01 in the highest pair and zeros elsewhere.
    for (const Case c : {Case{0x1555, false}, Case{0x1556, true}, Case{0x4000, true}}) {
        // A fresh image each round, so that nothing of the previous case remains. The word goes
        // into the third field block, and MakeConsistent has to run after that edit.
        image = PlausibleImage();
        PutWord(image, kFieldStart + 2 * kFieldBlock + 0x426, c.word);
        MakeConsistent(image);
        const std::string report = Report();
        EXPECT_EQ(report.find("A field couple switches to field couple 8.") != std::string::npos,
                  c.note)
            << c.word;
        // The note stands under a heading of its own for couple 8, after an empty line.
        if (c.note) {
            EXPECT_THAT(report, HasSubstr("\nField couple 8:\n\nA field couple"));
        }
    }
}

TEST_F(ReportTest, AFailingReadEndsTheReportWithAnErrorLine) {
    manager->Fill(0, image);
    // Report() is not used here because it would fill the data set again after this call. The
    // failure must end up as text in the stream: an exception leaving WriteConfigReport would fail
    // the test.
    manager->Set(0).SetInvalid();
    std::ostringstream os;
    manager->WriteConfigReport(os);
    const std::string report = os.str();
    EXPECT_THAT(report, HasSubstr("ERROR: cannot print configuration : "));
    EXPECT_THAT(report, HasSubstr("use of invalid configuration data"));
    EXPECT_EQ(report.substr(report.size() - 2), "\n\n");
}

// Returning true means the value has been written; false leaves it to the manager's own
// formatting. The test below sees both: names become <name>, while 70 mm still appears.
bool FormatNames(const VqCfgConfigLayout::Parameter* p, std::ostream& out) {
    if (p->GetName() != "NAME") return false;
    out << "<name>";
    return true;
}

TEST_F(ReportTest, TheValueFormatHookWritesTheValuesItKnows) {
    manager->SetFormatParameterHook(&FormatNames);
    const std::string report = Report();
    EXPECT_THAT(report, HasSubstr(": <name>\n"));
    EXPECT_THAT(report, Not(HasSubstr("FIELD 0")));
    EXPECT_THAT(report, HasSubstr(": 70 mm\n"));
}

// A structure left out of the report by its entry still has its members written.
TEST(ReportRulesTest, StructureLeftOutKeepsItsMembers) {
    ScopedLanguage language(kPanels);
    World world;
    VqCfgConfigManager::SetReportEnvironment(&FixedTime, &FixedUser);
    // P0 marks an entry that is left out of the report. The panels have no texts for these names,
    // so the report shows the names themselves.
    TestManager manager(LayoutOf("P0 \"GROUP\" \"STRUCTURE\" 2 {\n"
                                 "  \"FIRST\" \"WORD\" 0\n"
                                 "  P0 \"HIDDEN\" \"WORD\" 2\n"
                                 "}\n"
                                 "\"LONGER_NAME\" \"BYTE\" 4\n"),
                        nullptr, 3);
    Bytes image(kImageSize, 0);
    PutWord(image, 0, 7);
    manager.Fill(0, image);
    std::ostringstream os;
    manager.WriteConfigReport(os);
    VqCfgConfigManager::SetReportEnvironment(nullptr, nullptr);
    const std::string report = os.str();
    // The colon matters: the member's line still contains GROUP as the prefix of GROUP.FIRST.
    EXPECT_THAT(report, Not(HasSubstr("GROUP:")));
    EXPECT_THAT(report, Not(HasSubstr("HIDDEN")));
    // The lines met since the last heading share one column.
    EXPECT_THAT(report, HasSubstr("\n    GROUP.FIRST: 7\nLONGER_NAME    : 0\n"));
}

}  // namespace
