// Fuzz target of the service collection file: its reading and its division into a configuration
// file and a text file. Whatever the file holds, the division either fails with its own result
// or gives a configuration file that holds the service file's data up to its first "}" and a
// text file with the rest, without the filler bytes 0xFF.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "authority/ath_interface.h"
#include "authority/ath_vq4_control.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_save_stream.h"
#include "fuzz_files.h"
#include "vq4/serviceinterface.h"

namespace {

// The file types that name the two outputs come from the language file.
LangReader& Language() {
    static std::unique_ptr<LangReader> reader = [] {
        const auto path = fuzzfiles::ScratchDir() / "language.cfg";
        const std::string text =
            "\"ENGLISH\" 1 \"en_GB\"\n"
            "{ \"file-extentions\" \"File types\"\n"
            "  \"configfiles\" \"*.vq4\" \"Configuration files\" 0\n"
            "  \"textfiles\" \"*.txt\" \"Text files\" 0\n"
            "}\n";
        fuzzfiles::WritePacked(path, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        return std::make_unique<LangReader>(path.string());
    }();
    return *reader;
}

// The division is a right of the customer's level: the target works at that level.
struct Authority {
    AthVQ4Interface actions;
    AthVQ4Control control{nullptr, "", false};
    Authority() {
        actions.RegisterAction("DIVIDE_SERVICE_FILE", 3);
        control.SetCurrentLevel(3);
    }
};

Authority& Rights() {
    static Authority authority;
    return authority;
}

std::string ReadPacked(const std::filesystem::path& path) {
    MscSaveIFStream in(path, std::ios::in, true);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadPlain(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)Language();
    (void)Rights();
    const auto dir = fuzzfiles::ScratchDir();
    const auto service = dir / "service.vqs";
    std::filesystem::remove(dir / "service.vq4");
    std::filesystem::remove(dir / "service.txt");
    if (!fuzzfiles::WriteInput(service, data, size)) return 0;

    const int result = serviceDivideCoDiCollectionFile(service.string().c_str());
    if (result != 0) {
        // Only a service file that cannot be read may fail here; the outputs can be written.
        if (result != -1 && result != -10) std::abort();
        return 0;
    }
    if (data[0] & 1) return 0;  // a raw file that happened to read: no payload to compare
    const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t close = payload.find('}');
    const size_t split = close == std::string::npos ? payload.size() : close + 1;
    std::string rest;
    for (size_t i = split; i < payload.size(); ++i)
        if (static_cast<unsigned char>(payload[i]) != 0xFF) rest += payload[i];
    if (ReadPacked(dir / "service.vq4") != payload.substr(0, split)) std::abort();
    if (ReadPlain(dir / "service.txt") != rest) std::abort();
    return 0;
}
