#pragma once

// The configuration manager of the VQ4 scanner: its four VQ4 images (actual, temporary,
// store-temporary, old; no standard set), the scanner's configuration mode and echo
// confirmation, the protective fields as contours, the address ranges a store must write, the
// stores of changed and of selected protective fields, the scanner's standard configuration,
// and the texts built from the image's words (field names, dates, switch definitions, scaled
// values).

#include <cstdint>
#include <string>
#include <vector>

#include "cfgmanager/vq_cfg_config_manager.h"
#include "config/vq_cfg_vq4_config_data.h"

class VqCfgVq4ConfigManager : public VqCfgConfigManager {
  public:
    // The scanner's echo of the last written data; for reading only.
    static uint8_t EchoDataId() { return kEchoId; }

    // Reads the layout and creates the data sets.
    VqCfgVq4ConfigManager(const std::string& layoutPath, ConfirmHook hook, uint32_t rangeLimit);
    ~VqCfgVq4ConfigManager() override;

    // --- overrides ---
    void CreateDataSets() override;
    bool AllowsWholeImageRange() override { return false; }
    void EnterConfigMode() override;
    bool ConfirmTransfer() override;
    void LeaveConfigMode(bool wholeImage, bool stored) override;
    // The base load; a transfer that an earlier run or a lost line broke off during its echo is
    // settled by the read, and the operator told what the scanner kept.
    void LoadFromDevice() override;
    bool GetParameter(const std::string& name, std::string& out, uint8_t dataId) override;
    bool SetContour(const std::string& fieldName, uint16_t field, ConArea& contour,
                    uint8_t dataId) override;
    bool GetContour(uint16_t field, ConArea& contour, uint8_t dataId) override;
    void WriteFieldName(uint16_t field, std::ostream& os, uint8_t dataId) override;
    RangeList GetChangedRanges() override;

    // --- data sets ---
    void ReleaseDataSets();

    // --- stores of protective fields and the standard configuration ---
    // Writes field n (0..13) inside configuration mode, which the caller has entered; with
    // last set the write ends with the image CRC and the echo is confirmed. True when stored
    // or accepted.
    bool StoreSF(uint16_t field, bool last);
    // Writes every field whose outline changed against the scanner in one stay in
    // configuration mode; true also when nothing changed.
    bool StoreChangedSFs();
    // Stores the selected fields (one flag per field) on top of the old configuration.
    bool StoreCheckedSFs(const std::vector<bool>& selection);
    // The scanner takes its standard configuration; the actual data are then reloaded from it.
    bool SetStandardConfiguration();

    // Whether changed safety (SK) or non-safety (NSK) data wait to be stored.
    bool IsSKDataNotStored();
    bool IsNSKDataNotStored();

    // --- field texts ---
    std::string CalcSFName(uint16_t field, bool withIndex) const {
        return FormatSFName(field, withIndex);
    }
    // The couple of field n; std::runtime_error "invalid sf number given" above 13.
    uint16_t CalcSFNumber(uint16_t field) const;
    static std::string CreateDateString(const std::string& dateWord, const std::string& timeWord);
    // The day of a date word alone, "dd.mm.yyyy", as the date text begins.
    static std::string CreateDayString(const std::string& dateWord);
    // The time of a time word alone, "hh:mm", as the date text ends.
    static std::string CreateTimeString(const std::string& timeWord);
    static std::string CreateSwitchDefString(const std::string& switchWord);
    static std::string CreateSwitchString(const Parameter* parameter,
                                          const std::string& switchWord);
    static std::string CreateSwitchStartString(const std::string& switchWord, uint16_t bit);
    static std::string CreateSwitchToString(const std::string& switchWord, uint16_t bit);
    static std::string FormatWaTimeValue(const std::string& value);
    static std::string FormatScaledValue(const std::string& pathName, const std::string& value);
    static std::string FormatScaledOffsetValue(const std::string& pathName,
                                               const std::string& value);
    // Whether the parameter's number stands for a time or an angle: the restart and response
    // times, the output resolution and the angles of the measuring range and the outputs.
    static bool HasUnitValue(const std::string& pathName);
    // The text of such a value as the parameter tree and the report show it: the restart time's
    // manual restart, else the scaled value with its unit, an angle from the scan's start.
    static std::string FormatUnitValue(const std::string& pathName, const std::string& value);
    // What one step of such a parameter is worth in its unit ("40 ms"); empty for others.
    static std::string StepText(const std::string& pathName);
    // What the value of such a parameter means, in words and its unit ("manual restart",
    // "automatic restart after 10160 ms", "-5.04 °"); empty for others.
    static std::string ValueMeaning(const std::string& pathName, const std::string& value);
    // The value with a meaning of its own (the restart time's 255) and that meaning; false for
    // a parameter without one.
    static bool SpecialValue(const std::string& pathName, std::string& value, std::string& meaning);

    const int16_t* GetFieldConfirmFlags() const { return fieldConfirm_; }

  protected:
    void RefuseTransferOf(VqCfgConfigData& written) override;

  private:
    static constexpr uint8_t kEchoId = 4;

    enum class Part { None, NonSafety, Safety, Field };
    struct ChangedParts {
        bool nonSafety = false;
        bool safety = false;
        bool field = false;
    };
    // The parts of the image that hold parameters changed against the scanner.
    ChangedParts FindChangedParts() const;
    VqCfgVQ4ConfigData& Image(const std::unique_ptr<VqCfgConfigData>& set) const;
    // Writes field n and runs its confirmation exchange; no bookkeeping.
    bool WriteSF(uint16_t field, bool last);
    // What a stored field store leaves: the scanner's image taken as the device's.
    void BookFieldsStored();

    // The change marks of every parameter and the manager's flags, taken before a store that
    // works on another set than the operator's, and put back after it.
    struct EditState {
        std::vector<uint8_t> marks;  // one entry per parameter, in depth-first order
        uint16_t inSync = 0;
        uint8_t fromFile = 0;
        uint8_t notInDevice = 0;
        uint8_t notInFile = 0;
        uint8_t questionSuppressed = 0;
    };
    EditState TakeEditState() const;
    void RestoreEditState(const EditState& state);
    // Writes the contours of the selected fields of the actual set into the temporary set (which
    // holds the old data) and runs the compatibility checks on them; the fields written.
    std::vector<uint16_t> SelectFields(const std::vector<bool>& selection);
    // Stores the temporary set (old data plus the selected fields) while the actual set with the
    // operator's edits stays aside; afterwards the actual set keeps every edit that was not
    // stored, marked as before (before: the state taken ahead of the selection).
    bool StoreSelectedFields(const std::vector<uint16_t>& fields, const EditState& before);

    int16_t fieldConfirm_[kConfirmFlagCount] = {};
};
