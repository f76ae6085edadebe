/*
 * Gives the window tests a language reader to look texts up in, empty scratch folders and ways to
 * act on windows from the event loop. A ScopedLanguage either writes its own file and reads it
 * back, or reads one from the folder VQ4_CONFIG_FILES names; only the written one leaves a folder
 * to remove. The waiting and timer helpers rely on a running Qt event loop, which a modal window's
 * own loop also provides.
 */
#include "dialogs_test_util.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "foundation/msc_save_stream.h"

namespace dialogs_test {

std::filesystem::path FreshDir(const std::string& name) {
    auto dir = std::filesystem::current_path() / "scratch" / name;
    // Deletes what an earlier run left under the same name. The name must be relative and not
    // empty: an empty one would clear the whole scratch folder.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

ScopedLanguage::ScopedLanguage(const std::string& panels) {
    // One folder per process: ctest runs the tests of this program side by side.
    dir_ = FreshDir("language-" + std::to_string(::getpid()));
    auto path = dir_ / "vq4language_test.cfg";
    {
        // The inner block ends the stream's life before the reader below opens the same file.
        MscSaveOFStream out(path, std::ios::binary | std::ios::trunc, true);
        if (!out.IsOpen()) throw std::runtime_error("cannot write " + path.string());
        std::string data = "\"test\" 1\n" + panels;
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.Close();
    }
    reader_ = std::make_unique<LangReader>(path.string());
}

ScopedLanguage::~ScopedLanguage() {
    // The reader goes before the folder its file lies in. With the error code, a failed removal
    // does not throw out of the destructor.
    reader_.reset();
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

std::unique_ptr<ScopedLanguage> ScopedLanguage::Shipped(const std::string& fileName) {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    if (!dir) throw std::runtime_error("VQ4_CONFIG_FILES is not set");
    // Plain new, because make_unique cannot reach the private constructor. dir_ stays empty, so
    // the destructor leaves the shipped files alone.
    std::unique_ptr<ScopedLanguage> language(new ScopedLanguage());
    language->reader_ =
        std::make_unique<LangReader>((std::filesystem::path(dir) / fileName).string());
    return language;
}

const char* StandardPanels() {
    return R"({ "BUTTONS" "Buttons"
    "ok" "OK" "" 0
    "cancel" "Cancel" "" 0
    "yes" "Yes" "" 0
    "no" "No" "" 0
}
{ "OK_CANCEL_DIALOG" "Question"
    "msg_overwrite" "The configuration will be overwritten." "" 0
    "ask_continue" "Do you want to continue?" "" 0
}
{ "ACTION_STATUS" "Actions"
    "STORE_CONFIG_TO_VQ" "Storing the configuration in the scanner" "" 0
    "LOAD_CONFIG_FROM_VQ" "Loading the configuration from the scanner" "" 0
    "WAIT_FOR_CONNECTION" "Waiting for the connection" "" 0
}
{ "MESSAGE_DIALOG" "Messages"
    "clear_msg_action_" "Clear messages" "" 0
}
)";
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    return QTest::qWaitFor(done, timeoutMs);
}

void WhenIdle(std::function<void()> action) {
    // An action whose test ran no event loop must not act on a later test's windows.
    const auto running = [] { return ::testing::UnitTest::GetInstance()->current_test_info(); };
    // The test is noted when the action is queued and compared when the timer fires.
    QTimer::singleShot(0, [running, test = running(), action = std::move(action)] {
        if (running() == test) action();
    });
}

std::unique_ptr<QTimer> GrabMessageBoxes(const QString& file) {
    auto watch = std::make_unique<QTimer>();
    QObject::connect(watch.get(), &QTimer::timeout, [file] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            box->grab().save(file);
            // Ends the box's modal loop with result 0, so the code that opened it continues. A
            // later box overwrites the picture, as the file name stays the same.
            box->done(0);
        }
    });
    watch->start(10);
    return watch;
}

}  // namespace dialogs_test
