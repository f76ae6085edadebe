// The windows as the operator program meets them: through libvq4_dll.so alone. Loading the
// library installs the Qt system dialogs and the window hooks without any call.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "support/wait.h"
#include "vq4/mscinterface.h"
#include "vq4/vclprogress_itf.h"

namespace {

QWidget* topLevelOfClass(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qstrcmp(w->metaObject()->className(), name) == 0) return w;
    return nullptr;
}

}  // namespace

TEST(DllWindowsTest, MessageBoxOfTheLibraryIsAQtWindow) {
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(mscConfirmDialog("Question", "Really?"), 1);
}

TEST(DllWindowsTest, ProgressWindowOpensAndCloses) {
    ASSERT_EQ(initProgressDialogDLL("STORE_CONFIG_TO_VQ"), 0);
    QWidget* w = topLevelOfClass("TProgressDialog");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->isVisible(); }, vq4test::kWaitMs));
    EXPECT_EQ(setProgressStatus(50), 0);
    EXPECT_EQ(doneProgressDialogDLL(), 0);
    EXPECT_EQ(topLevelOfClass("TProgressDialog"), nullptr);
}
