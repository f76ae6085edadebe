#pragma once

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>

// Root class of every class of the library: numbers each object and counts the live ones
// for the leak check of the exported interface.
class MscBase {
public:
    MscBase();
    MscBase(const MscBase&);  // a copy is a new object with a new number
    MscBase& operator=(const MscBase&) { return *this; }
    virtual ~MscBase();

    virtual void Print(std::ostream& os) const;
    virtual std::string ToString() const;

    uint32_t GetInstanceNumber() const { return instanceNumber_; }

    static void StoreNumberOfObjects();
    static bool TestNumberOfObjects();
    static int32_t GetNumberOfObjects();

    static void SetDebug(bool on);
    static bool IsDebug();

    // Error record handed to the error callbacks of the scanner link.
    class Error;

private:
    uint32_t instanceNumber_;

    static std::atomic<uint32_t> nextInstanceNumber_;
    static std::atomic<int32_t> liveObjects_;
    static std::atomic<int32_t> storedObjects_;
    static std::atomic<bool> debug_;
};

class MscBase::Error : public MscBase {
public:
    Error(int32_t number, std::string text) : number_(number), text_(std::move(text)) {}
    int32_t GetNumber() const { return number_; }
    const std::string& GetText() const { return text_; }

private:
    int32_t number_;
    std::string text_;
};
