#include "dialogs/system/vclcontrol.h"

#include <QPushButton>

QPushButton* vclRowButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setMinimumSize(100, 28);
    return button;
}
