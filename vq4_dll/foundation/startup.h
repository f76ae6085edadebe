#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/msc_thread.h"

// The start-up sequence of the library: the language number stored in the PC settings, the
// language file of that number among the configuration files, the device info file of that
// language ("vq4info_<language>.dat", read later by other modules) and the splash window,
// shown on a thread of its own while the operator program initialises.

// The splash window as the start-up thread drives it; the dialog layer supplies it.
class StartupSplash {
  public:
    virtual ~StartupSplash() = default;
    // Shows the window modally on the calling (start-up) thread and returns once the window
    // has closed itself after a close request.
    virtual void ShowModal() = 0;
    // Asks the window to close; may come from another thread, also before ShowModal.
    virtual void RequestClose() = 0;
};

namespace StartupHooks {
// Creates the splash window from the device info file and the picture; without a factory no
// splash is shown. May throw: the start-up then goes on without a splash.
using SplashFactory = std::unique_ptr<StartupSplash> (*)(const std::string& infoFilePath,
                                                         const std::string& picturePath);
void SetSplashFactory(SplashFactory factory);
SplashFactory GetSplashFactory();
}  // namespace StartupHooks

class StartupThread : public MscThread {
  public:
    // Takes the start signal; the thread gives it back once the splash exists.
    StartupThread(const std::string& picturePath, const std::string& infoFilePath);
    ~StartupThread() override;

    // Waits until the thread has created the splash (or given up on it).
    void WaitForSplash();
    void RequestClose();
    bool HasSplash() const;

  protected:
    void Run() override;

  private:
    std::string picturePath_;
    std::string infoFilePath_;
    mutable std::mutex splashMutex_;
    std::unique_ptr<StartupSplash> splash_;
    bool closeRequested_ = false;
    MscLockable startSignal_{""};
};

namespace Startup {

// The sequence behind the exports initStartupDLL, doneStartupDLL and startupSleep.
void Init(const std::string& applicationSubkey, const std::string& layoutFile,
          const std::string& configDirectory, const std::string& languageParameter);
void Done();
void Sleep(uint32_t milliseconds);

// The device info file of the chosen language; empty until Init derived one.
std::string GetDeviceInfoFilePath();
void SetDeviceInfoFilePath(const std::string& path);
bool IsSplashRunning();

// The first *.cfg file of the directory whose data's first line carries the number as its
// second blank-separated word; empty when none does.
std::string FindLanguageFile(const std::string& directory, int32_t languageNumber);
// "_english" of ".../vq4language_english.cfg": from the last underscore of the file name that
// stands before its last point, up to that point; empty when there is none.
std::string LanguageSuffix(const std::string& languageFilePath);

// Directory of the running program.
std::filesystem::path ProgramDirectory();
// A name built relative to the current directory (".\vq4.bmp", "config_files\x.dat"; either
// separator): the file of that name in the program's directory when it exists there, else the
// relative name itself. Absolute names stay as they are.
std::string ResolveProgramRelative(const std::string& name);

}  // namespace Startup
