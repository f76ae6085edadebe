// The hash sub-command of vq4pack and the shipped files that hold the program's secrets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "authority/ath_maker_secrets.h"
#include "authority/ath_secret.h"
#include "authority/ath_vq4_control.h"
#include "vq4pack_commands.h"

namespace {

// Without the environment variable the path is relative, so the tests then depend on the directory
// they are started from.
std::string ConfigFiles() {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    return dir ? dir : "config_files";
}

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

// Runs the command in-process with string streams for input, output and errors, so that a test can
// examine the exit code and both texts.
Outcome Hash(const std::string& kind, const std::string& input) {
    std::istringstream in(input);
    std::ostringstream out, err;
    const int code = vq4pack::Hash(kind, in, out, err);
    return {code, out.str(), err.str()};
}

TEST(HashCommandTest, PasswordsAreUpperCasedAsTheProgramComparesThem) {
    // The blank is kept and the line end is not part of the password.
    const Outcome o = Hash("password", "ab c12\n");
    ASSERT_EQ(o.code, 0) << o.err;
    ASSERT_EQ(o.out.back(), '\n');
    // The output is the hash and one line end, which has to go before the hash can be verified.
    const std::string hash = o.out.substr(0, o.out.size() - 1);
    EXPECT_TRUE(AthSecret::IsHash(hash));
    EXPECT_TRUE(AthSecret::Verify("AB C12", hash));
    // Verify compares exactly and does not change the case itself, so a caller has to convert a
    // typed password before the check.
    EXPECT_FALSE(AthSecret::Verify("ab c12", hash));
    EXPECT_EQ(o.out.find("AB C12"), std::string::npos);
    EXPECT_EQ(o.err.find("AB C12"), std::string::npos);
}

TEST(HashCommandTest, KeyCodesAreTakenAsTheyAre) {
    // A CR LF line end is removed as a whole, while the case, hyphen and dot of the code stay as
    // typed.
    const Outcome o = Hash("keycode", "Key-Code.9\r\n");
    ASSERT_EQ(o.code, 0) << o.err;
    EXPECT_TRUE(AthSecret::Verify("Key-Code.9", o.out.substr(0, o.out.size() - 1)));
}

TEST(HashCommandTest, SecretsThatCannotBeUsedAreRefusedWithoutEchoingThem) {
    struct Case {
        const char* kind;
        const char* input;
        int code;
    };
    // Exit code 1 means an unusable secret: five or nine characters, a hyphen, no input, a key
    // code of three characters or one with a blank. Exit code 2 means an unknown kind.
    const Case cases[] = {
        {"password", "SHORT\n", 1}, {"password", "NINECHARS\n", 1}, {"password", "AB-C12\n", 1},
        {"password", "", 1},        {"keycode", "abc\n", 1},        {"keycode", "two words\n", 1},
        {"other", "SECRET1\n", 2},
    };
    for (const auto& c : cases) {
        const Outcome o = Hash(c.kind, c.input);
        EXPECT_EQ(o.code, c.code) << c.kind << " " << c.input;
        EXPECT_TRUE(o.out.empty());
        std::string secret = c.input;
        // The line end is cut off, because an echoed secret would probably appear without it and
        // the search would miss it. Empty input is left out, since searching for an empty text
        // finds a match in any string.
        if (!secret.empty()) secret.pop_back();
        if (!secret.empty()) {
            EXPECT_EQ(o.err.find(secret), std::string::npos) << o.err;
        }
    }
}

TEST(HashCommandTest, TheCommandTableOffersIt) {
    std::ostringstream err;
    const char* argv[] = {"vq4pack", "hash"};
    EXPECT_EQ(vq4pack::Main(2, argv, err), 2);  // the kind is missing
    EXPECT_NE(err.str().find("hash password|keycode"), std::string::npos);
}

TEST(ShippedSecretsTest, EveryShippedSecretIsAHash) {
    const AthMakerSecrets secrets =
        AthMakerSecrets::Read(ConfigFiles() + "/" + AthMakerSecrets::kFileName);
    // Levels 5 and 6 have their hashes in the secrets file. Only their form is checked, so a plain
    // text left there by mistake fails the test without the password being known here.
    for (uint16_t level : {5, 6}) {
        EXPECT_TRUE(AthSecret::IsHash(secrets.PasswordHash(level))) << level;
        EXPECT_TRUE(AthSecret::IsHash(secrets.KeyCodeHash(level))) << level;
    }
    // Levels 2 and 3 take their default passwords from the info file of the language, so each
    // language file has to bring them along.
    for (const char* info : {"vq4info_english.dat", "vq4info_german.dat"}) {
        AthVQ4Control control(nullptr, ConfigFiles() + "/" + info, true);
        EXPECT_TRUE(control.HasDefaultPassword(2)) << info;
        EXPECT_TRUE(control.HasDefaultPassword(3)) << info;
    }
}

}  // namespace
