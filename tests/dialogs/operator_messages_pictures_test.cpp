// Pictures of the messages that tell the operator what a command does to his data, in both
// languages, laid out as the message boxes show them, into the folder VQ4_MESSAGE_PICTURES names.
// Not a test: suites named ...Pictures are left out of the test run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <cstdlib>
#include <string>

#include "dialogs/system/vcltext.h"
#include "dialogs_test_util.h"
#include "foundation/lang_reader.h"

namespace {

struct Box {
    const char* name;
    const char* section;
    const char* id;
    const char* second;  // section/id of a second paragraph, or null
    QMessageBox::Icon icon;
};

TEST(OperatorMessagesPictures, InBothLanguages) {
    const char* dir = std::getenv("VQ4_MESSAGE_PICTURES");
    if (!dir) GTEST_SKIP() << "set VQ4_MESSAGE_PICTURES to a folder to get the pictures";
    const Box boxes[] = {
        {"replace", "MESSAGE_MAINPANEL", "MSG_QUESTION_LOAD_CFG", nullptr, QMessageBox::Question},
        {"replace_in_file", "MESSAGE_MAINPANEL", "MSG_QUESTION_LOAD_CFG_IN_FILE", nullptr,
         QMessageBox::Question},
        {"replace_in_scanner", "MESSAGE_MAINPANEL", "MSG_QUESTION_LOAD_CFG_IN_SCANNER", nullptr,
         QMessageBox::Question},
        {"refcont", "MESSAGE_MAINPANEL", "msg-incompatible-refcont",
         "msg-incompatible-refcont-remove", QMessageBox::Critical},
        {"startup", "CONFIGURATIONS_DIALOG", "msg_starting_type_auto_ch", nullptr,
         QMessageBox::Information},
        {"cut", "CONTOUR_DIALOG", "msg_cut_raster", nullptr, QMessageBox::Information},
        {"transfer_not_stored", "MESSAGE_MAINPANEL", "msg-cfg-transfer-broken-not-stored",
         nullptr, QMessageBox::Critical},
        {"transfer_stored", "MESSAGE_MAINPANEL", "msg-cfg-transfer-broken-stored", nullptr,
         QMessageBox::Information},
        {"settings_utf16_ports", "MESSAGE_MAINPANEL", "MSG_SETTINGS_FILE_UTF16_PORTS", nullptr,
         QMessageBox::Warning},
    };
    for (const char* lang : {"english", "german"}) {
        auto language =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        for (const Box& b : boxes) {
            QString text = vclFromCp1252(LangReader::GetText(b.section, b.id));
            if (b.second)
                text +=
                    "\n\n" +
                    vclFromCp1252(LangReader::GetText(b.section, b.second)).replace("%1", "PSF 3");
            text.replace("%1", "Start-up").replace("%2", "Automatic start").replace("%3", "Manual");
            // A settings file set aside: the ports kept, and where the file went.
            if (text.contains("%s"))
                text.replace("%s", "COM3 = /dev/ttyUSB0, COM4 = /dev/serial/by-id/usb-FTDI_A1-if00")
                    .append("\n/home/operator/.config/Tarvo/settings.reg.utf16-20260301-091500");
            QMessageBox box(b.icon, vclFromCp1252(LangReader::GetDescription(b.section, b.id)),
                            text);
            box.show();
            QApplication::processEvents();
            box.grab().save(QString("%1/message_%2_%3.png").arg(dir, b.name, lang));
        }
    }
}

}  // namespace
