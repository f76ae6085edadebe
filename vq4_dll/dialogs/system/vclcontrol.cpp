#include "dialogs/system/vclcontrol.h"

#include <QFrame>
#include <QLabel>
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
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(label);
    return label;
}
