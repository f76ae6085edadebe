#pragma once

// Language texts of the contour module, looked up by panel and identifier. A missing text
// yields the identifier itself.

#include <string>

std::string conLangText(const std::string& panel, const std::string& id);
std::string conLangDescription(const std::string& panel, const std::string& id);
