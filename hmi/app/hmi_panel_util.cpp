// Helpers on top of the panel layer.

#include "app/hmi_panel_util.h"

#include <QLabel>
#include <QWidget>

#include "ui/ui.h"

void hmiFitCaption(int panel, int ctrl) {
    QWidget* w = uiGetCtrlWidget(panel, ctrl);
    if (w == nullptr) return;
    const int width = hmiTextWidth(panel, ctrl);
    if (width > 0) uiSetCtrlAttribute(panel, ctrl, UI_ATTR_WIDTH, width);
}

int hmiTextWidth(int panel, int ctrl) {
    auto* label = qobject_cast<QLabel*>(uiGetCtrlWidget(panel, ctrl));
    if (label == nullptr) return 0;
    return label->sizeHint().width();
}
