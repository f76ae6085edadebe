/*
 * Checks the container that save files use: a header with name and time, the payload, and a
 * trailer with its size and checksum. Pack writes a payload through the output stream and returns
 * the raw file, while Unpack reads such bytes back; Container builds the same layout by hand so
 * that reader faults are not hidden by matching writer faults. The reader checks the container
 * while it is being constructed, so refusals appear as exceptions from the constructor. The
 * checksum covers the stored bytes, that is, the payload after scrambling.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "foundation/exception_report.h"
#include "foundation/msc_crc.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_system_info.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// XOR with a constant undoes itself, so the same function scrambles and restores.
std::string Scramble(std::string s) {
    for (char& c : s) c = static_cast<char>(c ^ kMscSaveStreamScramble);
    return s;
}

// Starts from 0 over the whole string; callers pass the stored bytes, not the plain payload.
uint16_t Crc(const std::string& s) {
    return MscCRC().Compute(s.data(), s.size(), 0);
}

// The size field is hexadecimal without leading zeros, so 1024 is written as 400.
std::string Hex(size_t v) {
    std::ostringstream os;
    os << std::hex << v;
    return os.str();
}

// The checksum field always has four digits: 0x1f becomes 001f.
std::string Hex4(uint16_t v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04x", v);
    return b;
}

// Every byte value, so that LF, NUL, "<" and the scrambled images of the tags all occur.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    // 7 is odd, so 256 successive bytes take on every value once. Adding i / 256 shifts each
    // further block by one (byte 0 is 0, byte 256 is 1), so that swapped or repeated blocks would
    // be noticed.
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    return s;
}

std::string Pack(const std::string& path, const std::string& payload, bool scramble = true) {
    {
        // The block destroys the stream before the file is read back. The state is checked after
        // Close, so that a failure while finishing the file counts as well.
        MscSaveOFStream out(path, std::ios::out | std::ios::trunc, scramble);
        EXPECT_TRUE(out.IsOpen());
        out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
        out.Close();
        EXPECT_TRUE(out.good());
    }
    return ReadFile(path);
}

// A container built by hand, so that the reader is tested apart from the writer.
std::string Container(const std::string& stored, const std::string& sizeText,
                      const std::string& checksumText, const std::string& name = "tester") {
    return "<name> " + name + " </name>\n<time> 03.02.2001 04:05 </time>\n<data> " + stored +
           " </data>\n<size> " + sizeText + " </size>\n<checksum> " + checksumText + " </checksum>";
}

std::string Unpack(const std::string& bytes, bool scramble = true) {
    std::istringstream file(bytes);
    MscSaveIStream in(file, scramble);
    // Stream buffer iterators take the bytes as they are; formatted extraction would drop white
    // space from the payload.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ExpectRefused(const std::string& bytes, const std::string& what) {
    std::istringstream file(bytes);
    try {
        // Construction alone must throw. ADD_FAILURE raises no runtime_error here, so a wrongly
        // accepted container is reported as accepted and not mistaken for a refusal.
        MscSaveIStream in(file, true);
        ADD_FAILURE() << what << ": accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid checksum in stream") << what;
    }
}

}  // namespace

// The parameter is the payload size in bytes.
class SaveStreamRoundTrip : public ::testing::TestWithParam<size_t> {};

// Sizes around the writer's 1024-byte buffer and its 1023-byte put area.
TEST_P(SaveStreamRoundTrip, PayloadComesBackUnchangedAndTrailerDescribesIt) {
    const size_t n = GetParam();
    const std::string payload = Pattern(n);
    const std::string path = "round_trip_" + std::to_string(n) + ".dat";
    const std::string file = Pack(path, payload);

    // Layout: the blank after "<data>" is the last header byte, the blank of " </data>"
    // follows the last payload byte, and the stored bytes are the scrambled payload.
    const size_t start = file.find("<data> ") + 7;
    // For 1023 bytes the size reads 3ff. The trailer has no line end after its last tag, and the
    // size check below allows no extra byte.
    const std::string trailer = " </data>\n<size> " + Hex(n) + " </size>\n<checksum> " +
                                Hex4(Crc(Scramble(payload))) + " </checksum>";
    // Fatal on a mismatch, because the substr calls below rely on this layout.
    ASSERT_EQ(file.size(), start + n + trailer.size());
    EXPECT_EQ(file.substr(start, n), Scramble(payload));
    EXPECT_EQ(file.substr(start + n), trailer);

    EXPECT_EQ(Unpack(file), payload);
    // The same file once more, this time through the class that opens it by path.
    MscSaveIFStream in(path, std::ios::in, true);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              payload);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SaveStreamRoundTrip,
                         ::testing::Values(0, 1, 6, 1022, 1023, 1024, 1025, 2047, 2048, 5000));

TEST(SaveStreamTest, EmptyPayloadHasSizeZeroChecksumZerosAndReadsEndOfFileAtOnce) {
    const std::string file = Pack("empty.dat", "");
    // The two blanks in a row are the one that ends the data tag and the one that begins the
    // closing tag, with no payload between them.
    const std::string tail = "<data>  </data>\n<size> 0 </size>\n<checksum> 0000 </checksum>";
    ASSERT_GE(file.size(), tail.size());
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);

    std::istringstream raw(file);
    MscSaveIStream in(raw, true);
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    EXPECT_TRUE(in.eof());
}

TEST(SaveStreamTest, HeaderNamesUserAndTimeAndHoldsNoCarriageReturn) {
    const auto before = MscSystemInfo::Time::Now();
    const std::string file = Pack("header.dat", "x\n");
    std::string name = MscSystemInfo::GetUserName();
    // The reader keeps only the first word of a name, and angle brackets would look like tags. The
    // writer therefore stores such characters as underscores: a user "a b" appears as a_b.
    for (char& c : name)
        if (c == ' ' || c == '\t' || c == '<' || c == '>') c = '_';
    const std::string firstLine = "<name> " + name + " </name>\n<time> ";
    EXPECT_EQ(file.substr(0, firstLine.size()), firstLine);
    EXPECT_EQ(file.find('\r'), std::string::npos);

    std::istringstream raw(file);
    MscSaveIStream in(raw, true);
    EXPECT_EQ(in.GetName(), name);
    EXPECT_EQ(in.GetTime().GetYear(), before.GetYear());
    EXPECT_NE(in.GetTime().GetDay(), 0);
}

// Written by hand with the constant 0xA5: if this stops reading, every shipped file and every
// file an operator saved stops reading too.
TEST(SaveStreamTest, FixedFileStaysReadable) {
    const std::string stored = "\xcd\xc0\xc9\xc9\xca\xaf";  // "hello\n" scrambled
    // Pins the constant itself. Tests that scramble with the constant on both sides would still
    // pass if it changed.
    ASSERT_EQ(kMscSaveStreamScramble, 0xA5);
    const std::string file = Container(stored, "6", Hex4(Crc(stored)), "John Smith");
    std::istringstream raw(file);
    MscSaveIStream in(raw, true);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()),
              "hello\n");
    EXPECT_EQ(in.GetName(), "John");  // only the first word of a name is kept
    EXPECT_EQ(in.GetTime().ToText(), "03.02.2001 04:05");
}

TEST(SaveStreamTest, EmptyNameReadsAsEmpty) {
    std::istringstream raw(Container("", "0", "0000", ""));
    MscSaveIStream in(raw, true);
    EXPECT_EQ(in.GetName(), "");
}

TEST(SaveStreamTest, UnscrambledStreamStoresPayloadAsIs) {
    // Without scrambling these tags stand in the file exactly as written, including a size of 2
    // that is not the payload's own. The reader must still return the whole text.
    const std::string payload = "<data> a </data>\n<size> 2 </size>\n";
    const std::string file = Pack("plain.dat", payload, false);
    EXPECT_NE(file.find("<data> " + payload + " </data>"), std::string::npos);
    EXPECT_EQ(Unpack(file, false), payload);
}

// The trailer is found from the end, so a payload that looks like a trailer once stored
// does not confuse the reader.
TEST(SaveStreamTest, PayloadThatLooksLikeTheContainerRoundTrips) {
    const std::string fake = " </data>\n<size> 3 </size>\n<checksum> 0000 </checksum>";
    // Scrambling twice cancels out, so the text scrambled here is stored by the writer as plain
    // tags, with a false trailer inside the payload and a data tag at its end.
    const std::string payload = Scramble(fake) + "tail" + Scramble("<data> ");
    EXPECT_EQ(Unpack(Pack("fake.dat", payload)), payload);
}

TEST(SaveStreamTest, EveryChangedPayloadByteIsRefused) {
    const std::string payload = Pattern(1025);
    const std::string file = Pack("changed.dat", payload);
    const size_t start = file.find("<data> ") + 7;
    // Steps of 37 sample 28 positions, from 0 to 999, on both sides of the reader's refills
    // without trying each byte.
    for (size_t i = 0; i < payload.size(); i += 37) {
        // The lowest and the highest bit of the byte, flipped one at a time.
        for (int bit : {0x01, 0x80}) {
            std::string bad = file;
            bad[start + i] = static_cast<char>(bad[start + i] ^ bit);
            ExpectRefused(bad, "byte " + std::to_string(i));
        }
    }
}

TEST(SaveStreamTest, EveryTruncationIsRefused) {
    // Every proper prefix is tried, so cuts fall within the header, the payload and each part of
    // the trailer, down to a file that lacks only its last character.
    const std::string file = Pack("truncated.dat", Pattern(40));
    // Nothing left at all is the empty file, refused as such (AnEmptyFileIsRefusedAsEmpty).
    for (size_t len = 1; len < file.size(); ++len)
        ExpectRefused(file.substr(0, len), "first " + std::to_string(len) + " bytes");
}

TEST(SaveStreamTest, DamagedTrailerOrHeaderIsRefused) {
    const std::string stored = Scramble("abcdef");
    const std::string sum = Hex4(Crc(stored));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each case damages one thing and leaves the rest valid. For the size of 3 the checksum fits
    // the first three bytes, so only the position of the closing data tag gives it away. The size
    // 100000006 is hexadecimal and its low 32 bits are 6, so a reader that cut it to 32 bits would
    // accept it.
    const Case cases[] = {
        {"size claims more than the file holds", Container(stored, "7", sum)},
        {"size claims far more than the file holds", Container(stored, "7fffffff", sum)},
        {"size claims less, checksum of the shorter payload",
         Container(stored, "3", Hex4(Crc(stored.substr(0, 3))))},
        {"size beyond 32 bits", Container(stored, "100000006", sum)},
        {"size missing", Container(stored, "", sum)},
        {"negative size", Container(stored, "-6", sum)},
        {"checksum changed", Container(stored, "6", Hex4(Crc(stored) ^ 1))},
        {"checksum of three digits", Container(stored, "6", sum.substr(1))},
        {"checksum missing", Container(stored, "6", "")},
        {"garbage after the trailer", Container(stored, "6", sum) + "x"},
        {"trailer missing",
         [&] {
             std::string s = Container(stored, "6", sum);
             return s.substr(0, s.find(" </data>"));
         }()},
        {"data tag missing", "<name> a </name>\n<time> 03.02.2001 04:05 </time>\n" + stored +
                                 " </data>\n<size> 6 "
                                 "</size>\n<checksum> " +
                                 sum + " </checksum>"},
        {"time unreadable",
         [&] {
             std::string s = Container(stored, "6", sum);
             // The replacement has the same length, so nothing else in the container moves.
             s.replace(s.find("03.02"), 5, "ab.cd");
             return s;
         }()},
        {"name tag missing",
         [&] {
             std::string s = Container(stored, "6", sum);
             s.replace(0, 6, "<nome>");
             return s;
         }()},
        {"plain text file", "hello world\n"},
    };
    // The undamaged form of the same container is accepted, so each case fails for its damage.
    EXPECT_EQ(Unpack(Container(stored, "6", sum)), "abcdef");
    // One line end after the trailer is tolerated, unlike the "x" among the cases.
    EXPECT_EQ(Unpack(Container(stored, "6", sum) + "\n"), "abcdef");
    for (const auto& c : cases) ExpectRefused(c.bytes, c.what);
}

// An empty file is refused for what it is, not called damaged: nothing was ever written into it.
TEST(SaveStreamTest, AnEmptyFileIsRefusedAsEmpty) {
    std::istringstream file("");
    try {
        MscSaveIStream in(file, true);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        // The reason differs from the checksum message that ExpectRefused looks for, which is why
        // this case has a test of its own.
        EXPECT_STREQ(e.what(), kMscReasonEmptyFile);
    }
}

TEST(SaveStreamTest, MissingFileIsRefused) {
    // Removes a file that an earlier run may have left in the working directory.
    std::remove("missing.dat");
    try {
        MscSaveIFStream in("missing.dat", std::ios::in, true);
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "invalid checksum in stream");
    }
    // Opening fails without an exception, so the refusal has to come from the reader that is given
    // the failed stream.
    std::ifstream file("missing.dat", std::ios::binary);
    EXPECT_THROW(MscSaveIStream(file, true), std::runtime_error);
}

TEST(SaveStreamTest, ReaderNeverDeliversTrailerBytes) {
    std::istringstream raw(Pack("bounded.dat", "0123456789"));
    MscSaveIStream in(raw, true);
    // Larger than the payload, so the read asks for bytes that lie in the trailer.
    char buf[100];
    in.read(buf, sizeof buf);
    EXPECT_EQ(in.gcount(), 10);
    EXPECT_EQ(std::string(buf, 10), "0123456789");
    EXPECT_TRUE(in.eof());
    // Clearing the state must not lift the limit: the next read meets the end of the payload
    // again.
    in.clear();
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
}

TEST(SaveStreamTest, ParsesWithStreamOperatorsPutbackAndSeek) {
    // The text to parse starts at offset 600 with a line end, which the extraction below skips
    // before reading 42.
    std::string payload = Pattern(600) + "\n42 words 3.5\n";
    std::istringstream raw(Pack("parse.dat", payload));
    MscSaveIStream in(raw, true);

    // Step just across the reader's first refill, then put back characters of both refills.
    std::string first(513, '\0');
    in.read(first.data(), 513);
    ASSERT_EQ(first, payload.substr(0, 513));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(in.unget()) << i;
    // 513 bytes read less five put back gives 508.
    EXPECT_EQ(in.tellg(), std::streampos(508));
    // get() returns the byte as a non-negative number, so the expected char is cast to unsigned
    // first; a plain char of 0x80 or more could compare as negative.
    EXPECT_EQ(in.get(), static_cast<unsigned char>(payload[508]));
    in.seekg(600);
    int n = 0;
    std::string word;
    double d = 0;
    in >> n >> word >> d;
    EXPECT_EQ(n, 42);
    EXPECT_EQ(word, "words");
    EXPECT_DOUBLE_EQ(d, 3.5);

    in.seekg(0);
    EXPECT_EQ(in.get(), static_cast<unsigned char>(payload[0]));
    in.seekg(0, std::ios::end);
    // The end is the end of the payload, not of the underlying file with its trailer.
    EXPECT_EQ(in.tellg(), std::streampos(payload.size()));
    in.seekg(1, std::ios::end);
    EXPECT_TRUE(in.fail());  // a position beyond the payload would reach into the trailer
}

TEST(SaveStreamTest, IFStreamOwnsAndClosesItsFile) {
    Pack("owned.dat", "line one\nline two\n");
    MscSaveIFStream in("owned.dat", std::ios::in, true);
    EXPECT_TRUE(in.IsOpen());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "line one");
    in.Close();
    EXPECT_FALSE(in.IsOpen());
}

TEST(SaveStreamTest, ReaderOverCallersFileLeavesItOpen) {
    Pack("caller.dat", "abc");
    std::ifstream file("caller.dat", std::ios::binary);
    {
        // The reader is destroyed at the end of this block, while the file belongs to the caller
        // and must outlast it.
        MscSaveIStream in(file, true);
        std::string s;
        in >> s;
        EXPECT_EQ(s, "abc");
    }
    EXPECT_TRUE(file.is_open());
}

TEST(SaveStreamTest, FlushesInBetweenKeepOneChecksumOverTheWholePayload) {
    {
        MscSaveOFStream out("flushes.dat", std::ios::out | std::ios::trunc, true);
        // Makes 2009 payload bytes, more than one writer buffer. A flush must neither write a
        // trailer nor restart the checksum, otherwise the single checksum expected below would not
        // match.
        out << "abc" << std::flush << std::string(2000, 'x') << std::flush << 12345 << '\n';
    }  // the destructor writes the trailer
    const std::string payload = "abc" + std::string(2000, 'x') + "12345\n";
    const std::string file = ReadFile("flushes.dat");
    EXPECT_NE(file.find("<checksum> " + Hex4(Crc(Scramble(payload))) + " </checksum>"),
              std::string::npos);
    EXPECT_EQ(Unpack(file), payload);
}

TEST(SaveStreamTest, UnwritablePathShowsInStreamStateWithoutThrowing) {
    MscSaveOFStream out("no_such_dir/file.dat", std::ios::out, true);
    EXPECT_FALSE(out.IsOpen());
    EXPECT_TRUE(out.fail());
    out << "ignored";
    // Closing a stream that never opened must be harmless too.
    out.Close();
    EXPECT_FALSE(std::filesystem::exists("no_such_dir/file.dat"));
}

TEST(SaveStreamTest, FileWithAppendedCopyIsRefused) {
    // Two containers in one file: the second trailer does not match the first data tag.
    const std::string one = Pack("twice.dat", "abc");
    // The first data tag is followed by everything up to the second trailer, far more than the
    // three bytes which that trailer states.
    ExpectRefused(one + one, "two containers");
}

TEST(SaveStreamTest, OverwritingALongerFileWithoutTruncationReadsBack) {
    Pack("update.dat", std::string(3000, 'L'));
    {
        // Opening with in and out keeps the old content. The new container is much shorter, and
        // bytes after a trailer are refused, so reading it back succeeds only if nothing of the
        // old file remains behind it.
        MscSaveOFStream out("update.dat", std::ios::out | std::ios::in, true);
        ASSERT_TRUE(out.IsOpen());
        out << "short";
    }
    EXPECT_EQ(Unpack(ReadFile("update.dat")), "short");
}
