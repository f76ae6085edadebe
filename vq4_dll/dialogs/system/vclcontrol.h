#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// A control of a form at its place, named like its member so that tests find it.
template <class W>
W* vclControl(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}

// A button of a form's row of buttons under a layout, named like its member: never smaller than
// the buttons of the fixed forms, wider where its text needs it.
QPushButton* vclRowButton(QWidget* parent, const char* name);

// A label that fills its panel, named like its member, its text wrapped: the panel keeps the
// place (and the frame, where it has one), the label the text. margin: room around the text.
QLabel* vclPanelLabel(QFrame* panel, const char* name, Qt::Alignment align, int margin = 0);

// The read-only pane "error_list_" of an error record that fills its panel: its lines are never
// wrapped, and both scroll bars always show, so that the pane keeps its room whether the record
// is short or long.
QPlainTextEdit* vclErrorTextPane(QFrame* panel);
