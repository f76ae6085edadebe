#include "dialogs/system/vcldialogbase.h"

#include <QChildEvent>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QShowEvent>
#include <set>

#include "dialogs/system/vclscreenfit.h"
#include "dialogs/system/vcltext.h"
#include "foundation/msc_exit.h"
#include "foundation/msc_thread.h"
#include "windowfit/window_fit.h"

VclDialogBase::VclDialogBase(QWidget* owner, const char* source, Qt::WindowFlags flags)
    : QDialog(owner, flags), source_(source) {
    installEventFilter(this);
}

QString VclDialogBase::ButtonText(const char* id) {
    return vclLangText("BUTTONS", id);
}

void VclDialogBase::WatchChildren() {
    // Key preview: the form sees every key of its controls first.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->removeEventFilter(this);
        child->installEventFilter(this);
    }
}

void VclDialogBase::showEvent(QShowEvent* event) {
    WatchChildren();
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        vclFitTitle(this);
        // A window the window system frames at once is fitted now; another once the show is
        // through, when Qt has settled where its frame goes.
        if (vq4fit::isFramed(this))
            vq4fit::keepOnScreen(this);
        else
            QMetaObject::invokeMethod(
                this, [this] { vq4fit::keepOnScreen(this); }, Qt::QueuedConnection);
    }
}

bool VclDialogBase::PreviewKey(QKeyEvent* event) {
    bool handled = false;
    Handle([&] {
        const Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::AltModifier | Qt::ControlModifier;
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (hideKey_ && enter && (event->modifiers() & all) == all) {
            hide();
            handled = true;
        } else if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            EscapePressed();
            handled = true;
        }
    });
    return handled;
}

void VclDialogBase::NotePaint() {
    // The first paint of a kind of form makes the toolkit's statics for its controls (a pixmap
    // cache among them); the library's end at exit must come before they are destroyed. GUI
    // thread only; never destroyed, as a form may paint while the process ends.
    static auto& painted = *new std::set<const QMetaObject*>;
    if (!painted.insert(metaObject()).second) return;
    // Queued: once the paint is through, the controls' included.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { MscExit::EndBeforeStaticsMadeUntilNow(); },
        Qt::QueuedConnection);
}

bool VclDialogBase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Paint) NotePaint();
    // Controls made after the form was shown (a grid's cell editor) are previewed too, once
    // their maker has put its own filter on them: the last filter installed sees keys first.
    if (event->type() == QEvent::ChildAdded && isVisible()) {
        QPointer<QObject> child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            QMetaObject::invokeMethod(
                this,
                [this, child] {
                    if (child.isNull()) return;
                    child->removeEventFilter(this);
                    child->installEventFilter(this);
                },
                Qt::QueuedConnection);
    }
    if (keyPreview_ && event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        if (PreviewKey(static_cast<QKeyEvent*>(event))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void VclDialogBase::keyPressEvent(QKeyEvent* event) {
    // Escape reached the form itself after the preview: QDialog would reject again.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void VclDialogBase::CloseAsCancel(QCloseEvent* event, const std::function<void()>& cancel,
                                  const std::function<void()>& endUnasked) {
    event->ignore();
    Handle([&] {
        if (MscCallWaits::Ended())
            endUnasked();
        else
            cancel();
    });
}
