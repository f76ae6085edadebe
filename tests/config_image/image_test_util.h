#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "config/vq_cfg_vq4_config_data.h"
#include "foundation/msc_crc.h"

namespace cfgtest {

using Layout = VqCfgVQ4ConfigData::MemoryLayout;

// Renews the CRC at 16382 (high byte first) over bytes 0..16381.
inline void RenewCrc(uint8_t* image) {
    MscCRC crc;
    const uint16_t c = crc.Compute(image, Layout::kCrcAddress, 0);
    image[Layout::kCrcAddress] = static_cast<uint8_t>(c >> 8);
    image[Layout::kCrcAddress + 1] = static_cast<uint8_t>(c & 0xFF);
}

// Puts every block's own number at its place and renews the CRC: a consistent image.
inline void MakeConsistent(uint8_t* image) {
    for (uint32_t n = 0; n < Layout::kFieldCount; ++n) {
        image[Layout::kFieldAreaStart + Layout::kFieldBlockSize * n + Layout::kFieldNumberOffset] =
            static_cast<uint8_t>(n);
    }
    RenewCrc(image);
}

// A consistent pattern image with the given seed.
inline std::vector<uint8_t> PatternImage(uint8_t seed) {
    std::vector<uint8_t> image(Layout::kSize);
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + seed);
    MakeConsistent(image.data());
    return image;
}

// Fills an image object with a consistent pattern and marks it valid.
inline void FillValid(VqCfgVQ4ConfigData& data, uint8_t seed) {
    const std::vector<uint8_t> image = PatternImage(seed);
    data.StoreBytes(image.data(), 0, Layout::kSize);
    data.SetValid();
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

inline uint16_t WordAt(const uint8_t* image, uint32_t address) {
    return static_cast<uint16_t>(image[address] | image[address + 1] << 8);
}

}  // namespace cfgtest
