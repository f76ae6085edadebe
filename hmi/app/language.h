#pragma once
// The operator's language on everything the operator program draws itself: menu bar, main
// panel, echo panel, selection popup, hint line and messages; paths of the configuration files.

#include <string>

void funcInitLanguageMenu();
void funcInitLanguageMainPanel(int tabCtrl);
// Headline (description) and body (text) of a message of section "MESSAGE_MAINPANEL".
// 0 both copied whole; -1 headline size 0 or a text was cut; -2 text size 0; -3 no text.
int funcGetLanguageMainPanelMessage(const char* messageId, char* headline, int headlineSize,
                                    char* text, int textSize);
// application_path + "/config_files"; 0, or -1 (buffer untouched) when it does not fit.
int funcGetConfigurationFilesPath(char* buffer, int size);
// "vq4language_*.cfg"; 0, or -1 when it does not fit.
int funcGetLanguageFilesWildcard(char* buffer, int size);
void funcCallLanguageDialog();
void funcInitLanguageEchoPanel(int panel);
void funcInitLanguageSelectPaPanel();
void funcInitLanguageHintText(const char* textId);
// The hint line with a text made by the caller (already in the language).
void funcSetHintText(const char* text);

// A number with the given decimals as the language writes it (its decimal separator), whatever
// locale the machine runs in.
std::string hmiShownNumber(double value, int decimals);
// A point "(x, y)" as the language writes it: where the decimal mark is a comma, a semicolon
// parts the two numbers.
std::string hmiShownPoint(double x, double y, int decimals);

// Caption of a button: the description of the identifier in section "BUTTONS", its text when
// the description is empty.
std::string funcGetButtonCaption(const char* buttonId);
