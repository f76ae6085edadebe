#pragma once

// What all library forms have in common: they are created without owner and freed by their
// module or viewer, see keys before their controls (Escape acts as Cancel, and where a form
// offers it, Enter with Shift, Alt and Ctrl held hides it), and no exception leaves one of
// their event handlers: Qt cannot carry an exception through its event loop, so each
// handler catches and logs it and the form stays open.

#include <QDialog>
#include <functional>
#include <string>
#include <utility>

#include "foundation/export_frame.h"

class VclDialogBase : public QDialog {
    Q_OBJECT
  public:
    // source: the form's source name written with a logged exception.
    VclDialogBase(QWidget* owner, const char* source, Qt::WindowFlags flags = {});

    // Runs an event handler's body; an exception is logged and swallowed.
    template <class F>
    void Handle(F&& body) {
        vq4::Guard<int>(source_, 0, [&] {
            std::forward<F>(body)();
            return 0;
        });
    }

    // Texts of section "BUTTONS".
    static QString ButtonText(const char* id);

  protected:
    // Escape anywhere in the form; the default acts as Cancel (reject).
    virtual void EscapePressed() { reject(); }
    // The close box takes Cancel's way, which asks before changes are thrown away. While the
    // program ends nobody is left to answer: endUnasked then closes the form as Cancel would,
    // without the question.
    void CloseAsCancel(QCloseEvent* event, const std::function<void()>& cancel,
                       const std::function<void()>& endUnasked);
    // Forms with the hide key make themselves invisible; they stay alive.
    void SetHideKey(bool on) { hideKey_ = on; }
    // Forms without key preview leave every key to their controls (Escape does nothing).
    void SetKeyPreview(bool on) { keyPreview_ = on; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void NotePaint();
    bool PreviewKey(QKeyEvent* event);
    void WatchChildren();

    const char* source_;
    bool hideKey_ = false;
    bool keyPreview_ = true;
};
