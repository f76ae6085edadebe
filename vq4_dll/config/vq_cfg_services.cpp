#include "config/vq_cfg_services.h"

#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"

namespace VqCfgServices {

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

// Authority and status model are modules of their own; while a build holds neither, the
// image answers as those modules would with nothing registered that matters here: level 0
// without password, no distance limit of the scanner, range type 1 and no known mode.
uint32_t GetCurrentAuthorityLevel() {
    return 0;
}

std::vector<uint8_t> GetPasswordBytes() {
    return {};
}

void UpdateAccessLevel() {}

bool GetEffectiveMaxPSFDistance(uint16_t& value) {
    (void)value;
    return false;
}

void MarkFieldChanged(uint16_t fieldNumber) {
    (void)fieldNumber;
}

int GetRangeType() {
    return 1;
}

int GetOperationMode() {
    return 255;
}

}  // namespace VqCfgServices
