#pragma once
// What the configuration page's binding of the library's configuration manager
// (ConfigurationController, vq_config.cpp) shares with its callers: the parameter record of the
// configuration dialogs and the functions that keep no state.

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
// "dd.mm.yyyy hh:mm" from the decimal texts of a time word (hour high byte, minute low byte), a
// date word (month high byte, day low byte) and a year; out must hold 28 bytes.
void funcCreateDateString(const char* timeWord, const char* dateWord, const char* year, char* out);
