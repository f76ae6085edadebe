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

#include "dialogs/vcldialogbase.h"
#include "foundation/msc_thread.h"

// One text of the splash, as the device info file holds it. Records with the show flag 0 only
// carry data for other readers of the file (field distances, default passwords).
struct InfoItem {
    std::string text;
    int32_t left = 0;
    int32_t top = 0;
    int32_t fontSize = 0;
    uint8_t show = 0;
    uint8_t bold = 0;
    uint32_t colour = 0;  // red in the lowest byte, then green, then blue
};

// Reads the records of a device info file's text. A record that does not follow the format
// ends the reading; the records before it stay.
std::vector<InfoItem> ReadInfoItems(std::istream& in);
// The records of a device info file (a scrambled container); throws when the container check
// fails.
std::vector<InfoItem> ReadInfoFile(const std::string& path);

// The borderless window on top in the middle of the screen while the operator program
// starts: the start-up picture with the texts of the device info file written over it. It
// closes itself at the next tick of its timer after the close flag was set.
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
