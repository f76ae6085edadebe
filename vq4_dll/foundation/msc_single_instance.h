#pragma once

#include <cxxabi.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "foundation/ex_base.h"
#include "foundation/exception_report.h"
#include "foundation/msc_base.h"

// Qualified class name of T ("TProgressDialog::SingleWrapper"), for exception texts.
template <class T>
std::string mscTypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    return (status == 0 && demangled) ? std::string(demangled.get()) : typeid(T).name();
}

namespace MscSingleInstanceExceptions {
class EX_InstanceExists : public EX_Base {
public:
    explicit EX_InstanceExists(const std::string& typeName)
        : EX_Base("MscSingleInstanceExceptions::EX_InstanceExists"), typeName_(typeName) {
        GetStream() << "it is not allowed that more than one instance of the class " << typeName
                    << " exists";
    }
    const std::string& GetTypeName() const { return typeName_; }

private:
    std::string typeName_;
};
class EX_InstanceNotExists : public EX_Base {
public:
    explicit EX_InstanceNotExists(const std::string& typeName)
        : EX_Base("MscSingleInstanceExceptions::EX_InstanceNotExists") {
        GetStream() << "from the class " << typeName << " currently no instance exists";
    }
};
class EX_InstanceIsInUse : public EX_Base {
public:
    explicit EX_InstanceIsInUse(const std::string& typeName)
        : EX_Base("MscSingleInstanceExceptions::EX_InstanceIsInUse") {
        GetStream() << "the instance of the class " << typeName << " currently is in use";
    }
};
class EX_InstanceIsCurrentlyNotInUse : public EX_Base {
public:
    explicit EX_InstanceIsCurrentlyNotInUse(const std::string& typeName)
        : EX_Base("MscSingleInstanceExceptions::EX_InstanceIsCurrentlyNotInUse") {
        GetStream() << "the instance of the class " << typeName << " currently is not in use";
    }
};
}  // namespace MscSingleInstanceExceptions

// Registry of the one object of type T and counted handles to it. T's constructor creates the
// registration (a member), T's destructor destroys it. Destructors never throw: a registration
// destroyed while handles remain, or a surplus release, is written to the exception log.
template <class T>
class MscSingleInstance : public MscBase {
public:
    explicit MscSingleInstance(T* object) {
        T* expected = nullptr;
        if (!InstancePtr.compare_exchange_strong(expected, object))
            throw MscSingleInstanceExceptions::EX_InstanceExists(mscTypeName<T>());
    }
    ~MscSingleInstance() override {
        InstancePtr.store(nullptr);
        if (UseCount.load() != 0)
            reportException(MscSingleInstanceExceptions::EX_InstanceIsInUse(mscTypeName<T>()),
                            __FILE__, __LINE__);
    }
    MscSingleInstance(const MscSingleInstance&) = delete;
    MscSingleInstance& operator=(const MscSingleInstance&) = delete;

    // Counted handle; built in the caller's storage, never copied. A handle of a derived type D
    // is built from the pointer a base handle hands out and counts in D's own counter.
    class User : public MscBase {
    public:
        explicit User(T* object) : object_(object) { ++UseCount; }
        ~User() override {
            int32_t current = UseCount.load();
            do {
                if (current <= 0) {
                    reportException(MscSingleInstanceExceptions::EX_InstanceIsCurrentlyNotInUse(
                                        mscTypeName<T>()),
                                    __FILE__, __LINE__);
                    return;
                }
            } while (!UseCount.compare_exchange_weak(current, current - 1));
        }
        User(const User&) = delete;
        User& operator=(const User&) = delete;

        T* Get() const { return object_; }
        T* operator->() const { return object_; }

    private:
        T* object_;
    };

    static User GetUser() {
        T* object = InstancePtr.load();
        if (!object) throw MscSingleInstanceExceptions::EX_InstanceNotExists(mscTypeName<T>());
        return User(object);
    }
    static bool Exists() { return InstancePtr.load() != nullptr; }
    static int32_t GetUseCount() { return UseCount.load(); }

    static inline std::atomic<T*> InstancePtr{nullptr};
    static inline std::atomic<int32_t> UseCount{0};
};
