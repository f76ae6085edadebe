#pragma once

// Numbers as the operator reads them in windows and printouts: the decimal separator of the
// language in use. Files and the scanner keep the point; a value typed back may carry either.

#include <string>

// The language's decimal separator (the text "decimal_separator" of "LANGUAGE_DIALOG"); the
// point when the language file has none.
char mscDecimalSeparator();
// A number written in C form ("-5.04", "1e+06") with the language's separator.
std::string mscShownNumber(const std::string& cNumber);
// The value with six significant digits, trailing zeros dropped (as "%g"), for the operator.
std::string mscShownNumber(double value);
// A decimal number typed by the operator: blanks around it, an optional sign, digits and at
// most one decimal mark, point or comma. No thousands separators, nothing after the number.
bool mscReadDecimal(const std::string& text, double& value);
