#pragma once

// The parameter tree of the configuration image, read from the configuration layout file:
// every named parameter with its type, address, decoding details, access levels and display
// options, looked up by dotted names and walked depth first.

#include <cstdint>
#include <istream>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_bitfield.h"

class VqCfgConfigLayout : public MscBase {
  public:
    enum TypeCode : uint32_t {
        NO_TYPE = 0,
        STRING = 1,
        WORD = 2,
        DWORD = 3,
        BIT = 4,
        BYTE = 5,
        BITFIELD = 6,
        STRUCTURE = 7,
        WORD_SELECTION = 8,
        SELECTION_ITEM = 9,
        BYTE_SELECTION = 10,
        CHARACTER = 11,
    };

    class Parameter : public MscBase {
      public:
        using List = std::vector<Parameter*>;

        Parameter();
        Parameter(const std::string& name, uint32_t type, uint32_t address, uint32_t addition,
                  uint32_t index, const List& members, const Parameter* parent, bool shown,
                  bool readOnly, bool arrayElement, uint8_t readLevel, uint8_t changeLevel,
                  uint16_t depth);
        Parameter(const Parameter& other);
        // Element of an array: a copy with the given index whose addresses are raised by
        // offset (selection items keep theirs).
        Parameter(const Parameter& prototype, uint32_t index, uint32_t offset);
        ~Parameter() override;
        Parameter& operator=(const Parameter&) = delete;

        uint32_t GetType() const { return type_; }
        uint32_t GetCount() const { return addition_; }
        const List& GetMembers() const { return members_; }
        const std::string& GetName() const { return name_; }
        const Parameter* GetParent() const { return parent_; }
        uint32_t GetAddress() const { return address_; }
        uint32_t GetIndex() const { return index_; }
        uint8_t GetReadLevel() const { return readLevel_; }
        uint8_t GetChangeLevel() const { return changeLevel_; }
        uint16_t GetDepth() const { return depth_; }
        uint32_t GetMask() const { return mask_; }
        bool IsSigned() const { return signed_; }
        bool IsExcludedFromReport() const { return reportExcluded_; }
        bool IsExcludedFromEcho() const { return echoExcluded_; }
        // The '<' and '>' values of the layout entry: the bounds the dialogs check numbers
        // against (0 and -1 when the entry has none).
        int32_t GetMinimum() const { return static_cast<int32_t>(lowerValue_); }
        int32_t GetMaximum() const { return static_cast<int32_t>(upperValue_); }
        uint32_t GetDValue() const { return dValue_; }

        bool IsChangedVsDevice() const { return flags_.Test(kChangedVsDevice); }
        bool IsChangedVsFile() const { return flags_.Test(kChangedVsFile); }
        bool IsChangedInTemporary() const { return flags_.Test(kChangedInTemporary); }
        bool IsShown() const { return flags_.Test(kShown); }
        bool IsReadOnly() const { return flags_.Test(kReadOnly); }
        bool IsArrayElement() const { return flags_.Test(kArrayElement); }
        std::string GetFlagText() const { return flags_.ToString(); }

        // Change marks are kept on the tree, which the manager otherwise only reads.
        void SetChangedVsDeviceAndFile() const;
        void SetChangedInTemporary() const;
        void ClearChangedVsDevice() const;
        void ClearChangedVsFile() const;
        void ClearChangedInTemporary() const;
        // The three change marks together (bit 0 vs device, bit 1 vs file, bit 2 in the
        // temporary set), to be put back as they were after an operation that failed.
        uint8_t GetChangeMarks() const;
        void SetChangeMarks(uint8_t marks) const;

        void SetExcludedFromReport(bool on) { reportExcluded_ = on; }
        void SetExcludedFromEcho(bool on) { echoExcluded_ = on; }
        void SetLowerValue(uint32_t v) { lowerValue_ = v; }
        void SetUpperValue(uint32_t v) { upperValue_ = v; }
        void SetMask(uint32_t v) { mask_ = v; }
        void SetDValue(uint32_t v) { dValue_ = v; }
        void SetSigned(bool on) { signed_ = on; }
        void SetParent(const Parameter* parent) { parent_ = parent; }
        void SetAddress(uint32_t address) { address_ = address; }

        // Dotted name from the top with "#index" on array elements; the name every
        // operation takes.
        std::string GetFullName() const;
        // The same without indices: the identifier of the parameter's language texts.
        std::string GetPathName() const;
        std::string GetLabel() const;
        std::string GetDescription() const;

        static uint32_t GetElementSize(uint32_t type);
        static bool IsValidAddition(uint32_t type, uint32_t addition);

        class EX_ParameterNotCreated : public EX_Base {
          public:
            explicit EX_ParameterNotCreated(const std::string& detail);
        };

      private:
        static constexpr int kChangedVsDevice = 0;
        static constexpr int kChangedVsFile = 1;
        static constexpr int kChangedInTemporary = 2;
        static constexpr int kShown = 3;
        static constexpr int kReadOnly = 4;
        static constexpr int kArrayElement = 7;

        void SetUp(const std::string& name, uint32_t type, uint32_t address, uint32_t addition,
                   uint32_t index, const List& members, const Parameter* parent, bool shown,
                   bool readOnly, bool arrayElement, uint8_t readLevel, uint8_t changeLevel,
                   uint16_t depth);
        void CopyOptions(const Parameter& other);
        void RaiseAddresses(uint32_t offset);
        void FreeMembers();

        std::string name_;
        uint32_t type_ = NO_TYPE;
        uint32_t address_ = 0;
        uint32_t addition_ = 0;
        mutable MscBitField<unsigned char> flags_{nullptr};
        uint32_t index_ = 0;
        List members_;
        const Parameter* parent_ = nullptr;
        uint8_t readLevel_ = 0;
        uint8_t changeLevel_ = 0;
        uint16_t depth_ = 0;
        bool reportExcluded_ = false;
        bool echoExcluded_ = false;
        uint32_t lowerValue_ = 0;
        uint32_t upperValue_ = 0xFFFFFFFF;
        uint32_t mask_ = 0xFFFFFFFF;
        uint32_t dValue_ = 0;
        bool signed_ = false;
    };

    // Depth-first walk: every parameter before its members, members in file order, the items
    // of selections included. After the last parameter one more call yields null.
    class SerialIterator : public MscBase {
      public:
        explicit SerialIterator(const VqCfgConfigLayout& layout);
        bool HasMore() const;
        const Parameter* Next(const Parameter*& out);
        const Parameter* Next();

      private:
        struct Position {
            const Parameter::List* list;
            size_t index;
        };
        const VqCfgConfigLayout& layout_;
        std::vector<Position> path_;
    };

    class EX_NoConfigLayoutCreated : public EX_Base {
      public:
        EX_NoConfigLayoutCreated();
    };
    class EX_InvalidVqCfgFile : public EX_Base {
      public:
        EX_InvalidVqCfgFile();
    };

    // Reads the layout file (a scrambled save-stream container).
    explicit VqCfgConfigLayout(const std::string& fileName);
    // Parses layout text that is already out of its container.
    explicit VqCfgConfigLayout(std::istream& text);
    ~VqCfgConfigLayout() override;
    VqCfgConfigLayout(const VqCfgConfigLayout&) = delete;
    VqCfgConfigLayout& operator=(const VqCfgConfigLayout&) = delete;

    const Parameter::List& GetParameters() const { return parameters_; }
    Parameter* FindParameter(const std::string& dottedName) const;
    bool AddParameter(Parameter* parameter);
    void Clear();
    uint16_t CountElements(const Parameter* parameter) const;
    const std::string& GetFileName() const { return fileName_; }

    // End address of a parameter (one past its last byte) and the array stride that follows
    // from it.
    static uint32_t GetEndAddress(const Parameter& parameter);
    static uint32_t GetArrayStride(const Parameter& prototype);

    // Limits that keep a hostile file from exhausting the program: nesting of structures and
    // the number of parameters the reading of one layout may build, copies of nested members
    // and array elements included (one per byte of the image; the shipped layout needs a few
    // hundred). They keep any file's reading well below a second.
    static constexpr uint16_t kMaxDepth = 32;
    static constexpr uint32_t kMaxParameters = 16384;

  private:
    friend class VqCfgLayoutParser;
    void Parse(std::istream& text);
    void ExpandArray(const Parameter& prototype, uint32_t elementCount);

    std::string fileName_;
    Parameter::List parameters_;
    // Names of the top-level parameters, array elements included: a new name is checked
    // against them without scanning every parameter read so far.
    std::unordered_set<std::string> names_;
    uint16_t depth_ = 0;
};
