#include "foundation/msc_save_stream.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "foundation/exception_report.h"

namespace {

// The header of a file we wrote is a few hundred bytes; a longer one is not ours.
constexpr std::streamoff kMaxHeader = 4096;
// The trailer is at most about 70 bytes; the rest leaves room for trailing white space.
constexpr std::streamoff kMaxTail = 160;
constexpr std::string_view kDataEnd = " </data>\n";

// A container we do not accept is the file's matter (damaged, or not one of ours).
[[noreturn]] void Invalid() {
    throw MscRefusal(kMscSaveStreamInvalid);
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The name is one word in the header; blanks and angle brackets would break the tag search.
std::string HeaderName(std::string name) {
    for (char& c : name)
        if (IsSpace(c) || c == '<' || c == '>') c = '_';
    return name;
}

// First "<tag" of the text: the position behind the white-space character that ends the tag's
// word. The word is cut before its first ">", so "<data>" and "<data" both count.
std::optional<size_t> FindTag(std::string_view text, std::string_view tag) {
    size_t pos = 0;
    const size_t n = text.size();
    for (;;) {
        while (pos < n && text[pos] != '<') ++pos;
        if (pos == n) return std::nullopt;
        ++pos;
        while (pos < n && IsSpace(text[pos])) ++pos;
        const size_t start = pos;
        while (pos < n && !IsSpace(text[pos])) ++pos;
        if (pos == n) return std::nullopt;  // a word without its delimiter is cut off
        std::string_view word = text.substr(start, pos - start);
        ++pos;
        word = word.substr(0, word.find('>'));
        if (word == tag) return pos;
    }
}

bool IsHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Reads 1..maxDigits hex digits at text[pos]; advances pos.
std::optional<uint32_t> ReadHex(std::string_view text, size_t& pos, size_t minDigits,
                                size_t maxDigits) {
    size_t start = pos;
    uint32_t value = 0;
    while (pos < text.size() && IsHex(text[pos]) && pos - start < maxDigits) {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[pos])));
        value = value * 16 + static_cast<uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
        ++pos;
    }
    size_t digits = pos - start;
    if (digits < minDigits || (pos < text.size() && IsHex(text[pos]))) return std::nullopt;
    return value;
}

bool Expect(std::string_view text, size_t& pos, std::string_view what) {
    if (text.substr(pos, what.size()) != what) return false;
    pos += what.size();
    return true;
}

struct Trailer {
    std::streamoff payloadEnd;  // file position of the blank of " </data>"
    uint32_t size;
    uint16_t checksum;
};

// The trailer must close the file: " </data>" LF "<size> " hex " </size>" LF "<checksum> "
// four hex digits " </checksum>", then at most white space.
std::optional<Trailer> ParseTrailer(std::string_view tail, std::streamoff tailStart) {
    size_t at = tail.rfind(kDataEnd);
    if (at == std::string_view::npos) return std::nullopt;
    size_t pos = at + kDataEnd.size();
    if (!Expect(tail, pos, "<size> ")) return std::nullopt;
    auto size = ReadHex(tail, pos, 1, 8);
    if (!size || !Expect(tail, pos, " </size>\n<checksum> ")) return std::nullopt;
    auto checksum = ReadHex(tail, pos, 4, 4);
    if (!checksum || !Expect(tail, pos, " </checksum>")) return std::nullopt;
    for (; pos < tail.size(); ++pos)
        if (!IsSpace(tail[pos])) return std::nullopt;
    return Trailer{tailStart + static_cast<std::streamoff>(at), *size,
                   static_cast<uint16_t>(*checksum)};
}

bool ReadAt(std::streambuf& sb, std::streamoff pos, char* out, std::streamsize n) {
    if (sb.pubseekpos(pos, std::ios::in) != std::streampos(pos)) return false;
    return sb.sgetn(out, n) == n;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Writer

bool MscSaveBasicOStreamBufImpl::FlushBuffer(size_t n) {
    if (n == 0) return true;
    if (static_cast<uint64_t>(total_) + n > std::numeric_limits<uint32_t>::max()) return false;
    if (scramble_)
        for (size_t i = 0; i < n; ++i)
            buffer_[i] = static_cast<char>(buffer_[i] ^ kMscSaveStreamScramble);
    WriteBuffer(n);
    if (HasFailed()) return false;
    checksum_ = crc_.Compute(buffer_, n, checksum_);
    total_ += static_cast<uint32_t>(n);
    return true;
}

MscSaveOStreamBuf::MscSaveOStreamBuf(std::ostream& file, bool scramble)
    : MscSaveBasicOStreamBufImpl(scramble), file_(file) {
    setp(buffer_, buffer_ + kBufferSize - 1);
}

bool MscSaveOStreamBuf::FlushPending() {
    bool ok = FlushBuffer(static_cast<size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + kBufferSize - 1);
    return ok;
}

MscSaveOStreamBuf::int_type MscSaveOStreamBuf::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return FlushPending() ? traits_type::not_eof(c) : traits_type::eof();
    // The put area leaves the last buffer byte free for exactly this character.
    *pptr() = traits_type::to_char_type(c);
    bool ok = FlushBuffer(static_cast<size_t>(pptr() - pbase()) + 1);
    setp(buffer_, buffer_ + kBufferSize - 1);
    return ok ? c : traits_type::eof();
}

int MscSaveOStreamBuf::sync() {
    return FlushPending() ? 0 : -1;
}

bool MscSaveOStreamBuf::HasFailed() const {
    return file_.fail();
}

void MscSaveOStreamBuf::WriteBuffer(size_t n) {
    file_.write(buffer_, static_cast<std::streamsize>(n));
}

void MscSaveOStreamBuf::WriteText(const std::string& text) {
    file_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void MscSaveOStreamBuf::WriteHeader() {
    std::ostringstream os;
    os << "<name> " << HeaderName(MscSystemInfo::GetUserName()) << " </name>\n"
       << "<time> " << MscSystemInfo::Time::Now() << " </time>\n"
       << "<data> ";
    WriteText(os.str());
}

bool MscSaveOStreamBuf::WriteTrailer() {
    bool ok = FlushPending();
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%04x", static_cast<unsigned>(GetChecksum()));
    std::ostringstream os;
    os << " </data>\n<size> " << std::hex << GetTotal() << " </size>\n<checksum> " << checksum
       << " </checksum>";
    WriteText(os.str());
    return ok && !file_.fail();
}

MscSaveOFStream::MscSaveOFStream(const std::filesystem::path& path, std::ios::openmode,
                                 bool scramble)
    : std::ostream(nullptr),
      file_(path),
      buf_(file_.Stream(), scramble),
      uncaught_(std::uncaught_exceptions()) {
    rdbuf(&buf_);
    if (!file_.IsOpen()) {
        setstate(std::ios::failbit);
        return;
    }
    buf_.WriteHeader();
    if (file_.Stream().fail()) setstate(std::ios::badbit);
    open_ = true;
}

MscSaveOFStream::~MscSaveOFStream() {
    // Unwinding through a writer means its content is incomplete: the old file stays.
    if (std::uncaught_exceptions() > uncaught_) {
        file_.Discard();
        return;
    }
    try {
        Close();
    } catch (...) {
        // a stream with exceptions switched on must not throw out of its destructor
    }
}

void MscSaveOFStream::Discard() {
    open_ = false;
    file_.Discard();
}

void MscSaveOFStream::Close() {
    if (!open_) return;
    open_ = false;
    const bool ok = buf_.WriteTrailer() && !bad();
    if (!ok) {
        file_.Discard();
        setstate(std::ios::badbit);
        return;
    }
    if (!file_.Commit()) setstate(std::ios::badbit);
}

// ---------------------------------------------------------------------------------------------
// Readers

MscSaveIStreamBuf::MscSaveIStreamBuf(std::istream& file, bool scramble)
    : file_(file), scramble_(scramble) {
    setg(buffer_ + kPutBack, buffer_ + kPutBack, buffer_ + kPutBack);
    Check();
}

void MscSaveIStreamBuf::Check() {
    try {
        CheckContainer();
    } catch (const std::ios_base::failure&) {
        // The stream library's own text names no reason the operator could act on.
        throw MscRefusal(kMscReasonUnreadableFile);
    }
}

void MscSaveIStreamBuf::CheckContainer() {
    std::streambuf* sb = file_.rdbuf();
    if (!sb || file_.fail()) Invalid();
    const std::streamoff fileSize = sb->pubseekoff(0, std::ios::end, std::ios::in);
    // An empty file is no damaged one: nothing was ever written into it.
    if (fileSize == 0) throw MscRefusal(kMscReasonEmptyFile);
    if (fileSize < 0) Invalid();

    // Trailer, taken from the end of the file.
    const std::streamoff tailLen = std::min(fileSize, kMaxTail);
    std::string tail(static_cast<size_t>(tailLen), '\0');
    if (!ReadAt(*sb, fileSize - tailLen, tail.data(), tailLen)) Invalid();
    auto trailer = ParseTrailer(tail, fileSize - tailLen);
    if (!trailer) Invalid();

    // Header, which must end before the payload does.
    const std::streamoff headLen = std::min(trailer->payloadEnd, kMaxHeader);
    std::string head(static_cast<size_t>(headLen), '\0');
    if (headLen > 0 && !ReadAt(*sb, 0, head.data(), headLen)) Invalid();
    auto namePos = FindTag(head, "name");
    auto timePos = FindTag(head, "time");
    auto dataPos = FindTag(head, "data");
    if (!namePos || !timePos || !dataPos) Invalid();

    std::istringstream nameIn(head.substr(*namePos));
    if (nameIn >> name_; name_ == "</name>") name_.clear();
    std::istringstream timeIn(head.substr(*timePos));
    if (!(timeIn >> time_)) Invalid();

    // The size is believed only when it names exactly the bytes between the two data tags.
    dataStart_ = static_cast<std::streamoff>(*dataPos);
    if (trailer->payloadEnd - dataStart_ != static_cast<std::streamoff>(trailer->size)) Invalid();

    uint16_t computed = 0;
    char chunk[4096];
    std::streamoff left = trailer->size;
    if (left > 0 && sb->pubseekpos(dataStart_, std::ios::in) != std::streampos(dataStart_))
        Invalid();
    while (left > 0) {
        const std::streamsize n = std::min<std::streamoff>(left, sizeof chunk);
        if (sb->sgetn(chunk, n) != n) Invalid();
        computed = crc_.Compute(chunk, static_cast<size_t>(n), computed);
        left -= n;
    }
    if (computed != trailer->checksum) Invalid();

    if (sb->pubseekpos(dataStart_, std::ios::in) != std::streampos(dataStart_)) Invalid();
    size_ = trailer->size;
    remaining_ = size_;
    locked_ = false;
}

MscSaveIStreamBuf::int_type MscSaveIStreamBuf::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (locked_ || remaining_ <= 0) return traits_type::eof();
    std::streambuf* sb = file_.rdbuf();
    if (!sb) return traits_type::eof();

    // Keep the last characters delivered so that putback works across a refill.
    const size_t keep = std::min<size_t>(kPutBack, static_cast<size_t>(gptr() - eback()));
    std::memmove(buffer_ + kPutBack - keep, gptr() - keep, keep);

    const std::streamsize want = static_cast<std::streamsize>(
        std::min<int64_t>(remaining_, static_cast<int64_t>(kReadArea)));
    const std::streamsize got = sb->sgetn(buffer_ + kPutBack, want);
    if (got <= 0) return traits_type::eof();
    if (scramble_)
        for (std::streamsize i = 0; i < got; ++i)
            buffer_[kPutBack + i] =
                static_cast<char>(buffer_[kPutBack + i] ^ kMscSaveStreamScramble);
    remaining_ -= got;
    setg(buffer_ + kPutBack - keep, buffer_ + kPutBack, buffer_ + kPutBack + got);
    return traits_type::to_int_type(*gptr());
}

MscSaveIStreamBuf::pos_type MscSaveIStreamBuf::seekoff(off_type off, std::ios::seekdir dir,
                                                       std::ios::openmode which) {
    if (locked_ || !(which & std::ios::in)) return pos_type(off_type(-1));
    const off_type current = static_cast<off_type>(size_) - remaining_ - (egptr() - gptr());
    off_type base = dir == std::ios::beg ? 0 : dir == std::ios::cur ? current : off_type(size_);
    return seekpos(pos_type(base + off), which);
}

MscSaveIStreamBuf::pos_type MscSaveIStreamBuf::seekpos(pos_type pos, std::ios::openmode which) {
    const off_type p = off_type(pos);
    if (locked_ || !(which & std::ios::in) || p < 0 || p > off_type(size_))
        return pos_type(off_type(-1));
    std::streambuf* sb = file_.rdbuf();
    if (!sb || sb->pubseekpos(dataStart_ + p, std::ios::in) != std::streampos(dataStart_ + p))
        return pos_type(off_type(-1));
    remaining_ = static_cast<int64_t>(size_) - p;
    setg(buffer_ + kPutBack, buffer_ + kPutBack, buffer_ + kPutBack);
    return pos;
}

MscSaveIStream::MscSaveIStream(std::istream& file, bool scramble) : std::istream(nullptr) {
    buf_ = std::make_unique<MscSaveIStreamBuf>(file, scramble);
    rdbuf(buf_.get());
    open_ = true;
}

MscSaveIStream::~MscSaveIStream() = default;

MscSaveIFStream::MscSaveIFStream(const std::filesystem::path& path, std::ios::openmode mode,
                                 bool scramble)
    : std::istream(nullptr) {
    file_.open(path, mode | std::ios::in | std::ios::binary);
    buf_ = std::make_unique<MscSaveIStreamBuf>(file_, scramble);
    rdbuf(buf_.get());
    open_ = true;
}

MscSaveIFStream::~MscSaveIFStream() {
    Close();
}

void MscSaveIFStream::Close() {
    if (file_.is_open()) file_.close();
    open_ = false;
}
