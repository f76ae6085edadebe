/*
 * Carries out the two contour changes an operator can ask for: cutting a field at front, left or
 * right, and replacing it by a rectangle. CutContour() runs its dialog once, while DefineContour()
 * repeats its dialog until the values are accepted, cancelled or fail. For a rectangle the typed
 * sizes go through AdjustToRaster() and ConfirmRectangle() before the area is touched; for a cut
 * TellRasterOfCut() reports afterwards what the raster made of it. The dialogs deliver
 * millimetres, the rectangle is calculated in metres, and the area again takes millimetres.
 */
#include "dialogs/contour/vclcontourviewer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "dialogs/contour/vclcutcontourdialog.h"
#include "dialogs/contour/vcldefcontourdialog.h"
#include "foundation/lang_reader.h"
#include "platform/system_dialogs.h"

namespace {
const char* const kSection = "CONTOUR_DIALOG";
constexpr int kRasterPasses = 20;
constexpr double kRaiseStep = 0.001;  // m

// Caption and text share one id: the description of the entry is the title, its text the message.
void ShowWarning(const char* id) {
    SystemDialogs::MessageRequest box;
    box.caption = LangReader::GetDescription(kSection, id);
    box.text = LangReader::GetText(kSection, id);
    box.icon = SystemDialogs::Icon::Warning;
    SystemDialogs::ShowMessage(box);
}

// Rounds to whole numbers and pads to six characters, so 1234.6 becomes two blanks and 1235.
std::string Formatted(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%6.0f", value);
    return text;
}

// The question with the sizes the raster gives the rectangle; true on Yes.
bool ConfirmRectangle(const ConVQ4ConfigArea& area, double front, double left, double right) {
    // Works on a copy, so asking changes nothing. The calls are the same and in the same order as
    // those DefineContour() makes after Yes; they have to stay alike, or the sizes shown would not
    // be those the field gets.
    ConVQ4ConfigArea trial(area);
    trial.ResetDistances();
    trial.MakeRectangleContour(front * 1000.0, left * 1000.0, right * 1000.0);
    double f = 0, l = 0, r = 0;
    trial.GetMaxDistances(f, l, r);
    auto text = [](const char* id) { return LangReader::GetText(kSection, id); };
    SystemDialogs::MessageRequest box;
    box.caption = LangReader::GetDescription(kSection, "msg_raster");
    // The left distance can come back negative, as it lies on the negative x side, so it is shown
    // without its sign.
    box.text = text("msg_raster") + "\n\n" + text("front") + ":\t " + Formatted(f) + "\n" +
               text("left") + ":\t " + Formatted(std::fabs(l)) + "\n" + text("right") + ":\t " +
               Formatted(r) + "\n\n" + text("msg_ask");
    box.buttons = SystemDialogs::Buttons::YesNo;
    // No is preselected: Yes replaces the field by one other than typed; No goes back to the
    // values.
    box.defaultButton = 1;
    box.icon = SystemDialogs::Icon::Question;
    box.modality = SystemDialogs::Modality::System;
    return SystemDialogs::ShowMessage(box) == SystemDialogs::Answer::Yes;
}
// Where the angle raster of the field gave no edge at a typed cut distance (a cut line is moved
// outward to the next step the distances' rays can form), the operator is told the largest
// distances the field now has beside what he typed. Typed values below 0: that side was not cut.
void TellRasterOfCut(const ConArea& area, int front, int left, int right) {
    double f = 0, l = 0, r = 0;
    area.GetMaxDistances(f, l, r);
    auto text = [](const char* id) { return LangReader::GetText(kSection, id); };
    std::string sizes;
    bool moved = false;
    auto side = [&](const char* id, int typed, double got) {
        if (typed < 0) return;
        got = std::fabs(got);
        // Compared in whole millimetres: for a typed 1500 a result of 1500.4 counts as met, while
        // 1503.2 rounds to 1503 and counts as moved. One moved side is enough for the message,
        // which then lists each side that was cut.
        if (std::lround(got) != typed) moved = true;
        // Appended in reading order: a literal put before a temporary makes the text shift.
        sizes.append("\n").append(text(id)).append(":\t ").append(Formatted(got)).append("   (");
        sizes.append(text("msg_cut_typed")).append(" ").append(std::to_string(typed)).append(")");
    };
    side("front", front, f);
    side("left", left, l);
    side("right", right, r);
    if (!moved) return;
    SystemDialogs::MessageRequest box;
    box.caption = LangReader::GetDescription(kSection, "msg_cut_raster");
    box.text = text("msg_cut_raster") + "\n" + sizes;
    box.icon = SystemDialogs::Icon::Information;
    SystemDialogs::ShowMessage(box);
}
}  // namespace

ContourViewer::ContourViewer() {
    // Neither dialog gets an owner widget, so the destructor has to delete them. Until both exist
    // they are held by unique_ptr: if the second constructor throws, the first dialog is still
    // freed.
    std::unique_ptr<TCutContourDialog> cut(new TCutContourDialog(nullptr));
    std::unique_ptr<TDefContourDialog> def(new TDefContourDialog(nullptr));
    if (!cut || !def) throw EX_CannotCreateContourViewer();
    cut_dialog_ = cut.release();
    def_dialog_ = def.release();
}

ContourViewer::~ContourViewer() {
    delete cut_dialog_;
    cut_dialog_ = nullptr;
    delete def_dialog_;
    def_dialog_ = nullptr;
}

uint8_t ContourViewer::CutContour(ConVQ4ConfigArea* area) {
    double front = 0, left = 0, right = 0;
    area->GetMaxDistances(front, left, right);
    // The fraction is cut off towards zero, so 1234.9 starts as 1234 and -850.7 as -850; the
    // dialog drops the sign of the left value.
    cut_dialog_->SetStartValues(static_cast<int32_t>(std::trunc(front)),
                                static_cast<int32_t>(std::trunc(left)),
                                static_cast<int32_t>(std::trunc(right)));
    cut_dialog_->exec();
    uint8_t frontOn = 0, leftOn = 0, rightOn = 0;
    uint16_t frontMm = 0, leftMm = 0, rightMm = 0;
    const uint8_t accepted =
        cut_dialog_->GetCutValues(frontOn, frontMm, leftOn, leftMm, rightOn, rightMm);
    // The values are filled in even after a cancel, so the answer is tested before any of them is
    // used.
    if (!accepted || (!frontOn && !leftOn && !rightOn)) return 0;
    try {
        ConVQ4ConfigArea work(*area);
        work.CutContour(frontMm, frontOn != 0, leftMm, leftOn != 0, rightMm, rightOn != 0);
        *area = work;
    } catch (...) {
        ShowWarning("msg_error_while_cut_contour");
        return 0;
    }
    // Runs after the area has taken over the result, because the distances are read from it. The
    // -1 marks a side that was not cut and is left out of the message.
    TellRasterOfCut(*area, frontOn ? frontMm : -1, leftOn ? leftMm : -1, rightOn ? rightMm : -1);
    return 1;
}

// Snaps both front corners to the raster and, while a side comes out smaller than wanted, asks
// again with that side 1 mm larger. The arrays are ordered left, right, front: wanted stays fixed,
// trial holds the last size asked for, and work is what goes into the next snap. For a wanted left
// of 1.000 that snaps to 0.998, the next pass tries 1.001.
void ContourViewer::AdjustToRaster(const ConArea& area, double& front, double& left,
                                   double& right) {
    const double wanted[3] = {left, right, front};
    double trial[3] = {left, right, front};
    double work[3] = {left, right, front};
    for (int pass = 1; pass <= kRasterPasses; ++pass) {
        // Corners are in millimetres with the left side at negative x, so the left size is negated
        // here and turned back below.
        const ConArea::XYPoint l =
            area.SnapPointToGrid(ConArea::XYPoint(-work[0] * 1000.0, work[2] * 1000.0), false);
        const ConArea::XYPoint r =
            area.SnapPointToGrid(ConArea::XYPoint(work[1] * 1000.0, work[2] * 1000.0), false);
        work[0] = -l.x / 1000.0;
        work[1] = r.x / 1000.0;
        // The two corners may snap to different depths, but the rectangle has one front. The
        // deeper one is taken: 2003 and 1998 give 2.003 m.
        work[2] = std::max(l.y, r.y) / 1000.0;
        // Leaves before the sizes can be raised again, so that the result consists of snapped
        // values. A side is therefore raised at most 19 times, by 19 mm in all.
        if (pass == kRasterPasses) break;
        bool raised = false;
        for (int side = 0; side < 3; ++side) {
            if (work[side] < wanted[side]) {
                // Raised from the last size tried, not from the snapped one. Otherwise a side that
                // keeps snapping back to the same point would ask for the same size in each pass.
                trial[side] += kRaiseStep;
                work[side] = trial[side];
                raised = true;
            }
        }
        if (!raised) break;
    }
    left = work[0];
    right = work[1];
    front = work[2];
}

uint8_t ContourViewer::DefineContour(ConVQ4ConfigArea* area, double maximum) {
    // The sign of the limit does not matter.
    maximum = std::fabs(maximum);
    for (;;) {
        def_dialog_->exec();
        uint16_t frontMm = 0, leftMm = 0, rightMm = 0;
        if (!def_dialog_->GetDefineValues(frontMm, leftMm, rightMm)) return 0;
        double front = frontMm * 0.001;
        double left = leftMm * 0.001;
        double right = rightMm * 0.001;
        const double side = std::max(left, right);
        // The front corner on the wider side is the farther one, so testing it covers both. Front
        // 3 m, left 4 m and right 2 m give 5 m, which a maximum of 5 m still admits.
        if (std::sqrt(front * front + side * side) > maximum) {
            ShowWarning("msg_sf_max_distance_too_large");
            continue;
        }
        AdjustToRaster(*area, front, left, right);
        // No leads back to the dialog, not out of the method.
        if (!ConfirmRectangle(*area, front, left, right)) continue;
        try {
            ConVQ4ConfigArea work(*area);
            work.ResetDistances();
            work.MakeRectangleContour(front * 1000.0, left * 1000.0, right * 1000.0);
            *area = work;
        } catch (...) {
            ShowWarning("msg_error_while_cut_contour");
            return 0;
        }
        return 1;
    }
}
