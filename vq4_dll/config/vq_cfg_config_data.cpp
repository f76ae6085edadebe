#include "config/vq_cfg_config_data.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <locale>
#include <new>
#include <streambuf>

#include "config/vq_cfg_services.h"

namespace {
constexpr const char* kLocation = "src\\vqcfgconfigdata";
// A block read from a file never spans more than the 16-bit address space of the protocol.
constexpr uint32_t kMaxLoadedSize = 0x10000;
}  // namespace

// --- exceptions ---

VqCfgConfigData::EX_InvalidAdress::EX_InvalidAdress(uint32_t address)
    : EX_Base("VqCfgConfigData::EX_InvalidAdress"), address_(address) {
    GetStream() << "invalid access to outbound adress " << std::hex << std::nouppercase << address
                << std::dec;
}

VqCfgConfigData::EX_DataIsNotValid::EX_DataIsNotValid()
    : EX_Base("VqCfgConfigData::EX_DataIsNotValid") {
    GetStream() << "use of invalid configuration data";
}

VqCfgConfigData::EX_NoDataCreated::EX_NoDataCreated()
    : EX_Base("VqCfgConfigData::EX_NoDataCreated") {
    GetStream() << "no configuration data-block was created";
}

VqCfgConfigData::EX_InvalidIDRead::EX_InvalidIDRead(uint16_t id)
    : EX_Base("VqCfgConfigData::EX_InvalidIDRead"), id_(id) {
    GetStream() << "read invalid system-id 0x" << std::hex << std::nouppercase << id << std::dec
                << " while reading from file";
}

VqCfgConfigData::EX_InvalidFile::EX_InvalidFile() : EX_Base("VqCfgConfigData::EX_InvalidFile") {
    GetStream() << "invalid file given";
}

VqCfgConfigData::EX_OtherKindOfFile::EX_OtherKindOfFile()
    : EX_Base("VqCfgConfigData::EX_OtherKindOfFile") {
    GetStream() << "the file holds no configuration data";
}

VqCfgConfigData::EX_ErrorWhileStoring::EX_ErrorWhileStoring(const std::string& step)
    : EX_Base("VqCfgConfigData::EX_ErrorWhileStoring"), step_(step) {
    GetStream() << "error while storing the config-data: " << step;
}

VqCfgConfigData::EX_ErrorWhileLoading::EX_ErrorWhileLoading(const std::string& step)
    : EX_Base("VqCfgConfigData::EX_ErrorWhileLoading"), step_(step) {
    GetStream() << "error while loading the config-data: " << step;
}

// --- construction ---

VqCfgConfigData::VqCfgConfigData(uint32_t start, uint32_t stop, bool withLevel)
    : withLevel_(withLevel ? 1 : 0) {
    Setup(start, stop, nullptr, false, nullptr);
}

VqCfgConfigData::~VqCfgConfigData() {
    ReleaseBuffer();
}

void VqCfgConfigData::Setup(uint32_t start, uint32_t stop, const uint8_t* source, bool valid,
                            const MscCRC* crcSettings) {
    start_ = start;
    stop_ = stop;
    Allocate();
    if (buffer_ && source) std::memcpy(buffer_.get(), source, GetSize());
    valid_ = valid ? 1 : 0;
    if (crcSettings) {
        crc_ = *crcSettings;
        AttachCrc(buffer_.get(), buffer_ ? GetSize() : 0);
    }
}

void VqCfgConfigData::ReleaseBuffer() {
    start_ = 0;
    stop_ = 0;
    buffer_.reset();
    valid_ = 0;
    AttachCrc(nullptr, 0);
}

// --- virtual operations ---

void VqCfgConfigData::Free() {
    ReleaseBuffer();
}

void VqCfgConfigData::ClearRange(uint32_t first, uint32_t last) {
    valid_ = 0;
    if (!buffer_) return;
    if (first < start_ || first > stop_) throw EX_InvalidAdress(first);
    if (last < start_ || last > stop_) throw EX_InvalidAdress(last);
    if (last < first) return;
    std::memset(buffer_.get() + (first - start_), 0, last - first + 1);
}

void VqCfgConfigData::ClearAll() {
    ClearRange(start_, stop_);
}

bool VqCfgConfigData::WriteAllToDevice() {
    return WriteToDevice(start_, stop_, true);
}

void VqCfgConfigData::ReadAllFromDevice() {
    ReadFromDevice(start_, stop_);
}

bool VqCfgConfigData::WriteToDevice(uint32_t, uint32_t, bool) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

void VqCfgConfigData::ReadFromDevice(uint32_t, uint32_t) {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

uint16_t VqCfgConfigData::GetReservedWord1() const {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

uint16_t VqCfgConfigData::GetReservedWord2() const {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

void VqCfgConfigData::UpdateReservedWord2() {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

uint16_t VqCfgConfigData::GetSystemId() const {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

bool VqCfgConfigData::IsComplete() const {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

void VqCfgConfigData::PrepareForTransfer() {
    throw EX_PureVirtualFunctionCalled(kLocation);
}

bool VqCfgConfigData::IsAddressInRange(uint32_t address) const {
    return start_ <= address && address <= stop_;
}

void VqCfgConfigData::Allocate() {
    buffer_.reset();
    AttachCrc(nullptr, 0);
    if (stop_ < start_) std::swap(start_, stop_);
    const uint64_t size = static_cast<uint64_t>(stop_) - start_ + 1;
    try {
        buffer_.reset(new uint8_t[size]);
    } catch (const std::bad_alloc&) {
        throw EX_NoDataCreated();
    }
    ClearRange(start_, stop_);
    AttachCrc(buffer_.get(), static_cast<uint32_t>(size));
}

uint16_t VqCfgConfigData::GetCRC() const {
    return crc_.Compute(crcData_, crcLength_, 0);
}

bool VqCfgConfigData::AcceptLoadedByte(uint32_t) const {
    return true;
}

bool VqCfgConfigData::AcceptsLoadedRange(uint32_t start, uint32_t stop) const {
    const uint32_t low = std::min(start, stop);
    const uint32_t high = std::max(start, stop);
    return high - low < kMaxLoadedSize;
}

VqCfgConfigData& VqCfgConfigData::operator=(const VqCfgConfigData& other) {
    if (&other == this) return *this;
    ReleaseBuffer();
    Setup(other.start_, other.stop_, other.buffer_.get(), other.valid_ != 0, &other.crc_);
    authorityLevel_ = other.authorityLevel_;
    withLevel_ = other.withLevel_;
    return *this;
}

void VqCfgConfigData::StoreBytes(const uint8_t* source, uint32_t address, uint32_t count) {
    if (!source) return;
    const uint64_t end = static_cast<uint64_t>(start_) + (buffer_ ? GetSize() : 0);
    if (address >= end) throw EX_InvalidAdress(address);
    if (static_cast<uint64_t>(address) + count > end) throw EX_InvalidAdress(address + count);
    if (address < start_) throw EX_InvalidAdress(address);
    std::memcpy(buffer_.get() + (address - start_), source, count);
}

// --- byte access ---

uint8_t VqCfgConfigData::Iterator::Read(uint32_t address) const {
    if (!data_->HasBuffer()) throw EX_NoDataCreated();
    if (!data_->IsAddressInRange(address)) throw EX_InvalidAdress(address);
    if (!data_->IsValid()) throw EX_DataIsNotValid();
    return data_->buffer_[address - data_->start_];
}

void VqCfgConfigData::Iterator::ReadEach(uint32_t address, uint32_t count, std::string& out) const {
    for (uint32_t i = 0; i < count; ++i) out += static_cast<char>(Read(address + i));
}

void VqCfgConfigData::Iterator::ReadBytes(uint32_t address, uint32_t count,
                                          std::string& out) const {
    // A block's addresses are one unbroken range, so both ends in range put every byte
    // between in range; the checks then hold for all at once.
    const uint64_t last = static_cast<uint64_t>(address) + count - 1;
    if (count > 0 && last <= UINT32_MAX && data_->HasBuffer() && data_->IsAddressInRange(address) &&
        data_->IsValid() && data_->IsAddressInRange(static_cast<uint32_t>(last))) {
        out.append(reinterpret_cast<const char*>(data_->buffer_.get()) + (address - data_->start_),
                   count);
        return;
    }
    ReadEach(address, count, out);
}

void VqCfgConfigData::Iterator::Write(uint32_t address, uint8_t value) {
    if (!data_->HasBuffer()) throw EX_NoDataCreated();
    if (!data_->IsAddressInRange(address)) throw EX_InvalidAdress(address);
    if (!data_->IsValid()) throw EX_DataIsNotValid();
    data_->buffer_[address - data_->start_] = value;
}

// --- text form ---

namespace {

// The loops over every byte of the text form are left out of the fuzzer's coverage
// instrumentation, which turns each of their tests into a call: they meet only the form this
// program writes, which an input cannot steer; every other text goes to the stream's own
// extraction, which stays instrumented.
#if defined(__clang__)
#define NO_FUZZ_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define NO_FUZZ_COVERAGE
#endif

bool StreamBroken(const std::ios& s) {
    return s.fail() || s.bad();
}

constexpr uint32_t kBytesPerLine = 25;

// Bytes between two progress reports: a hundred reports fill the bar as well as one per byte.
uint32_t ProgressStep(uint32_t size) {
    return std::max<uint32_t>(1, size / 100);
}

// The get area of a stream buffer, which std::streambuf shows only to its own kind.
class GetArea : public std::streambuf {
  public:
    static const char* Next(std::streambuf& b) { return (b.*&GetArea::gptr)(); }
    static const char* End(std::streambuf& b) { return (b.*&GetArea::egptr)(); }
    static void Skip(std::streambuf& b, int n) { (b.*&GetArea::gbump)(n); }
};

// count bytes as "hh " each.
NO_FUZZ_COVERAGE void FormatBytes(const uint8_t* bytes, uint32_t count, const char* digits,
                                  char* out) {
    for (uint32_t k = 0; k < count; ++k, out += 3) {
        out[0] = digits[bytes[k] >> 4];
        out[1] = digits[bytes[k] & 0x0F];
        out[2] = ' ';
    }
}

// Classes of the characters of the text form: 0-15 a hex digit's value, then white space (as
// the classic locale has it) and everything else.
constexpr uint8_t kSpace = 16;
constexpr uint8_t kOther = 17;
struct CharClasses {
    uint8_t of[256];
    constexpr CharClasses() : of() {
        for (int c = 0; c < 256; ++c) of[c] = kOther;
        for (int c = '0'; c <= '9'; ++c) of[c] = static_cast<uint8_t>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) of[c] = static_cast<uint8_t>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) of[c] = static_cast<uint8_t>(c - 'A' + 10);
        for (char c : {' ', '\n', '\r', '\t', '\v', '\f'}) of[static_cast<uint8_t>(c)] = kSpace;
    }
};
constexpr CharClasses kClasses;

uint8_t ClassOf(char c) {
    return kClasses.of[static_cast<uint8_t>(c)];
}

// The usual data items, white space and one or two hex digits followed by white space, taken
// straight from the buffer's get area, at most max of them: extracting 16,384 numbers one by
// one through the stream's sentry and number parser costs far more than the data. The first
// item of another kind (a prefix, a sign, more digits, one that runs to the end of the buffered
// text) stays in the buffer for the stream's own extraction; on the items taken here that
// extraction gives the same values. Returns how many were taken.
NO_FUZZ_COVERAGE uint32_t TakeShortHexNumbers(std::streambuf& buffer, uint8_t* values,
                                              uint32_t max) {
    const char* const begin = GetArea::Next(buffer);
    const char* end = GetArea::End(buffer);
    if (!begin || end <= begin) return 0;
    if (end - begin > (1 << 30)) end = begin + (1 << 30);
    const char* p = begin;
    uint32_t n = 0;
    while (n < max) {
        // The form this program writes, one white space and two digits, in one test.
        if (end - p >= 4) {
            const uint8_t high = ClassOf(p[1]);
            const uint8_t low = ClassOf(p[2]);
            if (((ClassOf(p[0]) ^ kSpace) | (ClassOf(p[3]) ^ kSpace) | ((high | low) & 0xF0)) ==
                0) {
                values[n++] = static_cast<uint8_t>(high << 4 | low);
                p += 3;
                continue;
            }
        }
        const char* q = p;
        while (q != end && ClassOf(*q) == kSpace) ++q;
        if (q == end) break;
        uint32_t value = ClassOf(*q);
        if (value >= 16 || ++q == end) break;
        uint8_t next = ClassOf(*q);
        if (next < 16) {
            value = value * 16 + next;
            if (++q == end) break;
            next = ClassOf(*q);
        }
        if (next != kSpace) break;
        values[n++] = static_cast<uint8_t>(value);
        p = q;
    }
    GetArea::Skip(buffer, static_cast<int>(p - begin));
    return n;
}

}  // namespace

void VqCfgConfigData::StoreToStream(std::ostream& os) {
    if (!buffer_) throw EX_NoDataCreated();
    if (!IsValid()) throw EX_DataIsNotValid();
    if (StreamBroken(os)) throw EX_InvalidFile();

    PrepareForTransfer();

    os.setf(std::ios::hex, std::ios::basefield);
    struct DecimalOnExit {
        std::ostream& s;
        ~DecimalOnExit() { s.setf(std::ios::dec, std::ios::basefield); }
    } decimalOnExit{os};

    auto check = [&os](const char* step) {
        if (StreamBroken(os)) throw EX_ErrorWhileStoring(step);
    };
    os << "{ ";
    check("writing begin to file");
    os << GetSystemId() << " ";
    check("writing system-id to file");
    if (withLevel_) {
        os << VqCfgServices::GetCurrentAuthorityLevel() << " ";
        check("writing authority-level to file");
    }
    os << start_ << " ";
    check("writing start-adress to file");
    os << stop_ << " ";
    check("writing stop-adress to file");

    const uint32_t size = GetSize();
    VqCfgServices::ProgressStart(size);
    os.fill('0');
    // A line of 25 bytes ("hh ", two digits each) at a time, the progress once per step: byte
    // by byte, formatting, flushing and reporting cost far more than the data.
    const char* digits =
        (os.flags() & std::ios::uppercase) ? "0123456789ABCDEF" : "0123456789abcdef";
    const uint32_t step = ProgressStep(size);
    char line[1 + 3 * kBytesPerLine];
    line[0] = '\n';
    for (uint32_t i = 0; i < size; i += kBytesPerLine) {
        const uint32_t end = std::min(size, i + kBytesPerLine);
        FormatBytes(buffer_.get() + i, end - i, digits, line + 1);
        os.write(line, static_cast<std::streamsize>(1 + 3 * (end - i)));
        check("writing data to file");
        if (i / step != end / step) VqCfgServices::ProgressSetPosition(end - 1);
    }
    VqCfgServices::ProgressSetPosition(size);
    os << "\n}" << std::endl;
    check("writing end to file");
}

void VqCfgConfigData::LoadFromStream(std::istream& is) {
    if (StreamBroken(is) || is.eof()) throw EX_InvalidFile();

    Free();

    char c = 0;
    bool begin = false;
    while (is >> c) {
        if (c == '{') {
            begin = true;
            break;
        }
    }
    if (!begin) throw EX_InvalidFile();

    struct DecimalOnExit {
        std::istream& s;
        ~DecimalOnExit() { s.setf(std::ios::dec, std::ios::basefield); }
    } decimalOnExit{is};
    is.setf(std::ios::hex, std::ios::basefield);
    if (is.peek() == std::char_traits<char>::eof()) throw EX_InvalidFile();

    auto fail = [this](const char* step) {
        Free();
        throw EX_ErrorWhileLoading(step);
    };

    uint16_t id = 0;
    if (!(is >> id) && !is.eof()) {
        // Text where the system id belongs: no configuration was ever written here.
        Free();
        throw EX_OtherKindOfFile();
    }
    if (is.fail() || is.eof()) fail("reading system-id from file");
    if (id != GetSystemId()) {
        is.setstate(std::ios::badbit);
        throw EX_InvalidIDRead(id);
    }
    if (withLevel_) {
        uint32_t level = 0;
        if (!(is >> level) || is.eof()) fail("reading authority-level from file");
        authorityLevel_ = level;
    }
    uint32_t start = 0;
    uint32_t stop = 0;
    if (!(is >> start) || is.eof()) fail("reading start-adress from file");
    if (!(is >> stop) || is.eof()) fail("reading stop-adress from file");
    if (!AcceptsLoadedRange(start, stop)) fail("checking data after loading from file");
    start_ = start;
    stop_ = stop;

    Allocate();

    const uint32_t size = GetSize();
    VqCfgServices::ProgressStart(size);
    const uint32_t step = ProgressStep(size);
    const bool plainText = (is.flags() & std::ios::skipws) && is.getloc() == std::locale::classic();
    for (uint32_t i = 0; i < size;) {
        uint8_t values[256];
        uint32_t count = 0;
        if (plainText)
            count = TakeShortHexNumbers(*is.rdbuf(), values, std::min<uint32_t>(256, size - i));
        if (count == 0) {
            uint32_t value = 0;
            if (!(is >> value) || is.eof()) fail("reading data from file");
            values[0] = static_cast<uint8_t>(value & 0xFF);
            count = 1;
        }
        for (uint32_t k = 0; k < count; ++k, ++i) {
            if (AcceptLoadedByte(i)) buffer_[i] = values[k];
            if (i % step == 0) VqCfgServices::ProgressSetPosition(i);
        }
    }
    VqCfgServices::ProgressSetPosition(size);

    bool end = false;
    while (is >> c) {
        if (c == '}') {
            end = true;
            break;
        }
    }
    if (!end) throw EX_InvalidFile();

    if (!IsComplete()) fail("checking data after loading from file");
    SetValid();
}
