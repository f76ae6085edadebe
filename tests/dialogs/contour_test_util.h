#pragma once
// What the tests of the contour and teach-in windows share: the shipped English texts, the
// message boxes recorded instead of shown, and typing into an edit.

#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"

namespace contour_test {

// Replaces the edit's text the way the operator does: into the edit, clear, type.
inline void Type(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

class RecordedTexts {
  public:
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& m : boxes_->Messages()) texts.push_back(m.text);
        return texts;
    }

  protected:
    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> boxes_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{boxes_};
};

}  // namespace contour_test
