// Where the program is put together: the only file that knows every tab page. It hands the
// frame, through main, the controllers of a pass, the command rows of every page, the callbacks
// the pages' panels bind by name; the frame knows the pages only by their interfaces.

#include "program_pages.h"

#include <functional>
#include <memory>
#include <utility>

#include "app/app_commands.h"
#include "app/command_table.h"
#include "app/frame_pages.h"
#include "app/frame_services.h"
#include "app/page_controllers.h"
#include "app/program_session.h"
#include "library/library.h"
#include "pages/configuration/configuration_controller.h"
#include "pages/diagnosis/diagnosis_controller.h"
#include "pages/measure/measure_controller.h"
#include "pages/protect/protect_controller.h"
#include "ui/ui.h"

namespace {

// A callback bound by name that runs on a page of the pass for as long as the page lives: a pass
// inside another gives the outer page its callback back when it ends. The panel layer's run time
// is up before a pass makes its pages (hmiMain starts it first), so the page's registration is
// the only one.
class PassCallback {
  public:
    PassCallback(const char* name, UiCallbackFn function, void* page)
        : name_(name), function_(function), before_(uiCallbackDataOf(name, nullptr)) {
        registered_ = uiRegisterCallback(name, function, page) == UI_OK;
    }
    ~PassCallback() {
        if (registered_) uiRegisterCallback(name_, function_, before_);
    }
    PassCallback(const PassCallback&) = delete;
    PassCallback& operator=(const PassCallback&) = delete;

  private:
    const char* name_;
    UiCallbackFn function_;
    void* before_ = nullptr;
    bool registered_ = false;
};

// The measure page of a pass with the main panel's measure timer, whose callback runs on it.
class PassMeasurePage final : public MeasureController {
  public:
    explicit PassMeasurePage(std::function<const ProtectedAreaRecord*()> activeField)
        : MeasureController(MeasureLibrary(hmiLibrary()), hmiFrameServices(),
                            std::move(activeField)),
          measureTimer_("MeasureTimerCallback", MeasureTimerCallbackOf,
                        static_cast<MeasurePage*>(this)) {}

  private:
    PassCallback measureTimer_;
};

// The protective-field page of a pass with the main graph's callback.
class PassProtectPage final : public ProtectController {
  public:
    PassProtectPage(ConfigurationPage& configuration, GraphReadOuts& readOuts)
        : ProtectController(ProtectLibrary(hmiLibrary()), hmiFrameServices(), configuration,
                            readOuts),
          graph_("GraphCallback", GraphCallbackOf, static_cast<ProtectPage*>(this)) {}

  private:
    PassCallback graph_;
};

// The diagnosis page of a pass with the diagnosis values' callback.
class PassDiagnosisPage final : public DiagnosisController {
  public:
    explicit PassDiagnosisPage(ConfigurationPage& configuration)
        : DiagnosisController(DiagnosisLibrary(hmiLibrary()), hmiFrameServices(), configuration),
          values_("DiagnosisLoadCallback", DiagnosisLoadCallbackOf,
                  static_cast<DiagnosisPage*>(this)) {}

  private:
    PassCallback values_;
};

PageControllers makePageControllers() {
    return hmiMakeProgramPages(nullptr);
}

void registerCommands() {
    cmdRegisterRows(appCommandRows());
    // Every page binds its rows to itself for its pass.
    cmdRegisterRows(MeasureController::commandRows());
    cmdRegisterRows(ConfigurationController::commandRows());
    cmdRegisterRows(ProtectController::commandRows());
    cmdRegisterRows(DiagnosisController::commandRows());
}

}  // namespace

PageControllers hmiMakeProgramPages(std::unique_ptr<ConfigurationController> configuration) {
    PageControllers pages;
    // The measure page draws only while a field is active; the protective-field page that knows
    // it is made after it, since it writes the graph's read-outs the measure page keeps.
    auto fields = std::make_shared<const ProtectPage*>(nullptr);
    pages.measure = std::make_unique<PassMeasurePage>([fields]() -> const ProtectedAreaRecord* {
        return *fields != nullptr ? (*fields)->activeField() : nullptr;
    });
    pages.configuration = configuration != nullptr
                              ? std::move(configuration)
                              : std::make_unique<ConfigurationController>(
                                    ConfigurationLibrary(hmiLibrary()), hmiFrameServices());
    pages.protect = std::make_unique<PassProtectPage>(*pages.configuration, *pages.measure);
    *fields = pages.protect.get();
    pages.diagnosis = std::make_unique<PassDiagnosisPage>(*pages.configuration);
    return pages;
}

ProgramParts hmiProgramPages() {
    ProgramParts parts;
    parts.makePageControllers = makePageControllers;
    parts.registerCommands = registerCommands;
    return parts;
}
