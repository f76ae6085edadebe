#pragma once

// What the configuration image needs of its neighbours, in one place: progress reports, the
// authority level and password, and the few values of the status model. Each function keeps
// the neighbour's failure rules, so the image code reads like the operations it performs.

#include <cstdint>
#include <string>
#include <vector>

namespace VqCfgServices {

// Progress reporter of the library; reports cost nothing while no window listens.
void ProgressStart(uint32_t total);
void ProgressSetPosition(uint32_t position);
void ProgressAdvance(uint32_t step);
void ProgressFinish();
void ProgressSetAction(const std::string& key);

// The authority level in force, the password of that level as the extra bytes of protected
// commands, and the message that tells the scanner both (0x15 and its pause). Without an
// authority control the registry's EX_InstanceNotExists passes.
uint32_t GetCurrentAuthorityLevel();
std::vector<uint8_t> GetPasswordBytes();
void UpdateAccessLevel();

// Effective maximum PSF distance of the status model; false (value untouched) when the
// status model cannot be asked.
bool GetEffectiveMaxPSFDistance(uint16_t& value);
// Marks a protective field changed in the status model; every failure is swallowed.
void MarkFieldChanged(uint16_t fieldNumber);
// Range type of the scanner; 1 while the status model cannot tell.
int GetRangeType();
// Operation mode decoded from the scanner's status bits; throws when the status model is
// missing (callers ignore that).
int GetOperationMode();

// Baud rate of the serial line to the scanner; 0 when there is no real line (no link, or the
// simulated scanner).
uint32_t GetLineBaudRate();
// Number of the serial port of that line; 0 likewise.
uint32_t GetLinePort();

// The serial number of the scanner on the line, read from it; empty when there is no
// diagnosis to ask or the scanner does not answer.
std::string ReadScannerIdentity();

// Language texts: the identifier itself when the panel or identifier is missing.
std::string GetLangText(const std::string& panel, const std::string& id);
std::string GetLangDescription(const std::string& panel, const std::string& id);

}  // namespace VqCfgServices
