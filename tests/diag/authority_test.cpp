// Authority levels, passwords, service key files and the level message 0x15.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "authority/ath_key_media.h"
#include "authority/ath_vq4_control.h"
#include "diag_test_util.h"
#include "diagnosis/dgn_access_level.h"
#include "platform/system_dialogs.h"

namespace {

using namespace diagtest;
namespace fs = std::filesystem;

// Ten lines as the device info file has them; lines 7 and 8 hold the hashes of the default
// passwords of levels 2 and 3.
fs::path WriteInfoFile(const fs::path& dir, const std::string& level2, const std::string& level3) {
    std::string data;
    for (int i = 1; i <= 6; ++i) data += "label" + std::to_string(i) + " \"text\"\n";
    data += "pw2 \"" + TestHash(level2) + "\"\n";
    data += "pw3 \"" + TestHash(level3) + "\"\n";
    data += "maxpsf \"4000\"\nmaxosf \"15000\"\n";
    const fs::path path = dir / "vq4info_test.dat";
    WriteContainer(path, data);
    return path;
}

// Joins a control to a fake scanner and to a device info file whose default passwords differ from
// the scanner's. Which password is accepted therefore shows which source decided. A test calls
// status_.OnConnect() to let the scanner decide; without it the defaults count. Level messages,
// message boxes and the search for key files all end in objects the test can inspect or fill.
class AuthorityTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshDir("auth");
        info_ = WriteInfoFile(dir_, "MAINT1", "CUST01");
        // Scanner passwords: slot 1 (level 2) and slot 2 (level 3), read as device item 9.
        scanner_.React([this](const Sent& s, FakeScanner& f) {
            // Message 0x40 is a read whose data holds two words, the item and the element. Element
            // 0 is slot 1 and element 1 is slot 2. The passwords are looked up when the request
            // arrives, so a test may change level2_ or level3_ between two calls.
            if (s.id == 0x40 && Word(s.data, 0) == 9) {
                const uint16_t element = Word(s.data, 2);
                f.Push('A', Echo(s, B(element == 0 ? level2_ : level3_)));
            }
        });
        // Levels 5 and 6 have different passwords and different key codes, so a mix-up between the
        // two levels shows up as a wrong acceptance.
        secrets_.SetPasswordHash(5, TestHash("PROD55"));
        secrets_.SetPasswordHash(6, TestHash("DEVEL6"));
        secrets_.SetKeyCodeHash(5, TestHash("K5-123"));
        secrets_.SetKeyCodeHash(6, TestHash("K6-456"));
        media_ = FreshDir("media");
        // Key files are searched in the test's own directory alone, so media plugged into the
        // machine cannot affect the result.
        AthKeyMedia::SetSearchRootsOverride([this] { return std::vector<fs::path>{media_}; });
        dialogs_ = std::make_shared<SystemDialogs::RecordingProvider>();
        provider_.emplace(dialogs_);
    }
    void TearDown() override {
        // The override is static and its lambda holds this fixture's address, so it must be
        // removed before the fixture is destroyed.
        AthKeyMedia::SetSearchRootsOverride(nullptr);
        provider_.reset();
    }
    // Puts back the boxes of whoever ran before.
    std::optional<SystemDialogs::ScopedProvider> provider_;

    // The path of the info file is passed on at construction, so a test that wants another file
    // must change info_ before it calls this. The password callback can be replaced, and the send
    // callback is the one that produces message 0x15.
    std::unique_ptr<AthVQ4Control> MakeControl(bool warning = false,
                                               AthPasswordCallback cb = &readScannerLevelPassword) {
        auto control =
            std::make_unique<AthVQ4Control>(cb, info_.string(), warning, "", &dgnSendAccessLevel);
        // The maker levels 5 and 6 can only be entered once these hashes are set.
        control->SetMakerSecrets(secrets_);
        return control;
    }
    // Picks the level messages out of all that was sent and returns copies in the order of
    // sending, so password reads in between do not shift the indices.
    std::vector<Sent> LevelMessages() const {
        std::vector<Sent> out;
        for (const auto& s : scanner_.SentMessages())
            if (s.id == 0x15) out.push_back(s);
        return out;
    }
    // Opening the stream truncates the file, so a second call replaces the key. The temporary
    // stream closes at the end of the statement, which puts the content on disk before the control
    // looks for it.
    void WriteKeyFile(const std::string& name, const std::string& content) {
        std::ofstream(media_ / name, std::ios::binary) << content;
    }

    FastDiagTiming timing_;
    // Must stay declared before link_, which is built on it. Members are destroyed in reverse
    // order, so the link is gone before the scanner.
    FakeScanner scanner_;
    ScopedFakeLink link_{scanner_};
    StsVQ4Info status_;
    AthVQ4Interface interface_;
    DgnVQ4Diagnosis diagnosis_;
    DgnVQ4Manager manager_;
    // Neither of the scanner's passwords equals its default, MAINT1 or CUST01. A test that wants a
    // default password still in use assigns it here.
    std::string level2_ = "MAINT2";
    std::string level3_ = "CUST03";
    AthMakerSecrets secrets_;
    fs::path dir_, info_, media_;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_;
};

TEST_F(AuthorityTest, WithoutScannerTheDefaultPasswordsOfTheDeviceInfoFileDecide) {
    struct Case {
        uint16_t level;
        const char* password;
        int accepted;
        uint16_t levelAfter;
    };
    const Case cases[] = {
        {1, "", 1, 1},
        {0, "", 1, 0},
        {2, "maint1", 1, 2},  // typed in lower case:
                              // compared upper-cased
        {2, "MAINT", 0, 0},   // five characters: refused before anything else
        {2, "CUST01", 0, 0},  // the other level's password
        {3, "Cust01", 1, 3},
        {3, "CUST011", 0, 0},
        {4, "MAINT1", 0, 0},
        {7, "MAINT1", 0, 0},
        {5, "PROD55", 0, 0},  // no key file
    };
    // Each case gets a new control starting at level 0, so a refused case expects 0 and cannot
    // inherit the level of the case before it.
    for (const Case& c : cases) {
        auto control = MakeControl();
        EXPECT_EQ(control->SetLevel(c.level, c.password, true), c.accepted)
            << c.level << " " << c.password;
        EXPECT_EQ(control->GetCurrentLevel(), c.levelAfter) << c.level << " " << c.password;
    }
    // Not connected: the scanner was never asked, and a level entered with a default password
    // is not pushed; only levels 0 and 1 were.
    const auto sent = LevelMessages();
    // Equal counts mean that level messages were all that was sent, so no password was read from
    // the scanner.
    EXPECT_EQ(scanner_.SentMessages().size(), sent.size());
    // Four cases are accepted, for levels 1, 0, 2 and 3, but the last two rest on default
    // passwords and send nothing.
    ASSERT_EQ(sent.size(), 2u);
    // The level travels as a 16-bit word with the high byte first.
    EXPECT_EQ(sent[0].data, (Bytes{0x00, 0x01}));
    EXPECT_EQ(sent[1].data, (Bytes{0x00, 0x00}));
}

// Input is converted to upper case before it is checked. A hash made from "maint1" is thus
// compared with "MAINT1" however the user types it, and never matches. HasDefaultPassword still
// reports true, since a hash is present.
TEST_F(AuthorityTest, DefaultPasswordWithLowerCaseCanNeverBeEntered) {
    info_ = WriteInfoFile(dir_, "maint1", "CUST01");
    auto control = MakeControl();
    EXPECT_TRUE(control->HasDefaultPassword(2));
    EXPECT_EQ(control->SetLevel(2, "maint1", false), 0);
    EXPECT_EQ(control->SetLevel(2, "MAINT1", false), 0);
}

TEST_F(AuthorityTest, MissingDeviceInfoFileLeavesOnlyTheScannersPasswords) {
    info_ = dir_ / "missing.dat";
    auto control = MakeControl();
    EXPECT_FALSE(control->HasDefaultPassword(2));
    EXPECT_EQ(control->SetLevel(2, "MAINT1", false), 0);
    // The control was built before the connection came up, so SetLevel has to look at the
    // connection state on each call. From here on the scanner's MAINT2 is what counts.
    status_.OnConnect();
    EXPECT_EQ(control->SetLevel(2, "maint2", false), 1);
}

TEST_F(AuthorityTest, ConnectedTheScannersPasswordDecidesAndTheLevelIsSent) {
    status_.OnConnect();
    auto control = MakeControl();
    EXPECT_EQ(control->SetLevel(3, "CUST01", true), 0);  // the default no longer counts
    EXPECT_EQ(control->GetCurrentLevel(), 0);
    // Drops what the refused attempt sent, so that the indices below belong to the next call
    // alone.
    scanner_.ClearSent();

    EXPECT_EQ(control->SetLevel(3, "cust03", true), 1);
    EXPECT_EQ(control->GetCurrentLevel(), 3);
    EXPECT_EQ(control->GetPassword(), "CUST03");
    // Level 0 sent before the read of slot 2 (device element 1), then the new level.
    const auto& sent = scanner_.SentMessages();
    // The order matters: level 0 goes out first, then the password is read, and only after it has
    // matched is the new level sent.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].id, 0x15);
    EXPECT_EQ(sent[1].id, 0x40);
    // The two words are item 9 and element 1, which is the slot of level 3.
    EXPECT_EQ(sent[1].data, (Bytes{0x00, 0x09, 0x00, 0x01}));
    EXPECT_EQ(sent[2].id, 0x15);
    EXPECT_EQ(sent[2].data, (Bytes{0x00, 0x03}));
    // The password accompanies the level in its upper-case form and not as it was typed.
    EXPECT_EQ(sent[2].extra, B("CUST03"));
    EXPECT_TRUE(sent[2].ackRequired);
    // A system lock taken for the exchange must have been released by now.
    EXPECT_TRUE(scanner_.Balanced());

    // A wrong password leaves level and password as they were.
    EXPECT_EQ(control->SetLevel(2, "WRONG2", true), 0);
    EXPECT_EQ(control->GetCurrentLevel(), 3);
    EXPECT_EQ(control->GetPassword(), "CUST03");
    EXPECT_TRUE(dialogs_->Messages().empty());
}

TEST_F(AuthorityTest, ScannerPasswordInAZeroFilledFieldIsAccepted) {
    status_.OnConnect();
    // The length is given because a string built from the bare literal would end at the first zero
    // byte. The field is eight bytes long: six characters and two zeros.
    level2_ = std::string("MAINT2\0\0", 8);
    auto control = MakeControl();
    EXPECT_EQ(control->SetLevel(2, "maint2", false), 1);
    // The zeros are padding and must not end up in the stored password, which is later sent with
    // the level message.
    EXPECT_EQ(control->GetPassword(), "MAINT2");
}

TEST_F(AuthorityTest, DefaultPasswordStillOnTheScannerIsAcceptedWithAWarning) {
    // The warning needs two entries: the text with its %s and the name of level 3, which is put in
    // its place. The empty description adds nothing to the name.
    ScopedLanguage language(
        "{ \"AUTHORITY\" \"Authority\"\n"
        "  \"customer\" \"Customer\" \"\" 0\n"
        "  \"msg_default_pw\" \"Level %s still has its default password.\" \"Default\" 0\n}\n");
    status_.OnConnect();
    // Makes the scanner's password equal to the default in the info file, the state the warning is
    // about.
    level3_ = "CUST01";
    // The warning has to be requested; MakeControl leaves it off by default.
    auto control = MakeControl(true);
    EXPECT_EQ(control->SetLevel(3, "cust01", true), 1);
    const auto messages = dialogs_->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Level Customer still has its default password.");
    EXPECT_EQ(messages[0].caption, "Default");
    EXPECT_EQ(messages[0].icon, SystemDialogs::Icon::Information);
    EXPECT_EQ(messages[0].modality, SystemDialogs::Modality::System);
    // Never the password itself in what is shown.
    EXPECT_EQ(messages[0].text.find("CUST01"), std::string::npos);

    // A password other than the default gives no warning.
    level3_ = "CUST03";
    EXPECT_EQ(control->SetLevel(3, "CUST03", true), 1);
    // The list still holds the first warning, so a count of 1 means that no second one came.
    EXPECT_EQ(dialogs_->Messages().size(), 1u);
}

// Both proofs are needed together: the password is checked against the maker secrets, and the
// first word of a key file against the key code hash of the same level. The steps below take away
// one proof at a time.
TEST_F(AuthorityTest, MakerLevelsNeedTheirPasswordAndAKeyFileOnARemovableMedium) {
    auto control = MakeControl();
    EXPECT_EQ(control->SetLevel(5, "PROD55", false), 0);  // no key file yet
    // The level is part of the file name, and only the word K5-123 counts; the rest of the line is
    // ignored.
    WriteKeyFile("vq4su5.dat", "K5-123 and more text on the line\n");
    // Level 5's key file is in place, so the refusal can only come from the password.
    EXPECT_EQ(control->SetLevel(5, "DEVEL6", false), 0);  // the other level's password
    EXPECT_EQ(control->SetLevel(5, "prod55", false), 1);
    EXPECT_EQ(control->GetCurrentLevel(), 5);
    EXPECT_EQ(control->SetLevel(6, "DEVEL6", false), 0);  // level 5's key file does not count

    WriteKeyFile("vq4su6.dat", "\n\n   K6-456\n");  // leading white space is skipped
    EXPECT_EQ(control->SetLevel(6, "devel6", false), 1);
    EXPECT_EQ(control->GetCurrentLevel(), 6);

    // Differs from the enrolled K6-456 in the last character only, which is enough to be refused.
    // CheckKeyFile looks at the file alone and needs no password.
    WriteKeyFile("vq4su6.dat", "K6-457\n");
    EXPECT_FALSE(control->CheckKeyFile(6));
    // An empty file yields an empty key word, which must not pass as a match.
    WriteKeyFile("vq4su6.dat", "");
    EXPECT_FALSE(control->CheckKeyFile(6));
    EXPECT_FALSE(control->CheckKeyFile(2));  // only the maker's levels have key files
}

// No key file is written here, so level 5 itself would be refused with the same password. The
// number 133 exists only in the request: the control then stands at 5.
TEST_F(AuthorityTest, Level133EntersLevel5WithThePasswordAloneAndSendsLevel5) {
    auto control = MakeControl();
    EXPECT_EQ(control->SetLevel(133, "PROD5", true), 0);
    EXPECT_EQ(control->SetLevel(133, "prod55", true), 1);
    EXPECT_EQ(control->GetCurrentLevel(), 5);
    const auto sent = LevelMessages();
    // Only the accepted attempt sends a message; the five-character password before it sent
    // nothing.
    ASSERT_EQ(sent.size(), 1u);
    // The word is 0x0005, while 133 would have been 0x0085, so the scanner gets the level actually
    // entered.
    EXPECT_EQ(sent[0].data, (Bytes{0x00, 0x05}));
    EXPECT_EQ(sent[0].extra, B("PROD55"));
}

TEST_F(AuthorityTest, MakerLevelsStayClosedWithoutSecrets) {
    auto control = MakeControl();
    // Replaces the hashes that MakeControl set with an empty set. Password and key file are both
    // right, so the missing hashes alone keep the levels closed: nothing verifies against an empty
    // hash.
    control->SetMakerSecrets(AthMakerSecrets());
    WriteKeyFile("vq4su5.dat", "K5-123");
    EXPECT_EQ(control->SetLevel(133, "PROD55", false), 0);
    EXPECT_EQ(control->SetLevel(5, "PROD55", false), 0);
}

TEST_F(AuthorityTest, UnacknowledgedLevelMessageThrowsAfterTheLevelChanged) {
    auto control = MakeControl();
    // Raises the level without sending, so that the later drop to 0 is a visible change and the
    // only message on record is the one that fails.
    ASSERT_EQ(control->SetLevel(1, "", false), 1);
    // With this result the message counts as not acknowledged.
    scanner_.SetSendResult(0x15, 254);
    try {
        control->SetLevel(0, "", true);
        FAIL() << "no exception";
    } catch (const AthVQ4Control::EX_CannotSendCommand& ex) {
        EXPECT_NE(ex.GetMessage().find("cannot send command 0x15"), std::string::npos);
    }
    // The level is set before the message goes out and is not rolled back when sending fails. A
    // caller that catches the exception must reckon with a control and a scanner that disagree.
    EXPECT_EQ(control->GetCurrentLevel(), 0);
    EXPECT_TRUE(scanner_.Balanced());  // the system lock was given back
    // A level-0 message carries no password field.
    ASSERT_EQ(LevelMessages().size(), 1u);
    // Level 0 needs no password, so nothing follows the level word.
    EXPECT_TRUE(LevelMessages()[0].extra.empty());
    EXPECT_EQ(LevelMessages()[0].data, (Bytes{0x00, 0x00}));
}

TEST_F(AuthorityTest, LevelNamesAndTheirDisplayForm) {
    ScopedLanguage language(
        "{ \"AUTHORITY\" \"Authority\"\n"
        "  \"user\" \"User\" \"\" 0\n"
        "  \"tarvo-development\" \"Development\" \"maker only\" 0\n}\n");
    auto control = MakeControl();
    const auto levels = AthControl::GetLevelList();
    ASSERT_EQ(levels.size(), 5u);
    // Levels 0 and 4 are not in the list, so a position in it is not a level number and must not
    // be used as one.
    const uint16_t numbers[] = {1, 2, 3, 5, 6};
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(levels[i].GetLevel(), numbers[i]);
    // An empty description leaves out the brackets; otherwise the form is the text followed by the
    // description in brackets.
    EXPECT_EQ(levels[0].GetDisplayName(), "User");
    EXPECT_EQ(levels[4].GetDisplayName(), "Development [maker only]");
    // An identifier the language file lacks stands for text and description alike.
    EXPECT_EQ(levels[1].GetDisplayName(), "maintenance [maintenance]");
    // A level without an entry gives an empty name and no exception.
    EXPECT_EQ(AthVQ4Control::GetLevelDisplayName(4, levels), "");
    EXPECT_EQ(AthVQ4Control::GetLevelDisplayName(6, levels), "Development [maker only]");
}

TEST_F(AuthorityTest, ActionManagerComparesNamesExactlyAndTheFirstEntryDecides) {
    auto control = MakeControl();
    AthActionManager actions;
    actions.RegisterAction("A", 3);
    actions.RegisterAction("A", 0);
    // At level 2 the second entry, which asks for level 0, would allow the action. The refusal
    // shows that the first entry, with level 3, is the one used.
    control->SetCurrentLevel(2);
    EXPECT_FALSE(actions.IsActionAllowed("A"));
    EXPECT_FALSE(actions.IsActionAllowed("a"));
    control->SetCurrentLevel(3);
    // The manager is never given the control; it asks for the current level on each call, so the
    // change takes effect at once.
    EXPECT_TRUE(actions.IsActionAllowed("A"));
    EXPECT_FALSE(actions.IsActionAllowed("B"));
}

TEST(AuthorityWithoutControlTest, UnknownActionIsRefusedWithoutAControlAndKnownOneThrows) {
    AthActionManager actions;
    actions.RegisterAction("A", 0);
    // The name is looked up before the level, so an unregistered action is refused without a
    // control being needed.
    EXPECT_FALSE(actions.IsActionAllowed("B"));
    // Even an action open to level 0 needs the current level for the comparison, and without a
    // control there is none to ask for.
    EXPECT_THROW(actions.IsActionAllowed("A"), MscSingleInstanceExceptions::EX_InstanceNotExists);
    EXPECT_THROW(AthInterface::GetCurrentLevel(),
                 MscSingleInstanceExceptions::EX_InstanceNotExists);
}

// AthControl can be created on its own, but these operations throw at run time until a derived
// class such as AthVQ4Control provides them.
TEST(AthControlTest, BaseOperationsArePure) {
    AthControl control(2);
    EXPECT_EQ(control.GetNumberOfLevels(), 2);
    EXPECT_THROW(control.SetLevel(1, "", false), EX_PureVirtualFunctionCalled);
    EXPECT_THROW(control.CheckKeyFile(5), EX_PureVirtualFunctionCalled);
}

// --- removable media ----------------------------------------------------------------------

TEST(KeyMediaTest, OnlyRemovableDevicesOfTheMountTableAreSearched) {
    const fs::path sys = FreshDir("sys");
    // Rebuilds the shape of Linux sysfs: the device directory holds a file "removable", and the
    // entry under block is a symbolic link to that directory.
    auto disk = [&](const std::string& name, const std::string& removable) {
        fs::create_directories(sys / "devices" / name);
        std::ofstream(sys / "devices" / name / "removable") << removable << "\n";
        fs::create_directory_symlink(sys / "devices" / name, sys / "block" / name);
    };
    fs::create_directories(sys / "block");
    disk("sda", "0");
    disk("sdb", "1");
    // A partition of the removable disk: its entry lies below the disk's.
    fs::create_directories(sys / "devices" / "sdb" / "sdb1");
    // sdb1 has no "removable" file of its own, so the flag has to be found in the parent directory
    // sdb, which is reached by following the link.
    fs::create_directory_symlink(sys / "devices" / "sdb" / "sdb1", sys / "block" / "sdb1");
    // A disk on a USB bus that does not call itself removable.
    fs::create_directories(sys / "devices" / "usb1" / "sdc");
    // The flag says 0, but the resolved path leads through usb1, and that is enough for the disk
    // to count.
    std::ofstream(sys / "devices" / "usb1" / "sdc" / "removable") << "0\n";
    fs::create_directory_symlink(sys / "devices" / "usb1" / "sdc", sys / "block" / "sdc");

    // Each line names device, mount point, file system and options. A space inside a mount point
    // is written as the octal escape \040 and has to be decoded. /dev/sr0 has no entry in the tree
    // built above, yet its mount point is expected too.
    const std::string table =
        "/dev/sda1 / ext4 rw 0 0\n"
        "proc /proc proc rw 0 0\n"
        "/dev/sdb1 /media/op/KEY\\040STICK vfat rw 0 0\n"
        "/dev/sr0 /media/op/CD iso9660 ro 0 0\n"
        "/dev/sdc /media/op/USB ext4 rw 0 0\n"
        "/dev/sdb /mnt/whole vfat rw 0 0\n";
    const auto roots = AthKeyMedia::RemovableMountPoints(table, sys / "block");
    // Four of the six lines remain, in the order of the table; the fixed disk and proc drop out.
    const std::vector<fs::path> expected = {"/media/op/KEY STICK", "/media/op/CD", "/media/op/USB",
                                            "/mnt/whole"};
    EXPECT_EQ(roots, expected);
}

TEST(KeyMediaTest, KeyWordIsTheFirstWordOfTheFile) {
    const fs::path dir = FreshDir("keys");
    struct Case {
        std::string content;
        std::string word;
    };
    // White space in front of the word is skipped, carriage returns and line ends included, and
    // the word ends at the next white space. Without a word the result is empty.
    const Case cases[] = {{"CODE", "CODE"},
                          {"CODE rest of line\nsecond", "CODE"},
                          {"\r\n\t  CODE\n", "CODE"},
                          {"", ""},
                          {"   \n\n", ""}};
    for (const auto& c : cases) {
        std::ofstream(dir / "k.dat", std::ios::binary | std::ios::trunc) << c.content;
        EXPECT_EQ(AthKeyMedia::ReadKeyWord(dir / "k.dat"), c.word) << c.content;
    }
    // A file that cannot be read gives the same empty word as an empty file, so callers need no
    // separate error path.
    EXPECT_EQ(AthKeyMedia::ReadKeyWord(dir / "missing.dat"), "");
    EXPECT_EQ(AthKeyMedia::ReadKeyWord(dir), "");  // a directory is no key file
}

TEST(KeyMediaTest, HexKeyIsTheFirstWordOfExactlyTwoDigitsPerByte) {
    const fs::path dir = FreshDir("hexkeys");
    // 32 digits give 16 bytes. Mixed pairs such as "aA" must give 0xaa, so upper and lower case
    // count alike.
    const std::string digits = "00112233445566778899aAbBcCdDeEfF";  // 16 bytes, both cases
    const std::vector<uint8_t> bytes = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    struct Case {
        const char* name;
        std::string content;
        bool found;
    };
    // The letter and the sign cases keep the length at exactly 32 characters, so they fail because
    // of the character and not the length. Number parsers of the C library would accept a leading
    // sign.
    const Case cases[] = {
        {"the word alone", digits, true},
        {"after blank lines, before other words", "\n \t" + digits + " next\n", true},
        {"one digit short", digits.substr(1), false},
        {"one digit more", digits + "0", false},
        {"a letter beyond f", digits.substr(0, 31) + "g", false},
        {"a sign", "+" + digits.substr(1), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(dir / "k.key", std::ios::binary | std::ios::trunc) << c.content;
        const auto key = AthKeyMedia::ReadHexKey(dir / "k.key", bytes.size());
        // An assertion, because the comparison below reads the value only if there is one and
        // would otherwise pass unnoticed.
        ASSERT_EQ(key.has_value(), c.found);
        if (key) { EXPECT_EQ(*key, bytes); }
    }
    // The last case left the file empty, so a valid key is written again; the refusals below then
    // come from the requested size.
    std::ofstream(dir / "k.key", std::ios::binary | std::ios::trunc) << digits;
    EXPECT_FALSE(AthKeyMedia::ReadHexKey(dir / "k.key", 32));  // 32 bytes need 64 digits
    // A size of 0 is refused outright and does not yield an empty key.
    EXPECT_FALSE(AthKeyMedia::ReadHexKey(dir / "k.key", 0));
    EXPECT_FALSE(AthKeyMedia::ReadHexKey(dir / "missing.key", 16));
}

// --- secrets --------------------------------------------------------------------------------

TEST(SecretTest, HashesVerifyOnlyTheirSecretAndAreSalted) {
    // The same secret is hashed twice, and the salt makes the two texts differ. Stored hashes
    // therefore cannot be compared with each other; only Verify can tell whether a secret belongs
    // to one.
    const std::string a = AthSecret::Hash("SECRET1", AthSecret::Cost::Minimum);
    const std::string b = AthSecret::Hash("SECRET1", AthSecret::Cost::Minimum);
    EXPECT_NE(a, b);
    EXPECT_EQ(a.find("SECRET1"), std::string::npos);
    EXPECT_TRUE(AthSecret::Verify("SECRET1", a));
    EXPECT_TRUE(AthSecret::Verify("SECRET1", b));
    EXPECT_FALSE(AthSecret::Verify("SECRET2", a));
    // Verify distinguishes upper and lower case. The conversion to upper case that makes typed
    // passwords match happens in the control before this point.
    EXPECT_FALSE(AthSecret::Verify("secret1", a));
    EXPECT_FALSE(AthSecret::Verify("SECRET1", ""));
    EXPECT_FALSE(AthSecret::Verify("SECRET1", "SECRET1"));  // a clear text is no hash
    EXPECT_TRUE(AthSecret::Equal("ABC", "ABC"));
    // A common beginning is not enough: the lengths must agree as well.
    EXPECT_FALSE(AthSecret::Equal("ABC", "ABCD"));
    EXPECT_FALSE(AthSecret::Equal("", "A"));
    EXPECT_TRUE(AthSecret::Equal("", ""));
}

TEST(SecretTest, MakerSecretsFileKeepsItsHashesAndIgnoresTheRest) {
    const std::string h5 = TestHash("P5");
    // Holds a comment, an empty line, an unknown name and two spaces before the last value, all of
    // which the parser must get past without losing the known entries.
    std::istringstream in("# comment\n\nlevel-5-password \"" + h5 +
                          "\"\nunknown \"x\"\nlevel-6-keycode  \"$argon2id$x\"\n");
    const AthMakerSecrets s = AthMakerSecrets::Parse(in);
    EXPECT_EQ(s.PasswordHash(5), h5);
    // The file has no line for this password, and an absent entry reads as an empty hash.
    EXPECT_EQ(s.PasswordHash(6), "");
    // The value is kept as written between the quotes, without a check that it is a complete hash.
    EXPECT_EQ(s.KeyCodeHash(6), "$argon2id$x");
    EXPECT_EQ(s.KeyCodeHash(2), "");
    // A missing file gives the same result as an empty one: no hashes, and so the maker levels
    // stay closed.
    EXPECT_EQ(AthMakerSecrets::Read("no-such-file.cfg").PasswordHash(5), "");
}

}  // namespace
