// The box of a chosen language whose file cannot be read, as the operator sees it: in the
// language the program falls back to, naming the file and why, or where a missing one was looked
// for. With VQ4_SCREENSHOT_DIR set, the box of each case is saved there.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "dialogs/system/vclguiservices.h"
#include "dialogs_test_util.h"
#include "foundation/msc_save_stream.h"
#include "foundation/pccfg_manager.h"
#include "support/box_text.h"
#include "vq4/langinterface.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(LanguageFallbackBoxTest, SaysInTheOtherLanguageWhichFileCannotBeReadOrIsMissing) {
    VclGuiServices::Install();
    const fs::path shipped = std::getenv("VQ4_CONFIG_FILES");
    struct Case {
        int chosen;
        const char* damaged;
        const char* expected;  // a piece of the box's text in the language fallen back to
        const char* picture;
        bool removed = false;  // the file is gone, not damaged
    };
    const Case cases[] = {
        {1, "vq4language_english.cfg", "Die Sprachdatei", "language_unreadable_english.png"},
        {2, "vq4language_german.cfg", "The language file", "language_unreadable_german.png"},
        {1, "vq4language_english.cfg", "Die Sprachdatei f\xfcr Englisch, die gew",
         "language_missing_english.png", true},
        {2, "vq4language_german.cfg", "The language file for German, the chosen language",
         "language_missing_german.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.damaged) + (c.removed ? " removed" : " damaged"));
        const fs::path dir = dialogs_test::FreshDir(std::string("fallback-") + c.picture);
        for (const char* name : {"vq4language_english.cfg", "vq4language_german.cfg"})
            fs::copy_file(shipped / name, dir / name);
        if (c.removed) {
            fs::remove(dir / c.damaged);
        } else {
            std::string bytes = ReadBytes(dir / c.damaged);
            bytes[bytes.find("<data> ") + 20] ^= 0x01;
            std::ofstream(dir / c.damaged, std::ios::binary | std::ios::trunc) << bytes;
        }
        {
            MscSaveOFStream layout(dir / "layout.cfg", std::ios::trunc, true);
            layout << "2 \"LANGUAGE\" 0\n";
            layout.Close();
        }
        PcCfgManager settings(std::string("VQ4-fallback-box-") + std::to_string(c.chosen),
                              (dir / "layout.cfg").string());
        settings.WriteRegistryInteger("Language", c.chosen);

        QString text;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr || !text.isEmpty()) return;
            text = vq4test::BoxText(*box);
            if (const char* shots = std::getenv("VQ4_SCREENSHOT_DIR"))
                box->grab().save(QString::fromStdString(std::string(shots) + "/" + c.picture));
            box->buttons().value(0)->click();
        });
        poll.start(10);
        EXPECT_EQ(initLanguageDLL(dir.c_str(), "vq4language_*.cfg"), 0);
        poll.stop();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.expected))) << text.toStdString();
        // A damaged file is named; for a missing one, the folder it was looked for in.
        const fs::path named = c.removed ? dir : dir / c.damaged;
        EXPECT_TRUE(text.contains(QString::fromStdString(named.string()))) << text.toStdString();
        EXPECT_EQ(doneLanguageDLL(), 0);
    }
}
