// Soak of the library against a faulty line: the demo scanner of the emulator on a pseudo
// terminal damages a share of its frames (wrong checksum, a frame cut short, noise between
// frames, a withheld acknowledgement), and now and then its cable is pulled: the pseudo
// terminal closes, and after a pause the scanner comes back on a new one. The port map names a
// symbolic link, as the stable /dev/serial/by-id/ names of USB adapters are; the pull removes it
// and then points it at the new terminal, so the library loses the device and has to open it
// again by its name. Meanwhile the operator's traffic goes on: live measurement and status, all
// diagnosis values read every few seconds and a whole configuration read every minute. At the
// end it reports what crossed the line, what the library delivered and refused, the pulls the
// link noticed and how long it took to come back, the reads that succeeded and those that
// failed, and the resident memory. It fails (exit 1) on a hang, on a read reported as
// successful whose data differ from the scanner's, on a pull longer than the link's
// supervision that went unnoticed or after which the link did not come back, or on memory that
// keeps growing.
//
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
//   cmake --build build/release --target vq4_soak
//   build/release/bin/vq4_soak --seconds 3600
//
// Options: --seconds N (default 3600), --faults P (percent of the scanner's frames damaged,
// default 10), --unplug S (a pulled cable every S seconds, default 180, 0 = never), --pulled S
// (how long it stays pulled, default 5), --config S (configuration read period, default 60),
// --diag S (diagnosis read period, default 10).

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "emulator/emu_frame.h"
#include "emulator/scanner_emulator.h"
#include "platform/registry.h"
#include "platform/system_dialogs.h"
#include "vq4/athdllinterface.h"
#include "vq4/cmdprocessinterface.h"
#include "vq4/cmdstatusinterface.h"
#include "vq4/dgninterface.h"
#include "vq4/errinterface.h"
#include "vq4/ptkvqinterface.h"
#include "vq4/stsinterface.h"
#include "vq4/vqcfginterface.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr unsigned char kPort = 7;

struct Options {
    int seconds = 3600;
    int faultPercent = 10;
    int unplugEverySeconds = 180;
    int pulledSeconds = 5;
    int configEverySeconds = 60;
    int diagEverySeconds = 10;
    std::string kinds = "ctgw";  // checksum, truncated frame, garbage, withheld ACK
};

// Parameters compared after every configuration read that reports success.
const char* const kCheckedParameters[] = {
    "SK-DATA.STARTING_TYPE", "SK-DATA.APPLICATION", "SF#1.PSF.NAME",
    "SF#7.OSF.NAME",         "NSK-DATA.BAUDRATE",
};

std::atomic<uint64_t> gMeasurements{0};
std::atomic<uint64_t> gStatusChanges{0};
std::atomic<uint64_t> gMessageBoxes{0};

// Watches the connection on its own thread: the operator's reads block for seconds, and a loss
// and the return after a short pull both fall inside one read.
class ConnectionMonitor {
  public:
    ConnectionMonitor() {
        thread_ = std::thread([this] { Run(); });
    }
    ~ConnectionMonitor() {
        {
            std::lock_guard<std::mutex> lk(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    uint64_t Losses() const { return losses_.load(); }
    uint64_t Returns() const { return returns_.load(); }
    bool Connected() const { return connected_.load(); }

  private:
    void Run() {
        std::unique_lock<std::mutex> lk(mutex_);
        while (!wake_.wait_for(lk, std::chrono::milliseconds(10), [this] { return stop_; })) {
            const bool now = stsIsConnect() == 1;
            if (connected_ && !now) ++losses_;
            if (!connected_ && now) ++returns_;
            connected_ = now;
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::atomic<bool> connected_{stsIsConnect() == 1};
    std::atomic<uint64_t> losses_{0};
    std::atomic<uint64_t> returns_{0};
    std::thread thread_;
};

// The scanner's device under a stable name: a symbolic link that the pull removes and then
// points at the new pseudo terminal.
class StableName {
  public:
    explicit StableName(fs::path link) : link_(std::move(link)) {}
    bool PointAt(const std::string& device) {
        // Built aside and renamed over, so that the name never names a half-made link.
        const fs::path next = link_.string() + ".new";
        std::error_code ec;
        fs::remove(next, ec);
        fs::create_symlink(device, next, ec);
        if (ec) return false;
        fs::rename(next, link_, ec);
        return !ec;
    }
    void Remove() {
        std::error_code ec;
        fs::remove(link_, ec);
    }
    const fs::path& Path() const { return link_; }

  private:
    fs::path link_;
};

void OnMeasurement(const ConPointRecord*, uint32_t count, int32_t, int32_t, int32_t) {
    if (count > 0) gMeasurements.fetch_add(1, std::memory_order_relaxed);
}
void OnStatus(const unsigned char*) {
    gStatusChanges.fetch_add(1, std::memory_order_relaxed);
}
void OnConfirm(short*) {
    vqCfgSetConfirmation(0);
}  // the soak never stores

// Error boxes of failed reads are counted, not shown: an hour of them would fill a terminal.
class CountingDialogs : public SystemDialogs::Provider {
  public:
    SystemDialogs::Answer ShowMessage(const SystemDialogs::MessageRequest& r) override {
        gMessageBoxes.fetch_add(1, std::memory_order_relaxed);
        switch (r.buttons) {
            case SystemDialogs::Buttons::Ok:
            case SystemDialogs::Buttons::OkCancel:
                return SystemDialogs::Answer::Ok;
            case SystemDialogs::Buttons::RetryCancel:
                return SystemDialogs::Answer::Cancel;
            case SystemDialogs::Buttons::AbortRetryIgnore:
                return SystemDialogs::Answer::Abort;
            default:
                return SystemDialogs::Answer::No;
        }
    }
    std::optional<std::string> AskFile(const SystemDialogs::FileRequest&) override {
        return std::nullopt;
    }
    int OpenDocument(const SystemDialogs::DocumentRequest&) override { return 0; }
};

long ResidentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

fs::path ProgramDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

bool ParseArgs(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--kinds" && i + 1 < argc) {
            o.kinds = argv[++i];
            if (o.kinds.empty() || o.kinds.find_first_not_of("ctgw") != std::string::npos)
                return false;
            continue;
        }
        int* target = a == "--seconds"  ? &o.seconds
                      : a == "--faults" ? &o.faultPercent
                      : a == "--unplug" ? &o.unplugEverySeconds
                      : a == "--pulled" ? &o.pulledSeconds
                      : a == "--config" ? &o.configEverySeconds
                      : a == "--diag"   ? &o.diagEverySeconds
                                        : nullptr;
        if (!target || i + 1 >= argc) return false;
        char* end = nullptr;
        const long v = std::strtol(argv[++i], &end, 10);
        if (!end || *end || v < 0 || v > 1000000) return false;
        *target = static_cast<int>(v);
    }
    return o.seconds > 0 && o.faultPercent <= 100 && o.configEverySeconds > 0 &&
           o.diagEverySeconds > 0;
}

// Damages one of every 100/percent frames the scanner sends and pulls the cable now and then.
class FaultInjector {
  public:
    FaultInjector(vq4emu::ScannerEmulator& emu, const Options& o, StableName& name,
                  const ConnectionMonitor& monitor)
        : emu_(emu), o_(o), name_(name), monitor_(monitor) {}
    ~FaultInjector() { Stop(); }

    void Start() {
        thread_ = std::thread([this] { Run(); });
    }
    void Stop() {
        {
            std::lock_guard<std::mutex> lk(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        emu_.SetGarbageBetweenFrames(false);
    }

    uint64_t checksums = 0, cuts = 0, noise = 0, withheldAcks = 0, pulls = 0;
    uint64_t pullsNoticed = 0, pullsNotBack = 0, replugFailures = 0;
    double longestReturnSeconds = 0, sumReturnSeconds = 0;

  private:
    bool Sleep(int ms) {
        std::unique_lock<std::mutex> lk(mutex_);
        return !wake_.wait_for(lk, std::chrono::milliseconds(ms), [this] { return stop_; });
    }

    // The emulator keeps a withheld acknowledgement for the PC's next request, however late it
    // comes: so one is armed, with the fault rate's chance, each time a request has used up
    // the last decision.
    void ArmWithheldAck(std::mt19937& random) {
        const int requests = emu_.RequestsReceived();
        if (requests == decidedAt_) return;
        decidedAt_ = requests;
        if (static_cast<int>(random() % 100) >= o_.faultPercent) return;
        emu_.WithholdAcks(1);
        ++withheldAcks;
    }

    // The cable out for the pause, then the scanner back on a new terminal under the old name.
    // False when the soak ends meanwhile.
    bool Pull() {
        ++pulls;
        const uint64_t lossesBefore = monitor_.Losses();
        emu_.Unplug();
        name_.Remove();
        const bool go = Sleep(o_.pulledSeconds * 1000);
        if (!emu_.Replug() || !name_.PointAt(emu_.SlavePath())) {
            std::fprintf(stderr, "soak: the scanner could not be plugged in again: %s\n",
                         emu_.Error().c_str());
            ++replugFailures;
            return false;
        }
        if (!go) {
            --pulls;  // the soak ended within the pull: nothing to count
            return false;
        }
        // Back when the link reports the scanner connected again; a pull the link did not
        // notice is back at once.
        const auto back = Clock::now();
        const auto limit = back + std::chrono::seconds(60);
        while (!(monitor_.Losses() > lossesBefore && monitor_.Connected()) &&
               !(monitor_.Losses() == lossesBefore && Clock::now() - back > kSettle)) {
            if (Clock::now() > limit) {
                ++pullsNotBack;
                return true;
            }
            if (!Sleep(10)) return false;
        }
        if (monitor_.Losses() == lossesBefore) return true;
        ++pullsNoticed;
        const double s = std::chrono::duration<double>(Clock::now() - back).count();
        sumReturnSeconds += s;
        longestReturnSeconds = std::max(longestReturnSeconds, s);
        return true;
    }

    void Run() {
        std::mt19937 random(4711);
        for (char k : o_.kinds)
            if (k != 'w') frameKinds_.push_back(k);
        const int every = o_.faultPercent > 0 ? 100 / o_.faultPercent : 0;
        int lastCounted = emu_.FramesSent();
        auto nextPull = Clock::now() + std::chrono::seconds(o_.unplugEverySeconds);
        while (Sleep(5)) {
            if (o_.unplugEverySeconds > 0 && Clock::now() >= nextPull) {
                if (!Pull()) return;
                nextPull = Clock::now() + std::chrono::seconds(o_.unplugEverySeconds);
                lastCounted = emu_.FramesSent();
                continue;
            }
            if (o_.kinds.find('w') != std::string::npos) ArmWithheldAck(random);
            if (every == 0 || frameKinds_.empty()) continue;
            const int sent = emu_.FramesSent();
            if (sent - lastCounted < every) continue;
            lastCounted = sent;
            switch (frameKinds_[random() % frameKinds_.size()]) {
                case 'c':
                    emu_.CorruptNextChecksums(1);
                    ++checksums;
                    break;
                case 't': {
                    // The front half of a keep-alive, then the line goes on with the next frame.
                    const vq4emu::Bytes whole = vq4emu::Encode(emu_.MakeFrame(0x00));
                    emu_.SendRaw(vq4emu::Bytes(whole.begin(), whole.begin() + whole.size() / 2));
                    ++cuts;
                    break;
                }
                case 'g': {
                    emu_.SetGarbageBetweenFrames(true);
                    const int at = emu_.FramesSent();
                    while (emu_.FramesSent() == at && Sleep(1)) {
                    }
                    emu_.SetGarbageBetweenFrames(false);
                    ++noise;
                    break;
                }
            }
        }
    }

    // How long an unnoticed pull is given to show up as a loss after the scanner is back.
    static constexpr auto kSettle = std::chrono::seconds(5);

    vq4emu::ScannerEmulator& emu_;
    Options o_;
    StableName& name_;
    const ConnectionMonitor& monitor_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::string frameKinds_;
    int decidedAt_ = -1;
    std::thread thread_;
};

// Ends the process when the operator's traffic stops making progress: a hang is the one
// failure the soak cannot report after the fact.
class Watchdog {
  public:
    explicit Watchdog(int limitSeconds) : limit_(limitSeconds) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lk(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    void Alive(const char* what) {
        std::lock_guard<std::mutex> lk(mutex_);
        last_ = Clock::now();
        what_ = what;
    }

  private:
    void Run() {
        std::unique_lock<std::mutex> lk(mutex_);
        while (!wake_.wait_for(lk, std::chrono::seconds(1), [this] { return stop_; })) {
            if (Clock::now() - last_ > std::chrono::seconds(limit_)) {
                std::fprintf(stderr, "soak: HANG: no progress for %d s in %s\n", limit_, what_);
                std::fflush(stderr);
                _exit(2);
            }
        }
    }
    int limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    Clock::time_point last_ = Clock::now();
    const char* what_ = "start";
    std::thread thread_;
};

// The diagnosis values as the operator's report has them, one per name; a value the scanner did
// not give is "-- error --".
std::map<std::string, std::string> ReadDiagnosisValues(const fs::path& file, int& result) {
    std::map<std::string, std::string> values;
    result = vqDgnStoreDiagnosisValuesToFile(file.c_str());
    if (result != 0) return values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string name = line.substr(0, colon);
        while (!name.empty() && name.back() == ' ') name.pop_back();
        size_t v = colon + 1;
        while (v < line.size() && line[v] == ' ') ++v;
        values[name] = line.substr(v);
    }
    return values;
}

constexpr const char* kValueError = "-- error --";

// One diagnosis value as the library reads it from the scanner; the report names an element of
// a value with several as "name k".
std::optional<std::string> ReadDiagnosisValue(const std::string& reportName) {
    std::string name = reportName;
    unsigned long element = 0;
    const size_t blank = reportName.rfind(' ');
    if (blank != std::string::npos &&
        reportName.find_first_not_of("0123456789", blank + 1) == std::string::npos) {
        name = reportName.substr(0, blank);
        element = std::strtoul(reportName.c_str() + blank + 1, nullptr, 10);
    }
    char buffer[512] = {};
    if (vqDgnGetDiagnosisValue(name.c_str(), static_cast<unsigned short>(element), buffer,
                               sizeof buffer) != 0)
        return std::nullopt;
    return std::string(buffer);
}

std::vector<std::string> ReadCheckedParameters() {
    std::vector<std::string> values;
    for (const char* name : kCheckedParameters) {
        char buffer[256] = {};
        const int r = vqCfgGetParameter(name, buffer, sizeof buffer, 0);
        values.push_back(r >= 0 ? std::string(buffer) : "<error " + std::to_string(r) + ">");
    }
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!ParseArgs(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: vq4_soak [--seconds N] [--faults P] [--unplug S] [--pulled S] "
                     "[--config S] [--diag S]\n");
        return 1;
    }

    // Logs and settings of the run stay in a directory of its own.
    char tmpl[] = "/tmp/vq4_soak.XXXXXX";
    if (!mkdtemp(tmpl)) {
        std::perror("soak: mkdtemp");
        return 1;
    }
    const fs::path work = tmpl;
    setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
    setenv("XDG_STATE_HOME", (work / "state").c_str(), 1);
    fs::current_path(work);
    const fs::path files = ProgramDir() / "config_files";
    SystemDialogs::Install(std::make_shared<CountingDialogs>());

    vq4emu::ScannerEmulator::Options eo;
    eo.keepAliveIntervalMs = 200;
    vq4emu::ScannerEmulator emu(eo);
    vq4emu::DemoScanner::Options so;
    so.measureIntervalMs = 40;  // 25 scans a second, as the scanner sends
    vq4emu::DemoScanner scanner(emu, so);
    if (!emu.Start()) {
        std::fprintf(stderr, "soak: %s\n", emu.Error().c_str());
        return 1;
    }
    // The port map of the settings store names the stable name, as a user enters it.
    StableName stableName(work / "vq4-scanner");
    if (!stableName.PointAt(emu.SlavePath()) ||
        !SetSerialPortDevice(kPort, stableName.Path().string())) {
        std::fprintf(stderr, "soak: cannot enter %s in the port map\n", stableName.Path().c_str());
        return 1;
    }

    int failedInit = 0;
    auto init = [&](const char* what, int r) {
        if (r != 0) {
            std::fprintf(stderr, "soak: %s answered %d\n", what, r);
            ++failedInit;
        }
    };
    init("initErrHandlerDLL",
         initErrHandlerDLL("error.log", (files / "vq4error_list.cfg").c_str(), nullptr));
    init("initStsInterfaceDLL", initStsInterfaceDLL(nullptr));
    init("initPtkVQInterfaceDLL", initPtkVQInterfaceDLL(kPort, 115200, 232, 5));
    for (int i = 0; i < 300 && stsIsConnect() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    init("initCmdProcessDLL", initCmdProcessDLL(&OnMeasurement));
    init("cmdStartReading", cmdStartReading());
    init("initCmdStatusDLL", initCmdStatusDLL(&OnStatus, &OnStatus));
    init("cmdStatusStartReading", cmdStatusStartReading());
    init("initVqDiagnosisDLL", initVqDiagnosisDLL());
    init("initAuthorityDLL", initAuthorityDLL());
    // The report of all diagnosis values is the customer's right.
    init("athSetNewAuthorityLevel",
         athSetNewAuthorityLevel(3, vq4emu::DemoScanner::kLevel3Password) == 1 ? 0 : -1);
    init("initVqCfgManagerDLL",
         initVqCfgManagerDLL((files / "vq4cfglayout.cfg").c_str(), &OnConfirm, 3));
    if (failedInit) return 1;

    // The reference: a read on the clean line before any fault.
    if (vqCfgLoad() != 0) {
        std::fprintf(stderr, "soak: the first configuration read on the clean line failed\n");
        return 1;
    }
    const std::vector<std::string> reference = ReadCheckedParameters();
    // The diagnosis values of the report on the clean line: the demo scanner gives every one.
    int diagResult = 0;
    std::map<std::string, std::string> diagReference =
        ReadDiagnosisValues(work / "diagnosis.txt", diagResult);
    const size_t diagReferenceValues = diagReference.size();
    if (diagResult != 0 || diagReferenceValues == 0) {
        std::fprintf(stderr, "soak: the first diagnosis read on the clean line failed (%d)\n",
                     diagResult);
        return 1;
    }
    int diagNotGiven = 0;
    for (const auto& [name, value] : diagReference) {
        if (value != kValueError) continue;
        std::fprintf(stderr, "soak: the scanner does not give the diagnosis value \"%s\"\n",
                     name.c_str());
        ++diagNotGiven;
    }
    if (diagNotGiven > 0) return 1;

    Watchdog watchdog(300);
    ConnectionMonitor monitor;
    FaultInjector faults(emu, o, stableName, monitor);
    faults.Start();

    const auto start = Clock::now();
    const auto end = start + std::chrono::seconds(o.seconds);
    auto nextConfig = start + std::chrono::seconds(o.configEverySeconds);
    auto nextDiag = start + std::chrono::seconds(o.diagEverySeconds);
    auto nextMinute = start + std::chrono::minutes(1);
    long rssStart = ResidentKiB();
    long rssAfterMinute = -1;
    long rssPeak = rssStart;
    uint64_t configOk = 0, configFailed = 0, configWrong = 0;
    uint64_t diagOk = 0, diagFailed = 0, diagWrong = 0, diagValues = 0;
    std::printf(
        "soak: %d s against %s (now %s), %d %% of the scanner's frames damaged, cable pulled "
        "for %d s every %d s; %zu diagnosis values\n",
        o.seconds, stableName.Path().c_str(), emu.SlavePath().c_str(), o.faultPercent,
        o.pulledSeconds, o.unplugEverySeconds, diagReferenceValues);
    std::fflush(stdout);

    while (Clock::now() < end) {
        watchdog.Alive("status");
        if (Clock::now() >= nextDiag) {
            watchdog.Alive("diagnosis read");
            // Every value the scanner gave on the clean line, each a request of its own as the
            // diagnosis window reads them. A read fails when a value is refused; a value that
            // differs from the clean line's is wrong data.
            bool complete = true;
            bool wrong = false;
            for (const auto& [name, value] : diagReference) {
                const std::optional<std::string> read = ReadDiagnosisValue(name);
                if (!read) {
                    complete = false;
                    continue;
                }
                ++diagValues;
                if (*read != value) wrong = true;
            }
            if (wrong) ++diagWrong;
            if (complete)
                ++diagOk;
            else
                ++diagFailed;
            nextDiag = Clock::now() + std::chrono::seconds(o.diagEverySeconds);
        }
        if (Clock::now() >= nextConfig) {
            watchdog.Alive("configuration read");
            if (vqCfgLoad() == 0) {
                ++configOk;
                if (ReadCheckedParameters() != reference) ++configWrong;
            } else {
                ++configFailed;
            }
            nextConfig = Clock::now() + std::chrono::seconds(o.configEverySeconds);
        }
        if (Clock::now() >= nextMinute) {
            // The emulator's record of the PC's requests is for tests; an hour of it would
            // count as the library's memory.
            emu.ClearReceived();
            const long rss = ResidentKiB();
            if (rssAfterMinute < 0) rssAfterMinute = rss;
            rssPeak = std::max(rssPeak, rss);
            const double minutes =
                std::chrono::duration<double>(Clock::now() - start).count() / 60.0;
            std::printf(
                "soak: %5.1f min  measurements %llu  config %llu ok / %llu failed  "
                "diagnosis %llu ok / %llu failed  losses %llu  rss %ld KiB\n",
                minutes, static_cast<unsigned long long>(gMeasurements.load()),
                static_cast<unsigned long long>(configOk),
                static_cast<unsigned long long>(configFailed),
                static_cast<unsigned long long>(diagOk),
                static_cast<unsigned long long>(diagFailed),
                static_cast<unsigned long long>(monitor.Losses()), rss);
            std::fflush(stdout);
            nextMinute += std::chrono::minutes(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    faults.Stop();
    const long rssEnd = ResidentKiB();
    rssPeak = std::max(rssPeak, rssEnd);
    if (rssAfterMinute < 0) rssAfterMinute = rssStart;

    watchdog.Alive("shut-down");
    doneVqCfgManagerDLL();
    doneAuthorityDLL();
    doneVqDiagnosisDLL();
    doneCmdStatusDLL();
    doneCmdProcessDLL();
    donePtkVQInterfaceDLL();
    doneStsInterfaceDLL();
    doneErrHandlerDLL();
    emu.Stop();

    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const long growth = rssEnd - rssAfterMinute;
    std::printf("\nsoak results after %.0f s\n", seconds);
    std::printf("  scanner frames sent            %d\n", emu.FramesSent());
    std::printf(
        "  damaged: checksum %llu, cut %llu, noise %llu, withheld ACK %llu; pulled "
        "cable %llu\n",
        static_cast<unsigned long long>(faults.checksums),
        static_cast<unsigned long long>(faults.cuts), static_cast<unsigned long long>(faults.noise),
        static_cast<unsigned long long>(faults.withheldAcks),
        static_cast<unsigned long long>(faults.pulls));
    std::printf("  frames refused by the PC (NAK) %d\n", emu.NaksFromPc());
    std::printf("  measurements delivered         %llu (%.1f per second)\n",
                static_cast<unsigned long long>(gMeasurements.load()),
                static_cast<double>(gMeasurements.load()) / seconds);
    std::printf("  status changes delivered       %llu\n",
                static_cast<unsigned long long>(gStatusChanges.load()));
    std::printf("  connection lost / regained     %llu / %llu\n",
                static_cast<unsigned long long>(monitor.Losses()),
                static_cast<unsigned long long>(monitor.Returns()));
    std::printf(
        "  pulls noticed                  %llu of %llu, %llu not back within 60 s; back %.1f s "
        "after the replug on average, %.1f s at most\n",
        static_cast<unsigned long long>(faults.pullsNoticed),
        static_cast<unsigned long long>(faults.pulls),
        static_cast<unsigned long long>(faults.pullsNotBack),
        faults.pullsNoticed ? faults.sumReturnSeconds / faults.pullsNoticed : 0.0,
        faults.longestReturnSeconds);
    std::printf(
        "  configuration reads            %llu ok, %llu failed and reported, %llu "
        "reported ok with wrong data\n",
        static_cast<unsigned long long>(configOk), static_cast<unsigned long long>(configFailed),
        static_cast<unsigned long long>(configWrong));
    std::printf(
        "  diagnosis reads                %llu complete, %llu with values missing; %llu values "
        "read, %llu reads with a value other than on the clean line\n",
        static_cast<unsigned long long>(diagOk), static_cast<unsigned long long>(diagFailed),
        static_cast<unsigned long long>(diagValues), static_cast<unsigned long long>(diagWrong));
    std::printf("  error boxes                    %llu\n",
                static_cast<unsigned long long>(gMessageBoxes.load()));
    std::printf(
        "  resident memory                start %ld KiB, after 1 min %ld KiB, end %ld KiB, "
        "peak %ld KiB, growth after 1 min %ld KiB\n",
        rssStart, rssAfterMinute, rssEnd, rssPeak, growth);
    std::fflush(stdout);

    std::error_code ec;
    fs::current_path("/", ec);
    fs::remove_all(work, ec);
    // Every pull outlasting the link's supervision (4 s) must be noticed and end connected.
    const bool pullsOk = faults.replugFailures == 0 && faults.pullsNotBack == 0 &&
                         (o.pulledSeconds <= 4 || faults.pullsNoticed == faults.pulls);
    const bool ok =
        configWrong == 0 && diagWrong == 0 && pullsOk && growth < 1024 && gMeasurements.load() > 0;
    std::printf("soak: %s\n", ok ? "PASSED" : "FAILED");
    return ok ? 0 : 1;
}
