#include "pages/measure/measure_controller.h"

#include "pages/measure/measure_display.h"

namespace {

class MeasureController final : public MeasurePage {
  public:
    bool takeMeasurement() override { return hmiTakeMeasurement(); }
    void updateMeasureDisplay() override { ::updateMeasureDisplay(); }
    void deleteMeasureDisplay() override { ::deleteMeasureDisplay(); }
    void updateMotionData() override { ::updateMotionData(); }
    void setStartValues(double x, double y, int blankPolar, int blankAll) override {
        ::setStartValues(x, y, blankPolar, blankAll);
    }
    void setStopValues(double x, double y, int blankPolar, int blankAll) override {
        ::setStopValues(x, y, blankPolar, blankAll);
    }
    void setSlideGraph() override { funcSetSlideGraph(); }
    void resetSlideGraph() override { funcResetSlideGraph(); }
};

}  // namespace

std::unique_ptr<MeasurePage> makeMeasureController() {
    return std::make_unique<MeasureController>();
}
