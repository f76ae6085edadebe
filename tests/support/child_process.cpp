/*
 * Spawns a program, polls for its end and gathers the result in a ChildEnd. Output goes to a log
 * file instead of a pipe, so the child cannot stall on a full pipe while the parent waits; the log
 * is read once the child is gone. Clean() and Describe() trust the wait status only when started
 * and ended are both set.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>

#include "support/test_process.h"
#include "support/wait.h"

extern char** environ;

namespace vq4test {

// An untouched status of 0 would read as exit 0, so the flags are tested first.
bool ChildEnd::Clean() const {
    return started && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ChildEnd::Describe() const {
    std::string how;
    if (!started)
        how = "not started";
    else if (!ended)
        how = "killed after the deadline";
    else if (WIFEXITED(status))
        how = "exit " + std::to_string(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        how =
            "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    return how + "\n" + output;
}

ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& environment,
                  std::chrono::milliseconds deadline) {
    static std::atomic<unsigned> serial{0};
    const std::string log =
        (ProcessDirectory() / ("child-" + std::to_string(++serial) + ".log")).string();

    std::map<std::string, std::string> variables;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const size_t eq = entry.find('=');
        // Splits at the first '=': A=b=c gives A and b=c. An entry without one is dropped.
        if (eq != std::string::npos) variables[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [name, value] : environment) variables[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : variables) envText.push_back(name + "=" + value);
    // envp and argv point into the strings of envText and argText, which must stay unchanged until
    // the spawn.
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildEnd end;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Must follow the open: descriptor 2 then shares the log's file offset, so neither stream
    // overwrites the other.
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = 0;
    end.started =
        ::posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&files);
    if (!end.started) return end;
    end.ended = WaitUntil(
        [&] {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            // WNOHANG yields 0 while the child still runs.
            if (r != pid) return false;
            end.status = status;
            return true;
        },
        deadline);
    // The blocking wait reaps the killed child; ended stays false, so Clean() fails.
    if (!end.ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &end.status, 0);
    }
    std::ifstream in(log);
    end.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return end;
}

}  // namespace vq4test
