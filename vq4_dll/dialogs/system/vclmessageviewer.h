#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/msc_single_instance.h"
#include "foundation/msc_thread.h"

class TMessageDialog;

// The message log: time-stamped lines of the actions and messages since the start of the
// program, kept whether or not its window is open. Its thread opens the window on request
// at once, keeps it while it is open and destroys it after it closed; the window
// itself lives on the GUI thread. At most one message viewer exists.
class VclMessageViewer : public MscThread {
  public:
    // Told with 1 when the window has been shown and with 0 after it closed (also when it
    // could not be created), on the viewer thread.
    using WindowCallback = void (*)(VclMessageViewer* viewer, int flag);

    VclMessageViewer();
    ~VclMessageViewer() override;

    void Stop() override;

    void OpenWindow();
    void CloseWindow();
    bool IsWindowOpen() const;
    void SetWindowCallback(WindowCallback callback) { windowCallback_ = callback; }

    // Appends "dd.mm.yyyy hh:mm: " and the "ACTION_STATUS" text of the argument (the argument
    // itself when it is no identifier there); an empty text appends nothing.
    void AddMessage(const std::string& text);
    // The entry of every feeder: appends to the registered viewer, does nothing without one,
    // never raises.
    static void AddMessageToInstance(const std::string& text);

    // A copy of the log, oldest line first.
    std::vector<std::string> GetLines() const;
    // Empties the log and, when it is open, the window.
    void ClearMessages();

    // Guards the lines and the window pointer.
    MscLockable& GetViewerLock() const { return viewerLock_; }
    // Lines under the viewer lock, for the window's rebuild.
    const std::vector<std::string>& LinesLocked() const { return lines_; }

    TMessageDialog* GetWindow() const;
    // How often the thread woke while no window was open; tests show it sleeps until asked.
    uint64_t GetWakeCount() const { return wakes_.load(); }

  protected:
    void Run() override;

  private:
    void ShowWindowOnce();
    void TellWindowState(int flag);

    std::unique_ptr<MscSingleInstance<VclMessageViewer>> registration_;
    TMessageDialog* window_ = nullptr;
    std::atomic<int16_t> openRequest_{0};
    std::vector<std::string> lines_;
    mutable MscLockable viewerLock_{"message-viewer-lock"};
    std::atomic<WindowCallback> windowCallback_{nullptr};
    std::atomic<uint64_t> wakes_{0};
    // The thread's sleep while no window is open, ended by a request and by the stop.
    MscTimeout wake_{"message-viewer-wake"};
    std::atomic<bool> stopping_{false};
};
