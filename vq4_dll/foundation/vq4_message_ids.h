#pragma once

#include <cstdint>

// The ids of the scanner's messages, for the library and for the scanner emulator of the tests
// alike, so that both sides speak from one list. On the lowest floor because the authority and
// status modules send and ask for messages of their own. A new request adds its id here.
namespace Vq4MessageId {

// Link: keep-alive and acknowledgements.
inline constexpr uint8_t kKeepAlive = 0x14;
inline constexpr uint8_t kAck = 0x16;
inline constexpr uint8_t kNak = 0x17;

// Configuration mode and the parameters of the line.
inline constexpr uint8_t kEnterConfig = 0x11;
inline constexpr uint8_t kLeaveConfig = 0x12;
inline constexpr uint8_t kAccessLevel = 0x15;
inline constexpr uint8_t kBaudrate = 0x19;
inline constexpr uint8_t kOutputParameter = 0x1A;

// Measurements and the scanner's own reports.
inline constexpr uint8_t kMeasurementByte = 0x20;
inline constexpr uint8_t kMeasurementWord = 0x21;
inline constexpr uint8_t kMeasurementEnd = 0x22;
inline constexpr uint8_t kMeasurementMotion = 0x23;
inline constexpr uint8_t kDeviceError = 0x53;
inline constexpr uint8_t kDeviceWarning = 0x54;

// Configuration image transfer.
inline constexpr uint8_t kReadImage = 0x30;
inline constexpr uint8_t kImageData = 0x31;
inline constexpr uint8_t kProtectedData = 0x32;
inline constexpr uint8_t kEndOfData = 0x33;
inline constexpr uint8_t kAccept = 0x34;
inline constexpr uint8_t kRefuse = 0x35;
inline constexpr uint8_t kStored = 0x36;
inline constexpr uint8_t kStoreFailed = 0x37;
inline constexpr uint8_t kStandardConfig = 0x38;

// Diagnosis values.
inline constexpr uint8_t kDiagnosisRead = 0x40;
inline constexpr uint8_t kDiagnosisAnswer = 0x41;  // 'A'
inline constexpr uint8_t kDiagnosisWrite = 0x42;

// Error list.
inline constexpr uint8_t kErrorListRead = 0x50;
inline constexpr uint8_t kErrorList = 0x51;  // 'Q'
inline constexpr uint8_t kErrorListClear = 0x52;
inline constexpr uint8_t kErrorListReadTimestamped = 0x55;
inline constexpr uint8_t kErrorListTimestamped = 0x56;  // 'V'

// Look-up table of the time-of-flight measurement.
inline constexpr uint8_t kLookUpTableStart = 0x65;
inline constexpr uint8_t kLookUpTableStop = 0x66;

}  // namespace Vq4MessageId
