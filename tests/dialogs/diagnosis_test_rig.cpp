/*
 * Runs the scanner library against an emulated scanner and checks what the dialogs print and save.
 * SetUp puts language, files and PC configuration in place before the line is opened, and TearDown
 * drops the line before it closes the configuration manager. EnterLevel changes the library's
 * authority level, which RecordHead reads back when it builds the expected head of a printout.
 * ExpectRecordHeader passes those rows to ExpectOneColumn, which compares word positions in the
 * PDF. FakeDgnManager stands apart from the emulator and answers from tables filled by the test.
 */
#include "diagnosis_test_rig.h"

#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "authority/ath_control.h"
#include "authority/ath_interface.h"
#include "cfgmanager/cfg_test_util.h"
#include "dialogs/system/vclprogressviewer.h"
#include "dialogs/system/vcltext.h"
#include "platform/registry.h"
#include "support/pdf_text.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"

namespace diagtest {

namespace {
constexpr unsigned char kPort = 12;
const std::string kLevel2 = vq4test::ScannerLine::kLevel2;
const std::string kLevel3 = vq4test::ScannerLine::kLevel3;

// std::string must not be built from a null pointer, so an unset variable becomes an empty text
// here.
std::string ConfigFiles() {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    return dir ? dir : "";
}
}  // namespace

// Returns at once, so it has to be called before the modal window blocks its caller; the window's
// own event loop then fires the timer.
void WhenShownImpl(std::function<QWidget*()> find, std::function<void(QWidget&)> action) {
    // Polls from the event loop of the modal window until it is up, then acts once.
    auto* timer = new QTimer();
    const auto started = std::chrono::steady_clock::now();
    // Everything is captured by value, because the timer fires after this function has returned.
    QObject::connect(timer, &QTimer::timeout, [timer, find, action, started] {
        if (QWidget* w = find()) {
            // The timer stops before the action runs: an action that opens another event loop
            // would otherwise let it fire again and act twice.
            timer->stop();
            timer->deleteLater();
            action(*w);
        } else if (std::chrono::steady_clock::now() - started >
                   std::chrono::milliseconds(vq4test::kWaitMs)) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window was not shown";
        }
    });
    timer->start(5);
}

std::vector<PrintedRow> RecordHead(const std::string& scanner, const std::string& serial) {
    std::string level;
    const uint16_t current = AthInterface::GetCurrentLevel();
    for (const AthControl::LevelItem& item : AthControl::GetLevelList())
        if (item.GetLevel() == current) level = item.GetDisplayName();
    // A level without a name of its own is printed as its number.
    if (level.empty()) level = std::to_string(current);
    const auto label = [](const char* id) {
        return vclLangText("SERVICE_RECORD", id).toStdString();
    };
    // The date row has no value, so ExpectOneColumn checks only its form. The level name is
    // converted from code page 1252 because the rows hold UTF-8.
    return {{label("scanner"), scanner},
            {label("serial_number"), serial},
            {label("date"), std::nullopt},
            {label("authority_level"), vclFromCp1252(level).toStdString()}};
}

namespace {

// Words as the check compares them: no blanks, and no hyphen that a broken word may have got.
std::string Plain(const std::string& text) {
    // Both sides of a comparison go through here, so "AB-12" equals a printed "AB-" and "12" on
    // two lines: each becomes "AB12".
    std::string plain = vq4test::WithoutBlanks(text);
    plain.erase(std::remove(plain.begin(), plain.end(), '-'), plain.end());
    return plain;
}

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

}  // namespace

// Walks the lines once from top to bottom. The position never goes back, so rows printed in
// another order than given are not found.
void ExpectOneColumn(const std::filesystem::path& pdf, const std::vector<PrintedRow>& rows) {
    const std::vector<vq4test::PdfLine> lines = vq4test::PdfLines(pdf);
    ASSERT_FALSE(lines.empty()) << pdf;
    // The title begins the first line at the left margin.
    const double left = lines.front().words.front().xMin;
    std::optional<double> column;
    size_t at = 1;
    for (const PrintedRow& row : rows) {
        const std::vector<std::string> label = Words(row.label);
        if (label.empty() && (!row.value || row.value->empty())) continue;
        SCOPED_TRACE(row.label);
        // The row's line: its label's words from the left margin, then the value's first word.
        const auto starts = [&](const vq4test::PdfLine& line) {
            if (label.empty()) return column && std::fabs(line.words.front().xMin - *column) < 0.5;
            // A match needs at least one word more than the label. This keeps the index of the
            // value's first word in range: after the two words of "Serial number" the value begins
            // at word 2.
            if (line.words.size() <= label.size() ||
                std::fabs(line.words.front().xMin - left) > 0.5)
                return false;
            // Words must match exactly, so a label printed with an added colon fails here.
            for (size_t i = 0; i < label.size(); ++i)
                if (line.words[i].text != label[i]) return false;
            return true;
        };
        while (at < lines.size() && !starts(lines[at])) ++at;
        ASSERT_LT(at, lines.size()) << "no line begins with the label as it is";
        const vq4test::PdfWord& first = lines[at].words[label.size()];
        if (!column) column = first.xMin;
        EXPECT_NEAR(first.xMin, *column, 0.5)
            << "the value \"" << first.text << "\" begins off the column, page " << lines[at].page;
        std::string value;
        // Words are joined without blanks, as Plain drops them anyway. Lines below are added only
        // while the text is shorter than expected, so a following row without a label, which
        // starts in the same column, is left for its own turn.
        for (size_t i = label.size(); i < lines[at].words.size(); ++i)
            value += lines[at].words[i].text;
        // A value too long for its line goes on below, in the column.
        for (++at; at < lines.size() && std::fabs(lines[at].words.front().xMin - *column) < 0.5 &&
                   row.value && Plain(value).size() < Plain(*row.value).size();
             ++at)
            for (const vq4test::PdfWord& w : lines[at].words) value += w.text;
        // Day and time were joined without a blank, hence the pattern has the hour directly after
        // the four-digit year.
        if (row.value)
            EXPECT_EQ(Plain(value), Plain(*row.value));
        else
            EXPECT_TRUE(std::regex_match(value, std::regex(R"(\d\d\.\d\d\.\d{4}\d\d:\d\d)")))
                << value;
    }
}

void ExpectRecordHeader(const std::filesystem::path& pdf, const std::string& title,
                        const std::string& scanner, const std::string& serial) {
    const std::vector<vq4test::PdfLine> lines = vq4test::PdfLines(pdf);
    ASSERT_FALSE(lines.empty()) << pdf;
    std::string first;
    for (const vq4test::PdfWord& w : lines.front().words)
        first += (first.empty() ? "" : " ") + w.text;
    // The title must be the whole first line; its words are compared with single blanks between
    // them.
    EXPECT_EQ(first, title);
    ExpectOneColumn(pdf, RecordHead(scanner, serial));
}

void Screenshot(QWidget& window, const std::string& name) {
    const char* dir = std::getenv("DIAG_SCREENSHOTS");
    if (!dir || !*dir) return;
    // Pending layout and paint events are handled first, so that the picture shows the window's
    // present state.
    QApplication::processEvents();
    window.grab().save(QString::fromStdString((std::filesystem::path(dir) / name).string()));
}

// Binary mode keeps line ends as they are in the file, so a carriage return is noticed on every
// platform. An empty file, or one that cannot be opened, gives no lines and no failure here.
std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    if (bytes.empty()) return lines;
    EXPECT_EQ(bytes.back(), '\n') << path;
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << "line ends are LF only";
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::unique_ptr<dialogs_test::ScopedLanguage> ScannerRigTest::Language() {
    return dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
}

// The file gets hashes; EnterLevel later presents the plain level-5 password that belongs to the
// first one. The folder files_ must exist before.
void ScannerRigTest::WriteSecrets(bool withCalibration) {
    std::string secrets = "level-5-password \"" + TestHash(kLevel5) + "\"\n";
    if (withCalibration)
        secrets += "window-calibration-password \"" + TestHash(kCalibration) + "\"\n";
    WriteContainer(files_ / "vq4authority.cfg", secrets);
}

namespace {
constexpr const char* kSettingsName = "VQ4-diagnosis-test";
}  // namespace

// After a failed assertion here the test body is skipped but TearDown still runs, so it must cope
// with a half-built rig.
void ScannerRigTest::SetUp() {
    line_ = std::make_unique<vq4test::ScannerLine>();
    VclProgressItf::openPauseMs = 0;

    provider_ = std::make_unique<SystemDialogs::ScopedProvider>(dialogs_);
    // Language is virtual and is called here rather than in a constructor, where an override of a
    // derived fixture would not be reached.
    language_ = Language();
    files_ = dialogs_test::FreshDir("files");
    vq4test::ScannerLine::UseDeviceInfo(files_, "DEFLT2", "DEFLT3");
    WriteSecrets(true);

    ASSERT_EQ(initPcCfgManagerDLL(kSettingsName, (ConfigFiles() + "/vq4_pccfglayout.cfg").c_str()),
              0);
    // Set only after the manager was opened, so that TearDown does not close one that never was.
    pcConfigOpen_ = true;
    ASSERT_TRUE(line_->Open(kPort, files_ / "error.log"));
    emu_ = &line_->Emulator();
    scanner_ = &line_->Scanner();
}

void ScannerRigTest::TearDown() {
    // Both pointers refer to objects of the line and are cleared before it is destroyed.
    scanner_ = nullptr;
    emu_ = nullptr;
    line_.reset();
    if (pcConfigOpen_) {
        EXPECT_EQ(donePcCfgManagerDLL(), 0);
    }
    pcConfigOpen_ = false;
    // The settings store is the process's: the next test starts without this one's settings
    // (a remembered folder), as in a process of its own.
    RegistryStore::CurrentUser().DeleteKey("Software\\Tarvo\\" + std::string(kSettingsName));
    language_.reset();
    provider_.reset();
}

std::unique_ptr<cfgtest::TestManager> ScannerRigTest::EveryFeatureAndAConfiguration() {
    // The bits must be cleared before the features are read below, as that call takes them over
    // into the status model.
    scanner_->SetItem(36, {0x00, 0x00, 0x00, 0x00});
    int features = 0;
    if (vqDgnGetAdditionalFeatureAndSetStsInfo(&features) != 0) {
        ADD_FAILURE() << "the scanner's features were not read";
        return nullptr;
    }
    auto manager = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
    cfgtest::Bytes image = cfgtest::PlausibleImage();
    // The same image fills set 0 and the echo, so the scanner sends back what the manager holds.
    // Callers must check for null before they use the result.
    manager->Fill(0, image);
    manager->Set(0).SetupEcho(false, image.data(), true, true);
    return manager;
}

void ScannerRigTest::EnterLevel(int level) {
    switch (level) {
        case 2:
            ASSERT_EQ(athSetNewAuthorityLevel(2, kLevel2.c_str()), 1);
            break;
        case 3:
            ASSERT_EQ(athSetNewAuthorityLevel(3, kLevel3.c_str()), 1);
            break;
        case 5:
            ASSERT_EQ(athSetNewAuthorityLevel(133, kLevel5.c_str()), 1);
            break;
        default:
            FAIL() << "no way to level " << level;
    }
    // The accepted password alone is not enough: the level is read back, so a request for 133 must
    // end as level 5. A failed assertion leaves only this method, and the caller goes on.
    ASSERT_EQ(athGetCurrentLevel(), level);
}

FakeDgnManager::FakeDgnManager(const std::vector<std::pair<std::string, uint16_t>>& values) {
    for (const auto& [name, id] : values) AddValue(DiagEntry(name, id, 0, 0));
}

DgnManager::Bytes FakeDgnManager::ReadValue(uint16_t id, uint16_t) {
    ++readCount;
    // An id without an entry throws std::out_of_range instead of giving empty bytes. Failed reads
    // count too, since the counter goes up first.
    const Answer& a = reads.at(id);
    if (a.fails) throw std::runtime_error("the scanner did not answer");
    return a.bytes;
}

DgnManager::Bytes FakeDgnManager::WriteValue(uint16_t id, const std::string&, uint16_t) {
    // Runs before the answer is looked up, so the callback can still change the entry in writes.
    if (whileWriting) whileWriting();
    const Answer& a = writes.at(id);
    if (a.fails) throw std::runtime_error("the scanner did not answer");
    return a.bytes;
}

}  // namespace diagtest
