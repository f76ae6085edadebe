/*
 * Matches the program's arguments against registered options and answers typed look-ups by name.
 * Options must be registered with AddOption before Analyse walks the arguments, since unknown
 * words are skipped there; afterwards the getters return the given value or the default. Analyse
 * and GetPair both search through Find. A "-help" word or a missing required option ends the
 * process in PrintUsage.
 */
#include "foundation/msc_command_line.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "foundation/msc_string.h"

MscCommandLine::EX_InvalidParameter::EX_InvalidParameter(const std::string& name)
    : EX_Base("MscCommandLine::EX_InvalidParameter"), name_(name) {
    if (!name_.empty()) GetStream() << "invalid parameter " << name_ << " given";
}

MscCommandLine::EX_InvalidType::EX_InvalidType(const std::string& typeName)
    : EX_Base("MscCommandLine::EX_InvalidType"), typeName_(typeName) {
    if (!typeName_.empty()) GetStream() << "invalid type <" << typeName_ << "> given";
}

// A null argv counts as no arguments whatever argc says, and a negative argc becomes 0, so later
// code never indexes a null array.
MscCommandLine::MscCommandLine(int32_t argc, const char* const* argv)
    : argc_(argv ? std::max<int32_t>(argc, 0) : 0), argv_(argv) {}

MscCommandLine::~MscCommandLine() = default;

std::string MscCommandLine::TypeName(int32_t type) {
    switch (type) {
        case kChar:
            return "char";
        case kString:
            return "string";
        case kFloat:
            return "float";
        case kInteger:
            return "integer";
        case kBool:
            return "bool";
        default:
            return "<undefined>";
    }
}

std::string MscCommandLine::OptionWord(const std::string& name) {
    return name.empty() ? std::string() : "-" + name;
}

void MscCommandLine::AddOption(const std::string& name, int32_t type,
                               const std::string& description, const std::string& defaultValue,
                               bool required) {
    auto pair = std::make_unique<Pair>();
    pair->type = type;
    pair->name = name;
    pair->description = description;
    pair->required = required;
    pair->defaultValue = defaultValue;
    options_.push_back(std::move(pair));
}

void MscCommandLine::Analyse() {
    // Index 0 is the program name. When an option is repeated, the last value wins, because each
    // match overwrites the one before.
    for (int32_t i = 1; i < argc_; ++i) {
        if (!argv_[i]) continue;
        const std::string word = argv_[i];
        if (word == "-help") PrintUsage();
        Pair* option = Find(word);
        if (!option) continue;
        if (option->type == kBool) {
            option->given = true;
        } else if (i + 1 < argc_ && argv_[i + 1] && !Find(argv_[i + 1])) {
            // A value never is itself an option word: "-source -log" leaves "source" at its
            // default and gives "log".
            option->value = argv_[i + 1];
            option->given = true;
            // Steps over the value just taken, so that it is not looked up as an option word
            // itself.
            ++i;
        }
    }
    // Checked only after the whole walk, because required options may stand anywhere among the
    // arguments.
    for (const auto& option : options_)
        if (option->required && !option->given) PrintUsage();
}

// The comparison is exact, including case and the leading dash. If two options share a name, the
// one registered first is found.
MscCommandLine::Pair* MscCommandLine::Find(const std::string& word) const {
    for (const auto& option : options_)
        if (OptionWord(option->name) == word) return option.get();
    return nullptr;
}

// Takes the name without its dash. The type must equal the registered one, as nothing is
// converted; EX_InvalidType carries the type asked for, not the registered one.
MscCommandLine::Pair* MscCommandLine::GetPair(const std::string& name, int32_t type) const {
    Pair* option = Find("-" + name);
    if (!option) throw EX_InvalidParameter(name);
    if (option->type != type) throw EX_InvalidType(TypeName(type));
    return option;
}

std::string MscCommandLine::GetStringValue(const std::string& name) const {
    const Pair* option = GetPair(name, kString);
    // An empty argument counts as no value: the default is returned even though the option was
    // given.
    return option->given && !option->value.empty() ? option->value : option->defaultValue;
}

bool MscCommandLine::GetBoolValue(const std::string& name) const {
    const Pair* option = GetPair(name, kBool);
    if (option->given) return true;
    // No option of the system has a default other than empty; anything but "TRUE" is false.
    return mscToUpperCopy(option->defaultValue) == "TRUE";
}

std::string MscCommandLine::UsageText() const {
    // Starts at the length of "-help" plus 1, because that line is printed without being a
    // registered option.
    size_t width = 6;
    for (const auto& option : options_)
        width = std::max(width, OptionWord(option->name).size() + 1);

    auto synopsis = [](const Pair& p) {
        std::string s = " " + OptionWord(p.name);
        if (p.type != kBool) s += " <" + TypeName(p.type) + ">";
        return s;
    };
    auto line = [width](const std::string& word, const std::string& description,
                        const std::string& defaultValue) {
        std::string s = "\t" + word;
        // Pads short words so that the colons line up. With "-source" as the longest word the
        // width is 8, so "-help" gets 8 - 5 - 1 = 2 blanks and "-source" none.
        if (width > word.size() + 1) s.append(width - word.size() - 1, ' ');
        s += " :  " + description;
        if (!defaultValue.empty()) s += " (default=" + defaultValue + ")";
        return s + "\n";
    };

    std::string text = argc_ > 0 && argv_[0] ? argv_[0] : "";
    // Required options stand outside the brackets, the others inside them after -help; the
    // description lines below keep the same order.
    for (const auto& option : options_)
        if (option->required) text += synopsis(*option);
    text += "  [ -help";
    for (const auto& option : options_)
        if (!option->required) text += synopsis(*option);
    text += " ]\n\n";

    for (const auto& option : options_)
        if (option->required)
            text += line(OptionWord(option->name), option->description, option->defaultValue);
    text += line("-help", "prints this message", "");
    for (const auto& option : options_)
        if (!option->required)
            text += line(OptionWord(option->name), option->description, option->defaultValue);
    return text;
}

void MscCommandLine::PrintUsage() const {
    const std::string text = UsageText();
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
    // Ends the process at once with status 1, for "-help" as well. _Exit runs no destructors or
    // atexit handlers and need not flush streams, hence the explicit flush before it.
    std::_Exit(1);
}
