/*
 * Loads the tagged error-text file into a two-level map, function number first and error number
 * second, and answers lookups from it. At static initialisation it hands a factory to the
 * error-handling hooks, through which the manager is created with a path. Construction registers
 * the instance and then parses the file in one forward pass, in which each complete set of
 * function, number and text goes through AddText. Lookups of unknown pairs throw, so callers can
 * ask IsKnown first.
 */
#include "diagnosis/err_vq4_error_list_manager.h"

#include <fstream>
#include <stdexcept>

#include "foundation/err_handling.h"
#include "foundation/msc_save_stream.h"

namespace {

std::unique_ptr<MscBase> MakeManager(const std::string& path) {
    return std::make_unique<ErrVQ4ErrorListManager>(path);
}

// The error handler's interface module creates the manager with the handler.
const bool g_registered = [] {
    ErrHandlingHooks::SetErrorListManagerFactory(&MakeManager);
    return true;
}();

bool IsBlank(int c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string ErrVQ4ErrorListManager::FunctionItem::GetText(uint16_t number) const {
    auto it = errors_.find(number);
    if (it == errors_.end()) throw std::runtime_error("cannot find error-item with given number");
    return it->second.GetText();
}

void ErrVQ4ErrorListManager::FunctionItem::Add(uint16_t number, const std::string& text) {
    if (errors_.count(number)) return;
    if (!errors_.emplace(number, ErrorItem(number, text)).second)
        throw std::runtime_error("cannot insert new element in list of error-items");
}

ErrVQ4ErrorListManager::ErrVQ4ErrorListManager(const std::string& path)
    : registration_(std::make_unique<MscSingleInstance<ErrVQ4ErrorListManager>>(this)) {
    (void)g_registered;
    // If reading throws, this class's destructor does not run, but the members already built are
    // destroyed, so the registration is released with them.
    ReadFile(path);
}

ErrVQ4ErrorListManager::~ErrVQ4ErrorListManager() = default;

bool ErrVQ4ErrorListManager::IsKnown(uint16_t function, uint16_t number) const {
    auto it = functions_.find(function);
    return it != functions_.end() && it->second.IsKnown(number);
}

std::string ErrVQ4ErrorListManager::GetText(uint16_t function, uint16_t number) const {
    auto it = functions_.find(function);
    if (it == functions_.end())
        throw std::runtime_error("cannot find function-item with given number");
    return it->second.GetText(number);
}

void ErrVQ4ErrorListManager::AddText(uint16_t function, uint16_t number, const std::string& text) {
    auto it = functions_.find(function);
    if (it == functions_.end()) {
        bool inserted;
        // Points the iterator at the new item, so that the last line serves the found and the
        // created function alike.
        std::tie(it, inserted) = functions_.emplace(function, FunctionItem(function));
        if (!inserted)
            throw std::runtime_error("cannot insert new element in list of function-items");
    }
    it->second.Add(number, text);
}

void ErrVQ4ErrorListManager::ReadFile(const std::string& path) {
    if (path.empty()) return;
    MscSaveIFStream data(path, std::ios::in, true);
    ReadData(data);
}

void ErrVQ4ErrorListManager::ReadData(std::istream& data) {
    uint16_t function = 0;
    uint16_t number = 0;
    bool haveFunction = false;
    bool haveNumber = false;

    auto skipTo = [&](char stop) {
        int c;
        while ((c = data.get()) != std::char_traits<char>::eof())
            if (c == stop) return true;
        return false;
    };
    // A decimal number that fits 16 bits, blanks before it allowed.
    auto readNumber = [&](uint16_t& out) {
        // Peeks before taking, so the first character behind the number stays in the stream: for
        // F3 that is usually the closing bracket, which the tag loop still has to find.
        int c = data.peek();
        while (c != std::char_traits<char>::eof() && IsBlank(c)) {
            data.get();
            c = data.peek();
        }
        uint32_t value = 0;
        int digits = 0;
        while (c != std::char_traits<char>::eof() && c >= '0' && c <= '9') {
            value = value * 10 + static_cast<uint32_t>(c - '0');
            // Checked after each digit, so value never passes 655359 and cannot overflow 32 bits:
            // 65535 is taken, 65536 is refused at its last digit.
            if (value > 0xFFFF) return false;
            data.get();
            ++digits;
            c = data.peek();
        }
        if (digits == 0) return false;
        out = static_cast<uint16_t>(value);
        return true;
    };

    while (skipTo('<')) {
        if (!(haveFunction && haveNumber)) {
            int c;
            do {
                c = data.get();
            } while (c != std::char_traits<char>::eof() && IsBlank(c));
            if (c == std::char_traits<char>::eof()) return;
            if (c == 'F' || c == 'f') {
                if (!readNumber(function)) return;
                haveFunction = true;
            } else if (c == 'N' || c == 'n') {
                if (!readNumber(number)) return;
                haveNumber = true;
            }
            // After a letter the rest of the tag is skipped; c is the closing bracket only for an
            // empty tag, where a further skip would swallow the next tag.
            if (c != '>' && !skipTo('>')) return;
        } else {
            std::string text;
            int c;
            bool closed = false;
            while ((c = data.get()) != std::char_traits<char>::eof()) {
                if (c == '>') {
                    closed = true;
                    break;
                }
                text.push_back(static_cast<char>(c));
            }
            if (!closed) return;
            AddText(function, number, text);
            // The next text needs both numbers again: after F3, N12 and a text, a second text for
            // function 3 must repeat F3.
            haveFunction = haveNumber = false;
        }
    }
}
