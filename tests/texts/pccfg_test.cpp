// PC parameter layout, the settings manager over the settings store and its exports.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "foundation/msc_deferred_notice.h"
#include "foundation/pccfg_manager.h"
#include "platform/registry.h"
#include "platform/system_dialogs.h"
#include "texts_test_util.h"
#include "vq4/pccfginterface.h"

using namespace texts_test;

namespace {

using Param = PcCfgContainer::Parameter;

// A record is a type number, a quoted name and a default. The names become keys trimmed and in
// upper case, so spellings that differ only in case or outer blanks meet in one entry.
TEST(PcLayoutTest, RecordsNamesAndDefaults) {
    PcCfgContainer::ParameterMap map;
    // Blanks between the fields are optional and stray text before a quote is skipped: the third
    // line holds two records, the integer NEG with -5 and the string S with "x".
    PcCfgContainer::Parse(
        "2 \"Window-Left \" 100\n"
        "1 \"LAST_AREA_PATH\" \"  C:\\areas\\ with blank  \"\n"
        "2\"neg\"-5 1 junk\"S\"\"x\"\n"
        "2 \"WINDOW-LEFT\" 7\n"  // the first declaration wins
        "1 \"window-left\" \"s\"\n"
        "  \n\t",
        map);
    // Six records, four names: the last two both fall on WINDOW-LEFT, which is taken. The size is
    // checked before the lookups because operator[] would itself add an entry for a name that is
    // missing.
    ASSERT_EQ(map.size(), 4u);
    // The cast checks nothing. It holds because the first record, of type 2, won over the later
    // "window-left" of type 1.
    auto* left = static_cast<PcCfgContainer::IntegerParameter*>(map["WINDOW-LEFT"].get());
    EXPECT_EQ(left->GetType(), 2);
    EXPECT_EQ(left->GetDefault(), 100);
    EXPECT_EQ(left->GetValue(), 100);
    auto* path = static_cast<PcCfgContainer::StringParameter*>(map["LAST_AREA_PATH"].get());
    // Blanks go at both ends of a string default, while those inside stay.
    EXPECT_EQ(path->GetDefault(), "C:\\areas\\ with blank");
    EXPECT_EQ(path->GetValue(), path->GetDefault());
    EXPECT_EQ(static_cast<PcCfgContainer::IntegerParameter*>(map["NEG"].get())->GetValue(), -5);
    EXPECT_EQ(map["S"]->GetType(), 1);
}

TEST(PcLayoutTest, FaultsEndTheReading) {
    const char* bad[] = {
        "3 \"X\" 1",           // neither string nor integer
        "x \"X\" 1",           // no type
        "1 \"X\" \"unclosed",  // missing closing quote
        "1 \"X\"",             // data ends inside a record
        "2 \"X\" abc",         // no number
        "2 \"X\" 2147483648",  // beyond 32 bits
        "2 \"X",               // name without closing quote
        "-1 \"X\" 1",
    };
    for (const char* data : bad) {
        // A new map for each text, so no case meets an X left by the one before.
        PcCfgContainer::ParameterMap map;
        EXPECT_THROW(PcCfgContainer::Parse(data, map), PcCfgContainer::EX_InvalidPcCfgFile) << data;
    }
    // Nothing but white space is a valid layout without parameters. The lowest 32-bit integer is
    // taken too, while 2147483648 in the table above is one more than the highest.
    PcCfgContainer::ParameterMap map;
    EXPECT_NO_THROW(PcCfgContainer::Parse("", map));
    EXPECT_NO_THROW(PcCfgContainer::Parse(" \r\n\t ", map));
    EXPECT_NO_THROW(PcCfgContainer::Parse("2 \"MIN\" -2147483648", map));
    EXPECT_TRUE(map.count("MIN"));
}

// The constructor answers bad content and a missing file with the same exception. In bad.cfg only
// the third record is at fault, yet A and B do not make a usable container.
TEST(PcLayoutTest, AContainerWithAFaultKeepsNoParameter) {
    auto dir = FreshDir("pc-layout");
    WriteContainer(dir / "bad.cfg", "2 \"A\" 1\n2 \"B\" 2\n3 \"C\" 3\n");
    EXPECT_THROW(PcCfgContainer c((dir / "bad.cfg").string()),
                 PcCfgContainer::EX_NoParamContainerCreated);
    EXPECT_THROW(PcCfgContainer c((dir / "missing.cfg").string()),
                 PcCfgContainer::EX_NoParamContainerCreated);
    // An empty path is not an error like a missing file: it gives a container without parameters.
    PcCfgContainer empty("");
    EXPECT_TRUE(empty.GetParameters().empty());

    WriteContainer(dir / "good.cfg", "2 \"Window-Left \" 100\n");
    PcCfgContainer good((dir / "good.cfg").string());
    // The blank at the end of the declared name went when the layout was read, so the name is
    // found without it, in any case.
    for (const char* name : {"WINDOW-LEFT", "window-left", "Window-Left"})
        EXPECT_NE(good.GetParameter(name), nullptr) << name;
    EXPECT_EQ(good.GetParameter(" window-left"), nullptr);  // the request is not trimmed
    // A name that is taken is refused even where the case and the type differ, here a string
    // against the integer. A null parameter is refused as well.
    EXPECT_FALSE(
        good.AddParameter(std::make_unique<PcCfgContainer::StringParameter>("window-LEFT", "x")));
    EXPECT_FALSE(good.AddParameter(nullptr));
}

// --------------------------------------------------------------------------- manager

class PcCfgManagerTest : public ::testing::Test {
  protected:
    // Called anew for each use, so it has to give the same name throughout a test: Key() must lead
    // to the key that the manager started with App() writes to.
    static std::string App() { return TestKeyName("VQ4-texts-pccfg"); }
    // Deleting the key makes each test begin like a first start. No manager is created here,
    // because the tests differ in how they start one and what they put in the store before.
    void SetUp() override {
        dir_ = FreshDir("pc-manager");
        RegistryStore::CurrentUser().DeleteKey(Key());
        Layout(
            "2 \"Window-Left\" 100\n2 \"LANGUAGE\" 1\n1 \"LAST_CONFIG_PATH\" \"\"\n"
            "1 \"last_diagnosis_path\" \"/tmp/\"\n");
    }
    // Also right for tests that have ended their manager or held it as a local object: without a
    // manager the call returns 0.
    void TearDown() override { donePcCfgManagerDLL(); }
    // Overwrites the one layout file, so a test can start the next manager with other
    // declarations.
    void Layout(const std::string& data) { WriteContainer(dir_ / "layout.cfg", data); }
    std::string LayoutPath() const { return (dir_ / "layout.cfg").string(); }
    static std::string Key() { return std::string("Software\\Tarvo\\") + App(); }
    // What a freshly started program would find in the settings file.
    static std::optional<RegistryStore::Value> Stored(const std::string& name,
                                                      const std::string& key = Key()) {
        // A new store on the file, not CurrentUser(), so that the answer comes from what was
        // saved.
        RegistryStore fromFile(RegistryStore::DefaultFilePath());
        return fromFile.QueryValue(key, name);
    }
    std::filesystem::path dir_;
};

TEST_F(PcCfgManagerTest, FirstStartCreatesTheKeyWithEveryDefault) {
    ASSERT_EQ(initPcCfgManagerDLL(App().c_str(), LayoutPath().c_str()), 0);
    EXPECT_EQ(Stored("WINDOW-LEFT")->dword, 100u);
    EXPECT_EQ(Stored("LANGUAGE")->dword, 1u);
    EXPECT_EQ(Stored("LAST_CONFIG_PATH")->text, "");
    EXPECT_EQ(Stored("LAST_DIAGNOSIS_PATH")->text, "/tmp/");
    int v = 0;
    EXPECT_EQ(pcCfgReadIntParameter("window-left", &v), 0);
    EXPECT_EQ(v, 100);
}

TEST_F(PcCfgManagerTest, ValuesSurviveARestartAndANewParameterGetsItsDefault) {
    ASSERT_EQ(initPcCfgManagerDLL(App().c_str(), LayoutPath().c_str()), 0);
    EXPECT_EQ(pcCfgWriteIntParameter("Window-Left", -20), 0);
    EXPECT_EQ(pcCfgWriteStrParameter("last_config_path", "  /home/op/cfg/  "), 0);
    // Changed in memory only, never written explicitly: stored by the done function.
    EXPECT_EQ(Stored("WINDOW-LEFT")->dword, 100u);
    ASSERT_EQ(donePcCfgManagerDLL(), 0);
    // The store holds unsigned 32-bit numbers: -20 lies there as 0xFFFFFFEC and the cast turns it
    // back.
    EXPECT_EQ(static_cast<int32_t>(Stored("WINDOW-LEFT")->dword), -20);

    // The new layout adds graphrotate, which the key lacks. At the next start the stored -20 wins
    // over the default 100, and graphrotate gets its default 1, which is stored at once.
    Layout(
        "2 \"Window-Left\" 100\n2 \"LANGUAGE\" 1\n1 \"LAST_CONFIG_PATH\" \"\"\n"
        "1 \"last_diagnosis_path\" \"/tmp/\"\n2 \"graphrotate\" 1\n");
    ASSERT_EQ(initPcCfgManagerDLL(App().c_str(), LayoutPath().c_str()), 0);
    int v = 0;
    EXPECT_EQ(pcCfgReadIntParameter("WINDOW-LEFT", &v), 0);
    EXPECT_EQ(v, -20);
    char buf[64];
    EXPECT_EQ(pcCfgReadStrParameter("LAST_CONFIG_PATH", buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "/home/op/cfg/");  // stored trimmed
    EXPECT_EQ(pcCfgReadIntParameter("graphrotate", &v), 0);
    EXPECT_EQ(v, 1);
    EXPECT_EQ(Stored("GRAPHROTATE")->dword, 1u);
}

// The results tell the reasons apart: -2 for no manager or no program name, -3 for a name that is
// unknown or of the other type, -4 for an unusable target.
TEST_F(PcCfgManagerTest, ExportsRefuseWrongNamesAndTypes) {
    int v = 77;
    EXPECT_EQ(pcCfgReadIntParameter("Window-Left", &v), -2);  // no manager yet
    EXPECT_EQ(initPcCfgManagerDLL(nullptr, LayoutPath().c_str()), -2);
    ASSERT_EQ(initPcCfgManagerDLL(App().c_str(), LayoutPath().c_str()), 0);
    EXPECT_EQ(initPcCfgManagerDLL(App().c_str(), "/no/such/layout.cfg"), 0);  // exists already

    EXPECT_EQ(pcCfgReadIntParameter("unknown", &v), -3);
    EXPECT_EQ(v, 77);
    EXPECT_EQ(pcCfgReadIntParameter("LAST_CONFIG_PATH", &v), -3);
    EXPECT_EQ(pcCfgReadIntParameter("Window-Left", nullptr), -4);
    EXPECT_EQ(pcCfgWriteIntParameter("LAST_CONFIG_PATH", 3), -3);
    EXPECT_EQ(pcCfgWriteStrParameter("Window-Left", "3"), -3);
    EXPECT_EQ(pcCfgWriteStrParameter(nullptr, "3"), -3);
    // The filling shows whether a refused call has touched the buffer.
    char buf[8] = "zzzzzzz";
    EXPECT_EQ(pcCfgReadStrParameter("Window-Left", buf, sizeof buf), -3);

    ASSERT_EQ(pcCfgWriteStrParameter("LAST_CONFIG_PATH", "abcdefg"), 0);
    // A short buffer is no error: length 5 takes four characters and the zero, and the result is
    // still 0.
    EXPECT_EQ(pcCfgReadStrParameter("LAST_CONFIG_PATH", buf, 5), 0);
    EXPECT_STREQ(buf, "abcd");
    std::memcpy(buf, "zzzzzzz", 8);
    EXPECT_EQ(pcCfgReadStrParameter("LAST_CONFIG_PATH", buf, 0), -4);  // no room for the zero
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(pcCfgReadStrParameter("LAST_CONFIG_PATH", buf, 65536), -4);  // counts 16 bits: 0
    EXPECT_EQ(buf[0], 'z');
}

TEST_F(PcCfgManagerTest, ReadAndWriteAllGoThroughTheStore) {
    ASSERT_EQ(initPcCfgManagerDLL(App().c_str(), LayoutPath().c_str()), 0);
    // Writes past the manager, straight into the store. The manager keeps its 100 until it is told
    // to read again. The key must exist for this, which the init call has seen to.
    ASSERT_TRUE(RegistryStore::CurrentUser().SetDword(Key(), "window-left", 333));
    EXPECT_EQ(pcCfgReadParametersFromRegistry(), 0);
    int v = 0;
    pcCfgReadIntParameter("Window-Left", &v);
    EXPECT_EQ(v, 333);
    pcCfgWriteIntParameter("Window-Left", 5);
    EXPECT_EQ(pcCfgWriteParametersToRegistry(), 0);
    EXPECT_EQ(Stored("Window-Left")->dword, 5u);
    // One value per name: the spelling of the first write stays.
    RegistryStore fromFile(RegistryStore::DefaultFilePath());
    auto names = fromFile.GetValueNames(Key());
    EXPECT_EQ(std::count(names.begin(), names.end(), "WINDOW-LEFT"), 1);
}

TEST_F(PcCfgManagerTest, SingleIntegersInSubKeys) {
    PcCfgManager manager(App(), LayoutPath());
    // The last part of the path names the value, the parts before it are sub-keys. A missing value
    // returns the given default and is stored with it, and the sub-key is created on the way.
    EXPECT_EQ(manager.ReadRegistryInteger("msg-dialog\\left", 12), 12);
    EXPECT_TRUE(RegistryStore::CurrentUser().KeyExists(Key() + "\\msg-dialog"));
    EXPECT_EQ(Stored("left", Key() + "\\msg-dialog")->dword, 12u);
    EXPECT_EQ(manager.ReadRegistryInteger("msg-dialog\\left", 99), 12);  // now it exists
    manager.WriteRegistryInteger("\\a\\\\b\\value\\", -3);               // empty parts dropped
    EXPECT_EQ(static_cast<int32_t>(Stored("value", Key() + "\\a\\b")->dword), -3);
    // A path without any name in it has nowhere to store a value, so the default comes back.
    EXPECT_EQ(manager.ReadRegistryInteger("", 4), 4);
    EXPECT_EQ(manager.ReadRegistryInteger("\\", 4), 4);
    // One manager at a time: while the first lives, a second construction throws.
    EXPECT_THROW(PcCfgManager second(App(), LayoutPath()),
                 MscSingleInstanceExceptions::EX_InstanceExists);
}

// A registration left by a failed constructor would make later constructions throw
// EX_InstanceExists, so Exists() is checked after each failure.
TEST_F(PcCfgManagerTest, AFailingConstructionLeavesNothingRegistered) {
    EXPECT_THROW(PcCfgManager m("", LayoutPath()), PcCfgManager::EX_ManagerObjectNotCreated);
    EXPECT_FALSE(MscSingleInstance<PcCfgManager>::Exists());
    EXPECT_THROW(PcCfgManager m(App(), (dir_ / "missing.cfg").string()),
                 PcCfgContainer::EX_NoParamContainerCreated);
    EXPECT_FALSE(MscSingleInstance<PcCfgManager>::Exists());
    // The export turns the exception into -1, and the done function then finds nothing to end.
    EXPECT_EQ(initPcCfgManagerDLL(App().c_str(), (dir_ / "missing.cfg").string().c_str()), -1);
    EXPECT_EQ(donePcCfgManagerDLL(), 0);
}

// A value of the wrong type cannot be read as the parameter: it counts as missing, the default
// takes its place, in memory and in the store, and the other values are read as they are.
TEST_F(PcCfgManagerTest, AValueOfTheWrongTypeGivesWayToTheDefault) {
    // The key has to come first, since values cannot be written into a missing one. With the key
    // there, the manager starts on stored values and not as at a first start.
    ASSERT_TRUE(RegistryStore::CurrentUser().CreateKey(Key()));
    ASSERT_TRUE(RegistryStore::CurrentUser().SetString(Key(), "WINDOW-LEFT", "wide"));
    ASSERT_TRUE(RegistryStore::CurrentUser().SetDword(Key(), "LANGUAGE", 2));
    PcCfgManager m(App(), LayoutPath());
    EXPECT_EQ(
        static_cast<PcCfgContainer::IntegerParameter*>(m.GetParameter("Window-Left"))->GetValue(),
        100);
    EXPECT_EQ(
        static_cast<PcCfgContainer::IntegerParameter*>(m.GetParameter("LANGUAGE"))->GetValue(), 2);
    // The string "wide" has been replaced in the file by a number.
    EXPECT_EQ(Stored("WINDOW-LEFT")->dword, 100u);
    // No language texts yet: the operator is told once they are read. Shown here, so that no
    // notice of this test waits for a later test's language file.
    auto boxes = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scoped(boxes);
    MscDeferredNotice::ShowPending();
    // One notice for the one value of the wrong type; LANGUAGE was readable and adds none.
    EXPECT_EQ(boxes->Messages().size(), 1u);
}

}  // namespace
