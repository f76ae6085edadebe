#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"

// The PC parameter layout: named, typed settings with a default and a current value, declared in
// the layout file beside the program ("vq4_pccfglayout.cfg").
//
// Layout file data (inside a scrambled save-stream container): records of
//   1 "<name>" "<default text>"     a string parameter
//   2 "<name>" <default integer>    an integer parameter (32-bit signed)
// separated by white space. Names are trimmed and compared upper-cased; the first declaration
// of a name wins.
class PcCfgContainer : public MscBase {
  public:
    class Parameter : public MscBase {
      public:
        explicit Parameter(const std::string& name);
        const std::string& GetName() const { return name_; }
        // 0 for the base, 1 string, 2 integer.
        virtual int GetType() const { return 0; }
        void Print(std::ostream& os) const override;

      private:
        std::string name_;
    };

    class StringParameter : public Parameter {
      public:
        StringParameter(const std::string& name, const std::string& defaultValue);
        int GetType() const override { return 1; }
        void Print(std::ostream& os) const override;
        const std::string& GetDefault() const { return default_; }
        const std::string& GetValue() const { return value_; }
        void SetValue(const std::string& value);  // stored trimmed

      private:
        std::string default_;
        std::string value_;
    };

    class IntegerParameter : public Parameter {
      public:
        IntegerParameter(const std::string& name, int32_t defaultValue)
            : Parameter(name), default_(defaultValue), value_(defaultValue) {}
        int GetType() const override { return 2; }
        void Print(std::ostream& os) const override;
        int32_t GetDefault() const { return default_; }
        int32_t GetValue() const { return value_; }
        void SetValue(int32_t value) { value_ = value; }

      private:
        int32_t default_;
        int32_t value_;
    };

    using ParameterMap = std::map<std::string, std::unique_ptr<Parameter>>;

    class EX_InvalidPcCfgFile : public EX_Base {
      public:
        EX_InvalidPcCfgFile() : EX_Base("PcCfgContainer::EX_InvalidPcCfgFile") {
            GetStream() << "invalid file given";
        }
    };
    class EX_ParameterNotCreated : public EX_Base {
      public:
        explicit EX_ParameterNotCreated(const std::string& detail)
            : EX_Base("PcCfgContainer::EX_ParameterNotCreated") {
            GetStream() << "Parameter not created. Error: " << detail;
        }
    };
    class EX_NoParamContainerCreated : public EX_Base {
      public:
        EX_NoParamContainerCreated() : EX_Base("PcCfgContainer::EX_NoParamContainerCreated") {
            GetStream() << "Object of the class PcCfgContainer has not been created.";
        }
    };

    // Reads the layout file; an empty path gives an empty container. Any fault of the reading
    // gives EX_NoParamContainerCreated and no parameter.
    explicit PcCfgContainer(const std::string& layoutFilePath);
    ~PcCfgContainer() override;

    void ReadLayout();
    // Takes the parameter; false (and nothing taken) for a null one or a name held already.
    bool AddParameter(std::unique_ptr<Parameter> parameter);
    Parameter* GetParameter(const std::string& name) const;
    const ParameterMap& GetParameters() const { return parameters_; }
    void Clear();

    // The parser: adds the records of the layout data to the map (first name wins); raises
    // EX_InvalidPcCfgFile at the first fault, leaving the records read before it in the map.
    static void Parse(const std::string& data, ParameterMap& parameters);

  private:
    std::string path_;
    ParameterMap parameters_;
};
