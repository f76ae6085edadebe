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
