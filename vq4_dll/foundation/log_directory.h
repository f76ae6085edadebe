#pragma once

#include <filesystem>
#include <string>

// Where the program's logs live: error.log, exception.log, lock.txt and the protocol logs.
// They belong to the user's state, never to the directory the program was started from.
namespace MscLogDirectory {

// $XDG_STATE_HOME/Tarvo (an absolute XDG_STATE_HOME only), else ~/.local/state/Tarvo. Not
// created here.
std::filesystem::path Path();

// The path a log writer opens for `name`: a relative name lands in Path(), which is created
// (with its parents) when missing; an absolute path stays as it is.
std::string FileFor(const std::string& name);

}  // namespace MscLogDirectory
