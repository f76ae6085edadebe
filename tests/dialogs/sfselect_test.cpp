// The choice of field couples through its exported functions: the scanner's couples offered and
// ticked from the caller's bytes, the choice written back only on OK and only as 0 or 1, and a
// second choice refused until the module was closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <vector>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/configuration/vclvq4sfselectdialog.h"
#include "dialogs_test_util.h"
#include "vq4/vclvq4sfselect_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

using Bytes = std::vector<unsigned char>;

// Shows the choice over the bytes and lets answer() act on the shown window.
int Choose(Bytes& couples, const std::function<void(TVq4SfSelectDialog&)>& answer) {
    WhenIdle([answer] {
        auto forms = TopLevels<TVq4SfSelectDialog>();
        if (forms.size() != 1 || !forms[0]->isVisible()) {
            ADD_FAILURE() << "the choice is not shown";
            return;
        }
        answer(*forms[0]);
        // A failed assertion inside answer() must not leave the window open.
        if (forms[0]->isVisible()) forms[0]->reject();
    });
    unsigned char* array = couples.data();
    const int result = initVq4SfSelectDialogDLL(&array, static_cast<int>(couples.size()));
    EXPECT_EQ(doneVq4SfSelectDialogDLL(), 0);
    return result;
}

std::vector<bool> Ticks(const TVq4SfSelectDialog& f) {
    std::vector<bool> ticks;
    for (int i = 0; i < f.check_list_->count(); ++i)
        ticks.push_back(f.check_list_->item(i)->checkState() == Qt::Checked);
    return ticks;
}

void Toggle(TVq4SfSelectDialog& f, int row) {
    f.check_list_->setCurrentRow(row);
    QTest::keyClick(f.check_list_, Qt::Key_Space);
}

void Ok(TVq4SfSelectDialog& f) {
    QTest::mouseClick(f.ok_button_, Qt::LeftButton);
}

class SfSelectTest : public ::testing::Test {
  protected:
    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    cfgtest::World world_;  // seven couples
};

}  // namespace

TEST_F(SfSelectTest, OffersTheScannersCouplesTickedFromTheCallersBytes) {
    Bytes couples = {0, 2, 1, 0, 0, 0, 255};
    const int result = Choose(couples, [](TVq4SfSelectDialog& f) {
        EXPECT_EQ(f.windowTitle(), "Select field couples");
        ASSERT_EQ(f.check_list_->count(), 7);
        EXPECT_EQ(f.check_list_->item(0)->text(), "Field couple 1");
        EXPECT_EQ(f.check_list_->item(6)->text(), "Field couple 7");
        EXPECT_EQ(Ticks(f), (std::vector<bool>{false, true, true, false, false, false, true}));
        Toggle(f, 0);
        Toggle(f, 2);
        Ok(f);
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(couples, (Bytes{1, 1, 0, 0, 0, 0, 1}));
}

TEST_F(SfSelectTest, AcceptedChoicesHoldOnlyZeroAndOne) {
    struct Case {
        const char* what;
        uint32_t feature;  // bit 3 set: a scanner of four couples
        Bytes in;
        std::function<void(TVq4SfSelectDialog&)> act;
        int result;
        Bytes out;
    } cases[] = {
        {"four couples, count 7", 1u << 3, {1, 1, 1, 1, 1, 1, 1}, Ok, 1, {1, 1, 1, 1, 0, 0, 0}},
        // Entries from 8 on are no couples: they keep their input, as 0 or 1.
        {"count 10", 0, {1, 0, 0, 0, 0, 0, 0, 7, 9, 0}, Ok, 1, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"all unticked",
         0,
         {1, 1, 0, 0, 0, 0, 1},
         [](TVq4SfSelectDialog& f) {
             Toggle(f, 0);
             Toggle(f, 1);
             Toggle(f, 6);
             Ok(f);
         },
         1,
         {0, 0, 0, 0, 0, 0, 0}},
        {"cancel leaves the array",
         0,
         {3, 0, 1, 0, 0, 0, 0},
         [](TVq4SfSelectDialog& f) {
             Toggle(f, 1);
             QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
         },
         0,
         {3, 0, 1, 0, 0, 0, 0}},
        {"escape leaves the array",
         0,
         {3, 0, 1, 0, 0, 0, 0},
         [](TVq4SfSelectDialog& f) {
             Toggle(f, 1);
             QTest::keyClick(f.check_list_, Qt::Key_Escape);
         },
         0,
         {3, 0, 1, 0, 0, 0, 0}},
        {"close box leaves the array",
         0,
         {3, 0, 1, 0, 0, 0, 0},
         [](TVq4SfSelectDialog& f) { f.close(); },
         0,
         {3, 0, 1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_.status.SetAdditionalFeature(c.feature);
        Bytes couples = c.in;
        EXPECT_EQ(Choose(couples, c.act), c.result);
        EXPECT_EQ(couples, c.out);
    }
}

TEST_F(SfSelectTest, ASecondChoiceWaitsForTheDoneFunction) {
    Bytes couples = {1, 0, 0, 0, 0, 0, 0};
    unsigned char* array = couples.data();
    WhenIdle([] { TopLevels<TVq4SfSelectDialog>().at(0)->reject(); });
    EXPECT_EQ(initVq4SfSelectDialogDLL(&array, 7), 0);
    // Still initialised after the cancel: nothing is shown, the array stays.
    EXPECT_EQ(initVq4SfSelectDialogDLL(&array, 7), 0);
    EXPECT_FALSE(TopLevels<TVq4SfSelectDialog>().at(0)->isVisible());
    EXPECT_EQ(couples, (Bytes{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(doneVq4SfSelectDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TVq4SfSelectDialog>().empty());
    EXPECT_EQ(doneVq4SfSelectDialogDLL(), 0);
    EXPECT_EQ(initVq4SfSelectDialogDLL(nullptr, 7), -2);
}

// Without a status model the four couples every scanner has.
TEST(SfSelectWithoutStatusTest, OffersFourCouples) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    Bytes couples = {1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(Choose(couples,
                     [](TVq4SfSelectDialog& f) {
                         EXPECT_EQ(f.check_list_->count(), 4);
                         Ok(f);
                     }),
              1);
    EXPECT_EQ(couples, (Bytes{1, 1, 1, 1, 0, 0, 0}));
}
