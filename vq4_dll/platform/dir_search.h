#pragma once

#include <string>
#include <vector>

// Directory search by wildcard pattern (find first / find next).
namespace DirSearch {

// Names (not paths) of the ordinary files in the directory whose names match the pattern
// ("*.cfg", "vq4language_*.cfg"; the wildcards of fnmatch). Directories, hidden files (a leading
// point) and anything that is not a regular file are left out. Letters match without regard to
// case, and the names come in alphabetical order, so a search gives the same answer on every
// file system. A missing or unreadable directory gives no names.
std::vector<std::string> FindFiles(const std::string& directory, const std::string& pattern);

// Whether one file name matches a pattern under the same rules.
bool Matches(const std::string& pattern, const std::string& name);

}  // namespace DirSearch
