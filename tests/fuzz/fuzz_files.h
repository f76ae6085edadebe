// Files for the fuzz targets whose readers take a path: one scratch directory per process
// (removed at exit), and the input written either as it stands or packed into a save-stream
// container, as the shipped data files are.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/msc_save_stream.h"

namespace fuzzfiles {

inline const std::filesystem::path& ScratchDir() {
    static const std::filesystem::path dir = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vq4fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        static const std::filesystem::path made(pattern);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return made;
    }();
    return dir;
}

inline void WriteRaw(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The container goes straight into the file: the library's writer replaces a file whole and
// syncs it, which costs far more than the reading under test (no crash is simulated here).
inline void WritePacked(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    MscSaveOStreamBuf packer(file, true);
    packer.WriteHeader();
    std::ostream out(&packer);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    packer.WriteTrailer();
}

// The first byte chooses: odd writes the rest as it stands (the container reader meets any
// bytes), even packs it (the reader behind the container meets any text). false without bytes.
inline bool WriteInput(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    if (size == 0) return false;
    if (data[0] & 1)
        WriteRaw(path, data + 1, size - 1);
    else
        WritePacked(path, data + 1, size - 1);
    return true;
}

}  // namespace fuzzfiles
