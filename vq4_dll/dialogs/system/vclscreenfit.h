#pragma once

// Windows whose title, caption and combo items show whole. Keeping a window with its frame on
// the screen is the program's and the library's one fit (windowfit/window_fit.h).

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QWidget>
#include <algorithm>

// The window system draws a window's title in the title bar, beside the window's icon and its
// buttons, which take about this many pixels (three buttons and an icon with their gaps).
inline constexpr int kVclTitleBarCost = 120;

// The width a window needs for its whole title: the title in the application's font made bold
// (as most window systems draw it), and the title bar's own room.
inline int vclTitleBarWidth(const QString& title) {
    QFont font = QGuiApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + kVclTitleBarCost;
}

// Widens a window that is narrower than its title needs; its lower bound follows, so the
// operator cannot make it narrower again. A fixed width grows the same way.
inline void vclFitTitle(QWidget* window) {
    if (window == nullptr || !window->isWindow() || window->windowTitle().isEmpty()) return;
    const int needed = vclTitleBarWidth(window->windowTitle());
    if (window->width() >= needed && window->minimumWidth() >= needed) return;
    const bool fixed = window->minimumWidth() == window->maximumWidth();
    if (fixed)
        window->setFixedWidth(std::max(needed, window->width()));
    else
        window->setMinimumWidth(std::max(needed, window->minimumWidth()));
    if (window->width() < needed) window->resize(needed, window->height());
}

// A message box is made at least as wide as its caption needs in the title bar: a short message
// under a long caption would otherwise leave the window system to cut the caption. Call before
// the box is shown.
inline void vclFitCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (grid == nullptr) return;
    const QMargins margins = grid->contentsMargins();
    const int width = vclTitleBarWidth(box.windowTitle()) - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(std::max(width, 0), 0, QSizePolicy::Fixed, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// The width a combo box needs to show its widest item whole, with its frame and arrow.
inline int vclComboWidth(const QComboBox* box) {
    int text = 0;
    for (int i = 0; i < box->count(); ++i)
        text = std::max(text, box->fontMetrics().horizontalAdvance(box->itemText(i)));
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QSize content(text + 4, box->fontMetrics().height());
    return box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, content, box).width();
}
