#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

// Turns the argument vector of the program into named, typed options with defaults, prints
// the usage text on "-help" and answers typed look-ups. An option stands on the command line
// as "-" and its name; options of any type but bool take the following word as their value.
class MscCommandLine : public MscBase {
  public:
    enum Type : int32_t { kChar = 1, kString = 2, kFloat = 3, kInteger = 4, kBool = 5 };

    struct Pair {
        int32_t type = 0;
        std::string name;  // without the leading "-"
        std::string description;
        bool required = false;
        std::string value;  // empty until the option is given
        bool given = false;
        std::string defaultValue;
    };

    class EX_InvalidParameter : public EX_Base {
      public:
        explicit EX_InvalidParameter(const std::string& name);
        const std::string& GetName() const { return name_; }

      private:
        std::string name_;
    };

    class EX_InvalidType : public EX_Base {
      public:
        explicit EX_InvalidType(const std::string& typeName);
        const std::string& GetTypeName() const { return typeName_; }

      private:
        std::string typeName_;
    };

    // The argument vector is the caller's and is not copied; it must outlive the object.
    MscCommandLine(int32_t argc, const char* const* argv);
    ~MscCommandLine() override;
    MscCommandLine(const MscCommandLine&) = delete;
    MscCommandLine& operator=(const MscCommandLine&) = delete;

    void AddOption(const std::string& name, int32_t type, const std::string& description,
                   const std::string& defaultValue, bool required);

    // Reads the arguments once. "-help" or a missing required option prints the usage and
    // ends the process (PrintUsage). Unknown words are ignored.
    void Analyse();

    // The first option whose option word equals the word exactly; null when none.
    Pair* Find(const std::string& word) const;

    // Throws EX_InvalidParameter for an undeclared name, EX_InvalidType for another type.
    Pair* GetPair(const std::string& name, int32_t type) const;

    // The given value, or the default when the option was not given or given empty.
    std::string GetStringValue(const std::string& name) const;

    // True when given; otherwise true only when the default reads "TRUE" in any letter case.
    bool GetBoolValue(const std::string& name) const;

    // Writes UsageText to the standard error stream and ends the process at once with exit
    // code 1, without any clean-up of the library or the program.
    [[noreturn]] void PrintUsage() const;
    std::string UsageText() const;

    static std::string TypeName(int32_t type);
    static std::string OptionWord(const std::string& name);

  private:
    std::vector<std::unique_ptr<Pair>> options_;
    int32_t argc_;
    const char* const* argv_;
};
