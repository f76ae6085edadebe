/*
 * Compares each recorded message with the texts of a fixed list of identifiers, so a test can
 * check names instead of translated sentences. The result holds one entry per recorded message, in
 * the order of display.
 */
#pragma once
// The message identifiers of the configuration commands that a test saw in the message panel,
// found by their texts in the language in force.

#include <string>
#include <vector>

#include "app/language.h"
#include "hmi_test_support.h"

namespace hmitest {

inline std::vector<std::string> transferMessageIds(const std::vector<Shown>& shown) {
    static const char* const kIds[] = {
        "MSG_WNG_VQ_NOT_CONNECT",          "MSG_CONNECTED_VQ_CHANGED",
        "MSG_ERROR_TRANSFER_CONFIG_DATA",  "MSG_OK_TRANSFER_CONFIG_DATA",
        "MSG_ERROR_TRANSFER_SF_DATA",      "MSG_OK_TRANSFER_SF_DATA",
        "MSG_OK_FETCH_CONFIG_DATA",        "MSG_ERROR_FETCH_CONFIG_DATA",
        "MSG_OK_LOAD_CONFIG_DATA",         "MSG_ERROR_LOAD_CONFIG_DATA",
        "MSG_OK_SAVE_CONFIG_DATA",         "MSG_ERROR_SAVE_CONFIG_DATA",
        "MSG_CANCEL_ECHO_CONFIG_DATA",     "MSG_ERROR_CALL_ECHO_PA",
        "MSG_ERROR_CALL_NOT_SAVED_DIALOG", "MSG_ERROR_CALL_NOT_IDENTIC_DIALOG",
        "MSG_ERROR_LOAD_OLD_CONFIG_DATA",  "MSG_ERROR_CALL_OK_CANCEL_DIALOG",
        "MSG_ERROR_INIT_SERIAL_ITF",       "MSG_ERROR_OPEN_VQ_CONFIG_DIALOG",
        "MSG_ERROR_SHOW_ECHO_PARAM",       "MSG_ERROR_DRAW_ECHO_PA"};
    std::vector<std::string> ids;
    for (const Shown& s : shown) {
        // A text that matches no candidate stays in the list with a leading question mark, so an
        // unexpected message fails the comparison and shows what it said.
        std::string id = "?" + s.title + ": " + s.text;
        for (const char* candidate : kIds) {
            char headline[100];
            char text[500];
            // The buffers start uninitialised, so the text is read only after a result that is not
            // negative. With two equal texts the later candidate wins.
            if (funcGetLanguageMainPanelMessage(candidate, headline, sizeof headline, text,
                                                sizeof text) >= 0 &&
                s.text == text)
                id = candidate;
        }
        ids.push_back(id);
    }
    return ids;
}

}  // namespace hmitest
