#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>

#include "support/wait.h"

// A crash in the middle of a save: a child process saves in an endless loop and is killed with
// SIGKILL while it saves. What the test asserts never depends on where the kill lands: every
// file the kill leaves behind must load back whole. The child announces each save on a pipe
// just before it starts writing; the parent lets it start one to three saves, waits a random
// fraction of a save's time and kills, so that most kills land inside the writing.
namespace vq4test {

struct KillLoop {
    int kills = 20;
    // Upper bound of the random wait after the announcement, in microseconds; about the time
    // one save takes.
    int maxDelayUs = 20000;
    // The save of generation g; calls started() right before it begins to write, after any
    // preparation. Runs in the child: no assertions, no exceptions.
    std::function<void(unsigned g, const std::function<void()>& started)> save;
    // Empty when the file is whole, else what is wrong with it. Runs in the parent after the
    // child is gone.
    std::function<std::string()> check;
    // Removes what a killed save may leave beside the file (its temporary file).
    std::filesystem::path folder;
    // Leaves what a killed save left beside the file for the next save to find, as the program
    // finds it after a crash; the folder is then only looked at.
    bool leaveTemporaries = false;
    // Out: how many kills left a temporary file behind, that is, landed inside the writing.
    mutable int insideWrite = 0;
    // Out: the most temporary files found beside the file after a kill.
    mutable int mostLeft = 0;
};

inline std::set<std::string> Temporaries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().filename().string().find(".tmp.") != std::string::npos)
            names.insert(e.path().filename().string());
    return names;
}

// A temporary file that was not there before.
inline bool HasTemporary(const std::filesystem::path& folder,
                         const std::set<std::string>& before = {}) {
    for (const std::string& name : Temporaries(folder))
        if (!before.count(name)) return true;
    return false;
}

// Runs the loop; returns the problems found, one line per kill that left a damaged file.
inline std::string KillWhileSaving(const KillLoop& loop) {
    std::string problems;
    std::mt19937 random(std::random_device{}());
    for (int kill = 0; kill < loop.kills; ++kill) {
        const std::set<std::string> before =
            loop.folder.empty() ? std::set<std::string>{} : Temporaries(loop.folder);
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return "no pipe";
        const pid_t pid = ::fork();
        if (pid < 0) return "no fork";
        if (pid == 0) {
            ::close(fds[0]);
            const auto started = [&] {
                const char byte = 1;
                if (::write(fds[1], &byte, 1) != 1) ::_exit(3);
            };
            for (unsigned g = static_cast<unsigned>(kill) * 100000u + 1;; ++g)
                loop.save(g, started);
        }
        ::close(fds[1]);
        const int starts = 1 + static_cast<int>(random() % 3);
        bool announced = true;
        for (int i = 0; i < starts && announced; ++i) {
            pollfd p{fds[0], POLLIN, 0};
            char byte = 0;
            announced = ::poll(&p, 1, kWaitMs) == 1 && ::read(fds[0], &byte, 1) == 1;
        }
        // A busy wait, not a sleep: it only places the kill, nothing waits on it. Every other
        // kill falls as soon as the save's temporary file shows (plus a little), so that
        // writers that prepare long before they write are hit inside the writing too.
        const auto delay = std::chrono::microseconds(random() % (loop.maxDelayUs + 1));
        const bool atTemporary = kill % 2 == 1 && !loop.folder.empty();
        // A writer without a temporary file is killed a second later all the same.
        const auto until = std::chrono::steady_clock::now() +
                           (atTemporary ? std::chrono::microseconds(1000000) : delay);
        while (std::chrono::steady_clock::now() < until) {
            if (atTemporary && HasTemporary(loop.folder, before)) {
                const auto jitter =
                    std::chrono::steady_clock::now() + std::chrono::microseconds(random() % 2000);
                while (std::chrono::steady_clock::now() < jitter) {
                }
                break;
            }
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ::close(fds[0]);
        if (!announced) return "the saving child did not start";
        if (!WIFSIGNALED(status)) return "the saving child ended by itself";
        if (const std::string problem = loop.check(); !problem.empty())
            problems += "kill " + std::to_string(kill + 1) + ": " + problem + "\n";
        std::error_code ec;
        const std::set<std::string> left =
            loop.folder.empty() ? std::set<std::string>{} : Temporaries(loop.folder);
        loop.mostLeft = std::max(loop.mostLeft, static_cast<int>(left.size()));
        bool inside = false;
        for (const std::string& name : left) {
            inside = inside || !before.count(name);
            if (!loop.leaveTemporaries) std::filesystem::remove(loop.folder / name, ec);
        }
        if (inside) ++loop.insideWrite;
    }
    return problems;
}

}  // namespace vq4test
