// Language texts of the operator program.

#include "app/language.h"

#include <QString>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/command_table.h"
#include "app/frame_pages.h"
#include "app/hmi_echo_uir.h"
#include "app/hmi_main_uir.h"
#include "app/hmi_panel_util.h"
#include "app/hmi_seams.h"
#include "app/program_session.h"
#include "library/library.h"
#include "plot/plot_widget.h"
#include "ui/ui.h"

namespace {

// Section of the main panel's tab labels, captions, field labels, hints and motion table columns,
// and also the name its headline is looked up by.
constexpr const char* kMainPanel = "MAIN_PANEL";

// Copies at most size - 1 characters; true when the whole text fitted. Mirrors the rule of the
// message fetch: a text of size - 1 characters or more counts as cut.
bool copyText(const char* source, char* buffer, int size) {
    // The size must be at least 1, as size - 1 becomes the byte count and the place of the
    // terminator; callers rule out zero and negative sizes first.
    const size_t length = std::strlen(source);
    // With size 200, a text of 198 characters fits, while one of 199 is reported as cut although
    // all its characters are copied. With size 1 even an empty text counts as cut.
    if (length >= static_cast<size_t>(size - 1)) {
        std::memcpy(buffer, source, static_cast<size_t>(size - 1));
        buffer[size - 1] = 0;
        return false;
    }
    // The extra byte takes the terminator along.
    std::memcpy(buffer, source, length + 1);
    return true;
}

// Reports missing texts of a window the way every window of this module does: the message of
// the identifier as a plain box, or the fixed English fallback when that cannot be read either.
void reportMissing(const char* messageId, const char* fallbackTitle, const char* fallbackText) {
    std::string title;
    std::string text;
    const char* description = hmiLibrary().texts.descriptionFromID("MESSAGE_MAINPANEL", messageId);
    if (description != nullptr) title = description;
    const char* body = hmiLibrary().texts.textFromID("MESSAGE_MAINPANEL", messageId);
    if (body != nullptr) text = body;
    // When either half is missing both are replaced, so a translated title never stands over the
    // fixed English text or the other way round.
    if (description == nullptr || body == nullptr) {
        title = fallbackTitle;
        text = fallbackText;
    }
    uiMessagePopup(title.c_str(), text.c_str());
}

// Applies the text of (section, id) with `apply`; counts a look-up that gives nothing.
template <class Apply>
void applyText(const char* section, const char* id, int* missing, Apply apply) {
    // A missing text leaves the control as it was and is only counted, so that the caller can
    // raise one message for the whole window instead of one per text. An empty text is no miss: it
    // is applied.
    const char* text = hmiLibrary().texts.textFromID(section, id);
    if (text == nullptr) {
        ++*missing;
        return;
    }
    apply(text);
}

void setCaption(int panel, int ctrl, const char* text) {
    // The text has to be set before the fit, because the width is taken from the label's size hint
    // for the text it then holds.
    uiSetCtrlVal(panel, ctrl, text);
    hmiFitCaption(panel, ctrl);
}

// The language's decimal separator; the point when the language file names none.
char decimalSeparator() {
    // Looked up afresh on each call, so numbers formatted after a change of language follow it at
    // once.
    const char* text = hmiLibrary().texts.textFromID("LANGUAGE_DIALOG", "decimal_separator");
    // Only a text of exactly one character is taken: "," gives the comma, while an empty or longer
    // entry gives the point. Testing the first character before the second keeps the read inside
    // an empty text.
    return text != nullptr && text[0] != 0 && text[1] == 0 ? text[0] : '.';
}

// A graph's tick labels are only read, never typed back: they take the language's decimal
// separator.
void applyDecimalSeparator(int panel, int ctrl) {
    // The cast gives null for a missing control as well as for one that is not a plot, and both
    // are passed over silently.
    auto* graph = dynamic_cast<vq4::plot::PlotWidget*>(uiGetCtrlWidget(panel, ctrl));
    if (graph == nullptr) return;
    graph->setDecimalSeparator(QChar::fromLatin1(decimalSeparator()));
}

}  // namespace

// QString::number writes a point whatever the system's locale and puts no group separators in, so
// the replacement can only meet the decimal point. With a comma language, 12.34 at one decimal
// becomes "12.3" and then "12,3".
std::string hmiShownNumber(double value, int decimals) {
    std::string text = QString::number(value, 'f', decimals).toStdString();
    std::replace(text.begin(), text.end(), '.', decimalSeparator());
    return text;
}

// The sign between the coordinates changes with the decimal separator, so that a comma never has
// both roles: 1.5 and 2 at one decimal read "(1,5; 2,0)" with the comma and "(1.5, 2.0)" with the
// point.
std::string hmiShownPoint(double x, double y, int decimals) {
    const char* between = decimalSeparator() == ',' ? "; " : ", ";
    return "(" + hmiShownNumber(x, decimals) + between + hmiShownNumber(y, decimals) + ")";
}

// Tries the description of the button first, then its text, and falls back to the identifier
// itself, so a button always gets some caption and callers have no miss to count. The identifier
// must not be null, since it is the last resort.
std::string funcGetButtonCaption(const char* buttonId) {
    const char* description = hmiLibrary().texts.descriptionFromID("BUTTONS", buttonId);
    if (description != nullptr && *description != 0) return description;
    const char* text = hmiLibrary().texts.textFromID("BUTTONS", buttonId);
    return text != nullptr ? text : buttonId;
}

// Renames the entries of the existing menu bar from the shared entry table, whose names serve as
// text identifiers, then decides which manuals Help shows. It can run again after a change of
// language.
void funcInitLanguageMenu() {
    const int bar = uiGetPanelMenuBar(session().panelMain);
    int count = 0;
    const HmiMenuEntry* entries = hmiMainMenuEntries(&count);
    int missing = 0;
    for (int i = 0; i < count; ++i) {
        const HmiMenuEntry& e = entries[i];
        applyText("MENU_MAIN", e.name, &missing, [&](const char* text) {
            // Menus and the items in them take their names through different attributes, which the
            // entry's isMenu flag selects.
            uiSetMenuBarAttribute(bar, e.id, e.isMenu ? UI_ATTR_MENU_NAME : UI_ATTR_ITEM_NAME,
                                  text);
        });
    }
    if (missing > 0)
        reportMissing("MSG_ERROR_INIT_LANGUAGE_MENU", "Initialize menu",
                      "Error while initialize menu with the selected language.");
    // Help offers the manuals of the language that are shipped beside the program, and no
    // item that could only fail.
    const struct {
        int item;
        const char* id;
    } manuals[] = {{MENU_MAIN_HELP_PDFSHORT, "PDF_SHORT"},
                   {MENU_MAIN_HELP_PDFSOFT, "PDF_SOFTWARE"},
                   {MENU_MAIN_HELP_PDFHARD, "PDF_HARDWARE"},
                   {MENU_MAIN_HELP_PDFERR, "PDF_ERRORCODE"}};
    for (const auto& m : manuals) {
        // The language file gives each manual's file name, which is taken relative to the
        // program's own directory.
        const char* file = hmiLibrary().texts.textFromID("MANUAL", m.id);
        std::error_code error;
        // The name is checked before a path is built from it. The error_code form does not throw
        // on a file system error, and a failed query counts as not shipped.
        const bool shipped = file != nullptr && *file != 0 &&
                             std::filesystem::is_regular_file(
                                 std::filesystem::path(session().application_path) / file, error);
        // Set in both directions, so an item hidden for one language comes back when the next one
        // has its manual.
        uiSetMenuBarAttribute(bar, m.item, UI_ATTR_VISIBLE, shipped ? 1 : 0);
    }
}

// Puts every language text on the main panel and sizes what depends on it. A tabCtrl of 0 or less
// leaves out the tab labels; the rest is done all the same.
void funcInitLanguageMainPanel(int tabCtrl) {
    // Set before the panel is checked, so the flag is 1 even when there is no panel to fill yet.
    session().language_initialize = 1;
    if (session().panelMain == 0) return;

    // Asked on the long-call worker: a connected scanner that does not answer must not freeze
    // the start-up or a change of language.
    char title[200] = "";
    hmiReadApplicationTitle(title, sizeof title);
    // The reader empties the title on failure, so an empty first character covers both a failed
    // call and a title without text.
    if (title[0] == 0) {
        // Without the diagnosis module the title is what it shows while disconnected.
        const char* headline = hmiLibrary().texts.headlineFromName(kMainPanel);
        // A headline too long for the buffer is used in its cut form; the result of the copy is
        // not needed here.
        if (headline != nullptr) copyText(headline, title, sizeof title);
    }
    uiSetPanelAttribute(session().panelMain, UI_ATTR_TITLE, title);
    applyDecimalSeparator(session().panelMain, PANEL_MAIN_GRAPH);

    // One count runs through the tabs, captions and field labels below, so at most one message
    // appears however many texts are missing.
    int missing = 0;
    if (tabCtrl > 0) {
        const struct {
            const char* id;
            int page;
        } tabs[] = {{"CONFIGUR", session().handleConfig},
                    {"DIAGNOSIS", session().handleDiagnosis},
                    {"MEASURE", session().handleMeasure},
                    {"PROTECTION", session().handleProtect}};
        // The page handles are read from the session on each call, so the pages must have been
        // created and their handles stored before the tabs are labelled.
        for (const auto& t : tabs)
            applyText(kMainPanel, t.id, &missing, [&](const char* text) {
                uiTabSetPageLabel(session().panelMain, tabCtrl, t.page, text);
            });
    }
    applyText(kMainPanel, "PANEL_MAIN_TXT_POINTPOS", &missing, [](const char* text) {
        setCaption(session().panelMain, PANEL_MAIN_TXT_POINTPOS, text);
    });
    const struct {
        const char* id;
        int ctrl;
    } fields[] = {
        {"PANEL_MAIN_Y_END", PANEL_MAIN_Y_END},         {"PANEL_MAIN_X_END", PANEL_MAIN_X_END},
        {"PANEL_MAIN_Y_START", PANEL_MAIN_Y_START},     {"PANEL_MAIN_X_START", PANEL_MAIN_X_START},
        {"PANEL_MAIN_ANG_START", PANEL_MAIN_ANG_START}, {"PANEL_MAIN_ANG_END", PANEL_MAIN_ANG_END},
        {"PANEL_MAIN_RAD_START", PANEL_MAIN_RAD_START}, {"PANEL_MAIN_RAD_END", PANEL_MAIN_RAD_END}};
    // These controls take the text as their label, which leaves their values alone; the captions
    // further down are their own text and go through setCaption.
    for (const auto& f : fields)
        applyText(kMainPanel, f.id, &missing, [&](const char* text) {
            uiSetCtrlAttribute(session().panelMain, f.ctrl, UI_ATTR_LABEL_TEXT, text);
        });
    applyText(kMainPanel, "PANEL_MAIN_TXT_START", &missing, [](const char* text) {
        setCaption(session().panelMain, PANEL_MAIN_TXT_START, text);
    });
    applyText(kMainPanel, "PANEL_MAIN_TXT_END", &missing,
              [](const char* text) { setCaption(session().panelMain, PANEL_MAIN_TXT_END, text); });

    // The hint line starts filled and hidden.
    funcInitLanguageHintText("PANEL_MAIN_HINT_POLY_NORM");
    // Must follow the call above, which ends by making the line visible.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, 0);

    const struct {
        const char* id;
        int ctrl;
    } captions[] = {{"STATUS_SOURCE_LABEL", PANEL_MAIN_SOURCE_LABEL},
                    {"STATUS_SOURCE_VQ", PANEL_MAIN_SOURCE_VQ},
                    {"STATUS_SOURCE_FILE", PANEL_MAIN_SOURCE_FILE},
                    {"TEXT_SF_COUPLES", PANEL_MAIN_COUPLES_LABEL},
                    {"TEXT_ACTIVE_SF", PANEL_MAIN_ACTIVE_SF_LABEL}};
    for (const auto& c : captions)
        applyText(kMainPanel, c.id, &missing,
                  [&](const char* text) { setCaption(session().panelMain, c.ctrl, text); });
    applyText(kMainPanel, "GRAPH_UNIT", &missing, [](const char* text) {
        setCaption(session().panelMain, PANEL_MAIN_GRAPH_UNIT, text);
    });

    // The hint line is not part of this count: its look-up keeps no tally.
    if (missing > 0)
        reportMissing("MSG_ERROR_INIT_LANGUAGE_MAINPANEL", "Initialize main panel",
                      "Error while initialize the main panel with the selected language.");

    // Motion table: missing texts here are not reported.
    const char* columns[] = {"MOTION_DATA_TABLE_COL1", "MOTION_DATA_TABLE_COL2",
                             "MOTION_DATA_TABLE_COL3", "MOTION_DATA_TABLE_COL4"};
    // Table columns are numbered from 1, hence c + 1. The width is set even where the heading is
    // missing, so the layout does not depend on the language file.
    for (int c = 0; c < 4; ++c) {
        if (const char* text = hmiLibrary().texts.textFromID(kMainPanel, columns[c]))
            uiSetTableColumnLabel(session().panelMain, PANEL_MAIN_MOTION_TABLE, c + 1, text);
        uiSetTableColumnWidth(session().panelMain, PANEL_MAIN_MOTION_TABLE, c + 1,
                              kMotionColumnWidth);
    }
    // The row labels hold an angle with its unit and the distance index in brackets.
    uiSetTableRowLabelWidth(session().panelMain, PANEL_MAIN_MOTION_TABLE, kMotionLabelWidth);
    // The table's width is derived from the column and label widths, so changed constants carry
    // over. Another column needs this factor, the loop bound and the list of identifiers changed
    // together.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_MOTION_TABLE, UI_ATTR_WIDTH,
                       4 * kMotionColumnWidth + kMotionLabelWidth + 4);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_MOTION_TABLE, UI_ATTR_HEIGHT,
                       kMotionTableHeight);
}

// Fetches headline and text of a message into the caller's buffers. Returns 0 when both fit, -2
// for a zero textSize, and -3 for bad arguments or a missing text. -1 has two meanings: a zero
// headlineSize, where nothing is written, or a cut text, where both buffers are filled.
int funcGetLanguageMainPanelMessage(const char* messageId, char* headline, int headlineSize,
                                    char* text, int textSize) {
    if (headlineSize == 0) return -1;
    if (textSize == 0) return -2;
    // Negative sizes have to end here, because copyText relies on a size of at least 1. The zero
    // sizes were answered above, before the pointers are looked at.
    if (messageId == nullptr || headline == nullptr || text == nullptr || headlineSize < 0 ||
        textSize < 0)
        return -3;
    const char* body = hmiLibrary().texts.textFromID("MESSAGE_MAINPANEL", messageId);
    const char* description = hmiLibrary().texts.descriptionFromID("MESSAGE_MAINPANEL", messageId);
    // Both look-ups come before the first copy, so on a missing text neither buffer has been
    // touched.
    if (body == nullptr || description == nullptr) return -3;
    int result = 0;
    if (!copyText(description, headline, headlineSize)) result = -1;
    // Copied even when the headline was cut, so a caller that gets -1 from here still has both
    // texts, each terminated.
    if (!copyText(body, text, textSize)) result = -1;
    return result;
}

int funcGetConfigurationFilesPath(char* buffer, int size) {
    if (buffer == nullptr) return -1;
    const std::string path = std::string(session().application_path) + "/config_files";
    // The path is given whole or not at all, as a cut path would name another place. The
    // terminator needs room too: a program directory of 6 characters plus the 13 of the suffix
    // makes 19, which takes a size of at least 20.
    if (size <= 0 || path.size() >= static_cast<size_t>(size)) return -1;
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return 0;
}

int funcGetLanguageFilesWildcard(char* buffer, int size) {
    static const char kPattern[] = "vq4language_*.cfg";
    // The pattern has 17 characters, so 18 is the smallest size accepted; on -1 the buffer stays
    // untouched.
    if (buffer == nullptr || size <= 0 || sizeof kPattern - 1 >= static_cast<size_t>(size))
        return -1;
    std::memcpy(buffer, kPattern, sizeof kPattern);
    return 0;
}

// Fills the echo panel whose handle is given, which must already exist. Misses from the headline,
// the labels and the warning are added to one count and reported once at the end.
void funcInitLanguageEchoPanel(int panel) {
    applyDecimalSeparator(panel, ECHOPA_GRAPH);
    int missing = 0;
    // The headline has its own look-up outside applyText, so a miss is counted by hand.
    if (const char* headline = hmiLibrary().texts.headlineFromName("ECHO_PANEL"))
        uiSetPanelAttribute(panel, UI_ATTR_TITLE, headline);
    else
        ++missing;
    // For controls that show a value of their own: only the label changes.
    const auto label = [&](const char* id, int ctrl) {
        applyText("ECHO_PANEL", id, &missing, [&](const char* text) {
            uiSetCtrlAttribute(panel, ctrl, UI_ATTR_LABEL_TEXT, text);
        });
    };
    // For controls whose content is itself the language text: the value is replaced.
    const auto value = [&](const char* id, int ctrl) {
        applyText("ECHO_PANEL", id, &missing,
                  [&](const char* text) { uiSetCtrlVal(panel, ctrl, text); });
    };
    label("ECHOPA_TEXTBOX_MAX_FRONT", ECHOPA_MAX_FRONT);
    label("ECHOPA_TEXTBOX_MAX_RIGHT", ECHOPA_MAX_RIGHT);
    label("ECHOPA_TEXTBOX_MAX_LEFT", ECHOPA_MAX_LEFT);
    value("ECHOPA_TEXTMSG", ECHOPA_TEXTMSG);
    label("ECHOPA_TEXTBOX_NAME", ECHOPA_NAME);
    label("ECHOPA_TEXTBOX_T_ZONE", ECHOPA_T_ZONE);
    label("ECHOPA_TEXTBOX_DATE", ECHOPA_DATE);
    label("ECHOPA_TEXTBOX_SWITCH", ECHOPA_SWITCH);
    value("ECHOPA_TEXTBOX_WARNING", ECHOPA_WARNING);
    // This warning comes from a library call of its own instead of a section and identifier, so
    // its miss is counted by hand as well.
    if (const char* warning = hmiLibrary().texts.echoToleranceZoneWarning())
        uiSetCtrlVal(panel, ECHOPA_TZ_WARNING, warning);
    else
        ++missing;
    // The button captions stay out of the count, because funcGetButtonCaption falls back to the
    // identifier.
    uiSetCtrlAttribute(panel, ECHOPA_ACCEPT, UI_ATTR_LABEL_TEXT,
                       funcGetButtonCaption("accept").c_str());
    uiSetCtrlAttribute(panel, ECHOPA_CANCEL, UI_ATTR_LABEL_TEXT,
                       funcGetButtonCaption("cancel").c_str());
    if (missing > 0)
        reportMissing("MSG_ERROR_INIT_LANGUAGE_ECHOPANEL", "Initialize echo-panel",
                      "Error while initialize the echo-panel with the selected language.");
}

// Takes no handle: the panel is asked from the protected-area page at each use, so it must have
// been created before this is called.
void funcInitLanguageSelectPaPanel() {
    int missing = 0;
    if (const char* headline = hmiLibrary().texts.headlineFromName("SELECT_PA_PANEL"))
        uiSetPanelAttribute(framePages().protect->areaSelectPanel(), UI_ATTR_TITLE, headline);
    else
        ++missing;
    applyText("SELECT_PA_PANEL", "PANEL_PA_RING", &missing, [](const char* text) {
        uiSetCtrlAttribute(framePages().protect->areaSelectPanel(), PANEL_PA_RING,
                           UI_ATTR_LABEL_TEXT, text);
    });
    uiSetCtrlAttribute(framePages().protect->areaSelectPanel(), PANEL_PA_OK, UI_ATTR_LABEL_TEXT,
                       funcGetButtonCaption("OK").c_str());
    uiSetCtrlAttribute(framePages().protect->areaSelectPanel(), PANEL_PA_CANCEL,
                       UI_ATTR_LABEL_TEXT, funcGetButtonCaption("CANCEL").c_str());
    if (missing > 0)
        reportMissing("MSG_ERROR_INIT_LANGUAGE_ECHOPANEL", "Initialize select-pa-panel",
                      "Error while initialize the select-pa-panel with the selected language.");
}

// Shows a finished text as the hint, where funcInitLanguageHintText looks one up. Null changes
// nothing and does not hide the line; hiding goes through the other function with a null or empty
// identifier.
void funcSetHintText(const char* text) {
    if (session().panelMain == 0 || text == nullptr) return;
    uiSetCtrlVal(session().panelMain, PANEL_MAIN_HINT, text);
    // Placed after the new text is set, since size, wrapping and centring are all worked out from
    // the text the label holds.
    placeHintLine();
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, 1);
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_ZPLANE_POSITION, 0);
}

void funcInitLanguageHintText(const char* textId) {
    if (session().panelMain == 0) return;
    // A null or empty identifier is the way to take the hint away; its text stays in the hidden
    // control.
    if (textId == nullptr || *textId == 0) {
        uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, 0);
        return;
    }
    // When the look-up gives nothing, the line keeps its earlier text and place and is still shown
    // below.
    if (const char* text = hmiLibrary().texts.textFromID(kMainPanel, textId)) {
        uiSetCtrlVal(session().panelMain, PANEL_MAIN_HINT, text);
        placeHintLine();
    }
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_VISIBLE, 1);
    // The hint lies over the graph, so its plane is set again each time it is shown.
    uiSetCtrlAttribute(session().panelMain, PANEL_MAIN_HINT, UI_ATTR_ZPLANE_POSITION, 0);
}
