#pragma once
// The measure page: one object that owns what the page keeps of a pass, made by the composition
// root. The frame and the other pages know it only as MeasurePage (app/page_controllers.h); its
// commands and the main panel's timer callbacks reach it through the callback data they were
// registered with.

#include <cstdint>
#include <functional>
#include <span>

#include "app/command_table.h"
#include "app/frame_services.h"
#include "app/measurement_mailbox.h"
#include "app/page_controllers.h"
#include "library/library.h"

struct MeasurePageTestPeer;  // tests/hmi: the tests' way to the page's state

// The library areas the page uses, handed by the composition root. They are entries of the
// program's one table, so an entry a test replaced there reaches the page too.
struct MeasureLibrary {
    explicit MeasureLibrary(ProgramLibrary& all)
        : link(all.link), contour(all.contour), settings(all.settings), texts(all.texts) {}
    library::LinkStatus& link;
    library::Contour& contour;
    library::Settings& settings;
    library::Texts& texts;
};
// tests/hmi: the tests' way to the page's state

class MeasureController : public MeasurePage {
  public:
    // activeField answers the protective-field page's active field (null while none is): the
    // measurement is drawn only beside one. Its command rows run on it from here until it goes.
    MeasureController(const MeasureLibrary& library, const FrameServices& frame,
                      std::function<const ProtectedAreaRecord*()> activeField);
    ~MeasureController() override;
    MeasureController(const MeasureController&) = delete;
    MeasureController& operator=(const MeasureController&) = delete;

    // ---- MeasurePage
    bool takeMeasurement() override;
    void setSlideGraph() override;
    void resetSlideGraph() override;
    bool slideRequested() const override;
    bool takeSlideRequest() override;
    void postMeasurement(const ConPointRecord* points, std::uint32_t count, std::int32_t startIndex,
                         std::int32_t stopIndex, std::int32_t resolution,
                         const std::uint32_t* motionValues, std::uint32_t motionCount) override;
    void forgetMeasurements() override;
    const vq4hmi::MeasurementFrame& measurementFrame() const override;
    bool measurementWaiting() const override;
    void measurementDrawn() override;
    void forgetMeasurePlots() override;

    // ---- the live measurement on the main graph and the motion table, drawn from the mailbox
    // that the measurement callback fills (app/reading.h); the cursor read-outs, the drag-pan
    // request and the graph background (measure_display.cpp)

    // Takes the newest frame of the mailbox for drawing unless one waits to be drawn already;
    // false when there is none.
    bool hmiTakeMeasurement();
    // Draws the frame of the mailbox: one plot per run of equal flags, marked runs red.
    void updateMeasureDisplay() override;
    // Removes the drawn frame.
    void deleteMeasureDisplay() override;
    // Fills or hides the motion table and the motion state.
    void updateMotionData() override;

    // The four start or stop read-outs of the main panel for a point of the graph (metres).
    // blankPolar empties angle and radius, blankAll all four.
    void setStartValues(double x, double y, int blankPolar, int blankAll) override;
    void setStopValues(double x, double y, int blankPolar, int blankAll) override;

    // The drag-pan request: cursor 1 red while it stands, blue otherwise.
    void funcSetSlideGraph();
    void funcResetSlideGraph();

    // Draws the bitmap file stretched over the main graph; 0. The work entry a test put in its
    // place runs instead.
    int setGraphBackground(const char* path) override;

    // The measure timer's callback: draws the frame of the mailbox.
    int MeasureTimerCallback(int panel, int control, int event, void* callbackData, int eventData1,
                             int eventData2);
    // The timer callback as the panel layer calls it: the page, as MeasurePage, is its data
    // (registered by the composition root). Without it it does nothing.
    static int MeasureTimerCallbackOf(int panel, int control, int event, void* callbackData,
                                      int eventData1, int eventData2);

    // ---- the page's commands (measure_commands.cpp): rows whose handlers run on the page that
    // the table hands them as callback data (cmdBindRows).
    static std::span<const CommandRow> commandRows();
    // The handlers of the rows. Each asks its row's right again when it runs.
    int ShowProtectedAreaCallback(int panel, int control, int event, void* callbackData,
                                  int eventData1, int eventData2);
    // The 190-degree field option: toggles it, shows and stores what the library took
    // (measure_display.cpp).
    int SF190Callback(int panel, int control, int event, void* callbackData, int eventData1,
                      int eventData2);

    // The work the page's commands start once their checks passed: the seam through which tests
    // run the commands without that work. An empty entry (all start empty) is the page's own
    // function.
    struct Work {
        // the picture behind the graph, for the "B" key: setGraphBackground()
        std::function<int(const char* path)> setBackground;
    };

  private:
    friend struct MeasurePageTestPeer;

    // The page's own work behind setGraphBackground().
    int drawGraphBackground(const char* path);

    Work work_;
    MeasureLibrary lib_;
    const FrameServices& frame_;
    std::function<const ProtectedAreaRecord*()> activeField_;

    // Frames of the library's receiving thread, the newest one wins.
    vq4hmi::MeasurementMailbox measurement;
    // The frame taken from it for drawing, and 1 while it waits to be drawn (user-interface
    // thread only).
    vq4hmi::MeasurementFrame measure_frame;
    int measure = 0;
    // 1 from funcSetSlideGraph until funcResetSlideGraph or until the graph takes the request
    // up; this page alone writes it.
    int slide_graph_active = 0;
    // Plots of the drawn frame on the main graph.
    int measure_plot_handles[vq4hmi::kMeasureSlots] = {};
};
