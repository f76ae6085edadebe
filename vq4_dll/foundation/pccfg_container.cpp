/*
 * Builds the set of typed settings that a layout file declares and keeps it in a map keyed by
 * upper-cased name. Construction reads the whole file into a string, Parse turns it record by
 * record into parameters, and GetParameter then looks them up. The map owns the parameters, so a
 * pointer handed out is good only until Clear or the destructor.
 */
#include "foundation/pccfg_container.h"

#include <fstream>
#include <iterator>
#include <new>

#include "foundation/msc_save_stream.h"
#include "foundation/msc_string.h"
#include "foundation/text_cursor.h"

namespace {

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

// value_ copies default_, which works because the class declares default_ first and members are
// initialised in that order.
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
        // Whatever went wrong, the caller sees this one type; Clear has already dropped the
        // records read before the fault.
        throw EX_NoParamContainerCreated();
    }
}

PcCfgContainer::~PcCfgContainer() {
    Clear();
}

// Calling this again adds names new to the map but leaves parameters already there, with their
// current values, as they are.
void PcCfgContainer::ReadLayout() {
    std::ifstream file(path_, std::ios::binary);
    MscSaveIStream stream(file, true);
    if (!stream.good()) throw EX_InvalidPcCfgFile();
    std::string data((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    Parse(data, parameters_);
}

// The data 1 "lang" "de" 2 "count" 5 gives LANG with default and value de, and COUNT with 5.
void PcCfgContainer::Parse(const std::string& data, ParameterMap& parameters) {
    TextCursor c(data);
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
            // The nothrow form turns a failed allocation of the object into null, which the check
            // below reports as EX_ParameterNotCreated.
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

// The pointer comes by value, so a refused parameter is destroyed with the argument and the caller
// does not get it back.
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
