#pragma once
// What the protective-field page keeps of a pass. Its controller owns it; the page's own modules
// and its tests reach it here.

#include <cstdint>

#include "app/page_controllers.h"
#include "app/program_session.h"
#include "library/types.h"

// One remembered reference-contour stretch, stored at the index of its first point.
#pragma pack(push, 1)
struct RefcontRun {
    std::uint8_t flag;  // 64: a stretch starts here; 0: empty entry
    ConPointRecord first;
    ConPointRecord last;
};
#pragma pack(pop)
static_assert(sizeof(RefcontRun) == 35, "RefcontRun is 35 bytes packed");

struct ProtectPageState {
    // The configuration page, which sends the fields to the scanner; handed to the controller
    // when the program is put together.
    ConfigurationPage* configuration = nullptr;

    // ---- the display records of the protective fields and the active couple. Written by this
    // page alone (def_pa, def_pa_files, protect_commands; for the frame's field_display, cyclic
    // and hmi_panel and for vq_config the controller's operations of ProtectPage); the frame
    // (also hmi_chain, load_toolbar, command_table), the configuration page (vq_config) and the
    // measure page (the active couple's angles) read them through ProtectPage::field,
    // activeField and activeFieldIndex.
    ProtectedAreaRecord ProtectedAreaStruct[kProtectedAreaCount] = {};
    ProtectedAreaRecord* ActualProtectedAreaStruct = nullptr;  // null until the first selection
    int index_actual_protected_area = 0;
    // The couple the scanner reported last. Written by this page alone (protect_commands, and
    // for field_display through setLastScannerCouple); field_display reads it.
    int vq4_old_active_sf_pair = 0;
    // 0 has the scanner's couple drawn anew at its next report (after a start or a page
    // change). Written by this page alone (for cyclic and hmi_panel through
    // requestScannerCoupleRedraw, for field_display through takeScannerCouple, which reads it).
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

// The state of the running pass's protective-field page: for the page's own modules and its
// tests.
ProtectPageState& protectPageState();
