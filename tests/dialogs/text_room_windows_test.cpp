// Every window of the library in both languages, at the smallest size it lets the operator make
// it, against the scanner emulator with a configuration read from it: no label, title, button,
// list cell or header is cut (text_room.h says how each is measured). A window that shows
// different texts in turn (tree groups, assistant pages, change box, progress actions) is looked
// at in each of them.
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "authority/ath_control.h"
#include "cfgmanager/cfg_test_util.h"
#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis_test_rig.h"
#include "dialogs/authority/vclauthoritydialog.h"
#include "dialogs/authority/vclpassworddialog.h"
#include "dialogs/authority/vclvq4setpwwithspw.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/configuration/vclconfigdialog.h"
#include "dialogs/configuration/vclconfigviewer.h"
#include "dialogs/configuration/vclpreselectofflinedialog.h"
#include "dialogs/configuration/vclvq4changedsfdialog.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/configuration/vclvq4sfselectdialog.h"
#include "dialogs/contour/vclcutcontourdialog.h"
#include "dialogs/contour/vcldefcontourdialog.h"
#include "dialogs/contour/vclprintpadialog.h"
#include "dialogs/contour/vclvq4teachindialog.h"
#include "dialogs/diagnosis/vcldiagnosisdialog.h"
#include "dialogs/diagnosis/vcldiagnosisviewer.h"
#include "dialogs/diagnosis/vclerrorlistdialog.h"
#include "dialogs/diagnosis/vclerrorlistviewer.h"
#include "dialogs/diagnosis/vclvq4diagnosisactiondialog.h"
#include "dialogs/diagnosis/vclvq4statusinfodialog.h"
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"
#include "dialogs/game/vclfallingblocksdialog.h"
#include "dialogs/system/vclerrorhandlerdialog.h"
#include "dialogs/system/vcllanguagedialog.h"
#include "dialogs/system/vclmessagedialog.h"
#include "dialogs/system/vclmessageviewer.h"
#include "dialogs/system/vclnotidenticdialog.h"
#include "dialogs/system/vclnotsaveddialog.h"
#include "dialogs/system/vclokcanceldialog.h"
#include "dialogs/system/vclpcconfigdialog.h"
#include "dialogs/system/vclprogressdialog.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs/system/vcltabledialog.h"
#include "dialogs/system/vcltext.h"
#include "dialogs/system/vclversiondialog.h"
#include "emulator/config_handler.h"
#include "foundation/ex_base.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "text_room.h"
#include "vq4/dgninterface.h"
#include "vq4/vclerrorlist_itf.h"
#include "vq4/vqcfginterface.h"

using namespace diagtest;

namespace {

// The smallest size the window lets the operator make it: its minimum, and what its layout
// needs. A window that sets no lower bound is looked at in the size it opens with.
QSize Smallest(QWidget& window) {
    // The larger bound wins on each axis: a minimum of 200x100 and a layout hint of 260x80 give
    // 260x100.
    QSize size = window.minimumSize();
    if (window.layout() != nullptr) size = size.expandedTo(window.minimumSizeHint());
    // One axis without a bound is enough to fall back to the current size for both.
    if (size.width() <= 0 || size.height() <= 0) size = window.size();
    return size;
}

// The configuration manager of the library, holding the configuration of a scanner.
cfgtest::TestManager*& ManagerSlot() {
    // A borrowed pointer that SetUp fills and TearDown clears; the fixture's manager_ owns the
    // object. It lets the functions of the window table, which are no members of the fixture,
    // reach the manager. Outside a running test it is null.
    static cfgtest::TestManager* manager = nullptr;
    return manager;
}
cfgtest::TestManager* Manager() {
    return ManagerSlot();
}

// The identifiers of one section of the language file in use.
std::vector<std::string> IdsOf(const std::string& section) {
    // Keeps the order of the reader. A section that does not exist gives an empty list, and a
    // window that loops over it is then not looked at in any state.
    std::vector<std::string> ids;
    auto reader = MscSingleInstance<LangReader>::GetUser();
    for (const auto& [panel, id] : reader->GetAllIDs())
        if (panel == section) ids.push_back(id);
    return ids;
}

// Runs the tests on the scanner rig once for each language; the parameter is the name of the
// language file. SetUp puts a configuration manager in reach of the window table, and Look is what
// each window passes through in each of its states.
class TextRoomTest : public ScannerRigTest, public testing::WithParamInterface<const char*> {
  protected:
    std::unique_ptr<dialogs_test::ScopedLanguage> Language() override {
        return dialogs_test::ScopedLanguage::Shipped(GetParam());
    }

    void SetUp() override {
        ScannerRigTest::SetUp();
        // An ASSERT that fails in the base class returns only from the base's SetUp, so the
        // failure has to be asked for here before going on with a rig that is half set up.
        if (HasFatalFailure()) return;
        manager_ = EveryFeatureAndAConfiguration();
        ASSERT_NE(manager_, nullptr);
        // The slot is set only after the null check, so the window functions never meet an empty
        // manager in a test that runs.
        ManagerSlot() = manager_.get();
        EnterLevel(5);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: first the borrowed pointer, then the manager behind it, and the
        // rig last, so that the slot never points at a destroyed manager.
        ManagerSlot() = nullptr;
        manager_.reset();
        ScannerRigTest::TearDown();
    }

    // Brings the window to its smallest size, shows it and looks at every text.
    void Look(QWidget& window, const std::string& what) {
        // A window is shown only on its first look. Later states find it visible, as do windows
        // that the library opened itself.
        if (!window.isVisible()) {
            window.show();
            // A window that is not exposed in time is reported but still measured, so its texts
            // are not lost from the report.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window, vq4test::kWaitMs)) << what;
        }
        // Repeated for every state, because another page or a longer text can change the smallest
        // size the layout allows.
        window.resize(Smallest(window));
        // Layout requests and resizes are posted events. Without delivering them here, the checker
        // would read rectangles from before the resize.
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
        // Pictures are saved only when this variable names a directory; the checks are the same
        // with and without it.
        if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR")) {
            // The prefix "vq4language_" has 12 characters, so two letters of the language follow:
            // "en" from vq4language_english.cfg and "ge" from vq4language_german.cfg.
            QString name =
                QString::fromStdString(std::string(GetParam()).substr(12, 2) + " " + what);
            // Each run of other characters becomes one underscore, so "en password: levels" is
            // saved as "en_password_levels".
            name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
            window.grab().save(QString::fromLocal8Bit(dir) + "/" + name.left(80) + ".png");
        }
        const auto cuts = textroom::CutTexts(&window);
        // An expectation and not an assertion, so one cut text does not keep the remaining states
        // and windows from being looked at.
        EXPECT_TRUE(cuts.empty()) << GetParam() << ", " << what << " at " << window.width() << "x"
                                  << window.height() << ":\n"
                                  << textroom::Describe(cuts);
    }

    std::unique_ptr<cfgtest::TestManager> manager_;

  public:
    // Public because the functions of the window table use it from outside the class, to give the
    // scanner errors or values to show.
    vq4emu::DiagScanner& Scanner() { return *scanner_; }
};

// One window of the table: opens it, looks at it in each of its states and closes it.
struct Window {
    // Appears in the trace of every failure, in front of each state's name and so in the names of
    // the pictures too.
    const char* name;
    std::function<void(TextRoomTest&, const std::function<void(QWidget&, const std::string&)>&)>
        open;
};

using LookFn = std::function<void(QWidget&, const std::string&)>;

// Goes through every group of the tree and, within a group, every parameter that has a change box.
// The dialog's own functions are called directly, without mouse or key events, and the same dialog
// stays open throughout, so each look sees the state left by the steps before it.
void LookAtTheParameterTree(const LookFn& look) {
    Manager()->PrepareTemporaryData();
    TConfigDialog dialog(nullptr, Manager(), nullptr);
    look(dialog, "tree");
    // Every group's list, and the change box of each of its parameters.
    std::vector<QTreeWidgetItem*> groups;
    // The groups are gathered before the loop, which changes the selection and expands branches
    // while it runs.
    for (QTreeWidgetItemIterator it(dialog.tree_view_); *it; ++it) groups.push_back(*it);
    for (QTreeWidgetItem* group : groups) {
        // Cells in a collapsed branch have no rectangle and are not measured, so all ancestors are
        // opened to bring the group's own text into the look. They stay open for the groups that
        // follow.
        for (QTreeWidgetItem* p = group->parent(); p; p = p->parent()) p->setExpanded(true);
        dialog.tree_view_->setCurrentItem(group);
        dialog.ShowParameterList(group);
        look(dialog, "group " + group->text(0).toStdString());
        for (int row = 0; row < dialog.list_view_->topLevelItemCount(); ++row) {
            QTreeWidgetItem* item = dialog.list_view_->topLevelItem(row);
            const TConfigDialog::Parameter* parameter = TConfigDialog::ParameterOf(item);
            // Rows without a parameter, and structures, are passed over; only single parameters
            // are taken on to the change box.
            if (parameter == nullptr || parameter->GetType() == VqCfgConfigLayout::STRUCTURE)
                continue;
            dialog.list_view_->setCurrentItem(item);
            dialog.ChangeParamReturn(VqCfgConfigViewer::kChangeOwnBox);
            // Not every parameter need open the box here. Without this test the same list would be
            // looked at again under the name of a box that is not there.
            if (dialog.group_change_param_->isVisible())
                look(dialog, "change box of " + parameter->GetPathName());
            // Hidden before the next row, so that the visibility test there answers for that row
            // and not for this one.
            dialog.HideChangeBox();
        }
    }
    dialog.ok_button_->click();
}

// Each page of a page control in turn.
void EachPage(QWidget& window, QTabWidget* pages, const std::string& what, const LookFn& look) {
    // Only the page in front is visible, and the checker skips hidden widgets, so each page has to
    // be brought to the front. Pages are numbered from 1 in the state's name.
    for (int i = 0; i < pages->count(); ++i) {
        pages->setCurrentIndex(i);
        look(window, what + " page " + std::to_string(i + 1));
    }
}

// Building the table opens nothing: each entry is a function that the test calls later. The
// entries capture nothing; they get the fixture and the look as arguments and reach the
// configuration through Manager(). Dialogs made as locals go away when their entry returns, before
// the next window is opened.
std::vector<Window> Windows() {
    return {
        {"authority",
         [](TextRoomTest&, const LookFn& look) {
             TAuthorityDialog d(nullptr);
             look(d, "levels");
         }},
        {"password",
         [](TextRoomTest&, const LookFn& look) {
             QStringList names;
             const auto levels = AthControl::GetLevelList();
             // Takes the levels at index 1 and 2 and leaves out index 0. A shorter list ends the
             // loop early, so with two levels only one name is passed.
             for (size_t i = 1; i <= 2 && i < levels.size(); ++i)
                 names.append(vclFromCp1252(levels[i].GetDisplayName()));
             TPasswordDialog d(nullptr, names, 6, 8);
             look(d, "levels");
         }},
        {"password by super password",
         [](TextRoomTest&, const LookFn& look) {
             TVQ4SetPWWithSPW d(nullptr);
             EachPage(d, d.page_control_, "", look);
         }},
        {"parameter tree", [](TextRoomTest&, const LookFn& look) { LookAtTheParameterTree(look); }},
        {"assistant",
         [](TextRoomTest&, const LookFn& look) {
             Manager()->PrepareTemporaryData();
             TAssistConfigDialog d(nullptr, Manager(), nullptr);
             // One dialog is led through its pages, numbered from 1 to 18.
             for (unsigned tab = 1; tab <= 18; ++tab) {
                 d.OpenOnPage(tab);
                 // Both buttons are switched on after the page has been opened, so every page is
                 // measured with the full row, whatever the page itself does with them.
                 d.forward_button_->setVisible(true);
                 d.backward_button_->setVisible(true);
                 look(d, "page " + std::to_string(tab));
             }
             d.hide();
         }},
        {"offline device type",
         [](TextRoomTest&, const LookFn& look) {
             TPreselectOfflineDialog d(nullptr, &Manager()->GetLayout());
             look(d, "types");
         }},
        {"echo",
         [](TextRoomTest&, const LookFn& look) {
             VqCfgVq4ConfigManager* m = Manager();
             // The section is fixed when the dialog is built, so each one gets a dialog of its
             // own.
             for (const char* section : {"sk-data", "nsk-data"}) {
                 TVQ4EchoDialog d(nullptr, m, 4, section);
                 look(d, section);
             }
         }},
        {"changed fields",
         [](TextRoomTest&, const LookFn& look) {
             TVQ4ChangedSfDialog d(nullptr, Manager());
             for (uint8_t mode :
                  {TVQ4ChangedSfDialog::CheckListMode, TVQ4ChangedSfDialog::InformationMode}) {
                 // The mode is set before Prepare in each pass, so that the dialog is prepared for
                 // the mode it is then looked at in.
                 d.SetMode(mode);
                 d.Prepare();
                 look(d, mode == TVQ4ChangedSfDialog::CheckListMode ? "transfer" : "information");
             }
         }},
        {"field couples",
         [](TextRoomTest&, const LookFn& look) {
             // The 7 passed to the dialog has to match the length of this array.
             const uint8_t couples[7] = {1, 0, 1, 0, 0, 0, 1};
             TVq4SfSelectDialog d(nullptr, 7, couples);
             look(d, "seven couples");
         }},
        {"cut contour",
         [](TextRoomTest&, const LookFn& look) {
             TCutContourDialog d(nullptr);
             look(d, "cut");
         }},
        {"define contour",
         [](TextRoomTest&, const LookFn& look) {
             TDefContourDialog d(nullptr);
             look(d, "define");
         }},
        {"print preview",
         [](TextRoomTest&, const LookFn& look) {
             TPrintPADialog d(nullptr, 0, Manager());
             look(d, "field 1");
         }},
        {"teach-in",
         [](TextRoomTest&, const LookFn& look) {
             TVq4TeachInDialog d(nullptr, -5.04, 185.04);
             look(d, "angles");
         }},
        {"distance table",
         [](TextRoomTest&, const LookFn& look) {
             TTableDialog d(nullptr, -5.04, 185.04, 0.36, nullptr);
             const TableRow rows[] = {{1200, 10.0, 0}, {35000, 90.0, 0}, {800, 170.0, 0}};
             // The count has to match the rows above.
             d.SetDistances(rows, 3);
             look(d, "polar");
             // Clicked and not set from outside, so the dialog's own handling of the button is
             // done before the second look.
             d.radio_kart_->click();
             look(d, "cartesian");
             d.Close();
         }},
        {"diagnosis values",
         [](TextRoomTest&, const LookFn& look) {
             VqDgnDiagnosisViewer viewer(nullptr, nullptr);
             // The window is taken from the viewer, which is declared first and so lives until the
             // entry ends.
             TDiagnosisDialog& d = *viewer.GetWindow();
             look(d, "values");
         }},
        {"error list",
         [](TextRoomTest& t, const LookFn& look) {
             // Three errors of twelve, read from the scanner through the library's own window.
             t.Scanner().SetErrorList({{1, 7, 1, 0}, {3, 0, 2, 0}, {2, 1, 4, 0}}, 12);
             // In these functions an ASSERT that fails returns from the entry alone; the test goes
             // on with the next window.
             ASSERT_EQ(initErrorListDialogDLL(), 0);
             // Has to be arranged before callErrorListDialog, because the window appears during
             // that call. The function given here looks at the window and then closes it, which
             // lets the call return.
             WhenShown<TErrorListDialog>([&](TErrorListDialog& d) {
                 // The list is filled after the window has appeared, so the look waits until the
                 // text has at least seven line breaks. If it never gets there, the failure is
                 // noted and the window is still closed below.
                 EXPECT_TRUE(dialogs_test::WaitFor(
                     [&] { return d.error_list_->toPlainText().count('\n') >= 7; }));
                 look(d, "three errors");
                 d.close_button_->click();
             });
             EXPECT_EQ(callErrorListDialog(), 0);
             // Ends what initErrorListDialogDLL began, after the window is closed.
             EXPECT_EQ(doneErrorListDialogDLL(), 0);
         }},
        {"diagnosis actions",
         [](TextRoomTest& t, const LookFn& look) {
             // The longest hour counter there is.
             t.Scanner().SetItem(6, {0xFF, 0xFF, 0xFF, 0xFF});
             // Built only after the value is in the scanner, so the dialog cannot have read an
             // earlier one.
             TVQ4DiagnosisActionDialog d(nullptr);
             look(d, "actions");
             // The selected action decides what the dialog shows, so the same window is looked at
             // once more for each of them.
             for (int i = 0; i < d.action_view_->topLevelItemCount(); ++i) {
                 d.action_view_->setCurrentItem(d.action_view_->topLevelItem(i));
                 look(d, "action " + d.action_view_->topLevelItem(i)->text(0).toStdString());
             }
         }},
        {"status information",
         [](TextRoomTest&, const LookFn& look) {
             TVQ4StatusInfoDialog d(nullptr, "sk-data");
             d.SetButtons(true);
             look(d, "scanner and configuration");
         }},
        {"window supervision",
         [](TextRoomTest&, const LookFn& look) {
             TVQ4WindowSupervisionDialog d(nullptr);
             look(d, "values");
         }},
        {"game",
         [](TextRoomTest&, const LookFn& look) {
             TVclFallingBlocksDialog d(nullptr);
             look(d, "board");
         }},
        {"error handler",
         [](TextRoomTest&, const LookFn& look) {
             TErrorHandlerDialog d(nullptr);
             look(d, "errors");
         }},
        {"language",
         [](TextRoomTest&, const LookFn& look) {
             // Declared before the dialog, so the collector is there when the dialog is built and
             // goes away after it.
             LangFileCollector files(std::getenv("VQ4_CONFIG_FILES"), "vq4language_*.cfg");
             TLanguageDialog d(nullptr, 1, 0);
             look(d, "languages");
         }},
        {"message log",
         [](TextRoomTest&, const LookFn& look) {
             // The viewer is a single instance, so one is made only if none exists yet. `own` is
             // declared before `user` and is therefore destroyed after it, so the handle is
             // released while the viewer still exists.
             std::unique_ptr<VclMessageViewer> own;
             if (!MscSingleInstance<VclMessageViewer>::Exists())
                 own = std::make_unique<VclMessageViewer>();
             auto user = MscSingleInstance<VclMessageViewer>::GetUser();
             VclMessageViewer& log = *user.Get();
             // Fills the log with every action text of the language, so one look covers them all.
             for (const std::string& id : IdsOf("ACTION_STATUS")) log.AddMessage(id);
             log.OpenWindow();
             // The window does not open within the call, so the entry waits first for the log to
             // report it open and only then fetches it and waits until it is visible.
             ASSERT_TRUE(dialogs_test::WaitFor([&] { return log.IsWindowOpen(); }));
             TMessageDialog* w = log.GetWindow();
             ASSERT_TRUE(dialogs_test::WaitFor([w] { return w->isVisible(); }));
             look(*w, "actions");
             log.CloseWindow();
             // Waits for the end of the window as well, because the viewer may be destroyed as
             // soon as this entry returns.
             ASSERT_TRUE(dialogs_test::WaitFor([&] { return !log.IsWindowOpen(); }));
         }},
        {"not identical",
         [](TextRoomTest&, const LookFn& look) {
             TNotIdenticDialog d(nullptr);
             look(d, "question");
         }},
        {"not saved",
         [](TextRoomTest&, const LookFn& look) {
             for (const std::string& id : IdsOf("NOT_SAVED_DIALOG")) {
                 // Asks whether the identifier starts with "message_"; the section's other
                 // identifiers are not messages to show.
                 if (id.rfind("message_", 0) != 0) continue;
                 TNotSavedDialog d(nullptr);
                 d.SetMessage(id);
                 // Everything optional is switched on, since the checker skips hidden widgets and
                 // the row with all buttons needs the most width.
                 d.SetTransferChecked(true);
                 d.SetSaveEnabled(true);
                 d.SetRejectVisible(true);
                 d.SetVoteOutVisible(true);
                 look(d, id);
             }
         }},
        {"ok or cancel",
         [](TextRoomTest&, const LookFn& look) {
             for (const std::string& id : IdsOf("OK_CANCEL_DIALOG")) {
                 if (id.rfind("message_", 0) != 0) continue;
                 TOkCancelDialog d(nullptr);
                 d.SetMessage(id);
                 // "message_" has 8 characters, so the rest of the name leads to the question that
                 // belongs to the message: "message_x" is shown with "question_x".
                 d.SetQuestion("question_" + id.substr(8));
                 look(d, id);
             }
         }},
        {"serial port",
         [](TextRoomTest&, const LookFn& look) {
             TPcConfigDialog d(nullptr, 12, 57600, 232);
             look(d, "RS-232");
             // The same window is looked at again after the change of type, in case other texts or
             // choices appear with it.
             d.type_rs422_->click();
             look(d, "RS-422");
         }},
        {"progress",
         [](TextRoomTest&, const LookFn& look) {
             for (const std::string& id : IdsOf("ACTION_STATUS")) {
                 // A new dialog for each action, because the identifier is given when it is built.
                 TProgressDialog d(nullptr, id);
                 look(d, id);
                 d.RequestClose();
                 d.done(0);
             }
         }},
        {"version",
         [](TextRoomTest&, const LookFn& look) {
             TVersionDialog d(nullptr, std::getenv("VQ4_CONFIG_FILES"), "DLL: Dec 14 2026 10:00:00",
                              "");
             look(d, "version");
         }},
        {"message box",
         [](TextRoomTest&, const LookFn& look) {
             // A box with a window's name as its caption and a short text: the calibration's
             // error box, and the names of the windows of the language file.
             std::vector<std::string> captions = {
                 LangReader::GetText("WIN_SUPERVISION_DIALOG", "title")};
             // The handle stays in scope while the panel names are walked. Each panel adds its
             // headline to the captions, so the list grows with the language file and needs no
             // care here.
             auto reader = MscSingleInstance<LangReader>::GetUser();
             for (const std::string& panel : reader->GetPanelNames())
                 captions.push_back(LangReader::GetHeadline(panel));
             VclSystemDialogs boxes;
             for (const std::string& caption : captions) {
                 SystemDialogs::MessageRequest request;
                 request.caption = caption;
                 // The text is kept as short as a button's, so that it does not widen the box and
                 // hide a caption that is too long for a small one.
                 request.text = LangReader::GetText("BUTTONS", "ok");
                 request.icon = SystemDialogs::Icon::Error;
                 // Set up before ShowMessage, which does not return until the box is answered. The
                 // function refers to variables of this pass by reference, which holds because the
                 // box is answered within the same pass.
                 dialogs_test::WhenIdle([&] {
                     QMessageBox* box = nullptr;
                     // Looks for the box afresh at each try, since it may not exist yet or may
                     // exist without being visible.
                     ASSERT_TRUE(dialogs_test::WaitFor([&] {
                         auto shown = dialogs_test::TopLevels<QMessageBox>();
                         box = shown.empty() ? nullptr : shown.front();
                         return box != nullptr && box->isVisible();
                     }));
                     look(*box, caption);
                     // Answering the box lets ShowMessage return and the loop go on to the next
                     // caption.
                     box->button(QMessageBox::Ok)->click();
                 });
                 boxes.ShowMessage(request);
             }
         }},
    };
}

}  // namespace

// One test for all windows of a language, so the rig and its configuration are set up once and the
// windows are opened one after another on it.
TEST_P(TextRoomTest, EveryTextOfEveryWindowFitsAtTheSmallestSize) {
    for (const Window& w : Windows()) {
        SCOPED_TRACE(w.name);
        // Exceptions are caught for each window on its own, so one that cannot be opened is
        // reported and the rest are still looked at.
        try {
            // Puts the window's name in front of the state, as in "password: levels", which then
            // stands in failure messages and picture names.
            w.open(*this, [this, &w](QWidget& window, const std::string& state) {
                Look(window, std::string(w.name) + ": " + state);
            });
        } catch (const EX_Base& e) {
            ADD_FAILURE() << w.name << " could not be opened: " << e;
        } catch (...) {
            // For exceptions of other types there is no text to print, so only the window is
            // named.
            ADD_FAILURE() << w.name << " could not be opened";
        }
    }
}

// A further language needs only its file name here, but the name has to keep the "vq4language_"
// prefix, because Look cuts the letters for the picture names out by position.
INSTANTIATE_TEST_SUITE_P(Languages, TextRoomTest,
                         testing::Values("vq4language_english.cfg", "vq4language_german.cfg"));
