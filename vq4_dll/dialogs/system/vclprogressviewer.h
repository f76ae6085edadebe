#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"

class TProgressDialog;

// Owns one progress window for the time of a long action. Its thread opens the window (which
// lives on the GUI thread), keeps it until a close is requested and destroys it; the setters
// reach the window from any thread. At most one progress viewer exists.
class VclProgressViewer : public MscThread {
  public:
    // Returns when the window exists (or could not be created).
    explicit VclProgressViewer(const std::string& actionId);
    // Closes the window and ends the thread.
    ~VclProgressViewer() override;

    void SetProgress(uint16_t percent);
    void SetAction(const std::string& actionId);
    void Hide();
    void Show();

    // The window while it exists; for the owner's tests and diagnostics.
    TProgressDialog* GetWindow();

  protected:
    void Run() override;

  private:
    template <class F>
    void WithWindow(F&& f);

    std::unique_ptr<MscSingleInstance<VclProgressViewer>> registration_;
    TProgressDialog* window_ = nullptr;
    std::string actionId_;
    MscLockable viewerLock_{"progress-viewer-lock"};
};

// Knobs of the progress interface module.
namespace VclProgressItf {
// The pause of initProgressDialogDLL after the window opened (1000 ms); tests shorten it.
extern std::atomic<uint32_t> openPauseMs;
}  // namespace VclProgressItf
