#include "foundation/pccfg_container.h"

#include <fstream>
#include <iterator>
#include <new>

#include "foundation/msc_save_stream.h"
#include "foundation/msc_string.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class Cursor {
  public:
    explicit Cursor(const std::string& data) : data_(data) {}

    void SkipSpace() {
        while (pos_ < data_.size() && IsSpace(data_[pos_])) ++pos_;
    }
    bool AtEnd() const { return pos_ >= data_.size(); }

    // Digits with an optional sign, within [min, max].
    bool ReadInteger(int64_t min, int64_t max, int64_t& value) {
        SkipSpace();
        bool negative = false;
        if (pos_ < data_.size() && (data_[pos_] == '+' || data_[pos_] == '-')) {
            negative = data_[pos_] == '-';
            ++pos_;
        }
        int64_t v = 0;
        size_t digits = 0;
        while (pos_ < data_.size() && data_[pos_] >= '0' && data_[pos_] <= '9') {
            v = v * 10 + (data_[pos_] - '0');
            if (v > max + 1) return false;  // far enough to know it is out of range
            ++pos_;
            ++digits;
        }
        if (digits == 0) return false;
        if (negative) v = -v;
        if (v < min || v > max) return false;
        value = v;
        return true;
    }

    // Skips everything up to a double quote, then takes the text up to the next one.
    bool ReadQuoted(std::string& out) {
        while (pos_ < data_.size() && data_[pos_] != '"') ++pos_;
        if (pos_ >= data_.size()) return false;
        ++pos_;
        size_t end = data_.find('"', pos_);
        if (end == std::string::npos) return false;
        out.assign(data_, pos_, end - pos_);
        pos_ = end + 1;
        return true;
    }

  private:
    const std::string& data_;
    size_t pos_ = 0;
};

std::string Trimmed(std::string s) {
    mscTrim(s);
    return s;
}

}  // namespace

PcCfgContainer::Parameter::Parameter(const std::string& name)
    : name_(mscToUpperCopy(Trimmed(name))) {}

void PcCfgContainer::Parameter::Print(std::ostream& os) const {
    os << GetType() << " \"" << name_ << "\" ";
}

PcCfgContainer::StringParameter::StringParameter(const std::string& name,
                                                 const std::string& defaultValue)
    : Parameter(name), default_(Trimmed(defaultValue)), value_(default_) {}

void PcCfgContainer::StringParameter::SetValue(const std::string& value) {
    value_ = Trimmed(value);
}

void PcCfgContainer::StringParameter::Print(std::ostream& os) const {
    Parameter::Print(os);
    os << "\"" << default_ << "\" \"" << value_ << "\"\n";
}

void PcCfgContainer::IntegerParameter::Print(std::ostream& os) const {
    Parameter::Print(os);
    os << " " << default_ << " " << value_ << "\n";
}

PcCfgContainer::PcCfgContainer(const std::string& layoutFilePath) : path_(layoutFilePath) {
    if (path_.empty()) return;
    try {
        ReadLayout();
    } catch (...) {
        Clear();
        throw EX_NoParamContainerCreated();
    }
}

PcCfgContainer::~PcCfgContainer() {
    Clear();
}

void PcCfgContainer::ReadLayout() {
    std::ifstream file(path_, std::ios::binary);
    MscSaveIStream stream(file, true);
    if (!stream.good()) throw EX_InvalidPcCfgFile();
    std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    Parse(data, parameters_);
}

void PcCfgContainer::Parse(const std::string& data, ParameterMap& parameters) {
    Cursor c(data);
    for (;;) {
        c.SkipSpace();
        if (c.AtEnd()) return;  // the data ends where a record would begin: a normal end
        int64_t type = 0;
        if (!c.ReadInteger(0, UINT32_MAX, type)) throw EX_InvalidPcCfgFile();
        std::string name;
        if (!c.ReadQuoted(name)) throw EX_InvalidPcCfgFile();
        std::unique_ptr<Parameter> parameter;
        if (type == 1) {
            std::string def;
            if (!c.ReadQuoted(def)) throw EX_InvalidPcCfgFile();
            parameter.reset(new (std::nothrow) StringParameter(name, def));
        } else if (type == 2) {
            int64_t def = 0;
            if (!c.ReadInteger(INT32_MIN, INT32_MAX, def)) throw EX_InvalidPcCfgFile();
            parameter.reset(new (std::nothrow) IntegerParameter(name, static_cast<int32_t>(def)));
        } else {
            throw EX_InvalidPcCfgFile();
        }
        if (!parameter) throw EX_ParameterNotCreated("by creating object");
        // A later declaration of a name is dropped without a word.
        std::string key = parameter->GetName();
        if (!parameters.count(key)) parameters.emplace(std::move(key), std::move(parameter));
    }
}

bool PcCfgContainer::AddParameter(std::unique_ptr<Parameter> parameter) {
    if (!parameter) return false;
    std::string key = parameter->GetName();
    if (parameters_.count(key)) return false;
    parameters_.emplace(std::move(key), std::move(parameter));
    return true;
}

PcCfgContainer::Parameter* PcCfgContainer::GetParameter(const std::string& name) const {
    auto it = parameters_.find(mscToUpperCopy(name));
    return it == parameters_.end() ? nullptr : it->second.get();
}

void PcCfgContainer::Clear() {
    parameters_.clear();
}
