#pragma once
// What the tests of the diagnosis values, scanner error list and window supervision windows
// share: the library's scanner side up against the scanner emulator on a pseudo terminal, a
// diagnosis manager of the test's own for the cases the emulator cannot make, the recorded
// system dialogs, and a way to act inside a modal window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "diagnosis/dgn_manager.h"
#include "dialogs_test_util.h"
#include "emulator/diag_handler.h"
#include "emulator/scanner_emulator.h"
#include "platform/system_dialogs.h"
#include "support/scanner_line.h"
#include "support/secret_files.h"

namespace cfgtest {
class TestManager;
}

namespace diagtest {

// The level-5 password of the maker's secrets file of the rig, and the calibration password.
inline const std::string kLevel5 = "PROD55";
inline const std::string kCalibration = "CAL123";

using vq4test::TestHash;
using vq4test::WriteContainer;

// Runs action once a visible top-level window of type T exists (inside its modal loop).
void WhenShownImpl(std::function<QWidget*()> find, std::function<void(QWidget&)> action);
template <class T>
void WhenShown(std::function<void(T&)> action) {
    WhenShownImpl(
        []() -> QWidget* {
            for (T* t : dialogs_test::TopLevels<T>())
                if (t->isVisible()) return t;
            return nullptr;
        },
        [action](QWidget& w) { action(static_cast<T&>(w)); });
}

// Saves a picture of the window when DIAG_SCREENSHOTS names a folder.
void Screenshot(QWidget& window, const std::string& name);

// The texts of a text file, one per line; the file's bytes must end with a line feed.
std::vector<std::string> ReadLines(const std::filesystem::path& path);

// One row of a printed record as the window shows it (UTF-8): a label and its value; no value
// stands for any value (the date and time of the printout).
struct PrintedRow {
    std::string label;
    std::optional<std::string> value;
};

// The head of a printed service record: the scanner's type and serial number, date and time,
// and the authority level the program holds now, with their labels in the language in use.
std::vector<PrintedRow> RecordHead(const std::string& scanner, const std::string& serial);

// Checks that the printed PDF shows these rows in this order as one table: every label at the
// left margin as it is (no colon added to it), every value beside it starting in the one value
// column of the whole printout, on every page, a value too long for its line going on below in
// that column. Rows with neither label nor value are gaps and not looked for.
void ExpectOneColumn(const std::filesystem::path& pdf, const std::vector<PrintedRow>& rows);

// Checks the head of a printed service record: its title first, then the rows of RecordHead,
// in the record's one value column.
void ExpectRecordHeader(const std::filesystem::path& pdf, const std::string& title,
                        const std::string& scanner, const std::string& serial);

// The library's status, link, diagnosis and authority modules against the scanner emulator.
class ScannerRigTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Authority levels: 2 and 3 with the scanner's passwords, 5 through the maker's shortcut.
    void EnterLevel(int level);
    // The secrets file also carries the calibration password's hash (or not).
    void WriteSecrets(bool withCalibration);
    // The scanner offers every feature (a clear bit offers it: seven couples, both dust
    // settings, every application) and the status model knows it; the manager holds a plausible
    // configuration and the echo the scanner sends after a store. Null after a failure.
    std::unique_ptr<cfgtest::TestManager> EveryFeatureAndAConfiguration();

    std::unique_ptr<vq4test::ScannerLine> line_;
    bool pcConfigOpen_ = false;
    std::filesystem::path files_;
    std::unique_ptr<dialogs_test::ScopedLanguage> language_;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    std::unique_ptr<SystemDialogs::ScopedProvider> provider_;
    vq4emu::ScannerEmulator* emu_ = nullptr;  // the line's
    vq4emu::DiagScanner* scanner_ = nullptr;  // the line's
    // Language file of the rig; the default is the shipped English one.
    virtual std::unique_ptr<dialogs_test::ScopedLanguage> Language();
};

// A diagnosis manager whose values and writes answer from tables: bytes, or a failure.
class FakeDgnManager : public DgnManager {
  public:
    struct Answer {
        Bytes bytes;
        bool fails = false;
    };
    // Registers the values (name, id) in this order.
    explicit FakeDgnManager(const std::vector<std::pair<std::string, uint16_t>>& values);

    Bytes ReadValue(uint16_t id, uint16_t element) override;
    Bytes WriteValue(uint16_t id, const std::string& text, uint16_t element) override;

    std::map<uint16_t, Answer> reads;
    std::map<uint16_t, Answer> writes;
    int readCount = 0;
    // Runs inside each write, while the caller waits for the scanner.
    std::function<void()> whileWriting;
};

}  // namespace diagtest
