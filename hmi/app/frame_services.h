#pragma once
// What a tab page uses of the program frame: the main panel, its graph and its tab pages, the
// field limits the scanner reports, and the frame's checks and drawing that the pages' commands
// call. The composition root hands it to each page, so a page reaches the frame's shared state
// only through it, never through the session of the pass.

#include <cstdint>

namespace vq4::plot {
class PlotWidget;
}

class FrameServices {
  public:
    // Handle of the main panel; 0 while none is loaded.
    virtual int mainPanel() const = 0;
    // The panels of the measure, configuration and protective-field tab pages (0 until the tab
    // control is built), and the tab page shown (0 when none).
    virtual int measureTab() const = 0;
    virtual int configurationTab() const = 0;
    virtual int protectTab() const = 0;
    virtual int activeTab() const = 0;
    // The field limits the scanner reports, millimetres: the smallest distance of any field (0
    // while unknown), the largest of a PSF and of an OSF.
    virtual std::uint16_t minFieldDistance() const = 0;
    virtual std::uint16_t maxPsfDistance() const = 0;
    virtual std::uint16_t maxOsfDistance() const = 0;
    // Reads the field limits again (before each definition mode).
    virtual void refreshFieldLimits() const = 0;

    // The plot widget of the main graph, null while no main panel is loaded.
    virtual vq4::plot::PlotWidget* mainGraph() const = 0;
    // Whether the graph shows its inverted colours (Options menu): the live line follows them.
    virtual bool graphColoursInverted() const = 0;
    // The checks of a command (hmiStartValidCommand, hmiConnectedOrWarn in app/hmi_commands.h):
    // true when it may go on, else the operator has been told why.
    virtual bool startValidCommand(int menuItem, int event) const = 0;
    virtual bool connectedOrWarn() const = 0;
    // After the configuration was replaced as a whole: the fields drawn as it now holds them.
    virtual void showFieldsOfNewConfiguration() const = 0;
    // The application title into title, asked on the long-call worker; empty on failure.
    virtual void readApplicationTitle(char* title, unsigned int length) const = 0;
    // While frames arrive: an enabled timer of the main panel has its tick put off (the
    // frame's wake-up stands in for it), and the status pass that falls due before the next
    // frame runs along with this one.
    virtual void putOffTimerTick(int ctrl) const = 0;
    virtual void statusPassWithFrame() const = 0;

  protected:
    ~FrameServices() = default;
};

// The frame's services, answered from the pass that runs when they are asked (a page is made
// before the main panel is loaded): what the composition root hands the pages.
const FrameServices& hmiFrameServices();
