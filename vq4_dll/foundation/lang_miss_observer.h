#pragma once
// A watcher of language look-ups that find nothing (the caller then shows the identifier itself),
// so that a test can prove that identifiers built at run time exist in every language file.

#include <functional>
#include <string>

using LangMissObserver = std::function<void(const std::string& panel, const std::string& id)>;

// Installs the watcher (empty: none). It is called on the looking-up thread, inside the reader.
void LangSetMissObserver(LangMissObserver observer);
