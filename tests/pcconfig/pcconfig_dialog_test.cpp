// The PC communication settings dialog through its exported functions, driven with key and
// mouse events: the values it starts with, what it hands back, its keys, the port map entry
// of a chosen device and its texts.

#include <QTest>

#include "dialogs/system/vclpcconfigdialog.h"
#include "pcconfig_test_util.h"
#include "platform/registry.h"
#include "platform/serial_enum.h"
#include "platform/serial_port.h"
#include "vq4/vclpcconfig_itf.h"

using namespace pcconfig_test;

namespace {

// Runs the settings dialog as its callers do: initialise with port, rate and line type, call it,
// read the three values back, release it. Since the call returns only after the dialog has closed,
// each test hands over a function beforehand that works on the shown dialog with key and mouse
// events and must end by closing it. The port list is fed from two sources the tests control, the
// port map and a replaced list of system lines. The helpers select entries by their visible text,
// and the answers show which values survive a cancel.
struct Answer {
    // The start values differ from every expected answer, so a value the call leaves unwritten
    // shows up as a mismatch.
    int result = -9;
    int port = -1;
    int baud = -1;
    int type = -1;
};

class PcConfigDialogTest : public PcConfigTest {
  protected:
    void SetUp() override {
        PcConfigTest::SetUp();
        // The texts compared in most tests are English; tests for other languages load their own
        // file afterwards.
        UseLanguage("vq4language_english.cfg");
        // The machine's own lines stay out; the list is what the test makes.
        serialSetSystemPortSource([this] { return system_; });
    }
    // Releasing without a form is allowed and returns 0, so this also cleans up after a test that
    // stopped early. The port source is reset because its lambda refers to this fixture, which is
    // about to be destroyed.
    void TearDown() override {
        donePcConfigDialogDLL();
        serialSetSystemPortSource(nullptr);
        PcConfigTest::TearDown();
    }

    // Builds the dialog, lets `operate` work on it while it is shown and returns its answer.
    Answer Run(int port, int baud, int type, std::function<void(TPcConfigDialog&)> operate) {
        EXPECT_EQ(0, initPcConfigDialogDLL(port, baud, type));
        // Registered before the call below, which blocks until the dialog closes; afterwards it
        // would be too late to operate it.
        WhenShown<TPcConfigDialog>(std::move(operate));
        Answer a;
        a.result = callPcConfigDialog(&a.port, &a.baud, &a.type);
        EXPECT_EQ(0, donePcConfigDialogDLL());
        return a;
    }

    std::vector<SerialSystemPort> system_;
};

// Goes to the first entry and steps down until the text starts with the prefix, because the entry
// can go on with device details after the number. The step count is limited to the list length, so
// a missing port ends at the last entry instead of looping forever. The prefix "COM 1" would also
// match "COM 10".
void choosePort(TPcConfigDialog& d, const QString& prefix) {
    d.com_box_->setFocus();
    QTest::keyClick(d.com_box_, Qt::Key_Home);
    for (int i = 0; i < d.com_box_->count() && !d.com_box_->currentText().startsWith(prefix); ++i)
        QTest::keyClick(d.com_box_, Qt::Key_Down);
}

// Like choosePort, but the whole text must match. The box is a parameter because each line type
// has its own rate list.
void chooseBaud(QComboBox* box, const QString& text) {
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count() && box->currentText() != text; ++i)
        QTest::keyClick(box, Qt::Key_Down);
}

}  // namespace

// Each rate list falls back on its own when it lacks the given rate: RS-232 to 9600, RS-422 to
// 19200. So 109714 selects "109700 Baud" in the RS-422 list but "9600 Baud" in the other. A type
// other than 422, such as 0 or 7, starts as RS-232.
TEST_F(PcConfigDialogTest, StartsWithTheGivenValuesWhereTheListsHaveThem) {
    Pty pty;
    ASSERT_TRUE(SetSerialPortDevice(3, pty.Path()));
    struct Case {
        int port, baud, type;
        QString com, baud232, baud422;
        bool rs422;
    } cases[] = {
        {3, 57600, 232, "COM 3", "57600 Baud", "57600 Baud", false},
        {3, 109714, 422, "COM 3", "9600 Baud", "109700 Baud", true},
        {3, 9600, 0, "COM 3", "9600 Baud", "19200 Baud", false},
        {3, 4711, 7, "COM 3", "9600 Baud", "19200 Baud", false},
        // The port in use is listed even though nothing answers there.
        {1, 115200, 232, "COM 1", "115200 Baud", "115200 Baud", false},
        // Outside 1..99 it is not; the first port of the list is taken.
        {150, 19200, 422, "COM 3", "19200 Baud", "19200 Baud", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        SCOPED_TRACE(c.baud);
        const Answer a = Run(c.port, c.baud, c.type, [&](TPcConfigDialog& d) {
            EXPECT_TRUE(d.com_box_->currentText().startsWith(c.com))
                << d.com_box_->currentText().toStdString();
            EXPECT_EQ(c.baud232, d.baudrate_box_->currentText());
            EXPECT_EQ(c.baud422, d.baudrate422_box_->currentText());
            EXPECT_EQ(c.rs422, d.type_rs422_->isChecked());
            EXPECT_EQ(!c.rs422, d.type_rs232_->isChecked());
            EXPECT_EQ(c.rs422, d.baudrate422_box_->isEnabled());
            EXPECT_EQ(!c.rs422, d.baudrate_box_->isEnabled());
            EXPECT_EQ(!c.rs422, d.baudrate_label_->isEnabled());
            QTest::mouseClick(d.cancel_button_, Qt::LeftButton);
        });
        EXPECT_EQ(0, a.result);
        // Port 150 is not listed, so the first entry, 3, replaces it in the answer even though the
        // dialog was cancelled.
        EXPECT_EQ(c.port == 150 ? 3 : c.port, a.port);
        // The rate comes back as given, even 4711, which neither list shows: a cancel does not
        // hand back the fallback.
        EXPECT_EQ(c.baud, a.baud);
        // The type is normalised instead: 0 and 7 come back as 232.
        EXPECT_EQ(c.rs422 ? 422 : 232, a.type);
    }
}

// Every case starts from port 2, 38400 and RS-232. OK returns 1 with the chosen values. A cancel
// returns 0 with the port and rate from the start, while the type follows the selected button.
TEST_F(PcConfigDialogTest, OkHandsBackTheChosenPortLineAndRate) {
    Pty first;
    Pty second;
    ASSERT_TRUE(SetSerialPortDevice(2, first.Path()));
    ASSERT_TRUE(SetSerialPortDevice(5, second.Path()));
    struct Case {
        const char* name;
        std::function<void(TPcConfigDialog&)> operate;
        Answer expected;
    } cases[] = {
        {"RS-422 by mouse, Enter in its rate list",
         [](TPcConfigDialog& d) {
             choosePort(d, "COM 5");
             QTest::mouseClick(d.type_rs422_, Qt::LeftButton);
             // The list shows a rounded rate; the answer carries the exact 109714.
             chooseBaud(d.baudrate422_box_, "109700 Baud");
             QTest::keyClick(d.baudrate422_box_, Qt::Key_Return);
         },
         {1, 5, 109714, 422}},
        {"Enter in the port list moves to the RS-232 rate, Enter there confirms",
         [](TPcConfigDialog& d) {
             choosePort(d, "COM 2");
             // The first Enter only moves the focus, so the dialog must still be open afterwards.
             QTest::keyClick(d.com_box_, Qt::Key_Return);
             EXPECT_TRUE(d.isVisible());
             EXPECT_TRUE(d.baudrate_box_->hasFocus());
             // One entry below the initial 38400 is 57600, the rate expected in the answer.
             QTest::keyClick(d.baudrate_box_, Qt::Key_Down);
             QTest::keyClick(d.baudrate_box_, Qt::Key_Enter);
         },
         {1, 2, 57600, 232}},
        {"Enter in the port list confirms at once while RS-422 is chosen",
         [](TPcConfigDialog& d) {
             // RS-422 is chosen before Enter is pressed in the port list; with RS-232 the same key
             // would only move on to the rate.
             QTest::mouseClick(d.type_rs422_, Qt::LeftButton);
             choosePort(d, "COM 5");
             QTest::keyClick(d.com_box_, Qt::Key_Return);
         },
         {1, 5, 38400, 422}},
        {"switching to RS-422 and cancelling still writes 422",
         [](TPcConfigDialog& d) {
             // Port 5 is chosen too but dropped by the cancel; only the line type gets through.
             QTest::mouseClick(d.type_rs422_, Qt::LeftButton);
             choosePort(d, "COM 5");
             QTest::mouseClick(d.cancel_button_, Qt::LeftButton);
         },
         {0, 2, 38400, 422}},
        {"Escape cancels",
         [](TPcConfigDialog& d) {
             choosePort(d, "COM 5");
             QTest::keyClick(d.com_box_, Qt::Key_Escape);
         },
         {0, 2, 38400, 232}},
        {"the close box cancels", [](TPcConfigDialog& d) { d.close(); }, {0, 2, 38400, 232}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = Run(2, 38400, 232, c.operate);
        EXPECT_EQ(c.expected.result, a.result);
        EXPECT_EQ(c.expected.port, a.port);
        EXPECT_EQ(c.expected.baud, a.baud);
        EXPECT_EQ(c.expected.type, a.type);
    }
}

// The two system lines are numbered in list order, COM 1 for ttyS0 and COM 2 for ttyUSB0. The runs
// build on each other: a cancel leaves the map empty, OK on COM 2 adds its entry, and OK on COM 1
// adds nothing.
TEST_F(PcConfigDialogTest, AChosenDeviceIsEnteredIntoThePortMapOnlyOnOk) {
    system_ = {{"/dev/ttyS0", "16550A"}, {"/dev/ttyUSB0", "FT232R USB UART"}};
    const auto listed = [](TPcConfigDialog& d) {
        QStringList items;
        for (int i = 0; i < d.com_box_->count(); ++i) items << d.com_box_->itemText(i);
        return items.join("|").toStdString();
    };
    Answer a = Run(1, 57600, 232, [&](TPcConfigDialog& d) {
        EXPECT_EQ(2, d.com_box_->count()) << listed(d);
        choosePort(d, "COM 2");
        EXPECT_TRUE(d.com_box_->currentText().contains("/dev/ttyUSB0"));
        EXPECT_TRUE(d.com_box_->currentText().contains("FT232R USB UART"));
        QTest::mouseClick(d.cancel_button_, Qt::LeftButton);
    });
    EXPECT_EQ(0, a.result);
    EXPECT_TRUE(serialPortMap().empty());

    a = Run(1, 57600, 232, [&](TPcConfigDialog& d) {
        choosePort(d, "COM 2");
        QTest::mouseClick(d.ok_button_, Qt::LeftButton);
    });
    EXPECT_EQ(1, a.result);
    EXPECT_EQ(2, a.port);
    EXPECT_EQ((std::map<int, std::string>{{2, "/dev/ttyUSB0"}}), serialPortMap());

    // A built-in line under its own number needs no entry.
    a = Run(2, 57600, 232, [&](TPcConfigDialog& d) {
        choosePort(d, "COM 1");
        QTest::mouseClick(d.ok_button_, Qt::LeftButton);
    });
    EXPECT_EQ(1, a.result);
    EXPECT_EQ(1, a.port);
    // The one entry is still that of COM 2 from the run before.
    EXPECT_EQ(1u, serialPortMap().size());
}

// Port 4 points to a path without a file and port 6 to an ordinary file. Both stay in the list,
// with the reason in square brackets, and the given port 6 is selected at index 1.
TEST_F(PcConfigDialogTest, APortThatCannotBeOpenedIsListedWithItsReason) {
    ASSERT_TRUE(SetSerialPortDevice(4, Path("missing")));
    ASSERT_TRUE(SetSerialPortDevice(6, Path("plain-file", true)));
    Run(6, 57600, 232, [](TPcConfigDialog& d) {
        // Closed whatever it lists: a dialog left open would hold every later test.
        EXPECT_EQ(2, d.com_box_->count());
        if (d.com_box_->count() == 2) {
            EXPECT_TRUE(d.com_box_->itemText(0).startsWith("COM 4"));
            EXPECT_TRUE(
                d.com_box_->itemText(0).contains("[no such device (No such file or directory)]"));
            EXPECT_TRUE(d.com_box_->itemText(1).contains("[not a serial device]"));
            EXPECT_EQ(1, d.com_box_->currentIndex());
        }
        d.close();
    });
    // A refused access also gets a hint after the system's text, naming the group that grants it.
    EXPECT_EQ(TPcConfigDialog::ReasonText(EACCES),
              "no permission (Permission denied) - the user must be a member of the group dialout "
              "(log in again after joining it)");
}

// The reasons an operator meets are given in the program's language, the system's own text
// after them; other reasons keep the system's text.
TEST_F(PcConfigDialogTest, TheReasonsAnOperatorMeetsSpeakTheProgramsLanguage) {
    // The German words hold the umlaut as the single byte E4, so the reason is compared as raw
    // bytes, not as UTF-8.
    const struct {
        const char* language;
        int error;
        const char* words;
    } cases[] = {
        {"vq4language_english.cfg", EBUSY, "in use by another program"},
        {"vq4language_english.cfg", ENOENT, "no such device"},
        {"vq4language_english.cfg", ENODEV, "no such device"},
        {"vq4language_english.cfg", ENXIO, "no such device"},
        {"vq4language_english.cfg", EPERM, "no permission"},
        {"vq4language_german.cfg", EBUSY, "von einem anderen Programm belegt"},
        {"vq4language_german.cfg", ENOENT, "Ger\xE4t fehlt"},
        {"vq4language_german.cfg", ENXIO, "Ger\xE4t fehlt"},
        {"vq4language_german.cfg", EACCES, "keine Berechtigung"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.error));
        UseLanguage(c.language);
        const std::string reason = TPcConfigDialog::ReasonText(c.error);
        // rfind with position 0 tests for a beginning: EBUSY must give "in use by another program
        // (", the system's text and ")". Text after that is allowed, which the EACCES row needs
        // because its hint follows.
        EXPECT_EQ(
            reason.rfind(std::string(c.words) + " (" + serialSystemErrorText(c.error) + ")", 0), 0u)
            << reason;
    }
    UseLanguage("vq4language_german.cfg");
    // EIO has no words of its own, so the system's text stands alone, without brackets.
    EXPECT_EQ(TPcConfigDialog::ReasonText(EIO), serialSystemErrorText(EIO));
    EXPECT_NE(TPcConfigDialog::ReasonText(EACCES).find("dialout"), std::string::npos);
}

// With neither mapped ports nor system lines, port 150 has no first entry to give way to and comes
// back unchanged.
TEST_F(PcConfigDialogTest, WithoutAnyPortOkIsDisabledAndTheGivenPortStays) {
    const Answer a = Run(150, 57600, 232, [](TPcConfigDialog& d) {
        EXPECT_EQ(0, d.com_box_->count());
        EXPECT_FALSE(d.ok_button_->isEnabled());
        // Enter finds no port to confirm.
        d.baudrate_box_->setFocus();
        // In the RS-232 rate list this key normally confirms; here the dialog must stay open, so
        // Escape closes it.
        QTest::keyClick(d.baudrate_box_, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(0, a.result);
    EXPECT_EQ(150, a.port);
}

// A call without a form returns -2 and a release without one returns 0. A second init also returns
// 0 but its values are ignored, so the answer is 7, 9600 and 232, not 8, 19200 and 422. After the
// release the call returns -2 again.
TEST_F(PcConfigDialogTest, ModuleStatesAndASecondInitKeepingTheFirstForm) {
    int port = 0, baud = 0, type = 0;
    EXPECT_EQ(-2, callPcConfigDialog(&port, &baud, &type));
    EXPECT_EQ(0, donePcConfigDialogDLL());
    ASSERT_EQ(0, initPcConfigDialogDLL(7, 9600, 232));
    EXPECT_EQ(0, initPcConfigDialogDLL(8, 19200, 422));
    WhenShown<TPcConfigDialog>([](TPcConfigDialog& d) { d.close(); });
    EXPECT_EQ(0, callPcConfigDialog(&port, &baud, &type));
    EXPECT_EQ(7, port);
    EXPECT_EQ(9600, baud);
    EXPECT_EQ(232, type);
    EXPECT_EQ(0, donePcConfigDialogDLL());
    EXPECT_EQ(-2, callPcConfigDialog(&port, &baud, &type));
}

TEST_F(PcConfigDialogTest, TextsComeFromTheLanguageFile) {
    struct Case {
        const char* file;
        const char* title;
        const char* group;
        const char* cancel;
    } cases[] = {
        {"vq4language_english.cfg", "PC communication settings", "Serial interface", "Cancel"},
        {"vq4language_german.cfg", "PC-Kommunikationseinstellungen", "Serielle Schnittstelle",
         "Abbrechen"},
    };
    for (const Case& c : cases) {
        // Loaded before Run, which builds a new dialog for each language.
        UseLanguage(c.file);
        Run(1, 57600, 232, [&](TPcConfigDialog& d) {
            EXPECT_EQ(QString::fromUtf8(c.title), d.windowTitle());
            EXPECT_EQ(QString::fromUtf8(c.group), d.options_group_->title());
            EXPECT_EQ(QString::fromUtf8(c.cancel), d.cancel_button_->text());
            // Both rate lists carry the same caption, whichever language is loaded.
            EXPECT_EQ(d.baudrate_label_->text(), d.baudrate422_label_->text());
            // Named as the manuals name them.
            EXPECT_EQ("RS-232", d.type_rs232_->text());
            EXPECT_EQ("RS-422", d.type_rs422_->text());
            d.close();
        });
    }
}

// Pictures of the port list with a missing device and a plain file, in both languages, into the
// folder VQ4_SCREENSHOT_DIR names (not a test: suites named ...Pictures are left out of the test
// run; scripts/pictures.sh runs them).
class PcConfigDialogPictures : public PcConfigDialogTest {};

TEST_F(PcConfigDialogPictures, ThePortListInBothLanguages) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    ASSERT_TRUE(SetSerialPortDevice(4, Path("missing")));
    ASSERT_TRUE(SetSerialPortDevice(6, Path("plain-file", true)));
    for (const char* language : {"english", "german"}) {
        UseLanguage(std::string("vq4language_") + language + ".cfg");
        Run(6, 57600, 232, [&](TPcConfigDialog& d) {
            // The dialog opens on port 6; index 0 brings the missing device on port 4 into the
            // closed box for the picture.
            d.com_box_->setCurrentIndex(0);
            // The language goes into the file name, for example pc_settings_german.png, so the
            // second picture does not overwrite the first.
            d.grab().save(QString("%1/pc_settings_%2.png").arg(dir, language));
            d.close();
        });
    }
}
