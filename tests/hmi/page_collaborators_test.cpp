// What each page is handed by the composition root is all it reaches of the others: the
// protective fields are drawn and stored by the protective-field page alone, and that page writes
// the graph's read-outs through the narrow view it was handed, never through the measure page.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/frame_services.h"
#include "app/graph_view.h"
#include "app/hmi_main_uir.h"
#include "app/page_controllers.h"
#include "app/program_parts.h"
#include "app/program_session.h"
#include "configuration_page_peer.h"
#include "hmi_test_support.h"
#include "library/library.h"
#include "pages/protect/protect_controller.h"
#include "plot/plot_widget.h"

using namespace hmitest;

namespace {

// Checks what a page can reach in two ways. Concepts ask at compile time whether a type offers
// certain members, and plain tests assert the answers. The panel tests build a controller of their
// own beside the pass's pages, hand it recording or fixed collaborators, call it directly, and
// compare what those collaborators or the hooks of hmiLibrary() received. The collaborators are
// declared before the page that is handed them, so they outlive it.
template <class Page>
concept DrawsProtectedAreas = requires(Page& page) {
    page.showProtectedArea(0);
    page.storeDefinedProtectedArea(0);
    page.loadAndDisplaySFArea();
};
// The three functions are joined by "or", each in a requires-expression of its own, so a page with
// just one of them already matches. Negating DrawsProtectedAreas would prove less: it is false as
// soon as one function is absent, even if the other two can be called. Access is checked from
// outside the class, so a private or protected member counts as absent.
template <class Page>
concept NamesAProtectedAreaFunction = requires(Page& page) {
    page.showProtectedArea(0);
}
|| requires(Page& page) {
    page.storeDefinedProtectedArea(0);
}
|| requires(Page& page) {
    page.loadAndDisplaySFArea();
};

// The positive check also guards the negative one: if the functions were renamed, ProtectPage
// would stop matching and fail here, instead of ConfigurationPage passing for the wrong reason.
TEST(PageCollaboratorsTest, TheProtectedAreasAreShownAndStoredByTheProtectPageAlone) {
    EXPECT_TRUE(DrawsProtectedAreas<ProtectPage>) << "the protective-field page draws its fields";
    EXPECT_FALSE(NamesAProtectedAreaFunction<ConfigurationPage>)
        << "the configuration page draws or stores no protective field";
}

// Session is a template parameter so that a missing member makes the concept false; the same
// expression written for a concrete type outside a template would not compile.
template <class Session>
concept ListsItsPages = requires(Session& pass) {
    pass.pages;
};

TEST(PageCollaboratorsTest, NoPageCanNameThePagesOfTheSession) {
    EXPECT_FALSE(ListsItsPages<ProgramSession>)
        << "a page reaches another only through what the composition root handed it";
}

// The read-outs as the protective-field page writes them.
class RecordedReadOuts final : public GraphReadOuts {
  public:
    void setStartValues(double x, double y, int blankPolar, int blankAll) override {
        calls.push_back("start " + text(x, y, blankPolar, blankAll));
    }
    void setStopValues(double x, double y, int blankPolar, int blankAll) override {
        calls.push_back("stop " + text(x, y, blankPolar, blankAll));
    }
    void resetSlideGraph() override { calls.push_back("reset slide"); }
    // The log entry is made before the exchange, while the flag still tells whether a request
    // stood. The exchange returns the old value and leaves false, so one request is granted only
    // once.
    bool takeSlideRequest() override {
        calls.push_back(slideRequested ? "take slide: stood" : "take slide: none");
        return std::exchange(slideRequested, false);
    }
    std::vector<std::string> calls;
    // Set by a test to make a request stand; cleared only by takeSlideRequest.
    bool slideRequested = false;

  private:
    // std::to_string writes a double with six decimals, so setStartValues(0, 0, 1, 1) is logged as
    // "start 0.000000 0.000000 1 1". Expected strings must use that form.
    static std::string text(double x, double y, int blankPolar, int blankAll) {
        return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(blankPolar) +
               " " + std::to_string(blankAll);
    }
};

// Answers only what the protective-field page asks of its configuration page here.
class ValidConfiguration final : public ConfigurationPage {
  public:
    int initDll() override { return 0; }
    int doneDll() override { return 0; }
    int cfgDataValid() override { return 1; }
    unsigned char cfgDataChanged(int, int, int) override { return 1; }
    void showConfigDialog(int) override {}
    void assistDownload(int) override {}
    void scannerConfigRead() override {}
    void rereadAfterFailedStore() override {}
    void offerSaveBeforeReplace() override {}
    void offerSaveAfterLevelDrop() override {}
    void changeParam() override {}
    void formatParam() override {}
    int showEchoPanel(unsigned short) override { return 1; }
    void transferProtectedAreas() override {}
    void confirmEcho(short*) override {}
};

template <class Session>
concept KeepsTheDragPanRequest = requires(Session& pass) {
    pass.slide_graph_active;
};
// The member is named without being called, so a data member of whatever type matches, such as a
// stored function.
template <class Parts>
concept RegistersThePagesCallbacksAgain = requires(Parts& parts) {
    parts.registerPageCallbacks;
};
// One of the three members is enough to match, so bringing back a single one fails the test below.
template <class Record>
concept KeepsCornersOfItsOwn = requires(Record& r) {
    r.X;
}
|| requires(Record& r) {
    r.Y;
}
|| requires(Record& r) {
    r.flag;
};

TEST(PageCollaboratorsTest, WhatOnePageWritesOrRegistersHasThatPageAsItsOnlyWriter) {
    EXPECT_FALSE(KeepsTheDragPanRequest<ProgramSession>)
        << "the measure page alone writes the drag-pan request";
    EXPECT_FALSE(RegistersThePagesCallbacksAgain<ProgramParts>)
        << "each page registers its panel's callbacks once, as the root makes it";
    EXPECT_FALSE(KeepsCornersOfItsOwn<ProtectedAreaRecord>)
        << "a field's display record keeps no corners nor flag that nobody reads";
}

using PageCollaboratorsPanelTest = MainPanelTest;

// The log is compared once, after both mode switches, so its three entries are the total and their
// order counts. A further write by either switch, or a look at the drag-pan request, would add an
// entry and fail.
TEST_F(PageCollaboratorsPanelTest, TheProtectPageWritesTheReadOutsOfTheGraphViewItWasHanded) {
    ValidConfiguration configuration;
    RecordedReadOuts readOuts;
    ProtectController page(ProtectLibrary(hmiLibrary()), hmiFrameServices(), configuration,
                           readOuts);
    page.funcSetToDefineMode(DEFINE_MODE_SLIDE);
    page.funcSetToDefineMode(DEFINE_MODE_NONE);
    EXPECT_EQ((std::vector<std::string>{"start 0.000000 0.000000 1 1", "stop 0.000000 0.000000 1 1",
                                        "reset slide"}),
              readOuts.calls);
}

TEST_F(PageCollaboratorsPanelTest, TheGraphTakesTheDragPanRequestUpThroughTheReadOutsItWasHanded) {
    ValidConfiguration configuration;
    RecordedReadOuts readOuts;
    ProtectController page(ProtectLibrary(hmiLibrary()), hmiFrameServices(), configuration,
                           readOuts);
    readOuts.slideRequested = true;
    page.GraphCallback(session().panelMain, PANEL_MAIN_GRAPH, UI_EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(DEFINE_MODE_SLIDE, page.funcGetDefineMode()) << "a standing request starts the drag";
    EXPECT_FALSE(readOuts.slideRequested) << "and is taken up";
    // The second click finds no standing request. The mode must stay as it is, and the count looks
    // only at "stood" entries, so it does not matter whether this click asks again and logs
    // "none".
    page.GraphCallback(session().panelMain, PANEL_MAIN_GRAPH, UI_EVENT_LEFT_CLICK, nullptr, 0, 0);
    EXPECT_EQ(DEFINE_MODE_SLIDE, page.funcGetDefineMode());
    EXPECT_EQ(1, std::count(readOuts.calls.begin(), readOuts.calls.end(), "take slide: stood"));
}

// The program's frame, but for the field limits, which the test sets apart from the session's.
class LimitsFrame final : public FrameServices {
  public:
    int mainPanel() const override { return frame.mainPanel(); }
    int measureTab() const override { return frame.measureTab(); }
    int configurationTab() const override { return frame.configurationTab(); }
    int protectTab() const override { return frame.protectTab(); }
    int activeTab() const override { return frame.activeTab(); }
    std::uint16_t minFieldDistance() const override { return frame.minFieldDistance(); }
    // Limits are whole numbers in millimetres: 5000 here reaches the dialog as 5.0 metres.
    std::uint16_t maxPsfDistance() const override { return 5000; }
    std::uint16_t maxOsfDistance() const override { return 20000; }
    // Not forwarded, because the two limits above are fixed and a refresh has nothing to renew.
    void refreshFieldLimits() const override {}
    vq4::plot::PlotWidget* mainGraph() const override { return frame.mainGraph(); }
    bool graphColoursInverted() const override { return frame.graphColoursInverted(); }
    bool startValidCommand(int menuItem, int event) const override {
        return frame.startValidCommand(menuItem, event);
    }
    bool connectedOrWarn() const override { return frame.connectedOrWarn(); }
    void showFieldsOfNewConfiguration() const override { frame.showFieldsOfNewConfiguration(); }
    void readApplicationTitle(char* title, unsigned int length) const override {
        frame.readApplicationTitle(title, length);
    }
    void putOffTimerTick(int ctrl) const override { frame.putOffTimerTick(ctrl); }
    void statusPassWithFrame() const override { frame.statusPassWithFrame(); }

  private:
    // The program's own frame answers everything that is not fixed above, so the page still works
    // on the real panel, tabs and graph.
    const FrameServices& frame = hmiFrameServices();
};

TEST_F(PageCollaboratorsPanelTest, TheFieldDialogOffersTheLimitsOfTheFrameThePageWasHanded) {
    ValidConfiguration configuration;
    RecordedReadOuts readOuts;
    LimitsFrame frame;
    ProtectController page(ProtectLibrary(hmiLibrary()), frame, configuration, readOuts);
    // This page is not the one the program started with, so the test makes its field records
    // itself before it selects a field.
    ASSERT_GE(page.makeFieldRecords(), 0);
    hmiLibrary().authority.checkAction = [](const char*) { return 1; };
    hmiLibrary().dialogs.initContourDialog = [] { return 0; };
    std::vector<double> offered;
    hmiLibrary().dialogs.callDefineContourDialog = [&](std::uint32_t, double maximum) {
        offered.push_back(maximum);
        return 0;
    };
    // If the session held the same limits, the test would pass no matter which source the page
    // read, so they must differ first.
    ASSERT_NE(5000, session().diag_max_psf_distance);
    ASSERT_NE(20000, session().diag_max_osf_distance);
    // Index 0 is a PSF and index 1 an OSF, so one pass through the loop covers each limit: 5000
    // gives 5.0 and 20000 gives 20.0, in that order.
    for (int index : {0, 1}) {
        page.selectActiveField(index);
        page.funcCallDefineContourDialog();
    }
    EXPECT_EQ((std::vector<double>{5.0, 20.0}), offered)
        << "the PSF's and the OSF's largest distance in metres, as the handed frame reports them";
}

TEST_F(PageCollaboratorsPanelTest, EachConfigurationPageKeepsItsOwnStoreMarks) {
    // A store that failed without a refusal leaves what the scanner holds unknown.
    hmiLibrary().link.isConnect = [] { return 1; };
    hmiLibrary().configuration.cfgStore = [] { return -5; };
    // A second configuration page beside the pass's. Both use the same library hooks, so only
    // marks held in each object can make the answers below differ.
    ConfigurationController other{ConfigurationLibrary(hmiLibrary()), hmiFrameServices()};
    other.funcTransferConfig(0);
    EXPECT_EQ(1, other.hmiScannerConfigUnknown());
    EXPECT_EQ(0, configurationPage().hmiScannerConfigUnknown())
        << "the pass's own configuration page keeps its own marks";
    // Reporting the scanner's configuration as read clears the mark that the failed store set.
    other.hmiScannerConfigRead();
    EXPECT_EQ(0, other.hmiScannerConfigUnknown());
}

}  // namespace
