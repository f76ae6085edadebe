/*
 * Shows a splash while the program starts and finds the language-dependent files for it. Init gets
 * the language number through a settings manager, matches it to a language file and derives the
 * info file name from that file's suffix. If all is in place, it starts a StartupThread and waits
 * until the splash has been built or given up; Done later takes the thread away and stops it.
 * g_mutex guards the thread pointer and the info path, while splashMutex_ guards the splash and
 * the close request.
 */
#include "foundation/startup.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "foundation/msc_exit.h"
#include "foundation/msc_save_stream.h"
#include "foundation/pccfg_manager.h"
#include "platform/dir_search.h"

namespace fs = std::filesystem;

namespace {

// Atomic because SetSplashFactory and the splash thread use it without g_mutex.
std::atomic<StartupHooks::SplashFactory> g_splashFactory{nullptr};

std::mutex g_mutex;  // the module state below
std::unique_ptr<StartupThread> g_thread;
std::string g_infoFilePath;

const char* kPicture = ".\\vq4.bmp";

bool CanOpenForReading(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

// The first line of a container's data, or nothing when the file is no valid container.
bool FirstLine(const fs::path& path, std::string& line) {
    try {
        std::ifstream file(path, std::ios::binary);
        MscSaveIStream stream(file, true);
        if (!stream.good()) return false;
        line.clear();
        char c;
        while (stream.get(c) && c != '\n') line += c;
        // Valid but empty data also gives true, with an empty line.
        return true;
    } catch (...) {
        return false;
    }
}

// The second blank-separated word of the line read as an unsigned decimal.
bool SecondWordNumber(const std::string& line, uint64_t& number) {
    auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
    };
    // "LANG 49 x" gives 49. Reading stops at the first non-digit, so 49a gives 49 too, while -3
    // has no digit where one must stand and fails.
    size_t i = 0;
    while (i < line.size() && blank(line[i])) ++i;
    while (i < line.size() && !blank(line[i])) ++i;  // the first word
    while (i < line.size() && blank(line[i])) ++i;
    if (i < line.size() && line[i] == '+') ++i;
    uint64_t v = 0;
    size_t digits = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        v = v * 10 + static_cast<uint64_t>(line[i] - '0');
        // Tested after each digit, so v cannot overflow its 64 bits: 4294967295 passes, 4294967296
        // fails.
        if (v > UINT32_MAX) return false;
        ++i;
        ++digits;
    }
    if (digits == 0) return false;
    number = v;
    return true;
}

}  // namespace

namespace StartupHooks {
void SetSplashFactory(SplashFactory factory) {
    g_splashFactory = factory;
}
SplashFactory GetSplashFactory() {
    return g_splashFactory.load();
}
}  // namespace StartupHooks

// ---------------------------------------------------------------- StartupThread

StartupThread::StartupThread(const std::string& picturePath, const std::string& infoFilePath)
    : MscThread("Startup-Thread"), picturePath_(picturePath), infoFilePath_(infoFilePath) {
    // Held from before the thread starts until Run has tried the factory, which is what
    // WaitForSplash waits for. Run releases it on another thread, which a std::mutex would not
    // allow.
    startSignal_.Lock(0);
}

StartupThread::~StartupThread() {
    // Run uses members of this class, so the thread is stopped here, before they are destroyed.
    RequestClose();
    Stop();
}

void StartupThread::WaitForSplash() {
    startSignal_.Lock(0);
    // Given back at once, so that a further waiter can pass too.
    startSignal_.Unlock();
}

void StartupThread::RequestClose() {
    std::lock_guard<std::mutex> lock(splashMutex_);
    // Remembered even without a splash: if the request comes while the factory is still working,
    // Run passes it on afterwards.
    closeRequested_ = true;
    if (splash_) splash_->RequestClose();
}

bool StartupThread::HasSplash() const {
    std::lock_guard<std::mutex> lock(splashMutex_);
    return splash_ != nullptr;
}

void StartupThread::Run() {
    StartupSplash* splash = nullptr;
    try {
        if (auto factory = StartupHooks::GetSplashFactory()) {
            auto created = factory(infoFilePath_, picturePath_);
            std::lock_guard<std::mutex> lock(splashMutex_);
            splash_ = std::move(created);
            // The raw pointer lets ShowModal run without the lock, so that RequestClose can get in
            // meanwhile. It stays valid because Run alone moves splash_ away, at its end.
            splash = splash_.get();
            if (splash && closeRequested_) splash->RequestClose();
        }
    } catch (...) {
        // A splash that cannot be built is simply not shown; the start-up goes on.
        splash = nullptr;
    }
    // Must be reached whether or not a splash was built, or WaitForSplash would keep Init waiting.
    startSignal_.Unlock();
    if (splash) {
        try {
            splash->ShowModal();
        } catch (...) {
        }
    }
    while (!IsStopRequested()) Wait(250);
    // Declared outside the block so that the splash is destroyed after the lock is released, still
    // on the thread that created it.
    std::unique_ptr<StartupSplash> done;
    {
        std::lock_guard<std::mutex> lock(splashMutex_);
        done = std::move(splash_);
    }
}

// ---------------------------------------------------------------- the sequence

namespace Startup {

fs::path ProgramDirectory() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

std::string ResolveProgramRelative(const std::string& name) {
    std::string native = name;
    for (char& c : native)
        if (c == '\\') c = '/';
    fs::path p(native);
    if (p.is_absolute() || native.empty()) return native;
    std::error_code ec;
    fs::path candidate = ProgramDirectory() / p;
    // .\vq4.bmp becomes vq4.bmp beside the program if it exists there; otherwise the relative path
    // is returned and depends on the working directory.
    if (fs::exists(candidate, ec)) return candidate.lexically_normal().string();
    return p.lexically_normal().string();
}

std::string FindLanguageFile(const std::string& directory, int32_t languageNumber) {
    for (const std::string& name : DirSearch::FindFiles(directory, "*.cfg")) {
        fs::path path = fs::path(directory) / name;
        std::string line;
        uint64_t number = 0;
        if (!FirstLine(path, line) || !SecondWordNumber(line, number)) continue;
        // The sign is tested before the cast, since -1 would turn into a huge unsigned number. The
        // first matching file wins.
        if (languageNumber >= 0 && number == static_cast<uint64_t>(languageNumber))
            return path.string();
    }
    return {};
}

std::string LanguageSuffix(const std::string& languageFilePath) {
    // Only the file name counts: an underscore in a folder name never makes a suffix.
    std::string name = fs::path(languageFilePath).filename().string();
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return {};
    size_t underscore = name.rfind('_', dot);
    if (underscore == std::string::npos) return {};
    // For vq4_de.cfg the dot is at 6 and the underscore at 3, so three characters, _de, are
    // returned.
    return name.substr(underscore, dot - underscore);
}

std::string GetDeviceInfoFilePath() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_infoFilePath;
}

void SetDeviceInfoFilePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_infoFilePath = path;
}

bool IsSplashRunning() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_thread != nullptr;
}

void Init(const std::string& applicationSubkey, const std::string& layoutFile,
          const std::string& configDirectory, const std::string& languageParameter) {
    // Held until WaitForSplash returns, so a splash factory must not call functions here that take
    // g_mutex, such as IsSplashRunning.
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_thread) return;

    int32_t languageNumber = 0;
    try {
        // A short-lived manager: it loads the settings (creating them on a first start) and
        // writes them back unchanged when it goes.
        PcCfgManager manager(applicationSubkey, (fs::path(configDirectory) / layoutFile).string());
        auto* parameter = manager.GetParameter(languageParameter);
        if (parameter && parameter->GetType() == 2)
            languageNumber = static_cast<PcCfgContainer::IntegerParameter*>(parameter)->GetValue();
    } catch (...) {
        // No settings: language number 0.
    }

    try {
        std::string languageFile = FindLanguageFile(configDirectory, languageNumber);
        if (languageFile.empty()) return;
        std::string suffix = LanguageSuffix(languageFile);
        if (suffix.empty()) return;
        std::string picture = ResolveProgramRelative(kPicture);
        fs::path info = fs::path(configDirectory) / ("vq4info" + suffix + ".dat");
        // Set even when no splash follows, so GetDeviceInfoFilePath has an answer all the same.
        g_infoFilePath = info.is_absolute() ? info.string() : ResolveProgramRelative(info.string());

        // Without a dialog layer there is no window to show, hence no thread either.
        if (CanOpenForReading(g_infoFilePath) && CanOpenForReading(picture) &&
            languageNumber != 0 && StartupHooks::GetSplashFactory()) {
            g_thread = std::make_unique<StartupThread>(picture, g_infoFilePath);
            MscExit::Started(MscExit::kStartup, &Done);
            g_thread->Start();
            g_thread->WaitForSplash();
        }
    } catch (...) {
        g_thread.reset();
    }
}

void Done() {
    std::unique_ptr<StartupThread> thread;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Moved out under the lock but stopped outside it, so other callers are not held up while
        // the splash closes. A second call finds no thread and returns.
        thread = std::move(g_thread);
    }
    if (!thread) return;
    MscExit::Done(MscExit::kStartup);
    try {
        thread->RequestClose();
        thread->Stop();
    } catch (...) {
    }
    thread.reset();
}

void Sleep(uint32_t milliseconds) {
    try {
        // Only the low 16 bits count: 70000 waits 4464 milliseconds.
        MscThread::Sleep(milliseconds & 0xFFFF);
    } catch (...) {
    }
}

}  // namespace Startup
