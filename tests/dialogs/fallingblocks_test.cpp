// The game window driven by key events and timer steps: the element enters at the top left,
// the preview and counters follow, the keys move, turn and drop it, Escape only hides the
// window, and restart after game over gives an empty field.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "dialogs/game/vclfallingblocksdialog.h"
#include "dialogs_test_util.h"

using dialogs_test::TopLevels;
using dialogs_test::WaitFor;

namespace {

constexpr int kDeadlineMs = 30000;

std::vector<std::string> ShapeOf(const TrsElement& e) {
    std::vector<std::string> rows;
    for (int y = 0; y < e.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < e.GetWidth(); ++x) row += e.GetCell(x, y) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

class GameWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The window's texts come from the language file.
        language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
        game_ = std::make_unique<TVclFallingBlocksDialog>(nullptr);
        // The steps are driven here, one by one.
        game_->update_timer_->stop();
        game_->SeedRandom(42);
        game_->show();
        // Active, not only exposed: the grid takes the keyboard focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(game_.get(), kDeadlineMs));
    }

    const TrsManager& Model() const { return game_->GetManager(); }
    void Key(Qt::Key key) { QTest::keyClick(game_->area_grid_, key); }

    // The painted grid shows exactly the model's cells.
    bool GridShowsTheModel() const {
        for (uint16_t y = 0; y < FallingBlocksGrid::kRows; ++y)
            for (uint16_t x = 0; x < FallingBlocksGrid::kColumns; ++x)
                if (game_->area_grid_->CellColor(x, y) !=
                    game_->ColorOf(Model().CellAt(x, y).color))
                    return false;
        return true;
    }

    std::unique_ptr<dialogs_test::ScopedLanguage> language_;
    std::unique_ptr<TVclFallingBlocksDialog> game_;
};

}  // namespace

TEST_F(GameWindowTest, TheFirstStepBringsAnElementAndShowsTheNextOne) {
    EXPECT_EQ(game_->windowTitle(), "Game");
    EXPECT_EQ(game_->area_grid_->size(), QSize(120, 240));
    EXPECT_EQ(game_->credit_text_->text(), "0");
    EXPECT_FALSE(Model().HasElement());
    game_->update_timer_Timer();
    ASSERT_TRUE(Model().HasElement());
    EXPECT_EQ(Model().GetPosition().GetX(), 0);
    EXPECT_EQ(Model().GetPosition().GetY(), 0);
    EXPECT_EQ(game_->credit_text_->text(), QString::number(Model().GetElement()->GetCredits()));
    EXPECT_EQ(game_->deleted_text_->text(), "0");
    const TrsElement* next = game_->GetNextElement();
    ASSERT_NE(next, nullptr);
    const QPixmap preview = game_->previous_image_->pixmap();
    EXPECT_EQ(preview.size(), QSize(12 * next->GetWidth(), 12 * next->GetHeight()));
    EXPECT_TRUE(GridShowsTheModel());
    EXPECT_TRUE(game_->area_grid_->hasFocus());
    // The field paints the element's colour at the top left.
    EXPECT_NE(game_->area_grid_->CellColor(0, 0), game_->area_grid_->GridColor());
}

TEST_F(GameWindowTest, KeysMoveTurnAndDropTheElement) {
    game_->update_timer_Timer();
    TrsElement turned = *Model().GetElement();
    Key(Qt::Key_Right);
    EXPECT_EQ(Model().GetPosition().GetX(), 1);
    Key(Qt::Key_Left);
    EXPECT_EQ(Model().GetPosition().GetX(), 0);
    Key(Qt::Key_Right);
    game_->update_timer_Timer();
    EXPECT_EQ(Model().GetPosition().GetY(), 1);
    // Up turns clockwise; down turns counter-clockwise and does not move the element down.
    Key(Qt::Key_Up);
    turned.SetManager(nullptr);
    turned.RotateRight();
    EXPECT_EQ(ShapeOf(*Model().GetElement()), ShapeOf(turned));
    Key(Qt::Key_Down);
    turned.RotateLeft();
    EXPECT_EQ(ShapeOf(*Model().GetElement()), ShapeOf(turned));
    EXPECT_EQ(Model().GetPosition().GetY(), 1);
    EXPECT_TRUE(GridShowsTheModel());
    // Space lands it at once; the next element comes with the next step.
    const TrsElement* next = game_->GetNextElement();
    Key(Qt::Key_Space);
    EXPECT_FALSE(Model().HasElement());
    EXPECT_TRUE(GridShowsTheModel());
    game_->update_timer_Timer();
    ASSERT_TRUE(Model().HasElement());
    EXPECT_EQ(ShapeOf(*Model().GetElement()), ShapeOf(*next));
}

TEST_F(GameWindowTest, EscapeHidesTheWindowAndTheGameRunsOn) {
    EXPECT_TRUE(game_->update_timer_->interval() == 500);
    game_->update_timer_->start();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(game_->isVisible());
    EXPECT_TRUE(TopLevels<TVclFallingBlocksDialog>().size() == 1u);
    // The timer goes on stepping while nobody sees the window.
    ASSERT_TRUE(WaitFor([&] { return Model().HasElement() && Model().GetPosition().GetY() > 0; },
                        kDeadlineMs));
}

TEST_F(GameWindowTest, RestartAfterGameOverGivesAnEmptyFieldAndANewElementAtTheNextStep) {
    for (int i = 0; i < 1000 && !Model().IsGameOver(); ++i) {
        game_->update_timer_Timer();
        Key(Qt::Key_Space);
    }
    ASSERT_TRUE(Model().IsGameOver());
    // Frozen: steps and keys change nothing.
    game_->update_timer_Timer();
    Key(Qt::Key_Left);
    EXPECT_TRUE(Model().IsGameOver());
    EXPECT_TRUE(GridShowsTheModel());
    EXPECT_NE(game_->credit_text_->text(), "0");

    QTest::mouseClick(game_->restart_button_, Qt::LeftButton);
    EXPECT_FALSE(Model().IsGameOver());
    EXPECT_FALSE(Model().HasElement());
    EXPECT_EQ(game_->credit_text_->text(), "0");
    EXPECT_EQ(game_->deleted_text_->text(), "0");
    for (int y = 0; y < FallingBlocksGrid::kRows; ++y)
        for (int x = 0; x < FallingBlocksGrid::kColumns; ++x)
            ASSERT_EQ(game_->area_grid_->CellColor(x, y), game_->area_grid_->GridColor());
    EXPECT_TRUE(game_->area_grid_->hasFocus());
    game_->update_timer_Timer();
    EXPECT_TRUE(Model().HasElement());
    EXPECT_TRUE(GridShowsTheModel());
}

TEST_F(GameWindowTest, ColoursOfTheElements) {
    const std::pair<int, QColor> colours[] = {
        {1, QColor(255, 0, 0)},   {2, QColor(0, 128, 0)},     {3, QColor(255, 255, 0)},
        {4, QColor(0, 0, 255)},   {5, QColor(128, 0, 128)},   {6, QColor(128, 128, 0)},
        {7, QColor(255, 0, 255)}, {8, QColor(128, 128, 128)}, {255, QColor(128, 128, 128)},
    };
    for (auto [index, colour] : colours) EXPECT_EQ(game_->ColorOf(uint8_t(index)), colour) << index;
    EXPECT_EQ(game_->ColorOf(0), game_->area_grid_->GridColor());
    ASSERT_EQ(game_->GetElements().size(), 7u);
}

// The window's texts come from the language file: no English is left in the German program.
TEST(GameWindowTextTest, TextsFollowTheLanguage) {
    struct Case {
        const char* file;
        const char* title;
        const char* credits;
        const char* deleted;
        const char* next;
        const char* restart;
    };
    const Case cases[] = {
        {"vq4language_english.cfg", "Game", "Credits:", "Deleted:", "Next element:", "&Restart"},
        {"vq4language_german.cfg", "Spiel",
         "Punkte:", "Gel\u00f6scht:", "N\u00e4chster Stein:", "&Neu starten"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto language = dialogs_test::ScopedLanguage::Shipped(c.file);
        TVclFallingBlocksDialog game(nullptr);
        game.update_timer_->stop();
        EXPECT_EQ(game.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(game.credit_label_->text(), QString::fromUtf8(c.credits));
        EXPECT_EQ(game.deleted_label_->text(), QString::fromUtf8(c.deleted));
        EXPECT_EQ(game.previous_label_->text(), QString::fromUtf8(c.next));
        EXPECT_EQ(game.restart_button_->text(), QString::fromUtf8(c.restart));
        // Every text fits its place.
        for (QWidget* w :
             std::initializer_list<QWidget*>{game.credit_label_, game.deleted_label_,
                                             game.previous_label_, game.restart_button_}) {
            const QString text = w == game.restart_button_
                                     ? game.restart_button_->text().remove('&')
                                     : static_cast<QLabel*>(w)->text();
            EXPECT_LE(w->fontMetrics().horizontalAdvance(text), w->width()) << text.toStdString();
        }
    }
}
