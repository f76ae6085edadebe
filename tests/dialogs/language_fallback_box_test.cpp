// The box of a chosen language whose file cannot be read, as the operator sees it: in the
// language the program falls back to, naming the file and why. With VQ4_SCREENSHOT_DIR set, the
// box of each direction is saved there.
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
#include "vq4/langinterface.h"

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST(LanguageFallbackBoxTest, SaysInTheOtherLanguageWhichFileCannotBeRead) {
    VclGuiServices::Install();
    const fs::path shipped = std::getenv("VQ4_CONFIG_FILES");
    struct Case {
        int chosen;
        const char* damaged;
        const char* expected;  // a piece of the box's text in the language fallen back to
        const char* picture;
    };
    const Case cases[] = {
        {1, "vq4language_english.cfg", "Die Sprachdatei", "language_unreadable_english.png"},
        {2, "vq4language_german.cfg", "The language file", "language_unreadable_german.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damaged);
        const fs::path dir = dialogs_test::FreshDir(std::string("fallback-") + c.damaged);
        for (const char* name : {"vq4language_english.cfg", "vq4language_german.cfg"})
            fs::copy_file(shipped / name, dir / name);
        std::string bytes = ReadBytes(dir / c.damaged);
        bytes[bytes.find("<data> ") + 20] ^= 0x01;
        std::ofstream(dir / c.damaged, std::ios::binary | std::ios::trunc) << bytes;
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
            text = box->text();
            if (const char* shots = std::getenv("VQ4_SCREENSHOT_DIR"))
                box->grab().save(QString::fromStdString(std::string(shots) + "/" + c.picture));
            box->buttons().value(0)->click();
        });
        poll.start(10);
        EXPECT_EQ(initLanguageDLL(dir.c_str(), "vq4language_*.cfg"), 0);
        poll.stop();
        EXPECT_TRUE(text.contains(QString::fromLatin1(c.expected))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString((dir / c.damaged).string())))
            << text.toStdString();
        EXPECT_EQ(doneLanguageDLL(), 0);
    }
}
