#include "foundation/msc_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <streambuf>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool WriteAll(int fd, const char* data, size_t n, int& error) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        data += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The temporary files this process is writing now. A file whose name carries this process's
// number but is none of them was left by an earlier process of the same number (a restart in a
// container gets the same number again).
std::mutex& WritingMutex() {
    static std::mutex& m = *new std::mutex;
    return m;
}
std::set<std::string>& Writing() {
    static std::set<std::string>& files = *new std::set<std::string>;
    return files;
}

// The writer's process number of a temporary file of `name` ("<name>.tmp.<pid>.<hex>.<n>", as
// UniqueSuffix makes it), or 0 for any other name.
pid_t WriterOf(std::string_view entry, std::string_view name) {
    const std::string_view mark = ".tmp.";
    if (entry.size() <= name.size() + mark.size() || entry.substr(0, name.size()) != name ||
        entry.substr(name.size(), mark.size()) != mark)
        return 0;
    entry.remove_prefix(name.size() + mark.size());
    const auto part = [&](bool hex) -> std::string_view {
        size_t n = 0;
        while (n < entry.size() && (hex ? std::isxdigit(static_cast<unsigned char>(entry[n]))
                                        : std::isdigit(static_cast<unsigned char>(entry[n]))))
            ++n;
        const std::string_view digits = entry.substr(0, n);
        entry.remove_prefix(n);
        return digits;
    };
    const std::string_view pid = part(false);
    if (pid.empty() || pid.size() > 9 || entry.empty() || entry[0] != '.') return 0;
    entry.remove_prefix(1);
    if (part(true).empty() || entry.empty() || entry[0] != '.') return 0;
    entry.remove_prefix(1);
    if (part(false).empty() || !entry.empty()) return 0;
    return static_cast<pid_t>(std::stol(std::string(pid)));
}

// Whether the writer of a temporary file may still be at work. Its process number says so in
// this process's view; its lock says so also for a writer whose number means nothing here (a
// process of another machine or another container on the same folder).
bool StillWriting(const fs::path& file, pid_t writer) {
    if (writer == ::getpid()) {
        std::lock_guard<std::mutex> lock(WritingMutex());
        if (Writing().count(file.string())) return true;
    } else if (::kill(writer, 0) == 0 || errno != ESRCH) {
        return true;
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return true;
    // A file system without locks cannot tell: the process number has told already.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

// A killed save leaves its temporary file behind; the next save of the same file removes those
// whose writer is gone, so that crashes do not fill the folder.
void RemoveLeftovers(const fs::path& target) {
    const std::string name = target.filename().string();
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        const pid_t writer = WriterOf(entry, name);
        if (writer > 0 && !StillWriting(it->path(), writer)) ::unlink(it->path().c_str());
    }
}

// A name nobody else uses at this moment: pid, time and a counter of this process.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    char text[64];
    std::snprintf(text, sizeof text, ".tmp.%ld.%llx.%u", static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(now) & 0xFFFFFFull, counter.fetch_add(1));
    return text;
}

// The folder entry of the rename reaches the disk only with a sync of the folder. Some file
// systems cannot sync a folder; the rename has happened all the same, so that is no failure.
void SyncFolder(const fs::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    while (::fsync(fd) != 0 && errno == EINTR) {
    }
    ::close(fd);
}

}  // namespace

// Unbuffered writes of a save loop would cost a system call per character.
class MscFileWriter::Buffer : public std::streambuf {
  public:
    explicit Buffer(MscFileWriter& owner) : owner_(owner) { setp(data_, data_ + sizeof data_); }

    bool Drain() {
        const size_t n = static_cast<size_t>(pptr() - pbase());
        setp(data_, data_ + sizeof data_);
        if (failed_) return false;
        int error = 0;
        if (n > 0 && !WriteAll(owner_.fd_, data_, n, error)) {
            failed_ = true;
            owner_.Fail("write", error);
        }
        return !failed_;
    }

  protected:
    int_type overflow(int_type c) override {
        if (!Drain()) return traits_type::eof();
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    int sync() override { return Drain() ? 0 : -1; }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n >= static_cast<std::streamsize>(sizeof data_)) {
            if (!Drain()) return 0;
            int error = 0;
            if (!WriteAll(owner_.fd_, s, static_cast<size_t>(n), error)) {
                failed_ = true;
                owner_.Fail("write", error);
                return 0;
            }
            return n;
        }
        return std::streambuf::xsputn(s, n);
    }

  private:
    MscFileWriter& owner_;
    bool failed_ = false;
    char data_[64 * 1024];
};

MscFileWriter::MscFileWriter(const fs::path& target) : target_(target) {
    buffer_ = std::make_unique<Buffer>(*this);
    stream_ = std::make_unique<std::ostream>(buffer_.get());

    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(target_, ec)))
        target_ = fs::weakly_canonical(target_, ec);
    if (ec) target_ = target;

    struct stat st {};
    const bool exists = ::stat(target_.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
        Fail("open", EISDIR);
        return;
    }
    // Replacing a file that may not be written would bypass its owner's wish.
    if (exists && ::access(target_.c_str(), W_OK) != 0) {
        Fail("open", errno);
        return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        direct_ = true;
        fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd_ < 0) Fail("open", errno);
        return;
    }
    RemoveLeftovers(target_);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        ForgetTemporary();
        temporary_ = target_;
        temporary_ += UniqueSuffix();
        {
            std::lock_guard<std::mutex> lock(WritingMutex());
            Writing().insert(temporary_.string());
        }
        // 0666 so that the process's umask decides, as for any file the program creates.
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        const int error = errno;
        ForgetTemporary();
        Fail("open", error);
        return;
    }
    // Held while the file is written: the saves of other processes leave it alone.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    // The new content keeps the old file's permissions.
    if (exists) (void)::fchmod(fd_, st.st_mode & 07777);
}

MscFileWriter::~MscFileWriter() {
    if (!done_) Discard();
}

bool MscFileWriter::IsOpen() const {
    return fd_ >= 0 && !done_;
}

std::ostream& MscFileWriter::Stream() {
    return *stream_;
}

void MscFileWriter::Fail(const char* step, int error) {
    if (!error_.empty()) return;
    error_ = std::string(step) + " " + target_.string() + ": " + std::strerror(error);
    stream_->setstate(std::ios::badbit);
}

void MscFileWriter::ForgetTemporary() {
    if (temporary_.empty()) return;
    std::lock_guard<std::mutex> lock(WritingMutex());
    Writing().erase(temporary_.string());
    temporary_.clear();
}

void MscFileWriter::RemoveTemporary() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    ForgetTemporary();
}

void MscFileWriter::Discard() {
    if (done_) return;
    done_ = true;
    RemoveTemporary();
}

bool MscFileWriter::Commit() {
    if (done_) return false;
    if (fd_ < 0) {
        done_ = true;
        return false;
    }
    const bool written = buffer_->Drain() && !stream_->fail();
    if (!written) {
        if (error_.empty()) Fail("write", EIO);
        Discard();
        return false;
    }
    if (direct_) {
        done_ = true;
        const int rc = ::close(fd_);
        fd_ = -1;
        if (rc != 0) Fail("close", errno);
        return rc == 0;
    }
    int rc;
    while ((rc = ::fsync(fd_)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        Fail("sync", errno);
        Discard();
        return false;
    }
    rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
        Fail("close", errno);
        Discard();
        return false;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        Fail("rename", errno);
        Discard();
        return false;
    }
    ForgetTemporary();
    done_ = true;
    SyncFolder(target_.parent_path());
    return true;
}

bool MscFileWriter::WriteWhole(const fs::path& target, std::string_view bytes, std::string* error) {
    MscFileWriter writer(target);
    if (writer.IsOpen())
        writer.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const bool ok = writer.IsOpen() && writer.Commit();
    if (!ok && error) *error = writer.GetError();
    return ok;
}
