// BMP files of bitmaps: headers, colour table, padded bottom-up rows, BGR pixels, and the
// plot widget's picture written and read back by Qt.

#include "plot/plot_bmp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

#include "plot_test_support.h"

namespace vq4::plot::test {
namespace {

// Joins four bytes lowest first, the order BMP uses for its numbers. It checks no bounds, so b
// must hold at least i + 4 bytes.
uint32_t at32(const std::vector<uint8_t>& b, size_t i) {
    return uint32_t(b[i]) | uint32_t(b[i + 1]) << 8 | uint32_t(b[i + 2]) << 16 |
           uint32_t(b[i + 3]) << 24;
}

// Pixel (x, y) of a 24-bit bitmap with red = x, green = y, blue = 200 + x + y.
BitmapData rgbRamp(int w, int h) {
    BitmapData b;
    b.width = w;
    b.height = h;
    b.bytesPerRow = 3 * w;
    // Rows go in from the top down without padding, 3 * w bytes each. Blue wraps past 255 once x +
    // y exceeds 55.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.bits.insert(b.bits.end(), {uint8_t(x), uint8_t(y), uint8_t(200 + x + y)});
    return b;
}

// The expected numbers hang together: fileSize is offset plus imageSize, and colours is 0 where
// the pixels carry their own colour.
struct HeaderCase {
    const char* name;
    BitmapData bitmap;
    uint32_t fileSize, offset, imageSize, colours;
};

TEST(BmpFileTest, HeadersCountTheColourTableAndThePaddedRows) {
    BitmapData indexed;
    indexed.width = 3;
    indexed.height = 2;
    indexed.depth = 8;
    indexed.bytesPerRow = 3;
    indexed.bits = {1, 2, 3, 4, 5, 6};
    indexed.colorTable.assign(256, 0x102030);
    BitmapData shortTable = indexed;
    shortTable.colorTable.resize(16);
    // The offset is 54 header bytes plus 4 per table entry: 54 + 4 * 256 = 1078, 54 + 4 * 16 =
    // 118. Rows are padded to a multiple of 4 bytes: 5 pixels take 15, stored as 16; the indexed
    // rows take 3, stored as 4, so two make 8.
    const HeaderCase cases[] = {
        {"24 bits, 4 x 2", rgbRamp(4, 2), 78, 54, 24, 0},
        {"24 bits, 5 x 1", rgbRamp(5, 1), 70, 54, 16, 0},
        {"8 bits, 256 colours", indexed, 1078 + 8, 1078, 8, 256},
        {"8 bits, 16 colours", shortTable, 118 + 8, 118, 8, 16},
    };
    for (const HeaderCase& c : cases) {
        const auto f = bmpFileBytes(c.bitmap);
        // A wrong size ends the test here, before the fixed offsets below are read.
        ASSERT_EQ(f.size(), c.fileSize) << c.name;
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        EXPECT_EQ(at32(f, 2), c.fileSize) << c.name;
        EXPECT_EQ(at32(f, 6), 0u);
        EXPECT_EQ(at32(f, 10), c.offset) << c.name;
        EXPECT_EQ(at32(f, 14), 40u);
        EXPECT_EQ(at32(f, 18), uint32_t(c.bitmap.width));
        EXPECT_EQ(at32(f, 22), uint32_t(c.bitmap.height));
        EXPECT_EQ(f[26] | f[27] << 8, 1);
        EXPECT_EQ(f[28] | f[29] << 8, c.bitmap.depth);
        EXPECT_EQ(at32(f, 30), 0u);
        EXPECT_EQ(at32(f, 34), c.imageSize) << c.name;
        EXPECT_EQ(at32(f, 46), c.colours) << c.name;
        if (c.colours) {
            // The last entry ends where the pixels begin: with 256 colours it lies at 1074, just
            // before 1078.
            EXPECT_EQ(at32(f, 54 + 4 * (c.colours - 1)), 0x102030u);
        }
    }
}

TEST(BmpFileTest, RowsAreStoredBottomUpInBlueGreenRedWithZeroPadding) {
    // 4 x 2: the lower row first, every pixel blue, green, red.
    const std::vector<uint8_t> pixels4x2 = {
        201, 1, 0, 202, 1, 1, 203, 1, 2, 204, 1, 3,  // row y = 1
        200, 0, 0, 201, 0, 1, 202, 0, 2, 203, 0, 3,  // row y = 0
    };
    auto f = bmpFileBytes(rgbRamp(4, 2));
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 54, f.end()), pixels4x2);

    // 5 wide: one zero byte ends every row. 3 high: rows 0 and 2 change places.
    f = bmpFileBytes(rgbRamp(5, 3));
    ASSERT_EQ(f.size(), 54u + 3 * 16);
    for (int stored = 0; stored < 3; ++stored) {
        const size_t row = 54 + 16 * size_t(stored);
        // Five pixels fill bytes 0 to 14 of the stored row, which leaves byte 15 as padding.
        EXPECT_EQ(f[row + 15], 0) << stored;
        EXPECT_EQ(f[row + 1], 2 - stored) << "green holds the source row";
    }
}

TEST(BmpFileTest, WriteReportsAnInconsistentBitmapAndAFileThatCannotBeWritten) {
    BitmapData tooShort = rgbRamp(4, 2);
    // A 4 x 2 bitmap needs 24 bytes of pixels.
    tooShort.bits.resize(10);
    EXPECT_EQ(writeBmpFile("unused.bmp", tooShort), -1);
    BitmapData narrowRows = rgbRamp(4, 2);
    // Four pixels need 12 bytes a row; the bits keep their full 24, so only the row length is
    // wrong.
    narrowRows.bytesPerRow = 6;
    EXPECT_EQ(writeBmpFile("unused.bmp", narrowRows), -1);
    // The bitmap is consistent here, so the result comes from the path alone.
    EXPECT_EQ(writeBmpFile("no/such/dir/x.bmp", rgbRamp(2, 2)), -2);
    EXPECT_FALSE(std::filesystem::exists("unused.bmp"));
}

class BmpPictureTest : public PlotFixtureBase, public ::testing::Test {};

TEST_F(BmpPictureTest, ThePlotPictureIsWrittenAsAFileQtDecodesToTheSamePixels) {
    w.addRectangle({-5, 5}, {5, 15}, 0xFFFF00, 0x0000FF);
    w.addLine({-10, 0}, {10, 20}, 0xFF0000);
    // A width of 201 gives rows of 603 bytes, so the file needs one padding byte per row.
    const QImage picture = w.picture(QSize(201, 151)).convertToFormat(QImage::Format_RGB888);
    const std::string path = (std::filesystem::current_path() / "graph.bmp").string();
    ASSERT_EQ(writeBmpFile(path, bitmapOf(picture)), 0);
    QImage read(QString::fromStdString(path), "BMP");
    ASSERT_FALSE(read.isNull());
    // Both sides are brought to RGB888 because QImage's comparison also takes the format into
    // account.
    EXPECT_EQ(read.convertToFormat(QImage::Format_RGB888), picture);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace vq4::plot::test
