#pragma once
// The text of a message box as the operator reads it, its lines joined by "\n": a box that
// names a file lays its text out as rich text (the name on a line that never wraps), whose
// markup is not what is read.

#include <QMessageBox>
#include <QString>
#include <QTextDocument>

namespace vq4test {

inline QString BoxText(const QMessageBox& box) {
    if (box.textFormat() != Qt::RichText) return box.text();
    QTextDocument document;
    document.setHtml(box.text());
    return document.toPlainText();
}

}  // namespace vq4test
