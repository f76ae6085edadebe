// The frame's services to the tab pages, answered from the session of the running pass.

#include "app/frame_services.h"

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/graph_view.h"
#include "app/hmi_commands.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/program_session.h"

namespace {

// Answers the tab pages' questions about the frame, either from the session or by passing the call
// on to the frame's free functions. Handles, field limits and the colour flag are read from
// session() at the moment of the call, so a page made before the main panel is loaded still gets
// the current values later. All methods are const because the one object is a shared constant,
// although some of the functions behind them draw, warn or act on a timer.
class PassFrame final : public FrameServices {
  public:
    int mainPanel() const override { return session().panelMain; }
    int measureTab() const override { return session().handleMeasure; }
    int configurationTab() const override { return session().handleConfig; }
    int protectTab() const override { return session().handleProtect; }
    int activeTab() const override { return hmiActiveTabPage(); }
    std::uint16_t minFieldDistance() const override { return session().diag_min_sf_distance; }
    std::uint16_t maxPsfDistance() const override { return session().diag_max_psf_distance; }
    std::uint16_t maxOsfDistance() const override { return session().diag_max_osf_distance; }
    void refreshFieldLimits() const override { hmiRefreshFieldLimits(); }
    vq4::plot::PlotWidget* mainGraph() const override { return hmiMainGraph(); }
    bool graphColoursInverted() const override { return session().graphColoursInverted; }
    bool startValidCommand(int menuItem, int event) const override {
        return hmiStartValidCommand(menuItem, event);
    }
    bool connectedOrWarn() const override { return hmiConnectedOrWarn(); }
    void showFieldsOfNewConfiguration() const override { hmiShowFieldsOfNewConfiguration(); }
    void readApplicationTitle(char* title, unsigned int length) const override {
        hmiReadApplicationTitle(title, length);
    }
    void putOffTimerTick(int ctrl) const override { hmiPutOffTimerTick(ctrl); }
    void statusPassWithFrame() const override { hmiStatusPassWithFrame(); }
};

}  // namespace

// A page may keep this reference from one pass to the next: the object is static, and it looks up
// session() only when one of its methods is called.
const FrameServices& hmiFrameServices() {
    // Keeps nothing of its own: a constant, the same for every pass.
    static constexpr PassFrame kFrame;
    return kFrame;
}
