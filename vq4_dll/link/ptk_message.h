#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "foundation/msc_base.h"

// Root of the protocol messages; handed around as const PtkMessage* and deleted through it.
class PtkMessage : public MscBase {
  public:
    PtkMessage() = default;
    ~PtkMessage() override = default;
};

// One VQ4 message: id, data without zero stuffing and at most eight extra bytes.
class PtkVQ4Message : public PtkMessage {
  public:
    static constexpr size_t kMaxExtra = 8;

    PtkVQ4Message(uint8_t id, const std::vector<uint8_t>& data, const std::vector<uint8_t>& extra);
    PtkVQ4Message(uint8_t id, std::vector<uint8_t>&& data, std::vector<uint8_t>&& extra);

    uint8_t GetId() const { return id_; }
    const std::vector<uint8_t>& GetData() const { return data_; }
    size_t GetDataSize() const { return data_.size(); }
    const std::vector<uint8_t>& GetExtra() const { return extra_; }

    void Print(std::ostream& os) const override;

  private:
    uint8_t id_;
    std::vector<uint8_t> data_;
    std::vector<uint8_t> extra_;
};

// A message to be sent; stays owned by whoever built it.
class PtkVQ4OutputMessage : public PtkVQ4Message {
  public:
    PtkVQ4OutputMessage(uint8_t id, const std::vector<uint8_t>& data,
                        const std::vector<uint8_t>& extra, uint8_t ackRequired);

    bool IsAckRequired() const { return ackRequired_ != 0; }

  private:
    uint8_t ackRequired_;
};
