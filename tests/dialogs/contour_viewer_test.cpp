// The contour dialogs through their exported functions, on areas of the contour module: the
// module frame, the cut and the define of a contour, the maximum check and the confirmation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "contour_test_util.h"
#include "dialogs/contour/vclcontourviewer.h"
#include "dialogs/contour/vclcutcontourdialog.h"
#include "dialogs/contour/vcldefcontourdialog.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"
#include "vq4/coninterface.h"
#include "vq4/vclcontour_itf.h"

using contour_test::Type;
using dialogs_test::TopLevels;
using SystemDialogs::Answer;

namespace {

const char* const kTooFar =
    "A corner of the field lies beyond the largest distance the scanner allows for this field.";

// Runs one action on each showing of the form, in order, while the caller waits in the modal
// dialog. Whatever showing has no action left is cancelled, so that a wrong path ends.
template <class Form>
class Showings : public QObject {
  public:
    explicit Showings(std::vector<std::function<void(Form&)>> actions)
        : actions_(std::move(actions)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }
    size_t Shown() const { return handled_; }

  protected:
    // Counts the showings, also those that follow each other without a turn of the timer.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) ++shows_;
        return false;
    }

  private:
    void Poll() {
        auto forms = TopLevels<Form>();
        Form* form = forms.size() == 1 ? forms.front() : nullptr;
        if (!form || !form->isVisible()) return;
        if (!watched_) {
            watched_ = true;
            shows_ = 1;
            form->installEventFilter(this);
        }
        if (handled_ == shows_) return;
        // Keys reach the controls of the active window only.
        if (!form->isActiveWindow()) {
            form->activateWindow();
            return;
        }
        if (handled_ < actions_.size())
            actions_[handled_](*form);
        else
            form->reject();
        ++handled_;
    }
    std::vector<std::function<void(Form&)>> actions_;
    QTimer timer_;
    size_t shows_ = 0;
    size_t handled_ = 0;
    bool watched_ = false;
};

// The front edge the angle raster gives for a cut at 1200 mm through the sides of a field 0.8 m
// to each side.
constexpr long kRasterFront = 1211;

struct Extent {
    double front, left, right;
};

class ContourViewerTest : public ::testing::Test, public contour_test::RecordedTexts {
  protected:
    void SetUp() override {
        ASSERT_EQ(initContourDLL(4), 0);
        ASSERT_EQ(createConConfigArea(&handle_, 1), 0);
        ASSERT_EQ(conMakeRectangleContour(handle_, 3.0, 1.5), 0);
        ASSERT_EQ(initContourDialogDLL(), 0);
    }
    void TearDown() override {
        EXPECT_EQ(doneContourDialogDLL(), 0);
        doneContourDLL();
    }

    ::Extent MaxExtent() const {
        ::Extent e{};
        EXPECT_EQ(conGetMaxDistances(handle_, &e.front, &e.left, &e.right), 0);
        return {e.front * 1000.0, e.left * 1000.0, e.right * 1000.0};  // mm
    }
    std::vector<double> Radii() const {
        std::vector<ConPointRecord> points(530);
        EXPECT_GE(conReadAreaValues(handle_, points.data(), 530), 0);
        std::vector<double> radii;
        for (const ConPointRecord& p : points) {
            const double radius = p.radius;  // the record is packed
            radii.push_back(radius);
        }
        return radii;
    }
    uint32_t handle_ = 0;
};

void Define(TDefContourDialog& f, const char* front, const char* left, const char* right) {
    Type(f.front_edit_, front);
    Type(f.left_edit_, left);
    Type(f.right_edit_, right);
    QTest::mouseClick(f.ok_button_, Qt::LeftButton);
}

}  // namespace

TEST(ContourDialogFrameTest, CallsOutsideInitAndUnknownHandles) {
    EXPECT_EQ(callCutContourDialog(1), 0);
    EXPECT_EQ(callDefContourDialog(1, 4.0), 0);
    EXPECT_TRUE(TopLevels<TCutContourDialog>().empty());
    ASSERT_EQ(initContourDialogDLL(), 0);
    TCutContourDialog* first = TopLevels<TCutContourDialog>().at(0);
    ASSERT_EQ(initContourDialogDLL(), 0);
    EXPECT_EQ(TopLevels<TCutContourDialog>(), std::vector<TCutContourDialog*>{first});
    EXPECT_EQ(TopLevels<TDefContourDialog>().size(), 1u);
    // The map of the contour module is asked even while that module is not initialised.
    EXPECT_EQ(callCutContourDialog(987654), -3);
    EXPECT_EQ(callDefContourDialog(987654, 4.0), -3);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(doneContourDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TCutContourDialog>().empty());
    EXPECT_TRUE(TopLevels<TDefContourDialog>().empty());
    EXPECT_EQ(doneContourDialogDLL(), 0);
}

TEST_F(ContourViewerTest, CutShowsTheExtentAndLeavesTheContourWhenNothingIsCut) {
    const ::Extent before = MaxExtent();
    const std::vector<double> radii = Radii();
    QString front, left, right;
    Showings<TCutContourDialog> showings({
        [&](TCutContourDialog& f) {
            front = f.front_edit_->text();
            left = f.left_edit_->text();
            right = f.right_edit_->text();
            QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
        },
        [](TCutContourDialog& f) { QTest::mouseClick(f.ok_button_, Qt::LeftButton); },
    });
    EXPECT_EQ(callCutContourDialog(handle_), 0);
    EXPECT_EQ(front.toInt(), static_cast<int>(std::trunc(before.front)));
    EXPECT_EQ(left.toInt(), -static_cast<int>(std::trunc(before.left)));
    EXPECT_GE(left.toInt(), 1490) << "the left extent shows as the distance it is";
    EXPECT_EQ(right.toInt(), static_cast<int>(std::trunc(before.right)));
    EXPECT_EQ(callCutContourDialog(handle_), 0) << "OK without a limit cuts nothing";
    EXPECT_EQ(showings.Shown(), 2u);
    EXPECT_EQ(Radii(), radii);
}

TEST_F(ContourViewerTest, CutTrimsToTheLimitsAndTheBoxesStayForTheNextCut) {
    bool frontStillOn = false;
    Showings<TCutContourDialog> showings({
        [](TCutContourDialog& f) {
            Type(f.front_edit_, "2000");
            Type(f.right_edit_, "700");
            QTest::mouseClick(f.ok_button_, Qt::LeftButton);
        },
        [&](TCutContourDialog& f) {
            frontStillOn = f.front_check_->isChecked() && f.right_check_->isChecked() &&
                           !f.left_check_->isChecked();
            QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
        },
    });
    EXPECT_EQ(callCutContourDialog(handle_), 1);
    // Within the angle raster of the contour (a few tenths of a degree at 2 m).
    const ::Extent after = MaxExtent();
    EXPECT_NEAR(after.front, 2000.0, 25.0);
    EXPECT_NEAR(after.right, 700.0, 25.0);
    EXPECT_NEAR(after.left, -1500.0, 25.0) << "the left side was not cut";
    EXPECT_EQ(callCutContourDialog(handle_), 0);
    EXPECT_TRUE(frontStillOn);
}

// A front cut of the demo scanner's first protective field (1.5 m ahead, 0.8 m to each side) at
// 1200 mm: where the cut line crosses the sides, no two neighbouring rays form an edge at 1200 mm,
// so the line moves out to the next one the angle raster gives. The operator is told the front
// distance the field now has beside the one typed; a cut the raster meets exactly says nothing.
TEST_F(ContourViewerTest, ACutTheRasterMovesOutwardSaysWhereTheEdgeLies) {
    ASSERT_EQ(conMakeRectangleContour(handle_, 1.5, 0.8), 0);
    Showings<TCutContourDialog> showings({
        [](TCutContourDialog& f) {
            Type(f.front_edit_, "1200");
            QTest::mouseClick(f.ok_button_, Qt::LeftButton);
        },
        [](TCutContourDialog& f) {
            Type(f.front_edit_, std::to_string(kRasterFront).c_str());
            QTest::mouseClick(f.ok_button_, Qt::LeftButton);
        },
    });
    EXPECT_EQ(callCutContourDialog(handle_), 1);
    EXPECT_EQ(std::lround(MaxExtent().front), kRasterFront);
    const auto messages = boxes_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Information);
    char expected[100];
    std::snprintf(expected, sizeof expected, "\nFront:\t %6ld   (typed 1200)", kRasterFront);
    EXPECT_NE(messages[0].text.find(expected), std::string::npos) << messages[0].text;
    EXPECT_EQ(messages[0].text.find("Left"), std::string::npos) << "the sides were not cut";

    // Cut again at the edge the raster gave: nothing moves, nothing is said.
    boxes_->Clear();
    EXPECT_EQ(callCutContourDialog(handle_), 1);
    EXPECT_EQ(std::lround(MaxExtent().front), kRasterFront);
    EXPECT_TRUE(boxes_->Messages().empty()) << boxes_->Messages()[0].text;
}

// The corner of the wider side bounds the rectangle; the sign of the maximum is ignored; No
// to the confirmation brings the dialog back with the typed values.
TEST_F(ContourViewerTest, DefineChecksTheMaximumAndAsksBeforeChanging) {
    for (double maximum : {4.0, -4.0}) {
        SCOPED_TRACE(maximum);
        boxes_->Clear();
        boxes_->QueueAnswer(Answer::Ok);
        boxes_->QueueAnswer(Answer::No);
        boxes_->QueueAnswer(Answer::Yes);
        QString keptRight;
        Showings<TDefContourDialog> showings({
            [](TDefContourDialog& f) { Define(f, "3000", "3000", "1000"); },  // 4.243 m
            [](TDefContourDialog& f) { Define(f, "3000", "2000", "2645"); },  // 3.9995 m
            [&](TDefContourDialog& f) {
                keptRight = f.right_edit_->text();
                QTest::mouseClick(f.ok_button_, Qt::LeftButton);
            },
        });
        EXPECT_EQ(callDefContourDialog(handle_, maximum), 1);
        EXPECT_EQ(showings.Shown(), 3u);
        EXPECT_EQ(keptRight, "2645");
        const auto messages = boxes_->Messages();
        ASSERT_EQ(messages.size(), 3u);
        EXPECT_EQ(messages[0].text, kTooFar);
        EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Warning);
        EXPECT_EQ(messages[1].buttons, SystemDialogs::Buttons::YesNo);
        // Return does not take a field other than the one typed: it goes back to the values.
        EXPECT_EQ(SystemDialogs::DefaultAnswer(messages[1]), Answer::No);
        EXPECT_EQ(messages[1].text, messages[2].text);
        // The question shows the sizes the contour then has, the left one as a distance.
        const ::Extent e = MaxExtent();
        char expected[200];
        std::snprintf(expected, sizeof expected, "Front:\t %6.0f\nLeft:\t %6.0f\nRight:\t %6.0f",
                      e.front, -e.left, e.right);
        EXPECT_NE(messages[1].text.find(expected), std::string::npos) << messages[1].text;
        EXPECT_GE(e.front, 2999.0);
        EXPECT_LE(e.left, -1999.0);
        EXPECT_GE(e.right, 2644.0);
    }
}

TEST_F(ContourViewerTest, CancelledDefineLeavesTheContour) {
    const std::vector<double> radii = Radii();
    Showings<TDefContourDialog> showings({[](TDefContourDialog& f) {
        Type(f.front_edit_, "1000");
        QTest::keyClick(f.front_edit_, Qt::Key_Escape);
    }});
    EXPECT_EQ(callDefContourDialog(handle_, 4.0), 0);
    EXPECT_EQ(Radii(), radii);
    EXPECT_TRUE(boxes_->Messages().empty());
}

// The snapped corners cover what was asked for, by at most the few millimetres the raster
// needs.
TEST(ContourRasterTest, CornersCoverTheRequestedSizes) {
    ConVQ4ConfigArea area(1);
    const double cases[][3] = {{3.0, 2.0, 2.645}, {1.0, 1.0, 1.0}, {0.5, 0.123, 0.777},
                               {5.5, 0.0, 4.2},   {0.0, 0.0, 0.0}, {2.0, 3.0, 0.01}};
    for (const auto& c : cases) {
        double front = c[0], left = c[1], right = c[2];
        SCOPED_TRACE(testing::Message() << front << " " << left << " " << right);
        ContourViewer::AdjustToRaster(area, front, left, right);
        EXPECT_GE(front, c[0] - 1e-9);
        EXPECT_GE(left, c[1] - 1e-9);
        EXPECT_GE(right, c[2] - 1e-9);
        EXPECT_LT(front - c[0], 0.021);
        EXPECT_LT(left - c[1], 0.021);
        EXPECT_LT(right - c[2], 0.021);
    }
}
