#include "pages/protect/protect_controller.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/hmi_commands.h"
#include "app/program_session.h"
#include "library/library.h"
#include "pages/protect/def_pa.h"
#include "pages/protect/graph_define.h"
#include "pages/protect/protect_state.h"

namespace {

// The number of the couple a field belongs to, as the operator reads it (from 1).
int coupleNumberOf(int field) {
    // The configuration layout numbers the fields; without a configuration manager the library
    // answers 0 for every field, so the couple then follows from the field's position.
    unsigned char changed = 0;
    if (hmiLibrary().configuration.hasChangedVsDevice(&changed) != -2)
        return hmiLibrary().configuration.sfNumber(static_cast<unsigned short>(field)) + 1;
    return field / 2 + 1;
}

class ProtectController final : public ProtectPage {
  public:
    explicit ProtectController(ConfigurationPage& configuration) {
        state_.configuration = &configuration;
    }

    void setToDefineMode(int mode) override { funcSetToDefineMode(mode); }
    int defineMode() override { return funcGetDefineMode(); }
    void disableWhileDefine() override { funcDisableWhileDefine(); }
    void hideGivenContour(int areaIndex) override { funcHideGivenContour(areaIndex); }
    int drawRefcontContour(int contourHandle, double startAngle, double stopAngle,
                           int pointStyle) override {
        return funcDrawRefcontContour(contourHandle, startAngle, stopAngle, pointStyle);
    }
    void initRefcontContour() override { funcInitRefcontContour(); }
    void stopTeachIn() override { funcStopTeachIn(); }
    void escapeDefinition() override { hmiCommands().escapeDefinition(); }
    int areaSelectPanel() const override { return state_.panelPaSelect; }

    const ProtectedAreaRecord& field(int index) const override {
        return state_.ProtectedAreaStruct[index];
    }
    const ProtectedAreaRecord* activeField() const override {
        return state_.ActualProtectedAreaStruct;
    }
    int activeFieldIndex() const override { return state_.index_actual_protected_area; }
    int lastScannerCouple() const override { return state_.vq4_old_active_sf_pair; }

    int makeFieldRecords() override {
        // Two look-ups of the same kind: keep the first text before the second.
        const std::string psf = hmiLibrary().texts.textFromID("MAIN_PANEL", "PSF");
        const std::string osf = hmiLibrary().texts.textFromID("MAIN_PANEL", "OSF");
        for (int i = 0; i < kProtectedAreaCount; ++i) {
            ProtectedAreaRecord& r = state_.ProtectedAreaStruct[i];
            r = ProtectedAreaRecord{};
            const bool isPsf = i % 2 == 0;
            const int couple = coupleNumberOf(i);
            std::snprintf(r.name, sizeof r.name, "%s %d", (isPsf ? psf : osf).c_str(), couple);
            r.kind = isPsf ? 1 : 0;
            r.color = isPsf ? 0xFF0000 : 0x00FF00;
            r.inactiveColor = isPsf ? 0xC0C0C0 : 0x808080;
            std::uint32_t handle = 0;
            int result = hmiLibrary().contour.createConfigArea(&handle, isPsf ? 1 : 0);
            if (result < 0) return result;
            r.area = static_cast<std::int32_t>(handle);
            if ((result = hmiLibrary().contour.getStartAngle(handle, &r.startAngle)) < 0)
                return result;
            if ((result = hmiLibrary().contour.getStopAngle(handle, &r.stopAngle)) < 0)
                return result;
            if ((result = hmiLibrary().contour.getSegmentSize(handle, &r.segmentSize)) < 0)
                return result;
        }
        return 0;
    }
    void selectActiveField(int index) override {
        state_.ActualProtectedAreaStruct = &state_.ProtectedAreaStruct[index];
        state_.index_actual_protected_area = index;
    }
    void forgetActiveField() override { state_.ActualProtectedAreaStruct = nullptr; }
    void setCoupleVisible(int index, bool visible) override {
        state_.ProtectedAreaStruct[index].visible = state_.ProtectedAreaStruct[index ^ 1].visible =
            visible ? 1 : 0;
    }
    void markAllFieldsHidden() override {
        for (ProtectedAreaRecord& r : state_.ProtectedAreaStruct) r.visible = 0;
    }
    int drawField(int index, int colour) override {
        ProtectedAreaRecord& r = state_.ProtectedAreaStruct[index];
        return funcDrawGivenContour(r.area, &r.plot, colour, r.startAngle, r.stopAngle, 0);
    }
    void setLastScannerCouple(int couple) override { state_.vq4_old_active_sf_pair = couple; }
    void requestScannerCoupleRedraw() override { state_.start_or_panel_change = 0; }
    bool takeScannerCouple(int couple) override {
        if (couple == state_.vq4_old_active_sf_pair && state_.start_or_panel_change == 1)
            return false;
        state_.start_or_panel_change = 1;
        return true;
    }

    ProtectPageState& state() { return state_; }

  private:
    ProtectPageState state_;
};

}  // namespace

std::unique_ptr<ProtectPage> makeProtectController(ConfigurationPage& configuration) {
    return std::make_unique<ProtectController>(configuration);
}

ProtectPageState& protectPageState() {
    return static_cast<ProtectController&>(*session().pages.protect).state();
}
