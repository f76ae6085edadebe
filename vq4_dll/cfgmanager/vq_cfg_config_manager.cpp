/*
 * Reads and writes single settings by name inside raw configuration images and tracks which of
 * them differ from the scanner or the file. A name is looked up in the layout, whose type,
 * address, count and mask steer ValueToText and TextToValue. Edits go to the actual or the
 * temporary image, while old and standard are sources to return to. The change marks sit on the
 * layout's parameters, not in the images, so copying an image carries no marks along and they are
 * set or cleared separately. A subclass supplies the images and the scanner access; until the
 * images exist, GetParameter and SetParameter throw.
 */
#include "cfgmanager/vq_cfg_config_manager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "cfgmanager/vq_cfg_manager_services.h"
#include "foundation/msc_progress.h"
#include "foundation/msc_string.h"

using VqCfgManagerServices::TellStatus;

namespace {

// Fields are numbered 0 to 13, so the slots must stay one more than the highest number.
// FormatSFName divides the slots among the elements of an array.
constexpr uint16_t kMaxFieldNumber = 13;
constexpr uint16_t kFieldSlots = 14;

// A decimal number in a value text: blanks before and after it are allowed, anything else
// around it is not. A number outside [minimum, maximum] fails, so that a text is never stored
// as some other value.
bool ParseNumber(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value) {
    size_t pos = 0;
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (pos < text.size() && blank(text[pos])) ++pos;
    bool negative = false;
    // One sign at most. A sign without digits fails below just as an empty text does, and "-0"
    // becomes 0, which passes a minimum of 0.
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    const size_t digitsStart = pos;
    int64_t magnitude = 0;
    constexpr int64_t kCap = int64_t{1} << 40;  // far beyond every 32-bit type
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
        // Past the cap further digits are consumed but no longer counted, so a long number fails
        // by its range and cannot overflow. Fourteen nines stop growing at 9999999999999, which is
        // outside every 32-bit range.
        if (magnitude < kCap) magnitude = magnitude * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos == digitsStart) return false;
    while (pos < text.size() && blank(text[pos])) ++pos;
    // Whatever is left over spoils the whole text: "12 " passes, "12x" and "1 2" do not.
    if (pos != text.size()) return false;
    // Written before the range is tested, so the value may be used only when the answer is true.
    value = negative ? -magnitude : magnitude;
    return value >= minimum && value <= maximum;
}

// Together with MaximumOf this gives the two's complement limits: 8 bits are -128 to 127 signed
// and 0 to 255 unsigned. The shifts are made in 64 bits because the unsigned 32-bit maximum needs
// a 1 shifted by 32.
int64_t MinimumOf(uint32_t bits, bool isSigned) {
    return isSigned ? -(int64_t{1} << (bits - 1)) : 0;
}

int64_t MaximumOf(uint32_t bits, bool isSigned) {
    return isSigned ? (int64_t{1} << (bits - 1)) - 1 : (int64_t{1} << bits) - 1;
}

// Shift of a bit-field mask: -2 for a mask the layout would refuse, -1 when the value does
// not fit into the run of set bits, else the number of clear bits below the run.
int BitFieldShift(uint32_t mask, uint32_t value) {
    if (!VqCfgConfigLayout::Parameter::IsValidAddition(VqCfgConfigLayout::BITFIELD, mask))
        return -2;
    // The search ends only at a set bit, so it relies on the check above having refused a mask
    // without one. Mask 0x1C gives shift 2 and width 3.
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    int width = 0;
    while (shift + width < 8 && ((mask >> (shift + width)) & 1u) != 0) ++width;
    // A run of three bits holds 0 to 7: with mask 0x1C the value 5 is accepted with shift 2, and 8
    // gives -1.
    if (value > (1u << width) - 1u) return -1;
    return shift;
}

}  // namespace

// --- exceptions -----------------------------------------------------------------------------

VqCfgConfigManager::EX_InvalidParameterSetting::EX_InvalidParameterSetting(const std::string& text)
    : EX_Base("VqCfgConfigManager::EX_InvalidParameterSetting") {
    GetStream() << "Set parameter wrong: " << text;
}

VqCfgConfigManager::EX_InvalidParameterGetting::EX_InvalidParameterGetting(const std::string& text)
    : EX_Base("VqCfgConfigManager::EX_InvalidParameterGetting") {
    GetStream() << "Get parameter wrong: " << text;
}

VqCfgConfigManager::EX_ErrorWhileStoring::EX_ErrorWhileStoring(const std::string& text)
    : EX_Base("VqCfgConfigManager::EX_ErrorWhileStoring") {
    GetStream() << "Error while storing: " << text;
}

VqCfgConfigManager::EX_ErrorWhileLoading::EX_ErrorWhileLoading(const std::string& text)
    : EX_Base("VqCfgConfigManager::EX_ErrorWhileLoading") {
    GetStream() << "Error while loading: " << text;
}

VqCfgConfigManager::EX_WrongParameterType::EX_WrongParameterType()
    : EX_Base("VqCfgConfigManager::EX_WrongParameterType") {
    GetStream() << "Wrong parameter-type.";
}

VqCfgConfigManager::EX_NoRightToChange::EX_NoRightToChange(const std::string& parameter)
    : EX_Base("VqCfgConfigManager::EX_NoRightToChange"), parameter_(parameter) {
    GetStream() << "No right to change parameter " << parameter << " at the level in force.";
}

VqCfgConfigManager::EX_ConfigManagerNotCreated::EX_ConfigManagerNotCreated(const std::string& text)
    : EX_Base("VqCfgConfigManager::EX_ConfigManagerNotCreated") {
    GetStream() << "config-manager cannot be created: " << text;
}

VqCfgConfigManager::EX_IncompatibleVersion::EX_IncompatibleVersion()
    : EX_Base("VqCfgConfigManager::EX_IncompatibleVersion") {
    GetStream() << "Version in configuration not compatible with this configuration program.";
}

VqCfgConfigManager::EX_IncompatibleApplication::EX_IncompatibleApplication(
    const std::string& applicationName)
    : EX_Base("VqCfgConfigManager::EX_IncompatibleApplication"), applicationName_(applicationName) {
    GetStream() << "Incompatible Application: '" << applicationName
                << "' in configuration from file";
}

VqCfgConfigManager::EX_IncompatibleRefcont::EX_IncompatibleRefcont(uint16_t field)
    : EX_Base("VqCfgConfigManager::EX_IncompatibleRefcont"), field_(field) {
    GetStream() << "Reference-contour in configuration from file not compatible with connected "
                   "scanner, field "
                << field;
}

VqCfgConfigManager::EX_IncompatibleNoRefcont::EX_IncompatibleNoRefcont()
    : EX_Base("VqCfgConfigManager::EX_IncompatibleNoRefcont") {
    GetStream() << "Application needs reference-contour in each PSF.";
}

VqCfgConfigManager::EX_IncompatibleAreaNumber::EX_IncompatibleAreaNumber()
    : EX_Base("VqCfgConfigManager::EX_IncompatibleAreaNumber") {
    GetStream() << "Number of areas in configuration from file not compatible with connected "
                   "scanner.";
}

VqCfgConfigManager::EX_IncompatiblePSFDistance::EX_IncompatiblePSFDistance()
    : EX_Base("VqCfgConfigManager::EX_IncompatiblePSFDistance") {
    GetStream() << "Distance of a area in configuration from file is larger than available with "
                   "connected scanner.";
}

// --- life -----------------------------------------------------------------------------------

VqCfgConfigManager::Timing& VqCfgConfigManager::GetTiming() {
    // One set of waiting times for the whole process, handed out by reference. WaitForReconnect
    // reads its poll step once at the start, so a change takes effect with the next wait.
    static Timing timing;
    return timing;
}

MscLockable& VqCfgConfigManager::GetLock() {
    // Never destroyed: threads and done calls at exit still use it (foundation/msc_exit.h).
    static MscLockable& lock = *new MscLockable("VqCfgConfigManager");
    return lock;
}

VqCfgConfigManager::VqCfgConfigManager(const std::string& layoutPath, ConfirmHook hook,
                                       uint32_t rangeLimit)
    : confirmHook_(hook), layout_(layoutPath), rangeLimit_(rangeLimit) {
    // Registered in the body, after the layout has been constructed: if that throws, nothing has
    // been registered.
    registration_ = std::make_unique<MscSingleInstance<VqCfgConfigManager>>(this);
}

VqCfgConfigManager::~VqCfgConfigManager() {
    // The explicit resets fix the order of release independently of the order in which the members
    // are declared; the registration goes last.
    standard_.reset();
    actual_.reset();
    temporary_.reset();
    old_.reset();
    storeTemporary_.reset();
    registration_.reset();
}

void VqCfgConfigManager::CreateDataSets() {
    // The base has no images of its own, so the four sets stay null until a subclass creates them.
    throw EX_PureVirtualFunctionCalled("");
}

// --- value translation ----------------------------------------------------------------------

bool VqCfgConfigManager::ValueToText(const VqCfgConfigData::Iterator& reader, uint32_t type,
                                     uint32_t address, uint32_t addition, std::string& out,
                                     uint32_t mask, bool isSigned) {
    // Emptied first, so that an unknown type or a refused bit number does not leave an earlier
    // value in the caller's text.
    out.clear();
    switch (type) {
        case VqCfgConfigLayout::NO_TYPE:
            throw EX_InvalidParameterGetting("parameter has no type");
        case VqCfgConfigLayout::STRING: {
            std::string text;
            text.reserve(addition);
            reader.ReadBytes(address, addition, text);
            out = text;
            return true;
        }
        case VqCfgConfigLayout::WORD:
        case VqCfgConfigLayout::WORD_SELECTION: {
            uint8_t bytes[2] = {reader.Read(address), reader.Read(address + 1)};
            const uint16_t word = DecodeWord(bytes) & static_cast<uint16_t>(mask & 0xFFFF);
            out = std::to_string(word);
            return true;
        }
        case VqCfgConfigLayout::DWORD: {
            uint8_t bytes[4];
            for (uint32_t i = 0; i < 4; ++i) bytes[i] = reader.Read(address + i);
            // The mask is applied to the raw bits before the sign is considered: with a full mask,
            // four bytes of 0xFF read as -1 when signed and as 4294967295 when not.
            const uint32_t value = DecodeDWord(bytes) & mask;
            out = isSigned ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
            return true;
        }
        case VqCfgConfigLayout::BIT: {
            if (addition > 7) throw EX_InvalidParameterGetting("invalid bit-number");
            // Here addition is the number of the bit, counted from the lowest: byte 0x20 with bit
            // 5 gives "1".
            out = ((reader.Read(address) >> addition) & 1u) ? "1" : "0";
            return true;
        }
        case VqCfgConfigLayout::BYTE:
        case VqCfgConfigLayout::BYTE_SELECTION:
        case VqCfgConfigLayout::CHARACTER: {
            const uint8_t value = reader.Read(address) & static_cast<uint8_t>(mask & 0xFF);
            // A character is given as its number too, so the byte 0x41 reads as "65" and not as a
            // letter.
            out = isSigned ? std::to_string(static_cast<int8_t>(value)) : std::to_string(value);
            return true;
        }
        case VqCfgConfigLayout::BITFIELD: {
            // Here addition is the mask, and the value is moved down to bit 0: byte 0xB4 with mask
            // 0x1C leaves 0x14, shifted by 2 that is "5". A mask with no bit among the lowest
            // eight is refused.
            int shift = 0;
            while (shift < 8 && ((addition >> shift) & 1u) == 0) ++shift;
            if (shift == 8) throw EX_InvalidParameterGetting("invalid bit-mask");
            out = std::to_string((reader.Read(address) & (addition & 0xFF)) >> shift);
            return true;
        }
        case VqCfgConfigLayout::STRUCTURE:
            throw EX_InvalidParameterGetting("parameter is a structure");
        default:
            // False means that the type is not known here; the problems of known types throw
            // instead.
            return false;
    }
}

bool VqCfgConfigManager::TextToValue(VqCfgConfigData& data, uint32_t type, uint32_t address,
                                     uint32_t addition, const std::string& text, uint32_t mask,
                                     bool isSigned) {
    // In each case the checks come before the first write, so a refused text leaves the image as
    // it was.
    VqCfgConfigData::Iterator bytes(&data);
    int64_t number = 0;
    auto parse = [&](uint32_t bits, bool withSign) {
        if (!ParseNumber(text, MinimumOf(bits, withSign), MaximumOf(bits, withSign), number))
            throw EX_InvalidParameterSetting("value is invalid");
    };
    // Only the bits of the mask are the parameter's: a value with others set would be cut
    // silently to something the operator never entered.
    auto checkMask = [&](uint32_t bits, uint32_t m) {
        // A shift of a 32-bit number by 32 is undefined, hence the separate case. The limit to the
        // width also drops the sign bits of a negative number: -1 as a byte is tested as 0xFF.
        const uint32_t all = bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u;
        if ((static_cast<uint32_t>(number) & all & ~m) != 0)
            throw EX_InvalidParameterSetting("value is invalid");
    };
    switch (type) {
        case VqCfgConfigLayout::NO_TYPE:
            throw EX_InvalidParameterSetting("parameter has no type");
        case VqCfgConfigLayout::STRING: {
            if (text.size() > addition) throw EX_InvalidParameterSetting("string to long");
            // Only the empty text gets this far with a field of no bytes, and there is nothing to
            // write.
            if (addition == 0) return true;
            // Every byte is checked before the first one changes.
            for (uint32_t i = 0; i < addition; ++i) bytes.Read(address + i);
            // The rest of the field is filled with zeros so that no tail of a longer old text
            // survives: "AB" in a field of four becomes 41 42 00 00.
            for (uint32_t i = 0; i < addition; ++i)
                bytes.Write(address + i, i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
            return true;
        }
        case VqCfgConfigLayout::WORD:
        case VqCfgConfigLayout::WORD_SELECTION: {
            parse(16, isSigned);
            checkMask(16, mask);
            uint8_t old[2] = {bytes.Read(address), bytes.Read(address + 1)};
            const uint16_t m = static_cast<uint16_t>(mask & 0xFFFF);
            // Bits outside the mask keep their old content: with mask 0x0FFF, writing 5 over
            // 0xA123 stores 0xA005. The value 4096 has bit 12 set and was already refused by
            // checkMask.
            const uint16_t word =
                static_cast<uint16_t>((static_cast<uint16_t>(number) & m) | (DecodeWord(old) & ~m));
            uint8_t encoded[2];
            EncodeWord(word, encoded);
            bytes.Write(address, encoded[0]);
            bytes.Write(address + 1, encoded[1]);
            return true;
        }
        case VqCfgConfigLayout::DWORD: {
            parse(32, isSigned);
            checkMask(32, mask);
            uint8_t old[4];
            // All four old bytes are read before the first new one is written; they supply the
            // bits outside the mask.
            for (uint32_t i = 0; i < 4; ++i) old[i] = bytes.Read(address + i);
            const uint32_t value =
                (static_cast<uint32_t>(number) & mask) | (DecodeDWord(old) & ~mask);
            uint8_t encoded[4];
            EncodeDWord(value, encoded);
            for (uint32_t i = 0; i < 4; ++i) bytes.Write(address + i, encoded[i]);
            return true;
        }
        case VqCfgConfigLayout::BIT: {
            if (!ParseNumber(text, 0, 1, number))
                throw EX_InvalidParameterSetting("value is invalid");
            if (!VqCfgConfigLayout::Parameter::IsValidAddition(VqCfgConfigLayout::BIT, addition))
                throw EX_InvalidParameterSetting("invalid bit-number");
            uint8_t byte = bytes.Read(address);
            // The other seven bits of the byte may belong to other parameters and stay: setting
            // bit 3 in 0x41 gives 0x49.
            byte = number ? static_cast<uint8_t>(byte | (1u << addition))
                          : static_cast<uint8_t>(byte & ~(1u << addition));
            bytes.Write(address, byte);
            return true;
        }
        case VqCfgConfigLayout::BYTE:
        case VqCfgConfigLayout::BYTE_SELECTION:
        case VqCfgConfigLayout::CHARACTER: {
            parse(8, isSigned);
            checkMask(8, mask);
            const uint8_t m = static_cast<uint8_t>(mask & 0xFF);
            const uint8_t old = bytes.Read(address);
            bytes.Write(address, static_cast<uint8_t>((static_cast<uint8_t>(number) & m) |
                                                      (old & static_cast<uint8_t>(~m))));
            return true;
        }
        case VqCfgConfigLayout::BITFIELD: {
            // 255 is only the outer limit of a byte; BitFieldShift then applies the limit that
            // follows from the width of the mask.
            if (!ParseNumber(text, 0, 255, number))
                throw EX_InvalidParameterSetting("value is invalid");
            const int shift = BitFieldShift(addition, static_cast<uint32_t>(number));
            if (shift == -2) throw EX_InvalidParameterSetting("invalid bitfield-mask");
            if (shift == -1) throw EX_InvalidParameterSetting("value is invalid");
            const uint8_t m = static_cast<uint8_t>(addition);
            const uint8_t old = bytes.Read(address);
            // With mask 0x1C the value 5 becomes 0x14, and an old byte 0xE3 turns into 0xF7: the
            // bits outside the mask are kept.
            bytes.Write(address, static_cast<uint8_t>((old & static_cast<uint8_t>(~m)) |
                                                      (m & (number << shift))));
            return true;
        }
        case VqCfgConfigLayout::STRUCTURE:
            throw EX_InvalidParameterSetting("parameter is a structure");
        default:
            // Nothing has been written in this case, and SetParameter therefore sets no marks.
            return false;
    }
}

// The images hold numbers with the low byte first, whatever the byte order of the machine: 0x1234
// is stored as 34 12. The four coding functions must keep to the same order.
void VqCfgConfigManager::EncodeWord(uint16_t value, uint8_t* buffer) {
    buffer[0] = static_cast<uint8_t>(value & 0xFF);
    buffer[1] = static_cast<uint8_t>(value >> 8);
}

void VqCfgConfigManager::EncodeDWord(uint32_t value, uint8_t* buffer) {
    for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(value >> (8 * i));
}

uint16_t VqCfgConfigManager::DecodeWord(const uint8_t* buffer) {
    return static_cast<uint16_t>(buffer[0] | (buffer[1] << 8));
}

uint32_t VqCfgConfigManager::DecodeDWord(const uint8_t* buffer) {
    // Each byte is widened to unsigned 32 bits before its shift; as a plain int, a top byte of
    // 0x80 or more would be shifted into the sign bit.
    return static_cast<uint32_t>(buffer[0]) | (static_cast<uint32_t>(buffer[1]) << 8) |
           (static_cast<uint32_t>(buffer[2]) << 16) | (static_cast<uint32_t>(buffer[3]) << 24);
}

// --- parameters -----------------------------------------------------------------------------

VqCfgConfigData& VqCfgConfigManager::SetForReading(uint8_t dataId) const {
    // Points at the owner and not at the image, so that one test after the switch finds a missing
    // set and can name it in the message.
    const std::unique_ptr<VqCfgConfigData>* set = nullptr;
    const char* name = nullptr;
    switch (dataId) {
        case kActualId:
            set = &actual_;
            name = "actual";
            break;
        case kTemporaryId:
            set = &temporary_;
            name = "temporary";
            break;
        case kOldId:
            set = &old_;
            name = "old";
            break;
        case kStandardId:
            set = &standard_;
            name = "standard";
            break;
        default:
            throw EX_InvalidParameterGetting("invalid config-data-id");
    }
    if (!*set) throw EX_InvalidParameterGetting(std::string(name) + " config-data not given.");
    return **set;
}

bool VqCfgConfigManager::GetParameter(const std::string& name, std::string& out, uint8_t dataId) {
    const Parameter* p = layout_.FindParameter(name);
    if (!p) throw EX_InvalidParameterGetting("unknown parameter " + name);
    VqCfgConfigData::Iterator reader(&SetForReading(dataId));
    // The layout's count is passed as the addition and means something different for each type:
    // the length of a string, the number of a bit or the mask of a bit field.
    return ValueToText(reader, p->GetType(), p->GetAddress(), p->GetCount(), out, p->GetMask(),
                       p->IsSigned());
}

bool VqCfgConfigManager::SetParameter(const std::string& name, const std::string& text,
                                      uint8_t dataId) {
    const Parameter* p = layout_.FindParameter(name);
    if (!p) throw VqCfgConfigData::EX_NoDataCreated();
    VqCfgConfigData* set = nullptr;
    // Only the actual and the temporary image can be written by name; the ids of old and standard
    // are refused, although GetParameter reads them.
    if (dataId == kActualId) {
        set = actual_.get();
    } else if (dataId == kTemporaryId) {
        set = temporary_.get();
    } else {
        throw EX_InvalidParameterSetting("Wrong config-data-id.");
    }
    if (!set) throw VqCfgConfigData::EX_NoDataCreated();
    // The right is checked before the text is looked at or a byte is changed, against the level in
    // force at this moment. When the level cannot be found out, the change is refused as well.
    if (IsParameterReadOnly(p)) throw EX_NoRightToChange(p->GetFullName());
    const bool written = TextToValue(*set, p->GetType(), p->GetAddress(), p->GetCount(), text,
                                     p->GetMask(), p->IsSigned());
    if (written) {
        // The mark follows from the successful write, not from a comparison: storing the value
        // that was already there marks the parameter, too.
        if (dataId == kActualId)
            p->SetChangedVsDeviceAndFile();
        else
            p->SetChangedInTemporary();
        notInDevice_ = 1;
        notInFile_ = 1;
        questionSuppressed_ = 0;
        TellStatus([](StsVQ4Info& s) { s.SetConfigChanged(); });
    }
    return written;
}

bool VqCfgConfigManager::ReadWord(const std::string& name, uint8_t dataId, uint16_t& value) {
    // Takes the way through the text form, so the type and mask handling of ValueToText applies. A
    // failure of whatever kind becomes false and leaves the caller's value untouched, which spares
    // callers the exceptions of GetParameter.
    try {
        std::string text;
        if (!GetParameter(name, text, dataId)) return false;
        std::istringstream in(text);
        unsigned long number = 0;
        if (!(in >> number)) return false;
        value = static_cast<uint16_t>(number);
        return true;
    } catch (...) {
        return false;
    }
}

const VqCfgConfigLayout::Parameter* VqCfgConfigManager::FindParameterByFullName(
    const std::string& fullName) const {
    // Only the wanted name is put into capitals, so the match depends on the layout giving its
    // full names in capitals.
    const std::string wanted = mscToUpperCopy(fullName);
    const Parameter* found = nullptr;
    VqCfgConfigLayout::SerialIterator it(layout_);
    while (it.HasMore() && !found) {
        const Parameter* p = it.Next();
        if (p && p->GetFullName() == wanted) found = p;
    }
    return found;
}

uint8_t VqCfgConfigManager::GetParameterAccess(const Parameter* parameter) const {
    if (!parameter) return 0;
    uint16_t level = 0;
    // Without a known level nothing is granted, not even reading.
    if (!VqCfgManagerServices::GetCurrentLevel(level)) return 0;
    uint8_t access = 0;
    // The answer is 0 for no access, 1 for reading and 2 for changing. With read level 1 and
    // change level 3, a user at level 2 gets 1 and at level 3 gets 2; a parameter that is
    // read-only in the layout never gets 2.
    if (parameter->GetReadLevel() <= level) access = 1;
    if (!parameter->IsReadOnly() && parameter->GetChangeLevel() <= level) access = 2;
    return access;
}

bool VqCfgConfigManager::IsParameterReadOnly(const Parameter* parameter) const {
    // A null parameter counts as read-only, so callers may pass on the result of a failed search.
    return !parameter || parameter->IsReadOnly() || GetParameterAccess(parameter) < 2;
}

bool VqCfgConfigManager::IsParameterVisible(const Parameter* parameter) const {
    // Two conditions are independent here: the layout must show the parameter, and the level must
    // at least allow reading it.
    return parameter && parameter->IsShown() && GetParameterAccess(parameter) > 0;
}

const VqCfgConfigLayout::Parameter* VqCfgConfigManager::FindOutline() const {
    const Parameter* outline = nullptr;
    VqCfgConfigLayout::SerialIterator it(layout_);
    // Stops at the first parameter of that name in the order of the walk; FormatSFName uses this
    // one as the pattern for all fields.
    while (it.HasMore() && !outline) {
        const Parameter* p = it.Next();
        if (p && p->GetName() == "OUTLINE") outline = p;
    }
    return outline;
}

std::string VqCfgConfigManager::FormatSFName(uint16_t field, bool withIndex) const {
    if (field > kMaxFieldNumber) throw std::runtime_error("invalid sf number given");
    const Parameter* outline = FindOutline();
    if (!outline) return {};
    std::vector<std::string> components;
    // Climbs from the outline's parent to the root, so the components are collected innermost
    // first and have to be turned round at the end.
    for (const Parameter* a = outline->GetParent(); a; a = a->GetParent()) {
        const Parameter* parent = a->GetParent();
        if (a->IsArrayElement()) {
            const uint16_t count = layout_.CountElements(a);
            // More elements than fields cannot be mapped onto the fields.
            if (count == 0 || kFieldSlots / count == 0) return {};
            std::string component = a->GetName();
            // The slots are shared out evenly among the elements: with 7 elements each covers 14 /
            // 7 = 2 fields, so field 5 belongs to element 2.
            if (withIndex) component += "#" + std::to_string(field / (kFieldSlots / count));
            components.push_back(component);
        } else if (parent && parent->IsArrayElement()) {
            const auto& members = parent->GetMembers();
            if (members.empty()) return {};
            // The place within the element selects the member: with two members, field 5 gives 5 %
            // 2 = 1, the second one. The name of the member actually climbed through is replaced
            // by it.
            components.push_back(members[field % members.size()]->GetName());
        } else {
            components.push_back(a->GetName());
        }
    }
    std::string name;
    // Reversed, the components read from the root downwards, with a dot only between two of them.
    for (auto it = components.rbegin(); it != components.rend(); ++it)
        name += (name.empty() ? "" : ".") + *it;
    return name;
}

// --- change marks ---------------------------------------------------------------------------

bool VqCfgConfigManager::HasChangedVsDevice() const {
    // Looks at the marks and not at the bytes: a value changed and then set back still counts as
    // changed until the marks are cleared. The walk ends at the first mark.
    bool changed = false;
    VqCfgConfigLayout::SerialIterator it(layout_);
    while (it.HasMore() && !changed) {
        const Parameter* p = it.Next();
        if (p && p->IsChangedVsDevice()) changed = true;
    }
    return changed;
}

bool VqCfgConfigManager::HasChangedVsFile() const {
    bool changed = false;
    VqCfgConfigLayout::SerialIterator it(layout_);
    while (it.HasMore() && !changed) {
        const Parameter* p = it.Next();
        if (p && p->IsChangedVsFile()) changed = true;
    }
    return changed;
}

void VqCfgConfigManager::ResetChangedVsDevice() {
    // Marks against the device and against the file are cleared separately, because writing to one
    // says nothing about the other.
    ForEachParameter([](const Parameter& p) { p.ClearChangedVsDevice(); });
}

void VqCfgConfigManager::ResetChangedVsFile() {
    ForEachParameter([](const Parameter& p) { p.ClearChangedVsFile(); });
}

// --- ranges ---------------------------------------------------------------------------------

bool VqCfgConfigManager::IsWholeImageRange(const RangeList& ranges) const {
    if (!actual_ || ranges.empty()) return false;
    // Only the first range is compared; this fits the single range that GetChangedRanges returns.
    return ranges.front().first == actual_->GetFirstAddress() &&
           ranges.front().last == actual_->GetLastAddress();
}

bool VqCfgConfigManager::NeedsConfirmation(const RangeList& ranges) {
    // One range that asks for it is enough; an empty list needs no confirmation.
    return std::any_of(ranges.begin(), ranges.end(),
                       [](const AdressRange& r) { return r.NeedsConfirmation(); });
}

bool VqCfgConfigManager::AllowsWholeImageRange() {
    // GetChangedRanges asks this only when a range limit is set; the answer false would make it
    // return no range at all.
    return true;
}

bool VqCfgConfigManager::FillChangedRangeArray(uint32_t (*ranges)[2], uint32_t& count) {
    count = 0;
    // The limit is also the capacity the caller's array must have. With a limit of 0 not even the
    // first entry may be written.
    if (rangeLimit_ == 0) return false;
    std::vector<const Parameter*> changed;
    ForEachParameter([&](const Parameter& p) {
        // Structures and entries without a type have no bytes of their own to transfer; their
        // members are walked separately.
        if (p.GetType() == VqCfgConfigLayout::NO_TYPE ||
            p.GetType() == VqCfgConfigLayout::STRUCTURE)
            return;
        if (p.IsChangedVsDevice() || p.IsChangedVsFile()) changed.push_back(&p);
    });
    // No change is a success with a count of 0, in contrast to the false returned for too many
    // ranges.
    if (changed.empty()) return true;
    // Stable by address: equal addresses keep their walk order.
    std::stable_sort(changed.begin(), changed.end(), [](const Parameter* a, const Parameter* b) {
        return a->GetAddress() < b->GetAddress();
    });
    auto lastByte = [](const Parameter* p) {
        // The last address is inclusive: four bytes at address 20 end at 23. A size of 0 is caught
        // because size - 1 would wrap round in unsigned arithmetic.
        uint32_t size = Parameter::GetElementSize(p->GetType());
        if (p->GetType() == VqCfgConfigLayout::STRING) size *= p->GetCount();
        return p->GetAddress() + (size == 0 ? 0 : size - 1);
    };
    uint32_t used = 1;
    ranges[0][0] = changed[0]->GetAddress();
    ranges[0][1] = lastByte(changed[0]);
    for (size_t i = 1; i < changed.size(); ++i) {
        const Parameter* p = changed[i];
        // Sorting has put neighbours next to each other, so a parameter that starts right behind
        // the open range extends it: 10 to 11 followed by a byte at 12 becomes 10 to 12, while a
        // byte at 14 opens a new range.
        if (p->GetAddress() == ranges[used - 1][1] + 1) {
            ranges[used - 1][1] = lastByte(p);
            continue;
        }
        // The array is full and this parameter has no place. The entries so far are valid but
        // incomplete, which is why the answer is false although count is set.
        if (used == rangeLimit_) {
            count = used;
            return false;
        }
        ranges[used][0] = p->GetAddress();
        ranges[used][1] = lastByte(p);
        ++used;
    }
    count = used;
    return true;
}

VqCfgConfigManager::RangeList VqCfgConfigManager::GetChangedRanges() {
    if (!actual_) return {};
    if (rangeLimit_ != 0 && !AllowsWholeImageRange()) return {};
    // The change marks are not consulted: the one range returned spans the image from its first to
    // its last address.
    return {AdressRange{actual_->GetFirstAddress(), actual_->GetLastAddress(), 0}};
}

// --- scanner hooks of the subclass ----------------------------------------------------------

void VqCfgConfigManager::EnterConfigMode() {
    // The base knows no scanner. This and the following hooks throw, so a subclass that lacks one
    // is noticed at the first call instead of silently doing nothing.
    throw EX_PureVirtualFunctionCalled("");
}

bool VqCfgConfigManager::ConfirmTransfer() {
    throw EX_PureVirtualFunctionCalled("");
}

void VqCfgConfigManager::LeaveConfigMode(bool, bool) {
    throw EX_PureVirtualFunctionCalled("");
}

bool VqCfgConfigManager::SetContour(const std::string&, uint16_t, ConArea&, uint8_t) {
    throw EX_PureVirtualFunctionCalled("");
}

bool VqCfgConfigManager::GetContour(uint16_t, ConArea&, uint8_t) {
    throw EX_PureVirtualFunctionCalled("");
}

void VqCfgConfigManager::WriteFieldName(uint16_t, std::ostream&, uint8_t) {
    throw EX_PureVirtualFunctionCalled("");
}

// Does nothing, unlike the hooks above, so a subclass need not replace it.
void VqCfgConfigManager::ReservedOperation() {}

// Waits in two stages: up to n polls for the connection to drop, then up to 2n polls for it to
// come back. With n = 10 the bar has 30 steps. There is no result, so a caller who needs the
// connection must ask for it afterwards.
void VqCfgConfigManager::WaitForReconnect(uint16_t n, const char* action) {
    // A fresh bar that moves with the polls: a full bar over a long wait reads as a hang.
    MscProgress::Start(3u * n);
    MscProgress::SetAction(action);
    auto connected = [](bool& answer) {
        try {
            VqCfgManagerServices::Status status;
            answer = status->IsConnected();
            return true;
        } catch (...) {
            return false;  // nobody can tell; waiting would not help
        }
    };
    const uint32_t step = GetTiming().reconnectPollMs;
    bool up = false;
    for (uint32_t i = 0; i < n; ++i) {
        // Ends as soon as the scanner is gone. Without this stage the second one could see the old
        // connection, still up, and end at once.
        if (!connected(up) || !up) break;
        MscThread::Sleep(step);
        MscProgress::SetPosition(i + 1);
    }
    // Sets the bar to the end of the first stage even if the drop came early, so that the second
    // stage always starts from n.
    MscProgress::SetPosition(n);
    for (uint32_t i = 0; i < 2u * n; ++i) {
        // If the scanner never went down during the first stage, this ends at the first poll.
        if (!connected(up) || up) break;
        MscThread::Sleep(step);
        MscProgress::SetPosition(n + i + 1);
    }
    MscProgress::Finish();
}

// --- data sets and flags --------------------------------------------------------------------

void VqCfgConfigManager::CopySet(std::unique_ptr<VqCfgConfigData>& to,
                                 const std::unique_ptr<VqCfgConfigData>& from) {
    // Copies the content, not the ownership. If either set is missing nothing happens, and a
    // missing target is not created.
    if (to && from) *to = *from;
}

bool VqCfgConfigManager::IsDataValid() const {
    // A missing actual set counts as invalid, so callers need not test for it first.
    return actual_ && actual_->IsValid();
}

void VqCfgConfigManager::SetDataInvalid() {
    if (actual_) actual_->SetInvalid();
}

VqCfgConfigManager::FormatParameterHook VqCfgConfigManager::SetFormatParameterHook(
    FormatParameterHook hook) {
    // The previous hook is returned so that a caller can put it back after a temporary
    // replacement.
    FormatParameterHook previous = formatHook_;
    formatHook_ = hook;
    return previous;
}

VqCfgConfigManager::InfoValueHook VqCfgConfigManager::SetInfoValueHook(InfoValueHook hook) {
    InfoValueHook previous = infoHook_;
    infoHook_ = hook;
    return previous;
}

void VqCfgConfigManager::TellApplication() {
    try {
        std::string application;
        // Reporting the application is a service to the display only: a missing set or parameter
        // leaves the status as it was, and no exception reaches the caller, whose data is already
        // in place.
        if (!actual_ || !GetParameter("sk-data.application", application, kActualId)) return;
        TellStatus([&](StsVQ4Info& s) { s.SetApplication(application); });
    } catch (...) {
    }
}

void VqCfgConfigManager::BeginTemporary() {
    if (!actual_ || !temporary_) return;
    *temporary_ = *actual_;
    // The temporary set now equals the actual one, so marks from an earlier editing round must go;
    // otherwise AcceptTemporary would report them as changes of this one.
    ForEachParameter([](const Parameter& p) { p.ClearChangedInTemporary(); });
}

void VqCfgConfigManager::AcceptTemporary() {
    if (!actual_ || !temporary_) return;
    *actual_ = *temporary_;
    bool any = false;
    ForEachParameter([&](const Parameter& p) {
        // The whole image has been copied, and the temporary marks tell which parameters now count
        // as changed against device and file. The temporary marks themselves are not cleared here.
        if (p.IsChangedInTemporary()) {
            p.SetChangedVsDeviceAndFile();
            any = true;
        }
    });
    // Accepting without an edit leaves the flags alone, so no unsaved change is reported.
    if (any) {
        notInDevice_ = 1;
        notInFile_ = 1;
        questionSuppressed_ = 0;
    }
}

std::vector<const VqCfgConfigLayout::Parameter*> VqCfgConfigManager::AcceptTemporaryData() {
    std::vector<const Parameter*> refused;
    if (!actual_ || !temporary_) return refused;
    uint16_t level = 0;
    const bool known = VqCfgManagerServices::GetCurrentLevel(level);
    // The change level alone decides: a field's outline is read-only as a value, yet its
    // change level guards the contour.
    ForEachParameter([&](const Parameter& p) {
        // With an unknown level each changed parameter is refused. At level 2, a change with
        // change level 2 is taken over and one with change level 3 is refused.
        if (p.IsChangedInTemporary() && (!known || p.GetChangeLevel() > level))
            refused.push_back(&p);
    });
    for (const Parameter* p : refused) {
        // Its actual value goes back into the temporary set, bits outside its mask untouched.
        std::string value;
        const VqCfgConfigData::Iterator reader(actual_.get());
        if (!ValueToText(reader, p->GetType(), p->GetAddress(), p->GetCount(), value, p->GetMask(),
                         p->IsSigned()) ||
            !TextToValue(*temporary_, p->GetType(), p->GetAddress(), p->GetCount(), value,
                         p->GetMask(), p->IsSigned()))
            throw EX_InvalidParameterSetting("cannot keep " + p->GetFullName());
        // Must happen before AcceptTemporary, which would otherwise mark the refused parameter as
        // changed in the actual set.
        p->ClearChangedInTemporary();
    }
    // What is still marked is permitted; the caller gets the refused parameters and can name them
    // to the operator.
    AcceptTemporary();
    return refused;
}

void VqCfgConfigManager::TemporaryFromOld() {
    if (!old_ || !temporary_) return;
    *temporary_ = *old_;
    // The marks described edits in the content that has just been overwritten.
    ForEachParameter([](const Parameter& p) { p.ClearChangedInTemporary(); });
}

void VqCfgConfigManager::ActualToOld() {
    if (!old_ || !actual_) return;
    *old_ = *actual_;
    // The old set becomes the new point of return. The marks against the file stay, because this
    // copy does not write one.
    ForEachParameter([](const Parameter& p) {
        p.ClearChangedVsDevice();
        p.ClearChangedInTemporary();
    });
}

void VqCfgConfigManager::RestoreOldData() {
    if (!old_ || !actual_) return;
    *actual_ = *old_;
    ForEachParameter([](const Parameter& p) {
        p.ClearChangedVsDevice();
        p.ClearChangedVsFile();
    });
    // Decides which source the restored data is counted to: when set, the data comes from the
    // device and is missing in the file (0, 0, 1 for the three flags below), otherwise the reverse
    // (1, 1, 0).
    const bool inSync = inSync_ != 0;
    fromFile_ = inSync ? 0 : 1;
    notInDevice_ = inSync ? 0 : 1;
    notInFile_ = inSync ? 1 : 0;
    TellStatus([inSync](StsVQ4Info& s) {
        if (inSync)
            s.SetConfigSourceDevice();
        else
            s.SetConfigSourceFile();
    });
    // The actual image has been replaced as a whole, so the application shown in the status may
    // have changed with it.
    TellApplication();
}

void VqCfgConfigManager::LoadStandardData() {
    if (!standard_ || !actual_) return;
    *actual_ = *standard_;
    // Marked without comparing values, so a parameter whose standard value equals the previous one
    // is marked as well.
    ForEachParameter([](const Parameter& p) { p.SetChangedVsDeviceAndFile(); });
    fromFile_ = 0;
    TellStatus([](StsVQ4Info& s) { s.SetConfigSourceDevice(); });
    TellApplication();
}
