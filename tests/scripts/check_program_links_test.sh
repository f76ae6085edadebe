#!/usr/bin/env bash
# Runs scripts/check-program-links.sh on small build trees whose object files the test compiles
# for itself, in a temporary folder of its own, and checks its verdict and what it names.
# Usage: check_program_links_test.sh <path of check-program-links.sh> <C++ compiler>
set -uo pipefail
check=${1:?path of check-program-links.sh}
cxx=${2:?C++ compiler}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_program_links.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "${BASH_SOURCE[0]%/*}/check_fixtures.sh"

# Where the build puts the objects of each part: the program (frame, pages, library facade and
# the composition root), main, the panel layer and the plot.
lib=hmi/CMakeFiles/vq4_hmi_lib.dir
main=hmi/CMakeFiles/vq4_hmi.dir
ui=hmi/ui/CMakeFiles/vq4_hmi_ui.dir
plot=plot/CMakeFiles/vq4_plot.dir

# program <tree>: a small program whose every part uses only what lies beneath it; an inline
# function of a frame header is compiled into the frame and a page alike.
program() {
    local tree=$1 model=.program
    # Compiled once, copied for each tree.
    if [[ ! -d $work/$model ]]; then
        object "$model" "$ui/ui_panel.cpp.o" 'int uiShow(int panel) { return panel; }'
        object "$model" "$plot/plot_widget.cpp.o" 'int plotDraw() { return 2; }'
        object "$model" "$lib/library/library.cpp.o" 'int libConnect() { return 1; }'
        object "$model" "$lib/app/hmi_main.cpp.o" 'int uiShow(int); int libConnect(); int plotDraw();
inline int twice(int v) { return 2 * v; }
int hmiMain() { return twice(uiShow(libConnect()) + plotDraw()); }'
        object "$model" "$lib/pages/measure/measure_display.cpp.o" 'int uiShow(int); int hmiMain();
inline int twice(int v) { return 2 * v; }
int measureDraw() { return twice(uiShow(3)); }'
        object "$model" "$lib/pages/protect/def_pa.cpp.o" 'int libConnect();
int protectDefine() { return libConnect(); }'
        object "$model" "$lib/program_pages.cpp.o" 'int measureDraw(); int protectDefine(); int uiShow(int);
int programParts() { return measureDraw() + protectDefine() + uiShow(0); }'
        object "$model" "$main/app/hmi_entry.cpp.o" 'int programParts(); int hmiMain();
int main() { return programParts() + hmiMain(); }'
    fi
    cp -R "$work/$model" "$work/$tree"
}

# expect <tree> <exit status> [text the output must hold]
expect() {
    local tree=$1 want=$2 text=${3:-} out rc
    last_out=$(exec "$check" "$work/$tree" 2>&1)
    last_rc=$?
    judge "$tree" "$want" "$text" "$last_out" "$last_rc"
}
# also <tree> <exit status> <text>: what the last run of the check on the tree must hold too.
also() { judge "$1" "$2" "$3" "$last_out" "$last_rc"; }

program clean
expect clean 0 "8 object files in 8 parts, no part uses a symbol of one above it or of another page"

# A page calls another page's function through a declaration of its own: no include shows it.
program page_to_page
object page_to_page "$lib/pages/protect/def_pa.cpp.o" 'int measureDraw();
int protectDefine() { return measureDraw(); }'
expect page_to_page 1 "page protect (pages/protect/def_pa.cpp.o) uses measureDraw() of page measure (pages/measure/measure_display.cpp.o)"

# The frame calls what the composition root defines, through a declaration in its own header.
program frame_to_root
object frame_to_root "$lib/app/command_table.cpp.o" 'void cmdRegisterProgramCommands();
void cmdRows() { cmdRegisterProgramCommands(); }'
object frame_to_root "$lib/program_pages.cpp.o" 'int measureDraw(); int protectDefine();
void cmdRegisterProgramCommands() {}
int programParts() { return measureDraw() + protectDefine(); }'
expect frame_to_root 1 "app (app/command_table.cpp.o) uses cmdRegisterProgramCommands() of the composition root (program_pages.cpp.o)"

# The frame calls into a page, and the ground floor into the parts above it or beside it.
program upwards
object upwards "$lib/app/cyclic.cpp.o" 'int protectDefine(); int cyclic() { return protectDefine(); }'
object upwards "$ui/ui_tab.cpp.o" 'int hmiMain(); int uiTab() { return hmiMain(); }'
object upwards "$lib/library/dialogs.cpp.o" 'int uiShow(int); int libDialog() { return uiShow(1); }'
object upwards "$plot/plot_scene.cpp.o" 'int protectDefine(); int plotScene() { return protectDefine(); }'
expect upwards 1 "app (app/cyclic.cpp.o) uses protectDefine() of page protect (pages/protect/def_pa.cpp.o)"
also upwards 1 "ui (ui_tab.cpp.o) uses hmiMain() of app (app/hmi_main.cpp.o)"
also upwards 1 "library (library/dialogs.cpp.o) uses uiShow(int) of ui (ui_panel.cpp.o)"
also upwards 1 "plot (plot_scene.cpp.o) uses protectDefine() of page protect (pages/protect/def_pa.cpp.o)"
also upwards 1 "4 uses against the layers: FAILED"

# The panel layer's table of callbacks by name reaches any handler without a link between the
# parts: a page looking up, binding or registering a handler by name is refused; the frame binds
# its panels' controls by name and the composition root registers the pages' handlers.
program by_name
object by_name "$ui/ui_runtime.cpp.o" 'typedef int (*Fn)(int);
Fn uiFindCallback(const char*) { return nullptr; }
int uiRegisterCallback(const char*, Fn) { return 0; }
void* uiCallbackDataOf(const char*, void* data) { return data; }'
object by_name "$ui/ui_panel.cpp.o" 'int uiShow(int panel) { return panel; }
int uiInstallCtrlCallbackByName(int, int, const char*, void*) { return 0; }'
object by_name "$lib/app/panel_builders.cpp.o" 'int uiInstallCtrlCallbackByName(int, int, const char*, void*);
int buildMain() { return uiInstallCtrlCallbackByName(1, 2, "GraphCallback", nullptr); }'
object by_name "$lib/program_pages.cpp.o" 'int measureDraw(); int protectDefine(); int uiShow(int);
typedef int (*Fn)(int); int uiRegisterCallback(const char*, Fn); int graph(int);
int programParts() { return measureDraw() + protectDefine() + uiShow(0) + uiRegisterCallback("GraphCallback", graph); }'
object by_name "$lib/pages/protect/graph_define.cpp.o" 'int graph(int event) { return event; }'
object by_name "$lib/pages/measure/measure_display.cpp.o" 'typedef int (*Fn)(int); Fn uiFindCallback(const char*);
int uiShow(int);
int measureDraw() { return uiFindCallback("GraphCallback")(uiShow(3)); }'
object by_name "$lib/pages/protect/def_pa.cpp.o" 'int uiInstallCtrlCallbackByName(int, int, const char*, void*);
int protectDefine() { return uiInstallCtrlCallbackByName(4, 5, "MeasureTimerCallback", nullptr); }'
object by_name "$lib/pages/diagnosis/diagnosis.cpp.o" 'typedef int (*Fn)(int); int uiRegisterCallback(const char*, Fn);
int diagnosisShow(int e) { return uiRegisterCallback("GraphCallback", [](int v) { return v; }) + e; }'
# The object a page's handler was registered with is that page: another page taking it is refused.
object by_name "$lib/pages/configuration/vq_config.cpp.o" 'void* uiCallbackDataOf(const char*, void*);
void* protectPage() { return uiCallbackDataOf("GraphCallback", nullptr); }'
expect by_name 1 "page measure (pages/measure/measure_display.cpp.o) uses uiFindCallback(char const*): a handler by its name, which only the frame and the composition root bind"
also by_name 1 "page configuration (pages/configuration/vq_config.cpp.o) uses uiCallbackDataOf(char const*, void*): a handler by its name"
also by_name 1 "page protect (pages/protect/def_pa.cpp.o) uses uiInstallCtrlCallbackByName(int, int, char const*, void*): a handler by its name"
also by_name 1 "page diagnosis (pages/diagnosis/diagnosis.cpp.o) uses uiRegisterCallback(char const*, int (*)(int)): a handler by its name"
also by_name 1 "4 uses against the layers: FAILED"

# The command table and a control's installed callback reach any page's handler by its number:
# a page that takes another command's row out of the table and runs its handler, or fires another
# page's control callback, is refused; the frame runs rows and fires callbacks.
program by_table
object by_table "$ui/ui_ctrl.cpp.o" 'int uiShow(int panel) { return panel; }
int uiCallCtrlCallback(int, int, int, int, int) { return 0; }'
object by_table "$lib/app/command_table.cpp.o" 'int uiShow(int);
struct Row { int id; int (*handler)(int); }; Row kRow{1, nullptr};
const Row* cmdFind(int id) { return id == kRow.id ? &kRow : nullptr; }
int runRow(int id) { return cmdFind(id)->handler(uiShow(id)); }'
object by_table "$lib/app/panel_builders.cpp.o" 'int uiCallCtrlCallback(int, int, int, int, int);
int graphPressed() { return uiCallCtrlCallback(1, 2, 3, 0, 0); }'
object by_table "$lib/pages/protect/def_pa.cpp.o" 'struct Row { int id; int (*handler)(int); };
const Row* cmdFind(int id);
int protectDefine() { return cmdFind(60)->handler(0); }'
object by_table "$lib/pages/measure/measure_display.cpp.o" 'int uiCallCtrlCallback(int, int, int, int, int);
int measureDraw() { return uiCallCtrlCallback(6, 16, 1, 0, 0); }'
# The owner a page's rows run on is that page: another page taking it out of the table is refused.
object by_table "$lib/pages/diagnosis/diagnosis.cpp.o" 'struct Row; void* cmdOwnerOf(const Row&);
void* protectPage(const Row& row) { return cmdOwnerOf(row); }'
expect by_table 1 "page protect (pages/protect/def_pa.cpp.o) uses cmdFind(int): a handler out of a table, which only the frame runs"
also by_table 1 "page diagnosis (pages/diagnosis/diagnosis.cpp.o) uses cmdOwnerOf(Row const&): a handler out of a table"
also by_table 1 "page measure (pages/measure/measure_display.cpp.o) uses uiCallCtrlCallback(int, int, int, int, int): a handler out of a table"
also by_table 1 "3 uses against the layers: FAILED"

# The pages of the pass are the frame's and the composition root's way to them: a page that asks
# for them (a declaration of its own of what the session keeps private) reaches any other page.
program by_pass
object by_pass "$lib/app/program_session.cpp.o" 'struct Pages { int measure; }; Pages kPages{3};
Pages& framePages() { return kPages; }'
object by_pass "$lib/app/cyclic.cpp.o" 'struct Pages { int measure; }; Pages& framePages();
int cyclicPass() { return framePages().measure; }'
object by_pass "$lib/program_pages.cpp.o" 'struct Pages { int measure; }; Pages& framePages();
int measureDraw(); int protectDefine(); int uiShow(int);
int programParts() { return measureDraw() + protectDefine() + uiShow(framePages().measure); }'
object by_pass "$lib/pages/protect/def_pa.cpp.o" 'struct Pages { int measure; }; Pages& framePages();
int protectDefine() { return framePages().measure; }'
expect by_pass 1 "page protect (pages/protect/def_pa.cpp.o) uses framePages(): the pages of the pass, which only the frame and the composition root reach"
also by_pass 1 "1 uses against the layers: FAILED"

# A page is handed the library areas it uses by the composition root; the library table as a
# whole (which any page could reach through a declaration of its own) is for the frame and the root.
program whole_library
object whole_library "$lib/library/library.cpp.o" 'struct Lib { int link; }; Lib kLib{1};
Lib& hmiLibrary() { return kLib; } int libConnect() { return 1; }'
object whole_library "$lib/pages/protect/def_pa.cpp.o" 'struct Lib { int link; }; Lib& hmiLibrary();
int protectDefine() { return hmiLibrary().link; }'
expect whole_library 1 "page protect (pages/protect/def_pa.cpp.o) uses hmiLibrary(): the library table as a whole; a page uses the areas the composition root handed it"
also whole_library 1 "1 uses against the layers: FAILED"

# The frame's shared state reaches a page through the services the composition root handed it,
# never through the session of the pass.
program by_session
object by_session "$lib/app/program_session.cpp.o" 'struct Pass { int panelMain; }; Pass kPass{4};
Pass& session() { return kPass; }'
object by_session "$lib/pages/measure/measure_display.cpp.o" 'struct Pass { int panelMain; }; Pass& session();
int uiShow(int); int measureDraw() { return uiShow(session().panelMain); }'
expect by_session 1 "page measure (pages/measure/measure_display.cpp.o) uses session(): the session of the pass; a page reaches the frame through the services the composition root handed it"
also by_session 1 "1 uses against the layers: FAILED"

# A check or a drawing of the frame that the pages' commands call comes through those services too.
program frame_function
object frame_function "$lib/app/hmi_commands.cpp.o" 'bool hmiConnectedOrWarn() { return true; }'
object frame_function "$lib/pages/diagnosis/diagnosis_commands.cpp.o" 'bool hmiConnectedOrWarn();
int libConnect(); int resetScanner() { return hmiConnectedOrWarn() ? libConnect() : 0; }'
expect frame_function 1 "page diagnosis (pages/diagnosis/diagnosis_commands.cpp.o) uses hmiConnectedOrWarn(): a service of the frame, which a page asks of the services the composition root handed it"
also frame_function 1 "1 uses against the layers: FAILED"

# So does the main graph the measure page draws on.
program frame_graph
object frame_graph "$lib/app/graph_view.cpp.o" 'struct Graph { int plots; }; Graph kGraph{0};
Graph* hmiMainGraph() { return &kGraph; }'
object frame_graph "$lib/pages/measure/measure_display.cpp.o" 'struct Graph { int plots; }; Graph* hmiMainGraph();
int measureDraw() { return hmiMainGraph()->plots; }'
expect frame_graph 1 "page measure (pages/measure/measure_display.cpp.o) uses hmiMainGraph(): a service of the frame, which a page asks of the services the composition root handed it"
also frame_graph 1 "1 uses against the layers: FAILED"

# Objects that use each other are one piece, within the frame too: the end of the program closing
# the windows through the main loop's function, which calls the end of the program.
program circle
object circle "$lib/app/program_exit.cpp.o" 'int closeWindows(); int exitProgram() { return closeWindows(); }'
object circle "$lib/app/hmi_main.cpp.o" 'int uiShow(int); int libConnect(); int plotDraw(); int exitProgram();
int closeWindows() { return 0; }
int hmiMain() { return uiShow(libConnect()) + plotDraw() + exitProgram(); }'
expect circle 1 "link circle of 2 objects: app/hmi_main.cpp.o, app/program_exit.cpp.o"
also circle 1 "1 uses against the layers: FAILED"

# An object of a folder that no layer names cannot pass unseen.
program stray
object stray "$lib/tools/helper.cpp.o" 'int helper() { return 0; }'
expect stray 1 "tools/helper.cpp.o: no layer for this folder"

mkdir -p "$work/empty"
expect empty 2 "no object files"

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
