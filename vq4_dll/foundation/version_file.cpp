/*
 * Gathers the texts between double quotes from a stream, with a flag that tells whether the loop
 * stands inside one.
 */
#include "foundation/version_file.h"

std::vector<std::string> mscReadQuotedTexts(std::istream& in) {
    std::vector<std::string> texts;
    std::string text;
    bool inside = false;
    char c = 0;
    while (in.good()) {
        if (!inside) {
            // Outside a text >> skips white space; inside, get keeps blanks and line breaks.
            if (in >> c && c == '"') {
                text.clear();
                inside = true;
            }
        } else if (in.get(c)) {
            if (c == '"') {
                texts.push_back(text);
                inside = false;
            } else {
                text += c;
            }
        }
    }
    return texts;
}
