#pragma once

// The configuration manager: the parsed parameter layout, up to five configuration data sets
// (actual, temporary, standard, old and store-temporary), the flags that say where the actual
// configuration came from and whether it is stored, the translation between a parameter's bytes
// and its value text, the store to the scanner with its compatibility checks and the echo
// confirmation, the load from the scanner and the file forms, and the configuration report.
//
// Exactly one manager exists while the configuration module is started; it registers itself as
// the single VqCfgConfigManager. A scanner model supplies the data sets and everything that
// depends on the scanner in a subclass (VqCfgVq4ConfigManager).
//
// The manager takes no lock for parameter access: its callers use it from one thread at a time.
// The named lock "VqCfgConfigManager" is held only around the confirmation exchange of a store.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "config/vq_cfg_config_data.h"
#include "config/vq_cfg_config_layout.h"
#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"
#include "foundation/msc_system_info.h"
#include "foundation/msc_thread.h"

class ConArea;

class VqCfgConfigManager : public MscBase {
  public:
    using Parameter = VqCfgConfigLayout::Parameter;

    static constexpr size_t kConfirmFlagCount = 14;
    // Entry 0 of the confirmation flags holds this value when the safety data are asked for.
    static constexpr int16_t kConfirmSafetyData = 99;

    // Called during a store when the scanner's echo must be confirmed.
    using ConfirmHook = void (*)(VqCfgConfigManager* manager, int16_t* flags);
    // Writes a parameter's value into the report; true when it did.
    using FormatParameterHook = bool (*)(const Parameter* parameter, std::ostream& out);
    // Answers a device information key ("serial_number", "version", "with_dust", ...); true
    // when it answered, the text then being in out.
    using InfoValueHook = bool (*)(const std::string& key, std::string& out);

    // Confirmation state of a store.
    enum : int16_t { kPending = 0, kRejected = 1, kConfirmed = 2 };

    // One range of configuration addresses to write to the scanner.
    struct AdressRange {
        uint32_t first = 0;
        uint32_t last = 0;
        uint8_t confirm = 0;  // 1: the scanner echoes the range for confirmation
        bool NeedsConfirmation() const { return confirm != 0; }
    };
    using RangeList = std::vector<AdressRange>;

    static uint8_t ActualDataId() { return kActualId; }
    static uint8_t TemporaryDataId() { return kTemporaryId; }
    static uint8_t StandardDataId() { return kStandardId; }
    static uint8_t OldDataId() { return kOldId; }

    // Waits of the store and of the reconnection; tests shorten them.
    struct Timing {
        uint32_t rangePauseMs = 1000;    // before each range written without confirmation
        uint32_t reconnectPollMs = 500;  // one step of the wait for the scanner's restart
    };
    static Timing& GetTiming();

    // The named lock around the confirmation exchange.
    static MscLockable& GetLock();

    // Reads the layout file; a file that cannot be parsed fails with the layout's exceptions,
    // a second manager with the registry's EX_InstanceExists. Creates no data set.
    VqCfgConfigManager(const std::string& layoutPath, ConfirmHook hook, uint32_t rangeLimit);
    ~VqCfgConfigManager() override;
    VqCfgConfigManager(const VqCfgConfigManager&) = delete;
    VqCfgConfigManager& operator=(const VqCfgConfigManager&) = delete;

    // --- virtual operations, in the order of the class's table ---
    virtual void CreateDataSets();
    virtual bool ValueToText(const VqCfgConfigData::Iterator& reader, uint32_t type,
                             uint32_t address, uint32_t addition, std::string& out, uint32_t mask,
                             bool isSigned);
    virtual bool TextToValue(VqCfgConfigData& data, uint32_t type, uint32_t address,
                             uint32_t addition, const std::string& text, uint32_t mask,
                             bool isSigned);
    virtual bool AllowsWholeImageRange();
    // ranges: the caller's array of at least range-limit (first, last) pairs.
    virtual bool FillChangedRangeArray(uint32_t (*ranges)[2], uint32_t& count);
    virtual void EnterConfigMode();
    virtual bool ConfirmTransfer();
    virtual void LeaveConfigMode(bool wholeImage, bool stored);
    // Waits up to n polls for the scanner to go away and up to 2n for it to answer again; the
    // progress shows the action given and moves with the polls.
    virtual void WaitForReconnect(uint16_t n, const char* action = "WAIT_FOR_CONNECTION");
    virtual void EncodeWord(uint16_t value, uint8_t* buffer);
    virtual void EncodeDWord(uint32_t value, uint8_t* buffer);
    virtual uint16_t DecodeWord(const uint8_t* buffer);
    virtual uint32_t DecodeDWord(const uint8_t* buffer);
    virtual bool GetParameter(const std::string& name, std::string& out, uint8_t dataId);
    virtual bool SetContour(const std::string& fieldName, uint16_t field, ConArea& contour,
                            uint8_t dataId);
    virtual bool GetContour(uint16_t field, ConArea& contour, uint8_t dataId);
    virtual void WriteFieldName(uint16_t field, std::ostream& os, uint8_t dataId);
    virtual bool StoreToDevice(bool modeSwitch);
    virtual void LoadFromDevice();
    virtual void RestoreOldData();
    virtual void LoadStandardData();
    virtual void StoreToStream(std::ostream& os);
    virtual void WriteToStream(std::ostream& os);
    virtual void LoadFromStream(std::istream& is);
    virtual void BeginTemporary();
    virtual void AcceptTemporary();
    virtual void TemporaryFromOld();
    virtual void ActualToOld();
    virtual uint8_t GetParameterAccess(const Parameter* parameter) const;
    virtual void ReservedOperation();
    virtual RangeList GetChangedRanges();

    // --- parameters ---
    // The access is asked at the write itself, not only when an editor opened: the level may
    // have fallen since. A write the level in force does not allow throws EX_NoRightToChange
    // and changes nothing.
    bool SetParameter(const std::string& name, const std::string& text, uint8_t dataId);
    // What StoreToStream does after writing: the actual data counts as saved to a file. For a
    // caller that writes with WriteToStream and knows only after closing the file that it is
    // complete.
    void BookSavedToFile();
    const VqCfgConfigLayout& GetLayout() const { return layout_; }
    // The first parameter whose full name equals the text (compared in upper case).
    const Parameter* FindParameterByFullName(const std::string& fullName) const;
    bool IsParameterReadOnly(const Parameter* parameter) const;
    bool IsParameterVisible(const Parameter* parameter) const;
    // Layout path of the block that holds protective field n (0..13); std::runtime_error
    // "invalid sf number given" above 13; empty when the layout has no "OUTLINE".
    std::string FormatSFName(uint16_t field, bool withIndex) const;

    // --- change marks over all parameters ---
    bool HasChangedVsDevice() const;
    bool HasChangedVsFile() const;
    void ResetChangedVsDevice();
    void ResetChangedVsFile();

    // --- range tests ---
    bool IsWholeImageRange(const RangeList& ranges) const;
    static bool NeedsConfirmation(const RangeList& ranges);

    // --- state ---
    bool IsDataValid() const;
    void SetDataInvalid();
    bool IsDataFromFile() const { return fromFile_ != 0; }
    bool IsNotInDevice() const { return notInDevice_ != 0; }
    bool IsNotInFile() const { return notInFile_ != 0; }
    bool IsInSyncWithDevice() const { return inSync_ != 0; }
    bool IsQuestionSuppressed() const { return questionSuppressed_ != 0; }
    void SetQuestionSuppressed() { questionSuppressed_ = 1; }
    void ResetQuestionSuppressed() { questionSuppressed_ = 0; }
    int16_t GetConfirmationState() const { return confirmationState_; }
    void SetConfirmed() { confirmationState_ = kConfirmed; }
    void SetRejected() { confirmationState_ = kRejected; }
    void ResetConfirmation() { confirmationState_ = kPending; }
    uint32_t GetRangeLimit() const { return rangeLimit_; }
    const int16_t* GetConfirmFlags() const { return confirmFlags_; }

    FormatParameterHook SetFormatParameterHook(FormatParameterHook hook);
    InfoValueHook SetInfoValueHook(InfoValueHook hook);

    // --- configuration report ---
    // Never throws: a failure ends the report with an error line. From the temporary data set
    // (an open dialog's), values changed there and not yet stored are marked as such.
    void WriteConfigReport(std::ostream& os, uint8_t dataId = kActualId);
    // The data set of the report being written; the format hook reads its values from it.
    uint8_t GetReportDataId() const { return reportDataId_; }
    void WriteReportLine(const std::string& label, const Parameter* parameter, std::ostream& os,
                         uint16_t width);
    // Clock and user name of the report header; null restores the system's.
    using ClockFn = MscSystemInfo::Time (*)();
    using UserNameFn = std::string (*)();
    static void SetReportEnvironment(ClockFn clock, UserNameFn userName);

    // --- other names under which the dialogs know these operations ---
    bool GetParameterText(const std::string& name, std::string& out, uint8_t dataId) {
        return GetParameter(name, out, dataId);
    }
    bool GetContourParameter(uint16_t field, ConArea& contour, uint8_t dataId) {
        return GetContour(field, contour, dataId);
    }
    bool SetContourParameter(const std::string& fieldName, uint16_t field, ConArea& contour,
                             uint8_t dataId) {
        return SetContour(fieldName, field, contour, dataId);
    }
    void PrepareTemporaryData() { BeginTemporary(); }
    // Takes the temporary data set into the actual one as far as the level in force still
    // allows: a value changed there whose change level that level no longer reaches keeps its
    // actual value (the level may fall while a dialog is open). Returns those parameters, in
    // layout order.
    std::vector<const Parameter*> AcceptTemporaryData();
    void ResetTemporaryToOld() { TemporaryFromOld(); }
    void AcceptStoredAsOld() { ActualToOld(); }
    void ClearChangedVsDevice() { ResetChangedVsDevice(); }
    void ClearChangedVsFile() { ResetChangedVsFile(); }
    bool IsWholeImage(const RangeList& ranges) const { return IsWholeImageRange(ranges); }
    static bool HasConfirmRange(const RangeList& ranges) { return NeedsConfirmation(ranges); }

    // --- exceptions ---
    class EX_InvalidParameterSetting : public EX_Base {
      public:
        explicit EX_InvalidParameterSetting(const std::string& text);
    };
    class EX_InvalidParameterGetting : public EX_Base {
      public:
        explicit EX_InvalidParameterGetting(const std::string& text);
    };
    class EX_ErrorWhileStoring : public EX_Base {
      public:
        explicit EX_ErrorWhileStoring(const std::string& text);
    };
    class EX_ErrorWhileLoading : public EX_Base {
      public:
        explicit EX_ErrorWhileLoading(const std::string& text);
    };
    class EX_WrongParameterType : public EX_Base {
      public:
        EX_WrongParameterType();
    };
    // A write that the level in force does not allow.
    class EX_NoRightToChange : public EX_Base {
      public:
        explicit EX_NoRightToChange(const std::string& parameter);
        const std::string& GetParameterName() const { return parameter_; }

      private:
        std::string parameter_;
    };
    class EX_ConfigManagerNotCreated : public EX_Base {
      public:
        explicit EX_ConfigManagerNotCreated(const std::string& text);
    };
    class EX_IncompatibleVersion : public EX_Base {
      public:
        EX_IncompatibleVersion();
    };
    class EX_IncompatibleApplication : public EX_Base {
      public:
        explicit EX_IncompatibleApplication(const std::string& applicationName);
        const std::string& GetApplicationName() const { return applicationName_; }

      private:
        std::string applicationName_;
    };
    class EX_IncompatibleRefcont : public EX_Base {
      public:
        // field: the protective field (index, PSF of a couple) that holds the reference contour
        explicit EX_IncompatibleRefcont(uint16_t field);
        uint16_t GetField() const { return field_; }

      private:
        uint16_t field_;
    };
    class EX_IncompatibleNoRefcont : public EX_Base {
      public:
        EX_IncompatibleNoRefcont();
    };
    class EX_IncompatibleAreaNumber : public EX_Base {
      public:
        EX_IncompatibleAreaNumber();
    };
    class EX_IncompatiblePSFDistance : public EX_Base {
      public:
        EX_IncompatiblePSFDistance();
    };

  protected:
    static constexpr uint8_t kActualId = 0;
    static constexpr uint8_t kTemporaryId = 1;
    static constexpr uint8_t kStandardId = 2;
    static constexpr uint8_t kOldId = 3;

    // The set of an id for reading (0 actual, 1 temporary, 3 old, 2 standard); throws
    // EX_InvalidParameterGetting for a missing set or another id.
    VqCfgConfigData& SetForReading(uint8_t dataId) const;
    // Reads a parameter as an unsigned 16-bit number; false when it cannot be read.
    bool ReadWord(const std::string& name, uint8_t dataId, uint16_t& value);
    // Copies from into to when both exist.
    static void CopySet(std::unique_ptr<VqCfgConfigData>& to,
                        const std::unique_ptr<VqCfgConfigData>& from);
    // Hands the actual set's application to the status model; failures are swallowed.
    void TellApplication();
    // What a load does once the temporary set is checked: it becomes the actual and the old set,
    // and the flags and the status say where it came from. A set from the scanner is in sync
    // with it and is the one a later store compares against; a set from a file is not yet in
    // the scanner.
    enum class LoadedFrom { Device, File };
    void BookLoadedSet(LoadedFrom source);

    // Compatibility checks against the connected scanner (numbers as in the check table:
    // 1 version, 2 application, 3 reference contour, 4 number of fields, 5 field distance,
    // 6 reference contour required).
    enum class CheckFor { Load, Store };
    void RunChecks(uint8_t dataId, CheckFor purpose);
    void CheckVersion(uint8_t dataId);
    std::string ApplicationName(uint16_t application) const;

    // Refuses the scanner's echo of a write from the given set (not necessarily the actual
    // one). The base sets the confirmation state to pending and runs ConfirmTransfer.
    virtual void RefuseTransferOf(VqCfgConfigData& written);

    // Calls every parameter of the layout in depth-first order.
    template <class Fn>
    void ForEachParameter(Fn&& fn) const {
        VqCfgConfigLayout::SerialIterator it(layout_);
        while (it.HasMore()) {
            const Parameter* p = it.Next();
            if (p) fn(*p);
        }
    }
    // The first parameter named exactly "OUTLINE" in depth-first order, or null.
    const Parameter* FindOutline() const;

    ConfirmHook confirmHook_;
    VqCfgConfigLayout layout_;
    std::unique_ptr<VqCfgConfigData> standard_;
    std::unique_ptr<VqCfgConfigData> actual_;
    std::unique_ptr<VqCfgConfigData> temporary_;
    std::unique_ptr<VqCfgConfigData> old_;
    std::unique_ptr<VqCfgConfigData> storeTemporary_;
    int16_t confirmationState_ = kPending;
    uint16_t inSync_ = 0;
    uint8_t fromFile_ = 0;
    uint8_t notInDevice_ = 0;
    uint8_t notInFile_ = 0;
    uint8_t questionSuppressed_ = 0;
    uint32_t rangeLimit_;
    std::unique_ptr<MscSingleInstance<VqCfgConfigManager>> registration_;
    FormatParameterHook formatHook_ = nullptr;
    InfoValueHook infoHook_ = nullptr;
    uint8_t reportDataId_ = kActualId;
    int16_t confirmFlags_[kConfirmFlagCount] = {};

  private:
    void RunConfirmationExchange(bool wholeImage, uint16_t fieldCount, bool& stored);
    bool WriteRanges(const RangeList& ranges, bool& wholeImage, bool& left);
};
