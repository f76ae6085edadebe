// The falling-blocks model on its own: elements and their turns, the manager's moves, landing,
// full rows, game over, restart, and the change reports a view paints from.
#include "game/trs_manager.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "game/event_handler.h"

namespace {

using Shape = std::vector<std::string>;

Shape ShapeOf(const TrsElement& e) {
    Shape rows;
    for (int y = 0; y < e.GetHeight(); ++y) {
        std::string row;
        for (int x = 0; x < e.GetWidth(); ++x) row += e.GetCell(x, y) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

TrsElement Make(uint8_t color, std::vector<uint16_t> rows, uint16_t width, uint16_t credits = 1) {
    return TrsElement(color, rows.data(), width, uint16_t(rows.size()), credits);
}

// The seven elements of the game window.
const std::vector<TrsElement>& Prototypes() {
    static const std::vector<TrsElement> p = {
        Make(4, {7, 4}, 3, 3),  Make(2, {7, 1}, 3, 3), Make(1, {15}, 4, 2),  Make(5, {6, 3}, 3, 10),
        Make(6, {3, 6}, 3, 10), Make(3, {3, 3}, 2, 5), Make(7, {7, 2}, 3, 5)};
    return p;
}

// A view that knows the field only from the reports, as the game window does. Every manager
// of a test registers the one static callback; reports are told apart by the manager's change
// record, the same way the window finds its own.
struct View {
    const TrsManager* manager = nullptr;
    std::vector<std::vector<TrsField>> cells;
    std::vector<std::pair<int, int>> reports;
};
std::vector<View*> g_views;

void OnChange(const TrsManager::ChangeEventParam& change) {
    for (View* v : g_views) {
        if (&v->manager->GetChange() != &change) continue;
        v->cells.at(change.y).at(change.x) = change.field;
        v->reports.emplace_back(change.x, change.y);
    }
}

class Game {
  public:
    Game(uint16_t width, uint16_t height) : manager(width, height) {
        view.manager = &manager;
        view.cells.assign(height, std::vector<TrsField>(width));
        manager.RegisterChangeCallback(OnChange);
        g_views.push_back(&view);
    }
    ~Game() { std::erase(g_views, &view); }

    // The field as rows of characters: '.' empty, the colour digit for a falling cell, a
    // letter ('a' + colour - 1) for a fixed one.
    Shape Rows() const {
        Shape rows;
        for (uint16_t y = 0; y < manager.GetHeight(); ++y) {
            std::string row;
            for (uint16_t x = 0; x < manager.GetWidth(); ++x) {
                const TrsField& c = manager.CellAt(x, y);
                row += c.color == 0 ? '.' : c.fixed ? char('a' + c.color - 1) : char('0' + c.color);
            }
            rows.push_back(row);
        }
        return rows;
    }
    bool ViewMatches() const {
        for (uint16_t y = 0; y < manager.GetHeight(); ++y)
            for (uint16_t x = 0; x < manager.GetWidth(); ++x)
                if (!(view.cells[y][x] == manager.CellAt(x, y))) return false;
        return true;
    }
    void Enter(const TrsElement& e, int right = 0) {
        manager.SetElement(e);
        for (int i = 0; i < right; ++i) manager.MoveRight();
    }
    std::vector<std::pair<int, int>> Rectangle(int x1, int y1, int x2, int y2) const {
        std::vector<std::pair<int, int>> r;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) r.emplace_back(x, y);
        return r;
    }

    TrsManager manager;
    View view;
};

}  // namespace

TEST(TrsElementTest, RowPatternsAndQuarterTurnsOfEveryElement) {
    struct Case {
        Shape shape, right, left;
    };
    const std::vector<Case> cases = {
        {{"111", "100"}, {"11", "01", "01"}, {"10", "10", "11"}},
        {{"111", "001"}, {"01", "01", "11"}, {"11", "10", "10"}},
        {{"1111"}, {"1", "1", "1", "1"}, {"1", "1", "1", "1"}},
        {{"110", "011"}, {"01", "11", "10"}, {"01", "11", "10"}},
        {{"011", "110"}, {"10", "11", "01"}, {"10", "11", "01"}},
        {{"11", "11"}, {"11", "11"}, {"11", "11"}},
        {{"111", "010"}, {"01", "11", "01"}, {"10", "11", "10"}},
    };
    ASSERT_EQ(cases.size(), Prototypes().size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        TrsElement e = Prototypes()[i];
        EXPECT_EQ(ShapeOf(e), cases[i].shape);
        e.RotateRight();
        EXPECT_EQ(ShapeOf(e), cases[i].right);
        e.RotateLeft();
        EXPECT_EQ(ShapeOf(e), cases[i].shape);
        e.RotateLeft();
        EXPECT_EQ(ShapeOf(e), cases[i].left);
        // Four turns the same way come back to the start.
        for (int k = 0; k < 3; ++k) e.RotateLeft();
        EXPECT_EQ(ShapeOf(e), cases[i].shape);
        EXPECT_FALSE(e.GetCell(-1, 0));
        EXPECT_FALSE(e.GetCell(0, e.GetHeight()));
    }
}

TEST(TrsManagerTest, ANewElementEntersTopLeftAndAddsItsCredits) {
    Game g(10, 20);
    EXPECT_FALSE(g.manager.HasElement());
    EXPECT_EQ(g.Rows(), Shape(20, ".........."));
    g.manager.SetElement(Prototypes()[0]);
    EXPECT_TRUE(g.manager.HasElement());
    EXPECT_EQ(g.manager.GetPosition().GetX(), 0);
    EXPECT_EQ(g.manager.GetPosition().GetY(), 0);
    EXPECT_EQ(g.manager.GetCredits(), 3);
    EXPECT_EQ(g.Rows()[0], "444.......");
    EXPECT_EQ(g.Rows()[1], "4.........");
    // Only the cells that changed are reported.
    EXPECT_EQ(g.view.reports, g.Rectangle(0, 0, 2, 1));
    EXPECT_TRUE(g.ViewMatches());
}

TEST(TrsManagerTest, SideMovesStopAtTheWallsAndLandOnFixedCells) {
    // A lying bar four wide: at x = 6 it cannot move right (6 + 4 + 1 > 10); at x = 5 it can.
    {
        Game g(10, 20);
        g.Enter(Prototypes()[2], 6);
        EXPECT_EQ(g.manager.GetPosition().GetX(), 6);
        g.manager.MoveRight();
        EXPECT_EQ(g.manager.GetPosition().GetX(), 6);
        EXPECT_TRUE(g.manager.HasElement());
        g.manager.MoveLeft();
        EXPECT_EQ(g.manager.GetPosition().GetX(), 5);
        g.manager.MoveRight();
        EXPECT_EQ(g.manager.GetPosition().GetX(), 6);
        EXPECT_EQ(g.Rows()[0], "......1111");
        EXPECT_TRUE(g.ViewMatches());
    }
    // At the left wall a move left is only refused.
    {
        Game g(10, 20);
        g.Enter(Prototypes()[5]);
        g.manager.MoveLeft();
        EXPECT_TRUE(g.manager.HasElement());
        EXPECT_EQ(g.manager.GetPosition().GetX(), 0);
    }
    // A move left into a fixed cell lands the element at its old column.
    {
        Game g(6, 4);
        g.Enter(Make(1, {1}, 1));
        g.manager.Drop();
        g.Enter(Prototypes()[5], 1);
        g.manager.StepDown();
        g.manager.StepDown();
        ASSERT_EQ(g.manager.GetPosition().GetY(), 2);
        g.manager.MoveLeft();
        EXPECT_FALSE(g.manager.HasElement());
        EXPECT_EQ(g.Rows(), (Shape{"......", "......", ".cc...", "acc..."}));
        // Nothing falls until the next element is brought in.
        g.manager.StepDown();
        g.manager.MoveRight();
        EXPECT_EQ(g.Rows(), (Shape{"......", "......", ".cc...", "acc..."}));
        EXPECT_TRUE(g.ViewMatches());
    }
}

TEST(TrsManagerTest, StepsLandOnTheBottomAndOnOtherElementsAndDropLandsAtOnce) {
    Game g(4, 5);
    g.Enter(Prototypes()[5]);
    for (int i = 0; i < 3; ++i) g.manager.StepDown();
    EXPECT_TRUE(g.manager.HasElement());
    EXPECT_EQ(g.manager.GetPosition().GetY(), 3);
    g.manager.StepDown();  // rests on the bottom row: lands
    EXPECT_FALSE(g.manager.HasElement());
    g.Enter(Prototypes()[0]);
    g.manager.Drop();
    EXPECT_FALSE(g.manager.HasElement());
    EXPECT_EQ(g.Rows(), (Shape{"....", "ddd.", "d...", "cc..", "cc.."}));
    EXPECT_TRUE(g.ViewMatches());
}

TEST(TrsManagerTest, TurnsAtTheWallsShiftBackIntoTheFieldOrAreRefused) {
    struct Case {
        const char* name;
        int right;       // moves right after entering, the standing bar first
        int down;        // steps down
        bool clockwise;  // direction of the turn
        bool blocker;    // a fixed cell where the shifted shape would go
        int x, y;        // expected position afterwards
        Shape top;       // expected shape afterwards
    };
    const Shape lying = {"1111"};
    const Shape standing = {"1", "1", "1", "1"};
    const std::vector<Case> cases = {
        {"right wall", 9, 0, true, false, 6, 0, lying},
        {"right wall, counter-clockwise", 9, 0, false, false, 6, 0, lying},
        {"left wall needs no shift", 0, 0, true, false, 0, 0, lying},
        {"right wall, shifted shape blocked", 9, 10, true, true, 9, 10, standing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g(10, 20);
        // A column of fixed cells at x = 7 from the bottom up to row 10.
        for (int i = 0; c.blocker && i < 10; ++i) {
            g.Enter(Make(1, {1}, 1), 7);
            g.manager.Drop();
        }
        g.Enter(Make(1, {1, 1, 1, 1}, 1), c.right);
        for (int i = 0; i < c.down; ++i) g.manager.StepDown();
        g.view.reports.clear();
        if (c.clockwise)
            g.manager.RotateRight();
        else
            g.manager.RotateLeft();
        EXPECT_TRUE(g.manager.HasElement());
        EXPECT_EQ(g.manager.GetPosition().GetX(), c.x);
        EXPECT_EQ(g.manager.GetPosition().GetY(), c.y);
        EXPECT_EQ(ShapeOf(*g.manager.GetElement()), c.top);
        // The view follows: the cells the old shape left are reported as well.
        EXPECT_TRUE(g.ViewMatches());
    }
    // At the floor a turn that makes the shape taller moves it up by the overhang.
    Game g(10, 20);
    g.Enter(Prototypes()[2]);
    for (int i = 0; i < 18; ++i) g.manager.StepDown();
    ASSERT_EQ(g.manager.GetPosition().GetY(), 18);
    g.manager.RotateRight();
    EXPECT_EQ(g.manager.GetPosition().GetY(), 16);
    EXPECT_EQ(ShapeOf(*g.manager.GetElement()), standing);
    EXPECT_TRUE(g.ViewMatches());
}

TEST(TrsManagerTest, ATurnOntoAFixedCellKeepsTheShapeAndReportsTheWholeField) {
    Game g(4, 4);
    g.Enter(Make(1, {1}, 1));
    g.manager.Drop();  // fixed cell at (0, 3)
    g.Enter(Prototypes()[2]);
    g.manager.StepDown();
    g.manager.StepDown();  // lying bar in row 2, just above the fixed cell
    g.view.reports.clear();
    g.manager.RotateRight();
    EXPECT_EQ(ShapeOf(*g.manager.GetElement()), Shape{"1111"});
    // Nothing differs from before the turn: the report covers the whole field.
    EXPECT_EQ(g.view.reports, g.Rectangle(0, 0, 3, 3));
    EXPECT_TRUE(g.ViewMatches());
}

TEST(TrsManagerTest, FullRowsVanishAndTheRowsAboveMoveDown) {
    // Two full rows with a partly filled row between them.
    {
        Game g(4, 7);
        g.Enter(Make(2, {7, 4, 7}, 3));
        g.manager.Drop();
        g.Enter(Make(3, {1}, 1));
        g.manager.Drop();
        EXPECT_EQ(g.Rows(), (Shape{"....", "....", "....", "c...", "bbb.", "b...", "bbb."}));
        g.Enter(Make(4, {1, 0, 1}, 1), 3);
        g.manager.Drop();
        EXPECT_EQ(g.manager.GetDeleted(), 2);
        EXPECT_EQ(g.Rows(), (Shape{"....", "....", "....", "....", "....", "c...", "b..."}));
        EXPECT_TRUE(g.ViewMatches());
    }
    // Four full rows at once; the report is the rectangle of the cells that changed.
    {
        Game g(5, 8);
        g.Enter(Make(2, {15, 15, 15, 15}, 4));
        g.manager.Drop();
        g.Enter(Make(1, {1, 1, 1, 1}, 1), 4);
        for (int i = 0; i < 4; ++i) g.manager.StepDown();
        ASSERT_TRUE(g.manager.HasElement());
        g.view.reports.clear();
        g.manager.StepDown();
        EXPECT_FALSE(g.manager.HasElement());
        EXPECT_EQ(g.manager.GetDeleted(), 4);
        EXPECT_EQ(g.Rows(), Shape(8, "....."));
        EXPECT_EQ(g.view.reports, g.Rectangle(0, 4, 4, 7));
        EXPECT_TRUE(g.ViewMatches());
        // One row: a lying bar on a field four wide.
        Game one(4, 3);
        one.Enter(Prototypes()[2]);
        one.manager.Drop();
        EXPECT_EQ(one.manager.GetDeleted(), 1);
        EXPECT_EQ(one.Rows(), Shape(3, "...."));
        EXPECT_TRUE(one.ViewMatches());
        EXPECT_EQ(one.manager.GetCredits(), 2);  // rows add nothing to the credits
    }
}

TEST(TrsManagerTest, GameOverFreezesEverythingUntilRestart) {
    Game g(4, 2);
    g.Enter(Prototypes()[5]);
    g.manager.StepDown();  // lands at once: the field is two rows high
    g.Enter(Prototypes()[5]);
    EXPECT_TRUE(g.manager.IsGameOver());
    EXPECT_TRUE(g.manager.HasElement());
    EXPECT_EQ(g.manager.GetCredits(), 5);  // the colliding element adds nothing
    const Shape frozen = g.Rows();
    g.view.reports.clear();
    g.manager.StepDown();
    g.manager.MoveRight();
    g.manager.MoveLeft();
    g.manager.RotateLeft();
    g.manager.RotateRight();
    g.manager.Drop();
    g.manager.SetElement(Prototypes()[2]);
    EXPECT_EQ(g.Rows(), frozen);
    EXPECT_TRUE(g.view.reports.empty());
    EXPECT_TRUE(g.manager.HasElement());

    g.manager.Restart();
    EXPECT_FALSE(g.manager.IsGameOver());
    EXPECT_FALSE(g.manager.HasElement());
    EXPECT_EQ(g.manager.GetCredits(), 0);
    EXPECT_EQ(g.manager.GetDeleted(), 0);
    EXPECT_EQ(g.Rows(), Shape(2, "...."));
    EXPECT_EQ(g.view.reports, g.Rectangle(0, 0, 3, 1));
    EXPECT_TRUE(g.ViewMatches());
    g.Enter(Prototypes()[5]);
    EXPECT_EQ(g.manager.GetCredits(), 5);
}

TEST(TrsManagerTest, CountersAreSixteenBitAndWrap) {
    Game g(4, 20);
    g.Enter(Make(1, {1}, 1, 65535));
    g.manager.Drop();
    g.Enter(Make(1, {1}, 1, 1));
    EXPECT_EQ(g.manager.GetCredits(), 0);

    TrsManager dot(1, 1);
    const TrsElement cell = Make(1, {1}, 1, 0);
    for (int i = 0; i < 65535; ++i) {
        dot.SetElement(cell);
        dot.StepDown();
    }
    EXPECT_EQ(dot.GetDeleted(), 65535);
    dot.SetElement(cell);
    dot.StepDown();
    EXPECT_EQ(dot.GetDeleted(), 0);
}

TEST(TrsManagerTest, AViewPaintedFromTheReportsAlwaysShowsTheField) {
    // Long games of random moves: after every move the view equals the model.
    std::mt19937 random(20261214);
    Game g(10, 20);
    int landings = 0, restarts = 0;
    for (int step = 0; step < 20000; ++step) {
        if (!g.manager.HasElement()) {
            g.manager.SetElement(Prototypes()[random() % 7]);
            ++landings;
        }
        switch (random() % 7) {
            case 0:
                g.manager.MoveLeft();
                break;
            case 1:
                g.manager.MoveRight();
                break;
            case 2:
                g.manager.RotateLeft();
                break;
            case 3:
                g.manager.RotateRight();
                break;
            case 4:
                g.manager.Drop();
                break;
            default:
                g.manager.StepDown();
                break;
        }
        if (g.manager.IsGameOver()) {
            g.manager.Restart();
            ++restarts;
        }
        ASSERT_TRUE(g.ViewMatches()) << "after step " << step;
    }
    EXPECT_GT(landings, 100);
    EXPECT_GT(restarts, 0);
}

TEST(TrsManagerTest, CellsOutsideTheGridAreRefused) {
    TrsManager m(10, 20);
    EXPECT_NO_THROW(m.CellAt(9, 19));
    for (auto [x, y] : {std::pair{10, 0}, std::pair{0, 20}, std::pair{65535, 65535}}) {
        try {
            m.CellAt(uint16_t(x), uint16_t(y));
            ADD_FAILURE() << x << "," << y;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "given position exceeds bounds");
        }
    }
}

TEST(EventHandlerTest, TheFirstRegistrationStaysAndOnlyItsOwnerRemovesIt) {
    EventHandler handler;
    std::vector<int> fired;
    static std::vector<int>* sink = nullptr;
    sink = &fired;
    using IntEvent = EventHandler::Event<void (*)(const int&), const int&>;
    int one = 1, two = 2;
    handler.Register(IntEvent(
        "changed", [](const int& v) { sink->push_back(v); }, &one));
    handler.Register(IntEvent(
        "changed", [](const int& v) { sink->push_back(v * 10); }, &two));
    handler.Fire("changed");
    handler.Fire("unknown");
    EXPECT_EQ(fired, std::vector<int>{1});
    // Somebody else's object does not remove the registration; its owner's does.
    EXPECT_FALSE(handler.Unregister("changed", &two));
    EXPECT_TRUE(handler.Unregister("changed", &one));
    handler.Register(IntEvent(
        "changed", [](const int& v) { sink->push_back(v * 10); }, &two));
    handler.Fire("changed");
    EXPECT_EQ(fired, (std::vector<int>{1, 20}));
    // An event without callback fires nothing; a bare event cannot fire.
    handler.Register(IntEvent("silent", nullptr, &one));
    handler.Fire("silent");
    EXPECT_EQ(fired.size(), 2u);
    handler.Register(EventHandler::EventBase("bare"));
    try {
        handler.Fire("bare");
        ADD_FAILURE() << "a bare event fired";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "no calling event from eventbase");
    }
    sink = nullptr;
}

TEST(TrsManagerTest, EachGameGetsItsOwnReportsAndAGoneGameLeavesNoRegistration) {
    std::string firstName;
    {
        Game first(4, 4);
        firstName = first.manager.GetEventName();
        Game second(4, 4);
        EXPECT_NE(first.manager.GetEventName(), second.manager.GetEventName());
        first.Enter(Prototypes()[5]);
        second.Enter(Prototypes()[2]);
        EXPECT_EQ(first.view.reports.size(), 4u);
        EXPECT_EQ(second.view.reports.size(), 4u);
        EXPECT_TRUE(first.ViewMatches());
        EXPECT_TRUE(second.ViewMatches());
        EXPECT_TRUE(GetEventHandler().IsRegistered(firstName));
    }
    // The registration went with its manager; a game opened again gets its reports.
    EXPECT_FALSE(GetEventHandler().IsRegistered(firstName));
    Game again(4, 4);
    again.Enter(Prototypes()[5]);
    EXPECT_EQ(again.view.reports.size(), 4u);
    EXPECT_TRUE(again.ViewMatches());
}
