#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"

class DgnLink;

// The one object through which the library exchanges diagnosis messages with the VQ4 scanner:
// reads of the device diagnosis items (0x40, answered by 'A'), the diagnosis writes inside
// configuration mode (0x42), the standard configuration (0x38), the reset, the calibration
// look-up table (0x65, 0x66), the output parameter (0x1A) and the baud rate (0x19). Every
// exchange holds the protocol interface's system lock from its send to its last wait.
class DgnVQ4Diagnosis : public MscBase {
  public:
    using Bytes = std::vector<uint8_t>;

    // One dust tolerance zone of the scanner.
    class DustToleranceZoneItem {
      public:
        DustToleranceZoneItem(uint16_t rangeEnd, uint16_t toleranceWithDust,
                              uint16_t toleranceWithoutDust)
            : rangeEnd_(rangeEnd),
              toleranceWithDust_(toleranceWithDust),
              toleranceWithoutDust_(toleranceWithoutDust) {}
        uint16_t GetRangeEnd() const { return rangeEnd_; }
        uint16_t GetToleranceWithDust() const { return toleranceWithDust_; }
        uint16_t GetToleranceWithoutDust() const { return toleranceWithoutDust_; }
        bool operator==(const DustToleranceZoneItem&) const = default;

      private:
        uint16_t rangeEnd_;
        uint16_t toleranceWithDust_;
        uint16_t toleranceWithoutDust_;
    };
    using DustToleranceZones = std::list<DustToleranceZoneItem>;

    DgnVQ4Diagnosis();
    ~DgnVQ4Diagnosis() override;
    DgnVQ4Diagnosis(const DgnVQ4Diagnosis&) = delete;
    DgnVQ4Diagnosis& operator=(const DgnVQ4Diagnosis&) = delete;

    // --- reads ---------------------------------------------------------------------------
    void ReadDiagnosisData(uint16_t item, uint16_t element, Bytes& bytes);
    void ReadDiagnosisWord(uint16_t item, uint16_t element, int& value);

    void ReadSystemName(Bytes& bytes) { ReadDiagnosisData(1, 0, bytes); }
    void ReadSystemDescription(Bytes& bytes) { ReadDiagnosisData(2, 0, bytes); }
    void ReadSerialNumber(Bytes& bytes) { ReadDiagnosisData(3, 0, bytes); }
    void ReadProductionComment(Bytes& bytes) { ReadDiagnosisData(4, 0, bytes); }
    void ReadHourCounter(Bytes& text) { ReadDuration(6, text); }
    void ReadSoftwareVersion(Bytes& bytes) { ReadDiagnosisData(7, 0, bytes); }
    void ReadCurrentAccessLevel(uint16_t& value) { ReadWord(8, value); }
    // Slot 1 holds the password of level 2, slot 2 that of level 3.
    void ReadLevelPassword(uint16_t slot, Bytes& bytes) {
        ReadDiagnosisData(9, static_cast<uint16_t>(slot - 1), bytes);
    }
    void ReadItem10(uint16_t& value) { ReadWord(10, value); }
    void ReadSpwPassword(Bytes& bytes) { ReadDiagnosisData(11, 0, bytes); }
    void ReadVqID(Bytes& bytes) { ReadDiagnosisData(12, 0, bytes); }
    void ReadRefMeasureValues(Bytes& bytes) { ReadDiagnosisData(14, 0, bytes); }
    void ReadTdcValues(Bytes& bytes) { ReadDiagnosisData(15, 0, bytes); }
    void ReadCalibValuesDist(Bytes& bytes) { ReadDiagnosisData(16, 0, bytes); }
    void ReadCalibValuesAmp(Bytes& bytes) { ReadDiagnosisData(17, 0, bytes); }
    void ReadCalibValuesVoltage(Bytes& bytes) { ReadDiagnosisData(18, 0, bytes); }
    void ReadCalibValuesMisc(Bytes& bytes) { ReadDiagnosisData(19, 0, bytes); }
    void ReadWinCheckValues(Bytes& bytes) { ReadDiagnosisData(20, 0, bytes); }
    void ReadActualValuesV(Bytes& bytes) { ReadDiagnosisData(21, 0, bytes); }
    void ReadCalibValuesWin(Bytes& bytes) { ReadDiagnosisData(22, 0, bytes); }
    void ReadMinSFDistance(uint16_t& value) { ReadWord(23, value); }
    void ReadMaxPSFDistance(uint16_t& value) { ReadWord(24, value); }
    void ReadNumberOfMeasPulses(uint16_t& value) { ReadWord(25, value); }
    void ReadNumberOfCodewheelPulses(uint16_t& value) { ReadWord(26, value); }
    void ReadScanDuration(uint16_t& value) { ReadWord(27, value); }
    void ReadMeasureStartOffset(uint16_t& value) { ReadWord(28, value); }
    void ReadDustToleranceZones(DustToleranceZones& zones);
    void GetDustToleranceZones(DustToleranceZones& zones) const;
    // Type and version word when the datum has exactly 4 bytes; else both stay as they were.
    void ReadDeviceType(uint16_t& type, uint16_t& version);
    void ReadAutoRebootType(uint16_t& value) { ReadWord(31, value); }
    void ReadWinCheckLimits(Bytes& bytes) { ReadDiagnosisData(32, 0, bytes); }
    void ReadTdcLimits(Bytes& bytes) { ReadDiagnosisData(33, 0, bytes); }
    void ReadHvActualValues(Bytes& bytes) { ReadDiagnosisData(34, 0, bytes); }
    void ReadHvTableValues(Bytes& bytes) { ReadDiagnosisData(35, 0, bytes); }
    // The 32-bit word when the datum has exactly 4 bytes; else the value stays as it was.
    void ReadAdditionalFeature(int& value) { ReadLong(36, value); }
    void ReadFirmwareFeature(int& value) { ReadLong(37, value); }
    void ReadDizereSnr(Bytes& bytes) { ReadDiagnosisData(38, 0, bytes); }
    void ReadCfgCommonId(uint16_t& value) { ReadWord(39, value); }
    void ReadLastBackupTimestamp(Bytes& text) { ReadDuration(40, text); }
    void ReadActTdcVoltages(Bytes& bytes) { ReadDiagnosisData(41, 0, bytes); }
    void ReadTdcRegisterContent(Bytes& bytes) { ReadDiagnosisData(42, 0, bytes); }
    void ReadTdcSelectedResolution(Bytes& bytes) { ReadDiagnosisData(43, 0, bytes); }
    void ReadTdcVoltageLimits(Bytes& bytes) { ReadDiagnosisData(44, 0, bytes); }
    void ReadCpuBoardDiag(Bytes& bytes) { ReadDiagnosisData(45, 0, bytes); }

    // Tolerance of the zone holding the distance (zones walked with a running start), or -1.
    static int FindDustTolerance(uint16_t distance, const DustToleranceZones& zones, bool withDust);

    // --- writes (inside configuration mode; the scanner restarts afterwards) ---------------
    Bytes WriteDiagnosisData(uint16_t code, uint16_t element, const std::string& text,
                             uint16_t word1, uint16_t word2);
    Bytes AdjustWindowsSupervision() { return WriteDiagnosisData(101, 0, {}, 0, 0); }
    Bytes SetSerialNumber(const std::string& serialNumber);
    Bytes SetProductionComment(const std::string& comment);
    Bytes ResetHourCounter() { return WriteDiagnosisData(104, 0, {}, 0, 0); }
    // Slot 0 sends nothing.
    Bytes SetLevelPassword(uint16_t slot, const std::string& password);
    void SetPWWithSPW(const std::string& singlePassword, const std::string& newPassword);
    Bytes SetDeviceType(uint16_t type, uint16_t version) {
        return WriteDiagnosisData(107, 0, {}, type, version);
    }
    Bytes SetAutoRebootType(uint16_t word) { return WriteDiagnosisData(108, 0, {}, word, 0); }
    Bytes SetAdditionalFeature(uint32_t value) {
        return WriteDiagnosisData(109, 0, {}, static_cast<uint16_t>(value >> 16),
                                  static_cast<uint16_t>(value & 0xFFFF));
    }
    Bytes SetHvTableOffset(uint16_t offset) { return WriteDiagnosisData(110, offset, {}, 0, 0); }
    Bytes SetStandardConfig();

    // --- other commands ---------------------------------------------------------------------
    // Switches to configuration mode and out again, so that the scanner restarts. A failure
    // to send is passed on (after the progress is set to its end), so that callers can tell.
    void ResetScanner();
    void LookUpTableStart();
    // 0 stopped, -10 refused by the scanner, -20 failed; never throws.
    int LookUpTableStop();
    void SetOutputParameter(uint16_t a, uint16_t b, uint16_t c);
    void SetBaudrate(uint16_t value);

    void DisableLevelPush() { pushLevel_ = 0; }
    void EnableLevelPush() { pushLevel_ = 1; }
    bool IsLevelPushEnabled() const { return pushLevel_ != 0; }

    // --- exceptions -------------------------------------------------------------------------
    class EX_CannotSendCommand : public EX_Base {
      public:
        explicit EX_CannotSendCommand(uint8_t command);
        uint8_t GetCommand() const { return command_; }

      private:
        uint8_t command_;
    };
    class EX_ErrorWhileReceiving : public EX_Base {
      public:
        explicit EX_ErrorWhileReceiving(const std::string& reason);
        const std::string& GetReason() const { return reason_; }

      private:
        std::string reason_;
    };
    // The scanner answered a write with an echo that names no write (code and element 0): it
    // refused what it was asked, a wrong or spent super password for one. Callers that do not
    // tell the two apart take it as the receiving failure it also is.
    class EX_WriteRefused : public EX_ErrorWhileReceiving {
      public:
        explicit EX_WriteRefused(uint16_t code);
        uint16_t GetCode() const { return code_; }

      private:
        uint16_t code_;
    };
    class EX_CannotSwitchVQ4ToConfigMode : public EX_Base {
      public:
        EX_CannotSwitchVQ4ToConfigMode();
    };
    class EX_CannotEndVQ4ConfigMode : public EX_Base {
      public:
        EX_CannotEndVQ4ConfigMode();
    };

    static constexpr const char* kTimeout = "timeout while receiving diagnosis data";
    static constexpr const char* kInvalidData = "invalid diagnosis data received";
    static constexpr const char* kRefused = "the scanner refused the write";
    static constexpr const char* kNoData = "didn't received any diagnosis data";

  private:
    void ReadWord(uint16_t item, uint16_t& value);
    void ReadLong(uint16_t item, int& value);
    void ReadDuration(uint16_t item, Bytes& text);
    void SendSimple(uint8_t id, const Bytes& data);

    std::unique_ptr<MscSingleInstance<DgnVQ4Diagnosis>> registration_;
    std::atomic<uint8_t> pushLevel_{1};
    mutable std::mutex zonesMutex_;
    DustToleranceZones dustToleranceZones_;
};
