// The diagnosis values window: what each level sees, the values as the scanner answers them,
// the saved report and its folder, and the refusals.
#include <QPrinter>
#include <QTest>
#include <fstream>
#include <regex>

#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vcldiagnosisdialog.h"
#include "dialogs/diagnosis/vcldiagnosisreport.h"
#include "dialogs/diagnosis/vcldiagnosisviewer.h"
#include "dialogs/system/vclprogressviewer.h"
#include "emulator/scanner_emulator.h"
#include "foundation/lang_reader.h"
#include "support/pdf_text.h"
#include "vq4/athdllinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/vcldiagnosis_itf.h"
#include "vq4/vclprogress_itf.h"

using namespace diagtest;
namespace fs = std::filesystem;

namespace {

std::vector<TDiagnosisDialog::Row> Rows(const TDiagnosisDialog& d) {
    std::vector<TDiagnosisDialog::Row> rows;
    for (int i = 0; i < d.list_view_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = d.list_view_->topLevelItem(i);
        rows.emplace_back(item->text(0).toStdString(), item->text(1).toStdString());
    }
    return rows;
}

std::string LastPath() {
    char buffer[260] = "";
    EXPECT_EQ(pcCfgReadStrParameter("last_diagnosis_path", buffer, sizeof buffer), 0);
    return buffer;
}

fs::path SourceFile(const std::string& name) {
    return fs::path(std::getenv("VQ4_SOURCE_DIR")) / "tests" / "dialogs" / name;
}

class DiagnosisDialogTest : public ScannerRigTest {
  protected:
    void SetUp() override {
        ScannerRigTest::SetUp();
        if (HasFatalFailure()) return;
        scanner_->SetItemText(1, "VQ4-R");
        scanner_->SetItemText(2, "long range");
        // A serial number field filled up after its zero byte.
        scanner_->SetItem(3, {'S', 'N', '-', '0', '0', '4', '2', 0, 'X', 'Y'});
        scanner_->SetItemText(4, "made for the test");
        scanner_->SetItemText(7, "V7.2");
        scanner_->SetItem(8, {0x00, 0x00});
    }
    void TearDown() override {
        EXPECT_EQ(doneDiagnosisDialogDLL(), 0);
        ScannerRigTest::TearDown();
    }
};

// The values print as a service record: its head, then every value with its name.
TEST_F(DiagnosisDialogTest, ThePrintedValuesCarryTheRecordHeader) {
    EnterLevel(2);
    ASSERT_EQ(initDiagnosisDialogDLL(), 0);
    const fs::path pdf = dialogs_test::FreshDir("print") / "values.pdf";
    const auto savedChooser = VclDiagnosisReport::choosePrinter;
    VclDiagnosisReport::choosePrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    std::string title;
    std::vector<TDiagnosisDialog::Row> rows;
    bool checked = false;
    WhenShown<TDiagnosisDialog>([&](TDiagnosisDialog& d) {
        title = d.windowTitle().toStdString();
        rows = Rows(d);
        auto* print = d.findChild<QPushButton*>("print_button_");
        EXPECT_NE(print, nullptr) << "the window has no print button";
        if (print) {
            EXPECT_TRUE(print->isEnabled());
            QTest::mouseClick(print, Qt::LeftButton);
        }
        QTest::mouseClick(d.ok_button_, Qt::LeftButton);
        checked = true;
    });
    EXPECT_EQ(callDiagnosisDialog(), 0);
    VclDiagnosisReport::choosePrinter = savedChooser;
    ASSERT_TRUE(checked);
    // The one box names the file printed into.
    const auto told = dialogs_->Messages();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "The printout was saved as a PDF file:\n" + pdf.string());
    ExpectRecordHeader(pdf, title, "VQ4-R", "SN-0042");
    ASSERT_FALSE(rows.empty());
    std::vector<PrintedRow> printed = RecordHead("VQ4-R", "SN-0042");
    for (const auto& [name, value] : rows) printed.push_back({name, value});
    ExpectOneColumn(pdf, printed);
}

TEST_F(DiagnosisDialogTest, BelowTheMakerLevelsTheIdentityIsListedSavedAndItsFolderRemembered) {
    ASSERT_LT(athGetCurrentLevel(), 5);
    ASSERT_EQ(initDiagnosisDialogDLL(), 0);
    const size_t reads = scanner_->Reads().size();
    // A second init keeps the viewer and reads nothing.
    ASSERT_EQ(initDiagnosisDialogDLL(), 0);
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->Reads().size(), reads);

    const fs::path folder = dialogs_test::FreshDir("reports");
    const fs::path file = folder / "values.txt";
    dialogs_->QueueFile(file.string());
    bool checked = false;
    WhenShown<TDiagnosisDialog>([&](TDiagnosisDialog& d) {
        const std::vector<TDiagnosisDialog::Row> expected = {{"Software version", "V7.2"},
                                                             {"System name", "VQ4-R"},
                                                             {"System description", "long range"},
                                                             {"Serial number", "SN-0042"},
                                                             {"Access level in the scanner", "0"}};
        EXPECT_EQ(Rows(d), expected);
        EXPECT_FALSE(d.action_button_->isVisible());
        EXPECT_TRUE(d.save_button_->isEnabled());
        Screenshot(d, "diagnosis_values_en.png");
        QTest::mouseClick(d.save_button_, Qt::LeftButton);
        QTest::mouseClick(d.ok_button_, Qt::LeftButton);
        checked = true;
    });
    EXPECT_EQ(callDiagnosisDialog(), 0);
    ASSERT_TRUE(checked);
    EXPECT_EQ(ReadLines(file), ReadLines(SourceFile("diagnosis_report_golden.txt")));
    EXPECT_EQ(LastPath(), folder.string() + "/");
    const auto asked = dialogs_->Files();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].kind, SystemDialogs::FileRequest::Kind::Save);
    EXPECT_EQ(asked[0].defaultExtension, "txt");
    EXPECT_TRUE(asked[0].confirmOverwrite);
    // Nothing remembered yet: the user's documents folder.
    EXPECT_EQ(asked[0].initialDirectory, SystemDialogs::SaveStartFolder(""));
    EXPECT_TRUE(dialogs_->Messages().empty());

    // Closing emptied the list; a reload reads it again, and the next save starts in the
    // remembered folder.
    checked = false;
    WhenShown<TDiagnosisDialog>([&](TDiagnosisDialog& d) {
        EXPECT_TRUE(Rows(d).empty());
        QTest::mouseClick(d.reload_button_, Qt::LeftButton);
        EXPECT_EQ(Rows(d).size(), 5u);
        QTest::mouseClick(d.save_button_, Qt::LeftButton);  // cancelled
        QTest::keyClick(&d, Qt::Key_Escape);
        checked = true;
    });
    EXPECT_EQ(callDiagnosisDialog(), 0);
    ASSERT_TRUE(checked);
    ASSERT_EQ(dialogs_->Files().size(), 2u);
    EXPECT_EQ(dialogs_->Files()[1].initialDirectory, folder.string() + "/");
    EXPECT_EQ(LastPath(), folder.string() + "/");
}

TEST_F(DiagnosisDialogTest, AtTheMakerLevelEveryReadableValueIsReadInRegistrationOrder) {
    EnterLevel(5);
    const size_t before = scanner_->Reads().size();
    ASSERT_EQ(initDiagnosisDialogDLL(), 0);
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_GT(scanner_->Reads().size(), before + 5);
    bool checked = false;
    WhenShown<TDiagnosisDialog>([&](TDiagnosisDialog& d) {
        const auto rows = Rows(d);
        // The maker sees what the other levels do not, in the order the values are registered.
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(row.first);
        const auto at = [&](const std::string& name) {
            return std::find(names.begin(), names.end(), name) - names.begin();
        };
        ASSERT_LT(at("Production comment"), long(names.size()));
        EXPECT_EQ(rows[at("Production comment")].second, "made for the test");
        EXPECT_LT(at("Serial number"), at("Production comment"));
        EXPECT_LT(at("Production comment"), at("Access level in the scanner"));
        EXPECT_EQ(rows[at("Access level in the scanner")].second, "0");
        EXPECT_TRUE(d.action_button_->isVisible());
        Screenshot(d, "diagnosis_values_maker_en.png");
        d.ok_button_->click();
        checked = true;
    });
    EXPECT_EQ(callDiagnosisDialog(), 0);
    EXPECT_TRUE(checked);
}

// Prints what the diagnosis values window lists into a PDF file and hands back the rows.
std::vector<TDiagnosisDialog::Row> PrintValues(const fs::path& pdf) {
    const auto savedChooser = VclDiagnosisReport::choosePrinter;
    VclDiagnosisReport::choosePrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    std::vector<TDiagnosisDialog::Row> rows;
    WhenShown<TDiagnosisDialog>([&](TDiagnosisDialog& d) {
        rows = Rows(d);
        QTest::mouseClick(d.print_button_, Qt::LeftButton);
        QTest::mouseClick(d.ok_button_, Qt::LeftButton);
    });
    EXPECT_EQ(callDiagnosisDialog(), 0);
    VclDiagnosisReport::choosePrinter = savedChooser;
    return rows;
}

// No word of the printout runs past the page frame.
void ExpectInsideTheFrame(const fs::path& pdf) {
    // A picture of the first page for a look by eye, when pictures are asked for.
    if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR")) {
        vq4test::RunTool("pdftoppm -r 60 -f 1 -l 1 -png '" + pdf.string() + "' '" +
                         (fs::path(dir) / pdf.stem()).string() + "'");
        fs::copy_file(pdf, fs::path(dir) / pdf.filename(), fs::copy_options::overwrite_existing);
    }
    const std::string box = vq4test::RunTool("pdftotext -bbox '" + pdf.string() + "' -");
    std::smatch page;
    ASSERT_TRUE(std::regex_search(box, page, std::regex("<page width=\"([0-9.]+)\"")))
        << "no page in " << pdf;
    const double frameRight = 0.98 * std::stod(page[1]);
    const auto words = vq4test::PdfWords(pdf);
    for (const vq4test::PdfWord& w : words)
        EXPECT_LE(w.xMax, frameRight) << "runs past the frame: " << w.text;
    EXPECT_GT(words.size(), 100u);
}

// At the maker's level every value is listed, the demo scanner's values, some of them longer
// than a printed line and some labels with a colon of their own. In both languages the printout
// keeps every word inside the frame and shows every value whole beside its label as the window
// does, as one table: the labels as they are, all values in one column on every page.
TEST_F(DiagnosisDialogTest, EveryPrintedValueStaysOnThePaperAndWhole) {
    const struct {
        const char* file;
        const char* pdf;
        const char* saved;
    } languages[] = {
        {"vq4language_english.cfg", "values_en.pdf", "The printout was saved as a PDF file:\n"},
        {"vq4language_german.cfg", "values_de.pdf",
         "Der Ausdruck wurde als PDF-Datei gespeichert:\n"},
    };
    vq4emu::DemoScanner::SetDiagnosisValues(*scanner_);
    EnterLevel(5);
    const fs::path dir = dialogs_test::FreshDir("print");
    for (const auto& language : languages) {
        SCOPED_TRACE(language.file);
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(language.file);
        dialogs_->Clear();
        ASSERT_EQ(initDiagnosisDialogDLL(), 0);
        const fs::path pdf = dir / language.pdf;
        const std::vector<TDiagnosisDialog::Row> rows = PrintValues(pdf);
        EXPECT_EQ(doneDiagnosisDialogDLL(), 0);
        ASSERT_EQ(rows.size(), 41u);
        ASSERT_EQ(dialogs_->Messages().size(), 1u);
        EXPECT_EQ(dialogs_->Messages()[0].text, language.saved + pdf.string());
        EXPECT_GT(vq4test::PageCount(pdf), 1) << "the column is seen across a page break";
        ExpectInsideTheFrame(pdf);
        std::vector<PrintedRow> printed = RecordHead("VQ4 demo", "DEMO-000042");
        for (const auto& [name, value] : rows) printed.push_back({name, value});
        ExpectOneColumn(pdf, printed);
    }
}

TEST(DiagnosisInterfaceTest, CallsBeforeInitAreRefusedAndDoneWithoutInitDoesNothing) {
    EXPECT_EQ(callDiagnosisDialog(), -2);
    EXPECT_EQ(doneDiagnosisDialogDLL(), 0);
    EXPECT_TRUE(dialogs_test::TopLevels<TDiagnosisDialog>().empty());
}

// The values as a manager of the test's own answers them, without the authority module: the
// maker's values are then not listed.
class DiagnosisValuesTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(
            initPcCfgManagerDLL(
                "VQ4-diagnosis-test",
                (std::string(std::getenv("VQ4_CONFIG_FILES")) + "/vq4_pccfglayout.cfg").c_str()),
            0);
    }
    void TearDown() override { EXPECT_EQ(donePcCfgManagerDLL(), 0); }

    dialogs_test::ScopedLanguage language_{
        "{ \"DIAGNOSIS\" \"d\"\n"
        "  \"softwareVersion\" \"Soft\" \"\" 0\n"
        "  \"systemName\" \"NameOfTen!\" \"\" 0\n"
        "  \"systemDescription\" \"Descrip\" \"\" 0\n"
        "  \"serialNumber\" \"Serial\" \"\" 0\n"
        "  \"productionComment\" \"Comment\" \"\" 0\n"
        "  \"currentAccessLevel\" \"Level\" \"\" 0\n}\n"};
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{dialogs_};
};

TEST_F(DiagnosisValuesTest, AnswersBecomeRowsErrorsAreShownAndEmptyAnswersLeftOut) {
    FakeDgnManager manager({{"softwareVersion", 16},
                            {"systemName", 1},
                            {"productionComment", 4},
                            {"systemDescription", 2},
                            {"serialNumber", 3},
                            {"currentAccessLevel", 8}});
    manager.reads[16] = {{'V', '1', 0, 'x'}, false};  // ends at its zero byte
    manager.reads[1] = {{}, true};                    // the read fails
    manager.reads[4] = {{'P'}, false};                // a maker's value
    manager.reads[2] = {{}, false};                   // answers nothing
    manager.reads[3] = {{'S', 'N'}, false};
    manager.reads[8] = {{'3'}, false};
    ASSERT_EQ(initDiagnosisDialogDLL(), 0);
    WhenShown<TDiagnosisDialog>([&](TDiagnosisDialog& d) {
        const std::vector<TDiagnosisDialog::Row> expected = {
            {"Soft", "V1"}, {"NameOfTen!", "-- error --"}, {"Serial", "SN"}, {"Level", "3"}};
        EXPECT_EQ(Rows(d), expected);
        d.ok_button_->click();
    });
    EXPECT_EQ(callDiagnosisDialog(), 0);
    // The maker's value was not even read.
    EXPECT_EQ(manager.readCount, 5);
    EXPECT_EQ(doneDiagnosisDialogDLL(), 0);
}

// A value wider than its column ends in "..." on the screen: the cell's tool tip holds it whole,
// as does the name's; a window made wide enough still tips every cell.
TEST_F(DiagnosisValuesTest, ACutCellShowsItsWholeTextAsItsTip) {
    FakeDgnManager manager({{"softwareVersion", 16}, {"systemName", 1}});
    const std::string longValue =
        "Calibration of the receiver channel 3 against the reference target, last run on the "
        "maker's bench with the temperature compensation switched on";
    manager.reads[16] = {{'V', '1'}, false};
    manager.reads[1] = {vq4emu::Bytes(longValue.begin(), longValue.end()), false};
    VqDgnDiagnosisViewer viewer(nullptr, nullptr);
    TDiagnosisDialog& d = *viewer.GetWindow();
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTreeWidget& list = *d.list_view_;
    ASSERT_EQ(list.topLevelItemCount(), 2);
    QTreeWidgetItem* cut = list.topLevelItem(1);
    ASSERT_LT(list.columnWidth(1), list.fontMetrics().horizontalAdvance(cut->text(1)))
        << "the value is meant to be wider than its column";
    for (int row = 0; row < list.topLevelItemCount(); ++row)
        for (int column = 0; column < 2; ++column) {
            const QTreeWidgetItem* item = list.topLevelItem(row);
            EXPECT_EQ(item->toolTip(column).toStdString(), item->text(column).toStdString())
                << row << "," << column;
        }
    EXPECT_EQ(cut->toolTip(1).toStdString(), longValue);
    d.hide();
}

TEST_F(DiagnosisValuesTest, AnOpenProgressWindowIsUsedAndLeftOpen) {
    FakeDgnManager manager({{"softwareVersion", 16}});
    manager.reads[16] = {{'V'}, false};
    VclProgressItf::openPauseMs = 0;
    // Without another one the load opens its own window and closes it again.
    { VqDgnDiagnosisViewer viewer(nullptr, nullptr); }
    EXPECT_FALSE(MscSingleInstance<VclProgressViewer>::Exists());
    // An enclosing operation's window stays open.
    ASSERT_EQ(initProgressDialogDLL("LOAD_DIAGNOSIS_FROM_VQ"), 0);
    {
        VqDgnDiagnosisViewer viewer(nullptr, nullptr);
        EXPECT_EQ(viewer.GetWindow()->GetRows().size(), 1u);
    }
    EXPECT_TRUE(MscSingleInstance<VclProgressViewer>::Exists());
    EXPECT_EQ(doneProgressDialogDLL(), 0);
}

TEST_F(DiagnosisValuesTest, TheReportAlignsTheValuesAndAFileThatCannotBeWrittenIsReported) {
    FakeDgnManager manager({{"softwareVersion", 16}, {"systemName", 1}, {"systemDescription", 2}});
    manager.reads[16] = {{'a'}, false};
    manager.reads[1] = {{'b', 'c'}, false};
    manager.reads[2] = {{'d'}, false};
    VqDgnDiagnosisViewer viewer(nullptr, nullptr);
    const fs::path folder = dialogs_test::FreshDir("out");
    struct Case {
        const char* name;
        fs::path file;
        std::vector<std::string> lines;  // empty with written false: no file
        bool written;
    };
    // Names of 4, 10 and 7 characters: the values start in column 13.
    const Case cases[] = {
        {"three rows",
         folder / "three.txt",
         {"Soft:       a", "NameOfTen!: bc", "Descrip:    d"},
         true},
        {"a folder that does not exist", folder / "missing" / "x.txt", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_->Clear();
        bool threw = false;
        try {
            viewer.StoreToFile(c.file.string());
        } catch (...) {
            threw = true;
        }
        EXPECT_EQ(threw, !c.written);
        if (c.written) { EXPECT_EQ(ReadLines(c.file), c.lines); }
        // The folder is remembered in either case.
        char buffer[260] = "";
        ASSERT_EQ(pcCfgReadStrParameter("last_diagnosis_path", buffer, sizeof buffer), 0);
        EXPECT_EQ(std::string(buffer), c.file.parent_path().string() + "/");
    }
    // Through the button, the failure is shown.
    dialogs_->QueueFile((folder / "missing" / "y.txt").string());
    viewer.GetWindow()->save_button_Click();
    const auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "msg_error_diag_store_to_file");
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Error);

    // An empty list writes an empty file.
    viewer.GetWindow()->SetRows({});
    viewer.StoreToFile((folder / "empty.txt").string());
    EXPECT_TRUE(fs::exists(folder / "empty.txt"));
    EXPECT_EQ(fs::file_size(folder / "empty.txt"), 0u);
}

}  // namespace
