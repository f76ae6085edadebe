#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>

#include "foundation/msc_base.h"
#include "foundation/msc_single_instance.h"

// The error-text file "vq4error_list.cfg" in memory: for each (function, error number) pair
// the scanner may report, the language identifier (panel "VQ4_ERROR_MESSAGES") of its message.
//
// The file's data is a stream of tags: <F3> sets the function number, <N12> the error number
// (in either order, blanks allowed, the rest of the tag ignored; another letter makes the tag
// count for nothing), and once both are set the next tag is the text, taken character for
// character up to ">". Anything outside tags is ignored.
class ErrVQ4ErrorListManager : public MscBase {
  public:
    class ErrorItem {
      public:
        ErrorItem() = default;
        ErrorItem(uint16_t number, std::string text) : number_(number), text_(std::move(text)) {}
        uint16_t GetNumber() const { return number_; }
        const std::string& GetText() const { return text_; }

      private:
        uint16_t number_ = 0;
        std::string text_;
    };

    class FunctionItem {
      public:
        FunctionItem() = default;
        explicit FunctionItem(uint16_t number) : number_(number) {}
        uint16_t GetNumber() const { return number_; }
        bool IsKnown(uint16_t number) const { return errors_.count(number) != 0; }
        // std::runtime_error "cannot find error-item with given number" for an unknown one.
        std::string GetText(uint16_t number) const;
        // The first text of a number stays.
        void Add(uint16_t number, const std::string& text);

      private:
        uint16_t number_ = 0;
        std::map<uint16_t, ErrorItem> errors_;
    };

    // Registers the one manager and reads the file (an empty path reads nothing). The
    // container reader's exception for a missing or damaged file leaves the constructor.
    explicit ErrVQ4ErrorListManager(const std::string& path);
    ~ErrVQ4ErrorListManager() override;
    ErrVQ4ErrorListManager(const ErrVQ4ErrorListManager&) = delete;
    ErrVQ4ErrorListManager& operator=(const ErrVQ4ErrorListManager&) = delete;

    bool IsKnown(uint16_t function, uint16_t number) const;
    // std::runtime_error for an unknown function or error number.
    std::string GetText(uint16_t function, uint16_t number) const;
    void AddText(uint16_t function, uint16_t number, const std::string& text);

    // Reads the tags of the unpacked data. Reading ends at the end of the data and at a number
    // tag whose letter is not followed by a number that fits 16 bits; a text tag that the data
    // ends in is dropped.
    void ReadData(std::istream& data);

  private:
    void ReadFile(const std::string& path);

    std::unique_ptr<MscSingleInstance<ErrVQ4ErrorListManager>> registration_;
    std::map<uint16_t, FunctionItem> functions_;
};
