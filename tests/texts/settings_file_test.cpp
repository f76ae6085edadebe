// The settings file stays the user's: lines the store does not use survive every rewrite in
// their place, a start writes its missing defaults in one rewrite, a file too large to read is
// kept aside untouched, and a batch of changes merges with what another writer wrote.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/exception_report.h"
#include "foundation/lang_reader.h"
#include "platform/registry.h"
#include "platform/system_dialogs.h"
#include "texts_test_util.h"
#include "vq4/pccfginterface.h"

using namespace texts_test;
namespace fs = std::filesystem;

namespace {

const std::string kApp = "Software\\Tarvo\\VQ4-configprogram";

// Lines of the log that contain `what`.
int LogLinesWith(const fs::path& log, const std::string& what) {
    int n = 0;
    for (const std::string& line : ReadLines(log)) n += line.find(what) != std::string::npos;
    return n;
}

// Counts the rewrites of one file: every rewrite renames a new file onto its name.
class RewriteCounter {
  public:
    explicit RewriteCounter(const fs::path& file) : name_(file.filename().string()) {
        fs::create_directories(file.parent_path());
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // Creations are watched too: the kernel folds equal events that follow each other into
        // one, and every rewrite creates its temporary file between two renames.
        inotify_add_watch(fd_, file.parent_path().c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~RewriteCounter() { close(fd_); }
    // The rewrites since the last call; the kernel queues each event inside the rename.
    int Take() {
        int n = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + got;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if ((e->mask & IN_MOVED_TO) && e->len > 0 && name_ == e->name) ++n;
                p += sizeof(inotify_event) + e->len;
            }
        }
        return n;
    }

  private:
    std::string name_;
    int fd_ = -1;
};

TEST(SettingsFileTest, LinesTheStoreDoesNotUseStayInTheirPlaceAndAreLoggedOnce) {
    const fs::path dir = FreshDir("settings-foreign");
    const fs::path file = dir / "settings.reg";
    const fs::path log = dir / "exception.log";
    mscSetExceptionLogPath(log.string());
    // Line numbers on the right; the store uses lines 1, 2, 7 and 9 only.
    const std::vector<std::string> unused = {
        "; written by hand\r\n",                          // 3
        "[HKEY_LOCAL_MACHINE\\Software\\Other]\n",        // 4
        "\"x\"=dword:00000001\n",                         // 5, of the other root
        "[HKEY_CURRENT_USER\\Software\\Tarvo\\Broken\n",  // 6
        "this is no setting\n",                           // 8
        std::string("\x01\x02\xff\0 binary\n", 12),       // 10
        "\"bad\"=dword:zz\n",                             // 11
    };
    WriteFile(file, "REGEDIT4\n\n" + unused[0] + unused[1] + unused[2] + unused[3] +
                        "[HKEY_CURRENT_USER\\" + kApp + "]\n" + unused[4] +
                        "\"LANGUAGE\"=dword:00000001\n" + unused[5] + unused[6]);
    {
        RegistryStore store(file);
        EXPECT_EQ(store.QueryValue(kApp, "LANGUAGE")->dword, 1u);
        EXPECT_FALSE(store.QueryValue(kApp, "bad"));
        EXPECT_FALSE(store.KeyExists("Software\\Other"));
        EXPECT_FALSE(store.KeyExists("Software\\Tarvo\\Broken"));

        // Every kind of change rewrites the file; none of them loses a line.
        ASSERT_TRUE(store.SetDword(kApp, "LANGUAGE", 2));
        ASSERT_TRUE(store.SetString(kApp, "NEW", "value"));
        ASSERT_TRUE(store.CreateKey(kApp + "\\sub"));
        ASSERT_TRUE(store.SetDword(kApp + "\\sub", "n", 3));
        ASSERT_TRUE(store.DeleteValue(kApp, "NEW"));
        const std::string text = ReadFile(file);
        size_t at = 0;
        for (const std::string& line : unused) {
            const size_t found = text.find(line, at);
            ASSERT_NE(found, std::string::npos) << "lost or moved: " << line << "\n" << text;
            at = found + line.size();
        }
        EXPECT_EQ(text.rfind("REGEDIT4\n", 0), 0u);
    }
    mscSetExceptionLogPath("");
    RegistryStore again(file);
    EXPECT_EQ(again.QueryValue(kApp, "LANGUAGE")->dword, 2u);
    EXPECT_EQ(again.QueryValue(kApp + "\\sub", "n")->dword, 3u);
    EXPECT_FALSE(again.QueryValue(kApp, "NEW"));

    // The first store logged each line it does not use once, with its number; the comment and
    // the lines of the other root's section are no fault of their own.
    for (int line : {4, 6, 8, 10, 11})
        EXPECT_EQ(LogLinesWith(log, "line " + std::to_string(line) + ":"), 1) << line;
    for (int line : {3, 5}) EXPECT_EQ(LogLinesWith(log, "line " + std::to_string(line) + ":"), 0);
}

class SettingsStartTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = FreshDir("settings-start");
        app_ = TestKeyName("VQ4-settings-start");
    }
    void TearDown() override { donePcCfgManagerDLL(); }
    // A layout of n integer parameters named P<first>..; WriteContainer packs it.
    std::string Layout(int first, int n) {
        std::string text;
        for (int i = first; i < first + n; ++i)
            text += "2 \"P" + std::to_string(i) + "\" " + std::to_string(i) + "\n";
        const fs::path path = dir_ / ("layout" + std::to_string(first + n) + ".cfg");
        WriteContainer(path, text);
        return path.string();
    }
    fs::path dir_;
    std::string app_;
};

TEST_F(SettingsStartTest, AStartWritesItsMissingDefaultsInOneRewriteAndAnEndOnlyWhatChanged) {
    const fs::path file = RegistryStore::DefaultFilePath();
    RewriteCounter rewrites(file);
    struct Step {
        const char* what;
        int first, count;  // the layout: parameters P<first> .. P<first+count-1>
        bool change;       // one parameter changed before the end
        int atStart, atEnd;
    } steps[] = {
        {"first start: the key and 40 defaults", 0, 40, false, 1, 0},
        {"same layout again: nothing missing", 0, 40, false, 0, 0},
        {"40 new parameters, one changed", 0, 80, true, 1, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(initPcCfgManagerDLL(app_.c_str(), Layout(s.first, s.count).c_str()), 0);
        EXPECT_EQ(rewrites.Take(), s.atStart);
        if (s.change) { ASSERT_EQ(pcCfgWriteIntParameter("P7", 77), 0); }
        ASSERT_EQ(donePcCfgManagerDLL(), 0);
        EXPECT_EQ(rewrites.Take(), s.atEnd);
    }
    RegistryStore fromFile(file);
    EXPECT_EQ(fromFile.QueryValue("Software\\Tarvo\\" + app_, "P79")->dword, 79u);
    EXPECT_EQ(fromFile.QueryValue("Software\\Tarvo\\" + app_, "P7")->dword, 77u);
}

// A file of the given size: a valid settings file whose one value fills it.
std::string SettingsOfSize(size_t size) {
    const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Tarvo\\Big]\n\"big\"=\"";
    const std::string tail = "\"\n";
    return head + std::string(size - head.size() - tail.size(), 'b') + tail;
}

std::vector<fs::path> SetAside(const fs::path& dir) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind("settings.reg.too-large-", 0) == 0)
            found.push_back(e.path());
    return found;
}

TEST(SettingsFileTest, AFileAbove16MBIsKeptAsideUntouchedAndTheStoreStartsEmpty) {
    const fs::path dir = FreshDir("settings-large");
    const fs::path file = dir / "settings.reg";
    const fs::path log = dir / "exception.log";
    mscSetExceptionLogPath(log.string());

    // The limit itself is still read.
    WriteFile(file, SettingsOfSize(RegistryStore::kMaxFileSize));
    {
        RegistryStore store(file);
        EXPECT_EQ(store.QueryValue("Software\\Tarvo\\Big", "big")->text.size(),
                  RegistryStore::kMaxFileSize - 58);
        EXPECT_FALSE(store.TakeSetAsideNotice().has_value());
    }
    EXPECT_TRUE(SetAside(dir).empty());

    const std::string large = SettingsOfSize(RegistryStore::kMaxFileSize + 1);
    WriteFile(file, large);
    RegistryStore store(file);
    EXPECT_FALSE(store.KeyExists("Software\\Tarvo\\Big"));
    const std::vector<fs::path> aside = SetAside(dir);
    ASSERT_EQ(aside.size(), 1u);
    const auto notice = store.TakeSetAsideNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->path, aside[0].string());
    EXPECT_TRUE(notice->ports.empty());
    EXPECT_FALSE(store.TakeSetAsideNotice().has_value()) << "said once";
    EXPECT_FALSE(fs::exists(file));

    // The store works on from nothing, and the file kept aside stays as it was.
    ASSERT_TRUE(store.CreateKey(kApp));
    ASSERT_TRUE(store.SetDword(kApp, "LANGUAGE", 1));
    EXPECT_LT(fs::file_size(file), 1000u);
    EXPECT_EQ(ReadFile(aside[0]), large);
    mscSetExceptionLogPath("");
    EXPECT_EQ(LogLinesWith(log, aside[0].string()), 1);
}

// A file the store cannot read is set aside whole; the serial port map it holds comes along,
// wherever it stands and however its key is spelt, and nothing else of it.
TEST(SettingsFileTest, AFileSetAsideKeepsItsSerialPortMapAndNothingElse) {
    std::string big;
    while (big.size() <= RegistryStore::kMaxFileSize) big += "; a comment of the operator's own\n";
    // Each character as two bytes, low byte first (as Windows writes) or high byte first.
    const auto utf16 = [](const std::string& text, bool bigEndian = false) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        out.reserve(2 + 2 * text.size());
        for (char c : text) {
            out.push_back(bigEndian ? '\0' : c);
            out.push_back(bigEndian ? c : '\0');
        }
        return out;
    };
    const std::string map = "[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\n"
                            "\"COM3\"=\"/dev/ttyUSB0\"\n";
    const std::string settings = "[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram]\n"
                                 "\"COM\"=dword:00000003\n";
    // A registry export of Windows: line ends CR LF, the map between keys of the program, a
    // folder with umlauts (one byte each in UTF-16's low byte) in the key before it.
    const std::string windowsExport =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram]\r\n"
        "\"COM\"=dword:00000003\r\n\"LASTDIR\"=\"C:\\\\Pr\xFC" "fung\\\\Gr\xF6\xDF" "e\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\r\n"
        "\"COM3\"=\"/dev/ttyUSB0\"\r\n\"COM4\"=\"/dev/serial/by-id/usb-FTDI_A1-if00\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Tarvo\\VQ4-configprogram\\msg-dialog]\r\n"
        "\"LEFT\"=dword:00000010\r\n\r\n";
    std::string bigExport;
    while (bigExport.size() <= RegistryStore::kMaxFileSize / 2)
        bigExport += "; a comment of the operator's own\r\n";
    // One value longer than any device path: passed over, the scan goes on behind it.
    const std::string longLine = "\"COM9\"=\"" + std::string(RegistryStore::kMaxFileSize, 'x') + "\"\n";
    struct Case {
        const char* what;
        std::string content;
        RegistryStore::SetAside::Reason reason;
        std::vector<std::string> ports;
    } cases[] = {
        {"too large, the map at its end", "REGEDIT4\n\n" + settings + big + "\n" + map,
         RegistryStore::SetAside::Reason::TooLarge, {"COM3 = /dev/ttyUSB0"}},
        {"too large, the map first, its key in other letters and a line too long in it",
         "REGEDIT4\r\n\r\n[hkey_current_user\\software\\TARVO\\serialports]\r\n" + longLine +
             "\"COM2\"=\"/dev/ttyACM0\"\r\n\r\n" + settings + big,
         RegistryStore::SetAside::Reason::TooLarge, {"COM2 = /dev/ttyACM0"}},
        {"too large, no map", "REGEDIT4\n\n" + settings + big,
         RegistryStore::SetAside::Reason::TooLarge, {}},
        {"UTF-16 with its byte-order mark", utf16("Windows Registry Editor Version 5.00\r\n\r\n" +
                                                  settings + map),
         RegistryStore::SetAside::Reason::Utf16, {"COM3 = /dev/ttyUSB0"}},
        {"UTF-16 as Windows exports it", utf16(windowsExport),
         RegistryStore::SetAside::Reason::Utf16,
         {"COM3 = /dev/ttyUSB0", "COM4 = /dev/serial/by-id/usb-FTDI_A1-if00"}},
        {"UTF-16 high byte first, the map right behind the mark", utf16(map + settings, true),
         RegistryStore::SetAside::Reason::Utf16, {"COM3 = /dev/ttyUSB0"}},
        {"a Windows export in UTF-16 too large to read", utf16(windowsExport + bigExport),
         RegistryStore::SetAside::Reason::TooLarge,
         {"COM3 = /dev/ttyUSB0", "COM4 = /dev/serial/by-id/usb-FTDI_A1-if00"}},
        {"UTF-16 without a mark, a map appended as single bytes",
         utf16("REGEDIT4\r\n\r\n" + settings).substr(2) + "\n" + map,
         RegistryStore::SetAside::Reason::Utf16, {"COM3 = /dev/ttyUSB0"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path dir = FreshDir("settings-aside-" + std::to_string(++n));
        const fs::path file = dir / "settings.reg";
        WriteFile(file, c.content);
        RegistryStore store(file);
        EXPECT_FALSE(store.KeyExists(kApp)) << "nothing but the map is read";
        const auto notice = store.TakeSetAsideNotice();
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->reason, c.reason);
        EXPECT_EQ(notice->ports, c.ports);
        EXPECT_NE(notice->path.find(c.reason == RegistryStore::SetAside::Reason::Utf16
                                        ? "settings.reg.utf16-"
                                        : "settings.reg.too-large-"),
                  std::string::npos);
        EXPECT_TRUE(ReadFile(notice->path) == c.content) << "kept as it was";
        EXPECT_EQ(store.GetValueNames(kSerialPortMapKey).size(), c.ports.size());
        EXPECT_FALSE(store.QueryValue(kSerialPortMapKey, "COM9").has_value());
        // The next write carries the map into the new file.
        ASSERT_TRUE(store.CreateKey(kApp));
        RegistryStore again(file);
        EXPECT_EQ(again.GetValueNames(kSerialPortMapKey).size(), c.ports.size());
        EXPECT_TRUE(again.KeyExists(kApp));
    }
}

// At a start on a file too large to read, the program starts on its defaults and the operator
// is told once, in a message box, as soon as the language texts are there to tell it.
TEST_F(SettingsStartTest, AStartOnAFileTooLargeGoesOnDefaultsAndSaysSoOnce) {
    const fs::path file = RegistryStore::DefaultFilePath();
    fs::create_directories(file.parent_path());
    WriteFile(file, SettingsOfSize(RegistryStore::kMaxFileSize + 100));
    auto boxes = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scoped(boxes);

    ASSERT_EQ(initPcCfgManagerDLL(app_.c_str(), Layout(0, 3).c_str()), 0);
    int value = -1;
    ASSERT_EQ(pcCfgReadIntParameter("P2", &value), 0);
    EXPECT_EQ(value, 2);
    EXPECT_TRUE(boxes->Messages().empty()) << "no texts yet";
    const fs::path languages = TEXTS_CONFIG_FILES;
    for (int reading = 0; reading < 2; ++reading) {
        LangReader reader((languages / "vq4language_english.cfg").string());
    }
    const auto messages = boxes->Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "PC settings");
    EXPECT_NE(messages[0].text.find("larger than 16 MB"), std::string::npos) << messages[0].text;
    ASSERT_EQ(SetAside(file.parent_path()).size(), 1u);
    EXPECT_NE(messages[0].text.find(SetAside(file.parent_path())[0].string()), std::string::npos);
}

// A settings file in UTF-16 (a registry export of Windows) is not understood: the start goes on
// its defaults and the operator is told once, in the language of the program. The adapter's port
// of the file's serial port map stays mapped, and the box names it.
TEST_F(SettingsStartTest, AStartOnAFileInUtf16GoesOnDefaultsAndSaysSoOnce) {
    const fs::path languages = TEXTS_CONFIG_FILES;
    const struct {
        const char* file;
        const char* caption;
        const char* says;
    } cases[] = {
        {"vq4language_english.cfg", "PC settings", "is written in UTF-16 and was not read"},
        {"vq4language_german.cfg", "PC-Einstellungen", "ist in UTF-16 geschrieben"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = RegistryStore::DefaultFilePath();
        fs::create_directories(file.parent_path());
        // As Windows exports it: UTF-16 low byte first with its mark, line ends CR LF.
        std::string content = "\xFF\xFE";
        for (char ch : "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software"
                       "\\Tarvo\\" + app_ + "]\r\n\"P1\"=dword:00000063\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\Tarvo\\SerialPorts]\r\n"
                       "\"COM3\"=\"/dev/ttyUSB7\"\r\n\r\n")
            content += std::string{ch, '\0'};
        WriteFile(file, content);
        auto boxes = std::make_shared<SystemDialogs::RecordingProvider>();
        SystemDialogs::ScopedProvider scoped(boxes);
        ASSERT_EQ(initPcCfgManagerDLL(app_.c_str(), Layout(0, 3).c_str()), 0);
        int value = -1;
        ASSERT_EQ(pcCfgReadIntParameter("P1", &value), 0);
        EXPECT_EQ(value, 1) << "the default";
        EXPECT_EQ(ResolveSerialPortDevice(3), "/dev/ttyUSB7") << "the adapter's port is lost";
        { LangReader reader((languages / c.file).string()); }
        const auto messages = boxes->Messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].caption, c.caption);
        EXPECT_NE(messages[0].text.find(c.says), std::string::npos)
            << messages[0].text;
        EXPECT_NE(messages[0].text.find("(COM3 = /dev/ttyUSB7)"), std::string::npos)
            << messages[0].text;
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(file.parent_path()))
            if (e.path().filename().string().rfind("settings.reg.utf16-", 0) == 0)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(messages[0].text.find(aside[0].string()), std::string::npos);
        EXPECT_TRUE(ReadFile(aside[0]) == content);
        ASSERT_EQ(donePcCfgManagerDLL(), 0);
        fs::remove(aside[0]);
        fs::remove(file);
    }
}

// A value the settings file holds but the reader cannot take (written by hand, or by a version
// that wrote what it could not read back) counts as missing: the start goes on with that
// setting's default, says once which file, which setting and why, and logs it.
TEST_F(SettingsStartTest, AnUnreadableValueStartsOnItsDefaultAndIsToldOnce) {
    const fs::path file = RegistryStore::DefaultFilePath();
    const fs::path log = dir_ / "exception.log";
    const fs::path languages = TEXTS_CONFIG_FILES;
    WriteContainer(dir_ / "layout.cfg", "2 \"NUMBER\" 7\n1 \"FOLDER\" \"/default/\"\n");
    struct Case {
        const char* what;
        const char* name;
        std::function<bool(RegistryStore&, const std::string&)> write;
        const char* reason;  // its identifier in MESSAGE_MAINPANEL
    };
    const Case cases[] = {
        {"a text too long to read", "FOLDER",
         [](RegistryStore& s, const std::string& key) {
             return s.SetString(key, "FOLDER", std::string(16383, 'x'));
         },
         "msg-reason-setting-too-long"},
        {"a text where a number belongs", "NUMBER",
         [](RegistryStore& s, const std::string& key) { return s.SetString(key, "NUMBER", "12"); },
         "msg-reason-setting-not-number"},
        {"a number where a text belongs", "FOLDER",
         [](RegistryStore& s, const std::string& key) { return s.SetDword(key, "FOLDER", 5); },
         "msg-reason-setting-not-text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string app = app_ + "-" + c.name + "-" + c.reason;
        const std::string key = "Software\\Tarvo\\" + app;
        RegistryStore& store = RegistryStore::CurrentUser();
        ASSERT_TRUE(store.CreateKey(key));
        ASSERT_TRUE(c.write(store, key));
        auto boxes = std::make_shared<SystemDialogs::RecordingProvider>();
        SystemDialogs::ScopedProvider scoped(boxes);
        mscSetExceptionLogPath(log.string());

        ASSERT_EQ(initPcCfgManagerDLL(app.c_str(), (dir_ / "layout.cfg").c_str()), 0);
        int number = 0;
        ASSERT_EQ(pcCfgReadIntParameter("NUMBER", &number), 0);
        EXPECT_EQ(number, 7);
        char folder[32] = "";
        ASSERT_EQ(pcCfgReadStrParameter("FOLDER", folder, sizeof folder), 0);
        EXPECT_STREQ(folder, "/default/");
        EXPECT_TRUE(boxes->Messages().empty()) << "no texts yet";
        ASSERT_EQ(donePcCfgManagerDLL(), 0);
        // A second start finds the default stored: nothing more to tell.
        ASSERT_EQ(initPcCfgManagerDLL(app.c_str(), (dir_ / "layout.cfg").c_str()), 0);
        for (int reading = 0; reading < 2; ++reading) {
            LangReader reader((languages / "vq4language_english.cfg").string());
            if (reading == 0) {
                const auto messages = boxes->Messages();
                ASSERT_EQ(messages.size(), 1u);
                EXPECT_EQ(messages[0].caption, "PC settings");
                const std::string& text = messages[0].text;
                for (const std::string& part : {std::string(c.name), file.string(),
                                                LangReader::GetText("MESSAGE_MAINPANEL", c.reason)})
                    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
            }
        }
        EXPECT_EQ(boxes->Messages().size(), 1u) << "said once";
        ASSERT_EQ(donePcCfgManagerDLL(), 0);
        mscSetExceptionLogPath("");
        EXPECT_EQ(LogLinesWith(log, std::string(c.name) + " "), 1);
        fs::remove(log);
    }
}

TEST(SettingsFileTest, ABatchWritesOnceAndKeepsWhatAnotherWriterWroteMeanwhile) {
    const fs::path file = FreshDir("settings-batch") / "settings.reg";
    RewriteCounter rewrites(file);
    RegistryStore mine(file);
    ASSERT_TRUE(mine.CreateKey(kApp));
    rewrites.Take();
    {
        RegistryStore::Batch batch(mine);
        for (uint32_t i = 0; i < 20; ++i)
            ASSERT_TRUE(mine.SetDword(kApp, "V" + std::to_string(i), i));
        EXPECT_EQ(mine.QueryValue(kApp, "V19")->dword, 19u) << "held changes read back";
        EXPECT_FALSE(RegistryStore(file).QueryValue(kApp, "V0")) << "and are not written yet";
        // Another program writes the file meanwhile.
        ASSERT_TRUE(RegistryStore(file).SetString(kApp, "OTHER", "theirs"));
        EXPECT_EQ(rewrites.Take(), 1);
        EXPECT_TRUE(batch.Commit());
    }
    EXPECT_EQ(rewrites.Take(), 1);
    RegistryStore fromFile(file);
    EXPECT_EQ(fromFile.QueryValue(kApp, "OTHER")->text, "theirs");
    EXPECT_EQ(fromFile.QueryValue(kApp, "V0")->dword, 0u);
    EXPECT_EQ(fromFile.QueryValue(kApp, "V19")->dword, 19u);
}

}  // namespace
