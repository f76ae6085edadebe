#pragma once

#include "platform/system_dialogs.h"

// The system dialogs as Qt windows: message boxes, the open and save dialogs and opening a
// document with the desktop's handler. Every request runs on the GUI thread, whichever thread
// asks; without a QApplication the console answers as it did before.
class VclSystemDialogs : public SystemDialogs::Provider {
  public:
    SystemDialogs::Answer ShowMessage(const SystemDialogs::MessageRequest& request) override;
    std::optional<std::string> AskFile(const SystemDialogs::FileRequest& request) override;
    int OpenDocument(const SystemDialogs::DocumentRequest& request) override;

    // Openers that outlived the wait and are still watched for their end.
    static int OpenersWatched();

  private:
    SystemDialogs::ConsoleProvider console_;
};
