#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lang_reader.h"
#include "support/wait.h"

namespace dialogs_test {

// A fresh, empty directory below the test's working directory.
std::filesystem::path FreshDir(const std::string& name);

// Registers a language reader over a file with the given data (the panels of a language
// file, without its header) for the lifetime of the object.
class ScopedLanguage {
  public:
    explicit ScopedLanguage(const std::string& panels);
    // A shipped language file of the build ("vq4language_german.cfg").
    static std::unique_ptr<ScopedLanguage> Shipped(const std::string& fileName);
    ~ScopedLanguage();

  private:
    ScopedLanguage() = default;
    std::unique_ptr<LangReader> reader_;
    std::filesystem::path dir_;  // removed with the reader, when the language was written here
};

// The language texts the tests of the windows look up.
const char* StandardPanels();

// The visible top-level widgets of type T.
template <class T>
std::vector<T*> TopLevels() {
    std::vector<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w)) found.push_back(t);
    return found;
}

// Serves the GUI thread's events until done() holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = vq4test::kWaitMs);

// Runs action once the GUI thread's event loop turns (inside a modal loop, for example).
void WhenIdle(std::function<void()> action);

// While the returned timer lives, each message box that comes up is saved as a picture to
// file and closed.
std::unique_ptr<QTimer> GrabMessageBoxes(const QString& file);

}  // namespace dialogs_test
