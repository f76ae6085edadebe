#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "foundation/ex_base.h"
#include "foundation/msc_base.h"
#include "foundation/msc_thread.h"

namespace DgnErrorListExceptions {
class EX_CannotCreateList : public EX_Base {
  public:
    EX_CannotCreateList() : EX_Base("DgnErrorListExceptions::EX_CannotCreateList") {
        GetStream() << "cannot create the error-list";
    }
};
class EX_CannotCreateFile : public EX_Base {
  public:
    explicit EX_CannotCreateFile(const std::string& fileName)
        : EX_Base("DgnErrorListExceptions::EX_CannotCreateFile") {
        GetStream() << "cannot create the file " << fileName;
    }
};
class EX_InvalidIndex : public EX_Base {
  public:
    explicit EX_InvalidIndex(uint16_t index) : EX_Base("DgnErrorListExceptions::EX_InvalidIndex") {
        GetStream() << "invalid index " << index << " while accessing error-list ";
    }
};
class EX_CannotAccessList : public EX_Base {
  public:
    EX_CannotAccessList() : EX_Base("DgnErrorListExceptions::EX_CannotAccessList") {
        GetStream() << "cannot access the error-list";
    }
};
}  // namespace DgnErrorListExceptions

// The library's copy of a device error list: at most a few entries and the number of errors
// the device reported, which may be larger. An iterator holds the list's lock for its whole
// life, so entries are never replaced under it; the lock is not re-entrant.
template <class Item>
class DgnErrorList : public MscBase {
  public:
    class Iterator : public MscBase {
      public:
        explicit Iterator(DgnErrorList& list) : list_(list) { list_.Lock(); }
        ~Iterator() override { list_.Unlock(); }
        Iterator(const Iterator&) = delete;
        Iterator& operator=(const Iterator&) = delete;

        bool HasNext() const { return position_ < std::min(list_.itemCount_, list_.totalCount_); }
        // Copies the next entry; without one the last entry again (an empty list throws
        // EX_InvalidIndex).
        void Next(Item& item) {
            if (HasNext()) ++position_;
            item = list_.At(static_cast<uint16_t>(position_ - 1));
        }

      private:
        DgnErrorList& list_;
        uint16_t position_ = 0;
    };

    DgnErrorList() : lock_("error-list") {}
    ~DgnErrorList() override { Clear(); }
    DgnErrorList(const DgnErrorList&) = delete;
    DgnErrorList& operator=(const DgnErrorList&) = delete;

    void Lock() { lock_.Lock(); }
    void Unlock() { lock_.Unlock(); }
    // The list's lock, for an MscLockGuard.
    MscLockable& GetLock() { return lock_; }

    void Create(uint16_t count, uint16_t total) {
        if (items_) Clear();
        if (count == 0) return;
        MscLockGuard guard(lock_);
        std::unique_ptr<Item[]> items(new (std::nothrow) Item[count]);
        if (!items) throw DgnErrorListExceptions::EX_CannotCreateList();
        items_ = std::move(items);
        itemCount_ = count;
        totalCount_ = total;
    }

    void Clear() {
        MscLockGuard guard(lock_);
        items_.reset();
        itemCount_ = 0;
        totalCount_ = 0;
    }

    // Takes no lock.
    Item& At(uint16_t index) {
        if (index >= itemCount_) throw DgnErrorListExceptions::EX_InvalidIndex(index);
        if (!items_) throw DgnErrorListExceptions::EX_CannotAccessList();
        return items_[index];
    }

    uint16_t GetCount() const { return itemCount_; }
    uint16_t GetTotal() const { return totalCount_; }

    // "total number: <total>", a blank line, then "  i: <entry>" per entry; nothing for an
    // empty list. Takes no lock.
    void WriteToStream(std::ostream& os) {
        if (itemCount_ == 0) return;
        os << "total number: " << totalCount_ << "\n\n";
        for (uint16_t i = 0; i < itemCount_; ++i) {
            std::string index = std::to_string(i);
            if (index.size() < 3) index.insert(0, 3 - index.size(), ' ');
            os << index << ": " << At(i) << "\n";
        }
    }

    virtual int ReadFromDevice() { throw EX_PureVirtualFunctionCalled(""); }
    virtual int ClearOnDevice() { throw EX_PureVirtualFunctionCalled(""); }

  private:
    MscLockable lock_;
    std::unique_ptr<Item[]> items_;
    uint16_t itemCount_ = 0;
    uint16_t totalCount_ = 0;
};
