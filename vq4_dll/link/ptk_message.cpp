/*
 * Builds messages whose extra part never exceeds kMaxExtra bytes, whether the vectors are copied
 * or moved in; longer input is cut without an error. The data part is kept whole.
 */
#include "link/ptk_message.h"

#include <iomanip>

namespace {
std::vector<uint8_t> FirstEight(const std::vector<uint8_t>& extra) {
    size_t n = extra.size() < PtkVQ4Message::kMaxExtra ? extra.size() : PtkVQ4Message::kMaxExtra;
    return std::vector<uint8_t>(extra.begin(), extra.begin() + static_cast<std::ptrdiff_t>(n));
}
}  // namespace

PtkVQ4Message::PtkVQ4Message(uint8_t id, const std::vector<uint8_t>& data,
                             const std::vector<uint8_t>& extra)
    : id_(id), data_(data), extra_(FirstEight(extra)) {}

PtkVQ4Message::PtkVQ4Message(uint8_t id, std::vector<uint8_t>&& data, std::vector<uint8_t>&& extra)
    : id_(id), data_(std::move(data)), extra_(std::move(extra)) {
    // Tests the member, since the parameter has been moved from by now.
    if (extra_.size() > kMaxExtra) extra_.resize(kMaxExtra);
}

void PtkVQ4Message::Print(std::ostream& os) const {
    std::ios::fmtflags f = os.flags();
    // The cast makes the id print as a number and not as a character: id 5 with two data bytes
    // gives "id: 0x05 data: 2 bytes, extra: 0 bytes".
    os << "id: 0x" << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(id_)
       << std::dec << " data: " << data_.size() << " bytes, extra: " << extra_.size() << " bytes";
    os.flags(f);
}

PtkVQ4OutputMessage::PtkVQ4OutputMessage(uint8_t id, const std::vector<uint8_t>& data,
                                         const std::vector<uint8_t>& extra, uint8_t ackRequired)
    : PtkVQ4Message(id, data, extra), ackRequired_(ackRequired) {}
