// The manager's data sets and flags, parameter access by authority level, field names and
// couple numbers, the echo data, contours of the fields and the address ranges a store writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cfg_test_util.h"
#include "contour/con_vq4_areas.h"

using namespace cfgtest;
using ::testing::HasSubstr;

namespace {

// Runs each test on a manager over the shipped layout. The tests address the data sets by number:
// 0 is the actual set, 1 the temporary one, 2 the standard one, 3 the old one, and 4 reads the
// echo.
class ShippedLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Set 2 is left out of the fill, so the manager has no standard data; several tests depend
        // on that. The filled sets start with equal bytes, so a later difference between them
        // comes from the test itself.
        manager = std::make_unique<TestManager>(ShippedLayout(), nullptr, 3);
        for (uint8_t id : {0, 1, 3, 4}) manager->Fill(id, PlausibleImage());
    }
    const VqCfgConfigLayout::Parameter* Find(const std::string& name) {
        const auto* p = manager->GetLayout().FindParameter(name);
        EXPECT_NE(p, nullptr) << name;
        return p;
    }

    // Declared before the manager, so it is built first and destroyed last; the authority level
    // and the status stay available for the manager's whole life.
    World world;
    std::unique_ptr<TestManager> manager;
};

TEST_F(ShippedLayoutTest, TheVq4ManagerHasFourImagesAndIsTheOnlyManager) {
    EXPECT_FALSE(manager->HasStandardSet());
    for (int16_t flag : std::vector<int16_t>(manager->GetFieldConfirmFlags(),
                                             manager->GetFieldConfirmFlags() + 14))
        EXPECT_EQ(flag, 0);
    EXPECT_EQ(MscSingleInstance<VqCfgConfigManager>::InstancePtr.load(), manager.get());
    // The refused second construction must leave the registered pointer alone, which is why the
    // pointer is compared again afterwards.
    EXPECT_THROW(TestManager(ShippedLayout(), nullptr, 3),
                 MscSingleInstanceExceptions::EX_InstanceExists);
    EXPECT_EQ(MscSingleInstance<VqCfgConfigManager>::InstancePtr.load(), manager.get());
}

TEST_F(ShippedLayoutTest, FieldNamesAndCouples) {
    // Two fields form a couple: the number divided by two gives the couple, an even number is the
    // PSF and an odd one the OSF. So 13 gives couple 6 and OSF. The flag decides whether the
    // couple number appears in the name.
    EXPECT_EQ(manager->CalcSFName(0, true), "SF#0.PSF");
    EXPECT_EQ(manager->CalcSFName(13, true), "SF#6.OSF");
    EXPECT_EQ(manager->CalcSFName(13, false), "SF.OSF");
    EXPECT_EQ(manager->FormatSFName(4, true), "SF#2.PSF");
    EXPECT_EQ(manager->CalcSFNumber(13), 6);
    EXPECT_EQ(manager->CalcSFNumber(4), 2);
    // Fields run from 0 to 13, so 14 is the first number refused. WriteFieldName below treats the
    // same number differently: it writes a fixed text instead of throwing.
    EXPECT_THROW(manager->CalcSFName(14, true), std::runtime_error);
    EXPECT_THROW(manager->CalcSFNumber(14), std::runtime_error);

    std::ostringstream name;
    manager->WriteFieldName(3, name, 0);
    EXPECT_EQ(name.str(), "FIELD 3");
    std::ostringstream unknown;
    manager->WriteFieldName(14, unknown, 0);
    EXPECT_EQ(unknown.str(), "<unknown sf given>");
}

TEST_F(ShippedLayoutTest, FullNamesAreFoundInAnyCase) {
    const auto* p = manager->FindParameterByFullName("sk-data.application");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetFullName(), "SK-DATA.APPLICATION");
    // The result is the very parameter object of the layout, not a copy, so its change marks are
    // shared with whoever else looks it up.
    EXPECT_EQ(manager->FindParameterByFullName("sf#3.osf.name"), Find("SF#3.OSF.NAME"));
    EXPECT_EQ(manager->FindParameterByFullName("SF.PSF"), nullptr);
}

TEST_F(ShippedLayoutTest, EchoDataIsReadFromTheEchoNotFromTheImage) {
    Bytes echo = PlausibleImage(3000);
    // The word at 0x200 is what SK-DATA.APPLICATION reads. The echo gets 2 there and a radius of
    // 3000, against 1 and 2000 in the filled images, so each result below shows its source.
    PutWord(echo, 0x200, 2);
    // The echo is attached to set 0 but read through id 4. Set 4 was filled with the ordinary
    // image in SetUp, so an answer of 2 can only come from the echo.
    manager->Set(0).SetupEcho(false, echo.data(), true, true);

    std::string text;
    ASSERT_TRUE(manager->GetParameter("sk-data.application", text, 4));
    EXPECT_EQ(text, "2");
    ASSERT_TRUE(manager->GetParameter("sk-data.application", text, 0));
    EXPECT_EQ(text, "1");

    ConVQ4ConfigArea fromEcho(1);
    ConVQ4ConfigArea fromImage(1);
    EXPECT_TRUE(manager->GetContour(0, fromEcho, VqCfgVq4ConfigManager::EchoDataId()));
    EXPECT_TRUE(manager->GetContour(0, fromImage, 0));
    EXPECT_DOUBLE_EQ(fromEcho.GetMaxRadius(), 3000.0);
    EXPECT_DOUBLE_EQ(fromImage.GetMaxRadius(), 2000.0);

    // Set 2 was never supplied, so asking for its contour throws rather than returning false. The
    // catch block is there to check the message as well as the type.
    try {
        manager->GetContour(0, fromImage, 2);
        FAIL() << "no exception";
    } catch (const VqCfgConfigManager::EX_InvalidParameterGetting& ex) {
        EXPECT_THAT(ex.GetMessage(), HasSubstr("standard config-data not given."));
    }
}

TEST_F(ShippedLayoutTest, AContourWrittenIntoAFieldMarksItsOutline) {
    ConVQ4ConfigArea area(1);
    ASSERT_TRUE(manager->GetContour(2, area, 0));
    area.MakeCircleContour(1500, 1500);
    // Set beforehand so that the check below can show that writing a contour into the actual set
    // lifts the suppression again.
    manager->SetQuestionSuppressed();
    // The name prefix and the field number must mean the same field: field 2 is the PSF of couple
    // 1, because 2 / 2 = 1 with no remainder.
    ASSERT_TRUE(manager->SetContour("sf#1.psf", 2, area, 0));

    EXPECT_TRUE(Find("SF#1.PSF.OUTLINE")->IsChangedVsDevice());
    EXPECT_TRUE(Find("SF#1.PSF.OUTLINE")->IsChangedVsFile());
    EXPECT_TRUE(manager->IsNotInDevice());
    EXPECT_TRUE(manager->IsNotInFile());
    EXPECT_FALSE(manager->IsQuestionSuppressed());
    EXPECT_TRUE(world.status.IsSFAreaChanged(2));
    ConVQ4ConfigArea back(1);
    manager->GetContour(2, back, 0);
    // Compared with a tolerance of 1, because the radius is read back from the stored contour and
    // need not return exactly.
    EXPECT_NEAR(back.GetMaxRadius(), 1500.0, 1.0);

    // A write to set 1 sets the temporary mark of the outline. Set 3, tried next, is not a valid
    // target for a contour, and a prefix the layout does not know throws a different exception.
    ASSERT_TRUE(manager->SetContour("sf#1.psf", 2, area, 1));
    EXPECT_TRUE(Find("SF#1.PSF.OUTLINE")->IsChangedInTemporary());
    try {
        manager->SetContour("sf#1.psf", 2, area, 3);
        FAIL() << "no exception";
    } catch (const VqCfgConfigManager::EX_InvalidParameterSetting& ex) {
        EXPECT_THAT(ex.GetMessage(), HasSubstr("Wrong config-data-id."));
    }
    EXPECT_THROW(manager->SetContour("sf#9.psf", 2, area, 0), VqCfgConfigData::EX_NoDataCreated);
}

// Ok of a dialog after the level fell: a value changed in the temporary set is taken only when
// the level in force reaches its change level (a field's contour: its outline's); the others
// keep their actual value and no mark of a change.
TEST_F(ShippedLayoutTest, AcceptingTheTemporarySetTakesOnlyWhatTheLevelStillAllows) {
    const std::string name = "NSK-DATA.NAME";         // change level 2
    const std::string delay = "SK-DATA.PSF_WA_TIME";  // change level 3
    const std::string outline = "SF#1.PSF.OUTLINE";   // change level 3
    struct Case {
        uint16_t level;
        std::vector<std::string> refused;
    };
    // Level 2 still reaches the name's change level of 2 but not the 3 of the other two, so
    // exactly those are refused. The lists are compared in order, so they must follow the order in
    // which AcceptTemporaryData returns the parameters.
    const Case cases[] = {
        {3, {}},
        {2, {delay, outline}},
        {0, {name, delay, outline}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        // All cases share one manager, so each restores the level, the actual image and the change
        // marks first. Level 3 is needed for the writes into the temporary set, which are
        // themselves checked against the level.
        world.control.SetCurrentLevel(3);
        manager->Fill(0, PlausibleImage());
        manager->ResetChangedVsDevice();
        manager->ResetChangedVsFile();
        manager->PrepareTemporaryData();
        ASSERT_TRUE(manager->SetParameter(name, "HALL 3", 1));
        ASSERT_TRUE(manager->SetParameter(delay, "7", 1));
        ConVQ4ConfigArea circle(1);
        circle.MakeCircleContour(1000, 1000);
        ASSERT_TRUE(manager->SetContour("sf#1.psf", 2, circle, 1));
        // Lowered only after the writes have succeeded, so a refusal can come only from the check
        // made while accepting.
        world.control.SetCurrentLevel(c.level);

        std::vector<std::string> refused;
        for (const auto* p : manager->AcceptTemporaryData()) refused.push_back(p->GetFullName());
        EXPECT_EQ(refused, c.refused);
        auto taken = [&](const std::string& n) {
            return std::find(c.refused.begin(), c.refused.end(), n) == c.refused.end();
        };
        std::string text;
        manager->GetParameter(name, text, 0);
        // The text holds the zero bytes that follow a short name. HALL 3 has six characters, so
        // two zeros complete the eight compared; the explicit length keeps the string constructor
        // from stopping at the first zero.
        EXPECT_EQ(text.substr(0, 8), taken(name) ? std::string("HALL 3\0\0", 8) : "VQ4 TEST");
        manager->GetParameter(delay, text, 0);
        EXPECT_EQ(text, taken(delay) ? "7" : "0");
        ConVQ4ConfigArea field(1);
        ASSERT_TRUE(manager->GetContour(2, field, 0));
        EXPECT_DOUBLE_EQ(field.GetMaxRadius(), taken(outline) ? 1000.0 : 2000.0);
        for (const std::string& n : {name, delay, outline}) {
            EXPECT_EQ(Find(n)->IsChangedVsDevice(), taken(n)) << n;
            // A refused parameter must lose its temporary mark as well, so it no longer counts as
            // a pending change.
            if (!taken(n)) {
                EXPECT_FALSE(Find(n)->IsChangedInTemporary()) << n;
            }
        }
    }
}

// The flags of the data-set operations, as the operator program reads them.
TEST_F(ShippedLayoutTest, DataSetOperationsMoveDataAndFlags) {
    // Fetched once and queried throughout: the marks belong to the layout's parameter, so this
    // pointer shows their state after each operation.
    const auto* starting = Find("SK-DATA.STARTING_TYPE");
    ASSERT_TRUE(manager->SetParameter("SK-DATA.STARTING_TYPE", "1", 1));
    manager->BeginTemporary();
    EXPECT_FALSE(starting->IsChangedInTemporary());

    // Written again because BeginTemporary dropped the mark of the first write. Accepting then
    // carries the value into set 0 and marks it as differing from both the device and the file.
    ASSERT_TRUE(manager->SetParameter("SK-DATA.STARTING_TYPE", "1", 1));
    manager->AcceptTemporary();
    std::string text;
    manager->GetParameter("SK-DATA.STARTING_TYPE", text, 0);
    EXPECT_EQ(text, "1");
    EXPECT_TRUE(starting->IsChangedVsDevice());
    EXPECT_TRUE(starting->IsChangedVsFile());

    // Set 3 still holds the 0 from SetUp, so the temporary value returns from 1 to 0 and carries
    // no mark.
    manager->TemporaryFromOld();
    manager->GetParameter("SK-DATA.STARTING_TYPE", text, 1);
    EXPECT_EQ(text, "0");
    EXPECT_FALSE(starting->IsChangedInTemporary());

    // Not in sync (as after a file): the old data count as taken from the file.
    manager->RestoreOldData();
    manager->GetParameter("SK-DATA.STARTING_TYPE", text, 0);
    EXPECT_EQ(text, "0");
    EXPECT_FALSE(manager->HasChangedVsDevice());
    EXPECT_FALSE(manager->HasChangedVsFile());
    EXPECT_TRUE(manager->IsDataFromFile());
    EXPECT_TRUE(manager->IsNotInDevice());
    EXPECT_FALSE(manager->IsNotInFile());
    EXPECT_EQ(world.status.GetConfigSource(), 2);

    // The same restore now counts the data as the device's: the two not-in flags swap and the
    // reported source changes from 2 to 1.
    manager->SetInSync(true);
    manager->RestoreOldData();
    EXPECT_FALSE(manager->IsDataFromFile());
    EXPECT_FALSE(manager->IsNotInDevice());
    EXPECT_TRUE(manager->IsNotInFile());
    EXPECT_EQ(world.status.GetConfigSource(), 1);

    ASSERT_TRUE(manager->SetParameter("SK-DATA.STARTING_TYPE", "1", 0));
    // Copies the actual set into set 3 and clears the mark against the device, while the mark
    // against the file stays from the write just before.
    manager->ActualToOld();
    manager->GetParameter("SK-DATA.STARTING_TYPE", text, 3);
    EXPECT_EQ(text, "1");
    EXPECT_FALSE(starting->IsChangedVsDevice());
    EXPECT_TRUE(starting->IsChangedVsFile());

    // Without a standard set nothing happens.
    manager->LoadStandardData();
    manager->GetParameter("SK-DATA.STARTING_TYPE", text, 0);
    EXPECT_EQ(text, "1");
}

// Which bytes a store writes, and whether the scanner echoes them for confirmation.
TEST_F(ShippedLayoutTest, ChangedRangesFollowThePartsOfTheImage) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> changes;
        uint32_t first, last;
        uint8_t confirm;
        bool sk, nsk;
    };
    // Both ends are inclusive. NSK data lie in 0..511 and SK data in 512..1023; changing both
    // joins them into 0..1023. A changed field forces the whole image, 0..16383, without
    // confirmation, even if SK data changed too. With no change the first block is still written.
    const Case cases[] = {
        {{}, 0, 511, 0, false, false},
        {{{"NSK-DATA.OUTPUT_START", "5"}}, 0, 511, 0, false, true},
        {{{"SK-DATA.STARTING_TYPE", "1"}}, 512, 1023, 1, true, false},
        {{{"SK-DATA.STARTING_TYPE", "1"}, {"NSK-DATA.OUTPUT_START", "5"}}, 0, 1023, 1, true, true},
        {{{"SF#3.OSF.NAME", "X"}}, 0, 16383, 0, false, false},
        {{{"SF#3.OSF.NAME", "X"}, {"SK-DATA.STARTING_TYPE", "1"}}, 0, 16383, 0, true, false},
    };
    for (const auto& c : cases) {
        // Only the marks are reset; the values of earlier cases stay in the image. In the fourth
        // case both parameters already hold the values written, so a write must mark a parameter
        // even when its value stays the same.
        manager->ResetChangedVsDevice();
        for (const auto& [name, value] : c.changes) manager->SetParameter(name, value, 0);
        const auto ranges = manager->GetChangedRanges();
        ASSERT_EQ(ranges.size(), 1u);
        EXPECT_EQ(ranges[0].first, c.first);
        EXPECT_EQ(ranges[0].last, c.last);
        EXPECT_EQ(ranges[0].confirm, c.confirm) << c.first << ".." << c.last;
        EXPECT_EQ(manager->IsSKDataNotStored(), c.sk) << c.first << ".." << c.last;
        EXPECT_EQ(manager->IsNSKDataNotStored(), c.nsk) << c.first << ".." << c.last;
    }
    // Still relies on the marks left by the last case, where the field name makes the range cover
    // the whole image.
    EXPECT_TRUE(manager->IsWholeImageRange(manager->GetChangedRanges()));
    EXPECT_FALSE(VqCfgConfigManager::NeedsConfirmation(manager->GetChangedRanges()));

    // A configuration from a file is written whole and counts as not stored everywhere.
    manager->ResetChangedVsDevice();
    // No parameter is marked here, so the flag alone widens the range from 0..511 to the whole
    // image.
    manager->SetFromFileFlag(true);
    const auto ranges = manager->GetChangedRanges();
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].last, 16383u);
    EXPECT_TRUE(manager->IsSKDataNotStored());
    EXPECT_TRUE(manager->IsNSKDataNotStored());

    // Without data sets there is nothing to store, and even a range of 0..16383 is no longer taken
    // for the whole image.
    manager->ReleaseDataSets();
    EXPECT_TRUE(manager->GetChangedRanges().empty());
    EXPECT_FALSE(manager->IsSKDataNotStored());
    EXPECT_FALSE(manager->IsWholeImageRange({{0, 16383, 0}}));
}

// A layout without fields gives neutral answers for valid numbers, but the upper limit of 13 does
// not depend on the layout: 14 still throws.
TEST(LayoutWithoutFieldsTest, FieldNamesAreEmptyAndCouplesZero) {
    TestManager manager(LayoutOf("\"A\" \"WORD\" 0\n"), nullptr, 3);
    EXPECT_EQ(manager.CalcSFName(5, true), "");
    EXPECT_EQ(manager.CalcSFNumber(5), 0);
    EXPECT_THROW(manager.CalcSFName(14, false), std::runtime_error);
}

// --- parameter access ---

class AccessTest : public ::testing::Test {
  protected:
    // In the layout text R is the read level and C the change level, an asterisk makes a parameter
    // read-only and a minus hides it. B can be changed at a lower level than it can be read. No
    // World is created here, so each test chooses the level or goes without authority.
    AccessTest()
        : manager(LayoutOf("R2 C3 \"A\" \"WORD\" 0\n"
                           "R3 C1 \"B\" \"WORD\" 2\n"
                           "* R0 C0 \"C\" \"WORD\" 4\n"
                           "- \"H\" \"WORD\" 6\n"),
                  nullptr, 3) {}
    const VqCfgConfigLayout::Parameter* P(const char* name) {
        return manager.GetLayout().FindParameter(name);
    }
    TestManager manager;
};

TEST_F(AccessTest, AccessFollowsReadAndChangeLevels) {
    struct Case {
        uint16_t level;
        const char* name;
        int access;
    };
    // Access is 0 for none, 1 for reading and 2 for changing. At level 2, A reaches its read level
    // 2 but not its change level 3, which gives 1.
    const Case cases[] = {
        {2, "A", 1},
        {3, "A", 2},
        {1, "A", 0},
        // A change level reached gives change access even without the read level.
        {2, "B", 2},
        {0, "B", 0},
        {6, "C", 1},  // read-only: never change access
    };
    for (const auto& c : cases) {
        // Lives for one pass of the loop, so the next case can set up its own level.
        World world(c.level);
        EXPECT_EQ(manager.GetParameterAccess(P(c.name)), c.access) << c.name << " at " << c.level;
    }
    World world(6);
    EXPECT_EQ(manager.GetParameterAccess(nullptr), 0);
    EXPECT_TRUE(manager.IsParameterReadOnly(P("C")));
    EXPECT_FALSE(manager.IsParameterReadOnly(P("A")));
    // H stays hidden even at level 6, so its invisibility comes from the layout and not from the
    // level.
    EXPECT_FALSE(manager.IsParameterVisible(P("H")));
    EXPECT_TRUE(manager.IsParameterVisible(P("A")));
}

TEST_F(AccessTest, AWriteAsksTheAccessOfTheLevelInForceAndARefusedOneChangesNothing) {
    // Zeroed sets make the 7 read back proof of a real write.
    for (uint8_t id : {0, 1}) manager.Fill(id, Bytes(kImageSize, 0));
    struct Case {
        uint16_t level;
        const char* name;
        uint8_t set;
        bool allowed;
    };
    const Case cases[] = {
        {2, "A", 1, false},  // readable, not changeable
        {2, "A", 0, false},  // the actual set is guarded the same way
        {0, "B", 1, false},  // neither readable nor changeable
        {6, "C", 1, false},  // read-only at every level
        {3, "A", 1, true},   // the change level reached
        {1, "B", 0, true},   // the change level without the read level
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.name << " in set " << int(c.set) << " at level " << c.level);
        World world(c.level);
        const VqCfgConfigLayout::Parameter* p = P(c.name);
        ASSERT_NE(p, nullptr);
        // The marks outlast a case because they sit in the shared layout. Without clearing them, a
        // mark from an earlier write could be blamed on a refused one.
        p->ClearChangedInTemporary();
        p->ClearChangedVsDevice();
        p->ClearChangedVsFile();
        const Bytes before = manager.Bytes_(c.set);
        // Remembered rather than assumed false, since the check is that a refusal leaves the flag
        // as it was.
        const bool notInDevice = manager.IsNotInDevice();
        if (c.allowed) {
            EXPECT_TRUE(manager.SetParameter(c.name, "7", c.set));
            std::string value;
            // For B at level 1 this also shows that change access is enough to read the value,
            // although its read level is 3.
            ASSERT_TRUE(manager.GetParameter(c.name, value, c.set));
            EXPECT_EQ(value, "7");
            continue;
        }
        try {
            manager.SetParameter(c.name, "7", c.set);
            // Records the failure without leaving the test, so the checks below and the remaining
            // cases still run.
            ADD_FAILURE() << "written without the right";
        } catch (const VqCfgConfigManager::EX_NoRightToChange& ex) {
            EXPECT_EQ(ex.GetParameterName(), c.name);
            EXPECT_THAT(ex.GetMessage(), HasSubstr("No right to change parameter"));
        }
        // Compares the whole set, so a refused write that touched a neighbouring parameter would
        // show up too.
        EXPECT_EQ(manager.Bytes_(c.set), before);
        EXPECT_FALSE(p->IsChangedInTemporary());
        EXPECT_FALSE(p->IsChangedVsDevice());
        EXPECT_EQ(manager.IsNotInDevice(), notInDevice);
    }
    // Without an authority module nobody holds a right.
    EXPECT_THROW(manager.SetParameter("B", "7", 1), VqCfgConfigManager::EX_NoRightToChange);
}

TEST_F(AccessTest, WithoutAuthorityNothingIsReadableOrChangeable) {
    // With no World alive, A and B lose the access they have at sufficient levels in the tests
    // above: no right counts as level too low, not as unrestricted.
    EXPECT_EQ(manager.GetParameterAccess(P("B")), 0);
    EXPECT_TRUE(manager.IsParameterReadOnly(P("A")));
    EXPECT_FALSE(manager.IsParameterVisible(P("A")));
}

}  // namespace
