/*
 * Loads the hashes for the maker's levels from the settings file. Read opens the file, unpacks it
 * through MscSaveIStream and hands the text to Parse, which stores the value of each known key. A
 * failure on the way gives an object without hashes. Values are kept as plain text and their
 * format is not checked here.
 */
#include "authority/ath_maker_secrets.h"

#include <fstream>
#include <sstream>

#include "foundation/misc_info_file.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_string.h"

namespace {

// The getters return references, so their empty result needs an object that outlives the call.
const std::string kNone;

// Maps level 5 to index 0 and level 6 to index 1. Any other level gives -1, which callers must
// test before they index an array.
int Slot(uint16_t level) {
    return level == 5 ? 0 : level == 6 ? 1 : -1;
}

}  // namespace

AthMakerSecrets AthMakerSecrets::Read(const std::string& path) {
    if (path.empty()) return {};
    try {
        std::ifstream file(path, std::ios::binary);
        if (!file.is_open()) return {};
        MscSaveIStream stream(file, true);
        if (!stream.good()) return {};
        // If Parse throws, the hashes read so far are lost with its local object, so no partial
        // set is returned.
        return Parse(stream);
    } catch (...) {
        // A damaged file leaves the maker's levels closed.
        return {};
    }
}

AthMakerSecrets AthMakerSecrets::Parse(std::istream& lines) {
    AthMakerSecrets secrets;
    std::string line;
    while (std::getline(lines, line)) {
        mscTrim(line);
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        // Cutting at key.size() relies on the trimmed line starting with the key; what remains is
        // the blank and the quoted value.
        const std::string value = mscGetQuotedText(line.substr(key.size()));
        // A key that appears again overwrites the earlier value.
        if (key == "level-5-password")
            secrets.SetPasswordHash(5, value);
        else if (key == "level-6-password")
            secrets.SetPasswordHash(6, value);
        else if (key == "level-5-keycode")
            secrets.SetKeyCodeHash(5, value);
        else if (key == "level-6-keycode")
            secrets.SetKeyCodeHash(6, value);
        else if (key == "window-calibration-password")
            secrets.windowCalibration_ = value;
    }
    return secrets;
}

const std::string& AthMakerSecrets::PasswordHash(uint16_t level) const {
    const int slot = Slot(level);
    return slot < 0 ? kNone : password_[slot];
}

const std::string& AthMakerSecrets::KeyCodeHash(uint16_t level) const {
    const int slot = Slot(level);
    return slot < 0 ? kNone : keyCode_[slot];
}

void AthMakerSecrets::SetPasswordHash(uint16_t level, const std::string& hash) {
    // Setting a hash for any level other than 5 or 6 is ignored silently.
    const int slot = Slot(level);
    if (slot >= 0) password_[slot] = hash;
}

void AthMakerSecrets::SetKeyCodeHash(uint16_t level, const std::string& hash) {
    const int slot = Slot(level);
    if (slot >= 0) keyCode_[slot] = hash;
}
