#pragma once

#include <string>
#include <vector>

// Messages for the operator that arise before the language texts are read (the PC settings are
// read first of all, the language file is chosen by them): kept until a language file has been
// read, then shown once, each in a message box with its language text and its detail. Once
// texts are there, a notice is shown at once.
namespace MscDeferredNotice {

// A value for the next %s of a notice's text: a text shown as it is, or a reason
// (exception_report.h) put into the words of the language when the notice is shown.
struct Arg {
    std::string text;
    bool isReason = false;
};

// The text is (section, id) of the language file with its %s filled from args in order, the
// caption its description; the detail (a path, for example) follows on a line of its own.
void Add(const std::string& section, const std::string& id, const std::string& detail,
         std::vector<Arg> args = {});

// Shows and forgets every pending notice; the language reader calls it when its texts are read.
void ShowPending();

}  // namespace MscDeferredNotice
