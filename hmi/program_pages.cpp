// Where the program is put together: the only file that knows every tab page. It hands the
// frame, through main, the controllers of a pass, the command rows of every page, the callbacks
// the pages' panels bind by name; the frame knows the pages only by their interfaces.

#include "program_pages.h"

#include <iterator>

#include "app/app_commands.h"
#include "app/command_table.h"
#include "app/page_controllers.h"
#include "app/program_session.h"
#include "pages/configuration/configuration_commands.h"
#include "pages/configuration/configuration_controller.h"
#include "pages/configuration/vq_config.h"
#include "pages/diagnosis/diagnosis.h"
#include "pages/diagnosis/diagnosis_commands.h"
#include "pages/diagnosis/diagnosis_controller.h"
#include "pages/measure/measure_controller.h"
#include "pages/protect/protect_controller.h"
#include "ui/ui.h"

namespace {

// The main panel's timers, whose callbacks run on the measure page of the pass, their data.
const UiCallbackEntry kMeasureTimers[] = {
    {"TimerCallback", MeasureController::TimerCallbackOf},
    {"MeasureTimerCallback", MeasureController::MeasureTimerCallbackOf},
    {"GraphTimerCallback", MeasureController::GraphTimerCallbackOf},
};
constexpr int kMeasureTimerCount = static_cast<int>(std::size(kMeasureTimers));

// The measure page of a pass, the timers' callbacks registered on it for as long as it lives, as
// the protective-field page below has the graph's: a pass inside another gives them back.
class PassMeasurePage final : public MeasureController {
  public:
    PassMeasurePage() {
        for (int i = 0; i < kMeasureTimerCount; ++i) {
            before_[i] = uiCallbackDataOf(kMeasureTimers[i].name, nullptr);
            registered_[i] = uiRegisterCallback(kMeasureTimers[i].name, kMeasureTimers[i].function,
                                                static_cast<MeasurePage*>(this)) == UI_OK;
        }
    }
    ~PassMeasurePage() override {
        for (int i = 0; i < kMeasureTimerCount; ++i)
            if (registered_[i])
                uiRegisterCallback(kMeasureTimers[i].name, kMeasureTimers[i].function, before_[i]);
    }
    PassMeasurePage(const PassMeasurePage&) = delete;
    PassMeasurePage& operator=(const PassMeasurePage&) = delete;

  private:
    void* before_[kMeasureTimerCount] = {};
    bool registered_[kMeasureTimerCount] = {};
};

// The protective-field page of a pass, the main graph's callback registered on it for as long as
// it lives: a pass inside another gives the outer page its callback back when it ends. Before
// the run time is up, registerPageCallbacks registers it for the pass.
class PassProtectPage final : public ProtectController {
  public:
    explicit PassProtectPage(ConfigurationPage& configuration)
        : ProtectController(configuration), before_(uiCallbackDataOf("GraphCallback", nullptr)) {
        registered_ = uiRegisterCallback("GraphCallback", GraphCallbackOf,
                                         static_cast<ProtectPage*>(this)) == UI_OK;
    }
    ~PassProtectPage() override {
        if (registered_) uiRegisterCallback("GraphCallback", GraphCallbackOf, before_);
    }
    PassProtectPage(const PassProtectPage&) = delete;
    PassProtectPage& operator=(const PassProtectPage&) = delete;

  private:
    void* before_ = nullptr;
    bool registered_ = false;
};

PageControllers makePageControllers() {
    PageControllers pages;
    pages.measure = std::make_unique<PassMeasurePage>();
    pages.configuration = makeConfigurationController();
    pages.protect = std::make_unique<PassProtectPage>(*pages.configuration);
    pages.diagnosis = makeDiagnosisController();
    return pages;
}

void registerCommands() {
    cmdRegisterRows(appCommandRows());
    // The page binds these to itself for its pass.
    cmdRegisterRows(MeasureController::commandRows());
    cmdRegisterRows(configurationCommandRows());
    // The page binds these to itself for its pass.
    cmdRegisterRows(ProtectController::commandRows());
    cmdRegisterRows(diagnosisCommandRows());
}

void registerPageCallbacks() {
    // The main graph's callback runs on the protective-field page of the pass, its data.
    ProgramSession* pass = ProgramSession::current();
    uiRegisterCallback("GraphCallback", ProtectController::GraphCallbackOf,
                       pass != nullptr ? pass->pages.protect.get() : nullptr);
    // The timers' callbacks run on the measure page of the pass.
    for (const UiCallbackEntry& timer : kMeasureTimers)
        uiRegisterCallback(timer.name, timer.function,
                           pass != nullptr ? pass->pages.measure.get() : nullptr);
    static const UiCallbackEntry kEntries[] = {
        {"DiagnosisLoadCallback", DiagnosisLoadCallback},
    };
    uiRegisterCallbacks(kEntries, static_cast<int>(sizeof kEntries / sizeof kEntries[0]));
}

}  // namespace

ProgramParts hmiProgramPages() {
    ProgramParts parts;
    parts.makePageControllers = makePageControllers;
    parts.registerCommands = registerCommands;
    parts.registerPageCallbacks = registerPageCallbacks;
    return parts;
}
