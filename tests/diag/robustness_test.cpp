// Outside input of any shape: the readers stay within their data and keep their promises.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "authority/ath_key_media.h"
#include "diag_test_util.h"
#include "diagnosis/dgn_value_formats.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis/err_vq4_error_list_manager.h"

namespace {

using namespace diagtest;

// Random text with many of the characters the readers look for.
std::string Noise(std::mt19937& rng, size_t maxSize) {
    // Brackets, digits, quotes, comment signs and line ends lead the noise into the parsing
    // branches that purely random bytes would rarely reach.
    static const std::string alphabet = "<>FfNn 0123456789\n\r\t\"#x-";
    std::uniform_int_distribution<size_t> size(0, maxSize);
    std::uniform_int_distribution<int> pick(0, 3);
    std::uniform_int_distribution<size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string text(size(rng), ' ');
    // One character in four is an arbitrary byte, including zero and values above 127; the rest
    // come from the alphabet.
    for (char& c : text) c = pick(rng) == 0 ? static_cast<char>(byte(rng)) : alphabet[letter(rng)];
    return text;
}

Bytes RandomBytes(std::mt19937& rng, size_t maxSize) {
    std::uniform_int_distribution<size_t> size(0, maxSize);
    // Drawn as int because the standard distribution does not accept an 8-bit type. The upper
    // bound is inclusive, so 255 can occur, and the size above may be 0.
    std::uniform_int_distribution<int> byte(0, 255);
    Bytes out(size(rng));
    for (auto& b : out) b = static_cast<uint8_t>(byte(rng));
    return out;
}

TEST(RobustnessTest, ErrorTextReaderTakesAnyData) {
    // A fixed seed repeats the same data with the same standard library, so a failing round can be
    // run again.
    std::mt19937 rng(4711);
    for (int i = 0; i < 2000; ++i) {
        // A fresh manager for each round keeps entries of earlier noise from hiding what this text
        // does.
        ErrVQ4ErrorListManager manager("");
        std::istringstream in(Noise(rng, 200));
        manager.ReadData(in);
        // Whatever it took in answers consistently.
        for (uint16_t f = 0; f < 10; ++f)
            for (uint16_t n = 0; n < 10; ++n)
                if (manager.IsKnown(f, n)) { EXPECT_NO_THROW(manager.GetText(f, n)); }
    }
}

TEST(RobustnessTest, SettingsAndMountTablesOfAnyShape) {
    std::mt19937 rng(815);
    const auto sys = FreshDir("sys");
    for (int i = 0; i < 500; ++i) {
        std::istringstream in(Noise(rng, 300));
        const AthMakerSecrets secrets = AthMakerSecrets::Parse(in);
        // Noise must not produce a usable entry for level 4: the hash stays empty.
        EXPECT_EQ(secrets.PasswordHash(4), "");
        AthKeyMedia::RemovableMountPoints(Noise(rng, 300), sys);
    }
}

TEST(RobustnessTest, StructuredValuesOfAnySize) {
    std::mt19937 rng(99);
    for (int i = 0; i < 3000; ++i) {
        const Bytes datum = RandomBytes(rng, 60);
        // Sizes from 0 to 60 cover empty, odd, short and overlong data; the largest regular one in
        // the value manager tests has 48 bytes. The results are dropped, as only surviving the
        // call matters.
        for (uint16_t id :
             {12, 15, 17, 18, 19, 20, 21, 22, 23, 24, 36, 37, 38, 39, 47, 48, 49, 50, 51})
            DgnValueFormats::Structured(id, datum);
    }
}

TEST(RobustnessTest, AnswersOfAnySizeToReadsAndErrorLists) {
    DiagWorld w;
    w.Enter(1, "");
    ErrVQ4ErrorListManager texts("");
    DgnVQ4ErrorList list;
    std::mt19937 rng(2024);
    Bytes answer;
    uint8_t answerId = 'A';
    // The script captures answer and answerId by reference, so each round changes the reply
    // without installing it again. Reads get the bytes through Echo, which ties them to the
    // request; the error list gets them raw.
    w.scanner.React([&](const Sent& s, FakeScanner& f) {
        if (s.id == 0x40) f.Push(answerId, Echo(s, answer));
        if (s.id == 0x50) f.Push(answerId, answer);
    });
    for (int i = 0; i < 300; ++i) {
        answer = RandomBytes(rng, 120);
        answerId = 'A';
        for (uint16_t id : {7, 12, 31, 33, 41, 46, 49}) {
            // Only this exception is accepted as a refusal; any other one would fail the test.
            try {
                w.manager.ReadValue(id, 0);
            } catch (const DgnVQ4Diagnosis::EX_ErrorWhileReceiving&) {
                // a datum that does not fit: refused, never read past
            }
        }
        // Alternates the answer id: odd rounds use 'Q', even ones 'V'.
        answerId = (i % 2) ? 'Q' : 'V';
        const int result = list.ReadFromDevice();
        EXPECT_TRUE(result == 0 || result == -1);
        // The random bytes can claim any number of entries, but the list must not hold more than
        // 8.
        EXPECT_LE(list.GetCount(), 8);
        std::ostringstream os;
        list.WriteToStream(os);
        EXPECT_TRUE(w.scanner.Balanced());
    }
}

}  // namespace
