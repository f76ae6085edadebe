// The status information against the scanner emulator: the window the status interface opens
// from the program's worker thread, its rows (identity, demonstration feature, dust zones, the
// configuration read from the scanner), the buttons its caller asks for, the saved report
// against its golden file, the printout read back from a PDF file, and the messages of reads
// and saves that fail.
#include <QImage>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <array>
#include <atomic>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "cfgmanager/cfg_test_util.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "diagnosis/dgn_timing.h"
#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/diagnosis/vclvq4statusinfodialog.h"
#include "dialogs/system/vclprintlogo.h"
#include "emulator/config_handler.h"
#include "foundation/lang_reader.h"
#include "foundation/log_directory.h"
#include "support/number_texts.h"
#include "support/pdf_text.h"
#include "vq4/pccfginterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vqcfginterface.h"

using namespace diagtest;
namespace fs = std::filesystem;
using vq4test::PageCount;
using vq4test::PageText;
using vq4test::RunTool;
using vq4test::WithoutBlanks;
using Row = VqStatusInfoList::Row;

namespace {

int ImageCount(const fs::path& pdf) {
    const std::string list = RunTool("pdfimages -list '" + pdf.string() + "'");
    return int(std::count(list.begin(), list.end(), '\n')) - 2;  // two heading lines
}

// The print button prints into this PDF file (A4, no margins).
void PrintToPdf(const fs::path& pdf) {
    VclDiagnosisReport::choosePrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        return true;
    };
}

std::vector<Row> RowsOf(const TVQ4StatusInfoDialog& d) {
    std::vector<Row> rows;
    for (int i = 0; i < d.list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = d.list_->topLevelItem(i);
        rows.push_back({item->text(0).toStdString(), item->text(1).toStdString()});
    }
    return rows;
}

std::optional<std::string> ValueOf(const std::vector<Row>& rows, const std::string& title) {
    for (const Row& r : rows)
        if (r.title == title) return r.value;
    return std::nullopt;
}

size_t CountTitles(const std::vector<Row>& rows, const std::string& prefix) {
    return size_t(std::count_if(rows.begin(), rows.end(),
                                [&](const Row& r) { return r.title.rfind(prefix, 0) == 0; }));
}

cfgtest::Bytes Word32(uint32_t w) {
    return {uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w)};
}

// Zones as the scanner sends them: count, then range end, tolerance without and with dust.
cfgtest::Bytes Zones(const std::vector<std::array<uint16_t, 3>>& zones) {
    cfgtest::Bytes data = {0, uint8_t(zones.size())};
    for (const auto& z : zones)
        for (uint16_t w : z) data.insert(data.end(), {uint8_t(w >> 8), uint8_t(w)});
    return data;
}

class StatusInfoTest : public ScannerRigTest {
  protected:
    void SetUp() override {
        ScannerRigTest::SetUp();
        if (HasFatalFailure()) return;
        auto& t = VqCfgVQ4ConfigData::GetTiming();
        t.modePauseMs = 0;
        t.acceptPauseMs = 0;
        t.standardPauseMs = 0;
        VqCfgConfigManager::GetTiming().rangePauseMs = 1;
        // Item 3 holds bytes after its zero: the text ends at the zero.
        scanner_->SetItemText(1, "VQ4-R");
        scanner_->SetItemText(2, "long range");
        scanner_->SetItem(3, {'S', 'N', '-', '4', '2', 0, 'X', 'Y'});
        scanner_->SetItemText(7, "V7.2");
        // Bit 30 clear: a demonstration scanner; bit 3 set: four couples; bit 10 clear, bit 11
        // set: the dust speed but not the rod object.
        scanner_->SetItem(36, Word32(0x0000ABCD));
        scanner_->SetItem(29, Zones({{100, 10, 20}, {300, 30, 40}}));
        scanner_->SetItem(23, {0x00, 0xC8});
        scanner_->SetItem(24, {0x0F, 0xA0});
        config_ = std::make_unique<vq4emu::ConfigHandler>(*emu_);
        // Couple 1 starts and switches to couple 2; its protective field was drawn on
        // 15.03.2024 at 08:30.
        cfgtest::Bytes image = cfgtest::PlausibleImage();
        cfgtest::PutWord(image, 0x826, 0x0005);
        cfgtest::PutWord(image, 0x822, (124u << 9) | 74u);
        cfgtest::PutWord(image, 0x824, (8u << 8) | 30u);
        cfgtest::MakeConsistent(image);
        config_->SetImage(image);
        ASSERT_EQ(initVqCfgManagerDLL(cfgtest::ShippedLayout().c_str(), nullptr, 3), 0);
        ASSERT_EQ(vqCfgLoad(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        config_.reset();
        VclDiagnosisReport::choosePrinter = savedPrinter_;
        VqCfgVQ4ConfigData::GetTiming() = savedTransfer_;
        VqCfgConfigManager::GetTiming() = savedManager_;
        ScannerRigTest::TearDown();
    }

    // stsShowStatusInfoDialog on a worker thread, as the program calls it; action runs inside
    // the window and closes it.
    int Show(int withButtons, const std::function<void(TVQ4StatusInfoDialog&)>& action,
             unsigned short* minSF = nullptr, unsigned short* maxPSF = nullptr) {
        bool ran = false;
        WhenShown<TVQ4StatusInfoDialog>([&](TVQ4StatusInfoDialog& d) {
            action(d);
            if (d.isVisible()) QTest::mouseClick(d.close_button_, Qt::LeftButton);
            ran = true;
        });
        std::atomic<int> result{INT_MIN};
        unsigned short a = 0, b = 0;
        std::thread caller([&] {
            result = stsShowStatusInfoDialog(minSF ? minSF : &a, maxPSF ? maxPSF : &b, withButtons);
        });
        EXPECT_TRUE(dialogs_test::WaitFor([&] { return result != INT_MIN; }));
        caller.join();
        EXPECT_TRUE(ran) << "the window was not shown";
        return result;
    }

    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& m : dialogs_->Messages()) texts.push_back(m.text);
        return texts;
    }

    std::unique_ptr<vq4emu::ConfigHandler> config_;
    std::function<bool(QPrinter&, QWidget*)> savedPrinter_ = VclDiagnosisReport::choosePrinter;
    VqCfgVQ4ConfigData::Timing savedTransfer_ = VqCfgVQ4ConfigData::GetTiming();
    VqCfgConfigManager::Timing savedManager_ = VqCfgConfigManager::GetTiming();
};

fs::path Golden() {
    return fs::path(std::getenv("VQ4_SOURCE_DIR")) / "tests" / "dialogs" /
           "status_info_report_golden.txt";
}

// Prints the window's list on an A4 page without margins into a PDF file.
void PrintToPdf(TVQ4StatusInfoDialog& d, const fs::path& pdf) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    d.PrintList(printer);
}

}  // namespace

TEST_F(StatusInfoTest, TheProgramsWindowListsSavesAndPrintsTheScannerAndItsConfiguration) {
    const fs::path folder = dialogs_test::FreshDir("reports");
    const fs::path pdf = folder / "status.pdf";
    PrintToPdf(pdf);
    QImage logo(60, 20, QImage::Format_RGB32);
    logo.fill(Qt::darkBlue);
    ASSERT_TRUE(logo.save("flogo.bmp", "BMP"));
    dialogs_->QueueFile((folder / "status.txt").string());

    std::vector<Row> rows;
    unsigned short minSF = 0, maxPSF = 0;
    EXPECT_EQ(Show(
                  1,
                  [&](TVQ4StatusInfoDialog& d) {
                      rows = RowsOf(d);
                      Screenshot(d, "status_info_en.png");
                      QTest::mouseClick(d.save_button_, Qt::LeftButton);
                      QTest::mouseClick(d.print_button_, Qt::LeftButton);
                      // Escape closes the program's window as its close button does.
                      QTest::keyClick(&d, Qt::Key_Escape);
                      EXPECT_FALSE(d.isVisible());
                  },
                  &minSF, &maxPSF),
              0);
    // The one box names the file printed into.
    EXPECT_EQ(MessageTexts(),
              std::vector<std::string>{"The printout was saved as a PDF file:\n" + pdf.string()});
    EXPECT_EQ(minSF, 200);
    EXPECT_EQ(maxPSF, 4000);

    ASSERT_GE(rows.size(), 7u);
    const std::vector<Row> scanner = {
        {"'DEMO-Scanner' / Additional Feature:", "0x0000ABCD"},
        {"System name", "VQ4-R"},
        {"System description", "long range"},
        {"Serial number", "SN-42"},
        {"Software version", "V7.2"},
        {"Dust tolerance zones", "0..100 mm: 20 mm; 101..300 mm: 40 mm"},
        {"", ""},
    };
    EXPECT_EQ(std::vector<Row>(rows.begin(), rows.begin() + 7), scanner);
    // Four couples: a switching row and the dates of both fields of each.
    EXPECT_EQ(CountTitles(rows, "Switching field couple"), 4u);
    EXPECT_EQ(ValueOf(rows, "Switching field couple 1"),
              "Start field - Switches to field couple: 2");
    EXPECT_EQ(ValueOf(rows, "Switching field couple 2"), "Start field");
    EXPECT_EQ(ValueOf(rows, "Date of the field PSF 1"), "15.03.2024 08:30");
    EXPECT_EQ(CountTitles(rows, "Date of the field"), 8u) << rows.size();
    EXPECT_EQ(ValueOf(rows, "Application"),
              "Hazardous area protection (manual restart) / Resolution: 70 mm")
        << "from the configuration read";
    // Values read as written: one blank between words, a blank before every unit.
    for (const Row& row : rows) {
        if (!row.value) continue;
        EXPECT_EQ(row.value->find("  "), std::string::npos) << row.title << ": " << *row.value;
        EXPECT_FALSE(std::regex_search(*row.value, std::regex("[0-9](mm|ms|m/s)"))) << row.title;
    }
    // The time word is hidden from both the echo and the report; the rod object needs a
    // feature this scanner lacks.
    EXPECT_FALSE(ValueOf(rows, "Time of the configuration").has_value());
    EXPECT_FALSE(ValueOf(rows, "Size of the rod object").has_value());

    // The saved report is the golden file; its folder is remembered.
    const auto report = ReadLines(folder / "status.txt");
    if (std::getenv("VQ4_UPDATE_GOLDEN")) {
        std::ofstream out(Golden(), std::ios::binary | std::ios::trunc);
        for (const auto& line : report) out << line << '\n';
    }
    EXPECT_EQ(report, ReadLines(Golden()));
    char buffer[260] = "";
    ASSERT_EQ(pcCfgReadStrParameter("last_diagnosis_path", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), folder.string() + "/");

    // The printout holds every row, titles and values, with the logo on each page.
    ASSERT_TRUE(fs::exists(pdf));
    if (const char* shots = std::getenv("DIAG_SCREENSHOTS"))
        fs::copy_file(pdf, fs::path(shots) / "status_info_en.pdf",
                      fs::copy_options::overwrite_existing);
    const std::string text = WithoutBlanks(RunTool("pdftotext -layout '" + pdf.string() + "' -"));
    for (const Row& row : rows)
        EXPECT_NE(text.find(WithoutBlanks(row.title + *row.value)), std::string::npos) << row.title;
    // As one table below the record's head: each title as it is, every value in one column.
    std::vector<PrintedRow> printed = RecordHead("VQ4-R", "SN-42");
    for (const Row& row : rows) printed.push_back({row.title, row.value});
    ExpectOneColumn(pdf, printed);
    const int pages = PageCount(pdf);
    EXPECT_GE(pages, 1);
    EXPECT_EQ(ImageCount(pdf), pages);
}

TEST_F(StatusInfoTest, APrintedRecordCarriesItsHeader) {
    EnterLevel(2);
    const fs::path pdf = dialogs_test::FreshDir("header") / "status.pdf";
    PrintToPdf(pdf);
    std::string title;
    EXPECT_EQ(Show(1,
                   [&](TVQ4StatusInfoDialog& d) {
                       title = d.windowTitle().toStdString();
                       QTest::mouseClick(d.print_button_, Qt::LeftButton);
                   }),
              0);
    ExpectRecordHeader(pdf, title, "VQ4-R", "SN-42");
}

TEST_F(StatusInfoTest, TheCallerDecidesOnPrintSaveAndStayingOnTop) {
    for (int withButtons : {0, 1}) {
        SCOPED_TRACE(withButtons);
        EXPECT_EQ(Show(withButtons,
                       [&](TVQ4StatusInfoDialog& d) {
                           EXPECT_EQ(d.print_button_->isVisible(), withButtons == 1);
                           EXPECT_EQ(d.save_button_->isVisible(), withButtons == 1);
                           EXPECT_EQ(d.windowFlags().testFlag(Qt::WindowStaysOnTopHint),
                                     withButtons == 0);
                           EXPECT_TRUE(d.close_button_->isVisible());
                       }),
                  0);
    }
    EXPECT_TRUE(dialogs_test::TopLevels<TVQ4StatusInfoDialog>().empty());
}

TEST_F(StatusInfoTest, TheScannerRowsFollowItsFirmwareFeatureWordAndDustZones) {
    struct Case {
        const char* what;
        std::string firmware;
        cfgtest::Bytes feature;
        cfgtest::Bytes zones;
        std::string first;  // title of the first row
        size_t couples;
        std::string dust;
    } cases[] = {
        {"demonstration scanner, four couples", "V7.2", Word32(0x0000ABCD),
         Zones({{100, 10, 20}, {300, 30, 40}}), "'DEMO-Scanner' / Additional Feature:", 4,
         "0..100 mm: 20 mm; 101..300 mm: 40 mm"},
        {"bit 30 set: no demonstration scanner", "V7.2", Word32(0x40000000), Zones({}),
         "System name", 7, ""},
        {"a firmware without the feature word", "V4.0", Word32(0x0000ABCD),
         Zones({{1000, 50, 100}}), "System name", 4, "0..1000 mm: 100 mm"},
        {"an answer that is no feature word",
         "V7.2",
         {0x00, 0x01},
         Zones({}),
         "System name",
         4,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scanner_->SetItemText(7, c.firmware);
        scanner_->SetItem(36, c.feature);
        scanner_->SetItem(29, c.zones);
        TVQ4StatusInfoDialog d(nullptr, "sk-data");
        const auto rows = RowsOf(d);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(rows[0].title, c.first);
        EXPECT_EQ(ValueOf(rows, "Dust tolerance zones"), c.dust);
        EXPECT_EQ(CountTitles(rows, "Switching field couple"), c.couples);
        EXPECT_EQ(d.GetList().GetCouples(), int(c.couples));
        EXPECT_FALSE(d.GetList().CloseRequested());
    }
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(StatusInfoTest, ReadsThatFailShowTheirMessageAndKeepWhatWasListed) {
    scanner_->SetItem(36, Word32(0x40000000));  // no demonstration scanner: no feature row
    const std::string scannerRows[] = {"System name", "System description", "Serial number",
                                       "Software version", "Dust tolerance zones"};
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string section;
        std::string message;  // empty: none
        size_t rows;          // rows of the list
    } cases[] = {
        {"a section that is no structure", [] {}, "sk-data.version", "", 6},
        {"no configuration read",
         [] {
             ASSERT_EQ(doneVqCfgManagerDLL(), 0);
             ASSERT_EQ(initVqCfgManagerDLL(cfgtest::ShippedLayout().c_str(), nullptr, 3), 0);
         },
         "sk-data", "msg-config-not-valid", 5},
        {"no configuration module", [] { ASSERT_EQ(doneVqCfgManagerDLL(), 0); }, "sk-data",
         "msg-config-not-valid", 5},
        {"a scanner that does not answer",
         [this] {
             dgnTiming().readWaitMs = 200;  // runs out on purpose
             scanner_->SetNoAnswer(0x40, true);
         },
         "sk-data", "msg-diagnosis-error", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_->Clear();
        c.prepare();
        TVQ4StatusInfoDialog d(nullptr, c.section);
        const auto rows = RowsOf(d);
        EXPECT_EQ(rows.size(), c.rows);
        for (size_t i = 0; i < 5 && i < c.rows; ++i) EXPECT_EQ(rows[i].title, scannerRows[i]);
        EXPECT_EQ(d.GetList().CloseRequested(), !c.message.empty());
        if (c.message.empty()) {
            EXPECT_TRUE(MessageTexts().empty());
            continue;
        }
        ASSERT_EQ(dialogs_->Messages().size(), 1u);
        const SystemDialogs::MessageRequest box = dialogs_->Messages()[0];
        EXPECT_EQ(box.text, LangReader::GetText("VQStatusInfoDialog", c.message));
        EXPECT_EQ(box.caption, LangReader::GetDescription("VQStatusInfoDialog", c.message));
        EXPECT_EQ(box.icon, SystemDialogs::Icon::Information);
        EXPECT_EQ(box.modality, SystemDialogs::Modality::System);
    }
    ASSERT_EQ(initVqCfgManagerDLL(cfgtest::ShippedLayout().c_str(), nullptr, 3), 0);
}

// Through the status interface, as the program opens it: a read that fails shows its message,
// leaves its reason in the exception log and opens no window with nothing in it.
TEST_F(StatusInfoTest, AFailedReadIsLoggedWithItsReasonAndOpensNoEmptyWindow) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string reason;
    } cases[] = {
        {"a scanner that keeps no serial number", [this] { scanner_->SetItem(3, {}); },
         "invalid diagnosis data received"},
        {"a scanner that does not answer",
         [this] {
             dgnTiming().readWaitMs = 200;  // runs out on purpose
             scanner_->SetNoAnswer(0x40, true);
         },
         "timeout while receiving diagnosis data"},
    };
    const fs::path log = MscLogDirectory::Path() / "exception.log";
    // Any status window that opens is counted and closed, so that a wrong one cannot hang.
    int windows = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        for (TVQ4StatusInfoDialog* d : dialogs_test::TopLevels<TVQ4StatusInfoDialog>())
            if (d->isVisible()) {
                ++windows;
                d->close_button_->click();
            }
    });
    closer.start(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_->Clear();
        fs::remove(log);
        windows = 0;
        c.prepare();
        std::atomic<int> result{INT_MIN};
        unsigned short a = 0, b = 0;
        std::thread caller([&] { result = stsShowStatusInfoDialog(&a, &b, 1); });
        EXPECT_TRUE(dialogs_test::WaitFor([&] { return result != INT_MIN; }));
        caller.join();
        EXPECT_EQ(windows, 0);
        ASSERT_FALSE(dialogs_->Messages().empty());
        EXPECT_EQ(dialogs_->Messages()[0].text,
                  LangReader::GetText("VQStatusInfoDialog", "msg-diagnosis-error"));
        std::ifstream in(log);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        const size_t at = text.find(c.reason);
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_NE(text.find("vclvq4statusinfodialog", at), std::string::npos) << text;
    }
    scanner_->SetNoAnswer(0x40, false);
}

TEST_F(StatusInfoTest, AReportThatCannotBeWrittenOrPrintedShowsItsBox) {
    const fs::path folder = dialogs_test::FreshDir("reports");
    const std::string file = (folder / "missing" / "status.txt").string();
    const fs::path pdf = folder / "missing" / "status.pdf";
    dialogs_->QueueFile(file);
    PrintToPdf(pdf);
    EXPECT_EQ(Show(1,
                   [](TVQ4StatusInfoDialog& d) {
                       QTest::mouseClick(d.save_button_, Qt::LeftButton);
                       QTest::mouseClick(d.print_button_, Qt::LeftButton);
                   }),
              0);
    const std::vector<std::string> expected = {"Error 'save data into file " + file + "'",
                                               "Error 'print data' "};
    EXPECT_EQ(MessageTexts(), expected);
    for (const auto& box : dialogs_->Messages())
        EXPECT_EQ(box.caption,
                  LangReader::GetDescription("VQStatusInfoDialog", "msg-diagnosis-error"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(pdf));
    // The folder the operator chose is remembered all the same.
    char buffer[260] = "";
    ASSERT_EQ(pcCfgReadStrParameter("last_diagnosis_path", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), (folder / "missing").string() + "/");
}

// Printed on A4 without a logo: a title wider than 70 % of the text width is printed in full,
// broken into lines left of the clamped column where the values start; a long value is cut into
// pieces on lines of its own row; pages break as the list grows, and no page holds only its header.
TEST_F(StatusInfoTest, PrintoutWrapsLongValuesClampsTheTitleColumnAndBreaksPages) {
    const std::string longTitle =
        "Name of the system as the scanner reports it in its identification block";
    std::string panels =
        cfgtest::ReadFile(cfgtest::SourceDir() / "config_files" / "vq4language_english.cfg");
    panels = panels.substr(panels.find('\n') + 1);
    const std::string shortTitle = "\"System name\"";
    ASSERT_NE(panels.find(shortTitle), std::string::npos);
    panels.replace(panels.find(shortTitle), shortTitle.size(), "\"" + longTitle + "\"");
    language_.reset();
    language_ = std::make_unique<dialogs_test::ScopedLanguage>(panels);
    // Four couples: the list starts on one page below the record's head.
    scanner_->SetItem(36, Word32(0x40000008));
    scanner_->SetItem(1, {0});  // nothing beside the long title
    // No logo file: the pages carry no picture at all.
    struct NoLogo {
        std::function<fs::path()> saved = VclPrintLogo::file;
        NoLogo() {
            VclPrintLogo::file = [] { return fs::path("no-logo.bmp"); };
        }
        ~NoLogo() { VclPrintLogo::file = saved; }
    } noLogo;

    const fs::path folder = dialogs_test::FreshDir("printouts");
    int pagesBefore = 0;
    bool broke = false;
    // The description grows by less than a printed line at a time until the list needs a second
    // page, so one of the printouts ends right at the foot of its first page.
    for (size_t length = 10; length < 400 && !broke; length += 10) {
        SCOPED_TRACE(length);
        std::string description;
        for (size_t i = 0; description.size() < length; ++i) description += char('A' + i % 26);
        description.resize(length);
        scanner_->SetItemText(2, description);
        TVQ4StatusInfoDialog d(nullptr, "sk-data");
        const fs::path pdf = folder / ("status-" + std::to_string(length) + ".pdf");
        PrintToPdf(d, pdf);
        ASSERT_TRUE(MessageTexts().empty()) << MessageTexts()[0];

        const int pages = PageCount(pdf);
        ASSERT_GE(pages, 1);
        for (int p = 1; p <= pages; ++p)
            EXPECT_FALSE(WithoutBlanks(PageText(pdf, p)).empty()) << "page " << p << " is empty";
        EXPECT_EQ(ImageCount(pdf), 0) << "no logo, no picture";
        broke = pagesBefore == 1 && pages == 2;
        pagesBefore = pages;
        if (broke) {
            // The whole value in order, cut into lines that end with a hyphen (the description
            // is one long word); the long title in full.
            std::string text = WithoutBlanks(RunTool("pdftotext -layout '" + pdf.string() + "' -"));
            std::string unbroken = description;
            unbroken.erase(std::remove(unbroken.begin(), unbroken.end(), '-'), unbroken.end());
            std::string printedValue = text;
            printedValue.erase(std::remove(printedValue.begin(), printedValue.end(), '-'),
                               printedValue.end());
            EXPECT_NE(printedValue.find(unbroken), std::string::npos);
            EXPECT_NE(text.find(WithoutBlanks(longTitle)), std::string::npos);
            // Every value starts at 0.05 W + 0.7 x 0.91 W + 0.02 W.
            const std::string box = RunTool("pdftotext -bbox '" + pdf.string() + "' -");
            const std::regex word(
                "<word xMin=\"([0-9.]+)\"[^>]*>(Hazardous|long|Automatic|[A-Z]{10,})[^<]*</word>");
            int seen = 0;
            for (std::sregex_iterator it(box.begin(), box.end(), word), end; it != end; ++it) {
                EXPECT_NEAR(std::stod((*it)[1]) / 595.28, 0.05 + 0.7 * 0.91 + 0.02, 0.01)
                    << (*it)[2];
                ++seen;
            }
            EXPECT_GE(seen, 4);
        }
    }
    EXPECT_TRUE(broke) << "the list never reached a second page";
}

namespace {

// Where the scroll bar's thumb lies in its groove, as it is painted: the groove's place comes from
// the style, the thumb is what the operator sees in it, a run of pixels clearly darker than the
// groove (a thumb lighter than its groove is read the wrong way round).
struct Thumb {
    int top = -1, bottom = -1, grooveTop = 0, grooveBottom = 0;
};
Thumb ThumbOf(QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    const QRect groove = bar.style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                     QStyle::SC_ScrollBarGroove, &bar);
    const QImage painted = bar.grab().toImage();
    const double scale = painted.height() / double(bar.height());
    const int x = int(groove.center().x() * scale);
    Thumb t{-1, -1, groove.top(), groove.bottom()};
    int lightest = 0;
    for (int y = groove.top(); y <= groove.bottom(); ++y)
        lightest = std::max(lightest, qGray(painted.pixel(x, int(y * scale))));
    // The longest run of dark pixels; an outline or a shade of a row or two is no thumb.
    for (int y = groove.top(), runTop = -1; y <= groove.bottom() + 1; ++y) {
        const bool dark = y <= groove.bottom() &&
                          qGray(painted.pixel(x, int(y * scale))) <= lightest - 60;
        if (dark && runTop < 0) runTop = y;
        if (!dark && runTop >= 0) {
            if (y - runTop >= 8 && y - runTop > t.bottom - t.top + 1) {
                t.top = runTop;
                t.bottom = y - 1;
            }
            runTop = -1;
        }
    }
    return t;
}

// At its smallest size the list needs its scroll bar: the thumb's place and length show which
// part of the list is in view, and the keys of the window (the list itself takes no focus) and
// the wheel reach both ends.
void ScrollThroughTheList(TVQ4StatusInfoDialog& d, const std::string& picture) {
    d.resize(d.minimumSize());
    QApplication::processEvents();
    QTreeWidget& list = *d.list_;
    QScrollBar& bar = *list.verticalScrollBar();
    ASSERT_TRUE(bar.isVisible()) << "the list is meant to need scrolling";
    const int rows = list.topLevelItemCount();
    QTreeWidgetItem* first = list.topLevelItem(0);
    QTreeWidgetItem* last = list.topLevelItem(rows - 1);
    const int rowHeight = list.visualItemRect(first).height();
    const int content = rows * rowHeight;
    const int view = list.viewport()->height();
    // The thumb stands for the rows in view: its top for the first pixel shown, its length for
    // the share of the list in view (a pixel or two for rounding).
    const auto agree = [&](const char* where) {
        SCOPED_TRACE(where);
        const Thumb t = ThumbOf(bar);
        ASSERT_GE(t.top, 0) << "no thumb is seen in the groove";
        const double groove = t.grooveBottom - t.grooveTop + 1;
        const int shownFrom = -list.visualItemRect(first).top();
        EXPECT_NEAR(t.top - t.grooveTop, groove * shownFrom / content, 3);
        EXPECT_NEAR(t.bottom - t.top + 1, groove * view / content, 3);
    };
    const auto atTop = [&] { return list.visualItemRect(first).top() == 0; };
    const auto atEnd = [&] {
        const QRect r = list.visualItemRect(last);
        return r.isValid() && r.bottom() < view;
    };
    EXPECT_TRUE(atTop()) << "the list opens at its top";
    EXPECT_FALSE(atEnd());
    agree("on opening");
    QTest::keyClick(&d, Qt::Key_End);
    EXPECT_TRUE(atEnd()) << "End shows the last row";
    agree("after End");
    EXPECT_EQ(ThumbOf(bar).bottom, ThumbOf(bar).grooveBottom);
    QTest::keyClick(&d, Qt::Key_Home);
    EXPECT_TRUE(atTop()) << "Home shows the first row";
    EXPECT_EQ(ThumbOf(bar).top, ThumbOf(bar).grooveTop);
    QTest::keyClick(&d, Qt::Key_PageDown);
    EXPECT_FALSE(atTop()) << "Page Down moves the list";
    agree("after Page Down");
    QTest::keyClick(&d, Qt::Key_PageUp);
    EXPECT_TRUE(atTop());
    QTest::keyClick(&d, Qt::Key_Down);
    EXPECT_FALSE(atTop()) << "the arrow keys move the list";
    QTest::keyClick(&d, Qt::Key_Up);
    EXPECT_TRUE(atTop());
    // The wheel, one notch at a time, until the list goes no further.
    for (int notch = 0; notch < 2 * rows && !atEnd(); ++notch) {
        const QPoint at(10, 10);
        QWheelEvent wheel(at, list.viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &wheel);
    }
    EXPECT_TRUE(atEnd()) << "the wheel reaches the last row";
    agree("after the wheel");
    // The close button kept the focus: Return still closes.
    EXPECT_TRUE(d.close_button_->isDefault());
    Screenshot(d, picture);
}

}  // namespace

TEST_F(StatusInfoTest, TheScrollBarShowsWhatTheListShowsAndKeysAndWheelReachTheEnd) {
    EXPECT_EQ(
        Show(1, [](TVQ4StatusInfoDialog& d) { ScrollThroughTheList(d, "status_info_end_en.png"); }),
        0);
}

class StatusInfoGermanTest : public StatusInfoTest {
  protected:
    std::unique_ptr<dialogs_test::ScopedLanguage> Language() override {
        return dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    }
};

TEST_F(StatusInfoGermanTest, TheScrollBarShowsWhatTheListShowsAndKeysAndWheelReachTheEnd) {
    EXPECT_EQ(
        Show(1, [](TVQ4StatusInfoDialog& d) { ScrollThroughTheList(d, "status_info_end_de.png"); }),
        0);
}

// The printout breaks a long value between its words: every word of every value reads whole,
// as German ones such as "(manueller Wiederanlauf)" do.
TEST_F(StatusInfoGermanTest, ThePrintoutBreaksLongValuesBetweenWords) {
    TVQ4StatusInfoDialog d(nullptr, "sk-data");
    const std::vector<Row> rows = RowsOf(d);
    const fs::path pdf = dialogs_test::FreshDir("printout-words") / "status.pdf";
    PrintToPdf(d, pdf);
    ASSERT_TRUE(MessageTexts().empty()) << MessageTexts()[0];
    if (const char* look = std::getenv("VQ4_SCREENSHOT_DIR"))
        fs::copy_file(pdf, fs::path(look) / "status_info_de.pdf",
                      fs::copy_options::overwrite_existing);
    std::string text;
    for (int p = 1; p <= PageCount(pdf); ++p) text += PageText(pdf, p) + "\n";
    // Numbers, units and dates as a German reader expects them.
    const auto faults = vq4test::NumberFaults(text, true);
    EXPECT_TRUE(faults.empty()) << vq4test::Describe(faults);
    std::set<std::string> printed;
    std::istringstream words(text);
    for (std::string w; words >> w;) printed.insert(w);
    size_t longValues = 0;
    for (const Row& row : rows) {
        const std::string value = row.value.value_or("");
        if (value.size() > 30) ++longValues;
        std::istringstream in(value);
        for (std::string w; in >> w;)
            EXPECT_TRUE(printed.count(w)) << "\"" << w << "\" of " << value;
    }
    EXPECT_GT(longValues, 0u) << "no value long enough to break";
}

TEST_F(StatusInfoGermanTest, TheWindowSpeaksTheChosenLanguage) {
    EXPECT_EQ(Show(1,
                   [](TVQ4StatusInfoDialog& d) {
                       Screenshot(d, "status_info_de.png");
                       EXPECT_EQ(d.windowTitle(), "Statusinformation");
                       EXPECT_EQ(d.list_->headerItem()->text(0), "Eintrag");
                       EXPECT_EQ(d.list_->headerItem()->text(1), "Wert");
                       EXPECT_EQ(d.close_button_->text(), "Schließen");
                       EXPECT_EQ(d.print_button_->text(), "Drucken");
                       EXPECT_EQ(d.save_button_->text(), "Speichern ...");
                       const auto rows = RowsOf(d);
                       EXPECT_EQ(ValueOf(rows, "Seriennummer"), "SN-42");
                       EXPECT_EQ(ValueOf(rows, "Umschaltung Feldpaar 1"),
                                 "Startfeld - Umschaltung auf Feldpaar: 2");
                   }),
              0);
}
