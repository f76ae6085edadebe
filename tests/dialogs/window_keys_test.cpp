// Return, Escape and the close box in every window of the library, at the maker's level where
// every button is offered: Return never starts an action that changes or erases the scanner's
// data or throws away the operator's edits, unless the window exists to confirm exactly that
// action; Escape closes the window, and so does the close box of the window system (with
// nothing changed there is nothing to ask). And every box a window opens belongs to it: modal,
// the active window, stacked above its opener, with a title.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cfgmanager/cfg_test_util.h"
#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "diagnosis_test_rig.h"
#include "dialogs/authority/vclauthoritydialog.h"
#include "dialogs/authority/vclpassworddialog.h"
#include "dialogs/authority/vclvq4setpwwithspw.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/configuration/vclconfigdialog.h"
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
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs/system/vcltabledialog.h"
#include "dialogs/system/vcltext.h"
#include "dialogs/system/vclversiondialog.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_single_instance.h"
#include "support/gui_wait.h"
#include "text_room.h"
#include "vq4/dgninterface.h"
#include "vq4/vclerrorlist_itf.h"

using namespace diagtest;

namespace {

cfgtest::TestManager*& ManagerSlot() {
    static cfgtest::TestManager* manager = nullptr;
    return manager;
}

class WindowKeysTest : public ScannerRigTest {
  protected:
    void SetUp() override {
        ScannerRigTest::SetUp();
        if (HasFatalFailure()) return;
        manager_ = EveryFeatureAndAConfiguration();
        ASSERT_NE(manager_, nullptr);
        manager_->PrepareTemporaryData();
        ManagerSlot() = manager_.get();
        EnterLevel(5);
    }
    void TearDown() override {
        ManagerSlot() = nullptr;
        manager_.reset();
        ScannerRigTest::TearDown();
    }

    std::unique_ptr<cfgtest::TestManager> manager_;
};

// A window of the table, shown without a modal loop of its own; the pointer's deleter frees
// what opened it.
using Window = std::shared_ptr<QDialog>;

template <class T, class... Args>
Window Own(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// What Return does: the button it presses (empty: none, or the window's own handler), whether
// the window is gone after it, and what the step it runs opens (a box, a window's class); and
// what the close box opens before the window closes (nothing, unless said).
struct Row {
    const char* name;
    std::function<Window()> open;
    const char* returnPresses;
    bool returnCloses;
    const char* returnOpens = "";
    const char* closeBoxOpens = "";
};

const uint8_t kCouples[4] = {1, 0, 0, 0};

std::vector<Row> Rows() {
    cfgtest::TestManager* m = ManagerSlot();
    return {
        // The log-in of the chosen level: an empty password is refused with a box.
        {"authority", [] { return Own<TAuthorityDialog>(nullptr); }, "", false, "box"},
        {"password",
         [] {
             return Own<TPasswordDialog>(nullptr, QStringList{"Service", "Customer"}, 6, 8);
         },
         "", false},
        {"password by super password", [] { return Own<TVQ4SetPWWithSPW>(nullptr); }, "", false},
        {"parameter tree", [m] { return Own<TConfigDialog>(nullptr, m, nullptr); }, "", false},
        {"assistant", [m] { return Own<TAssistConfigDialog>(nullptr, m, nullptr); }, "", false},
        {"offline device type",
         [m] { return Own<TPreselectOfflineDialog>(nullptr, &m->GetLayout()); }, "", false},
        {"echo",
         [m] {
             return Own<TVQ4EchoDialog>(nullptr, m, VqCfgVq4ConfigManager::EchoDataId(), "sk-data");
         },
         "cancel_button_", true},  // the refusal: accepting stays a deliberate click
        {"changed fields",
         [m] {
             auto d = std::make_shared<TVQ4ChangedSfDialog>(nullptr, m);
             d->SetMode(TVQ4ChangedSfDialog::CheckListMode);
             d->Prepare();
             return Window(d);
         },
         "cancel_button_", true},
        {"field couples", [] { return Own<TVq4SfSelectDialog>(nullptr, uint16_t{4}, kCouples); },
         "ok_button_", true},
        {"cut contour", [] { return Own<TCutContourDialog>(nullptr); }, "", true},
        {"define contour", [] { return Own<TDefContourDialog>(nullptr); }, "", false},
        {"print preview", [m] { return Own<TPrintPADialog>(nullptr, 0, m); }, "print_button_",
         false, "QPrintDialog"},
        {"teach-in", [] { return Own<TVq4TeachInDialog>(nullptr, -5.04, 185.04); }, "", false},
        {"distance table", [] { return Own<TTableDialog>(nullptr, -5.04, 185.04, 0.36, nullptr); },
         "", false},
        {"diagnosis values",
         [] {
             auto viewer = std::make_shared<VqDgnDiagnosisViewer>(nullptr, nullptr);
             return Window(viewer, viewer->GetWindow());
         },
         "ok_button_", true},
        {"error list",
         []() -> Window {
             if (initErrorListDialogDLL() != 0) return nullptr;
             auto shown = dialogs_test::TopLevels<TErrorListDialog>();
             if (shown.empty()) return nullptr;
             return Window(shown.front(), [](QDialog*) { doneErrorListDialogDLL(); });
         },
         "close_button_", true},
        {"diagnosis actions", [] { return Own<TVQ4DiagnosisActionDialog>(nullptr); }, "", false},
        {"status information",
         [] {
             auto d = std::make_shared<TVQ4StatusInfoDialog>(nullptr, VqStatusInfoList("sk-data"));
             d->SetButtons(true);
             return Window(d);
         },
         "close_button_", true},
        // A calibration rewrites the scanner's references: Return closes instead.
        {"window supervision", [] { return Own<TVQ4WindowSupervisionDialog>(nullptr); },
         "close_button_", true},
        {"game", [] { return Own<TVclFallingBlocksDialog>(nullptr); }, "", false},
        {"error handler", [] { return Own<TErrorHandlerDialog>(nullptr); }, "close_button_", true},
        {"language",
         [] {
             auto files = std::make_shared<LangFileCollector>(std::getenv("VQ4_CONFIG_FILES"),
                                                              "vq4language_*.cfg");
             auto d = std::make_shared<TLanguageDialog>(nullptr, 1, 0);
             return Window(d.get(), [d, files](QDialog*) {});
         },
         "", true, "box"},
        {"not identical", [] { return Own<TNotIdenticDialog>(nullptr); }, "cancel_button_", true},
        {"not saved",
         [] {
             auto d = std::make_shared<TNotSavedDialog>(nullptr);
             d->SetTransferChecked(true);
             d->SetSaveEnabled(true);
             d->SetRejectVisible(true);
             d->SetVoteOutVisible(true);
             return Window(d);
         },
         "ok_button_", true},  // the question's answer: what its boxes say, nothing thrown away
        {"ok or cancel", [] { return Own<TOkCancelDialog>(nullptr); }, "ok_button_", true},
        {"serial port", [] { return Own<TPcConfigDialog>(nullptr, 12, 57600, 232); }, "", false},
        {"version",
         [] {
             return Own<TVersionDialog>(nullptr, std::getenv("VQ4_CONFIG_FILES"),
                                        "DLL: Dec 14 2026 10:00:00", "");
         },
         "ok_button_", true},
    };
}

// Shows the window as its module does (modal to the program) and makes it the active one.
bool ShowActive(QDialog& window) {
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    window.raise();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window, vq4test::kWaitMs);
}

struct Pressed {
    std::vector<std::string> buttons;  // clicked, in order
    bool closed = false;
    std::string focus;                 // the control that had the focus
    std::vector<std::string> windows;  // modal windows the key opened (closed again here)
};

// What the operator does to the window: a key in the control that has the focus, or the close
// box (the window system asks the window to close).
using Act = std::function<void(QDialog& window, QWidget* focus)>;

Act Key(Qt::Key key) {
    return [key](QDialog&, QWidget* focus) { QTest::keyClick(focus, key); };
}

Act CloseBox() {
    return [](QDialog& window, QWidget*) { window.windowHandle()->close(); };
}

Pressed Press(QDialog& window, const Act& act) {
    Pressed out;
    // A window the key opens modally is noted and closed, so that the table goes on.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == &window) return;
        out.windows.push_back(modal->metaObject()->className() + std::string(" ") +
                              modal->windowTitle().toStdString());
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    closer.start(20);
    std::vector<QMetaObject::Connection> links;
    for (QPushButton* b : window.findChildren<QPushButton*>())
        links.push_back(QObject::connect(b, &QPushButton::clicked, [&out, b] {
            out.buttons.push_back(b->objectName().toStdString());
        }));
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != &window) focus = &window;
    out.focus =
        focus->metaObject()->className() + std::string(" ") + focus->objectName().toStdString();
    act(window, focus);
    QApplication::processEvents();
    out.closed = !window.isVisible();
    for (const auto& link : links) QObject::disconnect(link);
    return out;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names) all += (all.empty() ? "" : ",") + n;
    return all;
}

TEST_F(WindowKeysTest, ReturnNeverErasesAndEscapeAndTheCloseBoxCloseEveryWindow) {
    // Opens the window of the row, does what the operator does to it and tells what came of it.
    const auto press = [this](const Row& row, const Act& act) {
        Pressed out;
        Window w = row.open();
        if (w == nullptr || !ShowActive(*w)) {
            ADD_FAILURE() << "not shown";
            return out;
        }
        dialogs_->Clear();
        out = Press(*w, act);
        for (const auto& m : dialogs_->Messages()) out.windows.push_back("box " + m.caption);
        w->hide();
        return out;
    };
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        const Pressed r = press(row, Key(Qt::Key_Return));
        EXPECT_EQ(Joined(r.buttons), row.returnPresses) << "focus on " << r.focus;
        EXPECT_EQ(r.closed, row.returnCloses) << "focus on " << r.focus;
        const std::string opened = Joined(r.windows);
        EXPECT_EQ(opened.substr(0, opened.find(' ')), row.returnOpens) << opened;
        const Pressed e = press(row, Key(Qt::Key_Escape));
        EXPECT_TRUE(e.closed) << "Escape left it open; focus on " << e.focus;
        EXPECT_EQ(Joined(e.windows), "") << "Escape opened a window";
        const Pressed c = press(row, CloseBox());
        EXPECT_TRUE(c.closed) << "the close box left it open";
        const std::string asked = Joined(c.windows);
        EXPECT_EQ(asked.substr(0, asked.find(' ')), row.closeBoxOpens) << asked;
    }
    ASSERT_TRUE(emu_->WaitIdle());
    EXPECT_EQ(scanner_->ErrorListClears(), 0);
    EXPECT_EQ(scanner_->Writes().size(), 0u) << "a key wrote to the scanner";
}

// A box a window asks, whichever way it is asked (here without a caption, as a worker's box
// may come): owned by the window and modal, the active window, above the window (also above
// one that stays on top) and titled, with the window's title where the asker gave none.
TEST_F(WindowKeysTest, EveryBoxBelongsToItsWindowInFrontWithATitle) {
    VclSystemDialogs desktop;
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.name);
        Window w = row.open();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(ShowActive(*w));
        const bool onTop = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        for (const std::string caption : {"", "Clear the error list"}) {
            QMessageBox* box = nullptr;
            bool active = false;
            QTimer probe;
            const auto started = std::chrono::steady_clock::now();
            QObject::connect(&probe, &QTimer::timeout, [&] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box == nullptr || !box->isVisible()) return;
                active = QApplication::activeWindow() == box;
                if (!active && std::chrono::steady_clock::now() - started <
                                   std::chrono::milliseconds(vq4test::kWaitMs))
                    return;
                probe.stop();
                EXPECT_EQ(box->parentWidget(), w.get()) << "the box has another owner";
                ASSERT_NE(box->windowHandle(), nullptr);
                EXPECT_EQ(box->windowHandle()->transientParent(), w->windowHandle());
                EXPECT_NE(box->windowModality(), Qt::NonModal);
                EXPECT_EQ(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop)
                    << "a box of a window on top must stay above it";
                const QString expected =
                    caption.empty() ? w->windowTitle() : QString::fromStdString(caption);
                EXPECT_FALSE(box->windowTitle().isEmpty());
                EXPECT_EQ(box->windowTitle().toStdString(), expected.toStdString());
                box->button(QMessageBox::No)->click();
            });
            probe.start(10);
            SystemDialogs::MessageRequest question;
            question.caption = caption;
            question.text = "Go on?";
            question.buttons = SystemDialogs::Buttons::YesNo;
            question.icon = SystemDialogs::Icon::Question;
            EXPECT_EQ(desktop.ShowMessage(question), SystemDialogs::Answer::No);
            EXPECT_NE(box, nullptr) << "no box was shown";
            EXPECT_TRUE(active) << "the box did not become the active window";
        }
        w->hide();
    }
}

// The questions that guard an erasure, in both languages, as the operator sees them: no text or
// title cut. VQ4_SCREENSHOT_DIR=<dir> keeps a picture of each.
TEST_F(WindowKeysTest, TheQuestionsBeforeAnErasureFitInBothLanguages) {
    VclSystemDialogs desktop;
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(file);
        TVQ4DiagnosisActionDialog opener(nullptr);
        ASSERT_TRUE(ShowActive(opener));
        const struct {
            const char* section;
            const char* id;
        } questions[] = {{"ERROR_LIST_DIALOG", "ask_delete_list"},
                         {"CONFIGURATIONS_DIALOG", "ask_discard_changes"},
                         {"VQ4_DIAGNOSIS_ACTION_DIALOG", "ask_auto_reboot"}};
        for (const auto& q : questions) {
            SCOPED_TRACE(q.id);
            SystemDialogs::MessageRequest request;
            request.caption = LangReader::GetDescription(q.section, q.id);
            if (request.caption.empty())
                request.caption = vclToCp1252(opener.action_view_->topLevelItem(0)->text(0));
            request.text = LangReader::GetText(q.section, q.id);
            request.buttons = SystemDialogs::Buttons::YesNo;
            request.icon = SystemDialogs::Icon::Question;
            request.defaultButton = 1;
            dialogs_test::WhenIdle([&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                ASSERT_NE(box, nullptr);
                QCoreApplication::sendPostedEvents();
                QApplication::processEvents();
                if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"))
                    box->grab().save(
                        QString("%1/question_%2_%3.png").arg(dir, QString(file).mid(12, 2), q.id));
                const auto cuts = textroom::CutTexts(box);
                EXPECT_TRUE(cuts.empty()) << textroom::Describe(cuts);
                box->button(QMessageBox::No)->click();
            });
            EXPECT_EQ(desktop.ShowMessage(request), SystemDialogs::Answer::No);
        }
        opener.hide();
    }
}

}  // namespace
