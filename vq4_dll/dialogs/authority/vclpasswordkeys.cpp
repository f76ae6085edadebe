#include "dialogs/authority/vclpasswordkeys.h"

#include <sodium.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

bool Allowed(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u' ';
}

}  // namespace

void vclMaskPasswordEdit(QLineEdit* edit, int maxLength) {
    edit->setMaxLength(maxLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet("lineedit-password-character: 42");
    edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText |
                              Qt::ImhPreferUppercase);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Z ]*")), edit));
}

void vclWipeText(QString& text) {
    // In place: writing through the string would first give it a copy of its own and leave
    // the characters in the buffer it shares (an edit's own text).
    if (!text.isEmpty() && text.data_ptr().isMutable())
        sodium_memzero(const_cast<QChar*>(text.constData()), size_t(text.size()) * sizeof(QChar));
    text = QString();
}

void vclWipePasswordEdit(QLineEdit* edit) {
    // The edit hands out its own buffer: overwriting it there wipes what the edit holds.
    QString text = edit->text();
    vclWipeText(text);
    // setText, not clear: clear keeps the removed characters in the undo history.
    edit->setText(QString());
}

VclPasswordKey vclPasswordKey(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            return VclPasswordKey::Escape;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VclPasswordKey::Enter;
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VclPasswordKey::PassOn;
        default:
            return event->text().isEmpty() ? VclPasswordKey::PassOn : VclPasswordKey::Character;
    }
}

bool vclFilterPasswordCharacter(QLineEdit* edit, const QKeyEvent* event, int maxLength) {
    const QString typed = event->text();
    const QString upper = typed.toUpper();
    if (upper.size() != 1 || !Allowed(upper.at(0)) || edit->text().size() >= maxLength) {
        QApplication::beep();
        return true;
    }
    if (upper == typed) return false;
    edit->insert(upper);
    return true;
}
