// The echo panel with the scanner's echo of a field scripted: what it shows (texts, distances,
// outline, reference-contour wedges, axis range), the operator's answer by mouse and window
// close, the panel that cannot show everything, and its use from the store's worker thread.
// With VQ4_SCREENSHOT_DIR set, pictures of the panel in English and German are saved there.

#include <QApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "app/hmi_echo_uir.h"
#include "app/hmi_main.h"
#include "app/language.h"
#include "configuration_page_peer.h"
#include "hmi_test_support.h"
#include "library/dll_exports.h"
#include "pages/configuration/hmi_echo.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"
#include "ui/ui_long_call.h"

using namespace hmitest;

namespace {

std::string ctrlText(int panel, int ctrl) {
    std::string value;
    uiGetCtrlVal(panel, ctrl, &value);
    return value;
}

// The echo panel open now, 0 when none.
int openEchoPanel() {
    QWidget* modal = QApplication::activeModalWidget();
    const int panel = modal != nullptr ? uiPanelFromWidget(modal) : 0;
    return panel > 0 && uiGetCtrlWidget(panel, ECHOPA_ACCEPT) != nullptr ? panel : 0;
}

void click(int panel, int ctrl) {
    auto* button = qobject_cast<QPushButton*>(uiGetCtrlWidget(panel, ctrl));
    ASSERT_NE(nullptr, button);
    QTest::mouseClick(button, Qt::LeftButton);
}

class EchoPanelTest : public MainPanelTest {
  protected:
    void SetUp() override {
        MainPanelTest::SetUp();
        uiSuspendTimerCallbacks();
        ProgramLibrary& lib = hmiLibrary();
        lib.configuration.sfName = [](int field) {
            return "SK-DATA.SF[" + std::to_string(field) + "]";
        };
        lib.configuration.echoParameter = [this](const char* name, char* buffer, int length) {
            const auto it = parameters.find(name);
            if (it == parameters.end()) return 0;
            std::snprintf(buffer, length, "%s", it->second.c_str());
            return 1;
        };
        lib.configuration.echoToleranceZone = [](int, char* buffer, int length) {
            std::snprintf(buffer, length, "120 mm");
            return 1;
        };
        lib.configuration.dateText = [](const char* date, const char* time, char* buffer,
                                        int length) {
            // As the library writes it: the date before the time.
            std::snprintf(buffer, length, "%s %s", date, time);
            return 0;
        };
        lib.configuration.switchStartText = [this](const char*, int, char* buffer, int length) {
            std::snprintf(buffer, length, "%s", switchStart.c_str());
            return 0;
        };
        lib.configuration.switchToText = [](const char*, int, char* buffer, int length) {
            std::snprintf(buffer, length, "to couple 2");
            return 0;
        };
        lib.link.maxPSFDistance = [this] { return maxPsf; };
        lib.configuration.echoContour = [this](int, std::uint32_t area) {
            lastArea = area;
            if (contourResult != 1) return contourResult;
            conMakeCircleContour(area, 3.0, 3.0);
            // Three separate reference-contour stretches.
            conRefcontSegment(area, 20.0, 40.0);
            conRefcontSegment(area, 80.0, 100.0);
            conRefcontSegment(area, 140.0, 160.0);
            return 1;
        };
    }

    // Shows the echo of the field; `atPanel` runs once the panel is open (it answers as the
    // operator would). The panel's result.
    int show(unsigned short field, const std::function<void(int panel)>& atPanel,
             bool fromWorker = false) {
        bool seen = false;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const int panel = openEchoPanel();
            if (panel == 0 || seen) return;
            seen = true;
            atPanel(panel);
        });
        probe.start();
        ConfigurationController& page = configurationPage();
        const int result =
            fromWorker ? uiRunLongCall([&page, field] { return page.funcShowVQ4EchoPanel(field); })
                       : page.funcShowVQ4EchoPanel(field);
        probe.stop();
        panelSeen = seen;
        return result;
    }

    std::map<std::string, std::string> parameters = {
        {"SK-DATA.SF[4].NAME", "Loading bay"}, {"SK-DATA.SF[4].DATE", "24.12.2026"},
        {"SK-DATA.SF[4].TIME", "12:30"},       {"SK-DATA.SF[4].SWITCH_DEFINITION", "17"},
        {"SK-DATA.SF[0].NAME", "Gate"},        {"SK-DATA.SF[0].DATE", "1.1.2027"},
        {"SK-DATA.SF[0].TIME", "08:00"},       {"SK-DATA.SF[0].SWITCH_DEFINITION", "0"},
    };
    std::string switchStart = "start with input 1";
    int maxPsf = 0;
    int contourResult = 1;
    std::uint32_t lastArea = 0;
    bool panelSeen = false;
};

// The handle the panel made for the echo is gone after the call.
bool areaDeleted(std::uint32_t area) {
    ConPointRecord records[530];
    return conReadAreaValues(area, records, 530) < 0;
}

TEST_F(EchoPanelTest, ShowsTheEchoedFieldAndReturnsTheOperatorsAnswer) {
    struct Case {
        const char* name;
        int maxPsf;
        double range;
        double yMin;
        int answer;  // 1 accept, 0 cancel, -1 close the window
    } cases[] = {
        {"accepted, no distance limit known", 0, 4.0, -0.3514, 1},
        {"refused, limit 15 m", 15000, 15.0, -1.3178, 0},
        {"window closed", 4000, 4.0, -0.3514, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        maxPsf = c.maxPsf;
        std::map<int, std::string> texts;
        std::vector<vq4::plot::PlotStyle> styles;
        std::vector<size_t> sizes;
        vq4::plot::AxisRange x{};
        vq4::plot::AxisRange y{};
        bool acceptEnabled = false;
        const int result = show(4, [&](int panel) {
            for (int ctrl : {ECHOPA_NAME, ECHOPA_T_ZONE, ECHOPA_DATE, ECHOPA_SWITCH,
                             ECHOPA_MAX_FRONT, ECHOPA_MAX_LEFT, ECHOPA_MAX_RIGHT})
                texts[ctrl] = ctrlText(panel, ctrl);
            auto* graph =
                dynamic_cast<vq4::plot::PlotWidget*>(uiGetCtrlWidget(panel, ECHOPA_GRAPH));
            ASSERT_NE(nullptr, graph);
            for (int h : graph->plotHandles()) {
                styles.push_back(*graph->plotStyle(h));
                sizes.push_back(graph->plotData(h).size());
            }
            x = graph->axisRange(vq4::plot::Axis::X);
            y = graph->axisRange(vq4::plot::Axis::Y);
            acceptEnabled = uiGetCtrlWidget(panel, ECHOPA_ACCEPT)->isEnabled();
            if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"); dir && c.answer == 1)
                uiGetPanelWidget(panel)->grab().save(QString(dir) + "/echo_panel_english.png");
            if (c.answer == 1)
                click(panel, ECHOPA_ACCEPT);
            else if (c.answer == 0)
                click(panel, ECHOPA_CANCEL);
            else
                uiGetPanelWidget(panel)->close();
        });
        EXPECT_EQ(c.answer == 1 ? 1 : 0, result);
        EXPECT_TRUE(panelSeen);
        EXPECT_TRUE(areaDeleted(lastArea));
        EXPECT_TRUE(shown.empty());
        EXPECT_TRUE(acceptEnabled);
        EXPECT_EQ("Loading bay", texts[ECHOPA_NAME]);
        EXPECT_EQ("120 mm", texts[ECHOPA_T_ZONE]);
        EXPECT_EQ("24.12.2026 12:30", texts[ECHOPA_DATE]);
        EXPECT_EQ("start with input 1\nto couple 2", texts[ECHOPA_SWITCH]);
        EXPECT_EQ("  3000", texts[ECHOPA_MAX_FRONT]);
        EXPECT_EQ("  3000", texts[ECHOPA_MAX_LEFT]);  // a distance, though left means negative x
        EXPECT_EQ("  3000", texts[ECHOPA_MAX_RIGHT]);
        // The red outline from the scanner round and back, then three blue wedges.
        ASSERT_EQ(4u, styles.size());
        EXPECT_EQ(0xFF0000u, styles[0].color);
        EXPECT_EQ(531u, sizes[0]);
        for (size_t i = 1; i < styles.size(); ++i) {
            EXPECT_EQ(0x0000FFu, styles[i].color);
            EXPECT_GT(sizes[i], 2u);
        }
        EXPECT_NEAR(-c.range, x.min, 1e-9);
        EXPECT_NEAR(c.range, x.max, 1e-9);
        EXPECT_NEAR(c.yMin, y.min, 1e-4);
        EXPECT_NEAR(c.range, y.max, 1e-9);
    }
}

// Escape refuses the echo as the close box does; Return takes the default button, which is
// the refusal too: accepting what the scanner holds stays a deliberate click.
TEST_F(EchoPanelTest, ReturnAndEscapeRefuseTheEcho) {
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        bool closedByKey = false;
        QWidget* focus = nullptr;
        QWidget* cancel = nullptr;
        const int result = show(4, [&](int panel) {
            QWidget* window = uiGetPanelWidget(panel);
            cancel = uiGetCtrlWidget(panel, ECHOPA_CANCEL);
            focus = window->focusWidget();
            QTest::keyClick(focus != nullptr ? focus : window, key);
            closedByKey = configurationPeer().confirm_exit == 1;
            if (!closedByKey) click(panel, ECHOPA_CANCEL);
        });
        EXPECT_EQ(0, result);
        EXPECT_TRUE(closedByKey);
        EXPECT_EQ(cancel, focus);
    }
}

TEST_F(EchoPanelTest, WhatCouldNotBeShownCanOnlyBeRefused) {
    // A parameter of the echo is missing: the message, the boxes as loaded, accept dimmed.
    parameters.erase("SK-DATA.SF[4].DATE");
    std::string name;
    std::string tip;
    const int result = show(4, [&](int panel) {
        name = ctrlText(panel, ECHOPA_NAME);
        // The dimmed button says why where the mouse rests on it. The main window steps aside
        // meanwhile: the test screen gives the mouse to the first window under it, not to the
        // one in front.
        QWidget* accept = uiGetCtrlWidget(panel, ECHOPA_ACCEPT);
        QWidget* main = uiGetPanelWidget(session().panelMain)->window();
        const QPoint home = main->pos();
        main->move(accept->window()->frameGeometry().right() + 10, home.y());
        QToolTip::hideText();
        QTest::mouseMove(uiGetPanelWidget(panel), QPoint(1, 1));
        QTest::mouseMove(accept, accept->rect().center());
        waitFor([] { return QToolTip::isVisible(); });
        tip = QToolTip::isVisible() ? QToolTip::text().toStdString() : "nothing";
        QToolTip::hideText();
        main->move(home);
        click(panel, ECHOPA_ACCEPT);  // does nothing
        click(panel, ECHOPA_CANCEL);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ("", name);
    EXPECT_EQ(
        "Not everything of the echo could be shown, so it cannot be accepted; cancel and "
        "transfer again.",
        tip);
    ASSERT_EQ(1u, shown.size());
    char headline[100];
    char text[500];
    ASSERT_GE(funcGetLanguageMainPanelMessage("MSG_ERROR_SHOW_ECHO_PARAM", headline,
                                              sizeof headline, text, sizeof text),
              0);
    EXPECT_EQ(text, shown[0].text);

    // An OSF index has no parameters of its own: the same.
    shown.clear();
    EXPECT_EQ(0, show(5, [&](int panel) {
                  click(panel, ECHOPA_ACCEPT);
                  click(panel, ECHOPA_CANCEL);
              }));
    EXPECT_EQ(1u, shown.size());

    // The echoed outline cannot be read: no panel, the handle is given back.
    shown.clear();
    contourResult = 0;
    EXPECT_EQ(-2, show(4, [](int panel) { click(panel, ECHOPA_CANCEL); }));
    EXPECT_FALSE(panelSeen);
    EXPECT_TRUE(areaDeleted(lastArea));
    EXPECT_TRUE(shown.empty());
}

TEST_F(EchoPanelTest, TheStoresWorkerThreadGetsThePanelOnTheUserInterfaceThread) {
    switchStart = "";
    std::string switching;
    bool onGuiThread = false;
    const int result = show(
        0,
        [&](int panel) {
            onGuiThread = uiIsGuiThread();
            switching = ctrlText(panel, ECHOPA_SWITCH);
            click(panel, ECHOPA_ACCEPT);
        },
        true);
    EXPECT_EQ(1, result);
    EXPECT_TRUE(onGuiThread);
    // Without a start part only the switch-to part, no line break.
    EXPECT_EQ("to couple 2", switching);
}

TEST_F(EchoPanelTest, TheTextsFollowTheOperatorsLanguage) {
    const std::string english = funcGetButtonCaption("accept");
    const std::string german = programDirectory() + "/config_files/vq4language_german.cfg";
    ASSERT_EQ(0, langReadFromFile(german.c_str()));
    std::string accept;
    QChar separator;
    const int result = show(4, [&](int panel) {
        uiGetCtrlAttribute(panel, ECHOPA_ACCEPT, UI_ATTR_LABEL_TEXT, &accept);
        if (auto* graph =
                dynamic_cast<vq4::plot::PlotWidget*>(uiGetCtrlWidget(panel, ECHOPA_GRAPH)))
            separator = graph->decimalSeparator();
        if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"))
            uiGetPanelWidget(panel)->grab().save(QString(dir) + "/echo_panel_german.png");
        click(panel, ECHOPA_CANCEL);
    });
    EXPECT_EQ(0, result);
    EXPECT_EQ(funcGetButtonCaption("accept"), accept);
    EXPECT_NE(english, accept);
    // The graph's tick labels write their numbers as the language does.
    EXPECT_EQ(QChar(','), separator);
    EXPECT_TRUE(shown.empty());
}

// The echo of a 2 m x 1.8 m rectangle keeps its proportions on the panel, in either language.
// With VQ4_SCREENSHOT_DIR set, the panels are saved there as echo_rectangle_<language>.png.
TEST_F(EchoPanelTest, AnEchoedRectangleKeepsItsProportions) {
    hmiLibrary().configuration.echoContour = [this](int, std::uint32_t area) {
        lastArea = area;
        return conMakeRectangleContour(area, 1.8, 1.0) == 0 ? 1 : -1;
    };
    for (const char* language : {"english", "german"}) {
        SCOPED_TRACE(language);
        const std::string file =
            programDirectory() + "/config_files/vq4language_" + language + ".cfg";
        ASSERT_EQ(0, langReadFromFile(file.c_str()));
        double onScreen = 0.0;
        double inMetres = 0.0;
        const int result = show(4, [&](int panel) {
            auto* graph =
                dynamic_cast<vq4::plot::PlotWidget*>(uiGetCtrlWidget(panel, ECHOPA_GRAPH));
            ASSERT_NE(nullptr, graph);
            ASSERT_FALSE(graph->plotHandles().empty());
            // The outline's extent in metres and in pixels.
            double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
            for (const QPointF& p : graph->plotData(graph->plotHandles().front())) {
                x0 = std::min(x0, p.x());
                x1 = std::max(x1, p.x());
                y0 = std::min(y0, p.y());
                y1 = std::max(y1, p.y());
            }
            inMetres = (x1 - x0) / (y1 - y0);
            const QPointF a = graph->graphToPixel(QPointF(x0, y0));
            const QPointF b = graph->graphToPixel(QPointF(x1, y1));
            onScreen = std::abs(b.x() - a.x()) / std::abs(b.y() - a.y());
            if (const char* dir = std::getenv("VQ4_SCREENSHOT_DIR"))
                uiGetPanelWidget(panel)->grab().save(QString(dir) + "/echo_rectangle_" + language +
                                                     ".png");
            click(panel, ECHOPA_CANCEL);
        });
        EXPECT_EQ(0, result);
        EXPECT_GT(inMetres, 1.0);  // wider than deep, as the rectangle is
        EXPECT_NEAR(inMetres, onScreen, 0.01 * inMetres);
    }
}

}  // namespace
