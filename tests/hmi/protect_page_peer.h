/*
 * Gives tests read and write access to the live page through references, so a test sees what a
 * callback has just changed without fetching a new peer. Nothing is copied: writing through a peer
 * changes the controller itself. A peer is valid only as long as the controller it was built from.
 */
#pragma once
// The tests' way into the protective-field page of the running pass: the page itself, and its
// private state by the names the page gives it.

#include "app/frame_pages.h"
#include "app/program_session.h"
#include "pages/protect/protect_controller.h"

struct ProtectPageTestPeer {
    explicit ProtectPageTestPeer(ProtectController& p)
        : page(p),
          ProtectedAreaStruct(p.ProtectedAreaStruct),
          ActualProtectedAreaStruct(p.ActualProtectedAreaStruct),
          index_actual_protected_area(p.index_actual_protected_area),
          vq4_old_active_sf_pair(p.vq4_old_active_sf_pair),
          start_or_panel_change(p.start_or_panel_change),
          define_mode(p.define_mode),
          define_start_x(p.define_start_x),
          define_start_y(p.define_start_y),
          define_stop_x(p.define_stop_x),
          define_stop_y(p.define_stop_y),
          pa_x_array(p.pa_x_array),
          pa_y_array(p.pa_y_array),
          pa_counter(p.pa_counter),
          figure_started(p.figure_started),
          segment_started(p.segment_started),
          last_polygon_point(p.last_polygon_point),
          refcont_plot_handles(p.refcont_plot_handles),
          refcont_memory(p.refcont_memory),
          panelPaSelect(p.panelPaSelect),
          work(p.work_) {}

    ProtectController& page;
    // An unparenthesised decltype yields the member's declared type, so this reference follows a
    // change of type in the controller, whereas the plain int and double references below must
    // match exactly to compile.
    decltype(ProtectController::ProtectedAreaStruct)& ProtectedAreaStruct;
    decltype(ProtectController::ActualProtectedAreaStruct)& ActualProtectedAreaStruct;
    int& index_actual_protected_area;
    int& vq4_old_active_sf_pair;
    int& start_or_panel_change;
    int& define_mode;
    double& define_start_x;
    double& define_start_y;
    double& define_stop_x;
    double& define_stop_y;
    decltype(ProtectController::pa_x_array)& pa_x_array;
    decltype(ProtectController::pa_y_array)& pa_y_array;
    int& pa_counter;
    int& figure_started;
    decltype(ProtectController::segment_started)& segment_started;
    ConPointRecord& last_polygon_point;
    decltype(ProtectController::refcont_plot_handles)& refcont_plot_handles;
    decltype(ProtectController::refcont_memory)& refcont_memory;
    int& panelPaSelect;
    ProtectController::Work& work;
};

// The page the composition root made for the running pass.
inline ProtectController& protectPage() {
    // The cast is not checked at run time: it holds only while the protect entry really is a
    // ProtectController, and the dereference needs that entry to be set.
    return static_cast<ProtectController&>(*framePages().protect);
}

// Builds a new peer on each call, so it binds to the page current at that moment; a peer kept from
// an earlier pass would not follow.
inline ProtectPageTestPeer protectPeer() {
    return ProtectPageTestPeer(protectPage());
}
