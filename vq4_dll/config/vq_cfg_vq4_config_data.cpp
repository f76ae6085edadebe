/*
 * Keeps the echo of a protected write in a second buffer beside the configuration image, and
 * stamps dates and times into the image. Echo bytes arrive through StoreEchoBytes, count as
 * readable once the echo is marked valid, and replace the image when TakeOverEcho runs. Both
 * buffers take their size from start_ and stop_, so these bounds must be set before either is
 * allocated. Two flags are kept apart: one says that an echo was received, the other that its
 * bytes may be used now.
 */
#include "config/vq_cfg_vq4_config_data.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace {

MscSystemInfo::Time DefaultClock() {
    return MscSystemInfo::Time::Now();
}

// Atomic, so that SetClock can swap the function while another thread is taking a stamp.
std::atomic<VqCfgVQ4ConfigData::ClockFn> gClock{&DefaultClock};

constexpr uint32_t kMaxEchoSize = 65535;

}  // namespace

// --- exceptions ---

VqCfgVQ4ConfigData::EX_InvalidContour::EX_InvalidContour(const std::string& text)
    : EX_Base("VqCfgVQ4ConfigData::EX_InvalidContour") {
    GetStream() << "invalid contour given: " << text << std::endl;
}

VqCfgVQ4ConfigData::EX_ReceivedDataIsInvalid::EX_ReceivedDataIsInvalid()
    : EX_Base("VqCfgVQ4ConfigData::EX_ReceivedDataIsInvalid") {
    GetStream() << "received config-data is invalid";
}

VqCfgVQ4ConfigData::EX_ReceivedSFNumberIsInvalid::EX_ReceivedSFNumberIsInvalid(uint8_t number)
    : EX_Base("VqCfgVQ4ConfigData::EX_ReceivedSFNumberIsInvalid") {
    // The cast makes the stream print a number; a uint8_t would go out as a character, 65 as "A".
    GetStream() << "received sf-number " << static_cast<unsigned>(number) << " is invalid";
}

VqCfgVQ4ConfigData::EX_CannotSendCommand::EX_CannotSendCommand(uint8_t id)
    : EX_Base("VqCfgVQ4ConfigData::EX_CannotSendCommand"), id_(id) {
    GetStream() << "cannot send command 0x" << std::hex << std::nouppercase
                << static_cast<unsigned>(id) << std::dec;
}

VqCfgVQ4ConfigData::EX_CannotSwitchVQ4ToConfig::EX_CannotSwitchVQ4ToConfig(const std::string& text)
    : EX_Base("VqCfgVQ4ConfigData::EX_CannotSwitchVQ4ToConfig") {
    GetStream() << "cannot switch the VQ4 into operation mode 'config': " << text;
}

VqCfgVQ4ConfigData::EX_ConfigError::EX_ConfigError(const std::string& text)
    : EX_Base("VqCfgVQ4ConfigData::EX_ConfigError") {
    GetStream() << "error while configuration: " << text;
}

VqCfgVQ4ConfigData::EX_CannotEndVQ4Config::EX_CannotEndVQ4Config(const std::string& text)
    : EX_Base("VqCfgVQ4ConfigData::EX_CannotEndVQ4Config") {
    GetStream() << "cannot end VQ4 operation mode 'config': " << text;
}

VqCfgVQ4ConfigData::EX_NotInConfig::EX_NotInConfig()
    : EX_Base("VqCfgVQ4ConfigData::EX_NotInConfig") {
    GetStream() << "VQ4 is not in operation mode 'config' ";
}

VqCfgVQ4ConfigData::EX_InConfig::EX_InConfig() : EX_Base("VqCfgVQ4ConfigData::EX_InConfig") {
    GetStream() << "VQ4 is currently in operation mode 'config' ";
}

// --- construction ---

VqCfgVQ4ConfigData::VqCfgVQ4ConfigData()
    : VqCfgConfigData(MemoryLayout::kStart, MemoryLayout::kStart + MemoryLayout::kSize - 1, true) {
    // Virtual calls made by the base constructor cannot reach this class's Allocate, so the echo
    // buffer has to be created here.
    SetupEcho(false, nullptr, false, false);
    for (uint16_t n = 0; n < MemoryLayout::kFieldCount; ++n) StampFieldTime(n);
    StampConfigTime();
}

VqCfgVQ4ConfigData::~VqCfgVQ4ConfigData() {
    ReleaseEcho();
}

void VqCfgVQ4ConfigData::SetClock(ClockFn clock) {
    gClock = clock ? clock : &DefaultClock;
}

VqCfgVQ4ConfigData::Timing& VqCfgVQ4ConfigData::GetTiming() {
    // One instance serves all images, so a changed value holds for every later user until it is
    // set back.
    static Timing timing;
    return timing;
}

// --- overrides ---

void VqCfgVQ4ConfigData::Free() {
    VqCfgConfigData::Free();
    ReleaseEcho();
}

void VqCfgVQ4ConfigData::ClearRange(uint32_t first, uint32_t last) {
    VqCfgConfigData::ClearRange(first, last);
    if (!echo_) throw EX_NoDataCreated();
    // The echo loses its validity even if the range lies outside it and nothing is zeroed below.
    // The last address is inclusive: 512 to 513 clears two bytes.
    echoValid_ = 0;
    if (first >= echoSize_ || last >= echoSize_ || last < first) return;
    std::memset(echo_.get() + first, 0, last - first + 1);
}

VqCfgConfigData& VqCfgVQ4ConfigData::operator=(const VqCfgConfigData& other) {
    // Without this check, ReleaseEcho would destroy the echo that is about to be copied.
    if (&other == this) return *this;
    VqCfgConfigData::operator=(other);
    ReleaseEcho();
    const auto* image = dynamic_cast<const VqCfgVQ4ConfigData*>(&other);
    if (image) {
        // Runs after the base assignment because the echo is sized from start_ and stop_. The
        // configuration mode flag is copied along with the echo; a source of another class gives
        // an empty echo and mode off.
        SetupEcho(image->configMode_ != 0, image->echo_.get(), image->echoValid_ != 0,
                  image->echoReceived_ != 0);
    } else {
        SetupEcho(false, nullptr, false, false);
    }
    return *this;
}

void VqCfgVQ4ConfigData::UpdateReservedWord2() {
    WriteWord(MemoryLayout::kReservedWord2Address, GetReservedWord2());
}

bool VqCfgVQ4ConfigData::IsComplete() const {
    return start_ == 0 && stop_ == layout_.GetLastAddress() && HasBuffer();
}

bool VqCfgVQ4ConfigData::IsAddressInRange(uint32_t address) const {
    // Must come before the cast to 16 bits, which would turn 65536 into 0 and let it pass as the
    // first byte.
    if (address > 0xFFFF) return false;
    return layout_.IsInImage(static_cast<uint16_t>(address), 1) &&
           VqCfgConfigData::IsAddressInRange(address);
}

void VqCfgVQ4ConfigData::Allocate() {
    // The echo goes first: if its size or memory is refused, the exception leaves before the image
    // is allocated anew.
    AllocateEcho();
    VqCfgConfigData::Allocate();
}

void VqCfgVQ4ConfigData::PrepareForTransfer() {
    // Overwrites whatever bytes 534 and 535 held, so the word that goes out is the one this class
    // defines.
    WriteWord(MemoryLayout::kReservedWord1Address, GetReservedWord1());
}

bool VqCfgVQ4ConfigData::AcceptsLoadedRange(uint32_t start, uint32_t stop) const {
    // Only a whole image, 0 to 16383, is accepted; a part of one is refused.
    return start == layout_.GetFirstAddress() && stop == layout_.GetLastAddress();
}

// --- echo buffer ---

void VqCfgVQ4ConfigData::SetupEcho(bool configMode, const uint8_t* source, bool echoValid,
                                   bool echoReceived) {
    // Counted in 64 bits: bounds of 0 and 0xFFFFFFFF give 4294967296, which is refused, where 32
    // bits would wrap to 0.
    const uint64_t size = static_cast<uint64_t>(stop_) - start_ + 1;
    if (size > kMaxEchoSize) throw EX_InvalidAdress(static_cast<uint32_t>(size));
    echoSize_ = static_cast<uint32_t>(size);
    configMode_ = configMode ? 1 : 0;
    AllocateEcho();
    // The source must hold at least echoSize_ bytes. A null source leaves the zeroes from
    // AllocateEcho.
    if (source && echo_) std::memcpy(echo_.get(), source, echoSize_);
    // Set only now, since AllocateEcho clears echoValid_.
    echoValid_ = echoValid ? 1 : 0;
    echoReceived_ = echoReceived ? 1 : 0;
}

void VqCfgVQ4ConfigData::AllocateEcho() {
    const uint64_t size = static_cast<uint64_t>(stop_) - start_ + 1;
    if (size > kMaxEchoSize) throw EX_InvalidAdress(static_cast<uint32_t>(size));
    echo_.reset();
    echoSize_ = static_cast<uint32_t>(size);
    if (echoSize_ == 0) throw EX_NoDataCreated();
    try {
        echo_.reset(new uint8_t[echoSize_]);
    } catch (const std::bad_alloc&) {
        throw EX_NoDataCreated();
    }
    echoValid_ = 0;
    std::memset(echo_.get(), 0, echoSize_);
}

void VqCfgVQ4ConfigData::ReleaseEcho() {
    echo_.reset();
    // With size 0, StoreEchoBytes refuses every address, even 0.
    echoSize_ = 0;
    echoValid_ = 0;
    echoReceived_ = 0;
}

void VqCfgVQ4ConfigData::StoreEchoBytes(const uint8_t* source, uint32_t address, uint32_t count) {
    if (!source) return;
    const uint64_t end = echoSize_;
    if (address >= end) throw EX_InvalidAdress(address);
    // With 16384 bytes, address 16380 takes 4 bytes but not 5. The 64-bit sum keeps a huge count
    // from wrapping past the check. Storing does not make the echo valid; the caller does that.
    if (static_cast<uint64_t>(address) + count > end) throw EX_InvalidAdress(address + count);
    if (!echo_) throw EX_NoDataCreated();
    std::memcpy(echo_.get() + address, source, count);
}

void VqCfgVQ4ConfigData::TakeOverEcho() {
    // No echo received means nothing to take over, which is no error; a received echo that is not
    // valid is one.
    if (!echoReceived_) return;
    if (!echoValid_) throw EX_DataIsNotValid();
    if (echo_ && buffer_) std::memcpy(buffer_.get(), echo_.get(), std::min(echoSize_, GetSize()));
    // The echo can be taken over once: echoReceived_ stays set, so a second call throws
    // EX_DataIsNotValid.
    echoValid_ = 0;
}

bool VqCfgVQ4ConfigData::IsProtectedRange(uint16_t address, uint16_t length) const {
    return layout_.TouchesFieldArea(address, length) ||
           layout_.TouchesProtectedArea(address, length);
}

// --- time stamps ---

uint16_t VqCfgVQ4ConfigData::MakeDateWord(const MscSystemInfo::Time& time) {
    // The year since 1900 fills the upper seven bits, enough up to 2027, and the day of the year
    // the lower nine. Day 60 of 2024 gives 124 * 512 + 60 = 63548, or 0xF83C.
    const unsigned year = static_cast<unsigned>(time.GetYear() - 1900) & 0x7F;
    const unsigned day = static_cast<unsigned>(time.GetDayOfYear()) & 0x1FF;
    return static_cast<uint16_t>(year << 9 | day);
}

uint16_t VqCfgVQ4ConfigData::MakeTimeWord(const MscSystemInfo::Time& time) {
    // The hour is the high byte: 14:35 becomes 0x0E23.
    return static_cast<uint16_t>(time.GetHour() << 8 | time.GetMinute());
}

void VqCfgVQ4ConfigData::WriteWord(uint32_t address, uint16_t value) {
    if (!buffer_) throw EX_NoDataCreated();
    // Both bytes are checked before either is written, so a refused word leaves the image
    // unchanged. The low byte is stored first.
    if (!VqCfgConfigData::IsAddressInRange(address) ||
        !VqCfgConfigData::IsAddressInRange(address + 1)) {
        throw EX_InvalidAdress(address);
    }
    buffer_[address - start_] = static_cast<uint8_t>(value & 0xFF);
    buffer_[address + 1 - start_] = static_cast<uint8_t>(value >> 8);
}

void VqCfgVQ4ConfigData::StampFieldTime(uint16_t fieldNumber) {
    uint16_t first = 0;
    uint16_t last = 0;
    layout_.GetFieldBounds(fieldNumber, first, last);
    // One clock reading serves both words; two readings around midnight could pair the old date
    // with the new time. In a block starting at 1024 they land at 2082 and 2084.
    const MscSystemInfo::Time now = gClock.load()();
    WriteWord(first + MemoryLayout::kFieldDateOffset, MakeDateWord(now));
    WriteWord(first + MemoryLayout::kFieldTimeOffset, MakeTimeWord(now));
}

void VqCfgVQ4ConfigData::StampConfigTime() {
    const MscSystemInfo::Time now = gClock.load()();
    WriteWord(MemoryLayout::kConfigDateAddress, MakeDateWord(now));
    WriteWord(MemoryLayout::kConfigTimeAddress, MakeTimeWord(now));
}

// --- echo byte access ---

uint8_t VqCfgVQ4ConfigData::EchoIterator::Read(uint32_t address) const {
    // The cast holds because the constructor takes nothing but a VqCfgVQ4ConfigData.
    auto* image = static_cast<VqCfgVQ4ConfigData*>(data_);
    if (!image->echo_) throw EX_NoDataCreated();
    if (!image->IsAddressInRange(address) || address >= image->echoSize_) {
        throw EX_InvalidAdress(address);
    }
    // After TakeOverEcho or ClearRange the buffer still exists, but its bytes can no longer be
    // read here.
    if (!image->echoValid_) throw EX_DataIsNotValid();
    return image->echo_[address];
}

void VqCfgVQ4ConfigData::EchoIterator::Write(uint32_t address, uint8_t value) {
    auto* image = static_cast<VqCfgVQ4ConfigData*>(data_);
    if (!image->echo_) throw EX_NoDataCreated();
    if (!image->IsAddressInRange(address) || address >= image->echoSize_) {
        throw EX_InvalidAdress(address);
    }
    if (!image->echoValid_) throw EX_DataIsNotValid();
    image->echo_[address] = value;
}
