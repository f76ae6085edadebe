// Area files and the library's contour dialogs for the active protective field.

#include <filesystem>
#include <string>
#include <vector>

#include "app/cyclic.h"
#include "app/field_display.h"
#include "app/hmi_message.h"
#include "app/hmi_panel.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/language.h"
#include "library/library.h"
#include "pages/protect/protect_controller.h"
#include "ui/ui.h"

namespace {

// The right every command that changes a field asks for when it runs; the dimmed menu items
// are not the only guard.
bool mayChangeField(const ProtectLibrary& lib) {
    if (lib.authority.checkAction("CHANGE_PSF") == 1) return true;
    uiBeep();
    return false;
}

// The status viewer shows the command for as long as it runs, on every path.
class StatusAction {
  public:
    StatusAction(library::Dialogs& dialogs, const char* action) : dialogs_(dialogs) {
        dialogs_.beginStatusAction(action);
    }
    ~StatusAction() { dialogs_.endStatusAction(); }
    StatusAction(const StatusAction&) = delete;
    StatusAction& operator=(const StatusAction&) = delete;

  private:
    library::Dialogs& dialogs_;
};

std::string lastAreaDirectory(const ProtectLibrary& lib) {
    std::vector<char> buffer(4096, 0);
    if (lib.settings.readString("LAST_AREA_PATH", buffer.data(), static_cast<int>(buffer.size())) <
        0)
        return std::string();
    return std::string(buffer.data());
}

// Remembers the directory of the chosen file, with its trailing separator.
void rememberAreaDirectory(const ProtectLibrary& lib, const std::string& file) {
    const std::string::size_type slash = file.rfind('/');
    const std::string directory =
        slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    lib.settings.writeString("LAST_AREA_PATH", directory.c_str());
}

// The library's file dialog; empty when the operator chose nothing.
std::string chooseAreaFile(const ProtectLibrary& lib, bool save) {
    const std::string start = lastAreaDirectory(lib);
    return save ? lib.dialogs.saveFileDialog("file_save_title", "areafiles", start.c_str())
                : lib.dialogs.openFileDialog("file_open_title", "areafiles", start.c_str());
}

// Busy cursor while the choice is remembered.
void rememberChoice(const FrameServices& frame, const ProtectLibrary& lib,
                    const std::string& file) {
    uiSetPanelAttribute(frame.mainPanel(), UI_ATTR_MOUSE_CURSOR, UI_CURSOR_BUSY);
    rememberAreaDirectory(lib, file);
    uiSetPanelAttribute(frame.mainPanel(), UI_ATTR_MOUSE_CURSOR, UI_CURSOR_DEFAULT);
}

}  // namespace

ProtectedAreaRecord* ProtectController::editedField() {
    const int index = index_actual_protected_area;
    if (ActualProtectedAreaStruct == nullptr || index < 0 || index >= kProtectedAreaCount)
        return nullptr;
    return ActualProtectedAreaStruct;
}

// Stores the changed active field into the configuration and redraws it. When the store
// fails, the field is read back from the configuration and drawn as it stands there, so that
// what the program holds never differs from the configuration. The level may have fallen while
// the command's window was open, so the right is asked again first; without it the field is
// likewise drawn from the configuration.
int ProtectController::storeActiveField(const char* messageId) {
    const int index = index_actual_protected_area;
    if (!mayChangeField(lib_)) {
        funcShowProtectedArea(index);
        return 0;
    }
    const int result = funcStoreDefinedProtectedArea(index);
    if (result >= 0) return result;
    funcCallMessagePopup(messageId);
    funcShowProtectedArea(index);
    return result;
}

int ProtectController::funcLoadProtectedAreaFromFile() {
    ProtectedAreaRecord* field = editedField();
    if (field == nullptr || !mayChangeField(lib_)) return 0;
    const std::string file = chooseAreaFile(lib_, false);
    if (file.empty()) return 0;
    StatusAction status(lib_.dialogs, "LOAD_SF_FROM_FILE");
    rememberChoice(frame_, lib_, file);
    const auto handle = static_cast<std::uint32_t>(field->area);
    lib_.system.takeLastErrorReason();
    if (lib_.contour.loadArea(handle, file.c_str()) < 0) {
        funcCallLoadFailurePopup("MSG_ERROR_LOAD_CONTOUR_FROM_FILE");
        // The library's area may hold part of the file: take the configuration's again.
        funcShowProtectedArea(index_actual_protected_area);
        return -1;
    }
    return storeActiveField("MSG_ERROR_LOAD_CONTOUR_FROM_FILE");
}

int ProtectController::funcStoreProtectedAreaToFile() {
    ProtectedAreaRecord* field = editedField();
    if (field == nullptr) return 0;
    const std::string file = chooseAreaFile(lib_, true);
    if (file.empty()) return 0;
    StatusAction status(lib_.dialogs, "STORE_SF_TO_FILE");
    rememberChoice(frame_, lib_, file);
    if (lib_.contour.saveArea(static_cast<std::uint32_t>(field->area), file.c_str()) < 0) {
        funcCallMessagePopup("MSG_ERROR_SAVE_CONTOUR_TO_FILE");
        return -1;
    }
    funcCallMessagePopup("MSG_SAVE_CONTOUR_TO_FILE");
    return 0;
}

int ProtectController::funcCallDefineContourDialog() {
    ProtectedAreaRecord* field = editedField();
    if (field == nullptr || !mayChangeField(lib_)) return 0;
    StatusAction status(lib_.dialogs, "DEFINE_AREA");
    if (lib_.dialogs.initContourDialog() < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_CONTOUR_DIALOG");
        return -1;
    }
    const int index = index_actual_protected_area;
    const bool psf = field->kind == 1;
    const double maximum = psf ? frame_.maxPsfDistance() : frame_.maxOsfDistance();
    if (index % 2 == 0)
        funcMemorizeRefcontFlags(field->area, field->startAngle, field->stopAngle, index);
    const int r = lib_.dialogs.callDefineContourDialog(static_cast<std::uint32_t>(field->area),
                                                       maximum / 1000.0);
    int result = 0;
    if (r < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_CONTOUR_DIALOG");
        result = r;
    } else if (r == 1) {
        if (index % 2 == 0) funcSupplyRefcontFlags(field->area, index);
        result = storeActiveField("MSG_ERROR_SAVE_CONTOUR");
    }
    lib_.dialogs.doneContourDialog();
    return result;
}

int ProtectController::funcCallCutContourDialog() {
    ProtectedAreaRecord* field = editedField();
    if (field == nullptr || !mayChangeField(lib_)) return 0;
    StatusAction status(lib_.dialogs, "CUT_CONTOUR");
    if (lib_.dialogs.initContourDialog() < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_CUT_CONTOUR_DIALOG");
        return -1;
    }
    const int r = lib_.dialogs.callCutContourDialog(static_cast<std::uint32_t>(field->area));
    int result = 0;
    if (r < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_CUT_CONTOUR_DIALOG");
        result = r;
    } else if (r == 1) {
        result = storeActiveField("MSG_ERROR_SAVE_CONTOUR");
    }
    lib_.dialogs.doneContourDialog();
    return result;
}

int ProtectController::funcDeleteContour() {
    ProtectedAreaRecord* field = editedField();
    if (field == nullptr || !mayChangeField(lib_)) return 0;
    StatusAction status(lib_.dialogs, "DELETE_CONTOUR");
    char headline[100] = "";
    char text[500] = "";
    if (funcGetLanguageMainPanelMessage("MSG_QUESTION_DELETE_CONTOUR", headline, sizeof headline,
                                        text, sizeof text) < 0) {
        uiMessagePopup("Error load language-text",
                       "Error while loading language-text for the message: "
                       "MSG_QUESTION_DELETE_CONTOUR");
        return -1;
    }
    // The question names the field it would delete ("%s" of the text).
    std::string question = text;
    if (const size_t at = question.find("%s"); at != std::string::npos)
        question.replace(at, 2, field->name);
    if (lib_.dialogs.confirmDialog(headline, question.c_str()) != 1) return 0;
    // The default contour; a PSF keeps its reference-contour stretches.
    const int index = index_actual_protected_area;
    const auto handle = static_cast<std::uint32_t>(field->area);
    if (index % 2 == 0)
        funcMemorizeRefcontFlags(field->area, field->startAngle, field->stopAngle, index);
    if (lib_.contour.makeDefaultArea(handle) < 0) {
        funcCallMessagePopup("MSG_ERROR_DELETE_CONTOUR");
        funcShowProtectedArea(index);
        return -1;
    }
    if (index % 2 == 0) funcSupplyRefcontFlags(field->area, index);
    return storeActiveField("MSG_ERROR_DELETE_CONTOUR");
}

int ProtectController::funcShowPrintPADialog() {
    StatusAction status(lib_.dialogs, "PRINTPA_CONTOUR");
    if (lib_.dialogs.printAreaDialog(index_actual_protected_area) < 0) {
        funcCallMessagePopup("MSG_ERROR_OPEN_PRINTPA_DIALOG");
        return -1;
    }
    return 0;
}
