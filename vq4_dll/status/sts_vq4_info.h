#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/msc_base.h"
#include "foundation/msc_bitfield.h"
#include "foundation/msc_single_instance.h"

// The status model: what the library knows about the connected scanner and the state of the
// current configuration. Exactly one object, a StsVQ4Info, is registered as the single
// StsInfoBase; everybody reaches it through MscSingleInstance<StsInfoBase>::GetUser and builds
// a StsVQInfo or StsVQ4Info handle from that when it needs the derived members.
//
// The protocol threads write the connection state and the decoded frame status; the other
// values are written by their owners on the caller's thread. Every value is an atomic word, so
// readers on any thread see whole values (no consistency between the values of one frame).
class StsInfoBase : public MscBase {
  public:
    StsInfoBase();
    ~StsInfoBase() override;

    StsInfoBase(const StsInfoBase&) = delete;
    StsInfoBase& operator=(const StsInfoBase&) = delete;

    bool HasError() const { return error_.load(); }
    void SetError() { error_ = true; }
    void ResetError() { error_ = false; }

    bool IsActionRunning() const { return action_.load(); }
    void SetActionRunning() { action_ = true; }
    void ResetActionRunning() { action_ = false; }

  private:
    std::unique_ptr<MscSingleInstance<StsInfoBase>> registration_;
    std::atomic<bool> error_{false};
    std::atomic<bool> action_{false};
};

class StsVQInfo : public StsInfoBase {
  public:
    using ConnectionCallback = void (*)(int connected);

    explicit StsVQInfo(ConnectionCallback callback = nullptr);
    ~StsVQInfo() override;

    bool IsConnected() const { return connected_.load(); }
    void OnConnect();
    void OnDisconnect();
    // Each connect begins a new connection (the first is 1). What holds only for the scanner it
    // was read from remembers the connection it was read on.
    uint64_t GetConnection() const { return connection_.load(); }

    // Field numbers 0..15; 16 and above throw MscBitFieldExceptions::EX_InvalidBitNr.
    void SetSFAreaChanged(int field);
    bool IsSFAreaChanged(int field) const;
    void ResetSFAreasChanged();

    bool IsConfigChanged() const { return configChanged_.load(); }
    void SetConfigChanged() { configChanged_ = true; }
    void ResetConfigChanged() { configChanged_ = false; }

    // 0 no configuration yet, 1 from or to the scanner, 2 taken over from a file.
    uint8_t GetConfigSource() const { return configSource_.load(); }
    void SetConfigSourceDevice() { configSource_ = 1; }
    void SetConfigSourceFile() { configSource_ = 2; }

    // Value text of "sk-data.application"; returns the PSF distance limit of the code.
    uint16_t SetApplication(const std::string& text);
    uint16_t GetApplicationPSFLimit() const { return applicationPSFLimit_.load(); }
    bool IsFullAngleApplication() const { return fullAngle_.load(); }
    bool IsApplicationAvailable(int code) const;
    bool IsApplicationWithRefcont(int code) const;

    void SetAdditionalFeature(int32_t word) { featureWord_ = word; }
    void ResetAdditionalFeature() { featureWord_ = -1; }
    int32_t GetAdditionalFeature() const { return featureWord_.load(); }
    bool IsFeatureAvailable(int bit) const;
    int GetNrOfProtectedAreaCouples() const;
    int GetNrOfProtectedAreas() const { return 2 * GetNrOfProtectedAreaCouples(); }
    bool IsDustFtsSpeedAvailable() const;
    bool IsDustRodObjectAvailable() const;

    void MemorizeFwVersion(const std::string& text);
    std::string GetFwVersionText() const;
    double GetFwVersion() const { return fwVersion_.load(); }
    bool IsValidDiagnosticsValue(int diagnosisId) const;
    bool IsCommandSupported(uint8_t command) const;

    // Returns the decoded scanner status to "unknown".
    virtual void ResetStatus() {}

    // Application code of a value text; texts that are no number count as an unknown code.
    static uint16_t ParseApplicationCode(const std::string& text);
    // The version number of a firmware version text (V5.4 reads as 5.04).
    static double ParseFwVersion(const std::string& text);

  private:
    std::atomic<bool> connected_{false};
    std::atomic<uint64_t> connection_{0};
    mutable std::mutex changedMutex_;
    MscBitField<unsigned short> changedFields_;
    std::atomic<bool> configChanged_{false};
    std::atomic<uint8_t> configSource_{0};
    ConnectionCallback callback_;
    std::atomic<uint16_t> applicationPSFLimit_{0};
    std::atomic<bool> fullAngle_{false};
    mutable std::mutex fwMutex_;
    std::string fwText_;
    std::atomic<double> fwVersion_{0.0};
    std::atomic<int32_t> featureWord_{-1};
};

class StsVQ4Info : public StsVQInfo {
  public:
    explicit StsVQ4Info(ConnectionCallback callback = nullptr);
    ~StsVQ4Info() override;

    // First flags byte (mode), second (status) and third (field) of a received frame; bytes the
    // frame does not carry are passed as 0.
    void DecodeStatus(uint8_t modeByte, uint8_t statusByte, uint8_t fieldByte);
    void ResetStatus() override;

    uint8_t GetOperationMode() const { return operationMode_.load(); }
    bool IsPSFFlag1() const { return psfFlag1_.load(); }
    bool IsOSFFlag1() const { return osfFlag1_.load(); }
    bool GetStatusBit2() const { return statusBit2_.load(); }
    bool GetStatusBit3() const { return statusBit3_.load(); }
    bool IsPSFFlag2() const { return psfFlag2_.load(); }
    bool IsOSFFlag2() const { return osfFlag2_.load(); }
    uint8_t GetSelectedField1() const { return selectedField1_.load(); }
    uint8_t GetSelectedField2() const { return selectedField2_.load(); }

    bool Is190SF() const { return sf190_.load(); }
    void Set190SF(bool on) { sf190_ = on; }
    bool IsDisplayMsg() const { return displayMsg_.load(); }
    void SetDisplayMsg(bool on) { displayMsg_ = on; }
    bool IsMaxDistanceCheck() const { return maxDistanceCheck_.load(); }
    void SetMaxDistanceCheck(bool on) { maxDistanceCheck_ = on; }

    uint16_t GetMinSFDistance() const { return minSFDistance_.load(); }
    uint16_t GetMaxPSFDistance() const { return maxPSFDistance_.load(); }
    uint16_t GetMaxOSFDistance() const { return maxOSFDistance_.load(); }
    uint16_t GetEffectiveMaxPSFDistance() const;
    void SetSFDistances(uint16_t minimum, uint16_t maximum);
    void SetMaxPSFDistance(uint16_t maximum);
    void SetMaxOSFDistance(uint16_t maximum) { maxOSFDistance_ = maximum; }
    // The limits a scanner reported, read on the given connection (the one in force when the
    // read began). From then on the limits are the scanner's own.
    void SetScannerSFDistances(uint16_t minimum, uint16_t maximum, uint64_t connection);
    bool HasScannerLimits() const { return limitsConnection_.load() != 0; }
    // The line came back since the scanner reported its limits: another scanner may answer now,
    // so they are read again before a field is checked against them.
    bool AreScannerLimitsOutdated() const;
    // 0 (normal range) is reported as 1; 3 is the long range.
    int32_t GetRangeType() const;

  private:
    std::atomic<uint8_t> operationMode_{255};
    std::atomic<bool> psfFlag1_{false};
    std::atomic<bool> osfFlag1_{false};
    std::atomic<bool> statusBit2_{false};
    std::atomic<bool> statusBit3_{false};
    std::atomic<bool> psfFlag2_{false};
    std::atomic<bool> osfFlag2_{false};
    std::atomic<uint8_t> selectedField1_{0};
    std::atomic<uint8_t> selectedField2_{0};
    std::atomic<bool> sf190_{true};
    std::atomic<bool> displayMsg_{true};
    std::atomic<bool> maxDistanceCheck_{true};
    std::atomic<uint16_t> minSFDistance_{200};
    std::atomic<uint16_t> maxPSFDistance_{4000};
    std::atomic<uint16_t> maxOSFDistance_{15000};
    std::atomic<uint64_t> limitsConnection_{0};  // 0: no scanner reported its limits
    std::atomic<int32_t> rangeType_{0};
};
