/*
 * Builds widgets shared by the forms; each is owned by the parent or panel passed in, and its text
 * is left to the caller.
 */
#include "dialogs/system/vclcontrol.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* vclRowButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumSize(100, 28);
    return button;
}

QLabel* vclPanelLabel(QFrame* panel, const char* name, Qt::Alignment align, int margin) {
    auto* label = new QLabel(panel);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAlignment(align);
    // Constructing the layout on the panel installs it there, so the panel must not have a layout
    // yet.
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(label);
    return label;
}

QPlainTextEdit* vclErrorTextPane(QFrame* panel) {
    auto* pane = new QPlainTextEdit(panel);
    pane->setObjectName("error_list_");
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    pane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(panel);
    // Zero margins replace the style's default ones, so a 476 x 270 panel without a frame gives
    // the pane its whole area.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pane);
    return pane;
}
