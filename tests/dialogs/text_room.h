#pragma once
// Whether every text of a window fits the room its widget gives it: labels, buttons, check
// boxes, group box titles, tabs, combo box items, read-only fields, header sections and the
// cells of item views, each measured with its own font against its contents rectangle (for
// cells: the cell's visual rectangle), and the window's title against the title room below.
// Where the widget itself elides with "…" (the cells of item views, a label the code elided), the
// text fits when its tool tip holds the whole text; a text clipped without an ellipsis (labels,
// buttons, combo boxes, headers and tabs draw none) does not fit, tool tip or not. Shared by the
// library's and the program's window tables.

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

namespace textroom {

// Pixels the window system takes from a title bar for the window's icon and its buttons
// (three buttons and an icon of about 24 pixels each, with their gaps).
inline constexpr int kTitleBarCost = 120;

// The room of a window's title: its frame's width less kTitleBarCost.
int TitleRoom(const QWidget* window);
// The width of a title in the title bar's font: the application's font, bold.
int TitleWidth(const QString& title);

// One text that does not fit.
struct Cut {
    QString where;  // the widget's path of object names (class names where unnamed)
    QString text;
    int needed = 0;  // pixels the text needs
    int room = 0;    // pixels it has
    QString how;     // "wide", "high" or "title"
};

// Every visible text of the window and its children that does not fit.
std::vector<Cut> CutTexts(QWidget* window);

// One line per cut, for a test's failure message.
std::string Describe(const std::vector<Cut>& cuts);

// The text the widget paints, its runs joined: what the operator reads, "…" where it elides.
QString PaintedText(QWidget* widget);

}  // namespace textroom
