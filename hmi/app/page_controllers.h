#pragma once
// The tab pages as the program frame and the other pages reach them: each page puts a
// controller into the pass's session (ProgramSession), so nothing outside a page includes it.

#include <cstdint>
#include <memory>

#include "app/measurement_mailbox.h"

// Display record of one protective field. Index 2k is the PSF, 2k+1 the OSF of couple k.
struct ProtectedAreaRecord {
    char name[30];         // "PSF 1", "OSF 1" ... in the language of the program
    std::int32_t kind;     // 1 PSF, 0 OSF
    std::int32_t plot;     // contour plot on the main graph, 0 when not drawn
    std::int32_t auxPlot;  // second plot while the field is defined, 0 when none
    std::int32_t color;    // 0xRRGGBB when its couple is the active one
    std::int32_t inactiveColor;
    std::uint8_t visible;  // 1 when shown on the graph
    std::int32_t area;     // contour-area handle of the contour module
    double startAngle;     // degrees
    double stopAngle;
    double segmentSize;
};
inline constexpr int kProtectedAreaCount = 14;

// The start and stop read-outs of the main graph and its drag-pan request: what the graph
// editing of the protective-field page writes, handed to it by the composition root.
class GraphReadOuts {
  public:
    // The four read-outs of the start or stop point of the main graph (metres). blankPolar
    // empties angle and radius, blankAll all four.
    virtual void setStartValues(double x, double y, int blankPolar, int blankAll) = 0;
    virtual void setStopValues(double x, double y, int blankPolar, int blankAll) = 0;
    // Drops a drag-pan request.
    virtual void resetSlideGraph() = 0;
    // Takes the drag-pan request up: true when one stood; it stands no more, and the cursor keeps
    // its colour until the define mode ends.
    virtual bool takeSlideRequest() = 0;

  protected:
    virtual ~GraphReadOuts() = default;
};

class MeasurePage : public GraphReadOuts {
  public:
    virtual ~MeasurePage() = default;
    // Takes the newest frame of the mailbox for drawing; false when there is none.
    virtual bool takeMeasurement() = 0;
    virtual void updateMeasureDisplay() = 0;
    virtual void deleteMeasureDisplay() = 0;
    virtual void updateMotionData() = 0;
    virtual void setSlideGraph() = 0;
    // True while a drag-pan is requested (F1 asks for one, the next click on the graph takes it).
    virtual bool slideRequested() const = 0;
    // On the library's receiving thread: hands a frame over, the newest one wins.
    virtual void postMeasurement(const ConPointRecord* points, std::uint32_t count,
                                 std::int32_t startIndex, std::int32_t stopIndex,
                                 std::int32_t resolution, const std::uint32_t* motionValues,
                                 std::uint32_t motionCount) = 0;
    // No frame of a stream that starts or ended may be drawn.
    virtual void forgetMeasurements() = 0;
    // The frame taken for drawing, whether it still waits to be drawn, and that it was drawn.
    virtual const vq4hmi::MeasurementFrame& measurementFrame() const = 0;
    virtual bool measurementWaiting() const = 0;
    virtual void measurementDrawn() = 0;
    // The plots of the drawn frame went with the graph.
    virtual void forgetMeasurePlots() = 0;
    // The picture behind the main graph (the "B" key); 0 shown, negative when unreadable.
    virtual int setGraphBackground(const char* path) = 0;
};

class ConfigurationPage {
  public:
    virtual ~ConfigurationPage() = default;
    virtual int initDll() = 0;
    virtual int doneDll() = 0;
    virtual int cfgDataValid() = 0;
    virtual unsigned char cfgDataChanged(int oldPanel, int newPanel, int quitting) = 0;
    virtual void showConfigDialog(int mode) = 0;
    virtual void assistDownload(int ask) = 0;
    virtual void scannerConfigRead() = 0;
    virtual void rereadAfterFailedStore() = 0;
    virtual void offerSaveBeforeReplace() = 0;
    virtual void offerSaveAfterLevelDrop() = 0;
    virtual void changeParam() = 0;
    virtual void formatParam() = 0;
    // The echo of one field; 1 accepted, 0 refused or closed, -1 no contour.
    virtual int showEchoPanel(unsigned short areaIndex) = 0;
    // Sends the protective fields of the configuration to the scanner, with their echoes.
    virtual void transferProtectedAreas() = 0;
    // The confirmation of a store (on the thread that stores): the scanner's echo shown, the
    // operator's answer given to the library.
    virtual void confirmEcho(short* flags) = 0;
};

class ProtectPage {
  public:
    virtual ~ProtectPage() = default;
    virtual void setToDefineMode(int mode) = 0;
    virtual int defineMode() = 0;
    virtual void disableWhileDefine() = 0;
    virtual void hideGivenContour(int areaIndex) = 0;
    virtual int drawRefcontContour(int contourHandle, double startAngle, double stopAngle,
                                   int pointStyle) = 0;
    virtual void initRefcontContour() = 0;
    // Ends a teach-in the scanner finished (stores and redraws the taught field).
    virtual void stopTeachIn() = 0;
    // Esc: ends a running definition and shows the active field again as its area holds it.
    virtual void escapeDefinition() = 0;
    // The area-selection popup while it is loaded, else 0.
    virtual int areaSelectPanel() const = 0;

    // ---- the protective fields between the configuration and the main graph
    // Reads field `index` (0..13) of the actual configuration into its display record and draws
    // it, in its colour when it belongs to the active couple, else in its inactive colour; a PSF
    // also with its reference contour. 1 drawn; else the configuration read's result (not 1) or
    // the drawing's negative code.
    virtual int showProtectedArea(int index) = 0;
    // Writes the contour of the field's record into the actual configuration, reads it back and
    // draws it in its active colour. The drawing's result (not negative), -1 not written, -2 not
    // read back, -3 not drawn.
    virtual int storeDefinedProtectedArea(int index) = 0;
    // After a whole new configuration: the minimum-distance sector, every field by its
    // visibility, the active couple on top, then the library's redraw request is cleared.
    // Nothing while the configuration is not valid.
    virtual void loadAndDisplaySFArea() = 0;

    // ---- the display records of the protective fields and the active couple. This page owns
    // them and alone writes them: the frame and the other pages read them here and change them
    // only through the operations below.
    // Record index (0 .. kProtectedAreaCount-1): 2k the PSF, 2k+1 the OSF of couple k.
    virtual const ProtectedAreaRecord& field(int index) const = 0;
    // The active field, its couple drawn in colour; null until the first selection and after a
    // scanner change.
    virtual const ProtectedAreaRecord* activeField() const = 0;
    virtual int activeFieldIndex() const = 0;
    // The couple the scanner reported last (from 0).
    virtual int lastScannerCouple() const = 0;

    // Makes every record anew: its name in the program's language, kind, colours, a contour
    // area of the contour module and that area's angles. Negative: the module's refusal.
    virtual int makeFieldRecords() = 0;
    // The field becomes the active one (the caller checks the index); nothing is drawn.
    virtual void selectActiveField(int index) = 0;
    // No field is active until the next selection (another scanner came).
    virtual void forgetActiveField() = 0;
    // Marks a field and its couple's partner shown or not; nothing is drawn.
    virtual void setCoupleVisible(int index, bool visible) = 0;
    // Marks every field not shown; the plots stay until the fields are drawn again.
    virtual void markAllFieldsHidden() = 0;
    // Draws the field's contour in the colour as its plot (the old one goes); 0 when drawn,
    // negative when the contour cannot be read.
    virtual int drawField(int index, int colour) = 0;
    // The couple the scanner reported, as the couple selection last followed it.
    virtual void setLastScannerCouple(int couple) = 0;
    // The scanner's couple is drawn anew at its next report (after a start or a page change).
    virtual void requestScannerCoupleRedraw() = 0;
    // True when the scanner's couple is to be shown: another one than the last, or a redraw was
    // asked for; the redraw counts as done from here.
    virtual bool takeScannerCouple(int couple) = 0;
};

class DiagnosisPage {
  public:
    virtual ~DiagnosisPage() = default;
    virtual int initDll() = 0;
    virtual int doneDll() = 0;
};

struct PageControllers {
    std::unique_ptr<MeasurePage> measure;
    std::unique_ptr<ConfigurationPage> configuration;
    std::unique_ptr<ProtectPage> protect;
    std::unique_ptr<DiagnosisPage> diagnosis;
};
