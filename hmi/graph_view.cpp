// The main graph.

#include "graph_view.h"

#include "hmi_main.h"
#include "hmi_main_uir.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

vq4::plot::PlotWidget* hmiMainGraph() {
    if (panelMain == 0) return nullptr;
    return qobject_cast<vq4::plot::PlotWidget*>(uiGetCtrlWidget(panelMain, PANEL_MAIN_GRAPH));
}

void drawVq() {
    // not built yet
}

void funcInitRefcontContour() {
    // not built yet
}

#if HMI_HAVE_CMD_PROCESS
void measure_func(const ConPointRecord*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t,
                  const std::uint32_t*, std::uint32_t) {
    // not built yet
}
#endif
