// The text-room checker itself: a window with one text cut in each of the ways the window
// tables rely on it to see (a label, a button, a list cell, the title) reports that text and no
// other, and the same window with room for everything reports nothing.
#include "text_room.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <memory>
#include <ostream>
#include <string>

#include "support/wait.h"

namespace {

enum class CutIn { Nothing, Label, Button, Cell, Title };

constexpr int kWindowWidth = 420;
constexpr int kCutWidth = 30;
const QString kLong = QStringLiteral("Protective field switched over");

// A window of a label, a button and a one-column list, each `kCutWidth` wide where it is to be
// cut and wide enough otherwise; the title is too long for the title bar only when it is cut.
std::unique_ptr<QWidget> Window(CutIn cut) {
    auto window = std::make_unique<QWidget>();
    window->setObjectName("room");
    window->setWindowTitle(cut == CutIn::Title ? kLong + " " + kLong + " " + kLong
                                               : QStringLiteral("Fields"));
    window->setFixedSize(kWindowWidth, 200);

    auto* label = new QLabel(kLong, window.get());
    label->setObjectName("label");
    label->setGeometry(10, 10, cut == CutIn::Label ? kCutWidth : label->sizeHint().width(),
                       label->sizeHint().height());

    auto* button = new QPushButton(kLong, window.get());
    button->setObjectName("button");
    button->setGeometry(10, 40, cut == CutIn::Button ? kCutWidth : button->sizeHint().width(),
                        button->sizeHint().height());

    auto* list = new QTreeWidget(window.get());
    list->setObjectName("list");
    list->setHeaderHidden(true);
    list->header()->setStretchLastSection(false);
    list->setRootIsDecorated(false);
    list->setColumnCount(1);
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{kLong}));
    list->setGeometry(10, 80, kWindowWidth - 20, 100);
    list->setColumnWidth(0, cut == CutIn::Cell ? kCutWidth : kWindowWidth - 60);
    return window;
}

struct Case {
    const char* name;
    CutIn cut;
    const char* where;  // the end of the reported widget's path
    const char* how;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class TextRoomCheckerTest : public ::testing::TestWithParam<Case> {};

TEST_P(TextRoomCheckerTest, ReportsTheOneCutText) {
    const Case& c = GetParam();
    auto window = Window(c.cut);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), vq4test::kWaitMs));
    const std::vector<textroom::Cut> cuts = textroom::CutTexts(window.get());
    ASSERT_EQ(cuts.size(), 1u) << textroom::Describe(cuts);
    EXPECT_TRUE(cuts[0].where.endsWith(QString::fromLatin1(c.where))) << textroom::Describe(cuts);
    EXPECT_EQ(cuts[0].how.toStdString(), c.how);
    EXPECT_TRUE(cuts[0].text.startsWith(kLong)) << textroom::Describe(cuts);
    EXPECT_GT(cuts[0].needed, cuts[0].room) << textroom::Describe(cuts);
}

INSTANTIATE_TEST_SUITE_P(Cuts, TextRoomCheckerTest,
                         ::testing::Values(Case{"Label", CutIn::Label, "room/label", "wide"},
                                           Case{"Button", CutIn::Button, "room/button", "wide"},
                                           Case{"Cell", CutIn::Cell, "room/list cell 0,0", "wide"},
                                           Case{"Title", CutIn::Title, "room", "title"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextRoomCheckerUncutTest, AWindowWithRoomForEveryTextReportsNothing) {
    auto window = Window(CutIn::Nothing);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), vq4test::kWaitMs));
    const std::vector<textroom::Cut> cuts = textroom::CutTexts(window.get());
    EXPECT_TRUE(cuts.empty()) << textroom::Describe(cuts);
}

// An elided cell is readable when its tool tip holds the whole text; without the tip it is cut.
TEST(TextRoomCheckerUncutTest, AnElidedCellCountsAsReadableOnlyWithItsWholeTextInTheTip) {
    auto window = Window(CutIn::Cell);
    auto* list = window->findChild<QTreeWidget*>("list");
    list->topLevelItem(0)->setToolTip(0, kLong);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), vq4test::kWaitMs));
    EXPECT_TRUE(textroom::CutTexts(window.get()).empty());
    list->topLevelItem(0)->setToolTip(0, kLong.left(8));
    EXPECT_EQ(textroom::CutTexts(window.get()).size(), 1u);
}

// A box that shortens its text in the middle when painting it, as a file dialog's list of
// folders does.
class ElidingBox : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                    QStyle::SC_ComboBoxEditField, this);
        option.currentText =
            option.fontMetrics.elidedText(option.currentText, Qt::ElideMiddle, field.width());
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

// A box too narrow for its item is cut, tip or not, unless it shortens the item where it shows it
// (the closed box and its list) and the whole item is at hand in the tips there.
TEST(TextRoomCheckerUncutTest, ABoxTooNarrowIsReadableOnlyShortenedWithTheWholeItemInItsTips) {
    const struct {
        const char* name;
        bool eliding;
        bool tips;
        bool cut;
    } cases[] = {
        {"clipped", false, true, true},
        {"shortened without tips", true, false, true},
        {"shortened with the whole item in its tips", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = Window(CutIn::Nothing);
        QComboBox* box = c.eliding ? new ElidingBox(window.get()) : new QComboBox(window.get());
        box->setObjectName("box");
        box->addItem(kLong + " " + kLong);
        box->setGeometry(200, 10, 120, box->sizeHint().height());
        if (c.eliding) box->view()->setTextElideMode(Qt::ElideMiddle);
        if (c.tips) {
            box->setItemData(0, box->itemText(0), Qt::ToolTipRole);
            box->setToolTip(box->itemText(0));
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), vq4test::kWaitMs));
        const std::vector<textroom::Cut> cuts = textroom::CutTexts(window.get());
        EXPECT_EQ(cuts.size(), c.cut ? 1u : 0u) << textroom::Describe(cuts);
    }
}

}  // namespace
