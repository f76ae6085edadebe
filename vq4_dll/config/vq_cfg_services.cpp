#include "config/vq_cfg_services.h"

// The neighbours are separate modules of the library; a build without one of them (a partial
// build of the core) answers as the module would when nothing is registered.
#if __has_include("foundation/msc_progress.h")
#include "foundation/msc_progress.h"
#define VQCFG_HAS_PROGRESS 1
#endif

#if __has_include("foundation/lang_reader.h")
#include "foundation/lang_reader.h"
#define VQCFG_HAS_LANG 1
#else
#include "foundation/exception_report.h"
#endif

namespace VqCfgServices {

void ProgressStart(uint32_t total) {
#ifdef VQCFG_HAS_PROGRESS
    MscProgress::Start(total);
#else
    (void)total;
#endif
}

void ProgressSetPosition(uint32_t position) {
#ifdef VQCFG_HAS_PROGRESS
    MscProgress::SetPosition(position);
#else
    (void)position;
#endif
}

void ProgressAdvance(uint32_t step) {
#ifdef VQCFG_HAS_PROGRESS
    MscProgress::Advance(step);
#else
    (void)step;
#endif
}

void ProgressFinish() {
#ifdef VQCFG_HAS_PROGRESS
    MscProgress::Finish();
#endif
}

void ProgressSetAction(const std::string& key) {
#ifdef VQCFG_HAS_PROGRESS
    MscProgress::SetAction(key);
#else
    (void)key;
#endif
}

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

std::string GetLangText(const std::string& panel, const std::string& id) {
#ifdef VQCFG_HAS_LANG
    return LangReader::GetText(panel, id);
#else
    return MscReportHooks::LangText(panel, id);
#endif
}

std::string GetLangDescription(const std::string& panel, const std::string& id) {
#ifdef VQCFG_HAS_LANG
    return LangReader::GetDescription(panel, id);
#else
    (void)panel;
    return id;
#endif
}

}  // namespace VqCfgServices
