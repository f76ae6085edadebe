// Time of the operator's three service windows against the demo scanner as scripts/run.sh starts
// it (the scanner emulator on a pseudo terminal with its default options), through the shared
// library as the operator program links it and with the library's own waits: the status
// information (stsShowStatusInfoDialog until its window shows), the diagnosis values
// (initDiagnosisDialogDLL, which reads every value for the window) and the password with the
// super password (the window's code read and its setting of a new password, driven through its
// buttons).
//
// Each is set against the time its requests need at the pacing the protocol prescribes: every
// byte the PC sends 40 ms after the one before outside configuration mode, 100 ms after every
// frame the PC sends (its acknowledgements included), 100 ms after each level message and
// 500 ms after entering configuration mode; leaving configuration mode restarts the scanner,
// which is away for its restart time (the demo scanner's: 5 s). The scanner's own bytes and the
// acknowledgements it sends cost no time on a pseudo terminal and about 0.1 ms a byte on the
// scanner's line; they are left out. Counters: measured_s, line_s (the PC's bytes and pauses),
// restart_s, prescribed_s = line_s + restart_s, ratio = measured_s / prescribed_s (goal <= 1.2),
// and per run the frames the PC sent, of them level messages and diagnosis requests. Every window
// that opens is answered; a window call that does not end within kWindowBound ends the run with
// an error.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target service_windows_bench
//   build/release/bin/service_windows_bench --benchmark_counters_tabular=true

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "emulator/diag_handler.h"
#include "emulator/emu_frame.h"
#include "emulator/scanner_emulator.h"
#include "vq4/athdllinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/langinterface.h"
#include "vq4/mscinterface.h"
#include "vq4/pccfginterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/startupinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vcldiagnosis_itf.h"
#include "vq4/vclpassword_itf.h"
#include "vq4/vqcfginterface.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPort = 9;
// The protocol's pacing.
constexpr double kByteDelayMs = 40;        // between two bytes the PC writes, outside config mode
constexpr double kFramePauseMs = 100;      // after each frame the PC writes
constexpr double kLevelPauseMs = 100;      // after the level message
constexpr double kConfigPauseMs = 500;     // after the switch to configuration mode
constexpr double kProgressPauseMs = 1000;  // after a progress window opened
constexpr size_t kAckBytes = 8;
// A window call that has not ended by then never will: about five times the longest one's
// prescribed time.
constexpr std::chrono::seconds kWindowBound{200};

constexpr uint8_t kLevel = 0x15;
constexpr uint8_t kEnterConfig = 0x11;
constexpr uint8_t kLeaveConfig = 0x12;
constexpr uint8_t kRead = 0x40;

fs::path ProgramDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

vq4emu::Bytes HexBytes(const std::string& hex) {
    vq4emu::Bytes bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// What the PC sent during one window, at the protocol's pacing.
struct LineFigures {
    double lineMs = 0;
    double restartMs = 0;
    double progressMs = 0;
    int frames = 0;
    int levels = 0;
    int reads = 0;
    void Add(const LineFigures& o) {
        lineMs += o.lineMs;
        restartMs += o.restartMs;
        progressMs += o.progressMs;
        frames += o.frames;
        levels += o.levels;
        reads += o.reads;
    }
};

LineFigures Prescribed(const std::vector<vq4emu::Request>& sent, int pcAcks) {
    LineFigures f;
    bool configMode = false;
    for (const auto& r : sent) {
        const double bytes = static_cast<double>(vq4emu::Encode(r.frame).size());
        f.lineMs += kFramePauseMs + (configMode ? 0.0 : kByteDelayMs * bytes);
        ++f.frames;
        switch (r.frame.id) {
            case kLevel:
                f.lineMs += kLevelPauseMs;
                ++f.levels;
                break;
            case kEnterConfig:
                f.lineMs += kConfigPauseMs;
                configMode = true;
                break;
            case kLeaveConfig:
                configMode = false;
                f.restartMs += vq4emu::kRestartMs;
                break;
            case kRead:
                ++f.reads;
                break;
            default:
                break;
        }
    }
    f.lineMs += pcAcks * (kFramePauseMs + kByteDelayMs * kAckBytes);
    return f;
}

void Confirm(short*) {}

constexpr const char* kMakerPassword = "BENCH5";

// vq4authority.cfg with the hash of kMakerPassword as the level-5 password, made and packed by
// the build's own tool.
bool WriteMakerSecrets(const fs::path& files) {
    const fs::path tool = ProgramDir() / "vq4pack";
    const fs::path hash = files / "level5.hash";
    const fs::path plain = files / "vq4authority.txt";
    const std::string make = "printf '%s\\n' " + std::string(kMakerPassword) + " | '" +
                             tool.string() + "' hash password > '" + hash.string() + "'";
    if (std::system(make.c_str()) != 0) return false;
    std::string line;
    std::getline(std::ifstream(hash), line);
    if (line.empty()) return false;
    std::ofstream(plain) << "level-5-password \"" << line << "\"\n";
    const std::string pack = "'" + tool.string() + "' pack '" + plain.string() + "' '" +
                             (files / "vq4authority.cfg").string() + "'";
    return std::system(pack.c_str()) == 0;
}

// The demo scanner and the library's modules that the three windows need, opened once, in the
// operator program's order.
class Rig {
  public:
    static Rig& Get() {
        if (!instance_) instance_.reset(new Rig);
        return *instance_;
    }
    // Closes the modules, last opened first, and stops the scanner.
    static void Close() {
        if (!instance_) return;
        for (auto it = instance_->done_.rbegin(); it != instance_->done_.rend(); ++it) (*it)();
        if (instance_->emu_) instance_->emu_->Stop();
        const fs::path dir = instance_->dir_;
        instance_.reset();
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    const std::string& Error() const { return error_; }
    vq4emu::ScannerEmulator& Emulator() { return *emu_; }
    vq4emu::DemoScanner& Scanner() { return *scanner_; }

    void Begin() {
        emu_->WaitIdle();
        emu_->ClearReceived();
        acks_ = emu_->AcksFromPc() + emu_->NaksFromPc();
        start_ = Clock::now();
    }
    // The seconds from Begin to `at` and what the PC sent meanwhile.
    double End(LineFigures& figures, Clock::time_point at = Clock::now()) {
        const double elapsed = std::chrono::duration<double>(at - start_).count();
        emu_->WaitIdle();
        figures = Prescribed(emu_->Received(), emu_->AcksFromPc() + emu_->NaksFromPc() - acks_);
        return elapsed;
    }

  private:
    Rig() {
        char tmpl[] = "/tmp/vq4_service_windows.XXXXXX";
        if (!mkdtemp(tmpl)) {
            error_ = "no temporary directory";
            return;
        }
        dir_ = tmpl;
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir_ / "state").c_str(), 1);
        fs::current_path(dir_);

        // As scripts/run.sh starts it: vq4_emulator --port N with every other option at its
        // default.
        vq4emu::ScannerEmulator::Options options;
        options.keepAliveIntervalMs = 200;
        emu_ = std::make_unique<vq4emu::ScannerEmulator>(options);
        scanner_ = std::make_unique<vq4emu::DemoScanner>(*emu_, vq4emu::DemoScanner::Options{});
        if (!emu_->Start()) {
            error_ = emu_->Error();
            return;
        }
        fs::create_directories(dir_ / "config" / "Tarvo");
        std::ofstream(dir_ / "config" / "Tarvo" / "settings.reg")
            << "Windows Registry Editor Version 5.00\n\n"
            << "[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\n"
            << "\"COM" << kPort << "\"=\"" << emu_->SlavePath() << "\"\n";

        // The configuration files beside the program, with maker's secrets of the bench's own:
        // the diagnosis values window lists every value only at the maker's levels.
        const fs::path files = dir_ / "config_files";
        std::error_code ec;
        fs::copy(ProgramDir() / "config_files", files, fs::copy_options::recursive, ec);
        if (ec || !WriteMakerSecrets(files)) {
            error_ = "cannot prepare the configuration files in " + dir_.string();
            return;
        }
        initStartupDLL("VQ4-configprogram", "vq4_pccfglayout.cfg", files.c_str(), "LANGUAGE");
        const std::string layout = (files / "vq4_pccfglayout.cfg").string();
        const std::string errors = (files / "vq4error_list.cfg").string();
        const std::string config = (files / "vq4cfglayout.cfg").string();
        const struct {
            const char* what;
            std::function<int()> init;
            int (*done)();
        } steps[] = {
            {"initMiscDLL", [] { return initMiscDLL(); }, doneMiscDLL},
            {"initPcCfgManagerDLL",
             [&] { return initPcCfgManagerDLL("VQ4-configprogram", layout.c_str()); },
             donePcCfgManagerDLL},
            {"initErrHandlerDLL",
             [&] { return initErrHandlerDLL("error.log", errors.c_str(), nullptr); },
             doneErrHandlerDLL},
            {"initLanguageDLL", [&] { return initLanguageDLL(files.c_str(), "vq4language_*.cfg"); },
             doneLanguageDLL},
            {"initStsInterfaceDLL", [] { return initStsInterfaceDLL(nullptr); },
             doneStsInterfaceDLL},
            // The operator program's read time-out of the link.
            {"initPtkVQInterfaceDLL", [] { return initPtkVQInterfaceDLL(kPort, 115200, 232, 100); },
             donePtkVQInterfaceDLL},
            {"connection",
             [] {
                 for (int i = 0; i < 1500 && stsIsConnect() != 1; ++i)
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 return stsIsConnect() == 1 ? 0 : -1;
             },
             nullptr},
            {"initVqDiagnosisDLL", [] { return initVqDiagnosisDLL(); }, doneVqDiagnosisDLL},
            {"initVqCfgManagerDLL",
             [&] { return initVqCfgManagerDLL(config.c_str(), &Confirm, 3); }, doneVqCfgManagerDLL},
            {"initAuthorityDLL", [] { return initAuthorityDLL(); }, doneAuthorityDLL},
            // The program reads the configuration after connecting; the service engineer
            // works at the maker's level (133: level 5 by its password alone).
            {"vqCfgLoad", [] { return vqCfgLoad(); }, nullptr},
            {"athSetNewAuthorityLevel",
             [] { return athSetNewAuthorityLevel(133, kMakerPassword) == 1 ? 0 : -1; }, nullptr},
        };
        for (const auto& step : steps) {
            const int r = step.init();
            if (r != 0) {
                error_ = std::string(step.what) + " answered " + std::to_string(r);
                return;
            }
            if (step.done) done_.push_back(step.done);
        }
    }

    static std::unique_ptr<Rig> instance_;
    std::vector<int (*)()> done_;

    fs::path dir_;
    std::unique_ptr<vq4emu::ScannerEmulator> emu_;
    std::unique_ptr<vq4emu::DemoScanner> scanner_;
    std::string error_;
    int acks_ = 0;
    Clock::time_point start_;
};

std::unique_ptr<Rig> Rig::instance_;

// Sums of the iterations; the counters show their means.
struct Totals {
    double measured = 0;
    LineFigures line;
    void Add(benchmark::State& state, double seconds, const LineFigures& f) {
        state.SetIterationTime(seconds);
        measured += seconds;
        line.Add(f);
    }
    void Report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        if (n == 0) return;
        const double prescribed = (line.lineMs + line.restartMs + line.progressMs) / 1000.0;
        state.counters["measured_s"] = measured / n;
        state.counters["line_s"] = line.lineMs / 1000.0 / n;
        state.counters["restart_s"] = line.restartMs / 1000.0 / n;
        state.counters["progress_s"] = line.progressMs / 1000.0 / n;
        state.counters["prescribed_s"] = prescribed / n;
        state.counters["ratio"] = prescribed > 0 ? measured / prescribed : 0;
        state.counters["pc_frames"] = line.frames / n;
        state.counters["level_msgs"] = line.levels / n;
        state.counters["reads"] = line.reads / n;
    }
};

// Answers the modal windows while a window call runs, for as long as it lives. `act` gets each
// window other than a message box once it is shown and says whether it was the one it waits for.
// A box is read and answered with its default button; a box that reports an error, or a window
// nobody waits for, is closed and ends the run with an error. Windows that open while `act` (or
// a box) is still busy with another, inside the nested event loop of a button it clicked, are
// answered too: only the window being worked on is left alone. Past `bound` every window is
// closed, so that the window call returns, and the run ends with an error instead of waiting
// for ever. It also counts the progress windows that opened: each costs the pause its opening
// prescribes.
class ModalDriver {
  public:
    explicit ModalDriver(std::function<bool(QWidget&)> act,
                         std::chrono::seconds bound = kWindowBound)
        : act_(std::move(act)), bound_(bound), end_(Clock::now() + bound) {
        // Each look runs as a call of its own: Qt does not fire a timer again while its handler
        // runs, so a window that opened inside a look's nested loop would never be met.
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            CountProgress();
            QTimer::singleShot(0, &timer_, [this] { Look(); });
        });
        timer_.start();
    }
    const std::vector<std::string>& Boxes() const { return boxes_; }
    // When the last box showed (the time of the driver's look that met it).
    Clock::time_point LastBoxAt() const { return lastBoxAt_; }
    // Why the run went wrong in the windows, or empty.
    const std::string& Failure() const { return failure_; }
    int ProgressWindows() const { return progressWindows_; }

  private:
    // The progress window paints during its opening pause, so a look every few milliseconds
    // meets each one; a new window is another object (the last one's pointer went with it).
    void CountProgress() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() != "ProgressDialog" || !w->isVisible() || w == lastProgress_)
                continue;
            lastProgress_ = w;
            ++progressWindows_;
        }
    }

    bool Answered(const QWidget* w) const {
        return std::any_of(answered_.begin(), answered_.end(),
                           [w](const QPointer<QWidget>& a) { return a == w; });
    }

    void Fail(const std::string& why) {
        if (failure_.empty()) failure_ = why;
    }

    void Look() {
        if (Clock::now() > end_) {
            Fail("no end within " + std::to_string(bound_.count()) + " s");
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible())
                    dialog->reject();
            return;
        }
        QWidget* modal = QApplication::activeModalWidget();
        // A progress window closes itself when its action ends.
        if (!modal || !modal->isVisible() || modal->objectName() == "ProgressDialog" ||
            Answered(modal))
            return;
        answered_.emplace_back(modal);
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            lastBoxAt_ = Clock::now();
            const std::string text = box->text().toStdString();
            boxes_.push_back(text);
            if (box->icon() == QMessageBox::Critical || box->icon() == QMessageBox::Warning)
                Fail("a box said: " + text);
            if (QPushButton* answer = box->defaultButton())
                answer->click();
            else
                box->accept();
        } else if (!act_(*modal)) {
            Fail("a window nobody waits for: " + modal->objectName().toStdString());
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
        }
    }

    std::function<bool(QWidget&)> act_;
    std::chrono::seconds bound_;
    Clock::time_point end_;
    QTimer timer_;
    std::vector<QPointer<QWidget>> answered_;
    std::vector<std::string> boxes_;
    Clock::time_point lastBoxAt_;
    std::string failure_;
    QPointer<QWidget> lastProgress_;
    int progressWindows_ = 0;
};

// The rig, or null after the run was ended because it could not be set up.
Rig* ReadyRig(benchmark::State& state) {
    Rig& rig = Rig::Get();
    if (rig.Error().empty()) return &rig;
    state.SkipWithError(rig.Error().c_str());
    return nullptr;
}

// Ends the run when a window call failed, did not get as far as it should, showed a box it
// should not have or left the driver a window it could not answer.
bool WindowWentWell(benchmark::State& state, const char* window, int result, bool done,
                    const ModalDriver& driver, const std::string& failure = {}, size_t boxes = 0) {
    std::string why = failure.empty() ? driver.Failure() : failure;
    if (why.empty() && driver.Boxes().size() != boxes)
        why = std::to_string(driver.Boxes().size()) + " boxes" +
              (driver.Boxes().empty() ? "" : ", the first: " + driver.Boxes().front());
    if (result == 0 && done && why.empty()) return true;
    why = std::string(window) + " failed: " + std::to_string(result) + " " + why;
    state.SkipWithError(why.c_str());
    return false;
}

void BM_StatusInformation(benchmark::State& state) {
    Rig* ready = ReadyRig(state);
    if (!ready) return;
    Rig& rig = *ready;
    Totals totals;
    for (auto _ : state) {
        double seconds = 0;
        LineFigures figures;
        bool shown = false;
        rig.Begin();
        ModalDriver driver([&](QWidget& window) {
            if (window.objectName() != "VQStatusInfoDialog") return false;
            // The window shows what was read: the reads are over.
            seconds = rig.End(figures);
            shown = true;
            QMetaObject::invokeMethod(&window, "reject", Qt::QueuedConnection);
            return true;
        });
        unsigned short minSF = 0;
        unsigned short maxPSF = 0;
        const int r = stsShowStatusInfoDialog(&minSF, &maxPSF, 1);
        if (!WindowWentWell(state, "the status information", r, shown, driver)) return;
        figures.progressMs = kProgressPauseMs * driver.ProgressWindows();
        totals.Add(state, seconds, figures);
    }
    totals.Report(state);
}
BENCHMARK(BM_StatusInformation)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

void BM_DiagnosisValues(benchmark::State& state) {
    Rig* ready = ReadyRig(state);
    if (!ready) return;
    Rig& rig = *ready;
    Totals totals;
    for (auto _ : state) {
        ModalDriver driver([](QWidget&) { return false; });
        rig.Begin();
        // Creating the window reads every value it shows.
        const int r = initDiagnosisDialogDLL();
        LineFigures figures;
        const double seconds = rig.End(figures);
        doneDiagnosisDialogDLL();
        if (!WindowWentWell(state, "the diagnosis values", r, true, driver)) return;
        figures.progressMs = kProgressPauseMs * driver.ProgressWindows();
        totals.Add(state, seconds, figures);
    }
    totals.Report(state);
}
BENCHMARK(BM_DiagnosisValues)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// The operator reads the code, derives the super password from it elsewhere, types it and a new
// password twice and sets it; the typing is not counted.
void BM_PasswordWithSuperPassword(benchmark::State& state) {
    Rig* ready = ReadyRig(state);
    if (!ready) return;
    Rig& rig = *ready;
    const vq4emu::Bytes key = HexBytes(vq4emu::DemoScanner::kMakerKey);
    Totals totals;
    double readTotal = 0;
    double setTotal = 0;
    double readPrescribed = 0;
    double setPrescribed = 0;
    for (auto _ : state) {
        double readSeconds = 0;
        double setSeconds = 0;
        LineFigures readFigures;
        LineFigures setFigures;
        std::string failure;
        ModalDriver* self = nullptr;
        ModalDriver driver([&](QWidget& window) {
            if (window.objectName() != "VQ4SetPWWithSPW") return false;
            auto* pages = window.findChild<QTabWidget*>("page_control_");
            auto* generate = window.findChild<QPushButton*>("generate_spw_button_");
            auto* code = window.findChild<QLabel*>("get_spw_label_");
            auto* spw = window.findChild<QLineEdit*>("pspw_edit_");
            auto* fresh = window.findChild<QLineEdit*>("new_pw_edit_");
            auto* confirm = window.findChild<QLineEdit*>("confirm_pw_edit_");
            auto* set = window.findChild<QPushButton*>("set_pw_button_");
            auto* close = window.findChild<QPushButton*>("close_button_");
            if (!pages || !generate || !code || !spw || !fresh || !confirm || !set || !close) {
                failure = "a control of the window is missing";
                QMetaObject::invokeMethod(&window, "reject", Qt::QueuedConnection);
                return true;
            }
            pages->setCurrentIndex(0);
            int progress = self->ProgressWindows();
            rig.Begin();
            generate->click();
            readSeconds = rig.End(readFigures);
            readFigures.progressMs = kProgressPauseMs * (self->ProgressWindows() - progress);
            const std::string superPassword =
                vq4emu::DiagScanner::DeriveSuperPassword(key, code->text().toStdString());
            pages->setCurrentIndex(1);
            spw->setText(QString::fromStdString(superPassword));
            fresh->setText(vq4emu::DemoScanner::kLevel3Password);
            confirm->setText(vq4emu::DemoScanner::kLevel3Password);
            if (!set->isEnabled()) {
                failure = "no code was read (\"" + code->text().toStdString() + "\")";
            } else {
                progress = self->ProgressWindows();
                const size_t boxes = self->Boxes().size();
                rig.Begin();
                set->click();
                // Until the box that says the password is set, not until it is answered.
                setSeconds = self->Boxes().size() > boxes ? rig.End(setFigures, self->LastBoxAt())
                                                          : rig.End(setFigures);
                setFigures.progressMs = kProgressPauseMs * (self->ProgressWindows() - progress);
            }
            close->click();
            return true;
        });
        self = &driver;
        const int taken = rig.Scanner().Diagnosis().SuperPasswordsTaken();
        const int r = callVq4SetPWWithSPWDialog();
        if (failure.empty() && rig.Scanner().Diagnosis().SuperPasswordsTaken() != taken + 1)
            failure = "the scanner did not take the super password";
        // One box: the password is set.
        if (!WindowWentWell(state, "the password window", r, true, driver, failure, 1)) return;
        LineFigures both = readFigures;
        both.Add(setFigures);
        totals.Add(state, readSeconds + setSeconds, both);
        readTotal += readSeconds;
        setTotal += setSeconds;
        readPrescribed += (readFigures.lineMs + readFigures.progressMs) / 1000.0;
        setPrescribed +=
            (setFigures.lineMs + setFigures.restartMs + setFigures.progressMs) / 1000.0;
    }
    totals.Report(state);
    // The two steps apart: reading the code, and setting the password (with the restart).
    const double n = static_cast<double>(state.iterations());
    if (n == 0) return;
    state.counters["code_s"] = readTotal / n;
    state.counters["code_prescribed_s"] = readPrescribed / n;
    state.counters["set_s"] = setTotal / n;
    state.counters["set_prescribed_s"] = setPrescribed / n;
}
BENCHMARK(BM_PasswordWithSuperPassword)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    Rig::Close();
    benchmark::Shutdown();
    return 0;
}
