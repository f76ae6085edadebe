#pragma once

// Checksummed save-stream container: every data file the library writes for itself or ships
// beside the program is wrapped in it. Writers and readers use the ordinary stream operators
// and never see the container.
//
// Layout of a file (header and trailer are plain ASCII and never scrambled; LF is 0x0A, no CR):
//
//   "<name> " user " </name>" LF
//   "<time> " dd.mm.yyyy hh:mm " </time>" LF
//   "<data> " payload bytes as stored " </data>" LF
//   "<size> " payload length, lower-case hex without leading zeros " </size>" LF
//   "<checksum> " CRC-16 (0x1021, start 0) of the stored payload, four hex digits " </checksum>"
//
// The file ends after "</checksum>". With scrambling on, every stored payload byte is the
// original byte XOR kMscSaveStreamScramble.
//
// A reader accepts a file only when its trailer stands at the end of the file, the size in
// the trailer equals the number of payload bytes actually present between "<data> " and
// " </data>", and the checksum matches; anything else (changed, truncated, foreign or missing
// file) throws the refusal MscRefusal("invalid checksum in stream"), an empty file and one that
// cannot be read throw their own reasons as refusals (exception_report.h). No allocation ever
// depends on a number read from the file.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

#include "foundation/msc_base.h"
#include "foundation/msc_crc.h"
#include "foundation/msc_file_writer.h"
#include "foundation/msc_system_info.h"

// The scramble constant. Chosen once and for good: every shipped data file and every file an
// operator has saved depends on it, so it must never change. 0xA5 moves printable text out of
// the printable range, so a scrambled payload does not read as text.
inline constexpr uint8_t kMscSaveStreamScramble = 0xA5;

// The text every reader throws (as MscRefusal, a std::runtime_error) for a container it does not
// accept.
inline constexpr const char* kMscSaveStreamInvalid = "invalid checksum in stream";

// Payload store of the writer: scrambles, checksums and counts what goes to the file.
class MscSaveBasicOStreamBufImpl : public MscBase {
  public:
    static constexpr size_t kBufferSize = 1024;

    explicit MscSaveBasicOStreamBufImpl(bool scramble) : scramble_(scramble) {}
    ~MscSaveBasicOStreamBufImpl() override = default;

    uint16_t GetChecksum() const { return checksum_; }
    uint32_t GetTotal() const { return total_; }

  protected:
    virtual bool HasFailed() const = 0;
    virtual void WriteBuffer(size_t n) = 0;
    virtual void WriteText(const std::string& text) = 0;

    // Scrambles the first n bytes of the buffer in place, writes them and adds them to the
    // checksum and total; false (nothing counted) when the file refuses them.
    bool FlushBuffer(size_t n);

    char buffer_[kBufferSize] = {};

  private:
    MscCRC crc_;
    uint16_t checksum_ = 0;
    bool scramble_;
    uint32_t total_ = 0;
};

// Stream buffer of the writer; its put area is the first 1023 bytes of the buffer, the last
// byte takes the character that overflows it.
class MscSaveOStreamBuf : public std::streambuf, public MscSaveBasicOStreamBufImpl {
  public:
    MscSaveOStreamBuf(std::ostream& file, bool scramble);

    // Writes the pending payload, then the trailer; false when the file reported an error.
    bool WriteTrailer();
    void WriteHeader();

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

    bool HasFailed() const override;
    void WriteBuffer(size_t n) override;
    void WriteText(const std::string& text) override;

  private:
    bool FlushPending();
    std::ostream& file_;
};

// Writes a container. The header is written when the stream opens, the trailer by Close (or
// the destructor). Errors show in the stream's state; nothing throws. The file is replaced
// whole by Close (MscFileWriter): until then, and whenever writing failed, the old file stays
// as it was. A stream destroyed while an exception passes keeps the old file too. The open
// mode is kept for the callers' sake: every container is written whole.
class MscSaveOFStream : public std::ostream {
  public:
    MscSaveOFStream(const std::filesystem::path& path, std::ios::openmode mode, bool scramble);
    ~MscSaveOFStream() override;
    MscSaveOFStream(const MscSaveOFStream&) = delete;
    MscSaveOFStream& operator=(const MscSaveOFStream&) = delete;

    bool IsOpen() const { return open_; }
    void Close();
    // Drops what was written: the old file stays, Close does nothing any more.
    void Discard();

  private:
    MscFileWriter file_;
    MscSaveOStreamBuf buf_;
    bool open_ = false;
    int uncaught_ = 0;
};

// Stream buffer of the readers: checks the whole container when it is built, then delivers
// exactly the payload, unscrambled, and end of file after it.
class MscSaveIStreamBuf : public std::streambuf, public MscBase {
  public:
    // Throws MscRefusal(kMscSaveStreamInvalid) for a container it does not accept,
    // kMscReasonEmptyFile for an empty file, kMscReasonUnreadableFile when reading fails.
    MscSaveIStreamBuf(std::istream& file, bool scramble);

    const std::string& GetName() const { return name_; }
    const MscSystemInfo::Time& GetTime() const { return time_; }
    uint32_t GetSize() const { return size_; }

  protected:
    int_type underflow() override;
    pos_type seekoff(off_type off, std::ios::seekdir dir, std::ios::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios::openmode which) override;

  private:
    static constexpr size_t kPutBack = 4;
    static constexpr size_t kReadArea = 512;

    void Check();
    void CheckContainer();

    std::istream& file_;
    bool scramble_;
    std::string name_;
    MscSystemInfo::Time time_;
    MscCRC crc_;
    bool locked_ = true;
    int64_t remaining_ = 0;
    uint32_t size_ = 0;
    std::streamoff dataStart_ = 0;
    char buffer_[kPutBack + kReadArea] = {};
};

// Reads a container from a file stream the caller opened (binary) and keeps owning.
class MscSaveIStream : public std::istream {
  public:
    MscSaveIStream(std::istream& file, bool scramble);
    ~MscSaveIStream() override;
    MscSaveIStream(const MscSaveIStream&) = delete;
    MscSaveIStream& operator=(const MscSaveIStream&) = delete;

    bool IsOpen() const { return open_; }
    const std::string& GetName() const { return buf_->GetName(); }
    const MscSystemInfo::Time& GetTime() const { return buf_->GetTime(); }

  private:
    std::unique_ptr<MscSaveIStreamBuf> buf_;
    bool open_ = false;
};

// Reads a container from a file it opens itself.
class MscSaveIFStream : public std::istream {
  public:
    MscSaveIFStream(const std::filesystem::path& path, std::ios::openmode mode, bool scramble);
    ~MscSaveIFStream() override;
    MscSaveIFStream(const MscSaveIFStream&) = delete;
    MscSaveIFStream& operator=(const MscSaveIFStream&) = delete;

    bool IsOpen() const { return open_ && file_.is_open(); }
    void Close();
    const std::string& GetName() const { return buf_->GetName(); }
    const MscSystemInfo::Time& GetTime() const { return buf_->GetTime(); }

  private:
    std::ifstream file_;
    std::unique_ptr<MscSaveIStreamBuf> buf_;
    bool open_ = false;
};
