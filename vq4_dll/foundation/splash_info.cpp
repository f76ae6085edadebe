/*
 * Turns the text of a device info file into a list of splash records. A state machine reads each
 * record in a fixed order: quoted text, left, top, font size, bold flag, hexadecimal colour, show
 * flag. A failed read sets the stream's error state, which ends the loop, and only complete
 * records reach the result.
 */
#include "foundation/splash_info.h"

#include <fstream>

#include "foundation/msc_save_stream.h"

std::vector<InfoItem> ReadInfoItems(std::istream& in) {
    enum class State { Seek, Text, Escape, Left, Top, FontSize, Bold, Colour, Show };
    std::vector<InfoItem> records;
    InfoItem current;
    std::string buffer;
    State state = State::Seek;
    char c = 0;
    bool flag = false;
    in >> std::dec >> std::noboolalpha;
    while (in.good()) {
        switch (state) {
            case State::Seek:
                // Anything before an opening quote is skipped character by character, so stray
                // words between records are ignored.
                if (!(in >> c)) break;
                if (c == '"') {
                    buffer.clear();
                    state = State::Text;
                }
                break;
            case State::Text:
                if (!in.get(c)) break;
                if (c == '"') {
                    current.text = buffer;
                    state = State::Left;
                } else if (c == '\\') {
                    state = State::Escape;
                } else {
                    buffer += c;
                }
                break;
            case State::Escape:
                if (!in.get(c)) break;
                state = State::Text;
                if (c == 'n') {
                    buffer += '\n';
                } else if (c == 't') {
                    buffer += '\t';
                } else if (c == '"') {
                    // A backslash at the end of a text stays; the quote still closes it.
                    buffer += '\\';
                    current.text = buffer;
                    state = State::Left;
                } else {
                    // An unknown escape keeps its backslash: \d stays \d, while \n becomes a line
                    // break.
                    buffer += '\\';
                    buffer += c;
                }
                break;
            case State::Left:
                if (in >> current.left) state = State::Top;
                break;
            case State::Top:
                if (in >> current.top) state = State::FontSize;
                break;
            case State::FontSize:
                if (in >> current.fontSize) state = State::Bold;
                break;
            case State::Bold:
                // With noboolalpha only 0 and 1 are accepted; another number fails the read and
                // ends it.
                if (in >> flag) {
                    current.bold = flag ? 1 : 0;
                    state = State::Colour;
                }
                break;
            case State::Colour:
                in >> std::hex >> current.colour >> std::dec;
                // Decimal is set back before this test, as the next record's positions are
                // decimal. A colour of FF00 is 65280, full green.
                if (in) state = State::Show;
                break;
            case State::Show:
                if (in >> flag) {
                    current.show = flag ? 1 : 0;
                    // current is reused for the next record, which overwrites every field before
                    // it gets here.
                    records.push_back(current);
                    state = State::Seek;
                }
                break;
        }
    }
    return records;
}

std::vector<InfoItem> ReadInfoFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    MscSaveIStream stream(file, true);
    return ReadInfoItems(stream);
}
