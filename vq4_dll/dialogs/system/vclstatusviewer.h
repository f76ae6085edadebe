#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"

class MscLockable;

// Makes a running library action visible: the action's text goes to the operator program's
// callback, the mouse pointer shows the hour-glass and the status model reports a running
// action. At most one status viewer exists.
class StatusViewer : public MscBase {
  public:
    using Callback = void (*)(std::string text);

    explicit StatusViewer(Callback callback);
    ~StatusViewer() override;
    StatusViewer(const StatusViewer&) = delete;
    StatusViewer& operator=(const StatusViewer&) = delete;

    // Never raise: their failures are swallowed with the cursor restored.
    void BeginAction(const std::string& actionId);
    void EndAction();
    std::string GetCurrentAction() const;

    // Held while the callback runs; the callback must not begin or end an action itself.
    static MscLockable& CallbackLock();

  private:
    // Gives the text to the callback under the callback lock.
    void Tell(const std::string& text);
    void ShowBusyCursor();
    void RestoreCursor();

    std::unique_ptr<MscSingleInstance<StatusViewer>> registration_;
    Callback callback_;
    // True while this viewer shows the hour-glass: a second begin keeps the cursor that was
    // there before the first, so an end always brings it back.
    std::atomic<bool> busyCursor_{false};
    mutable std::mutex textMutex_;
    std::string currentText_;
};
