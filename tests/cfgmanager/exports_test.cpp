// The configuration exports without a transfer to the scanner: module state, results of
// crafted configuration files, parameters and contours by name, rights, texts into the
// caller's buffers, field names and the teach-in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "cfg_link_rig.h"
#include "cfg_test_util.h"
#include "contour/con_handle_table.h"
#include "contour/con_vq4_areas.h"
#include "foundation/exception_report.h"
#include "platform/system_dialogs.h"
#include "vq4/vqcfginterface.h"

using namespace cfgtest;
using ::testing::HasSubstr;

namespace {

// Copies of the 14 flags handed over with each confirmation request, in order of arrival. SetUp
// empties the list, so a test sees its own requests.
std::vector<std::vector<short>> g_requests;
int g_answer = 1;

// Stands in for the operator. It copies the 14 flags, one per protective field, before it answers,
// because the pointer belongs to the caller, and it answers from inside the callback, so a waiting
// store can go on as soon as the callback returns.
void Confirm(short* flags) {
    g_requests.emplace_back(flags, flags + 14);
    vqCfgSetConfirmation(g_answer);
}

// The instance pointer is dereferenced without a check, so this may be called only between a
// successful initVqCfgManagerDLL and the matching doneVqCfgManagerDLL.
VqCfgConfigManager& Manager() {
    return *MscSingleInstance<VqCfgConfigManager>::InstancePtr.load();
}

// Uses no fixture, since ExportsTest would start the module. Functions with a result code answer
// -2, plain queries answer 0, and the texts come back empty.
TEST(ExportsNotStartedTest, EveryFunctionAnswersNotStarted) {
    unsigned char byte = 7;
    char buffer[16] = "x";
    char* text = buffer;
    const unsigned char selection[14] = {};
    // A braced list is evaluated from left to right, so the index in a failure message is the
    // zero-based position here: "call 6" is vqCfgSetParameter.
    const int minusTwo[] = {
        vqCfgStore(),
        vqCfgLoad(),
        vqCfgSetConfirmation(1),
        vqCfgStoreConfigDataToFile("x"),
        vqCfgLoadConfigDataFromFile("x"),
        vqCfgLoadConfigDataFromFileAndStoreWithoutDialog("x"),
        vqCfgSetParameter("SK-DATA.VERSION", "1", 0),
        vqCfgGetParameter("SK-DATA.VERSION", buffer, 16, 0),
        vqCfgSetContourParameter("SF#0.PSF", 0, 1, 0),
        vqCfgGetContourParameter(0, 1, 0),
        vqCfgSetStandardConfig(),
        vqCfgSetDataInValid(),
        vqCfgStoreChangedSF(),
        vqCfgStoreCheckedSF(selection, 14),
        vqCfgGetSFToleranceZone(0, buffer, 16, 0),
        vqCfgLoadOldConfigData(),
        vqCfgHasConfigChangedVsDevice(&byte),
        vqCfgHasConfigChangedVsFile(&byte),
        vqCfgResetConfigChangedVsDevice(),
        vqCfgResetConfigChangedVsFile(),
        vqCfgCreateVQ4DateString("0", "0", &text, 16),
        vqCfgCreateVQ4SwitchDefString("0", &text, 16),
        vqCfgCreateVQ4SwitchStartString("0", 0, &text, 16),
        vqCfgCreateVQ4SwitchToString("0", 0, &text, 16),
        vqCfgSetVQ4StandardConfig(),
        vqCfgSetVQ4StandardConfigWithoutDialog(),
        vqCfgTeachInStart(1),
        vqCfgTeachInStop(),
    };
    for (size_t i = 0; i < std::size(minusTwo); ++i) EXPECT_EQ(minusTwo[i], -2) << "call " << i;
    // The presets 7 and "x" are still there, so no refused call has written through a pointer it
    // was given. The four text functions are covered too, because text points to the same buffer.
    EXPECT_EQ(byte, 7);
    EXPECT_STREQ(buffer, "x");

    // These two return nothing, so the test can only show that they may be called without a
    // manager.
    vqCfgSetVoteOutNotSavedDialog();
    vqCfgResetVoteOutNotSavedDialog();
    // The queries are read as yes or no, where -2 would count as yes, so they answer 0. For field
    // 13 a started module gives the couple number 6, which shows that this 0 comes from the
    // missing manager.
    const int zero[] = {vqCfgIsDataValid(),
                        vqCfgDataFromFile(),
                        vqCfgDataNotInDevice(),
                        vqCfgDataNotInFile(),
                        vqCfgGetVoteOutNotSavedDialog(),
                        vqCfgIsSKDataNotStored(),
                        vqCfgIsNSKDataNotStored(),
                        vqCfgValid(),
                        vqCfgTeachInRunning(),
                        vqCalcSFNumber(13)};
    for (size_t i = 0; i < std::size(zero); ++i) EXPECT_EQ(zero[i], 0) << "query " << i;
    // The comparison with "" would fail for a null pointer, so the caller gets a readable empty
    // text even without a manager.
    EXPECT_STREQ(vqCalcSFName(0, 1, ".NAME"), "");
    // Ending a module that was never started counts as success, unlike the -2 of the other calls.
    EXPECT_EQ(doneVqCfgManagerDLL(), 0);
}

// No LinkRig is started here, so the start stops with -2 before the layout name "x" can matter.
// With a link, a layout that cannot be read gives -1 instead.
TEST(ExportsNotStartedTest, StartNeedsTheScannerLink) {
    EXPECT_EQ(initVqCfgManagerDLL("x", nullptr, 3), -2);
    EXPECT_EQ(vqCfgIsDataValid(), 0);
}

// Each test runs with a started module, a running link and recorded message boxes, but with no
// configuration loaded. Tests that need one call LoadImage first.
class ExportsTest : public ::testing::Test {
  protected:
    // The link must run before the module starts, or the start answers -2. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        g_requests.clear();
        g_answer = 1;
        ASSERT_EQ(rig.Start(), "");
        ASSERT_EQ(initVqCfgManagerDLL(ShippedLayout().c_str(), &Confirm, 3), 0);
    }
    // The module ends here, before the members are destroyed, so the link and the world still
    // exist while the manager goes. A test that still holds a user of the manager fails at this
    // point, because ending then answers -1.
    void TearDown() override {
        EXPECT_EQ(doneVqCfgManagerDLL(), 0);
        EXPECT_FALSE(MscSingleInstance<VqCfgConfigManager>::Exists());
    }

    // Loads the image as a configuration file.
    int LoadImage(const Bytes& image) {
        // The result of the export is passed on unchecked, so that tests can use this for files
        // that are meant to be refused as well.
        const fs::path file = FreshDir("file") / "config.vq4";
        WriteConfigFile(file, image);
        return vqCfgLoadConfigDataFromFile(file.string().c_str());
    }
    // A failed read is recorded with the parameter's name but does not stop the test. The buffer
    // starts zeroed, so the text returned is terminated in that case too. Values are cut to 63
    // characters.
    std::string Get(const char* name, unsigned char id = 0) {
        char buffer[64] = {};
        EXPECT_EQ(vqCfgGetParameter(name, buffer, sizeof buffer, id), 1) << name;
        return buffer;
    }
    // Returns a copy, so a list taken earlier does not grow with later boxes.
    std::vector<SystemDialogs::MessageRequest> Boxes() { return dialogs->Messages(); }

    // The order of these members matters: scopedDialogs is built from dialogs and must follow it,
    // and destruction in reverse order takes the link down before the world it was started in.
    FastTiming timing;
    World world;
    LinkRig rig;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider scopedDialogs{dialogs};
};

// The second start names a layout that does not exist and still gives 0 with the same manager, so
// the layout is read only by the start that creates the manager.
TEST_F(ExportsTest, StartingAgainChangesNothingAndEndingFailsWhileTheManagerIsInUse) {
    VqCfgConfigManager* first = &Manager();
    EXPECT_EQ(initVqCfgManagerDLL("no such layout", &Confirm, 3), 0);
    EXPECT_EQ(&Manager(), first);
    {
        // The user lives until the end of this block. It has to be gone before TearDown, which
        // expects ending the module to succeed.
        auto user = MscSingleInstance<VqCfgConfigManager>::GetUser();
        EXPECT_EQ(doneVqCfgManagerDLL(), -1);
        EXPECT_TRUE(MscSingleInstance<VqCfgConfigManager>::Exists());
        EXPECT_EQ(vqCfgIsDataValid(), 0);
    }
}

// The link is started first so that the layout is the only reason left to fail: -1 here, against
// -2 without a link.
TEST(ExportsStartTest, ALayoutThatCannotBeReadLeavesTheModuleNotStarted) {
    World world;
    LinkRig rig;
    ASSERT_EQ(rig.Start(), "");
    EXPECT_EQ(initVqCfgManagerDLL("no such layout", &Confirm, 3), -1);
    // A failed start leaves no manager behind, so the exports go on answering -2 as if no start
    // had been tried.
    EXPECT_FALSE(MscSingleInstance<VqCfgConfigManager>::Exists());
    EXPECT_EQ(vqCfgStore(), -2);
}

// Follows one value through load, change, save, reload of the original and load of the saved file,
// and checks at each stage which copies count as up to date.
TEST_F(ExportsTest, ConfigurationFileRoundTrip) {
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    EXPECT_EQ(vqCfgIsDataValid(), 1);
    EXPECT_EQ(vqCfgDataFromFile(), 1);
    // A configuration from a file is valid and equal to its file, but the scanner does not hold it
    // yet. Source 2 stands for the file; a load from the scanner gives 1.
    EXPECT_EQ(vqCfgDataNotInDevice(), 1);
    EXPECT_EQ(vqCfgDataNotInFile(), 0);
    EXPECT_EQ(world.status.GetConfigSource(), 2);
    EXPECT_EQ(Get("NSK-DATA.NAME"), "VQ4 TEST");

    // One change is enough to make the file out of date, and saving clears that state again.
    ASSERT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    EXPECT_EQ(vqCfgDataNotInFile(), 1);
    const fs::path saved = FreshDir("saved") / "saved.vq4";
    ASSERT_EQ(vqCfgStoreConfigDataToFile(saved.string().c_str()), 0);
    EXPECT_EQ(vqCfgDataNotInFile(), 0);
    // Preset to 9, so that a 0 afterwards must have been written by the call.
    unsigned char changed = 9;
    ASSERT_EQ(vqCfgHasConfigChangedVsFile(&changed), 0);
    EXPECT_EQ(changed, 0);

    // The original image is loaded in between and brings the value back to "0". The "1" read after
    // the next load can therefore come only from the saved file.
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "0");
    ASSERT_EQ(vqCfgLoadConfigDataFromFile(saved.string().c_str()), 0);
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "1");
    EXPECT_TRUE(Boxes().empty());

    // The folder "no" does not exist, so the file cannot be created; saving reports this with -3,
    // the same result as loading a file that cannot be opened.
    EXPECT_EQ(vqCfgStoreConfigDataToFile((FreshDir("x") / "no" / "dir.vq4").string().c_str()), -3);
}

// The results of files that the connected scanner cannot take, each after its error box.
TEST_F(ExportsTest, IncompatibleFilesAreRefusedWithTheirBoxAndResult) {
    // features is the mask given to the emulated scanner status before the load, and text is the
    // complete text of the box, compared as a whole.
    struct Case {
        const char* what;
        Bytes image;
        int32_t features;
        int result;
        const char* text;
    };
    // Changes single words and then makes the image consistent again. Without the last step the
    // load could fail on the integrity of the image rather than on the incompatible value under
    // test.
    auto image = [](auto&& change) {
        Bytes b = PlausibleImage();
        change(b);
        MakeConsistent(b);
        return b;
    };
    // Each image differs from the plausible one in a single word. The reference contour case sets
    // the top bit of a distance word, 0x8000 | 2000 = 34768, and the distance case puts 4002 into
    // the word 2 * 264 = 528 bytes into the first field. No language file is loaded, so the texts
    // are the message identifiers.
    const Case cases[] = {
        {"version", image([](Bytes& b) { PutWord(b, 0x202, 1); }), 0, -5,
         "msg-incompatible-version"},
        {"application", image([](Bytes& b) { PutWord(b, 0x200, 8); }), 1, -6,
         "msg-incompatible-application\n\nmsg-incompatible-application"
         "SK-DATA.APPLICATION.ACCESS_REFCONT"},
        {"reference contour", image([](Bytes& b) { PutWord(b, kFieldStart + 20, 0x8000 | 2000); }),
         3, -7, "msg-incompatible-refcont\n\nmsg-incompatible-refcont-remove"},
        {"fields", image([](Bytes& b) { PutWord(b, kFieldStart + 0x426, 0x100); }), 1 << 3, -9,
         "msg-incompatible-areanumber"},
        {"distance", image([](Bytes& b) { PutWord(b, kFieldStart + 2 * 264, 4002); }), 0, -10,
         "msg-incompatible-psfdist"},
    };
    // The features go back to 0 before the plausible image is loaded, so a mask left by the
    // previous case cannot refuse it. The boxes are cleared after that load, which leaves only
    // those of the refused one.
    for (const auto& c : cases) {
        world.status.SetAdditionalFeature(0);
        ASSERT_EQ(LoadImage(PlausibleImage()), 0) << c.what;
        dialogs->Clear();
        world.status.SetAdditionalFeature(c.features);
        EXPECT_EQ(LoadImage(c.image), c.result) << c.what;
        const auto boxes = Boxes();
        // An ASSERT, because the lines below read the first box.
        ASSERT_EQ(boxes.size(), 1u) << c.what;
        EXPECT_EQ(boxes[0].caption, "MSG_ERROR_LOAD_CONFIG_DATA");
        EXPECT_EQ(boxes[0].icon, SystemDialogs::Icon::Error);
        EXPECT_EQ(boxes[0].text, c.text) << c.what;
        // The configuration held before stays.
        EXPECT_EQ(Get("SK-DATA.APPLICATION"), "1") << c.what;
        // The refused load has not marked the earlier configuration as changed either; it still
        // counts as equal to the file it came from.
        EXPECT_EQ(vqCfgDataNotInFile(), 0) << c.what;
    }
}

// The field that holds a refused reference contour is named by the short name the field
// chooser gives it in the program's language.
TEST_F(ExportsTest, ARefusedReferenceContourNamesItsFieldAsTheWindowsDo) {
    // The language supplies the short name "SF" for the field and a message with a %1 in it. Both
    // are needed to see the name filled in; without them the box shows bare identifiers.
    ScopedLanguage language(
        "{ \"MAIN_PANEL\" \"Main\"\n  \"PSF\" \"SF\" \"\" 0\n}\n"
        "{ \"MESSAGE_MAINPANEL\" \"Messages\"\n"
        "  \"msg-incompatible-refcont-remove\" \"%1 holds it.\" \"\" 0\n}\n");
    world.status.SetAdditionalFeature(0);
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    dialogs->Clear();
    // The same mask and image as in the reference contour case above, so the load ends with -7
    // again.
    world.status.SetAdditionalFeature(3);
    Bytes b = PlausibleImage();
    PutWord(b, kFieldStart + 20, 0x8000 | 2000);
    MakeConsistent(b);
    EXPECT_EQ(LoadImage(b), -7);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box holds two parts with an empty line between them, and only the second one names the
    // field. The contour is in field 0, which the operator sees as "SF 1".
    EXPECT_NE(boxes[0].text.find("\n\nSF 1 holds it."), std::string::npos) << boxes[0].text;
}

// The results separate two causes: -3 when the file cannot be opened at all, -1 when it opens but
// its content is not a configuration for this system.
TEST_F(ExportsTest, FilesThatCannotBeReadGiveTheirResults) {
    EXPECT_EQ(vqCfgLoadConfigDataFromFile((FreshDir("none") / "missing.vq4").string().c_str()), -3);
    // A null path is answered like a missing file and is not dereferenced.
    EXPECT_EQ(vqCfgLoadConfigDataFromFile(nullptr), -3);
    const fs::path damaged = FreshDir("damaged") / "damaged.vq4";
    WriteFile(damaged, "no container");
    EXPECT_EQ(vqCfgLoadConfigDataFromFile(damaged.string().c_str()), -1);
    // Another system id.
    const fs::path other = FreshDir("other") / "other.vq4";
    WriteConfigFile(other, PlausibleImage());
    // Only the system id is exchanged, for one of the same length, and the text is packed into a
    // container again, so the load meets a well-formed file with a foreign id. If "{ 430" were not
    // in the text, replace would throw and the test would fail.
    std::string text = ReadContainer(other);
    text.replace(text.find("{ 430"), 5, "{ 431");
    WriteContainer(other, text);
    EXPECT_EQ(vqCfgLoadConfigDataFromFile(other.string().c_str()), -1);
    // None of the attempts has left a configuration behind. Unlike an incompatible configuration,
    // an unreadable file is reported by its result alone, without a box.
    EXPECT_EQ(vqCfgIsDataValid(), 0);
    EXPECT_TRUE(Boxes().empty());
}

// A configuration file that is refused says why in words the operator reads (the identifiers of
// the reasons here, with no language file read): never the stream library's own text.
TEST_F(ExportsTest, ARefusedConfigurationFileNamesItsReason) {
    const fs::path dir = FreshDir("refused");
    // A folder with the extension of a configuration file: the path exists, yet there is nothing
    // to read from it.
    fs::create_directories(dir / "a-folder.vq4");
    WriteFile(dir / "empty.vq4", "");
    WriteFile(dir / "damaged.vq4", "no container");
    WriteFile(dir / "locked.vq4", "x");
    fs::permissions(dir / "locked.vq4", fs::perms::none);
    // An area file, as the protective-field editor saves one, opened as a configuration.
    {
        // The area is written into a proper container, so the file is not damaged. It is refused
        // because it holds an area where a configuration is expected.
        ConVQ4ConfigArea area(1);
        area.MakeCircleContour(1500, 1500);
        std::ostringstream text;
        text << area << '\n';
        WriteContainer(dir / "area.vq4", text.str());
    }
    struct Case {
        const char* file;
        int result;
        const char* reason;
    };
    // Several causes share the result -1, so the reason is what tells an empty, a damaged and a
    // foreign file apart.
    std::vector<Case> cases = {
        {"a-folder.vq4", -3, "msg-reason-not-a-file"},
        {"empty.vq4", -1, "msg-reason-empty-file"},
        {"damaged.vq4", -1, "msg-reason-damaged-file"},
        {"area.vq4", -1, "msg-reason-other-kind"},
    };
    // The owner's rights do not hold back the super user.
    if (::geteuid() != 0) cases.push_back({"locked.vq4", -3, "msg-reason-unreadable-file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Takes away any reason left by an earlier step, so the one compared below belongs to this
        // load.
        mscTakeLastReason();
        EXPECT_EQ(vqCfgLoadConfigDataFromFile((dir / c.file).string().c_str()), c.result);
        EXPECT_EQ(mscTakeLastReason(), c.reason);
    }
    // Gives the owner the rights back, so that the file left on disk can be opened and overwritten
    // again.
    fs::permissions(dir / "locked.vq4", fs::perms::owner_all);
}

// The size passed by the caller includes the terminating zero. A text that is too long is cut and
// still counts as delivered, with result 1.
TEST_F(ExportsTest, ParametersThroughTheCallersBuffer) {
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.NAME", "12345", 0), 1);
    // Filled to the last byte without a terminator, so the zero behind "123" must come from the
    // call: 4 bytes take 3 characters of "12345" and the end.
    char small[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(vqCfgGetParameter("NSK-DATA.NAME", small, 4, 0), 1);
    EXPECT_STREQ(small, "123");

    char buffer[8] = "keep";
    // Result 0 means that no text was delivered, and the buffer keeps its content; -1 stands for
    // an unknown name or a buffer size of 0.
    EXPECT_EQ(vqCfgGetParameter("SK-DATA.APPLICATION.HAZARD_AREA", buffer, 8, 0), 0);
    EXPECT_STREQ(buffer, "keep");
    EXPECT_EQ(vqCfgGetParameter("NO.SUCH", buffer, 8, 0), -1);
    EXPECT_EQ(vqCfgGetParameter("NSK-DATA.NAME", buffer, 0, 0), -1);
    // The value must be a number for this parameter, and a write with id 3 is refused even though
    // the value itself is valid.
    EXPECT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "x", 0), -1);
    EXPECT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 3), -1);
}

// A change is allowed when the current level is at least the parameter's change level: 2 is too
// low for level 3 but enough for level 2. Refusals give -11.
TEST_F(ExportsTest, ChangesNeedTheChangeLevelOfTheParameter) {
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    world.control.SetCurrentLevel(2);
    EXPECT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), -11);  // change level 3
    EXPECT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "3", 0), 1);    // change level 2
    EXPECT_EQ(vqCfgSetParameter("SK-DATA.DATE", "3", 0), -11);           // read-only
    // The refused change has left the value alone, so the success at level 3 below is a real
    // change.
    EXPECT_EQ(Get("SK-DATA.STARTING_TYPE"), "0");
    world.control.SetCurrentLevel(3);
    EXPECT_EQ(vqCfgSetParameter("SK-DATA.STARTING_TYPE", "1", 0), 1);
    EXPECT_EQ(vqCfgSetParameter("SK-DATA.VERSION", "1", 0), -11);  // change level 5
}

// Contours travel by handle: the caller passes a number from the handle table, and the exports
// read or fill the contour behind it.
TEST_F(ExportsTest, ContoursByHandle) {
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    // Must come before the table is initialised. A missing table gives -3, while an unknown handle
    // in an existing table gives -4.
    EXPECT_EQ(vqCfgGetContourParameter(0, 1, 0), -3);
    ASSERT_TRUE(ConHandles::Initialise(4));
    uint32_t handle = 0;
    ConHandles::Create(1, &handle);
    EXPECT_EQ(vqCfgGetContourParameter(0, handle + 100, 0), -4);
    EXPECT_EQ(vqCfgSetContourParameter("SF#0.PSF", 0, handle + 100, 0), -4);

    // Reading fills the contour behind the handle with a copy. Changing that copy in the next
    // lines does not touch the configuration until it is set again.
    ASSERT_EQ(vqCfgGetContourParameter(2, handle, 0), 1);
    EXPECT_DOUBLE_EQ(ConHandles::Find(handle)->GetMaxRadius(), 2000.0);
    ConHandles::Find(handle)->MakeCircleContour(1000, 1000);

    world.control.SetCurrentLevel(2);
    // The name and the number must mean the same field: vqCalcSFName(2, 1, "") gives "SF#1.PSF"
    // for field 2.
    EXPECT_EQ(vqCfgSetContourParameter(vqCalcSFName(2, 1, ""), 2, handle, 0), -11);
    world.control.SetCurrentLevel(3);
    EXPECT_EQ(vqCfgSetContourParameter(vqCalcSFName(2, 1, ""), 2, handle, 0), 1);
    unsigned char changed = 0;
    vqCfgHasConfigChangedVsDevice(&changed);
    EXPECT_EQ(changed, 1);
    // Overwrites the handle's contour with another radius, so the 1000 found after the next read
    // must come from the configuration. A deviation of up to 1.0 is allowed for the way there and
    // back.
    ConHandles::Find(handle)->MakeCircleContour(3000, 3000);
    ASSERT_EQ(vqCfgGetContourParameter(2, handle, 0), 1);
    EXPECT_NEAR(ConHandles::Find(handle)->GetMaxRadius(), 1000.0, 1.0);
    // The handle table does not belong to the fixture, so the test ends it itself; otherwise it
    // would still exist for the tests that follow.
    ConHandles::Done();
}

// 257 is 0x101, whose lowest byte is 1, and so it confirms; 2 rejects. The result is 0 both times,
// since it tells that the answer was taken, not what it was.
TEST_F(ExportsTest, ConfirmationAnswerIsItsLowestByte) {
    EXPECT_EQ(vqCfgSetConfirmation(257), 0);
    EXPECT_EQ(Manager().GetConfirmationState(), VqCfgConfigManager::kConfirmed);
    EXPECT_EQ(vqCfgSetConfirmation(2), 0);
    EXPECT_EQ(Manager().GetConfirmationState(), VqCfgConfigManager::kRejected);
    EXPECT_EQ(vqCfgSetConfirmation(1), 0);
    EXPECT_EQ(Manager().GetConfirmationState(), VqCfgConfigManager::kConfirmed);
}

// 53307 is 104 * 512 + 59, the day with index 59 of 1900 + 104, and 2565 is 10 * 256 + 5. The text
// has 16 characters and needs 17 bytes, so a size of 16 gives -3 and leaves the buffer alone;
// unlike parameter values, these texts are not cut.
TEST_F(ExportsTest, TextsGoIntoTheBufferOnlyWhenTheyFit) {
    char buffer[32];
    char* text = buffer;
    const std::string date = "29.02.2004 10:05";
    std::strcpy(buffer, "unchanged");
    EXPECT_EQ(vqCfgCreateVQ4DateString("53307", "2565", &text, int(date.size())), -3);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(vqCfgCreateVQ4DateString("53307", "2565", &text, int(date.size()) + 1), 0);
    EXPECT_EQ(buffer, date);
    // 17 has bits 0 and 4 set, which are couples 1 and 3. In 21 bit 2 is set as well, but it is
    // the start bit passed in and is left out of the list.
    EXPECT_EQ(vqCfgCreateVQ4SwitchDefString("17", &text, 32), 0);
    EXPECT_STREQ(buffer, "1, 3");
    EXPECT_EQ(vqCfgCreateVQ4SwitchStartString("4", 2, &text, 32), 0);
    EXPECT_STREQ(buffer, "start_label");
    EXPECT_EQ(vqCfgCreateVQ4SwitchToString("21", 2, &text, 32), 0);
    EXPECT_STREQ(buffer, "switch_label: 1, 3");
    // The pointer to the buffer is valid here but the buffer is null, which gives -1 rather than
    // the -3 of a short buffer.
    char* none = nullptr;
    EXPECT_EQ(vqCfgCreateVQ4SwitchDefString("17", &none, 32), -1);
}

TEST_F(ExportsTest, ToleranceZoneOfAFieldIsCutToTheBuffer) {
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    // No zone known for the distance: shown as 0.
    EXPECT_EQ(vqCfgGetSFToleranceZone(0, buffer, 16, 0), 1);
    EXPECT_STREQ(buffer, "0 mm");
    std::memset(buffer, 'x', sizeof buffer);
    // With 3 bytes "0 mm" becomes "0 " and a terminator, and the fourth byte keeps its 'x', so
    // nothing is written past the given size.
    EXPECT_EQ(vqCfgGetSFToleranceZone(1, buffer, 3, 0), 1);
    EXPECT_EQ(std::string(buffer, 3), std::string("0 \0", 3));
    EXPECT_EQ(buffer[3], 'x');
    // Fields run from 0 to 13, so 14 is the first number without one.
    EXPECT_EQ(vqCfgGetSFToleranceZone(14, buffer, 16, 0), -1);
}

// Field n belongs to couple n / 2, counted from 0; even numbers are PSF and odd ones OSF. Field 13
// thus gives "SF#6.OSF" and field 4 "SF#2.PSF". With 0 as the second argument the couple number is
// left out of the name.
TEST_F(ExportsTest, FieldNamesAndCouples) {
    EXPECT_STREQ(vqCalcSFName(13, 1, ".NAME"), "SF#6.OSF.NAME");
    EXPECT_STREQ(vqCalcSFName(13, 0, ""), "SF.OSF");
    const char* name = vqCalcSFName(4, 1, ".DATE");
    EXPECT_STREQ(name, "SF#2.PSF.DATE");
    // A failure never hands out the previous field's name.
    EXPECT_STREQ(vqCalcSFName(14, 1, ".NAME"), "");
    EXPECT_STREQ(vqCalcSFName(-1, 1, ".NAME"), "");
    EXPECT_EQ(vqCalcSFNumber(13), 6);
    EXPECT_EQ(vqCalcSFNumber(14), 0);
}

// Return on the question before the standard configuration takes No: the scanner keeps its
// configuration and nothing is sent.
TEST_F(ExportsTest, ReturnOnTheStandardConfigurationQuestionKeepsTheScannersConfiguration) {
    // No answer is queued, so the question is settled by its default button. The result 1 tells
    // that the operator declined, which is neither success nor an error.
    EXPECT_EQ(vqCfgSetVQ4StandardConfig(), 1);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].text, "ask-set-standard-config");
    EXPECT_EQ(SystemDialogs::DefaultAnswer(Boxes()[0]), SystemDialogs::Answer::No);
}

// vqCfgValid answers 1 for a valid configuration without asking. Otherwise it asks whether to load
// one and gives 2 for Yes and 0 for No.
TEST_F(ExportsTest, StatesAndTheNotSavedQuestion) {
    EXPECT_EQ(vqCfgIsDataValid(), 0);
    dialogs->QueueAnswer(SystemDialogs::Answer::Yes);
    EXPECT_EQ(vqCfgValid(), 2);
    dialogs->QueueAnswer(SystemDialogs::Answer::No);
    EXPECT_EQ(vqCfgValid(), 0);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].text, "MSG_QUESTION_LOAD_VALID_CFG_DATA");
    EXPECT_EQ(Boxes()[0].buttons, SystemDialogs::Buttons::YesNo);

    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    EXPECT_EQ(vqCfgValid(), 1);
    // Still the two boxes from before, so a valid configuration raises no question.
    EXPECT_EQ(Boxes().size(), 2u);

    // The vote against the not-saved question holds only until the next change: setting a
    // parameter takes it back, so new edits are asked about again.
    vqCfgSetVoteOutNotSavedDialog();
    EXPECT_EQ(vqCfgGetVoteOutNotSavedDialog(), 1);
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "3", 0), 1);
    EXPECT_EQ(vqCfgGetVoteOutNotSavedDialog(), 0);
    EXPECT_EQ(vqCfgIsNSKDataNotStored(), 1);  // from a file: everything waits

    // Loading from a file counts as a change against the scanner, so the mark is set until it is
    // reset explicitly. A null result pointer gives -1.
    unsigned char changed = 0;
    EXPECT_EQ(vqCfgHasConfigChangedVsDevice(&changed), 0);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(vqCfgResetConfigChangedVsDevice(), 0);
    EXPECT_EQ(vqCfgHasConfigChangedVsDevice(&changed), 0);
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(vqCfgHasConfigChangedVsDevice(nullptr), -1);

    EXPECT_EQ(vqCfgSetDataInValid(), 0);
    EXPECT_EQ(vqCfgIsDataValid(), 0);
}

// The old configuration is the one held before the edit: the value returns from "3" to "0", and
// the configuration equals its file again.
TEST_F(ExportsTest, OldConfigurationComesBack) {
    ASSERT_EQ(LoadImage(PlausibleImage()), 0);
    ASSERT_EQ(vqCfgSetParameter("NSK-DATA.OUTPUT_START", "3", 0), 1);
    EXPECT_EQ(vqCfgLoadOldConfigData(), 0);
    EXPECT_EQ(Get("NSK-DATA.OUTPUT_START"), "0");
    unsigned char changed = 1;
    vqCfgHasConfigChangedVsFile(&changed);
    EXPECT_EQ(changed, 0);
}

// The module holds at most one teach-in. A second start and a stop without a start both give -3.
TEST_F(ExportsTest, TeachInOfTheModuleIsHeldOnce) {
    EXPECT_EQ(vqCfgTeachInStop(), -3);
    ASSERT_EQ(vqCfgTeachInStart(5), 0);
    EXPECT_EQ(vqCfgTeachInStart(5), -3);
    // Without the measurement processing the teach-in cannot run and ends as failed.
    EXPECT_EQ(vqCfgTeachInStop(), -4);
    // The failed stop has released the teach-in all the same, so stopping again finds none and
    // answers -3.
    EXPECT_EQ(vqCfgTeachInRunning(), 0);
    EXPECT_EQ(vqCfgTeachInStop(), -3);
}

}  // namespace
