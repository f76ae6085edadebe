#pragma once
// What one pass of the operator program sets up, in one object. A pass of hmiMain creates it and
// destroys it, so the start-up again after a port change begins from a fresh one; nothing of a
// pass lives anywhere else. State the program shares between its modules is a member under its
// own name; a module's private state is a slot of the session (state<T>()), made on first use
// and gone with the pass.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "app/measurement_mailbox.h"
#include "app/page_controllers.h"
#include "library/types.h"

// The measurement slots of one frame: a scan is 529 distances, the library's read-out wants room
// for one record more.
using vq4hmi::kMeasureSlots;

// A field is 529 distances; the library's read-out wants room for one record more.
inline constexpr int kFieldPoints = 529;
inline constexpr int kFieldRecords = 530;
// Corners of a polygon while a field is defined.
inline constexpr int kPolygonEntries = 529;

class ProgramSession {
  public:
    // Becomes the session of the running pass; the one it replaces comes back when it ends. Its
    // pages are those of the installed parts, or the given ones.
    ProgramSession();
    explicit ProgramSession(PageControllers pages);
    ~ProgramSession();
    ProgramSession(const ProgramSession&) = delete;
    ProgramSession& operator=(const ProgramSession&) = delete;

    // The session of the running pass, null between passes.
    static ProgramSession* current();
    // Runs f with the session of the running pass, which cannot end meanwhile; false between
    // passes. How the library's threads hand something over.
    template <class F>
    static bool withCurrent(F&& f) {
        std::lock_guard<std::mutex> lock(handoverMutex());
        ProgramSession* const pass = current();
        if (pass == nullptr) return false;
        f(*pass);
        return true;
    }

    // A module's own state of this pass, made on first use.
    template <class T>
    T& state() {
        std::lock_guard<std::mutex> lock(slots_mutex_);
        std::unique_ptr<SlotBase>& slot = slots_[std::type_index(typeid(T))];
        if (!slot) slot = std::make_unique<Slot<T>>();
        return static_cast<Slot<T>*>(slot.get())->value;
    }
    // Drops a module's state: its next use starts as a fresh pass would.
    template <class T>
    void forget() {
        std::lock_guard<std::mutex> lock(slots_mutex_);
        slots_.erase(std::type_index(typeid(T)));
    }

    // What stays here is shared: beside each field, who writes and who reads it. A page's own
    // state is kept by its controller (pages/*/..._controller.h), one module's own state in its
    // slot (state<T>()).

    // ---- program frame
    // The program's own directory; base of the configuration files, the error texts, the icons.
    // Frame: hmi_main sets it; language, hmi_panel_util read it.
    char application_path[4096] = "";
    // Handle of the main panel (panel 4 of "hmi_main.uir"); 0 while none is loaded. Frame, and
    // every page through its frame services (the panel all controls live on).
    int panelMain = 0;
    // Whether the main graph shows its inverted colours (Options menu). Frame: hmi_panel sets it
    // with the colours; the measure page reads it through its frame services with every frame.
    bool graphColoursInverted = false;
    // The tab control on the main panel and its four pages. Written by load_toolbar alone
    // (createEasyTab, which hmi_panel calls as it builds the main panel); read by the frame
    // (app_commands, cyclic, load_toolbar, command_table, authority, language) and, through their
    // frame services, by the measure and configuration pages, which ask which page is shown.
    int mainTabCtrl = 0;
    int handleMeasure = 0;
    int handleProtect = 0;
    int handleConfig = 0;
    int handleDiagnosis = 0;
    // 1 once the panels carry the texts of the language. Frame: language sets it, hmi_panel
    // reads it.
    unsigned char language_initialize = 0;
    // Left edge and width of the toolbar's last shown item. Frame: load_toolbar writes them,
    // hmi_panel lays out the icon strip by them.
    int toolbar_icon_left = 0;
    int toolbar_icon_width = 0;

    // ---- the protective fields and the active couple: the protective-field page owns their
    // display records (ProtectPage::field, activeField); the frame and the other pages read them
    // and change them only through its operations.

    // ---- status processing
    // The library's message window asked for. Frame: app_commands, hmi_chain, cyclic.
    int display_msg_request = 0;
    // Frame: cyclic follows the scroll bar, hmi_panel resets it.
    int main_hscroll_offset = 0;
    // Field limits the scanner reports. Written by cyclic alone (its status steps, and
    // hmiRefreshFieldLimits, which the protective-field page calls before each definition
    // mode); field_display, command_table and, through its frame services, the protective-field
    // page read them.
    std::uint16_t diag_min_sf_distance = 0;
    std::uint16_t diag_max_psf_distance = 4000;
    std::uint16_t diag_max_osf_distance = 15000;

  private:
    // The frame reaches the pages of the pass through framePages() (app/frame_pages.h); a page
    // reaches another only through what the composition root handed it.
    friend PageControllers& framePages();
    PageControllers pages;

    static std::mutex& handoverMutex();
    struct SlotBase {
        virtual ~SlotBase() = default;
    };
    template <class T>
    struct Slot : SlotBase {
        T value{};
    };
    std::mutex slots_mutex_;
    std::unordered_map<std::type_index, std::unique_ptr<SlotBase>> slots_;
    ProgramSession* previous_ = nullptr;
};

// The session of the running pass. Asking for it outside a pass is a fault of the caller.
ProgramSession& session();
