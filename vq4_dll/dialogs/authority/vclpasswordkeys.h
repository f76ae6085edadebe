#pragma once

// What the scanner takes as a password, at the keyboard: at most a few characters from the
// digits, the capital letters and the blank. The edits are masked, hold no copy for the
// clipboard or an input method, and are overwritten before they are emptied.

#include <QString>

class QKeyEvent;
class QLineEdit;

// Masked with "*", at most maxLength characters; a validator stops what no key filter sees
// (a middle-click paste, an input method).
void vclMaskPasswordEdit(QLineEdit* edit, int maxLength);
// Overwrites the characters of a password text where they lie, also in every string that
// shares them (the edit it was taken from), and empties the text.
void vclWipeText(QString& text);
// Overwrites the edit's own text, then empties the edit and its undo history.
void vclWipePasswordEdit(QLineEdit* edit);

enum class VclPasswordKey {
    Escape,     // cancels the window
    Enter,      // moves on or confirms; the character itself is dropped
    PassOn,     // Backspace and keys without a character (arrows, Delete, Tab)
    Character,  // goes through vclFilterPasswordCharacter
};
VclPasswordKey vclPasswordKey(const QKeyEvent* event);

// Lower case becomes capitals; anything but a digit, a capital or a blank, and any character
// beyond maxLength, is dropped with a beep. True when the filter took the key (dropped it or
// inserted its capital), false when the edit may take it as it is.
bool vclFilterPasswordCharacter(QLineEdit* edit, const QKeyEvent* event, int maxLength);
