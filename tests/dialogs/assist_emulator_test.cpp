// The configuration assistant online: a configuration loaded from the scanner emulator, edited
// in the assistant, accepted as the viewer does, stored through the echo confirmation and read
// back from the scanner identical.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>

#include "cfgmanager/cfg_link_rig.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/system/vcltext.h"
#include "dialogs_test_util.h"
#include "platform/system_dialogs.h"
#include "vq4/vqcfginterface.h"

using namespace cfgtest;

namespace {

// Counts the calls of Confirm and is not reset between tests, so a further test in this file would
// start from the count the first one left.
std::atomic<int> g_confirmations{0};

// The operator accepts the scanner's echo of the safety data.
void Confirm(short*) {
    ++g_confirmations;
    vqCfgSetConfirmation(1);
}

VqCfgVq4ConfigManager& Manager() {
    // Needs an installed manager, because the instance pointer is dereferenced unchecked; an
    // instance of another type makes the reference cast throw std::bad_cast.
    return dynamic_cast<VqCfgVq4ConfigManager&>(
        *MscSingleInstance<VqCfgConfigManager>::InstancePtr.load());
}

class AssistEmulatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig = std::make_unique<LinkRig>();
        ASSERT_EQ(rig->Start(), "");
        // The image has to be in the scanner before vqCfgLoad reads it, since the test's edits
        // start from this content.
        rig->Scanner().SetImage(PlausibleImage());
        ASSERT_EQ(initVqCfgManagerDLL(ShippedLayout().c_str(), &Confirm, 3), 0);
        ASSERT_EQ(vqCfgLoad(), 0);
        ASSERT_TRUE(rig->Emulator().WaitIdle());
    }
    void TearDown() override {
        // The manager shuts down while the rig it talks to still exists; the rig goes next, so
        // errors recorded while it stops are in the list read below.
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        rig.reset();
        std::lock_guard<std::mutex> lk(RigLinkErrorMutex());
        // Link errors are reported only for a test that has already failed, but cleared in both
        // cases so that the next test starts with an empty list.
        if (HasFailure())
            for (const auto& e : RigLinkErrors()) ADD_FAILURE() << "link: " << e;
        RigLinkErrors().clear();
    }

    std::string Get(const std::string& name, uint8_t id) {
        std::string out;
        try {
            EXPECT_TRUE(Manager().GetParameter(name, out, id)) << name;
        } catch (const EX_Base& e) {
            ADD_FAILURE() << name << ": " << e.GetMessage();
        }
        return out;
    }

    FastTiming timing;
    World world;
    std::unique_ptr<LinkRig> rig;
    std::unique_ptr<dialogs_test::ScopedLanguage> language =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs =
        std::make_shared<SystemDialogs::RecordingProvider>();
    // Initialised from dialogs, so it must stay declared after it.
    SystemDialogs::ScopedProvider scopedDialogs{dialogs};
};

TEST_F(AssistEmulatorTest, EditedConfigurationIsStoredAndEchoedBackIdentical) {
    ASSERT_TRUE(world.status.IsConnected());
    Manager().PrepareTemporaryData();
    std::unique_ptr<TAssistConfigDialog> made;
    try {
        made = std::make_unique<TAssistConfigDialog>(nullptr, &Manager(), nullptr);
    } catch (const EX_Base& e) {
        FAIL() << e.GetMessage();
    }
    TAssistConfigDialog& dialog = *made;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Typed keys and focus changes need the active window, and activation may arrive later than
    // show().
    ASSERT_TRUE(dialogs_test::WaitFor([&] { return dialog.isActiveWindow(); }));

    // Name, restart, minimum violations and a switch permission, as the operator enters them.
    dialog.nsk_name_->setFocus();
    dialog.nsk_name_->selectAll();
    QTest::keyClicks(dialog.nsk_name_, "ASSISTED");
    QTest::mouseClick(dialog.forward_button_, Qt::LeftButton);  // Tab1
    const int automatic = dialog.sk_application_->findText(vclFromCp1252(
        LangReader::GetText("CONFIGURATION", "SK-DATA.APPLICATION.HAZARD_AREA_AUTO")));
    ASSERT_GE(automatic, 0);
    dialog.sk_application_->setCurrentIndex(automatic);
    // setCurrentIndex alone does not emit activated, which Qt sends for a choice made by the user,
    // so the test emits it itself.
    emit dialog.sk_application_->activated(automatic);
    QTest::mouseClick(dialog.forward_button_, Qt::LeftButton);  // Tab3
    dialog.sk_psf_min_violations_->setFocus();
    dialog.sk_psf_min_violations_->selectAll();
    // Typed in milliseconds and stored as a count of 40 ms steps: 120 / 40 gives the 3 expected
    // after the read-back.
    QTest::keyClicks(dialog.sk_psf_min_violations_, "120");
    dialog.sk_osf_min_violations_->setFocus();  // leaves the edit: checked
    for (int step = 0; step < 3; ++step)        // Tab4, Tab5, Tab6
        QTest::mouseClick(dialog.forward_button_, Qt::LeftButton);
    ASSERT_EQ(dialog.CurrentTab(), 6);
    QTableWidget* grid = dialog.switch_def_grid_;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualItemRect(grid->item(1, 2)).center());
    dialog.ok_button_Click();
    ASSERT_EQ(dialog.GetResult(), 1);
    Manager().AcceptTemporaryData();  // what the viewer does after ok

    ASSERT_EQ(vqCfgStore(), 0);
    EXPECT_GE(g_confirmations.load(), 1);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"NSK-DATA.NAME", "ASSISTED"},       {"SK-DATA.APPLICATION", "10"},
        {"SK-DATA.PSF_WA_TIME", "255"},      {"SK-DATA.STARTING_TYPE", "1"},
        {"SK-DATA.PSF_MIN_VIOLATIONS", "3"}, {"SF#0.PSF.SWITCH_DEFINITION", "5"},
        {"SF#0.OSF.SWITCH_DEFINITION", "5"},
    };
    // Read back from the scanner.
    ASSERT_EQ(vqCfgLoad(), 0);
    ASSERT_TRUE(rig->Emulator().WaitIdle());
    // Comparing as C strings stops at the first zero byte, so bytes after a text's terminator do
    // not count.
    for (const auto& [name, value] : expected)
        EXPECT_STREQ(Get(name, 0).c_str(), value.c_str()) << name;
    // The scanner holds what the assistant wrote, byte for byte in the stored range.
    const Bytes scanner = rig->Scanner().Image();
    // These words are taken from the emulator's image at fixed offsets, past the manager's lookup
    // by name. A layout mistake that cancels itself out between store and load would pass the loop
    // above but show here.
    EXPECT_EQ(GetWord(scanner, 0x20A), 3);
    EXPECT_EQ(GetWord(scanner, 0x200), 10);
    EXPECT_EQ(GetWord(scanner, kFieldStart + 0x426), 5);
}

}  // namespace
