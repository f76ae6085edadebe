#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/game/vclfallingblocksdialog.h"
#include "dialogs/system/vcldialogbase.h"

// The program icon of the version dialog; it tells the dialog of every mouse press.
class VersionIconLabel : public QLabel {
    Q_OBJECT
  public:
    using QLabel::QLabel;
  signals:
    void MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The program's information box: title, the version and copyright lines of the version info
// file, the library's build text and a further language text. A left click on the icon with
// Shift, Alt and Ctrl held shows the credits, which change every two seconds, and opens the
// game window.
class TVersionDialog : public VclDialogBase {
    Q_OBJECT
  public:
    // Throws the save-stream reader's exception for a missing, empty or damaged info file.
    TVersionDialog(QWidget* owner, const std::string& configDir, const std::string& dllVersion,
                   const std::string& pictureFile);
    ~TVersionDialog() override;

    QFrame* main_panel_;
    QFrame* application_icon_panel_;
    VersionIconLabel* aplication_icon_image_;
    QFrame* free_panel_;
    QLabel* program_label_;
    QFrame* version_panel_;
    QLabel* version_label_;
    QFrame* dll_version_panel_;
    QLabel* dll_version_label_;
    QFrame* copyright_panel_;
    QLabel* copyright_label_;
    QFrame* cvi_panel_;
    QLabel* cvi_label_;
    QFrame* prg_panel_;
    QFrame* prg_thema_panel_;
    QLabel* prg_thema_label_;
    QFrame* prg_title_panel_;
    QLabel* prg_title_label_;
    QPushButton* ok_button_;
    QTimer* programers_timer_;

    void ok_button_Click();
    void aplication_icon_image_MouseDown(Qt::MouseButton button, Qt::MouseButtons buttons,
                                         Qt::KeyboardModifiers keys);
    void programers_timer_Timer();

    // The game window opened last, null before the first one.
    TVclFallingBlocksDialog* CurrentGame() const { return game_; }

  private:
    void SetTexts();

    std::string config_dir_;
    std::string dll_version_;
    uint16_t credit_index_ = 0;
    std::string picture_file_;
    QPointer<TVclFallingBlocksDialog> game_;
};
