/*
 * Drives a list's hover label from periodic ticks. Tick compares the mouse position with that of
 * the tick before and asks for a row's text only when both agree, so the label needs two ticks at
 * one place.
 */
#include "dialogs/system/vclrestinghint.h"

namespace {
// Below the mouse the hint leaves the pointer's room.
constexpr int kPointerHeight = 20;
}  // namespace

VclRestingHint::VclRestingHint(QWidget* form, Look look) : QObject(form), form_(form) {
    label_ = new QLabel(form);
    label_->setObjectName("hint_text_");
    label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (look == Look::StyleSheet) {
        label_->setStyleSheet("background-color: yellow; color: black;");
    } else {
        label_->setAutoFillBackground(true);
        QPalette palette = label_->palette();
        palette.setColor(QPalette::Window, QColor(255, 255, 0));
        palette.setColor(QPalette::WindowText, Qt::black);
        label_->setPalette(palette);
    }
    label_->hide();
    timer_ = new QTimer(form);
    timer_->setObjectName("hint_timer_");
    timer_->setInterval(1000);
}

void VclRestingHint::Tick(bool overList, QWidget* list, QPoint at,
                          const std::function<QString(QPoint)>& textAt, Side side) {
    if (!overList) {
        armed_ = false;
        label_->hide();
        return;
    }
    // A first tick at (5, 7) only stores the point; the second finds it unchanged and calls
    // textAt. An empty text hides the label.
    const QString text = armed_ && at == last_ ? textAt(at) : QString();
    if (text.isEmpty()) {
        label_->hide();
    } else {
        label_->setText(text);
        label_->adjustSize();
        const QPoint mouse = list->mapTo(form_, at);
        label_->move(mouse.x(), side == Side::BelowMouse ? mouse.y() + kPointerHeight
                                                         : mouse.y() - label_->height());
        label_->raise();
        label_->show();
    }
    // Stored even while the label shows, so a move of one pixel hides it at the next tick.
    last_ = at;
    armed_ = true;
}
