/*
 * Lists the regular files of one directory that match a wildcard pattern. FindFiles skips what
 * cannot be examined, asks Matches about each remaining name and sorts the result by the same
 * folding that Matches uses.
 */
#include "platform/dir_search.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/msc_string.h"

namespace DirSearch {

bool Matches(const std::string& pattern, const std::string& name) {
    // Upper-case both through the case table, so national letters fold like ASCII ones.
    std::string p = mscToUpperCopy(pattern);
    std::string n = mscToUpperCopy(name);
    return fnmatch(p.c_str(), n.c_str(), FNM_PERIOD) == 0;
}

std::vector<std::string> FindFiles(const std::string& directory, const std::string& pattern) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    fs::path dir = directory.empty() ? fs::path(".") : fs::path(directory);
    fs::directory_iterator it(dir, ec), end;
    // An error while stepping on sets ec and ends the loop; the names found so far are still
    // returned.
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code sec;
        if (!it->is_regular_file(sec) || sec) continue;
        if (Matches(pattern, name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string fa = mscToUpperCopy(a), fb = mscToUpperCopy(b);
        // Names equal but for case, such as "a.cfg" and "A.cfg", fall back to byte order.
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

}  // namespace DirSearch
