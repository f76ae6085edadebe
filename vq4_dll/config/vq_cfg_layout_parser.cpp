// Parser of the configuration layout text. The grammar is a sequence of entries:
//   options "NAME" "TYPE" numbers [ { members or items } ]
// with hexadecimal numbers (the options P and E take decimals).

#include <memory>
#include <string>
#include <vector>

#include "config/vq_cfg_config_layout.h"
#include "foundation/msc_string.h"

using Parameter = VqCfgConfigLayout::Parameter;

namespace {
// Counts the parameter itself and everything below it: a structure with three plain members gives
// 4. The result is 64 bits wide so that it can be multiplied by an element count without wrapping.
uint64_t TreeSize(const Parameter& p) {
    uint64_t n = 1;
    for (const Parameter* m : p.GetMembers()) n += TreeSize(*m);
    return n;
}
}  // namespace

// Turns layout text into parameters by recursive descent: each entry is gathered in an Entry, and
// Make then builds the Parameter from it. A parser serves one Parse call, because created_ adds up
// over the whole text. Any breach of the grammar or of a limit ends the reading through Invalid.
class VqCfgLayoutParser {
  public:
    VqCfgLayoutParser(VqCfgConfigLayout& layout, std::istream& is) : layout_(layout), is_(is) {}

    void ParseTopLevel();

  private:
    using Owned = std::vector<std::unique_ptr<Parameter>>;

    // Everything an entry's text says before the parameter is made.
    struct Entry {
        bool shown = true;
        bool readOnly = false;
        uint8_t readLevel = 0;
        uint8_t changeLevel = 0;
        bool reportExcluded = false;
        bool echoExcluded = false;
        uint32_t lowerValue = 0;
        // Kept when the entry has no '>' option; GetMaximum then returns it as -1.
        uint32_t upperValue = 0xFFFFFFFF;
        uint32_t mask = 0xFFFFFFFF;
        uint32_t dValue = 0;
        bool isSigned = false;
        std::string name;
        std::string typeText;
        uint32_t type = VqCfgConfigLayout::NO_TYPE;
        uint32_t address = 0;
        // Second number of the entry: the member count of a structure or the item count of a
        // selection. It stays 0 for types that have no such number.
        uint32_t addition = 0;
        uint32_t elementCount = 0;
        bool array = false;
        // Owning pointers, so that a half-read entry frees its members when Invalid throws.
        Owned members;  // members of a structure or items of a selection
    };

    [[noreturn]] static void Invalid() { throw VqCfgConfigLayout::EX_InvalidVqCfgFile(); }

    static bool IsLineSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    static uint32_t TypeCode(const std::string& text);

    // Unlike >>, get() keeps white space, so blanks inside quoted names survive.
    bool GetChar(char& c) { return static_cast<bool>(is_.get(c)); }
    uint32_t ReadHex();
    uint32_t ReadDecimal();
    void SkipTo(char wanted);
    std::string ReadUpToQuote();

    // Reads the option letters up to the name's opening quote; false when the data ends first.
    bool ReadOptions(Entry& entry);
    // Steps after the options; topLevel selects the array prefix and the type rules.
    void ReadBody(Entry& entry, bool topLevel);
    void ReadMembers(Entry& entry);
    void ReadItems(Entry& entry);
    std::unique_ptr<Parameter> Make(Entry& entry, uint32_t index, uint16_t depth);
    void CountParameters(uint64_t n);

    VqCfgConfigLayout& layout_;
    std::istream& is_;
    // Parameters built so far, temporary copies included; it only grows, even when copies are
    // freed again.
    uint64_t created_ = 0;
};

// The position in kNames is the type code, so the table must keep the order of the TypeCode enum.
uint32_t VqCfgLayoutParser::TypeCode(const std::string& text) {
    static const char* const kNames[] = {
        "NO_TYPE",        "STRING",   "WORD",      "DWORD",          "BIT",
        "BYTE",           "BITFIELD", "STRUCTURE", "WORD_SELECTION", "SELECTION_ITEM",
        "BYTE_SELECTION", "CHARACTER"};
    std::string t = text;
    mscTrim(t);
    mscToUpper(t);
    // Starts at 1, so the text "NO_TYPE" is no match and ends as unknown like any other text.
    for (uint32_t code = 1; code < sizeof(kNames) / sizeof(kNames[0]); ++code) {
        if (t == kNames[code]) return code;
    }
    return VqCfgConfigLayout::NO_TYPE;
}

uint32_t VqCfgLayoutParser::ReadHex() {
    uint32_t v = 0;
    // The base is set at every read because it sticks to the stream and ReadDecimal changes it.
    // The digits "10" give 16, and a number too large for 32 bits fails. A hex number also
    // swallows the letters C, D and E, so an option after it needs a blank: "R1 C2", not "R1C2".
    if (!(is_ >> std::hex >> v)) Invalid();
    return v;
}

uint32_t VqCfgLayoutParser::ReadDecimal() {
    uint32_t v = 0;
    if (!(is_ >> std::dec >> v)) Invalid();
    return v;
}

// Drops everything up to and including the wanted character, so stray text between the parts of an
// entry does no harm. Data that ends first is invalid.
void VqCfgLayoutParser::SkipTo(char wanted) {
    char c = 0;
    while (GetChar(c)) {
        if (c == wanted) return;
    }
    Invalid();
}

std::string VqCfgLayoutParser::ReadUpToQuote() {
    std::string text;
    char c = 0;
    while (GetChar(c)) {
        // The closing quote is consumed but not returned. There is no escape, so a text cannot
        // contain a quote.
        if (c == '"') return text;
        text += c;
    }
    Invalid();
}

// Options may come in any order, and a repeated one overrides the earlier. False is the normal end
// for ParseTopLevel but an error for ReadMembers, which still expects a member.
bool VqCfgLayoutParser::ReadOptions(Entry& entry) {
    char c = 0;
    while (GetChar(c)) {
        if (IsLineSpace(c)) continue;
        switch (c) {
            case '"':
                return true;
            case '-':
                entry.shown = false;
                break;
            case '*':
                entry.readOnly = true;
                break;
            case '<':
                entry.lowerValue = ReadHex();
                break;
            case '>':
                entry.upperValue = ReadHex();
                break;
            case 'R':
            case 'r':
                entry.readLevel = static_cast<uint8_t>(ReadHex() & 0xFF);
                break;
            case 'C':
            case 'c':
                entry.changeLevel = static_cast<uint8_t>(ReadHex() & 0xFF);
                break;
            case 'P':
            case 'p':
                // Only the number 0 excludes the parameter; any other number leaves it in the
                // report.
                entry.reportExcluded = ReadDecimal() == 0;
                break;
            case 'E':
            case 'e':
                entry.echoExcluded = ReadDecimal() == 0;
                break;
            case 'M':
            case 'm':
                entry.mask = ReadHex();
                break;
            case 'D':
            case 'd':
                entry.dValue = ReadHex();
                break;
            case 'S':
            case 's':
                entry.isSigned = true;
                break;
            default:  // anything else before the name is skipped
                break;
        }
    }
    return false;
}

// The order of the steps is the order of the text: name, type, address, second number, element
// count, braces. The name's opening quote is already consumed by ReadOptions.
void VqCfgLayoutParser::ReadBody(Entry& entry, bool topLevel) {
    using L = VqCfgConfigLayout;
    entry.name = ReadUpToQuote();
    SkipTo('"');
    entry.typeText = ReadUpToQuote();

    entry.type = TypeCode(entry.typeText);
    // The array prefix is tried only when the whole text is no type name: "ASTRUCTURE" fails as a
    // whole, then "STRUCTURE" matches. The 'A' must be a capital and the very first character.
    // Members of structures take no prefix.
    if (entry.type == L::NO_TYPE && topLevel) {
        if (entry.typeText.empty() || entry.typeText[0] != 'A') Invalid();
        entry.array = true;
        entry.type = TypeCode(entry.typeText.substr(1));
        if (entry.type == L::NO_TYPE) Invalid();
    }

    const uint32_t t = entry.type;
    // A structure has no address in the text, so entry.address stays 0 for it.
    if (t != L::STRUCTURE) {
        entry.address = ReadHex();
        // These types need a second number, so data may not end here. For the others, such as
        // WORD, the address may be the last thing in the file.
        if ((t == L::STRING || t == L::BIT || t == L::BITFIELD || t == L::WORD_SELECTION ||
             t == L::BYTE_SELECTION) &&
            is_.peek() == std::char_traits<char>::eof()) {
            Invalid();
        }
    }
    if (t == L::STRING || t == L::BIT || t == L::BITFIELD || t == L::STRUCTURE ||
        t == L::WORD_SELECTION || t == L::BYTE_SELECTION) {
        entry.addition = ReadHex();
    }
    // For an array of structures, 3 10 before the brace means 3 members and 16 elements. Other
    // array types carry no element count.
    if (t == L::STRUCTURE && entry.array) {
        entry.elementCount = ReadHex();
        if (entry.elementCount == 0) Invalid();
    }
    if (t == L::STRUCTURE) {
        if (entry.addition == 0) Invalid();
        SkipTo('{');
        // The count ends the list, not the brace: surplus text after the last counted member is
        // skipped up to the next '}'.
        ReadMembers(entry);
        SkipTo('}');
    } else if (t == L::WORD_SELECTION || t == L::BYTE_SELECTION) {
        if (entry.addition == 0) Invalid();
        SkipTo('{');
        ReadItems(entry);
        SkipTo('}');
    }
}

void VqCfgLayoutParser::ReadMembers(Entry& entry) {
    // The depth counter follows the nesting; a file may not nest without limit.
    struct DepthGuard {
        uint16_t& depth;
        explicit DepthGuard(uint16_t& d) : depth(d) { ++depth; }
        ~DepthGuard() {
            if (depth > 0) --depth;
        }
    } guard(layout_.depth_);
    // Checked after the guard has counted this level, so 32 levels pass and the 33rd is refused;
    // the guard's destructor takes the level back on the throw as well.
    if (layout_.depth_ > VqCfgConfigLayout::kMaxDepth) Invalid();

    // Members are parsed one by one, never allocated ahead from the count in the file.
    for (uint32_t i = 0; i < entry.addition; ++i) {
        Entry member;
        if (!ReadOptions(member)) Invalid();
        ReadBody(member, false);
        // Nested guards are gone by now, so depth_ is again this list's level: 1 for members of a
        // top-level structure.
        entry.members.push_back(Make(member, 0, layout_.depth_));
    }
}

void VqCfgLayoutParser::ReadItems(Entry& entry) {
    for (uint32_t i = 0; i < entry.addition; ++i) {
        SkipTo('"');
        const std::string text = ReadUpToQuote();
        uint16_t value = 0;
        // Reading into 16 bits makes a value above FFFF fail instead of being cut.
        if (!(is_ >> std::hex >> value)) Invalid();
        CountParameters(1);
        // The item's value travels in the addition argument, so GetCount returns it. Address,
        // access levels and display flags are those of the selection.
        auto item = std::make_unique<Parameter>(text, VqCfgConfigLayout::SELECTION_ITEM,
                                                entry.address, value, 0, Parameter::List{}, nullptr,
                                                entry.shown, entry.readOnly, false, entry.readLevel,
                                                entry.changeLevel, layout_.depth_);
        item->SetExcludedFromReport(true);
        entry.members.push_back(std::move(item));
    }
}

void VqCfgLayoutParser::CountParameters(uint64_t n) {
    // Exactly kMaxParameters still passes; one more is refused.
    created_ += n;
    if (created_ > VqCfgConfigLayout::kMaxParameters) Invalid();
}

std::unique_ptr<Parameter> VqCfgLayoutParser::Make(Entry& entry, uint32_t index, uint16_t depth) {
    // The parameter copies its members' whole trees, so each level of nesting builds the
    // members once more: counted before anything is built.
    uint64_t copies = 1;
    // A structure of two words counts 1 for each word when it is read, then 1 + 2 for itself with
    // its copies: 5 in all.
    for (const auto& m : entry.members) copies += TreeSize(*m);
    CountParameters(copies);
    Parameter::List members;
    members.reserve(entry.members.size());
    // Borrowed pointers only; entry.members must stay filled until the constructor has copied from
    // them.
    for (auto& m : entry.members) members.push_back(m.get());
    std::unique_ptr<Parameter> p;
    try {
        p = std::make_unique<Parameter>(entry.name, entry.type, entry.address, entry.addition,
                                        index, members, nullptr, entry.shown, entry.readOnly,
                                        entry.array, entry.readLevel, entry.changeLevel, depth);
    } catch (const std::bad_alloc&) {
        throw Parameter::EX_ParameterNotCreated("object not created with new");
    }
    entry.members.clear();  // the temporaries go once the parameter holds its copies
    // The constructor does not take these options, so they are set afterwards.
    p->SetExcludedFromReport(entry.reportExcluded);
    p->SetExcludedFromEcho(entry.echoExcluded);
    p->SetLowerValue(entry.lowerValue);
    p->SetUpperValue(entry.upperValue);
    p->SetMask(entry.mask);
    p->SetDValue(entry.dValue);
    p->SetSigned(entry.isSigned);
    return p;
}

void VqCfgLayoutParser::ParseTopLevel() {
    layout_.depth_ = 0;
    while (true) {
        Entry entry;
        if (!ReadOptions(entry)) return;  // end of the data: done
        ReadBody(entry, true);
        std::unique_ptr<Parameter> p = Make(entry, 0, 0);
        if (entry.type == VqCfgConfigLayout::STRUCTURE && entry.array) {
            // Counted before expanding, so a huge element count is refused before any element is
            // built. With a tree of 3 and 10 elements this adds 30.
            CountParameters(TreeSize(*p) * entry.elementCount);
            // The prototype stays owned by p and is deleted at the end of this round.
            layout_.ExpandArray(*p, entry.elementCount);
        } else if (layout_.AddParameter(p.get())) {
            // Ownership passes to the layout only when it accepts the parameter; otherwise p
            // deletes it.
            p.release();
        }
    }
}

// An exception passes to the caller, and entries added before it remain in the layout.
void VqCfgConfigLayout::Parse(std::istream& text) {
    VqCfgLayoutParser parser(*this, text);
    parser.ParseTopLevel();
}
