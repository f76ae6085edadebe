#pragma once

#include <string>

// Messages for the operator that arise before the language texts are read (the PC settings are
// read first of all, the language file is chosen by them): kept until a language file has been
// read, then shown once, each in a message box with its language text and its detail.
namespace MscDeferredNotice {

// The text is (section, id) of the language file, the caption its description; the detail (a
// path, for example) follows on a line of its own.
void Add(const std::string& section, const std::string& id, const std::string& detail);

// Shows and forgets every pending notice; the language reader calls it when its texts are read.
void ShowPending();

}  // namespace MscDeferredNotice
