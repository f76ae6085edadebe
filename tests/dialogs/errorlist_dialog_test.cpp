// The scanner's error list window: the list and its total as the scanner reports them, the
// rights that open reading and clearing, the saved report, and the printed pages.
#include <QImage>
#include <QPrinter>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <regex>

#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/diagnosis/vclerrorlistdialog.h"
#include "dialogs/diagnosis/vclerrorlistviewer.h"
#include "dialogs/system/vclprintlogo.h"
#include "foundation/lang_reader.h"
#include "foundation/startup.h"
#include "support/pdf_text.h"
#include "vq4/athdllinterface.h"
#include "vq4/errinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/vclerrorlist_itf.h"

using namespace diagtest;
namespace fs = std::filesystem;
using vq4test::RunTool;
using vq4test::WithoutBlanks;

namespace {

// Prints through the window's print button into a PDF file.
void PrintToPdf(const fs::path& pdf) {
    VclDiagnosisReport::choosePrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
}

QStringList MemoLines(const TErrorListDialog& d) {
    return d.error_list_->toPlainText().split('\n', Qt::SkipEmptyParts);
}

// The timer has moved the waiting batch into the memo.
bool Shown(TErrorListDialog& d, int lines) {
    return dialogs_test::WaitFor([&] { return MemoLines(d).size() == lines; });
}

std::string Text(const char* section, const char* id) {
    return LangReader::GetText(section, id);
}

class ScannerErrorListTest : public ScannerRigTest {
  protected:
    void SetUp() override {
        ScannerRigTest::SetUp();
        if (HasFatalFailure()) return;
        scanner_->SetItemText(3, "SN-0042");
        scanner_->SetItemText(7, "V7.2");
        // Three records of a total of twelve: the scanner sends its eight record slots, the
        // ones without an error zero-filled.
        scanner_->SetErrorList({{1, 7, 1, 0}, {3, 0, 2, 0}, {2, 1, 4, 0}}, 12);
    }
    void TearDown() override {
        EXPECT_EQ(doneErrorListDialogDLL(), 0);
        VclDiagnosisReport::choosePrinter = savedChooser_;
        ScannerRigTest::TearDown();
    }
    // Opens the window, runs action inside it and closes it.
    void InWindow(const std::function<void(TErrorListDialog&)>& action) {
        bool ran = false;
        WhenShown<TErrorListDialog>([&](TErrorListDialog& d) {
            action(d);
            QTest::mouseClick(d.close_button_, Qt::LeftButton);
            ran = true;
        });
        EXPECT_EQ(callErrorListDialog(), 0);
        EXPECT_TRUE(ran);
    }

    std::function<bool(QPrinter&, QWidget*)> savedChooser_ = VclDiagnosisReport::choosePrinter;
};

TEST_F(ScannerErrorListTest, TheListItsTotalTheReportAndThePrintout) {
    EnterLevel(2);
    ASSERT_EQ(initErrorListDialogDLL(), 0);
    const fs::path folder = dialogs_test::FreshDir("reports");
    const fs::path pdf = folder / "errors.pdf";
    PrintToPdf(pdf);
    dialogs_->QueueFile((folder / "errors.txt").string());
    QStringList lines;
    InWindow([&](TErrorListDialog& d) {
        ASSERT_TRUE(Shown(d, 8)) << d.error_list_->toPlainText().toStdString();
        lines = MemoLines(d);
        EXPECT_EQ(d.number_edit_->text(), "12");
        EXPECT_FALSE(d.delete_panel_->isVisible());
        EXPECT_TRUE(d.reload_button_->isEnabled());
        Screenshot(d, "error_list_en.png");
        QTest::mouseClick(d.save_button_, Qt::LeftButton);
        QTest::mouseClick(d.print_button_, Qt::LeftButton);
    });
    ASSERT_EQ(lines.size(), 8);
    EXPECT_TRUE(lines[0].startsWith("1. ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[7].startsWith("8. ")) << lines[7].toStdString();
    // The one box names the file printed into.
    const auto told = dialogs_->Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "The printout was saved as a PDF file:\n" + pdf.string());

    // The report, its date aside, is the golden file.
    auto report = ReadLines(folder / "errors.txt");
    ASSERT_GE(report.size(), 3u);
    const std::regex date("Date: \\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d");
    EXPECT_TRUE(std::regex_match(report[2], date)) << report[2];
    report[2] = "Date: <date>";
    const fs::path golden = fs::path(std::getenv("VQ4_SOURCE_DIR")) / "tests" / "dialogs" /
                            "errorlist_report_golden.txt";
    EXPECT_EQ(report, ReadLines(golden));
    char buffer[260] = "";
    ASSERT_EQ(pcCfgReadStrParameter("last_vq4error_path", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), folder.string() + "/");

    // The printout holds the same lines, the head's labels and values in the record's columns.
    ASSERT_TRUE(fs::exists(pdf));
    if (const char* shots = std::getenv("DIAG_SCREENSHOTS"))
        fs::copy_file(pdf, fs::path(shots) / "error_list_en.pdf",
                      fs::copy_options::overwrite_existing);
    const std::string text = WithoutBlanks(RunTool("pdftotext -layout '" + pdf.string() + "' -"));
    for (size_t i = 0; i < report.size(); ++i) {
        if (i == 2) continue;
        std::string line = report[i];
        const size_t colon = line.find(": ");
        if (i < 5 && colon != std::string::npos) line.erase(colon, 1);
        EXPECT_NE(text.find(WithoutBlanks(line)), std::string::npos) << report[i];
    }
}

TEST_F(ScannerErrorListTest, TheMakerClearsTheListAndAnEmptyListSaysSo) {
    EnterLevel(5);
    ASSERT_EQ(initErrorListDialogDLL(), 0);
    const fs::path file = dialogs_test::FreshDir("reports") / "empty.txt";
    dialogs_->QueueFile(file.string());
    dialogs_->QueueAnswer(SystemDialogs::Answer::Yes);
    InWindow([&](TErrorListDialog& d) {
        ASSERT_TRUE(Shown(d, 8));
        ASSERT_TRUE(d.delete_panel_->isVisible());
        ASSERT_TRUE(d.delete_button_->isEnabled());
        QTest::mouseClick(d.delete_button_, Qt::LeftButton);
        EXPECT_TRUE(Shown(d, 1));
        EXPECT_EQ(d.error_list_->toPlainText().toStdString(),
                  Text("VQ4_ERROR_MESSAGES", "NO_ERROR"));
        EXPECT_EQ(d.number_edit_->text(), "0");
        QTest::mouseClick(d.save_button_, Qt::LeftButton);
    });
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->ErrorListClears(), 1);
    // Only the question before the clearing.
    ASSERT_EQ(dialogs_->Messages().size(), 1u);
    EXPECT_EQ(dialogs_->Messages()[0].text, Text("ERROR_LIST_DIALOG", "ask_delete_list"));
    // Serial number, software version, date, empty, total, empty: no entry follows.
    const auto report = ReadLines(file);
    ASSERT_EQ(report.size(), 6u);
    EXPECT_EQ(report[4], "Number of errors: 0");
}

// Return closes the window and leaves the scanner's list alone: its only record of its faults.
// Delete asks first, with No preselected, and clears only on Yes.
TEST_F(ScannerErrorListTest, ReturnClosesAndDeleteClearsOnlyAfterTheQuestion) {
    EnterLevel(5);
    ASSERT_EQ(initErrorListDialogDLL(), 0);
    bool closed = false;
    WhenShown<TErrorListDialog>([&](TErrorListDialog& d) {
        ASSERT_TRUE(Shown(d, 8));
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d, vq4test::kWaitMs));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &d, Qt::Key_Return);
        closed = !d.isVisible();
        if (!closed) QTest::mouseClick(d.close_button_, Qt::LeftButton);
    });
    EXPECT_EQ(callErrorListDialog(), 0);
    EXPECT_TRUE(closed) << "Return left the window open";
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->ErrorListClears(), 0);
    EXPECT_TRUE(dialogs_->Messages().empty());

    // No (the preselected answer), then Yes.
    dialogs_->QueueAnswer(SystemDialogs::Answer::No);
    dialogs_->QueueAnswer(SystemDialogs::Answer::Yes);
    InWindow([&](TErrorListDialog& d) {
        ASSERT_TRUE(Shown(d, 8));
        QTest::mouseClick(d.delete_button_, Qt::LeftButton);
        ASSERT_TRUE(emu_->WaitIdle());
        EXPECT_EQ(scanner_->ErrorListClears(), 0);
        EXPECT_EQ(MemoLines(d).size(), 8);
        QTest::mouseClick(d.delete_button_, Qt::LeftButton);
        EXPECT_TRUE(Shown(d, 1));
    });
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->ErrorListClears(), 1);
    const auto asked = dialogs_->Messages();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& m : asked) {
        EXPECT_EQ(m.text, Text("ERROR_LIST_DIALOG", "ask_delete_list"));
        EXPECT_EQ(m.caption, LangReader::GetDescription("ERROR_LIST_DIALOG", "ask_delete_list"));
        EXPECT_FALSE(m.caption.empty());
        EXPECT_EQ(m.buttons, SystemDialogs::Buttons::YesNo);
        EXPECT_EQ(m.icon, SystemDialogs::Icon::Question);
        EXPECT_EQ(SystemDialogs::DefaultAnswer(m), SystemDialogs::Answer::No);
    }
}

// A printed record says what it is, of which scanner, when and at which level; an empty list
// says that the scanner reports no error.
TEST_F(ScannerErrorListTest, APrintedRecordCarriesItsHeaderAndAnEmptyListSaysSo) {
    scanner_->SetItemText(1, "VQ4-R");
    EnterLevel(5);
    ASSERT_EQ(initErrorListDialogDLL(), 0);
    const fs::path pdf = dialogs_test::FreshDir("reports") / "empty.pdf";
    PrintToPdf(pdf);
    dialogs_->QueueAnswer(SystemDialogs::Answer::Yes);
    InWindow([&](TErrorListDialog& d) {
        ASSERT_TRUE(Shown(d, 8));
        QTest::mouseClick(d.delete_button_, Qt::LeftButton);
        ASSERT_TRUE(Shown(d, 1));
        QTest::mouseClick(d.print_button_, Qt::LeftButton);
    });
    // The question before the clearing, then the box naming the file printed into.
    const auto told = dialogs_->Messages();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].text, "The printout was saved as a PDF file:\n" + pdf.string());
    ExpectRecordHeader(pdf, "Error list of the scanner", "VQ4-R", "SN-0042");
    // The total in the record's one column, then what the empty list says.
    std::vector<PrintedRow> rows = RecordHead("VQ4-R", "SN-0042");
    rows.push_back({"Number of errors", "0"});
    ExpectOneColumn(pdf, rows);
    const std::string text = RunTool("pdftotext -layout '" + pdf.string() + "' -");
    EXPECT_NE(WithoutBlanks(text).find("Thescannerreportsnoerror."), std::string::npos) << text;
    // The logo beside the program heads the page, wherever the program was started.
    ASSERT_FALSE(fs::exists("flogo.bmp"));
    const QImage logo(QString::fromStdString((Startup::ProgramDirectory() / "flogo.bmp").string()));
    ASSERT_FALSE(logo.isNull()) << "the build puts the logo beside the program";
    EXPECT_TRUE(vq4test::PdfHasImage(pdf, logo.width(), logo.height()));
}

TEST_F(ScannerErrorListTest, RefusalsAndScannerFailuresLeaveTheDisplayAsItWas) {
    // Without the read right nothing is read and the reading controls are dimmed.
    {
        ASSERT_EQ(athGetCurrentLevel(), 0);
        const size_t before = scanner_->Reads().size();
        ASSERT_EQ(initErrorListDialogDLL(), 0);
        InWindow([&](TErrorListDialog& d) {
            EXPECT_FALSE(d.reload_button_->isEnabled());
            EXPECT_FALSE(d.number_edit_->isEnabled());
            EXPECT_FALSE(d.number_label_->isEnabled());
            EXPECT_TRUE(d.number_edit_->text().isEmpty());
            EXPECT_TRUE(d.error_list_->toPlainText().isEmpty());
        });
        EXPECT_EQ(doneErrorListDialogDLL(), 0);
        ASSERT_TRUE(emu_->WaitIdle());
        EXPECT_EQ(scanner_->Reads().size(), before);
    }
    EnterLevel(2);
    ASSERT_EQ(initErrorListDialogDLL(), 0);
    InWindow([&](TErrorListDialog& d) {
        ASSERT_TRUE(Shown(d, 8));
        // Clearing is the maker's: refused where it runs, not only by the hidden button.
        d.viewer_->DeleteErrorList();
        // A list the scanner does not send is reported; the display keeps the last one.
        scanner_->SetNoAnswer(0x50, true);
        scanner_->SetNoAnswer(0x55, true);
        dgnTiming().errorListWaitMs = 300;
        QTest::mouseClick(d.reload_button_, Qt::LeftButton);
        EXPECT_EQ(MemoLines(d).size(), 8);
        EXPECT_EQ(d.number_edit_->text(), "12");
    });
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->ErrorListClears(), 0);
    const auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, Text("ERROR_LIST_DIALOG", "msg_error_delete_list"));
    EXPECT_EQ(messages[1].text, Text("ERROR_LIST_DIALOG", "msg_error_list_entries"));
    for (const auto& m : messages) EXPECT_EQ(m.icon, SystemDialogs::Icon::Error);
}

TEST(ScannerErrorListInterfaceTest, CallsBeforeInitAreRefusedAndDoneWithoutInitDoesNothing) {
    EXPECT_EQ(callErrorListDialog(), -2);
    EXPECT_EQ(doneErrorListDialogDLL(), 0);
}

// Printing without a scanner: entries wider than the line are wrapped and pages are started as
// they fill, with every character printed once and no page without text; the logo is optional.
TEST(ScannerErrorListPrintTest, LongEntriesWrapAndFillSeveralPagesWithoutLosingACharacter) {
    std::string message;
    for (int i = 0; i < 400; ++i) message += "w" + std::to_string(1000 + i);
    dialogs_test::ScopedLanguage language(
        "{ \"VQ4_ERROR_MESSAGES\" \"m\"\n  \"vq4_error_default\" \"" + message + "\" \"\" 0\n}\n");
    auto dialogs = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider(dialogs);
    DgnVQ4ErrorList list;
    list.Create(DgnVQ4ErrorList::kMaxEntries, 30);
    for (uint16_t i = 0; i < DgnVQ4ErrorList::kMaxEntries; ++i) list.At(i).Set(9, i, i, 0);
    // The error texts of the scanner's messages come with the error handler.
    ASSERT_EQ(
        initErrHandlerDLL(
            "error.log",
            (std::string(std::getenv("VQ4_CONFIG_FILES")) + "/vq4error_list.cfg").c_str(), nullptr),
        0);
    VqDgnVQ4ErrorListViewer viewer(&list);
    std::string expected;
    for (uint16_t i = 0; i < DgnVQ4ErrorList::kMaxEntries; ++i)
        expected += std::to_string(i + 1) + ". " + list.At(i).GetText();
    const fs::path folder = dialogs_test::FreshDir("print");
    const auto savedLogo = VclPrintLogo::file;
    for (bool logo : {false, true}) {
        SCOPED_TRACE(logo ? "with logo" : "without logo");
        const fs::path picturePath = folder / (logo ? "flogo.bmp" : "missing.bmp");
        VclPrintLogo::file = [picturePath] { return picturePath; };
        if (logo) {
            QImage picture(200, 60, QImage::Format_RGB32);
            picture.fill(Qt::darkBlue);
            ASSERT_TRUE(picture.save(QString::fromStdString(picturePath.string())));
        }
        const fs::path pdf = folder / (logo ? "logo.pdf" : "plain.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        viewer.PrintErrorList(printer);
        EXPECT_TRUE(dialogs->Messages().empty());
        EXPECT_EQ(vq4test::PdfHasImage(pdf, 200, 60), logo);
        const std::string text = RunTool("pdftotext '" + pdf.string() + "' -");
        std::vector<std::string> pages;
        for (size_t start = 0, end; (end = text.find('\f', start)) != std::string::npos;
             start = end + 1)
            pages.push_back(text.substr(start, end - start));
        EXPECT_GT(pages.size(), 2u);
        for (size_t p = 0; p < pages.size(); ++p)
            EXPECT_FALSE(WithoutBlanks(pages[p]).empty()) << "page " << p + 1 << " has no text";
        // A word longer than a line is broken with a hyphen, as in every printout.
        std::string all = WithoutBlanks(text);
        all.erase(std::remove(all.begin(), all.end(), '-'), all.end());
        // The entries follow the total.
        const std::string total = "ERRORNUMBER30";
        const size_t first = all.find(total);
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(all.substr(first + total.size()), WithoutBlanks(expected));
    }
    VclPrintLogo::file = savedLogo;
    EXPECT_EQ(doneErrHandlerDLL(), 0);
}

}  // namespace

namespace {

// The timer shows the newest batch: one that arrives while another waits replaces it.
TEST(ScannerErrorListBatchTest, ANewerBatchReplacesAWaitingOne) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    TErrorListDialog d(nullptr, nullptr);
    d.SetErrorLines({"1. old"});
    d.SetErrorLines({"1. new", "2. newer"});
    ASSERT_TRUE(dialogs_test::WaitFor([&] { return !d.error_list_->toPlainText().isEmpty(); }));
    EXPECT_EQ(d.error_list_->toPlainText(), "1. new\n2. newer");
    // An empty batch says that the scanner reports no error.
    d.SetErrorLines({});
    ASSERT_TRUE(dialogs_test::WaitFor([&] { return MemoLines(d).size() == 1; }));
    EXPECT_EQ(d.error_list_->toPlainText().toStdString(), Text("VQ4_ERROR_MESSAGES", "NO_ERROR"));
}

}  // namespace
