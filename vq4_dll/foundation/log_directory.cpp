/*
 * Works out the per-user directory for log files and turns a log's name into the path to open.
 * FileFor puts relative names under Path, which falls back to HomeDirectory when XDG_STATE_HOME is
 * unset, empty or relative.
 */
#include "foundation/log_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no size to suggest, so 16384 bytes are used then. The strings
    // of pw lie in this buffer, which must outlive the copy into the returned string.
    std::vector<char> buf(static_cast<size_t>(size > 0 ? size : 16384));
    passwd pw{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    return "/tmp";
}
}  // namespace

namespace MscLogDirectory {

fs::path Path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && *state && fs::path(state).is_absolute()) return fs::path(state) / "Tarvo";
    return fs::path(HomeDirectory()) / ".local" / "state" / "Tarvo";
}

std::string FileFor(const std::string& name) {
    const fs::path file(name);
    if (file.is_absolute()) return name;
    const fs::path dir = Path();
    std::error_code error;
    // A directory that cannot be made shows as a log that cannot be opened, which every
    // writer already survives.
    fs::create_directories(dir, error);
    return (dir / file).string();
}

}  // namespace MscLogDirectory
