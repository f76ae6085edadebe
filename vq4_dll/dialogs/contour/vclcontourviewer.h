#pragma once

#include <cstdint>

#include "contour/con_vq4_areas.h"
#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

class TCutContourDialog;
class TDefContourDialog;

// Owns the cut and the define dialog and turns their values into a change of a protective
// field's contour. Runs on the GUI thread. A change is made on a copy of the area and given to
// the area only when it succeeded, so a failed cut or define never leaves half a contour.
class ContourViewer : public MscBase {
  public:
    class EX_CannotCreateContourViewer : public EX_Base {
      public:
        EX_CannotCreateContourViewer() : EX_Base("ContourViewer::EX_CannotCreateContourViewer") {
            GetStream() << "Error while creating the contour-viewer.";
        }
    };

    ContourViewer();
    ~ContourViewer() override;
    ContourViewer(const ContourViewer&) = delete;
    ContourViewer& operator=(const ContourViewer&) = delete;

    // 1 when the contour was cut; 0 when it was left as it was (cancelled, no limit switched
    // on, or the cut failed and the warning was shown).
    uint8_t CutContour(ConVQ4ConfigArea* area);
    // 1 when the contour was replaced by the rectangle; 0 when it was left as it was. maximum:
    // the largest distance of a front corner from the scanner (m).
    uint8_t DefineContour(ConVQ4ConfigArea* area, double maximum);

    TCutContourDialog* GetCutDialog() const { return cut_dialog_; }
    TDefContourDialog* GetDefDialog() const { return def_dialog_; }

    // Front, left and right (m) of the rectangle whose corners the raster holds, each at least
    // the requested size where 20 passes of 1 mm suffice.
    static void AdjustToRaster(const ConArea& area, double& front, double& left, double& right);

  private:
    TCutContourDialog* cut_dialog_ = nullptr;
    TDefContourDialog* def_dialog_ = nullptr;
};
