#pragma once

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lang_reader.h"

namespace login_test {

// Generous: a loaded machine must never fail a wait that ends on a condition.
constexpr int kDeadlineMs = 30000;

// A fresh, empty directory of this test process.
std::filesystem::path FreshDir(const std::string& name);
// Writes data as a scrambled save-stream container, as the shipped data files are.
void WriteContainer(const std::filesystem::path& path, const std::string& data);
// The folder of the user's settings (XDG_CONFIG_HOME) for the whole test process: the settings
// store keeps the path of its file once it was asked.
std::filesystem::path SettingsDir();
// A shipped, packed data file of the build.
std::filesystem::path ShippedFile(const std::string& name);

// A language reader over the given panels (a language file without its header), or over a
// shipped language file, for the life of the object.
class ScopedLanguage {
  public:
    explicit ScopedLanguage(const std::string& panels);
    static std::unique_ptr<ScopedLanguage> Shipped(const std::string& fileName);
    ~ScopedLanguage();

  private:
    ScopedLanguage() = default;
    std::unique_ptr<LangReader> reader_;
};

// The top-level widgets of type T.
template <class T>
std::vector<T*> TopLevels() {
    std::vector<T*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w)) found.push_back(t);
    return found;
}

// Serves the GUI thread's events until done() holds or the deadline has passed.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = kDeadlineMs);
// The same on a thread without events.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kDeadlineMs);

// Runs action once the shown window of type T is visible (inside its modal loop).
template <class T>
void WhenShown(std::function<void(T&)> action);
void WhenShownImpl(std::function<QWidget*()> find, std::function<void(QWidget&)> action);
template <class T>
void WhenShown(std::function<void(T&)> action) {
    WhenShownImpl(
        []() -> QWidget* {
            for (T* t : TopLevels<T>())
                if (t->isVisible()) return t;
            return nullptr;
        },
        [action](QWidget& w) { action(static_cast<T&>(w)); });
}

// Saves a picture of the window when LOGIN_SCREENSHOTS names a folder.
void Screenshot(QWidget& window, const std::string& name);

}  // namespace login_test
