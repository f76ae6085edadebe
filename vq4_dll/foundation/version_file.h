#pragma once

#include <istream>
#include <string>
#include <vector>

// The quoted texts of the version info file's data (version line, copyright lines), in order:
// no escape character, and a text that the end of the data cuts off is dropped.
std::vector<std::string> mscReadQuotedTexts(std::istream& in);
