#pragma once

#include <cstdint>
#include <string>

#include "diagnosis/dgn_manager.h"
#include "foundation/ex_base.h"

// The diagnosis value manager of the VQ4 scanner: registers the 41 values and 9 actions and
// maps their ids onto the device diagnosis items and write codes of DgnVQ4Diagnosis.
class DgnVQ4Manager : public DgnManager {
  public:
    DgnVQ4Manager();
    ~DgnVQ4Manager() override;

    void BeforeLoading() override;
    void AfterLoading() override;
    Bytes ReadValue(uint16_t id, uint16_t element) override;
    Bytes WriteValue(uint16_t id, const std::string& text, uint16_t element) override;

    // The scanner's identity among the values (system name and description, serial number,
    // access level, software version): shown at every level, where the other values need the
    // right to read the diagnosis.
    static bool IsIdentityValue(uint16_t id);

    // Forwarders to the registered DgnVQ4Diagnosis (EX_InstanceNotExists without one).
    void ResetScanner();
    void SetPWWithSPW(const std::string& singlePassword, const std::string& newPassword);
    void SetOutputParameter(uint16_t a, uint16_t b, uint16_t c);
    void SetBaudrate(uint16_t value);
    // An absent output is not written; a datum of other than 4 bytes writes neither.
    void ReadDeviceType(uint16_t* type, uint16_t* version);
    void SetDeviceType(uint16_t type, uint16_t version);
    // The word when the scanner answered with 4 bytes; an absent output is not written, and
    // the output keeps its value after an answer of another size.
    void GetAdditionalFeature(int* value);
    void SetAutoRebootType(uint16_t word);
    void SetAdditionalFeature(uint32_t value);
    void GetFirmwareFeature(int* value);
    void CalActionLookUpTableStart();
    int CalActionLookUpTableStop();

    // Configuration mode of the scanner, on which every diagnosis write, the standard
    // configuration, the reset and the clearing of the error list rest.
    // 0 confirmed by the scanner, -1 not; EX_CannotSendCommand when 0x11 cannot be sent.
    static int SwitchToConfigMode();
    // Sends 0x12 and waits for the scanner to restart (the link drops and returns, or the
    // waits run out); EX_CannotSendCommand when 0x12 cannot be sent.
    static void EndConfigMode();

    // Type and version word of a device-type text "[Type:00A3] [Version:B05]"; false when
    // either key is missing.
    static bool ParseDeviceType(const std::string& text, uint16_t& type, uint16_t& version);
    // An unsigned number with the usual prefixes (0x hexadecimal, 0 octal, else decimal),
    // read up to the first character that does not fit.
    static uint32_t ParseNumber(const std::string& text);

    class EX_CannotSendCommand : public EX_Base {
      public:
        explicit EX_CannotSendCommand(uint8_t command);
    };
};
