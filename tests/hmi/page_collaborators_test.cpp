// What each page is handed by the composition root is all it reaches of the others: the
// protective fields are drawn and stored by the protective-field page alone, and that page writes
// the graph's read-outs through the narrow view it was handed, never through the measure page.

#include <string>
#include <vector>

#include "app/graph_view.h"
#include "app/page_controllers.h"
#include "app/program_session.h"
#include "hmi_test_support.h"
#include "pages/protect/protect_controller.h"
#include "plot/plot_widget.h"

using namespace hmitest;

namespace {

template <class Page>
concept DrawsProtectedAreas = requires(Page& page) {
    page.showProtectedArea(0);
    page.storeDefinedProtectedArea(0);
    page.loadAndDisplaySFArea();
};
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

TEST(PageCollaboratorsTest, TheProtectedAreasAreShownAndStoredByTheProtectPageAlone) {
    EXPECT_TRUE(DrawsProtectedAreas<ProtectPage>) << "the protective-field page draws its fields";
    EXPECT_FALSE(NamesAProtectedAreaFunction<ConfigurationPage>)
        << "the configuration page draws or stores no protective field";
}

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
    std::vector<std::string> calls;

  private:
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
};

using PageCollaboratorsPanelTest = MainPanelTest;

TEST_F(PageCollaboratorsPanelTest, TheProtectPageWritesTheReadOutsOfTheGraphViewItWasHanded) {
    ValidConfiguration configuration;
    RecordedReadOuts readOuts;
    ProtectController page(configuration, readOuts);
    page.funcSetToDefineMode(DEFINE_MODE_SLIDE);
    page.funcSetToDefineMode(DEFINE_MODE_NONE);
    EXPECT_EQ((std::vector<std::string>{"start 0.000000 0.000000 1 1", "stop 0.000000 0.000000 1 1",
                                        "reset slide"}),
              readOuts.calls);
}

}  // namespace
