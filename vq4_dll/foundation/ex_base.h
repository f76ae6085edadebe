#pragma once

#include <memory>
#include <ostream>
#include <sstream>
#include <string>

// Root of every exception the library throws. The text starts with "<TypeName> " and goes on
// with what the derived constructor writes into the stream.
class EX_Base {
public:
    explicit EX_Base(const std::string& typeName);
    EX_Base(const EX_Base& other);
    EX_Base& operator=(const EX_Base& other);
    virtual ~EX_Base();

    std::string GetMessage() const;
    std::ostream& GetStream() { return *stream_; }

private:
    std::unique_ptr<std::ostringstream> stream_;
};

// Writes the text, a line end and flushes.
std::ostream& operator<<(std::ostream& os, const EX_Base& ex);

// Stands for a caught exception that is neither an EX_Base nor a standard exception.
class EX_NotDefined : public EX_Base {
public:
    EX_NotDefined(const char* file, int line);
};

// Thrown by default bodies of virtual operations a derived class must supply.
class EX_PureVirtualFunctionCalled : public EX_Base {
public:
    explicit EX_PureVirtualFunctionCalled(const std::string& location);
};
