/*
 * Carries out the managers' calls to the status model, the scanner's limits, the authority module
 * and the message boxes. The queries turn an exception into a fixed answer, whereas renewing the
 * limits and showing a box let it through to the caller.
 */
#include "cfgmanager/vq_cfg_manager_services.h"

#include "authority/ath_interface.h"
#include "diagnosis/dgn_scanner_limits.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace VqCfgManagerServices {

// base_ is declared before vq4_ and so is initialised first; the cast relies on that order.
Status::Status() : base_(MscSingleInstance<StsInfoBase>::GetUser()), vq4_(Cast(base_.Get())) {}

StsVQ4Info* Status::Cast(StsInfoBase* base) {
    auto* model = dynamic_cast<StsVQ4Info*>(base);
    // A null base and a model of another type both fail the cast and end in the same exception.
    if (!model) throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<StsVQ4Info>());
    return model;
}

void RenewScannerLimits() {
    dgnRenewScannerLimits();
}

uint16_t NumberOfProtectedFields() {
    try {
        Status status;
        return static_cast<uint16_t>(status->GetNrOfProtectedAreas());
    } catch (...) {
        return 8;
    }
}

bool GetCurrentLevel(uint16_t& level) {
    try {
        level = AthInterface::GetCurrentLevel();
        return true;
    } catch (...) {
        return false;
    }
}

bool IsActionAllowed(const std::string& action) {
    try {
        return AthInterface::IsActionAllowed(action);
    } catch (...) {
        return false;
    }
}

void ShowMessageBox(BoxIcon icon, const std::string& captionId, const std::string& text) {
    SystemDialogs::MessageRequest request;
    request.caption = LangReader::GetDescription("MESSAGE_MAINPANEL", captionId);
    request.text = text;
    request.buttons = SystemDialogs::Buttons::Ok;
    request.icon =
        icon == BoxIcon::Error ? SystemDialogs::Icon::Error : SystemDialogs::Icon::Information;
    request.modality = SystemDialogs::Modality::System;
    SystemDialogs::ShowMessage(request);
}

}  // namespace VqCfgManagerServices
