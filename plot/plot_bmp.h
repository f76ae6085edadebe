#pragma once
// Uncompressed Windows BMP files of a bitmap: 14-byte file header, 40-byte information
// header, the colour table below 24 bits per pixel, rows padded to four bytes and stored
// bottom-up, 24-bit pixels as blue, green, red.

#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace vq4::plot {

// A bitmap as a picture run-time hands it out: rows top-down, each bytesPerRow bytes;
// 24-bit pixels as red, green, blue; a colour table of 0x00RRGGBB entries below 24 bits.
struct BitmapData {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bytesPerRow = 0;
    int32_t depth = 24;
    std::vector<uint32_t> colorTable;
    std::vector<uint8_t> bits;
};

// The file's bytes. Below 24 bits exactly the colour-table entries the bitmap has are
// written and counted as the colours used.
std::vector<uint8_t> bmpFileBytes(const BitmapData& bitmap);

// Writes (creates or overwrites) the file: 0, or -1 when the bitmap is inconsistent, -2
// when the file cannot be written.
int writeBmpFile(const std::string& path, const BitmapData& bitmap);

// A 24-bit bitmap of a picture (the plot widget's picture, for example).
BitmapData bitmapOf(const QImage& image);

}  // namespace vq4::plot
