// Panels and controls: values, attributes, lists, tables, handles and errors.

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPalette>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <map>
#include <thread>

#include "ui_test_support.h"

using namespace uitest;

namespace {

// GoogleTest builds a new fixture object for each test, so the tests share no panel and may use
// the same control ids freely. Most of them make controls, change them through the ui* calls and
// then check the result twice: by reading it back through the layer and by looking at the Qt
// widget underneath.
class CtrlTest : public UiTest {
  protected:
    // The numbers are top, left, height and width, in that order: the panel is 300 high and 400
    // wide. If the assertion fails, GoogleTest skips the test body, so no test runs with a bad
    // handle.
    void SetUp() override {
        panel = uiNewPanel(0, "controls", 100, 100, 300, 400);
        ASSERT_GT(panel, 0);
    }
    // Pass an id above zero that is still free in the panel: the id must come back unchanged,
    // while 0 asks the layer to pick one and would fail the expectation. The two zeros at the end
    // leave the size to the layer.
    int make(int kind, int id, const char* label = "label", int top = 30, int left = 10) {
        const int r = uiNewCtrl(panel, kind, id, label, top, left, 0, 0);
        EXPECT_EQ(id, r);
        return r;
    }
    // Handle of the panel under test, positive once SetUp has passed. A test may discard the panel
    // itself, after which the handle only yields errors.
    int panel = 0;
};

TEST_F(CtrlTest, ValuesByKindConvertWhereTheKindAllows) {
    // Selects which overload of uiSetCtrlVal a case calls: int, double or text. The two value
    // fields that the setter does not use are only filled in to complete the row.
    enum Setter { INT, DBL, STR };
    struct Case {
        const char* name;
        int kind;
        Setter setter;
        int iv;
        double dv;
        const char* sv;
        int setResult;
        const char* readBack;  // as text, nullptr when the set failed
    };
    // Each row sets one value and reads it back as text, which shows the conversion. The double
    // 7.0 in a numeric control comes back as "7", and a check box given 5 comes back as "1", since
    // any non-zero value here means checked.
    const Case cases[] = {
        {"text message takes text", UI_CTRL_TEXT_MSG, STR, 0, 0, "ready", UI_OK, "ready"},
        {"string takes an int as text", UI_CTRL_STRING, INT, 42, 0, nullptr, UI_OK, "42"},
        {"text box takes lines", UI_CTRL_TEXT_BOX, STR, 0, 0, "a\nb", UI_OK, "a\nb"},
        {"numeric takes a double", UI_CTRL_NUMERIC, DBL, 0, 7.0, nullptr, UI_OK, "7"},
        {"numeric takes a number text", UI_CTRL_NUMERIC, STR, 0, 0, "12", UI_OK, "12"},
        {"numeric refuses other text", UI_CTRL_NUMERIC, STR, 0, 0, "x", UI_ERR_VALUE, nullptr},
        {"check box takes 0/1", UI_CTRL_CHECKBOX, INT, 5, 0, nullptr, UI_OK, "1"},
        {"button has no value", UI_CTRL_COMMAND_BUTTON, INT, 1, 0, nullptr, UI_ERR_ARGUMENT,
         nullptr},
        {"decoration has no value", UI_CTRL_DECORATION, STR, 0, 0, "x", UI_ERR_ARGUMENT, nullptr},
    };
    // Every case gets a control of its own, since an id already taken in the panel is refused.
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(c.kind, id);
        int r = 0;
        switch (c.setter) {
            case INT:
                r = uiSetCtrlVal(panel, id, c.iv);
                break;
            case DBL:
                r = uiSetCtrlVal(panel, id, c.dv);
                break;
            case STR:
                r = uiSetCtrlVal(panel, id, c.sv);
                break;
        }
        EXPECT_EQ(c.setResult, r);
        // After a refused set there is no agreed content to compare, so only the error code is
        // checked.
        if (c.readBack != nullptr) {
            std::string text;
            EXPECT_EQ(UI_OK, uiGetCtrlVal(panel, id, &text));
            EXPECT_EQ(c.readBack, text);
        }
        ++id;
    }
}

// Reading a string control as a number converts its text at that moment. Blanks around the number
// are ignored, but a text that does not fit the requested type is an error and is not cut down:
// "2.5" fails as an int and succeeds as a double.
TEST_F(CtrlTest, NumbersAreReadFromTextOnlyWhenTheyAreNumbers) {
    make(UI_CTRL_STRING, 1);
    int i = 0;
    double d = 0;
    uiSetCtrlVal(panel, 1, " 17 ");
    EXPECT_EQ(UI_OK, uiGetCtrlVal(panel, 1, &i));
    EXPECT_EQ(17, i);
    uiSetCtrlVal(panel, 1, "2.5");
    EXPECT_EQ(UI_ERR_VALUE, uiGetCtrlVal(panel, 1, &i));
    EXPECT_EQ(UI_OK, uiGetCtrlVal(panel, 1, &d));
    EXPECT_DOUBLE_EQ(2.5, d);
    uiSetCtrlVal(panel, 1, "abc");
    EXPECT_EQ(UI_ERR_VALUE, uiGetCtrlVal(panel, 1, &d));

    make(UI_CTRL_NUMERIC, 2);
    // With two decimals the control can hold 2.6 as it is, so the 3 read below comes from rounding
    // in the int read and not from storing the value.
    uiSetCtrlAttribute(panel, 2, UI_ATTR_PRECISION, 2);
    uiSetCtrlVal(panel, 2, 2.6);
    EXPECT_EQ(UI_OK, uiGetCtrlVal(panel, 2, &i));
    EXPECT_EQ(3, i);  // rounded, not cut
}

// Callbacks must stay silent when the program itself sets a value. Each kind is given a callback
// and then a value by id, and the recorder has to remain empty.
TEST_F(CtrlTest, SettingValuesRaisesNoEvents) {
    Recorder rec;
    const int kinds[] = {UI_CTRL_STRING,   UI_CTRL_TEXT_BOX, UI_CTRL_NUMERIC,
                         UI_CTRL_CHECKBOX, UI_CTRL_RING,     UI_CTRL_LIST_BOX};
    int id = 1;
    for (int kind : kinds) {
        make(kind, id);
        uiInstallCtrlCallback(panel, id, Recorder::callback, &rec);
        // Rings and lists can only take a value that one of their entries holds, so they need
        // entries first. Choosing value 2 and then index 0 moves the choice forth and back, which
        // covers both ways of setting it.
        if (kind == UI_CTRL_RING || kind == UI_CTRL_LIST_BOX) {
            uiInsertListItem(panel, id, UI_LIST_END, "a", 1);
            uiInsertListItem(panel, id, UI_LIST_END, "b", 2);
            uiSetCtrlVal(panel, id, 2);
            uiSetCtrlIndex(panel, id, 0);
        } else {
            uiSetCtrlVal(panel, id, 1);
        }
        ++id;
    }
    // Lets queued events run before the check, so that a callback delivered late would be caught
    // as well.
    spin(10);
    EXPECT_TRUE(rec.calls.empty());
}

// The program's side of the layer uses one byte per character, while Qt holds Unicode. The test
// checks the conversion in both directions, on the widget and on the text read back.
TEST_F(CtrlTest, TextsCrossTheLayerAsCodePage1252) {
    make(UI_CTRL_STRING, 1);
    // Euro sign, u umlaut and sharp s as the language files hold them.
    uiSetCtrlVal(panel, 1, "\x80 Gr\xFC\xDF");
    auto* edit = static_cast<QLineEdit*>(uiGetCtrlWidget(panel, 1));
    EXPECT_EQ(QString::fromUtf8("\u20AC Gr\u00FC\u00DF"), edit->text());
    std::string back;
    uiGetCtrlVal(panel, 1, &back);
    EXPECT_EQ("\x80 Gr\xFC\xDF", back);
    // What 1252 cannot hold becomes '?'.
    edit->setText(QString::fromUtf8("\u03A9x"));
    // The omega was put straight into the widget, as if typed, because a 1252 text passed through
    // the layer could not contain it.
    uiGetCtrlVal(panel, 1, &back);
    EXPECT_EQ("?x", back);

    // Four bytes leave room for three characters and the terminating zero. A text that is too long
    // is cut to fit and the call still reports UI_OK, so a caller cannot tell from the result that
    // something is missing.
    char small[4];
    uiSetCtrlVal(panel, 1, "abcdef");
    EXPECT_EQ(UI_OK, uiGetCtrlVal(panel, 1, small, sizeof small));
    EXPECT_STREQ("abc", small);
}

// The label is a widget of its own that has to follow its control. Position, visibility and
// dimming are therefore checked on both.
TEST_F(CtrlTest, GeometryVisibilityAndDimmingReachWidgetAndLabel) {
    make(UI_CTRL_STRING, 1, "Name", 50, 20);
    QWidget* w = uiGetCtrlWidget(panel, 1);
    const struct {
        int attribute;
        int value;
    } geometry[] = {
        {UI_ATTR_LEFT, 33}, {UI_ATTR_TOP, 61}, {UI_ATTR_WIDTH, 150}, {UI_ATTR_HEIGHT, 24}};
    for (const auto& g : geometry) {
        EXPECT_EQ(UI_OK, uiSetCtrlAttribute(panel, 1, g.attribute, g.value));
        // Starts from a value that no case uses, so a read that leaves it untouched cannot pass.
        int v = -1;
        EXPECT_EQ(UI_OK, uiGetCtrlAttribute(panel, 1, g.attribute, &v));
        EXPECT_EQ(g.value, v) << g.attribute;
    }
    EXPECT_EQ(QRect(33, 61, 150, 24), w->geometry());
    // The label follows the control and sits above it.
    int labelLeft = 0;
    int labelTop = 0;
    uiGetCtrlAttribute(panel, 1, UI_ATTR_LABEL_LEFT, &labelLeft);
    uiGetCtrlAttribute(panel, 1, UI_ATTR_LABEL_TOP, &labelTop);
    EXPECT_EQ(33, labelLeft);
    EXPECT_LT(labelTop, 61);
    // Pinned labels stay where they are put.
    uiSetCtrlAttribute(panel, 1, UI_ATTR_LABEL_LEFT, 2);
    // Had the label still been following, this move would have taken it along to 90. It stays at 2
    // because its position was set explicitly.
    uiSetCtrlAttribute(panel, 1, UI_ATTR_LEFT, 90);
    uiGetCtrlAttribute(panel, 1, UI_ATTR_LABEL_LEFT, &labelLeft);
    EXPECT_EQ(2, labelLeft);

    // Qt reports a widget as visible only when its whole chain of parents is shown, so the panel
    // has to be on display before isVisible can mean anything.
    uiDisplayPanel(panel);
    QLabel* label = nullptr;
    // The layer gives out the control's widget but not its label here, so the label is found among
    // the panel's children by its text.
    for (auto* l : uiGetPanelWidget(panel)->findChildren<QLabel*>())
        if (l->text() == "Name") label = l;
    ASSERT_NE(nullptr, label);
    EXPECT_TRUE(label->isVisible());
    uiSetCtrlAttribute(panel, 1, UI_ATTR_VISIBLE, 0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(label->isVisible());
    int visible = 1;
    uiGetCtrlAttribute(panel, 1, UI_ATTR_VISIBLE, &visible);
    EXPECT_EQ(0, visible);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_VISIBLE, 1);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_DIMMED, 1);
    EXPECT_FALSE(w->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    int dimmed = 0;
    uiGetCtrlAttribute(panel, 1, UI_ATTR_DIMMED, &dimmed);
    EXPECT_EQ(1, dimmed);
    std::string text;
    uiSetCtrlAttribute(panel, 1, UI_ATTR_LABEL_TEXT, "Other");
    uiGetCtrlAttribute(panel, 1, UI_ATTR_LABEL_TEXT, &text);
    EXPECT_EQ("Other", text);
}

// Colours are passed as 0xRRGGBB and are checked in the rendered picture, since an attribute that
// reads back correctly does not prove that it was drawn.
TEST_F(CtrlTest, ColoursShowInTheDrawnControl) {
    make(UI_CTRL_TEXT_MSG, 1, "status", 10, 10);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_WIDTH, 80);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_HEIGHT, 20);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_BGCOLOR, 0x0000FF);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_COLOR, 0xFFFF00);
    int bg = 0;
    uiGetCtrlAttribute(panel, 1, UI_ATTR_TEXT_BGCOLOR, &bg);
    EXPECT_EQ(0x0000FF, bg);
    uiDisplayPanel(panel);
    UiBitmap bmp;
    ASSERT_EQ(UI_OK, uiGetCtrlDisplayBitmap(panel, 1, 0, &bmp));
    ASSERT_EQ(80, bmp.width);
    ASSERT_EQ(20, bmp.height);
    // Three bytes per pixel: 80 * 3 = 240, with no padding at the end of the row for this width.
    EXPECT_EQ(240, bmp.bytesPerRow);
    // A corner pixel holds the background: red 0, green 0, blue 255.
    const unsigned char* px = bmp.bits.data() + 2 * bmp.bytesPerRow + 3 * 78;
    // The pixel begins at byte 2 * 240 + 3 * 78 = 714, which is row 2, column 78 of the 80 by 20
    // picture. Its bytes come in the order red, green, blue.
    EXPECT_EQ(0, px[0]);
    EXPECT_EQ(0, px[1]);
    EXPECT_EQ(255, px[2]);
    // With its label the picture covers both: the label sits above the control.
    make(UI_CTRL_STRING, 2, "Graph", 80, 10);
    uiSetCtrlAttribute(panel, 2, UI_ATTR_WIDTH, 100);
    UiBitmap withLabel;
    ASSERT_EQ(UI_OK, uiGetCtrlDisplayBitmap(panel, 2, 1, &withLabel));
    EXPECT_EQ(100, withLabel.width);
    EXPECT_GT(withLabel.height, 22);
    // Without its label the same control is 22 high. That is the figure the picture with the label
    // had to exceed.
    ASSERT_EQ(UI_OK, uiGetCtrlDisplayBitmap(panel, 2, 0, &withLabel));
    EXPECT_EQ(22, withLabel.height);
    // Back to the style's colours.
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_BGCOLOR, -1);
    EXPECT_TRUE(uiGetCtrlWidget(panel, 1)->styleSheet().contains("color:"));
    // Each colour is given up separately with -1. Once both are gone no style sheet is left on the
    // widget.
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_COLOR, -1);
    EXPECT_TRUE(uiGetCtrlWidget(panel, 1)->styleSheet().isEmpty());
}

// The status pass sets the status line's texts and colours twice a second, mostly to what they
// already are: that must not restyle or re-elide the fields each time (the measure sheet
// streams meanwhile, and every restyle lays out and repaints the field).
TEST_F(CtrlTest, SettingWhatIsShownAgainChangesNothing) {
    // The field is only 60 wide and has eliding on, so the long text must be shortened. That makes
    // it a case where setting the same text again could cause needless work.
    make(UI_CTRL_TEXT_MSG, 1, "status", 10, 10);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_WIDTH, 60);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_ELIDE, 1);
    uiSetCtrlVal(panel, 1, "a status text far too long for its field");
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_BGCOLOR, 0x00FF00);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_COLOR, 0x000000);
    uiDisplayPanel(panel);
    // Events from the first display and styling are worked off here, before the counter is
    // attached, so they are not counted against the repeated sets.
    spin(10);
    QWidget* field = uiGetCtrlWidget(panel, 1);
    ASSERT_NE(nullptr, field);
    // Tallies the events sent to the field by type. Returning false passes each one on, so the
    // field behaves as it would without the counter.
    struct Counter : QObject {
        std::map<QEvent::Type, int> seen;
        bool eventFilter(QObject*, QEvent* e) override {
            ++seen[e->type()];
            return false;
        }
    } counter;
    field->installEventFilter(&counter);
    for (int pass = 0; pass < 3; ++pass) {
        uiSetCtrlVal(panel, 1, "a status text far too long for its field");
        uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_BGCOLOR, 0x00FF00);
        uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_COLOR, 0x000000);
    }
    spin(10);
    // A style change stands for a restyle and a tool tip change for a new elision. Looking up a
    // type that never occurred gives 0, because the map creates the missing entry with that value.
    EXPECT_EQ(0, counter.seen[QEvent::StyleChange]);
    EXPECT_EQ(0, counter.seen[QEvent::ToolTipChange]);
    // A real change still shows.
    uiSetCtrlAttribute(panel, 1, UI_ATTR_TEXT_BGCOLOR, 0xFF0000);
    uiSetCtrlVal(panel, 1, "short");
    spin(10);
    EXPECT_GT(counter.seen[QEvent::StyleChange], 0);
    EXPECT_GT(counter.seen[QEvent::ToolTipChange], 0);
    EXPECT_TRUE(field->styleSheet().contains("#ff0000", Qt::CaseInsensitive));
    // The short text fits into the field, so no tool tip is needed to show the rest.
    EXPECT_TRUE(field->toolTip().isEmpty());
    char shown[64] = "";
    uiGetCtrlVal(panel, 1, shown, sizeof shown);
    EXPECT_STREQ("short", shown);
    // The counter is a local object that ends with this test body while the field is still there,
    // so it is detached first.
    field->removeEventFilter(&counter);
}

// All three controls cover the same spot, and what lies in front is decided by stacking alone.
// Positions count from the front: 0 is the top control and higher numbers lie further back.
TEST_F(CtrlTest, ZPlanePositionZeroBringsAControlToTheFront) {
    for (int id = 1; id <= 3; ++id) {
        make(UI_CTRL_TEXT_MSG, id, "x", 10, 10);
        uiSetCtrlAttribute(panel, id, UI_ATTR_WIDTH, 50);
        uiSetCtrlAttribute(panel, id, UI_ATTR_HEIGHT, 20);
    }
    uiDisplayPanel(panel);
    // childAt returns the topmost visible child at a point, here x 20 and y 15, which lies inside
    // all three controls. The check on the canvas makes sure the point is taken in this panel and
    // gives null otherwise.
    auto front = [&] {
        QWidget* canvas = uiGetCtrlWidget(panel, 1)->parentWidget();
        return uiPanelFromWidget(canvas) == panel ? canvas->childAt(20, 15) : nullptr;
    };
    EXPECT_EQ(uiGetCtrlWidget(panel, 3), front());
    int z = -1;
    uiGetCtrlAttribute(panel, 1, UI_ATTR_ZPLANE_POSITION, &z);
    // The first control made lies under the two made after it, hence 2.
    EXPECT_EQ(2, z);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_ZPLANE_POSITION, 0);
    EXPECT_EQ(uiGetCtrlWidget(panel, 1), front());
    uiGetCtrlAttribute(panel, 1, UI_ATTR_ZPLANE_POSITION, &z);
    EXPECT_EQ(0, z);
    // Control 3 was in front at 0 and moves back by one when control 1 is put before it.
    uiGetCtrlAttribute(panel, 3, UI_ATTR_ZPLANE_POSITION, &z);
    EXPECT_EQ(1, z);
}

// A graph that read-outs lie on: the controls over it stay in sight, also one made before it and
// one moved onto it later.
TEST_F(CtrlTest, ABackdropStacksUnderTheControlsThatOverlapItAndOnlyThose) {
    // Makes a 40 by 20 field filled with one colour, so that a single pixel tells which control is
    // on top. The mask drops the alpha byte, because the attribute takes a plain 0xRRGGBB value.
    const auto field = [&](int id, QRgb colour, int top, int left) {
        make(UI_CTRL_TEXT_MSG, id, "", top, left);
        uiSetCtrlAttribute(panel, id, UI_ATTR_WIDTH, 40);
        uiSetCtrlAttribute(panel, id, UI_ATTR_HEIGHT, 20);
        uiSetCtrlAttribute(panel, id, UI_ATTR_TEXT_BGCOLOR, static_cast<int>(colour & 0xFFFFFF));
    };
    field(1, 0xFFFF00, 80, 30);  // made before the backdrop, over it
    auto* backdrop = new QWidget;
    backdrop->setAutoFillBackground(true);
    QPalette palette = backdrop->palette();
    palette.setColor(QPalette::Window, QColor(0, 0, 255));
    backdrop->setPalette(palette);
    ASSERT_EQ(2, uiRegisterCtrl(panel, 2, backdrop, 20, 10, 200, 150));
    field(3, 0xFF0000, 40, 30);   // over the backdrop
    field(4, 0x00FF00, 250, 30);  // beside it
    uiDisplayPanel(panel);
    // Renders the canvas with all its children and samples 20 to the right of and 10 below the
    // given corner, which is the middle of a field placed there. The alpha byte is masked off for
    // the comparison.
    const auto shown = [&](int top, int left) {
        const QImage picture = backdrop->parentWidget()->grab().toImage();
        return picture.pixel(left + 20, top + 10) & 0xFFFFFF;
    };
    ASSERT_EQ(0x0000FFu, shown(80, 30));  // Qt stacks by making: the backdrop hides field 1
    ASSERT_EQ(UI_OK, uiStackBackdropCtrl(panel, 2));
    EXPECT_EQ(0xFFFF00u, shown(80, 30));
    EXPECT_EQ(0xFF0000u, shown(40, 30));
    EXPECT_EQ(0x00FF00u, shown(250, 30));
    // No field lies at this spot, so the backdrop itself must still show: stacking it lower must
    // not hide it.
    EXPECT_EQ(0x0000FFu, shown(120, 100));

    // Moved onto the backdrop, field 4 lies under it until the backdrop is stacked again.
    uiSetCtrlAttribute(panel, 4, UI_ATTR_TOP, 120);
    // Stacking is worked out at the time of the call and does not follow later moves, so the call
    // is needed again after a control was moved. Field 3, already in front, has to stay there.
    ASSERT_EQ(UI_OK, uiStackBackdropCtrl(panel, 2));
    EXPECT_EQ(0x00FF00u, shown(120, 30));
    EXPECT_EQ(0xFF0000u, shown(40, 30));
    EXPECT_EQ(UI_ERR_CTRL, uiStackBackdropCtrl(panel, 99));
}

// Indicator mode is for showing values only, so the operator must not be able to type into the
// entry. An unknown mode such as 7 is refused with UI_ERR_VALUE.
TEST_F(CtrlTest, IndicatorModeMakesEntriesReadOnly) {
    make(UI_CTRL_TEXT_BOX, 1);
    make(UI_CTRL_STRING, 2);
    uiSetCtrlAttribute(panel, 1, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    uiSetCtrlAttribute(panel, 2, UI_ATTR_CTRL_MODE, UI_MODE_INDICATOR);
    EXPECT_TRUE(static_cast<QPlainTextEdit*>(uiGetCtrlWidget(panel, 1))->isReadOnly());
    EXPECT_TRUE(static_cast<QLineEdit*>(uiGetCtrlWidget(panel, 2))->isReadOnly());
    EXPECT_EQ(UI_ERR_VALUE, uiSetCtrlAttribute(panel, 2, UI_ATTR_CTRL_MODE, 7));
    uiSetCtrlAttribute(panel, 2, UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_RIGHT);
    // Tests the single flag, since the alignment also carries a vertical part.
    EXPECT_TRUE(static_cast<QLineEdit*>(uiGetCtrlWidget(panel, 2))->alignment() & Qt::AlignRight);
}

// A ring shows one entry at a time and a list box several, but both must behave alike through the
// layer, so the same steps run on each. Indexes count from zero, and the value of a control is the
// value of its chosen entry, not its position.
TEST_F(CtrlTest, RingAndListHoldLabelledValues) {
    for (int kind : {UI_CTRL_RING, UI_CTRL_LIST_BOX}) {
        SCOPED_TRACE(kind);
        // Both kinds are made in the same panel, so the id is left to the layer.
        const int id = uiNewCtrl(panel, kind, 0, "areas", 30, 10, 0, 0);
        ASSERT_GT(id, 0);
        int index = 99;
        uiGetCtrlIndex(panel, id, &index);
        // An empty list has no choice: the index reads -1, and asking for the value is an error
        // instead of a made-up number.
        EXPECT_EQ(-1, index);
        int value = 0;
        EXPECT_EQ(UI_ERR_INDEX, uiGetCtrlVal(panel, id, &value));
        for (int i = 0; i < 4; ++i)
            uiInsertListItem(panel, id, UI_LIST_END, ("PSF " + std::to_string(i + 1)).c_str(),
                             i * 2);
        // The entries now hold the values 100, 0, 2, 4 and 6 at the indexes 0 to 4. Inserting at 9
        // is refused because that is past the end of the list.
        uiInsertListItem(panel, id, 0, "first", 100);
        EXPECT_EQ(UI_ERR_INDEX, uiInsertListItem(panel, id, 9, "bad", 1));
        int count = 0;
        uiGetNumListItems(panel, id, &count);
        EXPECT_EQ(5, count);
        // The first entry became the chosen one and stays chosen when others are inserted.
        uiGetCtrlVal(panel, id, &value);
        // The chosen entry is still "PSF 1" with value 0, although the insertion in front of it
        // moved it from index 0 to 1.
        EXPECT_EQ(0, value);
        EXPECT_EQ(UI_OK, uiSetCtrlVal(panel, id, 4));
        uiGetCtrlIndex(panel, id, &index);
        EXPECT_EQ(3, index);
        // No entry holds 5, so the set fails instead of taking the nearest value.
        EXPECT_EQ(UI_ERR_VALUE, uiSetCtrlVal(panel, id, 5));
        std::string label;
        uiGetLabelFromIndex(panel, id, 3, &label);
        EXPECT_EQ("PSF 3", label);
        uiGetIndexFromValue(panel, id, 6, &index);
        EXPECT_EQ(4, index);
        // A value that is not in the list is reported through the index as -1.
        uiGetIndexFromValue(panel, id, 7, &index);
        EXPECT_EQ(-1, index);
        // Removes two entries starting at index 1, those with the values 0 and 2. What remains is
        // 100, 4, 6, which puts 4 at index 1.
        EXPECT_EQ(UI_OK, uiDeleteListItem(panel, id, 1, 2));
        uiGetNumListItems(panel, id, &count);
        EXPECT_EQ(3, count);
        uiGetValueFromIndex(panel, id, 1, &value);
        EXPECT_EQ(4, value);
        // One list can hold text values beside numbers. Such an entry is chosen and read back by
        // its text.
        uiInsertListItem(panel, id, UI_LIST_END, "named", "N7");
        uiSetCtrlVal(panel, id, "N7");
        std::string text;
        uiGetCtrlVal(panel, id, &text);
        EXPECT_EQ("N7", text);
        uiClearListCtrl(panel, id);
        uiGetNumListItems(panel, id, &count);
        EXPECT_EQ(0, count);
        EXPECT_EQ(UI_ERR_INDEX, uiSetCtrlIndex(panel, id, 0));
    }
    make(UI_CTRL_STRING, 50);
    EXPECT_EQ(UI_ERR_ARGUMENT, uiInsertListItem(panel, 50, UI_LIST_END, "x", 1));
}

// The layer counts rows and columns from one and QTableWidget from zero. Row 2 here is therefore
// header item 1 in Qt, and column 4 is column 3.
TEST_F(CtrlTest, TableCellsAndLabelsCountFromOne) {
    make(UI_CTRL_TABLE, 1, "motion");
    ASSERT_EQ(UI_OK, uiSetTableSize(panel, 1, 3, 4));
    // The largest unsigned 32-bit number does not fit an int, so it would come back as a negative
    // number if it passed through one.
    EXPECT_EQ(UI_OK, uiSetTableCellVal(panel, 1, 1, 1, 4294967295u));
    EXPECT_EQ(UI_OK, uiSetTableCellVal(panel, 1, 3, 4, "end"));
    // With 3 rows and 4 columns, row 0, row 4 and column 5 each lie just outside the table.
    EXPECT_EQ(UI_ERR_INDEX, uiSetTableCellVal(panel, 1, 0, 1, 1));
    EXPECT_EQ(UI_ERR_INDEX, uiSetTableCellVal(panel, 1, 4, 1, 1));
    EXPECT_EQ(UI_ERR_INDEX, uiSetTableCellVal(panel, 1, 1, 5, 1));
    std::string v;
    uiGetTableCellVal(panel, 1, 1, 1, &v);
    EXPECT_EQ("4294967295", v);
    uiGetTableCellVal(panel, 1, 2, 2, &v);
    EXPECT_EQ("", v);
    // The blanks inside and at the end of the label must survive, and the 1252 degree sign is
    // converted like any other text.
    uiSetTableRowLabel(panel, 1, 2, "12.24\xB0  [34] ");
    uiSetTableColumnLabel(panel, 1, 4, "speed");
    uiSetTableColumnWidth(panel, 1, 4, 100);
    auto* t = static_cast<QTableWidget*>(uiGetCtrlWidget(panel, 1));
    EXPECT_EQ(QString::fromUtf8("12.24\u00B0  [34] "), t->verticalHeaderItem(1)->text());
    EXPECT_EQ("speed", t->horizontalHeaderItem(3)->text());
    EXPECT_EQ(100, t->columnWidth(3));
    EXPECT_TRUE(t->item(0, 0)->textAlignment() & Qt::AlignRight);
}

// Bad calls come back as distinct error codes: an unknown panel, an unknown control, an id already
// in use, an unknown kind, and an attribute that does not apply to the control or panel.
TEST_F(CtrlTest, HandlesIdsAndThreadsAreChecked) {
    EXPECT_EQ(UI_ERR_PANEL, uiSetCtrlVal(panel + 1000, 1, 1));
    EXPECT_EQ(UI_ERR_CTRL, uiSetCtrlVal(panel, 77, 1));
    make(UI_CTRL_STRING, 5);
    EXPECT_EQ(UI_ERR_DUPLICATE, uiNewCtrl(panel, UI_CTRL_STRING, 5, "", 0, 0, 0, 0));
    const int autoId = uiNewCtrl(panel, UI_CTRL_STRING, 0, "", 0, 0, 0, 0);
    EXPECT_GT(autoId, 5);
    EXPECT_EQ(UI_ERR_ARGUMENT, uiNewCtrl(panel, 999, 0, "", 0, 0, 0, 0));
    EXPECT_EQ(UI_ERR_ATTRIBUTE, uiSetCtrlAttribute(panel, 5, UI_ATTR_INTERVAL, 1.0));
    EXPECT_EQ(UI_ERR_ATTRIBUTE, uiSetPanelAttribute(panel, UI_ATTR_CHECKED, 1));

    int fromThread = 0;
    // Qt widgets may only be used from the GUI thread, so the layer has to refuse the call.
    // Joining before the result is read keeps the two threads from touching the variable at the
    // same time.
    std::thread t([&] { fromThread = uiSetCtrlVal(panel, 5, 1); });
    t.join();
    EXPECT_EQ(UI_ERR_THREAD, fromThread);

    EXPECT_EQ(UI_OK, uiDiscardCtrl(panel, 5));
    EXPECT_EQ(UI_ERR_CTRL, uiSetCtrlVal(panel, 5, 1));
    EXPECT_EQ(nullptr, uiGetCtrlWidget(panel, 5));
}

TEST_F(CtrlTest, AControlMadeAgainUnderTheIdOfOneThatWentIsTheOneFound) {
    // Asked for often, a control is found from what was looked up last; one that goes, with
    // its panel or alone, is never found again, nor is its successor under the same id missed.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // The id is used first for a string control and then for a numeric one. Because the kinds
        // differ, a lookup that still led to the old control would show up in the value or the
        // kind read back.
        make(UI_CTRL_STRING, 7);
        ASSERT_EQ(UI_OK, uiSetCtrlVal(panel, 7, "first"));
        ASSERT_EQ(UI_OK, uiDiscardCtrl(panel, 7));
        EXPECT_EQ(UI_ERR_CTRL, uiSetCtrlVal(panel, 7, "gone"));
        make(UI_CTRL_NUMERIC, 7);
        ASSERT_EQ(UI_OK, uiSetCtrlVal(panel, 7, 42));
        double value = 0;
        ASSERT_EQ(UI_OK, uiGetCtrlVal(panel, 7, &value));
        EXPECT_EQ(42.0, value);
        int kind = 0;
        ASSERT_EQ(UI_OK, uiGetCtrlAttribute(panel, 7, UI_ATTR_CTRL_KIND, &kind));
        EXPECT_EQ(UI_CTRL_NUMERIC, kind);
        ASSERT_EQ(UI_OK, uiDiscardCtrl(panel, 7));
    }
    const int other = uiNewPanel(0, "other", 100, 100, 100, 100);
    ASSERT_EQ(3, uiNewCtrl(other, UI_CTRL_STRING, 3, "x", 10, 10, 0, 0));
    ASSERT_EQ(UI_OK, uiSetCtrlVal(other, 3, "kept"));
    // Here the control is not discarded itself but goes with its panel. The set just before makes
    // it the control used last, which is the case where a remembered lookup would be out of date.
    uiDiscardPanel(other);
    EXPECT_EQ(UI_ERR_PANEL, uiSetCtrlVal(other, 3, "gone"));
    EXPECT_EQ(nullptr, uiGetCtrlWidget(other, 3));
}

// Sizes are passed as height before width and positions as top before left. The unequal numbers
// used here would expose a swapped pair.
TEST_F(CtrlTest, PanelGeometryTitleAndKind) {
    int v = 0;
    uiGetPanelAttribute(panel, UI_ATTR_WIDTH, &v);
    EXPECT_EQ(400, v);
    uiGetPanelAttribute(panel, UI_ATTR_HEIGHT, &v);
    EXPECT_EQ(300, v);
    uiGetPanelAttribute(panel, UI_ATTR_LEFT, &v);
    EXPECT_EQ(100, v);
    uiGetPanelAttribute(panel, UI_ATTR_TOP, &v);
    EXPECT_EQ(100, v);
    uiDisplayPanel(panel);
    uiSetPanelSize(panel, 250, 500);
    uiSetPanelPos(panel, 40, 60);
    uiGetPanelAttribute(panel, UI_ATTR_WIDTH, &v);
    EXPECT_EQ(500, v);
    uiGetPanelAttribute(panel, UI_ATTR_HEIGHT, &v);
    EXPECT_EQ(250, v);
    uiGetPanelAttribute(panel, UI_ATTR_LEFT, &v);
    EXPECT_EQ(60, v);
    uiGetPanelAttribute(panel, UI_ATTR_TOP, &v);
    EXPECT_EQ(40, v);

    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "VQ4 \x96 scanner");
    // Room for seven characters and the terminating zero. Only the copy is cut: the window keeps
    // the whole title, as the check on the widget shows.
    char title[8];
    uiGetPanelAttribute(panel, UI_ATTR_TITLE, title, sizeof title);
    EXPECT_STREQ("VQ4 \x96 s", title);
    EXPECT_EQ(QString::fromUtf8("VQ4 \u2013 scanner"), uiGetPanelWidget(panel)->windowTitle());

    uiGetPanelAttribute(panel, UI_ATTR_PANEL_KIND, &v);
    EXPECT_EQ(UI_PANEL_TOP, v);
    // A child panel counts its position from the parent's client origin.
    const int child = uiNewPanel(panel, "child", 20, 30, 100, 120);
    uiGetPanelAttribute(child, UI_ATTR_LEFT, &v);
    EXPECT_EQ(30, v);
    uiGetPanelAttribute(child, UI_ATTR_TOP, &v);
    EXPECT_EQ(20, v);
    uiGetPanelAttribute(child, UI_ATTR_PANEL_PARENT, &v);
    EXPECT_EQ(panel, v);
    uiGetPanelAttribute(child, UI_ATTR_PANEL_KIND, &v);
    EXPECT_EQ(UI_PANEL_CHILD, v);
    // Discarding the parent discards the child.
    uiDiscardPanel(panel);
    EXPECT_EQ(UI_ERR_PANEL, uiGetPanelAttribute(child, UI_ATTR_LEFT, &v));
}

// A window fitted before the window system has framed it (the main window's stored or default
// size is fitted while it is still hidden) keeps room for the frame it will get: its title bar
// and borders stay on the screen. Without a framed window seen yet the frame is estimated; once
// one was framed, its frame is taken.
TEST_F(CtrlTest, AWindowFittedBeforeItIsFramedKeepsRoomForItsTitleBar) {
    const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
    // Fits a window never shown, whose default is meant for a larger screen; the room left
    // around its client area, and whether its frame lies on the screen once it is shown.
    const auto fitFresh = [&](const char* name) {
        const int fresh = uiNewPanel(0, name, 0, 0, 100, 100);
        QWidget* window = uiGetPanelWidget(fresh);
        // Makes the client area 200 wider and 100 taller than the available screen, so fitting
        // must shrink it in both directions.
        window->setGeometry(a.adjusted(0, 0, 200, 100));
        EXPECT_EQ(window->frameGeometry(), window->geometry()) << "not framed yet";
        EXPECT_EQ(UI_OK, uiFitPanelToScreen(fresh));
        // Taken before the window is shown, so it is the space the layer reserved on its own and
        // not what the window system left over.
        const QSize room = a.size() - window->geometry().size();
        EXPECT_EQ(UI_OK, uiDisplayPanel(fresh));
        EXPECT_TRUE(a.contains(window->frameGeometry()));
        uiDiscardPanel(fresh);
        return room;
    };
    // Must run before the fixture's panel is displayed, because a framed window would already
    // supply the real frame size.
    const QSize estimated = fitFresh("first");
    // Once a window was framed, the frame it got is the one kept free.
    uiDisplayPanel(panel);
    QWidget* shown = uiGetPanelWidget(panel);
    // Outer size minus client size: the borders on both sides in the width, the title bar and
    // lower border in the height.
    const QSize frame = shown->frameGeometry().size() - shown->geometry().size();
    // The process remembers a frame once it saw one: in a run of the whole program an earlier
    // test may have framed a window before this one, and then its frame is taken.
    if (estimated != frame) {
        EXPECT_GE(estimated.height(), 16) << "room for a title bar";
    }
    EXPECT_GE(estimated.width(), 0);
    EXPECT_EQ(frame, fitFresh("second"));
}

// A top-level panel is placed by its frame, before it is shown and after: the frame lands where
// it was put and reads back so, which is how the program stores and restores the operator's
// place of its window. A child panel has no frame of its own to place.
TEST_F(CtrlTest, ATopLevelPanelIsPlacedByItsFrame) {
    const int fresh = uiNewPanel(0, "framed", 0, 0, 200, 300);
    QWidget* window = uiGetPanelWidget(fresh);
    // The first corner is set while the window is hidden. The window is displayed in that round,
    // so the second corner is set on a visible one.
    for (const QPoint corner : {QPoint(73, 61), QPoint(91, 57)}) {
        const bool shown = window->isVisible();
        SCOPED_TRACE(shown ? "shown" : "not yet shown");
        EXPECT_EQ(UI_OK, uiSetPanelAttribute(fresh, UI_ATTR_FRAME_LEFT, corner.x()));
        EXPECT_EQ(UI_OK, uiSetPanelAttribute(fresh, UI_ATTR_FRAME_TOP, corner.y()));
        if (!shown) uiDisplayPanel(fresh);
        // A window system may move the window some time after the request, so the position is
        // awaited and not read at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == corner; },
                                    vq4test::kWaitMs))
            << "frame at " << window->frameGeometry().x() << "," << window->frameGeometry().y();
        int left = 0;
        int top = 0;
        uiGetPanelAttribute(fresh, UI_ATTR_FRAME_LEFT, &left);
        uiGetPanelAttribute(fresh, UI_ATTR_FRAME_TOP, &top);
        EXPECT_EQ(corner, QPoint(left, top));
    }
    const int child = uiNewPanel(fresh, "child", 0, 0, 50, 50);
    int v = 0;
    EXPECT_EQ(UI_ERR_ATTRIBUTE, uiGetPanelAttribute(child, UI_ATTR_FRAME_LEFT, &v));
    EXPECT_EQ(UI_ERR_ATTRIBUTE, uiSetPanelAttribute(child, UI_ATTR_FRAME_TOP, 5));
    uiDiscardPanel(fresh);
}

TEST_F(CtrlTest, PanelsAreMovedAndShrunkIntoTheScreen) {
    uiDisplayPanel(panel);
    QWidget* window = uiGetPanelWidget(panel);
    ASSERT_NE(nullptr, window);
    const QRect a = window->screen()->availableGeometry();
    // The cases place and expect the frame, which the window system may draw around the client.
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    struct Case {
        const char* name;
        QRect placed;
        QRect fitted;
    };
    // QRect's right() is left + width - 1, so a frame 400 wide that touches the right edge starts
    // at right() - 399, and one 300 high starts at bottom() - 299. A frame that fits is moved and
    // keeps its size; one that is too large is cut to the screen only in the direction where it
    // does not fit.
    const Case cases[] = {
        {"inside", QRect(a.left() + 100, a.top() + 100, 400, 300),
         QRect(a.left() + 100, a.top() + 100, 400, 300)},
        {"beyond the lower right corner", QRect(a.right() - 100, a.bottom() - 50, 400, 300),
         QRect(a.right() - 399, a.bottom() - 299, 400, 300)},
        {"above and left of the screen", QRect(a.left() - 50, a.top() - 20, 400, 300),
         QRect(a.left(), a.top(), 400, 300)},
        {"larger than the screen",
         QRect(a.left() + 200, a.top() + 100, a.width() + 720, a.height() + 506), a},
        {"taller than the screen, far away",
         QRect(a.left() - 3000, a.top() + 5000, 300, a.height() + 1006),
         QRect(a.left(), a.top(), 300, a.height())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->setGeometry(c.placed.marginsRemoved(margins));
        ASSERT_EQ(UI_OK, uiFitPanelToScreen(panel));
        EXPECT_EQ(c.fitted, window->frameGeometry());
    }
}

TEST_F(CtrlTest, MinimumSizeZoomAndHorizontalScrolling) {
    uiDisplayPanel(panel);
    uiSetPanelAttribute(panel, UI_ATTR_MIN_WIDTH, 380);
    uiSetPanelAttribute(panel, UI_ATTR_MIN_HEIGHT, 280);
    int v = 0;
    uiGetPanelAttribute(panel, UI_ATTR_MIN_HEIGHT, &v);
    EXPECT_EQ(280, v);
    // Asks for less than the minimum, so the width stops at 380 instead of 100.
    uiSetPanelSize(panel, 100, 100);
    uiGetPanelAttribute(panel, UI_ATTR_WIDTH, &v);
    EXPECT_EQ(380, v);

    // A control beyond the right edge makes the canvas scrollable once scroll bars are on.
    uiSetPanelSize(panel, 300, 400);
    uiNewCtrl(panel, UI_CTRL_TEXT_MSG, 1, "far", 10, 700, 50, 20);
    uiGetPanelAttribute(panel, UI_ATTR_SCROLL_BAR_SIZE, &v);
    // The control at 700 already lies outside the 400 wide panel, but with scroll bars off the bar
    // takes up no space and its size reads 0.
    EXPECT_EQ(0, v);
    uiSetPanelAttribute(panel, UI_ATTR_SCROLL_BARS, UI_SCROLL_HORIZONTAL);
    uiGetPanelAttribute(panel, UI_ATTR_SCROLL_BAR_SIZE, &v);
    EXPECT_GT(v, 0);
    uiSetPanelAttribute(panel, UI_ATTR_HSCROLL_OFFSET, 200);
    uiGetPanelAttribute(panel, UI_ATTR_HSCROLL_OFFSET, &v);
    EXPECT_EQ(200, v);
    // Switching the scroll bars off also takes the canvas back to its start. Otherwise the panel
    // would stay shifted by 200 with no bar to bring it back.
    uiSetPanelAttribute(panel, UI_ATTR_SCROLL_BARS, UI_SCROLL_NONE);
    uiGetPanelAttribute(panel, UI_ATTR_HSCROLL_OFFSET, &v);
    EXPECT_EQ(0, v);

    uiSetPanelAttribute(panel, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_MAXIMIZE);
    uiGetPanelAttribute(panel, UI_ATTR_WINDOW_ZOOM, &v);
    EXPECT_EQ(UI_WINDOW_MAXIMIZE, v);
    uiSetPanelAttribute(panel, UI_ATTR_WINDOW_ZOOM, UI_WINDOW_MINIMIZE);
    uiGetPanelAttribute(panel, UI_ATTR_WINDOW_ZOOM, &v);
    EXPECT_EQ(UI_WINDOW_MINIMIZE, v);
    EXPECT_EQ(UI_ERR_VALUE, uiSetPanelAttribute(panel, UI_ATTR_WINDOW_ZOOM, 9));
}

// The builders leave the handle of the panel they were given here. When a load fails, its result
// is the error code, so this is the only way for the test to find the panel that was discarded.
int g_builtPanel = 0;
// A builder receives an empty panel that already exists and fills it. It returns 0 when done and a
// negative number when it could not make a control.
int buildDemo(int panel) {
    g_builtPanel = panel;
    uiSetPanelAttribute(panel, UI_ATTR_TITLE, "built");
    return uiNewCtrl(panel, UI_CTRL_STRING, 4, "field", 20, 10, 0, 0) < 0 ? -1 : 0;
}
// Fails on purpose with a number of its own, which the loader must hand on unchanged.
int buildFails(int panel) {
    g_builtPanel = panel;
    return -42;
}

// Builders are found by file name and panel number together. A known name with an unknown number
// is not found, and neither is a known number under another name.
TEST_F(CtrlTest, PanelsLoadThroughRegisteredBuilders) {
    uiRegisterPanelBuilder("demo.panels", 3, buildDemo);
    uiRegisterPanelBuilder("demo.panels", 4, buildFails);
    const int loaded = uiLoadPanel(panel, "demo.panels", 3);
    ASSERT_GT(loaded, 0);
    EXPECT_EQ(loaded, g_builtPanel);
    EXPECT_NE(nullptr, uiGetCtrlWidget(loaded, 4));
    std::string title;
    uiGetPanelAttribute(loaded, UI_ATTR_TITLE, &title);
    EXPECT_EQ("built", title);

    EXPECT_EQ(-42, uiLoadPanel(0, "demo.panels", 4));
    EXPECT_EQ(nullptr, uiGetPanelWidget(g_builtPanel));  // the failed panel is gone
    EXPECT_EQ(UI_ERR_NOT_FOUND, uiLoadPanel(0, "demo.panels", 5));
    EXPECT_EQ(UI_ERR_NOT_FOUND, uiLoadPanel(0, "other.panels", 3));
}

}  // namespace
