#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

// Fixed-capacity ring. A full ring loses its oldest entry on the next Put. It never deletes
// what it holds and has no lock: its owner serialises access.
template <class T>
class MscRing {
  public:
    explicit MscRing(int32_t capacity)
        : slots_(static_cast<size_t>(capacity > 0 ? capacity : 1)),
          capacity_(capacity > 0 ? capacity : 1) {}

    int32_t Size() const {
        if (read_ < write_) return write_ - read_;
        if (write_ < read_) return capacity_ + write_ - read_;
        return full_ ? capacity_ : 0;
    }

    int32_t GetCapacity() const { return capacity_; }

    T Get() {
        if (!full_ && read_ == write_) throw std::runtime_error("no new contents in ring");
        full_ = false;
        read_ = Next(read_);
        return slots_[static_cast<size_t>(read_)];
    }

    // Put on a full ring drops the oldest entry; PutOverwriting hands it to the caller so that
    // an owned pointer can be released.
    void Put(const T& value) {
        T lost{};
        PutOverwriting(value, lost);
    }
    bool PutOverwriting(const T& value, T& lost) {
        bool dropped = false;
        if (read_ == write_ && full_) {
            read_ = Next(read_);
            lost = slots_[static_cast<size_t>(read_)];
            dropped = true;
        }
        write_ = Next(write_);
        slots_[static_cast<size_t>(write_)] = value;
        if (read_ == write_) full_ = true;
        return dropped;
    }

    void Clear() {
        slots_.assign(static_cast<size_t>(capacity_), T{});
        write_ = 0;
        read_ = 0;
        full_ = false;
    }

  private:
    int32_t Next(int32_t pos) const { return pos + 1 >= capacity_ ? 0 : pos + 1; }

    int32_t write_ = 0;
    int32_t read_ = 0;
    std::vector<T> slots_;
    int32_t capacity_;
    bool full_ = false;
};
