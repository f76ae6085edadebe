#pragma once
// The serial-port settings of the operator program and the PC communication settings dialog.

inline constexpr int kDefaultCom = 1;
inline constexpr int kDefaultBaudrate = 57600;
inline constexpr int kDefaultComtype = 232;

// "COM" (1..64), "BAUDRATE" (4800..768000) and "COMTYPE" from the PC settings; the default
// when the setting cannot be read or lies outside its range.
int funcGetCom();
int funcGetBaudrate();
int funcGetComtype();

// Shows the PC communication settings dialog with the stored settings; 1 when the operator
// confirmed it, else 0. atStart 1: called because the port could not be opened at start-up
// (no link runs, so the new settings are only stored).
int funcCallPcConfigDialog(int atStart);

// Remembers the port that the serial-link step of the start-up could not open (0: none).
void funcSetComFailurePort(int port);
// Tells the operator that the serial port cannot be opened ("MSG_ERROR_INIT_COM"); when the
// start-up's own attempt failed, a line of its own names the port, its device and the system's
// reason.
void funcShowComFailure();

// Before a configuration file is loaded without a scanner: the offline device-type choice, so
// that the file is read for the chosen type. 1 when it was shown, 0 when the scanner is
// connected or the choice cannot be opened (it is then skipped).
int funcPreselectOfflineDeviceType();
