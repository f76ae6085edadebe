#include "diagnosis/dgn_manager.h"

#include <algorithm>

#include "foundation/lang_reader.h"
#include "foundation/msc_progress.h"

namespace {
constexpr const char* kLocation = "src\\dgnmanager";
}

DgnManager::EX_InvalidDiagnosisID::EX_InvalidDiagnosisID(uint16_t id)
    : EX_Base("DgnManager::EX_InvalidDiagnosisID") {
    GetStream() << "the given diagnosis-id " << id << " is invalid";
}

DgnManager::EX_InvalidDiagnosisValue::EX_InvalidDiagnosisValue(uint16_t id, uint16_t element)
    : EX_Base("DgnManager::EX_InvalidDiagnosisValue") {
    GetStream() << "cannot access the diagnosis value with the id " << id;
    if (element != 0) GetStream() << " and the element-number " << element;
}

DgnManager::EX_CannotFindDiagnosisValue::EX_CannotFindDiagnosisValue(const std::string& name)
    : EX_Base("DgnManager::EX_CannotFindDiagnosisValue") {
    GetStream() << "cannot find a diagnosis value with the name " << name;
}

DgnManager::DgnManager() : registration_(std::make_unique<MscSingleInstance<DgnManager>>(this)) {}

DgnManager::~DgnManager() = default;

void DgnManager::AddValue(const DiagEntry& entry) {
    values_.push_back(entry);
    ++valueCount_;
}

void DgnManager::AddAction(const DiagEntry& entry) {
    actions_.push_back(entry);
}

void DgnManager::ClearActions() {
    actions_.clear();
}

void DgnManager::ClearValues() {
    values_.clear();
    valueCount_ = 0;
}

std::string DgnManager::GetDisplayName(const DiagEntry& entry) {
    return LangReader::GetText("DIAGNOSIS", entry.GetName());
}

uint16_t DgnManager::GetValueId(const std::string& name) const {
    for (const auto& entry : values_)
        if (entry.GetName() == name) return entry.GetID();
    throw EX_CannotFindDiagnosisValue(name);
}

void DgnManager::CheckValueAccess(uint16_t id, uint16_t element) const {
    for (const auto& entry : values_) {
        if (entry.GetID() != id) continue;
        if (entry.GetNumberOfElements() > 0 && element == 0)
            throw EX_InvalidDiagnosisValue(id, element);
        if (element > entry.GetNumberOfElements()) throw EX_InvalidDiagnosisValue(id, element);
    }
}

void DgnManager::BeforeLoading() {}

void DgnManager::AfterLoading() {}

DgnManager::Bytes DgnManager::ReadValue(uint16_t, uint16_t) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

DgnManager::Bytes DgnManager::WriteValue(uint16_t, const std::string&, uint16_t) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

void DgnManager::WriteReport(std::ostream& os) {
    size_t width = 0;
    for (const auto& entry : values_) {
        const std::string name = GetDisplayName(entry);
        if (entry.GetNumberOfElements() == 0) {
            width = std::max(width, name.size());
        } else {
            for (uint16_t k = 1; k <= entry.GetNumberOfElements(); ++k)
                width = std::max(width, name.size() + 1 + std::to_string(k).size());
        }
    }

    auto line = [&](const std::string& label, uint16_t id, uint16_t element) {
        std::string value;
        try {
            const Bytes bytes = ReadValue(id, element);
            value.assign(bytes.begin(), bytes.end());
        } catch (...) {
            value = "-- error --";
        }
        os << label << ": " << std::string(width - label.size(), ' ') << value << "\n";
    };

    MscProgress::Start(valueCount_);
    for (const auto& entry : values_) {
        const std::string name = GetDisplayName(entry);
        if (entry.GetNumberOfElements() == 0) {
            line(name, entry.GetID(), 0);
        } else {
            for (uint16_t k = 1; k <= entry.GetNumberOfElements(); ++k)
                line(name + " " + std::to_string(k), entry.GetID(), k);
        }
        MscProgress::Advance(1);
    }
    MscProgress::Finish();
}
