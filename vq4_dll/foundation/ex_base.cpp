/*
 * Keeps the text of an exception in a string stream that each object owns: the base constructor
 * writes the type name, derived constructors append through GetStream. Copying carries the text
 * over into a new stream, so later writes to one exception leave the other unchanged.
 */
#include "foundation/ex_base.h"

EX_Base::EX_Base(const std::string& typeName) : stream_(std::make_unique<std::ostringstream>()) {
    *stream_ << "<" << typeName << "> ";
}

EX_Base::EX_Base(const EX_Base& other) : stream_(std::make_unique<std::ostringstream>()) {
    *stream_ << other.GetMessage();
}

EX_Base& EX_Base::operator=(const EX_Base& other) {
    if (this != &other) {
        // The new stream is filled before the old one is replaced, so a failed allocation leaves
        // the target's text intact.
        auto s = std::make_unique<std::ostringstream>();
        *s << other.GetMessage();
        stream_ = std::move(s);
    }
    return *this;
}

EX_Base::~EX_Base() = default;

std::string EX_Base::GetMessage() const { return stream_->str(); }

std::ostream& operator<<(std::ostream& os, const EX_Base& ex) {
    os << ex.GetMessage() << std::endl;
    return os;
}

EX_NotDefined::EX_NotDefined(const char* file, int line) : EX_Base("EX_NotDefined") {
    GetStream() << "an undefined exception occured: " << "file: " << (file ? file : "")
                << "   line: " << line;
}

EX_PureVirtualFunctionCalled::EX_PureVirtualFunctionCalled(const std::string& location)
    : EX_Base("EX_PureVirtualFunctionCalled") {
    GetStream() << "a pure virtual function was called ";
    if (!location.empty()) GetStream() << "at line: " << location;
}
