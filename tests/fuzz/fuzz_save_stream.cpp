// Feeds arbitrary bytes to the save-stream reader: it must either refuse them with its runtime
// error (its own for no bytes at all) or deliver exactly the payload its trailer announces, and
// never read beyond it.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "foundation/exception_report.h"
#include "foundation/msc_save_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bool scramble : {true, false}) {
        std::istringstream file(bytes);
        try {
            MscSaveIStream in(file, scramble);
            std::string payload;
            char buf[300];
            while (in.read(buf, sizeof buf) || in.gcount() > 0)
                payload.append(buf, static_cast<size_t>(in.gcount()));
            // The payload lies inside the file, stored byte for byte.
            if (payload.size() >= size) std::abort();
            // ... and ends just before the trailer.
            const size_t end = bytes.rfind(" </data>\n");
            if (end == std::string::npos || end < payload.size()) std::abort();
            std::string stored = payload;
            if (scramble)
                for (char& c : stored) c = static_cast<char>(c ^ kMscSaveStreamScramble);
            if (bytes.compare(end - stored.size(), stored.size(), stored) != 0) std::abort();
            // Seeking stays inside the payload.
            in.clear();
            in.seekg(0, std::ios::end);
            if (in.tellg() != std::streampos(static_cast<std::streamoff>(payload.size())))
                std::abort();
            in.seekg(0);
            if (!payload.empty() && in.get() != static_cast<unsigned char>(payload[0]))
                std::abort();
        } catch (const std::runtime_error& e) {
            if (std::string(e.what()) != kMscSaveStreamInvalid &&
                !(bytes.empty() && std::string(e.what()) == kMscReasonEmptyFile))
                std::abort();
        }
    }
    return 0;
}
