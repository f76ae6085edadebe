#pragma once

#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QTimer>
#include <functional>

// The yellow hint of a list: the text of the row under the mouse, shown once the mouse has
// rested there for one tick of the hint's timer, hidden at the next tick after it moved on or
// left the list.
class VclRestingHint : public QObject {
  public:
    enum class Side { BelowMouse, AboveMouse };
    // Yellow by a style sheet, or by the label's palette (the parameter list's hint, whose
    // sunken frame the style draws).
    enum class Look { StyleSheet, Palette };

    // The label "hint_text_" (hidden) and its timer "hint_timer_" (a second, not started), both
    // children of form; the form connects the timer to its own tick handler.
    explicit VclRestingHint(QWidget* form, Look look = Look::StyleSheet);

    QLabel* Label() const { return label_; }
    QTimer* Timer() const { return timer_; }

    // One tick. overList: whether the mouse is over the list; at: where, in the coordinates of
    // list; textAt: the text of the row at a point of list, empty where there is none.
    void Tick(bool overList, QWidget* list, QPoint at,
              const std::function<QString(QPoint)>& textAt, Side side);

  private:
    QWidget* form_;
    QLabel* label_;
    QTimer* timer_;
    bool armed_ = false;  // the mouse was at last_ one tick ago
    QPoint last_;
};
