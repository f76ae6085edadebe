#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <cstdint>
#include <vector>

#include "dialogs/system/vcldialogbase.h"
#include "foundation/lang_reader.h"

class QKeyEvent;

// The operator chooses the language of the program's texts among the language files found at
// start. The choice is stored in the PC settings for the next start; with the reload flag the
// texts of the library change at once.
class TLanguageDialog : public VclDialogBase {
    Q_OBJECT
  public:
    TLanguageDialog(QWidget* owner, uint8_t restartNotice, uint8_t reload);
    ~TLanguageDialog() override;

    // 1 after a language was chosen and stored, else 0.
    uint8_t GetChanged() const { return changed_; }
    // A fresh call starts unchanged.
    void ResetChanged() { changed_ = 0; }

    QGroupBox* language_group_;
    QComboBox* language_combo_;
    QPushButton* ok_button_;
    QPushButton* cancel_button_;

    void ok_button_Click();
    void cancel_button_Click();
    void language_combo_KeyPress(QKeyEvent* event);
    void FormClose();

  protected:
    void EscapePressed() override { cancel_button_Click(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void FillList();
    bool SelectAndStore();

    uint8_t reload_ = 0;
    uint8_t changed_ = 0;
    uint8_t restartNotice_ = 0;
    // The file each entry of the list stands for, by entry index.
    std::vector<LangFileCollector::LangFile> files_;
};
