#pragma once
// Binding of the library's configuration manager: creation at start-up, protective fields in
// the configuration and the checks before a tab change or the end of the program.

// Creates the configuration manager with the layout file and the confirmation callback;
// 0 or the negative result of the library, -2 when the layout path cannot be built.
int initVqConfigDll();
// Destroys the configuration manager; the library's result.
int doneVqConfigDll();
// Not built yet: the confirmation callback of a store (the echo shown field by field).
void confirmFunction(short* flags);

// Reads protective field `index` (0..13) of the actual configuration into its display record
// and draws it, in its colour when it belongs to the active couple, else in its inactive
// colour; a PSF also with its reference contour. 1 drawn; else the configuration read's result
// (not 1) or the drawing's negative code.
int funcShowProtectedArea(int index);
// Writes the contour of the field's record into the actual configuration, reads it back and
// draws it in its active colour. The drawing's result (not negative), -1 not written, -2 not
// read back, -3 not drawn.
int funcStoreDefinedProtectedArea(int index);
// After a whole new configuration: the minimum-distance sector, every field by its visibility,
// the active couple on top, then the library's redraw request is cleared. Nothing while the
// configuration is not valid.
void funcLoadAndDisplaySFArea();
// "hh:mm dd.mm.yyyy" from the decimal texts of a time word (hour high byte, minute low byte), a
// date word (month high byte, day low byte) and a year; out must hold 28 bytes.
void funcCreateDateString(const char* timeWord, const char* dateWord, const char* year, char* out);

// Not built yet: asks about unsaved or unsent changes; 1 the tab change or exit may go on.
unsigned char funcCheckIfCfgDataChanged(int oldPanel, int newPanel, int quitting);
// Not built yet: 1 when the configuration data are valid.
int funcCheckIfCfgDataValid();
// Not built yet: the configuration dialogs (0 parameters, 1 assistant, 5 print).
void funcShowConfigDialog(int mode);
// Not built yet: the download assistant (1: ask first whether it should run).
void funcAssistDownload(int ask);

// ---- configuration commands (the library is asked afterwards for their outcome) ------------

// Not built yet: transfers the configuration to the scanner (non-zero: check first that the
// connected scanner is the one the configuration belongs to).
void funcTransferConfig(int checkScanner);
// Not built yet: transfers the changed protective fields.
void funcTransferPA();
// Not built yet: fetches the configuration from the scanner.
void funcFetchConfig();
// Not built yet: loads a configuration file.
void funcLoadConfigFromFile();
// Not built yet: saves the configuration to a file.
void funcStoreConfigToFile();
