#include "pages/protect/protect_controller.h"

#include "app/program_session.h"
#include "pages/protect/def_pa.h"
#include "pages/protect/graph_define.h"
#include "pages/protect/protect_state.h"

namespace {

class ProtectController final : public ProtectPage {
  public:
    void setToDefineMode(int mode) override { funcSetToDefineMode(mode); }
    int defineMode() override { return funcGetDefineMode(); }
    void disableWhileDefine() override { funcDisableWhileDefine(); }
    int drawGivenContour(int contourHandle, int* plotHandle, int colour, double startAngle,
                         double stopAngle, int pointStyle) override {
        return funcDrawGivenContour(contourHandle, plotHandle, colour, startAngle, stopAngle,
                                    pointStyle);
    }
    void hideGivenContour(int areaIndex) override { funcHideGivenContour(areaIndex); }
    int drawRefcontContour(int contourHandle, double startAngle, double stopAngle,
                           int pointStyle) override {
        return funcDrawRefcontContour(contourHandle, startAngle, stopAngle, pointStyle);
    }
    void initRefcontContour() override { funcInitRefcontContour(); }
    void stopTeachIn() override { funcStopTeachIn(); }
    int areaSelectPanel() const override { return state_.panelPaSelect; }

    ProtectPageState& state() { return state_; }

  private:
    ProtectPageState state_;
};

}  // namespace

std::unique_ptr<ProtectPage> makeProtectController() {
    return std::make_unique<ProtectController>();
}

ProtectPageState& protectPageState() {
    return static_cast<ProtectController&>(*session().pages.protect).state();
}
