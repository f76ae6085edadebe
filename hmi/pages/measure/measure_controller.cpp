#include "pages/measure/measure_controller.h"

#include <algorithm>
#include <iterator>

#include "app/program_session.h"
#include "pages/measure/measure_commands.h"
#include "pages/measure/measure_display.h"
#include "pages/measure/measure_state.h"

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
    void postMeasurement(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                         std::int32_t stopIndex, std::int32_t resolution,
                         const std::uint32_t* motionValues, std::uint32_t motionCount) override {
        state_.measurement.post(points, count, startIndex, stopIndex, resolution, motionValues,
                                motionCount);
    }
    void forgetMeasurements() override {
        state_.measurement.discard();
        state_.measure = 0;
        state_.measure_frame.measure_number = 0;
    }
    const vq4hmi::MeasurementFrame& measurementFrame() const override {
        return state_.measure_frame;
    }
    bool measurementWaiting() const override { return state_.measure == 1; }
    void measurementDrawn() override {
        state_.measure_frame.measure_number = 0;
        state_.measure = 0;
    }
    void forgetMeasurePlots() override {
        std::fill(std::begin(state_.measure_plot_handles), std::end(state_.measure_plot_handles),
                  0);
    }

    int setGraphBackground(const char* path) override { return measureWork().setBackground(path); }

    MeasurePageState& state() { return state_; }

  private:
    MeasurePageState state_;
};

}  // namespace

std::unique_ptr<MeasurePage> makeMeasureController() {
    return std::make_unique<MeasureController>();
}

MeasurePageState& measurePageState() {
    return static_cast<MeasureController&>(*session().pages.measure).state();
}
