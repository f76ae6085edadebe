// The whole operator program against the emulated scanner on a pseudo terminal: after the link
// comes up the configuration is loaded from the scanner, the couple the scanner selects is drawn
// in its colours (the active field on top, a PSF with its reference contour) and follows the
// scanner's selection, and the live contour is drawn. The status information window opens at the
// connection and from the menu, through the library's own path, and lists the scanner.

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_commands.h"
#include "app/authority.h"
#include "app/frame_pages.h"
#include "app/graph_view.h"
#include "app/hmi_main.h"
#include "app/hmi_main_uir.h"
#include "diagnosis_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "measure_page_peer.h"
#include "plot/plot_widget.h"
#include "protect_page_peer.h"
#include "support/box_text.h"

using namespace hmitest;

namespace {

constexpr int kPort = 9;

class EmulatorProgramTest : public HmiTest {
  protected:
    void SetUp() override {
        HmiTest::SetUp();
        const char* binaryDir = std::getenv("VQ4_BINARY_DIR");
        ASSERT_NE(nullptr, binaryDir);
        const std::string emulator = std::string(binaryDir) + "/bin/vq4_emulator";
        ASSERT_TRUE(std::filesystem::exists(emulator)) << emulator;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ASAN_OPTIONS", "detect_leaks=0");
        // The port map goes where this process's library reads it.
        env.insert("XDG_CONFIG_HOME", QString::fromStdString(settingsHome()));
        emulator_.setProcessEnvironment(env);
        emulator_.start(QString::fromStdString(emulator),
                        {"--port", QString::number(kPort), "--switch", "2", "--measure", "100",
                         "--keepalive", "100", "--motion"});
        ASSERT_TRUE(emulator_.waitForStarted(10000));
        // Ready once it has entered its pty in the port map.
        ASSERT_TRUE(waitFor(
            [this] {
                output_ += emulator_.readAllStandardOutput().toStdString();
                return output_.find("serial port") != std::string::npos;
            },
            20000))
            << output_;

        const std::string layout = programDirectory() + "/config_files/vq4_pccfglayout.cfg";
        ASSERT_EQ(0, initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()));
        ASSERT_EQ(0, pcCfgWriteIntParameter("COM", kPort));
        donePcCfgManagerDLL();

        // The real scanner behind the status layer; the status information is read without
        // its window.
        // This process's instance name stays free for the test of a second instance.
        hmiHooks().duplicateInstance = [](const char*) { return 0; };
        ProgramLibrary& lib = hmiLibrary();
        lib.link.isConnect = [] { return stsIsConnect(); };
        lib.dialogs.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF, int) {
            vqDgnStoreVQID();
            return vqReadSFDistanceValues(minSF, maxPSF);
        };
    }
    void TearDown() override {
        if (emulator_.state() != QProcess::NotRunning) {
            emulator_.terminate();
            if (!emulator_.waitForFinished(10000)) emulator_.kill();
        }
        HmiTest::TearDown();
    }

    int runOnScanner(const std::function<void()>& inLoop) {
        hmiHooks().mainPanelShown = [inLoop] {
            // The status ticks come faster than on the desk.
            uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_INTERVAL, 0.1);
            inLoop();
            uiPostToGui([] { uiQuitUserInterface(0); });
        };
        char name[] = "hmi_tests";
        char* argv[] = {name, nullptr};
        return hmiMain(1, argv);
    }

    QProcess emulator_;
    std::string output_;
};

std::string text(int ctrl) {
    std::string value;
    uiGetCtrlVal(session().panelMain, ctrl, &value);
    return value;
}

// What the library's windows showed while the program ran, each closed once read: the status
// information (its rows and whether it offered print and save), the super-password code the
// scanner gave, the calibration window's message and first cell, and every message box. The
// timer runs on the GUI thread, also inside the windows' modal loops.
class LibraryWindows {
  public:
    struct StatusWindow {
        std::vector<std::pair<std::string, std::string>> rows;
        bool withButtons = false;
    };
    struct CalibrationWindow {
        std::string message;
        std::string firstCell;
        bool mayCalibrate = false;
    };
    LibraryWindows() {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(20);
    }
    std::vector<StatusWindow> status;
    std::vector<std::string> codes;
    std::vector<CalibrationWindow> calibration;
    std::vector<std::string> boxes;

    std::string value(size_t window, const std::string& title) const {
        for (const auto& [t, v] : status.at(window).rows)
            if (t == title) return v;
        return "(no row " + title + ")";
    }

  private:
    // A picture of the window when DIAG_SCREENSHOTS names a folder.
    static void picture(QWidget* w, const std::string& name) {
        const char* dir = std::getenv("DIAG_SCREENSHOTS");
        if (dir != nullptr && *dir != '\0')
            w->grab().save(QString::fromStdString(std::string(dir) + "/" + name));
    }

    void look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                boxes.push_back(vq4test::BoxText(*box).toStdString());
                box->done(QMessageBox::Ok);
            } else if (std::string(w->metaObject()->className()) == "TVQ4StatusInfoDialog") {
                StatusWindow seen;
                if (auto* list = w->findChild<QTreeWidget*>("list_"))
                    for (int i = 0; i < list->topLevelItemCount(); ++i)
                        seen.rows.emplace_back(list->topLevelItem(i)->text(0).toStdString(),
                                               list->topLevelItem(i)->text(1).toStdString());
                if (auto* save = w->findChild<QPushButton*>("save_button_"))
                    seen.withButtons = save->isVisible();
                status.push_back(seen);
                picture(w, "program_status_info_" + std::to_string(status.size()) + ".png");
                if (auto* close = w->findChild<QPushButton*>("close_button_")) close->click();
            } else if (std::string(w->metaObject()->className()) == "TVQ4SetPWWithSPW") {
                auto* read = w->findChild<QPushButton*>("generate_spw_button_");
                auto* code = w->findChild<QLabel*>("get_spw_label_");
                if (read == nullptr || code == nullptr) continue;
                // Pressed from an event of its own: a message box it opens needs this timer.
                if (!w->property("pressed").toBool()) {
                    w->setProperty("pressed", true);
                    QTimer::singleShot(0, read, &QPushButton::click);
                } else if (!code->text().isEmpty()) {
                    codes.push_back(code->text().toStdString());
                    picture(w, "program_spw_code.png");
                    w->close();
                }
            } else if (std::string(w->metaObject()->className()) == "TVQ4WindowSupervisionDialog") {
                CalibrationWindow seen;
                if (auto* message = w->findChild<QLabel*>("message_label_"))
                    seen.message = message->text().toStdString();
                if (auto* grid = w->findChild<QTableWidget*>("value_grid_"))
                    seen.firstCell = grid->item(1, 1)->text().toStdString();
                if (auto* adjust = w->findChild<QPushButton*>("adjust_button_"))
                    seen.mayCalibrate = adjust->isEnabled();
                calibration.push_back(seen);
                picture(
                    w, "program_window_supervision_" + std::to_string(calibration.size()) + ".png");
                w->close();
            }
        }
    }
    QTimer timer_;
};

TEST_F(EmulatorProgramTest, TheConfigurationIsLoadedAndTheSelectedCoupleFollowsTheScanner) {
    bool connected = false;
    bool loaded = false;
    bool measured = false;
    bool referenceContour = false;
    std::set<int> followed;  // couples shown while the scanner selected them
    std::string failure;
    const int rc = runOnScanner([&] {
        waitFor(
            [&] {
                connected = connected || text(PANEL_MAIN_STATUS_CONNECT) == "Connected";
                loaded = loaded || stsConfigSource() == 1;
                measured = measured || measurePeer().measure_plot_handles[0] != 0;
                unsigned short a = 0;
                unsigned short b = 0;
                if (loaded && stsGetSelectedSF(&a, &b) == 0 && a >= 1 && a <= 7) {
                    const int psf = 2 * (a - 1);
                    const ProtectedAreaRecord& p = framePages().protect->field(psf);
                    const ProtectedAreaRecord& o = framePages().protect->field(psf + 1);
                    vq4::plot::PlotWidget* graph = hmiMainGraph();
                    if (framePages().protect->activeFieldIndex() == psf && p.visible &&
                        o.visible && p.plot != 0 && o.plot != 0 && graph != nullptr) {
                        // Active colours, the active field above its partner.
                        const auto handles = graph->plotHandles();
                        const auto at = [&](int h) {
                            return std::find(handles.begin(), handles.end(), h) - handles.begin();
                        };
                        if (graph->plotStyle(p.plot)->color == static_cast<unsigned>(p.color) &&
                            graph->plotStyle(o.plot)->color == static_cast<unsigned>(o.color) &&
                            at(p.plot) > at(o.plot))
                            followed.insert(a);
                        // The third couple's PSF has a reference-contour stretch in the middle.
                        if (a == 3 && protectPeer().refcont_plot_handles[230] != 0)
                            referenceContour = true;
                    }
                    // Only the selected couple is shown on the measure sheet.
                    for (int i = 0; i < kProtectedAreaCount; ++i)
                        if (framePages().protect->field(i).visible && i / 2 != a - 1 &&
                            framePages().protect->activeFieldIndex() == psf)
                            failure = "field " + std::to_string(i) + " shown with couple " +
                                      std::to_string(a);
                }
                return measured && referenceContour && followed.size() >= 3;
            },
            90000);
    });
    EXPECT_EQ(0, rc);
    for (const Shown& s : shown) ADD_FAILURE() << "message: " << s.title << ": " << s.text;
    EXPECT_TRUE(connected);
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(measured);
    EXPECT_TRUE(referenceContour);
    EXPECT_GE(followed.size(), 3u);
    EXPECT_EQ("", failure);
}

TEST_F(EmulatorProgramTest, TheStatusInformationListsTheScannerAtTheConnectionAndFromTheMenu) {
    // The library's own window, on the program's worker thread, as the program runs it.
    hmiLibrary().dialogs.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF,
                                             int buttons) {
        return stsShowStatusInfoDialog(minSF, maxPSF, buttons);
    };
    grantAll();
    std::unique_ptr<LibraryWindows> windows;
    const int rc = runOnScanner([&] {
        windows = std::make_unique<LibraryWindows>();
        waitFor([&] { return !windows->status.empty() || !windows->boxes.empty(); }, 90000);
        if (!windows->boxes.empty()) return;
        // The command of the diagnosis sheet.
        funcSetMenu(session().handleDiagnosis);
        diagnosisPage().StatusInfoLoadCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0,
                                               0);
        waitFor([&] { return windows->status.size() >= 2 || !windows->boxes.empty(); }, 90000);
    });
    EXPECT_EQ(0, rc);
    ASSERT_TRUE(windows);
    for (const std::string& box : windows->boxes) ADD_FAILURE() << "message box: " << box;
    for (const Shown& s : shown) ADD_FAILURE() << "message: " << s.title << ": " << s.text;
    ASSERT_EQ(windows->status.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "at the connection" : "from the menu");
        EXPECT_EQ(windows->value(i, "System name"), "VQ4 demo");
        EXPECT_EQ(windows->value(i, "Serial number"), "DEMO-000042");
        EXPECT_EQ(windows->value(i, "Software version"), "V7.2");
        // The configuration read at the connection follows the scanner's rows.
        EXPECT_GT(windows->status[i].rows.size(), 10u);
        EXPECT_EQ(windows->status[i].withButtons, i == 1);
    }
}

// The service windows a new user tries on the demo scanner: the super-password code the scanner
// gives, and at levels 2 and 3 the calibration window, which says why its cells are empty.
TEST_F(EmulatorProgramTest, TheSuperPasswordCodeAndTheCalibrationWindowAnswerOnTheDemoScanner) {
    grantAll();
    std::unique_ptr<LibraryWindows> windows;
    std::vector<int> levels;
    std::vector<std::string> reasons;
    const int rc = runOnScanner([&] {
        waitFor([] { return stsConfigSource() == 1; }, 90000);
        for (const char* id : {"message_no_right", "message_no_password"})
            reasons.push_back(langGetTextFromID("WIN_SUPERVISION_DIALOG", id));
        windows = std::make_unique<LibraryWindows>();
        DeterminePWCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr, 0, 0);
        funcSetMenu(session().handleDiagnosis);
        for (const auto& [level, password] :
             {std::pair<int, const char*>{2, "MAINT2"}, std::pair<int, const char*>{3, "CUST03"}}) {
            levels.push_back(
                uiRunLongCall([&] { return athSetNewAuthorityLevel(level, password); }));
            diagnosisPage().WindowEqualizeCallback(session().panelMain, 0, UI_EVENT_COMMIT, nullptr,
                                                   0, 0);
        }
    });
    EXPECT_EQ(0, rc);
    ASSERT_TRUE(windows);
    for (const std::string& box : windows->boxes) ADD_FAILURE() << "message box: " << box;
    for (const Shown& s : shown) ADD_FAILURE() << "message: " << s.title << ": " << s.text;
    EXPECT_EQ(levels, (std::vector<int>{1, 1}));
    ASSERT_EQ(windows->codes.size(), 1u);
    EXPECT_EQ(windows->codes[0].size(), 8u) << windows->codes[0];
    EXPECT_NE(windows->codes[0], "Error");
    ASSERT_EQ(windows->calibration.size(), 2u);
    ASSERT_EQ(reasons.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "level 2" : "level 3");
        EXPECT_EQ(windows->calibration[i].message, reasons[i]);
        EXPECT_EQ(windows->calibration[i].firstCell, "");
        // No right at level 2, no calibration password on this PC at level 3: nothing to start.
        EXPECT_FALSE(windows->calibration[i].mayCalibrate);
    }
}

}  // namespace
