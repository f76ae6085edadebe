#pragma once

// Helpers of the configuration manager tests: layouts and language files written as the
// program's containers, the status model and authority objects the manager asks, a VQ4 image
// of a plausible scanner, and a manager whose data sets the tests can reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "authority/ath_interface.h"
#include "authority/ath_vq4_control.h"
#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "diagnosis/dgn_access_level.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_crc.h"
#include "foundation/msc_save_stream.h"
#include "status/sts_vq4_info.h"

namespace cfgtest {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// A fresh, empty directory of the running test below the working directory.
inline fs::path FreshDir(const std::string& name) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    fs::path dir = fs::current_path() / "scratch" /
                   (std::string(info->test_suite_name()) + "." + info->name() + "." + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

inline void WriteFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// Writes data as a scrambled save-stream container, as the program's data files are.
inline void WriteContainer(const fs::path& path, const std::string& data) {
    MscSaveOFStream out(path, std::ios::out | std::ios::trunc, true);
    out << data;
    out.Close();
}

// The payload of a scrambled container.
inline std::string ReadContainer(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    MscSaveIStream in(file, true);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

inline fs::path SourceDir() {
    const char* s = std::getenv("VQ4_SOURCE_DIR");
    return s ? fs::path(s) : fs::current_path();
}

inline fs::path TestDataDir() {
    return SourceDir() / "tests" / "cfgmanager";
}

// The shipped layout of the VQ4 image, packed into a scratch container.
inline std::string ShippedLayout() {
    const fs::path path = FreshDir("layout") / "vq4cfglayout.cfg";
    WriteContainer(path, ReadFile(SourceDir() / "config_files" / "vq4cfglayout.cfg"));
    return path.string();
}

// A layout of the given text in a scratch container.
inline std::string LayoutOf(const std::string& text) {
    const fs::path path = FreshDir("layout") / "layout.cfg";
    WriteContainer(path, text);
    return path.string();
}

// A language reader over the given panels for the life of the scope.
class ScopedLanguage {
  public:
    explicit ScopedLanguage(const std::string& panels) {
        const auto path = FreshDir("lang") / "lang.cfg";
        WriteContainer(path, "\"test\" 1\n" + panels);
        reader_ = std::make_unique<LangReader>(path.string());
    }

  private:
    std::unique_ptr<LangReader> reader_;
};

// The status model of a scanner with every feature (seven couples) and the authority objects
// at the given level, for the life of the scope.
struct World {
    StsVQ4Info status;
    AthVQ4Interface authority;
    AthVQ4Control control{nullptr, "", false, "", &dgnSendAccessLevel};

    explicit World(uint16_t level = 6) {
        status.SetAdditionalFeature(0);
        control.SetCurrentLevel(level);
        const char* actions[][2] = {
            {"STORE_CONFIG_TO_VQ", "2"},    {"STORE_SF_TO_VQ", "3"}, {"SET_STANDARD_CONFIG", "3"},
            {"LOAD_CONFIG_FROM_FILE", "2"}, {"TEACH-IN", "3"},       {"CREATE_SERVICE_FILE", "1"},
            {"DIVIDE_SERVICE_FILE", "3"}};
        for (auto& a : actions)
            authority.RegisterAction(a[0], static_cast<uint16_t>(std::stoi(a[1])));
    }
};

// --- VQ4 images -----------------------------------------------------------------------------

constexpr uint32_t kImageSize = 16384;
constexpr uint32_t kFieldStart = 1024;
constexpr uint32_t kFieldBlock = 1096;

inline void PutWord(Bytes& image, uint32_t address, uint16_t value) {
    image[address] = static_cast<uint8_t>(value & 0xFF);
    image[address + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint16_t GetWord(const Bytes& image, uint32_t address) {
    return static_cast<uint16_t>(image[address] | (image[address + 1] << 8));
}

// Block numbers in place and the CRC of bytes 0..16381 at 16382 (high byte first).
inline void MakeConsistent(Bytes& image) {
    for (uint32_t n = 0; n < 14; ++n) image[kFieldStart + kFieldBlock * n + 1066] = uint8_t(n);
    MscCRC crc;
    const uint16_t value = crc.Compute(image.data(), 16382, 0);
    image[16382] = static_cast<uint8_t>(value >> 8);
    image[16383] = static_cast<uint8_t>(value & 0xFF);
}

// A scanner's image that every compatibility check accepts: application 1, every field a
// circle of the given radius, switch definitions naming their own couple, named fields.
inline Bytes PlausibleImage(uint16_t radius = 2000) {
    Bytes image(kImageSize, 0);
    const char* name = "VQ4 TEST";
    for (size_t i = 0; name[i]; ++i) image[i] = static_cast<uint8_t>(name[i]);
    PutWord(image, 0x066, 4);  // baud rate 115200
    PutWord(image, 0x200, 1);  // application HAZARD_AREA
    PutWord(image, 0x204, 70);
    PutWord(image, 0x21E, (104u << 9) | 59u);  // 29.02.2004
    PutWord(image, 0x220, (10u << 8) | 5u);    // 10:05
    for (uint32_t n = 0; n < 14; ++n) {
        const uint32_t block = kFieldStart + kFieldBlock * n;
        for (uint32_t i = 0; i < 529; ++i) PutWord(image, block + 2 * i, radius);
        const uint32_t couple = n / 2;
        if (n % 2 == 0) PutWord(image, block + 0x426, static_cast<uint16_t>(1u << (2 * couple)));
        std::string field = "FIELD " + std::to_string(n);
        for (size_t i = 0; i < field.size(); ++i)
            image[block + 0x438 + i] = static_cast<uint8_t>(field[i]);
    }
    MakeConsistent(image);
    return image;
}

// A configuration file (scrambled container with the block text) of an image.
inline void WriteConfigFile(const fs::path& path, const Bytes& image) {
    VqCfgVQ4ConfigData data;
    data.StoreBytes(image.data(), 0, static_cast<uint32_t>(image.size()));
    data.SetValid();
    MscSaveOFStream out(path, std::ios::out | std::ios::trunc, true);
    data.StoreToStream(out);
    out.Close();
}

// --- a manager whose data sets the tests reach ----------------------------------------------

class TestManager : public VqCfgVq4ConfigManager {
  public:
    using VqCfgVq4ConfigManager::VqCfgVq4ConfigManager;

    VqCfgVQ4ConfigData& Set(uint8_t id) {
        std::unique_ptr<VqCfgConfigData>* sets[] = {&actual_, &temporary_, &standard_, &old_,
                                                    &storeTemporary_};
        return dynamic_cast<VqCfgVQ4ConfigData&>(**sets[id]);
    }
    VqCfgVQ4ConfigData& StoreTemporary() { return Set(4); }
    bool HasStandardSet() const { return standard_ != nullptr; }

    // Puts bytes into a set and makes it valid, as a read from the scanner would.
    void Fill(uint8_t id, const Bytes& image) {
        Set(id).StoreBytes(image.data(), 0, static_cast<uint32_t>(image.size()));
        Set(id).SetValid();
    }
    Bytes Bytes_(uint8_t id) {
        const uint8_t* b = Set(id).GetBuffer();
        return Bytes(b, b + Set(id).GetSize());
    }
    void SetFromFileFlag(bool on) { fromFile_ = on ? 1 : 0; }
    void SetInSync(bool on) { inSync_ = on ? 1 : 0; }
};

}  // namespace cfgtest
