#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"

// The diagnosis value manager: a fixed table of named diagnosis values (read as text) and of
// named actions (written or triggered), each with a diagnosis manager id, and the text report
// of all values. The VQ4 manager registers the tables and reads and writes through the VQ4
// diagnosis requests. Exactly one manager exists (registered as the single DgnManager).
class DgnManager : public MscBase {
  public:
    using Bytes = std::vector<uint8_t>;

    // One named value or action; the name is also its key in language panel "DIAGNOSIS".
    class DiagEntry {
      public:
        DiagEntry(std::string name, uint16_t id, uint16_t numberOfElements, uint8_t kind)
            : name_(std::move(name)), id_(id), numberOfElements_(numberOfElements), kind_(kind) {}

        const std::string& GetName() const { return name_; }
        uint16_t GetID() const { return id_; }
        uint16_t GetNumberOfElements() const { return numberOfElements_; }
        uint8_t GetKind() const { return kind_; }
        // The element its user works on (0 for a single value); 0 after construction.
        uint16_t GetElement() const { return element_; }
        void SetElement(uint16_t element) { element_ = element; }

      private:
        std::string name_;
        uint16_t id_;
        uint16_t numberOfElements_;
        uint8_t kind_;
        uint16_t element_ = 0;
    };

    DgnManager();
    ~DgnManager() override;
    DgnManager(const DgnManager&) = delete;
    DgnManager& operator=(const DgnManager&) = delete;

    void AddValue(const DiagEntry& entry);
    void AddAction(const DiagEntry& entry);
    void ClearActions();
    uint16_t GetNumberOfValues() const { return valueCount_; }
    const std::list<DiagEntry>& GetValues() const { return values_; }
    const std::list<DiagEntry>& GetActions() const { return actions_; }
    size_t GetNumberOfActions() const { return actions_.size(); }

    // The entry's name as text of language panel "DIAGNOSIS".
    static std::string GetDisplayName(const DiagEntry& entry);
    // Id of the first value of that name (exact case); actions are not searched.
    uint16_t GetValueId(const std::string& name) const;
    // Throws EX_InvalidDiagnosisValue for element 0 of a value with elements and for an
    // element beyond a value's count; ids without a value pass.
    void CheckValueAccess(uint16_t id, uint16_t element) const;

    virtual void BeforeLoading();
    virtual void AfterLoading();
    virtual Bytes ReadValue(uint16_t id, uint16_t element);
    virtual Bytes WriteValue(uint16_t id, const std::string& text, uint16_t element);
    // The text report of all values: "<name>: <blanks><value>" per line, the values in one
    // column; a failed read shows kReportReadError.
    virtual void WriteReport(std::ostream& os);

    // The report's mark of a value that could not be read. The report goes into the service
    // file, which the maker's tools read in every language: it stays this text.
    static constexpr const char* kReportReadError = "-- error --";
    // What a window or printout shows for a value that could not be read, in the language in
    // use; element rows carry the longer mark.
    static std::string ShownReadError(bool element);
    // A value as the windows and printouts show it: the language's words inside the labels of
    // structured values, the device type, the identity and the automatic restart, its decimal
    // separator and a blank before a unit. The report keeps the scanner's text.
    static std::string ShownValue(uint16_t id, const std::string& text);
    // A value typed in a window, back in the form the write expects: the device type takes the
    // language's labels and the scanner's.
    static std::string WrittenValue(uint16_t id, const std::string& typed);

    class EX_InvalidDiagnosisID : public EX_Base {
      public:
        explicit EX_InvalidDiagnosisID(uint16_t id);
    };
    class EX_InvalidDiagnosisValue : public EX_Base {
      public:
        EX_InvalidDiagnosisValue(uint16_t id, uint16_t element);
    };
    class EX_CannotFindDiagnosisValue : public EX_Base {
      public:
        explicit EX_CannotFindDiagnosisValue(const std::string& name);
    };

  protected:
    void ClearValues();

  private:
    std::list<DiagEntry> values_;
    std::unique_ptr<MscSingleInstance<DgnManager>> registration_;
    std::list<DiagEntry> actions_;
    uint16_t valueCount_ = 0;
};
