/*
 * Forwards the configuration image's requests to the link, status model, diagnosis, authority
 * control, progress reporter and language texts. Nothing is kept between calls: each request looks
 * its neighbour up anew, so one registered or removed meanwhile is noticed at the next call. Calls
 * to the status model go through Status, and questions about the serial line go through FromLine.
 * Some functions turn a missing neighbour into a default value, while others let the exception
 * pass.
 */
#include "config/vq_cfg_services.h"

#include "authority/ath_interface.h"
#include "diagnosis/dgn_vq4_diagnosis.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_single_instance.h"
#include "link/com_winnt_serial_itf.h"
#include "link/ptk_vq4_interface.h"
#include "status/sts_vq4_info.h"

namespace {
// The registered status model as a StsVQ4Info; throws EX_InstanceNotExists without one.
class Status {
  public:
    Status() : base_(MscSingleInstance<StsInfoBase>::GetUser()), vq4_(Cast(base_.Get())) {}
    StsVQ4Info& Get() { return *vq4_.Get(); }

  private:
    // The cast gives null for a registered model of another class, which is then reported just
    // like a missing one.
    static StsVQ4Info* Cast(StsInfoBase* base) {
        auto* model = dynamic_cast<StsVQ4Info*>(base);
        if (!model) {
            throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<StsVQ4Info>());
        }
        return model;
    }
    // Must stay declared before vq4_: members are initialised in this order, and vq4_ is made from
    // base_.
    MscSingleInstance<StsInfoBase>::User base_;
    MscSingleInstance<StsVQ4Info>::User vq4_;
};
}  // namespace

namespace VqCfgServices {

namespace {
// The real serial line under the registered link, or null.
template <class Fn>
uint32_t FromLine(Fn&& fn) {
    // Without a registered link the answer is 0, with no exception raised on the way.
    if (!MscSingleInstance<PtkInterface>::Exists()) return 0;
    try {
        MscSingleInstance<PtkInterface>::User link = MscSingleInstance<PtkInterface>::GetUser();
        const auto* vq4 = dynamic_cast<const PtkVQ4Interface*>(link.Get());
        // A link or line of another class gives null here and so ends as 0.
        const auto* line =
            vq4 ? dynamic_cast<const ComWinNTSerialItf*>(vq4->GetSerialItf()) : nullptr;
        // fn runs while link is still held, so the line's parameters are read under that hold.
        return line ? fn(line->GetParameter()) : 0;
    } catch (...) {
        return 0;
    }
}
}  // namespace

uint32_t GetLineBaudRate() {
    return FromLine([](const ComWinNTSerialItf::Parameter& p) { return p.GetBaudRate(); });
}

uint32_t GetLinePort() {
    return FromLine([](const ComWinNTSerialItf::Parameter& p) { return p.GetPort(); });
}

void ProgressStart(uint32_t total) {
    MscProgress::Start(total);
}

void ProgressSetPosition(uint32_t position) {
    MscProgress::SetPosition(position);
}

void ProgressAdvance(uint32_t step) {
    MscProgress::Advance(step);
}

void ProgressFinish() {
    MscProgress::Finish();
}

void ProgressSetAction(const std::string& key) {
    MscProgress::SetAction(key);
}

std::string GetLangText(const std::string& panel, const std::string& id) {
    return LangReader::GetText(panel, id);
}

std::string GetLangDescription(const std::string& panel, const std::string& id) {
    return LangReader::GetDescription(panel, id);
}

uint32_t GetCurrentAuthorityLevel() {
    return AthInterface::GetCurrentLevel();
}

std::vector<uint8_t> GetPasswordBytes() {
    return AthInterface::GetPasswordBytes();
}

void UpdateAccessLevel() {
    AthVQ4Interface::UpdateAccessLevel();
}

bool GetEffectiveMaxPSFDistance(uint16_t& value) {
    // False stands only for no registered model; a model of another class makes Status throw.
    if (!MscSingleInstance<StsInfoBase>::Exists()) return false;
    // The temporary Status lives to the end of the statement, which keeps the reference from Get
    // valid for the call.
    value = Status().Get().GetEffectiveMaxPSFDistance();
    return true;
}

void MarkFieldChanged(uint16_t fieldNumber) {
    try {
        Status().Get().SetSFAreaChanged(fieldNumber);
    } catch (...) {
        // the status model only mirrors the change; the image holds it already
    }
}

int GetRangeType() {
    if (!MscSingleInstance<StsInfoBase>::Exists()) return 1;
    return Status().Get().GetRangeType();
}

int GetOperationMode() {
    // No check for a registered model here, so EX_InstanceNotExists reaches the caller.
    return Status().Get().GetOperationMode();
}

std::string ReadScannerIdentity() {
    try {
        if (!MscSingleInstance<DgnVQ4Diagnosis>::Exists()) return {};
        DgnVQ4Diagnosis::Bytes serial;
        MscSingleInstance<DgnVQ4Diagnosis>::GetUser()->ReadSerialNumber(serial);
        // The bytes are taken as they come, zero bytes and trailing blanks included, so identities
        // compare byte for byte.
        return std::string(serial.begin(), serial.end());
    } catch (...) {
        // A scanner that cannot be named is treated as any scanner.
        return {};
    }
}

}  // namespace VqCfgServices
