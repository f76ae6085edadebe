#pragma once

#include <QWidget>

// A control of a form at its place, named like its member so that tests find it.
template <class W>
W* vclControl(QWidget* parent, const char* name, int x, int y, int w, int h) {
    auto* widget = new W(parent);
    widget->setObjectName(name);
    widget->setGeometry(x, y, w, h);
    return widget;
}
