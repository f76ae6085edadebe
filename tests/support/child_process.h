#pragma once
// Runs a program of the build as a child process and reports how it ended, for the tests whose
// subject is a whole process: its exit, its leak check, what it leaves behind.

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace vq4test {

struct ChildEnd {
    bool started = false;
    bool ended = false;  // false: it ran past the deadline and was killed
    int status = 0;      // the wait status
    std::string output;  // standard output and error together

    bool Clean() const;  // ended by returning 0
    // "exit 0", "signal 11 (Segmentation fault)", "not started", "killed after the deadline",
    // and the output, for a failure message.
    std::string Describe() const;
};

// Starts program with args in the current directory and environment, plus the given variables
// (which replace ones of the same name), and waits for its end up to deadline.
ChildEnd RunChild(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& environment = {},
                  std::chrono::milliseconds deadline = std::chrono::milliseconds(120000));

}  // namespace vq4test
