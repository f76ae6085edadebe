// The configuration viewer and the report: print-only mode to a PDF file (header, logo,
// wrapped values, page breaks), the report laid out line by line, the report saved as text
// against its golden file, the value hooks the exports install, and what ok and cancel leave
// in the status model.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageSize>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cfgmanager/cfg_link_rig.h"
#include "cfgmanager/cfg_test_util.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "diagnosis/dgn_vq4_manager.h"
#include "dialogs/configuration/vclconfigdialog.h"
#include "dialogs/configuration/vclconfigviewer.h"
#include "dialogs/system/vcltext.h"
#include "dialogs_test_util.h"
#include "foundation/lang_reader.h"
#include "foundation/log_directory.h"
#include "foundation/startup.h"
#include "platform/system_dialogs.h"
#include "support/number_texts.h"
#include "support/pdf_text.h"
#include "vq4/vclconfig_itf.h"
#include "vq4/vqcfginterface.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

namespace fs = std::filesystem;
using vq4test::PageCount;
using vq4test::PageText;
using vq4test::RunTool;
using vq4test::WithoutBlanks;

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \f") != std::string::npos) lines.push_back(line);
    return lines;
}

std::string Trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \f");
    const size_t b = s.find_last_not_of(" \f");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The lines of a printed page under the report's title, which heads the first page.
std::vector<std::string> ReportLines(const fs::path& pdf, int page) {
    std::vector<std::string> lines = Lines(PageText(pdf, page));
    const std::string title = vclToCp1252(vclLangHeadline("PRINT_CONFIG_DIALOG"));
    if (page == 1) {
        EXPECT_FALSE(lines.empty()) << "no title";
        if (!lines.empty()) {
            EXPECT_EQ(lines[0].substr(lines[0].find_first_not_of(" \f")), title);
            lines.erase(lines.begin());
        }
    }
    return lines;
}

// The printed text as the paper shows it: each line from the places of its words, with as many
// blanks between two words as the room between them holds (pdftotext's own text prints two
// blanks as one).
std::string PrintedText(const fs::path& pdf) {
    std::string text;
    for (const vq4test::PdfLine& line : vq4test::PdfLines(pdf))
        text += vq4test::MonospacedText(line) + "\n";
    return text;
}

MscSystemInfo::Time FixedTime() {
    return MscSystemInfo::Time(5, 3, 2004, 14, 7, 0, 64);
}

std::string FixedUser() {
    return "operator";
}

constexpr const char* kLongDescription = "0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ";

class ConfigViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
        provider_.emplace(dialogs_);
        VqCfgConfigManager::SetReportEnvironment(&FixedTime, &FixedUser);
        manager_ = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
        manager_->Fill(0, cfgtest::PlausibleImage(2000));
        world_.status.SetConfigSourceFile();
        dir_ = cfgtest::FreshDir("out");
        logo_ = dir_ / "flogo.bmp";
        QImage logo(60, 20, QImage::Format_RGB32);
        logo.fill(Qt::blue);
        ASSERT_TRUE(logo.save(QString::fromStdString(logo_.string()), "BMP"));
        savedLogo_ = VqCfgConfigViewer::logoFile;
        VqCfgConfigViewer::logoFile = [this] { return logo_; };
    }
    void TearDown() override {
        doneConfigDialogDLL();
        TConfigDialog::choosePrinter = savedPrinter_;
        VqCfgConfigViewer::logoFile = savedLogo_;
        VqCfgConfigManager::SetReportEnvironment(nullptr, nullptr);
        provider_.reset();
    }
    // Puts back the boxes of whoever ran before.
    std::optional<SystemDialogs::ScopedProvider> provider_;

    // The printer choice answers with a PDF file of the given page size (millimetres).
    void PrintTo(const fs::path& pdf, QSizeF pageMm) {
        TConfigDialog::choosePrinter = [pdf, pageMm](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            printer.setPageSize(QPageSize(pageMm, QPageSize::Millimeter));
            printer.setPageMargins(QMarginsF(0, 0, 0, 0));
            return true;
        };
    }

    // Prints a report text through a viewer on a page of the given size.
    fs::path PrintText(const std::string& report, QSizeF pageMm, const std::string& name) {
        const fs::path pdf = dir_ / (name + ".pdf");
        VqCfgConfigViewer viewer(manager_.get(), nullptr, nullptr, ConfigModePrint);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        printer.setPageSize(QPageSize(pageMm, QPageSize::Millimeter));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        viewer.PrintReport(report, printer);
        return pdf;
    }

    cfgtest::World world_{6};
    std::unique_ptr<dialogs_test::ScopedLanguage> language_;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    std::unique_ptr<cfgtest::TestManager> manager_;
    fs::path dir_;
    fs::path logo_;
    std::function<fs::path()> savedLogo_;
    std::function<bool(QPrinter&, QWidget*)> savedPrinter_ = TConfigDialog::choosePrinter;
};

TEST_F(ConfigViewerTest, PrintModePrintsTheReportWithoutShowingAForm) {
    ASSERT_TRUE(manager_->SetParameter("NSK-DATA.DESCRIPTION", kLongDescription,
                                       VqCfgConfigManager::ActualDataId()));
    const fs::path pdf = dir_ / "report.pdf";
    PrintTo(pdf, QSizeF(90, 150));
    WhenIdle([] {
        for (auto* f : TopLevels<TConfigDialog>())
            if (f->isVisible()) ADD_FAILURE() << "the parameter tree was shown";
    });
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 5), 0);
    EXPECT_EQ(callConfigDialog(5), 0);
    int result = 7;
    EXPECT_EQ(getConfigDialogReturn(&result, 5), 0);
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(fs::exists(pdf));
    // Kept for a look by eye when VQ4_SCREENSHOT_DIR names a folder.
    if (const char* look = std::getenv("VQ4_SCREENSHOT_DIR"))
        fs::copy_file(pdf, fs::path(look) / "config_report.pdf",
                      fs::copy_options::overwrite_existing);

    // The report runs over several pages, each with the logo.
    const int pages = PageCount(pdf);
    EXPECT_GT(pages, 2);
    const std::string images = RunTool("pdfimages -list '" + pdf.string() + "'");
    EXPECT_EQ(Lines(images).size(), size_t(2 + pages)) << images;

    const std::string first = PageText(pdf, 1);
    for (const char* want : {"Date", "05.03.2004 14:07", "User", "operator", "Configuration from"})
        EXPECT_NE(first.find(want), std::string::npos) << want << "\n" << first;
    // The long value is wrapped: its rest continues on the next line, indented.
    const std::vector<std::string> lines = Lines(first);
    bool wrapped = false;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const size_t colon = lines[i].find("Description");
        if (colon == std::string::npos) continue;
        std::string head = Trim(lines[i].substr(lines[i].find(": ") + 2));
        const std::string tail = Trim(lines[i + 1]);
        // One word longer than the rest of the line: cut with a hyphen.
        ASSERT_FALSE(head.empty());
        EXPECT_EQ(head.back(), '-') << lines[i];
        head.pop_back();
        EXPECT_EQ(head + tail, kLongDescription) << lines[i] << "\n" << lines[i + 1];
        EXPECT_LT(head.size(), std::string(kLongDescription).size());
        EXPECT_EQ(lines[i + 1].rfind("  ", 0), 0u);
        wrapped = true;
    }
    EXPECT_TRUE(wrapped) << first;
    // The last page carries report text: no empty page after the last line.
    EXPECT_FALSE(Lines(PageText(pdf, pages)).empty());
}

// The printed report reads as its language writes: its title heads the first page as the other
// printouts' titles do, one blank before each unit, German decimals with a comma, each date
// before its time.
TEST_F(ConfigViewerTest, ThePrintedReportHasItsTitleAndReadsAsItsLanguageWrites) {
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        const bool german = std::string(file).find("german") != std::string::npos;
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(file);
        const fs::path pdf = dir_ / (std::string("report_") + file + ".pdf");
        PrintTo(pdf, QSizeF(210, 297));
        ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 5), 0);
        EXPECT_EQ(callConfigDialog(5), 0);
        ASSERT_EQ(doneConfigDialogDLL(), 0);
        ASSERT_TRUE(fs::exists(pdf));
        if (const char* look = std::getenv("VQ4_SCREENSHOT_DIR"))
            fs::copy_file(
                pdf, fs::path(look) / (german ? "config_report_de.pdf" : "config_report_en.pdf"),
                fs::copy_options::overwrite_existing);
        ReportLines(pdf, 1);  // checks the title
        const std::string text = PrintedText(pdf);
        const auto faults = vq4test::NumberFaults(text, german);
        EXPECT_TRUE(faults.empty()) << vq4test::Describe(faults) << text;
    }
}

// The check reads the blanks the paper shows: two blanks before a unit are two, one is one.
TEST_F(ConfigViewerTest, ThePrintedTextKeepsTheBlanksBetweenNumberAndUnit) {
    const struct {
        const char* line;
        bool fault;
    } cases[] = {
        {"Resolution                   : 70 mm", false},
        {"Resolution                   : 70  mm", true},
        {"Response time                : 0 x 40 ms (0   ms)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const fs::path pdf = PrintText(std::string(c.line) + "\n", QSizeF(210, 297), "blanks");
        const std::string text = PrintedText(pdf);
        EXPECT_NE(text.find(Trim(c.line)), std::string::npos) << text;
        EXPECT_EQ(!vq4test::NumberFaults(text, false).empty(), c.fault) << text;
    }
}

TEST_F(ConfigViewerTest, ReportLinesAreLaidOutWithWrappingAndPageBreaks) {
    // The last line needs no line end; an empty report prints the frame only.
    {
        const fs::path pdf = PrintText("first line\nlast line", QSizeF(210, 297), "two");
        EXPECT_EQ(PageCount(pdf), 1);
        EXPECT_EQ(ReportLines(pdf, 1), (std::vector<std::string>{"first line", "last line"}));
    }
    {
        const fs::path pdf = PrintText("", QSizeF(210, 297), "empty");
        EXPECT_EQ(PageCount(pdf), 1);
        EXPECT_TRUE(ReportLines(pdf, 1).empty());
    }
    // A word of 300 characters on a narrow page: pieces until it is used up, each but the last
    // ending with a hyphen, each continuation indented to the column after the first ": ".
    {
        std::string value;
        for (int i = 0; i < 30; ++i) value += "abcdefghi" + std::to_string(i % 10);
        const fs::path pdf = PrintText("Key: " + value + "\n", QSizeF(60, 297), "wrap");
        const std::vector<std::string> lines = ReportLines(pdf, 1);
        ASSERT_GT(lines.size(), 5u);
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(lines[i].rfind("     ", 0), 0u) << lines[i];
            }
            std::string piece = Trim(i == 0 ? lines[i].substr(lines[i].find(": ") + 2) : lines[i]);
            if (i + 1 < lines.size()) {
                EXPECT_EQ(piece.back(), '-') << piece;
                piece.pop_back();
            }
            joined += piece;
        }
        EXPECT_EQ(joined, value);
    }
    // Many lines: every one printed once, in order, over several pages; no page ends empty.
    {
        std::string report;
        for (int i = 0; i < 150; ++i) report += "line " + std::to_string(i) + "\n";
        const fs::path pdf = PrintText(report, QSizeF(105, 148), "pages");
        const int pages = PageCount(pdf);
        ASSERT_GT(pages, 1);
        std::vector<std::string> printed;
        for (int p = 1; p <= pages; ++p) {
            const auto lines = ReportLines(pdf, p);
            EXPECT_FALSE(lines.empty()) << "page " << p;
            for (const auto& l : lines) printed.push_back(Trim(l));
        }
        ASSERT_EQ(printed.size(), 150u);
        for (int i = 0; i < 150; ++i) EXPECT_EQ(printed[i], "line " + std::to_string(i));
    }
}

// A line too long for the page breaks between words, never inside one; a group in brackets
// (the change mark) moves to the next line whole.
TEST_F(ConfigViewerTest, LongLinesBreakBetweenWordsAndKeepTheChangeMarkWhole) {
    const struct {
        const char* name;
        std::string line;
        double pageMm;
        std::vector<std::string> wholeOnALine;
    } cases[] = {
        {"change mark",
         "    Measurement output resolution         : 4 x 0.36\xb0 (1.44\xb0)   [changed, not "
         "yet stored]",
         210,
         {"[changed, not yet stored]"}},
        {"German words",
         "    Anwendung                             : Gefahrbereichsabsicherung (manueller "
         "Wiederanlauf) / Aufl\xf6sung: 70 mm",
         210,
         {"Gefahrbereichsabsicherung", "(manueller Wiederanlauf)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = PrintText(c.line + "\n", QSizeF(c.pageMm, 297), "words");
        const std::vector<std::string> lines = ReportLines(pdf, 1);
        ASSERT_GT(lines.size(), 1u) << "the line did not need breaking";
        std::string printedWords;
        for (const std::string& l : lines) printedWords += " " + Trim(l);
        for (const std::string& whole : c.wholeOnALine) {
            const std::string utf8 = vclFromCp1252(whole).toStdString();
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(utf8) != std::string::npos;
            })) << utf8;
        }
        // Every word of the line is printed whole.
        std::istringstream words(vclFromCp1252(c.line).toStdString());
        std::istringstream printed(printedWords);
        std::vector<std::string> in, out;
        for (std::string w; words >> w;) in.push_back(w);
        for (std::string w; printed >> w;) out.push_back(w);
        EXPECT_EQ(in, out);
    }
}

TEST_F(ConfigViewerTest, MissingLogoPrintsThePageWithoutIt) {
    VqCfgConfigViewer::logoFile = [this] { return dir_ / "no_such_logo.bmp"; };
    const fs::path pdf = PrintText("text\n", QSizeF(210, 297), "nologo");
    EXPECT_EQ(PageCount(pdf), 1);
    EXPECT_EQ(ReportLines(pdf, 1), std::vector<std::string>{"text"});
    EXPECT_EQ(Lines(RunTool("pdfimages -list '" + pdf.string() + "'")).size(), 2u);
}

TEST_F(ConfigViewerTest, PrinterFailureIsReportedAndCancelledChoicePrintsNothing) {
    // A PDF file in a folder that does not exist: the print job cannot start.
    PrintTo(dir_ / "missing" / "report.pdf", QSizeF(210, 297));
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 5), 0);
    EXPECT_EQ(callConfigDialog(5), 0);
    auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The configuration report could not be written or printed.");
    EXPECT_EQ(messages[0].modality, SystemDialogs::Modality::System);

    int asked = 0;
    TConfigDialog::choosePrinter = [&asked](QPrinter&, QWidget*) {
        ++asked;
        return false;
    };
    EXPECT_EQ(callConfigDialog(5), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
}

// A printout made from the open dialog shows what the dialog shows: the values changed there,
// marked as not yet stored; the unchanged ones without a mark.
TEST_F(ConfigViewerTest, PrintFromTheDialogShowsItsChangedValuesMarked) {
    const fs::path pdf = dir_ / "dialog.pdf";
    PrintTo(pdf, QSizeF(210, 297));
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    WhenIdle([this] {
        auto forms = TopLevels<TConfigDialog>();
        ASSERT_EQ(forms.size(), 1u);
        // What the change box leaves behind: the value in the dialog's data set.
        ASSERT_TRUE(manager_->SetParameter("NSK-DATA.OUTPUT_RESOLUTION", "4",
                                           VqCfgConfigManager::TemporaryDataId()));
        forms[0]->print_button_->click();
        // Cancel asks before the change is thrown away.
        dialogs_->QueueAnswer(SystemDialogs::Answer::Yes);
        forms[0]->cancel_button_->click();
    });
    EXPECT_EQ(callConfigDialog(0), 0);
    ASSERT_TRUE(fs::exists(pdf));
    std::string text;
    for (int page = 1; page <= PageCount(pdf); ++page) text += PageText(pdf, page);
    // Compared without blanks: a long line continues on the next one.
    const std::string printed = WithoutBlanks(text);
    EXPECT_NE(
        printed.find("Measurementoutputresolution:4x0.36\u00b0(1.44\u00b0)[changed,notyetstored]"),
        std::string::npos)
        << text;
    // An unchanged value carries no mark.
    EXPECT_NE(printed.find("Measurementoutputstartangle:0(-5.04\u00b0)Measurementoutputstopangle"),
              std::string::npos)
        << text;
}

TEST_F(ConfigViewerTest, SavedReportMatchesItsGoldenFile) {
    // With the value hooks of the exports: dates, switching words, scaled and offset values.
    ASSERT_TRUE(
        manager_->SetParameter("SK-DATA.PSF_WA_TIME", "255", VqCfgConfigManager::ActualDataId()));
    const fs::path saved = dir_ / "report.txt";
    dialogs_->QueueFile(saved.string());
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    WhenIdle([] {
        auto forms = TopLevels<TConfigDialog>();
        ASSERT_EQ(forms.size(), 1u);
        forms[0]->save_button_->click();
        forms[0]->cancel_button_->click();
    });
    EXPECT_EQ(callConfigDialog(0), 0);

    const auto files = dialogs_->Files();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].kind, SystemDialogs::FileRequest::Kind::Save);
    EXPECT_TRUE(files[0].confirmOverwrite);
    // Never the program's folder, which an installation keeps read-only.
    EXPECT_EQ(files[0].initialDirectory, SystemDialogs::SaveStartFolder(""));
    EXPECT_NE(files[0].initialDirectory, Startup::ProgramDirectory().string());
    ASSERT_EQ(files[0].filters.size(), 1u);
    EXPECT_EQ(files[0].filters[0].pattern, "*.txt");
    EXPECT_TRUE(dialogs_->Messages().empty());

    const std::string report = cfgtest::ReadFile(saved);
    const fs::path golden = cfgtest::SourceDir() / "tests" / "dialogs" / "config_viewer_report.txt";
    if (std::getenv("VQ4_UPDATE_GOLDEN")) cfgtest::WriteFile(golden, report);
    EXPECT_EQ(report, cfgtest::ReadFile(golden));
    EXPECT_NE(report.find("manual restart"), std::string::npos);
    EXPECT_NE(report.find("29.02.2004 10:05"), std::string::npos);
}

TEST_F(ConfigViewerTest, UnwritableFileIsReportedAndCancelledChoiceDoesNothing) {
    dialogs_->QueueFile((dir_ / "missing" / "report.txt").string());
    dialogs_->QueueFile(std::nullopt);
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    WhenIdle([] {
        auto forms = TopLevels<TConfigDialog>();
        ASSERT_EQ(forms.size(), 1u);
        forms[0]->save_button_->click();
        forms[0]->save_button_->click();
        forms[0]->cancel_button_->click();
    });
    EXPECT_EQ(callConfigDialog(0), 0);
    const auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The configuration report could not be written or printed.");
    EXPECT_EQ(messages[0].caption, "Error");
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Error);
}

TEST_F(ConfigViewerTest, HooksStayAfterDoneAndAnswerOnlyTypeOffline) {
    std::ostringstream before;
    manager_->WriteConfigReport(before);
    EXPECT_EQ(before.str().find("29.02.2004 10:05"), std::string::npos);
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    ASSERT_EQ(doneConfigDialogDLL(), 0);
    std::ostringstream after;
    manager_->WriteConfigReport(after);
    EXPECT_NE(after.str().find("29.02.2004 10:05"), std::string::npos);
    // No scanner connected: no serial number or firmware line.
    EXPECT_EQ(after.str().find("Serial number of the scanner"), std::string::npos);
}

TEST_F(ConfigViewerTest, CancelGivesTheStatusModelTheActualApplicationAgain) {
    world_.status.SetApplication("32");
    ASSERT_EQ(world_.status.GetApplicationPSFLimit(), 2800);
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    WhenIdle([] { TopLevels<TConfigDialog>().at(0)->cancel_button_->click(); });
    EXPECT_EQ(callConfigDialog(0), 0);
    // Application 1 of the actual configuration has no distance limit.
    EXPECT_EQ(world_.status.GetApplicationPSFLimit(), 0);
}

// The report's device data come from the connected scanner: serial number, firmware and the
// dust tolerance zones read at the moment of the report.
class ConfigReportOnScannerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
        VqCfgConfigManager::SetReportEnvironment(&FixedTime, &FixedUser);
        ASSERT_EQ(rig_.Start(), "");
        rig_.Scanner().SetImage(cfgtest::PlausibleImage());
        rig_.Diagnosis().SetItemText(3, "SN-4711");
        rig_.Diagnosis().SetItemText(7, "V5.4");
        // Two zones: up to 1000 mm with 100 / 60 mm, then up to 3000 mm with 200 / 90 mm
        // (the scanner sends the tolerance without dust first).
        rig_.Diagnosis().SetItem(29, {0x00, 0x02, 0x03, 0xE8, 0x00, 0x3C, 0x00, 0x64, 0x0B, 0xB8,
                                      0x00, 0x5A, 0x00, 0xC8});
        ASSERT_EQ(initVqCfgManagerDLL(cfgtest::ShippedLayout().c_str(), nullptr, 3), 0);
        ASSERT_EQ(vqCfgLoad(), 0);
    }
    void TearDown() override {
        doneConfigDialogDLL();
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        VqCfgConfigManager::SetReportEnvironment(nullptr, nullptr);
    }

    std::string Report() {
        auto manager = MscSingleInstance<VqCfgConfigManager>::GetUser();
        std::ostringstream os;
        manager->WriteConfigReport(os);
        return os.str();
    }

    cfgtest::FastTiming timing_;
    cfgtest::World world_{6};
    cfgtest::LinkRig rig_;
    std::unique_ptr<dialogs_test::ScopedLanguage> language_;
    DgnVQ4Diagnosis diagnosis_;
    DgnVQ4Manager diagnosisManager_;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs_{dialogs_};
};

TEST_F(ConfigReportOnScannerTest, DeviceDataAndDustZonesComeFromTheScanner) {
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    const std::string report = Report();
    EXPECT_NE(report.find("Serial number of the scanner  : SN-4711"), std::string::npos) << report;
    EXPECT_NE(report.find("V5.4"), std::string::npos) << report;
    EXPECT_NE(report.find("0..1000 mm: 100 mm; 1001..3000 mm: 200 mm\n"), std::string::npos)
        << report;
    // A changed zone list is read again for the next report.
    rig_.Diagnosis().SetItem(29, {0x00, 0x01, 0x07, 0xD0, 0x00, 0x28, 0x00, 0x50});
    EXPECT_NE(Report().find("Dust tolerance zones          : 0..2000 mm: 80 mm\n"),
              std::string::npos);
}

// A read that fails while the scanner is connected leaves its line out of the report and says
// why in the log.
TEST_F(ConfigReportOnScannerTest, AFailedReadOfTheScannerIsLoggedWithItsReason) {
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    const fs::path log = MscLogDirectory::Path() / "exception.log";
    fs::remove(log);
    rig_.Diagnosis().SetNoAnswer(0x40, true);
    const std::string report = Report();
    EXPECT_EQ(report.find("Serial number of the scanner"), std::string::npos) << report;
    std::ifstream in(log);
    const std::string logged((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(logged.find("serial_number"), std::string::npos) << logged;
    EXPECT_NE(logged.find("version"), std::string::npos) << logged;
}

// The printed legend of the dust marks keeps each mark with its meaning on a line of its own.
TEST_F(ConfigReportOnScannerTest, ThePrintedDustLegendGivesEachMarkALine) {
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    const std::string report = Report();
    auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
    VqCfgConfigViewer viewer(user.Get(), nullptr, nullptr, ConfigModePrint);
    const fs::path pdf = cfgtest::FreshDir("legend") / "report.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    viewer.PrintReport(report, printer);
    std::vector<std::string> lines;
    for (int p = 1; p <= PageCount(pdf); ++p)
        for (const std::string& l : Lines(PageText(pdf, p))) lines.push_back(Trim(l));
    for (const char* mark : {"dust_hint_1", "dust_hint_2"}) {
        const std::string legend = LangReader::GetText("vqstatusinfodialog", mark);
        EXPECT_NE(std::find(lines.begin(), lines.end(), legend), lines.end()) << legend << "\n"
                                                                              << report;
    }
}

// At level 2 a non-safety value changed in the tree goes to the scanner with the next store.
TEST_F(ConfigReportOnScannerTest, ChangeAcceptedInTheTreeIsStoredToTheScanner) {
    world_.control.SetCurrentLevel(2);
    ASSERT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    WhenIdle([] {
        TConfigDialog& f = *TopLevels<TConfigDialog>().at(0);
        const auto find = [](QTreeWidget* tree, const std::string& path) -> QTreeWidgetItem* {
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                if (auto* p = TConfigDialog::ParameterOf(*it); p && p->GetPathName() == path)
                    return *it;
            return nullptr;
        };
        QTreeWidgetItem* group = find(f.tree_view_, "NSK-DATA");
        ASSERT_NE(group, nullptr);
        QTest::mouseClick(f.tree_view_->viewport(), Qt::LeftButton, {},
                          f.tree_view_->visualItemRect(group).center());
        QTreeWidgetItem* row = find(f.list_view_, "NSK-DATA.OUTPUT_START");
        ASSERT_NE(row, nullptr);
        const QPoint at = f.list_view_->visualItemRect(row).center();
        QTest::mouseClick(f.list_view_->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.list_view_->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(f.edit_change_->isVisible());
        f.edit_change_->clear();
        QTest::keyClicks(f.edit_change_, "100");
        QTest::keyClick(f.edit_change_, Qt::Key_Return);
        f.ok_button_->click();
    });
    EXPECT_EQ(callConfigDialog(0), 0);
    int result = 0;
    EXPECT_EQ(getConfigDialogReturn(&result, 0), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(vqCfgDataNotInDevice(), 1);
    // The emulator renews its image checksum only for protected writes; a scanner does it
    // for every write, which the reload after this non-safety store relies on.
    cfgtest::LinkRig* rig = &rig_;
    rig->Emulator().SetHandler(0x12, [rig](const vq4emu::Request&, vq4emu::Responder&) {
        cfgtest::Bytes image = rig->Scanner().Image();
        cfgtest::MakeConsistent(image);
        rig->Scanner().SetImage(image);
    });
    EXPECT_EQ(vqCfgStore(), 0);
    ASSERT_TRUE(rig_.Emulator().WaitIdle());
    const auto image = rig_.Scanner().Image();
    EXPECT_EQ(image[0x060] | (image[0x061] << 8), 100);
    EXPECT_EQ(vqCfgDataNotInDevice(), 0);
}

}  // namespace
