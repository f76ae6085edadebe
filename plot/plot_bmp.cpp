/*
 * Turns a bitmap in memory into the bytes of a BMP file and writes them. bmpFileBytes checks the
 * bitmap, sizes one zeroed buffer and fills it at fixed offsets; writeBmpFile passes the result to
 * the file writer and takes an empty one as a rejected bitmap. bitmapOf prepares a QImage as
 * 24-bit input for either.
 */
#include "plot/plot_bmp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "foundation/msc_file_writer.h"

namespace vq4::plot {

namespace {

// Stores the low byte first whatever the machine's byte order. The caller must have sized the
// buffer.
void put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Zero width or height passes. The products are widened first, so that they cannot overflow 32
// bits.
bool consistent(const BitmapData& b) {
    if (b.width < 0 || b.height < 0 || b.bytesPerRow < 0) return false;
    if (b.depth != 1 && b.depth != 4 && b.depth != 8 && b.depth != 16 && b.depth != 24 &&
        b.depth != 32)
        return false;
    // Each row must hold its pixels, and the bits every row.
    if (int64_t(b.width) * b.depth > int64_t(b.bytesPerRow) * 8) return false;
    return b.bits.size() >= size_t(b.bytesPerRow) * size_t(b.height);
}

}  // namespace

std::vector<uint8_t> bmpFileBytes(const BitmapData& b) {
    if (!consistent(b)) return {};
    // Rounds up to a multiple of four: 15 bytes become 16.
    const size_t rowSize = ((size_t(b.bytesPerRow) + 3) / 4) * 4;
    const size_t imageSize = rowSize * size_t(b.height);
    // Only the entries the bitmap has: never a read past its table.
    const size_t colours = b.depth < 24 ? std::min(b.colorTable.size(), size_t(1) << b.depth) : 0;
    const size_t tableSize = colours * 4;
    const size_t offset = 54 + tableSize;

    // Zeroed, so row padding and the header fields not set below need no further writes.
    std::vector<uint8_t> out(offset + imageSize, 0);
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, uint32_t(offset + imageSize));
    put32(out, 10, uint32_t(offset));
    put32(out, 14, 40);
    put32(out, 18, uint32_t(b.width));
    put32(out, 22, uint32_t(b.height));
    put16(out, 26, 1);
    put16(out, 28, uint32_t(b.depth));
    put32(out, 34, uint32_t(imageSize));
    put32(out, 46, uint32_t(colours));
    for (size_t i = 0; i < colours; ++i) put32(out, 54 + 4 * i, b.colorTable[i] & 0xFFFFFF);

    // Rows bottom-up, each at the start of its padded row; 24-bit pixels turned to BGR.
    for (int32_t r = 0; r < b.height; ++r) {
        const uint8_t* src = b.bits.data() + size_t(r) * size_t(b.bytesPerRow);
        // The first source row lands in the last place of the file.
        uint8_t* dst = out.data() + offset + size_t(b.height - 1 - r) * rowSize;
        std::memcpy(dst, src, size_t(b.bytesPerRow));
        if (b.depth == 24)
            for (int32_t x = 0; x < b.width; ++x) std::swap(dst[3 * x], dst[3 * x + 2]);
    }
    return out;
}

int writeBmpFile(const std::string& path, const BitmapData& bitmap) {
    const std::vector<uint8_t> bytes = bmpFileBytes(bitmap);
    // A valid bitmap gives at least the 54 header bytes, so empty can only mean rejected.
    if (bytes.empty()) return -1;
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return MscFileWriter::WriteWhole(path, data) ? 0 : -2;
}

BitmapData bitmapOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    BitmapData b;
    b.width = rgb.width();
    b.height = rgb.height();
    b.depth = 24;
    b.bytesPerRow = rgb.width() * 3;
    b.bits.resize(size_t(b.bytesPerRow) * size_t(b.height));
    // Copied row by row because QImage pads its rows, while these are packed.
    for (int y = 0; y < b.height; ++y)
        std::memcpy(b.bits.data() + size_t(y) * size_t(b.bytesPerRow), rgb.constScanLine(y),
                    size_t(b.bytesPerRow));
    return b;
}

}  // namespace vq4::plot
