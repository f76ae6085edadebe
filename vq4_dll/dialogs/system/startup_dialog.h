#pragma once

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/system/vcldialogbase.h"
#include "foundation/msc_thread.h"
#include "foundation/splash_info.h"

// The borderless window on top in the middle of the screen while the operator program
// starts: the start-up picture with the texts of the device info file written over it. It
// closes itself at the next tick of its timer after the close flag was set, and at once when
// a modal window of the program appears.
class TStartupDialog : public VclDialogBase {
    Q_OBJECT
  public:
    // What the window shows, read before it is built (off the GUI thread, if need be).
    struct Content {
        QImage picture;
        std::vector<InfoItem> records;
    };
    // Reads both files; throws when the picture cannot be decoded or the info file's container
    // check fails.
    static Content Load(const std::string& infoPath, const std::string& picturePath);

    TStartupDialog(QWidget* owner, const std::string& infoPath, const std::string& picturePath);
    TStartupDialog(QWidget* owner, const std::string& infoPath, const std::string& picturePath,
                   Content content);
    ~TStartupDialog() override;

    void SetCloseFlag() { closeFlag_ = 1; }
    const std::vector<InfoItem>& GetRecords() const { return records_; }
    // The labels made for the records with the show flag, in file order.
    const std::vector<QLabel*>& GetLabels() const { return labels_; }

    QLabel* image_;
    QTimer* close_timer_;
    QFont default_font_;

    void close_timer_Timer();
    void FormShow();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // A modal window shown while the splash is up (a message, a question) would open under it,
    // which stays on top: the splash closes first.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Build(Content content);

    std::string picturePath_;
    std::atomic<uint8_t> closeFlag_{0};
    std::unique_ptr<MscLockable> lock_;
    bool lockHeld_ = false;
    std::vector<InfoItem> records_;
    std::string infoPath_;
    std::vector<QLabel*> labels_;
};

// Registers the splash with the start-up sequence (initStartupDLL).
void vclRegisterStartupSplash();
