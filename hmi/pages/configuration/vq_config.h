#pragma once
// Binding of the library's configuration manager: creation at start-up, protective fields in
// the configuration and the checks before a tab change or the end of the program.

// Creates the configuration manager with the layout file and the confirmation callback;
// 0 or the negative result of the library, -2 when the layout path cannot be built.
int initVqConfigDll();
// Destroys the configuration manager; the library's result.
int doneVqConfigDll();
// The confirmation callback of a store, called by the library inside the store (on the
// thread that stores): shows the scanner's echo (the safety data as a whole, or each requested
// PSF) on the user-interface thread and answers 1 only when the operator accepted all of it.
void confirmFunction(short* flags);

// The parameter record of the configuration dialog callbacks; a copy owns all its texts and
// sub-records.
struct CfgParameter {
    char* text1 = nullptr;
    char* text2 = nullptr;
    char* text3 = nullptr;
    char* text4 = nullptr;
    int typeCode = 0;  // 7: a structure with sub-records
    unsigned int subCount = 0;
    unsigned char flagByte = 0;
    CfgParameter* subRecords = nullptr;  // subCount records, or null
};
// Deep copy of source into the record *copy points to. 0; -1 no source or no destination
// record; -2 no memory for a text; -3 no memory for the sub-records. On failure the
// destination holds nothing (what was copied is released) and the first failure is reported.
int funcCopyCfgParameter(CfgParameter** copy, const CfgParameter* source);
// Releases a record made by the callbacks with all it owns; *copy is null afterwards.
void funcDeleteCfgParameter(CfgParameter** copy);
// The change and format requests of the configuration dialogs: a copy is held until the
// answer has been given.
void changeParamFunction(CfgParameter* parameter);
void formatParamFunction(CfgParameter* parameter);
void funcChangeParam();
void funcFormatParam();

// "dd.mm.yyyy hh:mm" from the decimal texts of a time word (hour high byte, minute low byte), a
// date word (month high byte, day low byte) and a year; out must hold 28 bytes.
void funcCreateDateString(const char* timeWord, const char* dateWord, const char* year, char* out);

// Before a tab change (oldPanel -> newPanel) or the end of the program (both the active
// page): asks about changes not transferred or not saved and, on entering the measure page,
// about a configuration that differs from the scanner's, and carries out the choice. 1 the tab
// change or exit may go on, 0 it must not.
unsigned char funcCheckIfCfgDataChanged(int oldPanel, int newPanel, int quitting);
// 1 when the configuration data are valid; on the operator's wish configuration files are
// loaded until they are or the operator gives up (0).
int funcCheckIfCfgDataValid();
// The configuration dialogs: 0 parameter tree, 1 assistant, 5 print; the fields are redrawn.
void funcShowConfigDialog(int mode);
// The download assistant: connection (with the serial settings and a wait), device check,
// configuration file, transfer. 1: ask first whether it should run.
void funcAssistDownload(int ask);

// ---- configuration commands (the library is asked afterwards for their outcome) ------------

// Transfers the configuration to the scanner (non-zero: check first that the connected scanner
// is the one the configuration belongs to). The echo is confirmed inside the store.
void funcTransferConfig(int checkScanner);
// Transfers the protective fields the operator ticks among the changed ones; the whole
// configuration when it comes from a file or other data changed too.
void funcTransferPA();
// Fetches the configuration from the scanner (after asking when changes would be lost).
void funcFetchConfig();
// Loads a configuration file (offline after the device-type choice).
void funcLoadConfigFromFile();
// Saves the configuration to a file.
void funcStoreConfigToFile();
// 1 while a store runs (a second one is refused until it has ended).
int hmiStoreRunning();

// ---- the configuration data when the scanner or the level changes under them -------------

// 1 while what the scanner holds is not known: a store failed although no echo was refused (a
// link cut in the middle, an answer lost). A store that wrote, or a read of the scanner's
// configuration, ends it.
int hmiScannerConfigUnknown();
// The configuration has been read from the scanner (the mark above ends).
void hmiScannerConfigRead();
// After a reconnection to the same scanner: when what it holds is not known, its configuration
// is read anew and reported, after changes in no file were offered for saving.
void funcRereadAfterFailedStore();
// Before the configuration is replaced by a scanner's: changes in no file are offered for saving
// (saving only), until they are saved or the operator lets them go. When the question cannot be
// shown, the save dialog is offered once instead.
void funcOfferSaveBeforeReplace();
// Before a command replaces the configuration (the scanner's standard configuration): 1 when
// nothing unsent or unsaved would be lost or the operator agrees to lose it, else 0.
int funcMayReplaceConfiguration();
// After the authority level fell: changes in no file are offered for saving, even without the
// right to save. Kept ones are offered again by the next question before a tab change or the end.
void funcOfferSaveAfterLevelDrop();
