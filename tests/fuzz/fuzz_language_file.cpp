// Fuzz target of the language file parser: any data either fails with the parser's own
// exceptions or gives panels that, written out again, read back to the same panels.

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

#include "foundation/lang_reader.h"

namespace {

// Doubling the backslash keeps the escapes unambiguous: without it, a backslash followed by the
// letter n would be written exactly like a newline.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

// The header is a fixed one because the panels carry none, and Same compares panels only. Names
// and ids go out as they are; just the texts are escaped.
std::string Write(const LangReader::PanelMap& panels) {
    std::string out = "\"LANG\" 1 \"xx\"\n";
    for (const auto& [name, panel] : panels) {
        out += "{ \"" + name + "\" \"" + Escaped(panel->GetHeadline()) + "\"\n";
        for (const auto& id : panel->GetIDs()) {
            const auto* item = panel->GetItem(id);
            // The element count precedes the elements, so an item with two of them becomes "id"
            // "text" "description" 2 "a" "b".
            out += "\"" + id + "\" \"" + Escaped(item->GetText()) + "\" \"" +
                   Escaped(item->GetDescription()) + "\" " +
                   std::to_string(item->GetNumberOfElements());
            for (uint16_t i = 0; i < item->GetNumberOfElements(); ++i)
                out += " \"" + Escaped(*item->GetElement(i)) + "\"";
            out += "\n";
        }
        out += "}\n";
    }
    return out;
}

bool Same(const LangReader::PanelMap& a, const LangReader::PanelMap& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [name, panel] : a) {
        auto it = b.find(name);
        // The id lists must match before the loop below, which dereferences the items of both
        // panels without a null check.
        if (it == b.end() || it->second->GetHeadline() != panel->GetHeadline() ||
            it->second->GetIDs() != panel->GetIDs())
            return false;
        for (const auto& id : panel->GetIDs()) {
            const auto* x = panel->GetItem(id);
            const auto* y = it->second->GetItem(id);
            // Equal counts keep the index of the next loop in range for both items.
            if (x->GetText() != y->GetText() || x->GetDescription() != y->GetDescription() ||
                x->GetNumberOfElements() != y->GetNumberOfElements())
                return false;
            for (uint16_t i = 0; i < x->GetNumberOfElements(); ++i)
                if (*x->GetElement(i) != *y->GetElement(i)) return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // The outcome is dropped: a refused header still lets the same bytes go on to Parse.
        LangReader::ParseHeader(text);
    } catch (const EX_Base&) {
    }
    LangReader::PanelMap panels;
    try {
        // An exception outside EX_Base is not caught here, so it ends the process and the fuzzer
        // records a crash.
        LangReader::Parse(text, panels);
    } catch (const EX_Base&) {
        return 0;  // the format's own faults
    }
    LangReader::PanelMap again;
    try {
        // Text written from accepted panels has to be accepted too, so at this point even the
        // parser's own exceptions abort.
        LangReader::Parse(Write(panels), again);
    } catch (const std::exception&) {
        std::abort();
    } catch (const EX_Base&) {
        std::abort();
    }
    if (!Same(panels, again)) std::abort();
    return 0;
}
