#pragma once
// Shared pieces of the PC settings tests: a private directory per test (settings store and
// fake devices inside it), pseudo-terminals, the shipped language texts, scripted message
// boxes and a way to act on a modal window once it is shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace pcconfig_test {

// A pseudo-terminal pair; the slave is the device a port can name.
class Pty {
  public:
    Pty();
    ~Pty();
    const std::string& Path() const { return path_; }

  private:
    int master_ = -1;
    std::string path_;
};

class PcConfigTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A file inside the test's directory (created empty when `create`).
    std::string Path(const std::string& name, bool create = false) const;
    // Loads a shipped language file ("vq4language_english.cfg").
    void UseLanguage(const std::string& fileName);

    std::filesystem::path dir_;
    std::shared_ptr<SystemDialogs::RecordingProvider> boxes_;

  private:
    std::unique_ptr<LangReader> language_;
    std::unique_ptr<SystemDialogs::ScopedProvider> provider_;
    // The settings store is the process's: the next test finds the port map as this one did.
    std::map<int, std::string> portMap_;
};

// Serves the GUI thread's events until done() holds or 30 s are up.
bool WaitFor(const std::function<bool()>& done);

// Runs action on the first visible top-level window of type T once it is shown and active (inside
// its modal loop), so that focus moves can be seen. The action runs once.
template <class T>
void WhenShown(std::function<void(T&)> action);
void WhenShownImpl(std::function<bool()> tryOnce);

template <class T>
void WhenShown(std::function<void(T&)> action) {
    WhenShownImpl([action] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible() && t->isActiveWindow()) {
                action(*t);
                return true;
            }
        }
        return false;
    });
}

// What `errorOf` answers (its low 8 bits) in a child process running as an unprivileged user;
// kNoOrdinaryUser when this user has the administrator's right and cannot become an ordinary one
// (root of a user namespace that maps no other user), -1 when the child did not end normally.
inline constexpr int kNoOrdinaryUser = -2;
int ErrorAsNobody(const std::function<int()>& errorOf);

}  // namespace pcconfig_test
