#pragma once
// The protective-field page: one object that owns what the page keeps of a pass, made by the
// composition root with the pages it works with. The frame and the other pages know it only as
// ProtectPage (app/page_controllers.h); its commands and its graph callback reach it through the
// callback data they were registered with.

#include <QPointF>
#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "app/command_table.h"
#include "app/frame_services.h"
#include "app/page_controllers.h"
#include "app/program_session.h"
#include "library/library.h"
#include "library/types.h"

// ---- define modes

// What the operator's cursor actions on the main graph mean at the moment.
enum DefineMode : int {
    DEFINE_MODE_NONE = 0,  // rubber-band zoom
    DEFINE_MODE_CIRCLE = 2,
    DEFINE_MODE_RECTANGLE = 3,
    DEFINE_MODE_POLYGON = 4,
    DEFINE_MODE_FADE_OUT = 5,
    DEFINE_MODE_SLIDE = 6,  // drag of the visible section
    DEFINE_MODE_CHANGE_POLYGON = 8,
    DEFINE_MODE_REFCONT = 9,
    DEFINE_MODE_NOREFCONT = 10,
    DEFINE_MODE_CHANGE_POLYGON_MULTI = 11,
};

// One remembered reference-contour stretch, stored at the index of its first point.
#pragma pack(push, 1)
struct RefcontRun {
    std::uint8_t flag;  // 64: a stretch starts here; 0: empty entry
    ConPointRecord first;
    ConPointRecord last;
};
#pragma pack(pop)
static_assert(sizeof(RefcontRun) == 35, "RefcontRun is 35 bytes packed");

struct ProtectPageTestPeer;  // tests/hmi: the tests' way to the page's state

// The library areas the page uses, handed by the composition root. They are entries of the
// program's one table, so an entry a test replaced there reaches the page too.
struct ProtectLibrary {
    explicit ProtectLibrary(ProgramLibrary& all)
        : link(all.link),
          configuration(all.configuration),
          contour(all.contour),
          authority(all.authority),
          dialogs(all.dialogs),
          texts(all.texts),
          settings(all.settings),
          system(all.system) {}
    library::LinkStatus& link;
    library::Configuration& configuration;
    library::Contour& contour;
    library::Authority& authority;
    library::Dialogs& dialogs;
    library::Texts& texts;
    library::Settings& settings;
    library::System& system;
};

class ProtectController : public ProtectPage {
  public:
    // The configuration page is where the page's fields go to the scanner; the read-outs are
    // where the graph editing shows its points. Its command rows run on it from here until it
    // goes.
    ProtectController(const ProtectLibrary& library, const FrameServices& frame,
                      ConfigurationPage& configuration, GraphReadOuts& readOuts);
    ~ProtectController() override;
    ProtectController(const ProtectController&) = delete;
    ProtectController& operator=(const ProtectController&) = delete;

    // ---- ProtectPage
    void setToDefineMode(int mode) override;
    int defineMode() override;
    void disableWhileDefine() override;
    void hideGivenContour(int areaIndex) override;
    int drawRefcontContour(int contourHandle, double startAngle, double stopAngle,
                           int pointStyle) override;
    void initRefcontContour() override;
    void stopTeachIn() override;
    void escapeDefinition() override;
    int areaSelectPanel() const override;
    const ProtectedAreaRecord& field(int index) const override;
    const ProtectedAreaRecord* activeField() const override;
    int activeFieldIndex() const override;
    int lastScannerCouple() const override;
    int makeFieldRecords() override;
    void selectActiveField(int index) override;
    void forgetActiveField() override;
    void setCoupleVisible(int index, bool visible) override;
    void markAllFieldsHidden() override;
    int drawField(int index, int colour) override;
    void setLastScannerCouple(int couple) override;
    void requestScannerCoupleRedraw() override;
    bool takeScannerCouple(int couple) override;
    int showProtectedArea(int index) override;
    int storeDefinedProtectedArea(int index) override;
    void loadAndDisplaySFArea() override;

    // ---- the page's commands (protect_commands.cpp): rows whose handlers run on the page that
    // the table hands them as callback data (cmdBindRows).
    static std::span<const CommandRow> commandRows();
    // The handlers of the rows. Each asks its row's right again when it runs.
    int OpenPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
    int SavePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                       int eventData2);
    int SelectProtectedAreaCallback(int panel, int control, int event, void* callbackData,
                                    int eventData1, int eventData2);
    int ChangedAreaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
    int PointsDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
    int CircleDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);
    int RectangleDefPaCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
    int PolygonDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
    int UndoPolylineCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
    // True when the connected scanner teaches fields in (range type 4): the teach-in button is
    // on the toolbar then.
    bool teachInScanner() const;
    int TeachDefPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
    int ChangePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
    int ChangeMultiPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                              int eventData2);
    int CutPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
    int CutSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
    int RefcontSegPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
    int NoRefcontSegPaCallback(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
    int DeletePaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
    int PrintPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
    int TransferPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                           int eventData2);
    int RingCallback(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
    int SelectPaCallback(int panel, int control, int event, void* callbackData, int eventData1,
                         int eventData2);
    int CmdPaOkCallback(int panel, int control, int event, void* callbackData, int eventData1,
                        int eventData2);
    int CmdPaCancelCallback(int panel, int control, int event, void* callbackData, int eventData1,
                            int eventData2);

    // ---- the main graph (graph_define.cpp)
    // Press, drag, release and right click go to the running define mode (circle, rectangle,
    // polygon, cut, reference segment); outside a definition they zoom and pan.
    int GraphCallback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);
    // The graph's callback as the panel layer calls it: the page, as ProtectPage, is its data
    // (registered by the composition root).
    static int GraphCallbackOf(int panel, int control, int event, void* callbackData,
                               int eventData1, int eventData2);
    // Ends a teach-in the scanner finished: gives the commands back and stores and redraws the
    // taught field, or says that the teach-in failed.
    void funcStopTeachIn();

    // ---- define modes, field plots and reference contour (def_pa.cpp)
    // last_polygon_point before the first point: radius 0, the active field's start angle less one
    // segment, so that the first point may lie on the start angle.
    void funcResetLastPolygonPoint();

    // Switches the define mode and prepares the window for it (status action, dimmed commands,
    // cursors, the field drawn with its points, undo item, hint line, read-outs). A value that is
    // no mode counts as DEFINE_MODE_NONE. The distance limits are refreshed on every switch.
    void funcSetToDefineMode(int mode);
    int funcGetDefineMode();
    // Dims the menu bar and the protected-area toolbar under a busy cursor.
    void funcDisableWhileDefine();
    // Deletes the temporary plots of a definition and the active field's two plots.
    void funcDeletePlots();
    void funcResetContourDefines();
    // Escape on the main panel: ends a running definition, drops its temporary plots and draws the
    // active field again as it is; nothing while no definition runs.
    void funcEscapeDefineMode();

    // Circle, rectangle and polygon (cursor dragged / released). The rectangle and polygon
    // followers give 0 or the negative code of a failed conversion.
    void funcChangeValueCircle();
    // False when the circle was refused as smaller than a field's smallest distance.
    bool funcDrawCircleContour();
    // A circle released without a drag: nothing is stored, and the hint says to drag it open.
    void funcRefuseUndraggedCircle();
    int funcChangeValueRectangle();
    void funcDrawRectangleContour();
    int funcChangeValuePolygon(ConPointRecord lastPoint);
    // 0 point added, 1 polygon complete, -1 released without a drag since the last point, other
    // negative codes a failed conversion.
    int funcDefinePolygonContour(ConPointRecord* lastPoint);
    void funcDrawPolygonContour();
    // Takes the last polygon point back; nothing while no point is set. Negative when the new last
    // point cannot be converted.
    int funcUndoPolygon(ConPointRecord* lastPoint);

    // The active field's contour from the finished shape of the mode, stored and redrawn: 0 or
    // more the store's result; -1 reset, -2 making the contour, -3 converting the polygon points
    // (also for a polygon of fewer than two points), -4 storing failed.
    int funcCalculatePa(int mode);
    void funcEditAreaChangedPolygon();
    void funcEditAreaChangedPolygonMulti();
    // The active field's default contour, stored: -1 not made, -2 not stored, else the store's.
    int funcDeleteProtectedArea();

    // Segments: start follows the cursor, end follows the cursor (0 or a conversion's negative
    // code), end fixed, applied (the library call's result; the store's negative code when the
    // field could not be stored, after which the field is drawn again from the configuration).
    void funcDefineFadeOutStart();
    int funcChangeFadeOutStop();
    void funcDefineFadeOutStop();
    int funcFadeOutSegment();
    void funcDefineRefcontStart();
    int funcChangeRefcontStop();
    void funcDefineRefcontStop();
    int funcRefcontSegment();
    void funcDefineNoRefcontStart();
    int funcChangeNoRefcontStop();
    void funcDefineNoRefcontStop();
    int funcNoRefcontSegment();

    // ---- field plots and reference contour ------------------------------------------------------

    // The fields between the configuration and the main graph (ProtectPage::showProtectedArea,
    // storeDefinedProtectedArea, loadAndDisplaySFArea).
    int funcShowProtectedArea(int index);
    int funcStoreDefinedProtectedArea(int index);
    void funcLoadAndDisplaySFArea();

    // Draws the field of the contour handle as one closed plot from the scanner along the contour
    // and back, replacing the plot whose handle stands at plotHandle. pointStyle 0: a line of width
    // 2; else connected square markers. 0, or the negative code of the failed read-out.
    int funcDrawGivenContour(int contourHandle, int* plotHandle, int colour, double startAngle,
                             double stopAngle, int pointStyle);
    // Removes the contour plot of the field (its reference-contour plots stay).
    void funcHideGivenContour(int areaIndex);
    // Draws every unbroken reference-contour stretch of the field in blue, after removing the
    // stretches drawn before. 0, or the negative code of the failed read-out (old plots stay).
    int funcDrawRefcontContour(int contourHandle, double startAngle, double stopAngle,
                               int pointStyle);
    // Forgets the stretch plots without deleting anything (main-panel set-up).
    void funcInitRefcontContour();
    void deleteRefcontContour();
    // Remembers the stretches of the contour as the memory of areaIndex. 0 or negative.
    int funcMemorizeRefcontFlags(int contourHandle, double startAngle, double stopAngle,
                                 int areaIndex);
    // Marks the remembered angular ranges of areaIndex as reference contour again. Always 0.
    int funcSupplyRefcontFlags(int contourHandle, int areaIndex);

    // ---- area files and contour dialogs (def_pa_files.cpp) --------------------------------------

    // The commands on the active field. Those that change it ask the right "CHANGE_PSF" again and
    // only beep when it is refused; every change is stored into the configuration and redrawn, and
    // a store the configuration refuses reads the field back from it. 0 or more when done or
    // nothing was to do, negative after a failure (its message shown).
    // Loads the active field from an area file ("LAST_AREA_PATH" remembers the directory).
    int funcLoadProtectedAreaFromFile();
    // Writes the active field to an area file.
    int funcStoreProtectedAreaToFile();
    // Replaces the active field by a rectangle from the define dialog of the library.
    int funcCallDefineContourDialog();
    // Cuts the active field back in the cut dialog of the library.
    int funcCallCutContourDialog();
    // After a question: the active field gets its default contour (a PSF keeps its reference
    // contour).
    int funcDeleteContour();
    // The print preview of the protective fields, opened on the active field.
    int funcShowPrintPADialog();

    // The work the page's file and dialog commands and its Esc start once their checks passed:
    // the seam through which tests run the commands without that work. An empty entry (all
    // start empty) is the page's own function.
    struct Work {
        std::function<int()> loadAreaFromFile;
        std::function<int()> storeAreaToFile;
        std::function<int()> defineContourDialog;
        std::function<int()> cutContourDialog;
        std::function<int()> deleteContour;
        std::function<int()> printAreaDialog;
        std::function<void()> escapeDefinition;
    };

  private:
    friend struct ProtectPageTestPeer;

    ProtectLibrary lib_;
    const FrameServices& frame_;
    Work work_;

    // def_pa.cpp
    bool activePsf();
    double maxDistance();
    int rubberColour();
    int snapLimit();
    QPointF readCursor(bool snap);
    int limitToMaximum(QPointF& p);
    int segmentSize(double& size);
    void showStart(QPointF p);
    void showStop(QPointF p);
    void blankReadOuts();
    int plotPolyline(int count, int colour);
    void plotPolygonAsField();
    void memorise(int index);
    void drawWithMarkers();
    void enterNone();
    void enterDefinition(int mode);
    void reportCalculation(int rc);
    void circleFromCursor(double& w, double& h);
    void setRectangle(double w, double h);
    void appendOnly(QPointF p);
    QPointF lastEntry();
    void refuseSmallCircle(double least);
    int polygonRecords(const ProtectedAreaRecord& a,
                       std::array<ConPointRecord, kFieldRecords>& records, std::uint32_t& count);
    void supply(int index);
    void completePolygonChange(int mode);
    struct SegmentKind;
    static const SegmentKind& segmentKind(int mode);
    void segmentStart(const SegmentKind& kind);
    int segmentFollow(const SegmentKind& kind);
    void segmentFix();
    int segmentApply(const SegmentKind& kind);
    // def_pa_files.cpp
    ProtectedAreaRecord* editedField();
    int storeActiveField(const char* messageId);
    // graph_define.cpp
    struct SegmentSteps;
    static const SegmentSteps* segmentSteps(int mode);
    void completePolygon(int mode);
    void endDefinition();
    void failPolygon();
    void failSegment(const SegmentSteps& steps);
    bool mayStoreDefinition();
    void graphReleased(int mode);
    void graphMoved(int mode);
    void graphPressed(int mode);
    void graphRightClick(int mode);
    // protect_commands.cpp
    void discardSelectionPopup();
    bool startDefinition(int menuItem);
    void startRefcontDefinition(int menuItem, int mode);

    // The configuration page, which sends the fields to the scanner.
    ConfigurationPage* configuration = nullptr;
    // The graph's start and stop read-outs and its drag-pan request.
    GraphReadOuts* readOuts = nullptr;

    // ---- the display records of the protective fields and the active couple. Written by this
    // page alone; the frame and the other pages read them through ProtectPage.
    ProtectedAreaRecord ProtectedAreaStruct[kProtectedAreaCount] = {};
    ProtectedAreaRecord* ActualProtectedAreaStruct = nullptr;  // null until the first selection
    int index_actual_protected_area = 0;
    // The couple the scanner reported last.
    int vq4_old_active_sf_pair = 0;
    // 0 has the scanner's couple drawn anew at its next report (after a start or a page change).
    int start_or_panel_change = 0;

    // ---- definition of a protective field: the mode, its figure and its temporary plots
    int define_mode = 0;  // DEFINE_MODE_NONE
    double define_start_x = 0.0;
    double define_start_y = 0.0;
    double define_stop_x = 0.0;
    double define_stop_y = 0.0;
    double pa_x_array[kPolygonEntries] = {};
    double pa_y_array[kPolygonEntries] = {};
    int pa_counter = 0;
    int figure_started = 0;
    // Where the left button went down on the graph: the cursor's jump there is no drag.
    double define_press_x = 0.0;
    double define_press_y = 0.0;
    std::uint8_t segment_started[4] = {};
    ConPointRecord last_polygon_point = {};
    int rubber_band_handle = 0;
    int polyline_handle = 0;
    int fade_out_guide_handle = 0;
    int refcont_guide_handle = 0;
    int norefcont_guide_handle = 0;
    double polygon_rubber_x = 0.0;
    double polygon_rubber_y = 0.0;
    // Plot handles of the reference-contour stretches on the main graph (one field at a time).
    int refcont_plot_handles[kFieldRecords] = {};
    RefcontRun refcont_memory[kProtectedAreaCount][kFieldPoints] = {};
    // The area-selection popup while it is loaded.
    int panelPaSelect = 0;
};
