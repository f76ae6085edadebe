#pragma once

// Writes a file whole or not at all. The bytes go to a temporary file in the target's folder;
// Commit flushes and syncs it, renames it over the target and syncs the folder, so that after a
// crash or a power cut the target holds either its old or its new content, never a part. On any
// failure the old file stays as it was and the temporary file is removed.
//
// A save killed on its way leaves its temporary file (`<file>.tmp.<pid>.<...>`); the next save of
// the same file removes those whose writer is gone. A writer holds its temporary file's lock while
// it writes, so that a save of another process never takes a running save's file.
//
// An existing target that is no regular file (a device, a pipe) is written in place: there is
// nothing to replace. A symbolic link keeps pointing where it did; the file it names is replaced.
// An existing target that may not be written is refused as opening it would be.

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

class MscFileWriter {
  public:
    explicit MscFileWriter(const std::filesystem::path& target);
    // Removes the temporary file unless Commit succeeded.
    ~MscFileWriter();
    MscFileWriter(const MscFileWriter&) = delete;
    MscFileWriter& operator=(const MscFileWriter&) = delete;

    // False when the temporary file could not be made (no folder, no right to write, ...).
    bool IsOpen() const;
    // Binary stream onto the temporary file; a failed write shows in its state.
    std::ostream& Stream();
    // Puts the new content in place; false (old file untouched, temporary file gone) when any
    // step failed or the stream is in a failed state.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Discard();
    // The system's text for the step that failed, empty while nothing failed.
    const std::string& GetError() const { return error_; }

    // The whole content at once.
    static bool WriteWhole(const std::filesystem::path& target, std::string_view bytes,
                           std::string* error = nullptr);

  private:
    class Buffer;

    void Fail(const char* step, int error);
    void RemoveTemporary();
    // The temporary file is no longer this writer's to write.
    void ForgetTemporary();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int fd_ = -1;
    bool direct_ = false;
    bool done_ = false;
    std::string error_;
    std::unique_ptr<Buffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
};
