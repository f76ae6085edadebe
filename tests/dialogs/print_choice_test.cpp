// Where a printout into a file goes: the print dialog of a printing window offers a file in a
// folder of the operator's, never the folder the program was started in, and a document printed
// into a PDF file is named to the operator afterwards. Shown through the print preview of the
// protective fields, whose print button asks the real print dialog.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/contour/vclprintpadialog.h"
#include "dialogs/system/vclqttranslation.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"
#include "vq4/pccfginterface.h"
#include "vq4/vclcontour_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

namespace fs = std::filesystem;

// The program started from a folder below the home folder, as from a desktop launcher or a
// terminal in a project folder: the folder Qt's dialog falls back to.
class ScopedWorkingDirectory {
  public:
    explicit ScopedWorkingDirectory(const fs::path& dir) : previous_(fs::current_path()) {
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~ScopedWorkingDirectory() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

fs::path Home() {
    return fs::path(std::getenv("HOME"));
}

class PrintChoiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
        const char* files = std::getenv("VQ4_CONFIG_FILES");
        ASSERT_NE(files, nullptr);
        // Settings of this test alone: no folder remembered yet.
        const std::string key = std::string("VQ4-print-choice-") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        ASSERT_EQ(
            initPcCfgManagerDLL(key.c_str(), (fs::path(files) / "vq4_pccfglayout.cfg").c_str()), 0);
        settingsOpen_ = true;
        manager_ = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
        manager_->Fill(0, cfgtest::PlausibleImage(2000));
        world_.status.SetConfigSourceFile();
        fs::remove_all(Home() / "Documents");
        started_.emplace(Home() / "projects" / "line 4");
    }
    void TearDown() override {
        TPrintPADialog::choosePrinter = savedChooser_;
        started_.reset();
        if (settingsOpen_) {
            EXPECT_EQ(donePcCfgManagerDLL(), 0);
        }
    }

    // Presses the preview's print button and hands the print dialog to act(), which closes it;
    // without act no print dialog is looked for.
    void PrintWith(const std::function<void(QPrintDialog&)>& act) {
        WhenIdle([act] {
            auto forms = TopLevels<TPrintPADialog>();
            if (forms.size() != 1) {
                ADD_FAILURE() << "the preview is not shown";
                return;
            }
            if (act)
                WhenIdle([act] {
                    QPrintDialog* dialog = nullptr;
                    for (auto* d : TopLevels<QPrintDialog>())
                        if (d->isVisible()) dialog = d;
                    if (!dialog) {
                        ADD_FAILURE() << "the print dialog is not shown";
                        return;
                    }
                    act(*dialog);
                    if (dialog->isVisible()) dialog->reject();
                });
            forms[0]->print_button_->click();
            forms[0]->cancel_button_->click();
        });
        EXPECT_EQ(showPrintPADialog(0), 0);
    }

    // The file the dialog offers, as the operator reads it in its output file field.
    static QLineEdit* FileField(QPrintDialog& dialog) {
        auto* field = dialog.findChild<QLineEdit*>("filename");
        EXPECT_NE(field, nullptr) << "the print dialog has no output file field";
        return field;
    }

    static void PressPrint(QPrintDialog& dialog) {
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        ASSERT_NE(buttons->button(QDialogButtonBox::Ok), nullptr);
        buttons->button(QDialogButtonBox::Ok)->click();
    }

    std::vector<SystemDialogs::MessageRequest> Told() const { return boxes_->Messages(); }

    cfgtest::World world_;
    std::unique_ptr<dialogs_test::ScopedLanguage> language_;
    std::unique_ptr<cfgtest::TestManager> manager_;
    std::shared_ptr<SystemDialogs::RecordingProvider> boxes_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{boxes_};
    std::optional<ScopedWorkingDirectory> started_;
    bool settingsOpen_ = false;
    std::function<bool(QPrinter&, QWidget*)> savedChooser_ = TPrintPADialog::choosePrinter;
};

}  // namespace

// First the documents folder (or the home folder without one), then the folder the operator
// last printed into while it exists; never the folder the program was started in. The file
// printed into is named in a box once it is written.
TEST_F(PrintChoiceTest, OffersTheOperatorsFolderAndNamesTheWrittenFile) {
    const fs::path documents = Home() / "Documents";
    const fs::path chosen = Home() / "reports" / "fields of line 4.pdf";
    fs::create_directories(chosen.parent_path());

    struct Case {
        const char* what;
        std::function<void()> before;
        fs::path offered;
    };
    const Case cases[] = {
        {"no documents folder", [] {}, Home() / "print.pdf"},
        {"a documents folder", [&] { fs::create_directories(documents); }, documents / "print.pdf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        std::string shown;
        PrintWith([&shown](QPrintDialog& d) {
            if (auto* field = FileField(d)) shown = field->text().toStdString();
        });
        EXPECT_EQ(shown, c.offered.string());
    }
    EXPECT_TRUE(Told().empty()) << "nothing was printed, nothing is told";

    // The operator types a file of his own and prints.
    PrintWith([&chosen](QPrintDialog& d) {
        if (auto* field = FileField(d)) field->setText(QString::fromStdString(chosen.string()));
        PressPrint(d);
    });
    ASSERT_TRUE(fs::is_regular_file(chosen));
    std::ifstream pdf(chosen, std::ios::binary);
    std::string head(5, '\0');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");
    const auto told = Told();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].text, "The printout was saved as a PDF file:\n" + chosen.string());
    EXPECT_EQ(told[0].caption, "Print");
    EXPECT_EQ(told[0].icon, SystemDialogs::Icon::Information);

    // The next printout starts in that folder; once the folder is gone, in the documents again.
    std::string shown;
    const auto look = [&shown](QPrintDialog& d) {
        if (auto* field = FileField(d)) shown = field->text().toStdString();
    };
    PrintWith(look);
    EXPECT_EQ(shown, (chosen.parent_path() / "print.pdf").string());
    fs::remove_all(chosen.parent_path());
    PrintWith(look);
    EXPECT_EQ(shown, (documents / "print.pdf").string());
    EXPECT_EQ(Told().size(), 1u);
}

// A printout into a file that cannot be written is not told as saved.
TEST_F(PrintChoiceTest, AFileThatCannotBeWrittenIsNotToldAsSaved) {
    // A folder where the file should be: no one can write it, whoever runs the test.
    const fs::path blocked = Home() / "fields.pdf";
    fs::create_directories(blocked);
    TPrintPADialog::choosePrinter = [&blocked](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(blocked.string()));
        return true;
    };
    // The preview's own box says that the page cannot be printed.
    QTimer closer;
    int failures = 0;
    QObject::connect(&closer, &QTimer::timeout, [&failures] {
        for (auto* box : TopLevels<QMessageBox>())
            if (box->isVisible() && box->objectName() == "print_message") {
                ++failures;
                box->accept();
            }
    });
    closer.start(20);
    PrintWith(nullptr);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(Told().empty()) << Told()[0].text;
}

// Pictures of the print dialog as it opens and of the box after a printout into a file, in
// both languages, into the folder VQ4_SCREENSHOT_DIR names (not a test: suites named
// ...Pictures are left out of the test run).
class PrintChoicePictures : public PrintChoiceTest {};

TEST_F(PrintChoicePictures, DialogAndBoxInBothLanguages) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    const QString out = QString::fromLocal8Bit(dir);
    fs::create_directories(Home() / "Documents");
    const char* configFiles = std::getenv("VQ4_CONFIG_FILES");
    for (const std::string lang : {"english", "german"}) {
        const std::string file = "vq4language_" + lang + ".cfg";
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(file);
        VclQtTranslation::Apply((fs::path(configFiles) / file).string());
        // The real boxes, each saved and closed as it comes up.
        SystemDialogs::ScopedProvider real(std::make_shared<VclSystemDialogs>());
        const auto grabber = dialogs_test::GrabMessageBoxes(out + "/print_told_" +
                                                            QString::fromStdString(lang) + ".png");
        PrintWith([&](QPrintDialog& d) {
            QApplication::processEvents();  // layout done before the picture
            d.grab().save(out + "/print_dialog_" + QString::fromStdString(lang) + ".png");
            PressPrint(d);
        });
    }
    VclQtTranslation::Apply((fs::path(configFiles) / "vq4language_english.cfg").string());
}
