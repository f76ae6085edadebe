// The whole operator program against the emulated scanner on a pseudo terminal: after the link
// comes up the configuration is loaded from the scanner, the couple the scanner selects is drawn
// in its colours (the active field on top, a PSF with its reference contour) and follows the
// scanner's selection, and the live contour is drawn.

#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "callback.h"
#include "def_pa.h"
#include "dll_exports.h"
#include "graph_view.h"
#include "hmi_main_uir.h"
#include "hmi_test_support.h"
#include "measure_display.h"
#include "plot/plot_widget.h"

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
        HmiLibrary& lib = hmiLibrary();
        lib.isConnect = [] { return stsIsConnect(); };
        lib.showStatusInfo = [](unsigned short* minSF, unsigned short* maxPSF, int) {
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
            uiSetCtrlAttribute(panelMain, PANEL_MAIN_TIMER_STATUS, UI_ATTR_INTERVAL, 0.1);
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
    uiGetCtrlVal(panelMain, ctrl, &value);
    return value;
}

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
                measured = measured || measure_plot_handles[0] != 0;
                unsigned short a = 0;
                unsigned short b = 0;
                if (loaded && stsGetSelectedSF(&a, &b) == 0 && a >= 1 && a <= 7) {
                    const int psf = 2 * (a - 1);
                    const ProtectedAreaRecord& p = ProtectedAreaStruct[psf];
                    const ProtectedAreaRecord& o = ProtectedAreaStruct[psf + 1];
                    vq4::plot::PlotWidget* graph = hmiMainGraph();
                    if (index_actual_protected_area == psf && p.visible && o.visible &&
                        p.plot != 0 && o.plot != 0 && graph != nullptr) {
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
                        if (a == 3 && refcont_plot_handles[230] != 0) referenceContour = true;
                    }
                    // Only the selected couple is shown on the measure sheet.
                    for (int i = 0; i < kProtectedAreaCount; ++i)
                        if (ProtectedAreaStruct[i].visible && i / 2 != a - 1 &&
                            index_actual_protected_area == psf)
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

}  // namespace
