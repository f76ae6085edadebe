#pragma once
// The tab pages as the program frame and the other pages reach them: each page puts a
// controller into the pass's session (ProgramSession), so nothing outside a page includes it.

#include <cstdint>
#include <memory>

#include "app/measurement_mailbox.h"

class MeasurePage {
  public:
    virtual ~MeasurePage() = default;
    // Takes the newest frame of the mailbox for drawing; false when there is none.
    virtual bool takeMeasurement() = 0;
    virtual void updateMeasureDisplay() = 0;
    virtual void deleteMeasureDisplay() = 0;
    virtual void updateMotionData() = 0;
    // The four read-outs of the start or stop point of the main graph (metres).
    virtual void setStartValues(double x, double y, int blankPolar, int blankAll) = 0;
    virtual void setStopValues(double x, double y, int blankPolar, int blankAll) = 0;
    virtual void setSlideGraph() = 0;
    virtual void resetSlideGraph() = 0;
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
    virtual void loadAndDisplaySFArea() = 0;
    virtual int showProtectedArea(int index) = 0;
    virtual int storeDefinedProtectedArea(int index) = 0;
    virtual void changeParam() = 0;
    virtual void formatParam() = 0;
    // The echo of one field; 1 accepted, 0 refused or closed, -1 no contour.
    virtual int showEchoPanel(unsigned short areaIndex) = 0;
};

class ProtectPage {
  public:
    virtual ~ProtectPage() = default;
    virtual void setToDefineMode(int mode) = 0;
    virtual int defineMode() = 0;
    virtual void disableWhileDefine() = 0;
    virtual int drawGivenContour(int contourHandle, int* plotHandle, int colour, double startAngle,
                                 double stopAngle, int pointStyle) = 0;
    virtual void hideGivenContour(int areaIndex) = 0;
    virtual int drawRefcontContour(int contourHandle, double startAngle, double stopAngle,
                                   int pointStyle) = 0;
    virtual void initRefcontContour() = 0;
    // Ends a teach-in the scanner finished (stores and redraws the taught field).
    virtual void stopTeachIn() = 0;
    // The area-selection popup while it is loaded, else 0.
    virtual int areaSelectPanel() const = 0;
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
