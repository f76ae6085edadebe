// The shipped configuration layout: it parses, fits the memory map of the image and holds
// every parameter name the program asks for, with the shapes the program expects.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/vq_cfg_config_layout.h"
#include "config/vq_cfg_vq4_config_data.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_number_text.h"
#include "foundation/msc_save_stream.h"

namespace {

using Layout = VqCfgConfigLayout;
using Parameter = VqCfgConfigLayout::Parameter;
using Map = VqCfgVQ4ConfigData::MemoryLayout;

// Falls back to the current directory when VQ4_SOURCE_DIR is not set, because building a
// std::string from a null pointer is undefined.
std::string SourceLayoutPath() {
    const char* src = std::getenv("VQ4_SOURCE_DIR");
    return std::string(src ? src : ".") + "/config_files/vq4cfglayout.cfg";
}

// The layout is parsed once per test suite and shared through the static layout_, so tests may
// read it but must not change it. A fixture derived from this one uses the same layout_; it is
// filled again when that suite starts and released when it ends.
class ShippedLayoutTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Binary mode hands the parser the bytes as they stand in the file, without line-end
        // translation on any platform.
        std::ifstream in(SourceLayoutPath(), std::ios::binary);
        ASSERT_TRUE(in.is_open()) << SourceLayoutPath();
        layout_ = std::make_unique<Layout>(in);
    }
    static void TearDownTestSuite() { layout_.reset(); }

    // The parameter belongs to layout_, so the pointer must not be deleted or kept beyond the
    // suite. An unknown name gives null, which the tests below use for both positive and negative
    // checks.
    static const Parameter* Find(const std::string& name) { return layout_->FindParameter(name); }

    // Collects the walk into a list, parents before their members. The pointers stay owned by
    // layout_.
    static std::vector<const Parameter*> All() {
        std::vector<const Parameter*> all;
        Layout::SerialIterator it(*layout_);
        while (it.HasMore()) {
            // The iterator still reports more after the last parameter and then yields one null,
            // so the result has to be checked before it is stored.
            if (const Parameter* p = it.Next()) all.push_back(p);
        }
        return all;
    }

    static inline std::unique_ptr<Layout> layout_;
};

// Every name the program looks up in the layout, by whatever part of it.
const char* const kNamesInUse[] = {
    "nsk-data",
    "nsk-data.name",
    "nsk-data.description",
    "nsk-data.output_start",
    "nsk-data.output_stop",
    "nsk-data.output_resolution",
    "nsk-data.baudrate",
    "nsk-data.alarm_signaling",
    "nsk-data.output_motion",
    "nsk-data.output_motion_2",
    "nsk-data.output_motion_3",
    "sk-data",
    "sk-data.application",
    "sk-data.version",
    "sk-data.date",
    "sk-data.time",
    "sk-data.resolution",
    "sk-data.starting_type",
    "sk-data.psf_wa_time",
    "sk-data.psf_min_violations",
    "sk-data.osf_min_violations",
    "sk-data.dust_enable",
    "sk-data.dust_enable.on",
    "sk-data.dust_vq4_fts_speed",
    "sk-data.dust_rod_object_size",
    "sk-data.dust_rod_object_speed",
    "sk-data.measure_start",
    "sk-data.measure_stop",
    "SK-DATA.DUMMY_MIN_VIOLATIONS",
    "SK-DATA.DUMMY_SWITCH_DEF",
    "SK-DATA.DUMMY_START_DEF",
    "sk-data.m",
    "sk-data.m.ftsgeo_left",
    "sk-data.m.ftsgeo_right",
    "sk-data.m.ftsgeo_addition",
    "sk-data.m.ftsgeo_instpos",
    "sk-data.m.osf_lead_time",
    "sk-data.m.fts_response_time",
    "sk-data.m.fts_brakewear_add",
    "sk-data.m.fts_brakedist_add",
    "sk-data.m.sf7_stop_monitoring",
    "sk-data.m.sf8_creeping_drive",
};

// The names are asked for in lower and upper case alike, since the lookup ignores case. A failure
// prints the name that did not resolve.
TEST_F(ShippedLayoutTest, EveryNameInUseResolves) {
    for (const char* name : kNamesInUse) EXPECT_NE(Find(name), nullptr) << name;
    // Speeds and braking distances are numbered from 1 to 6 here; entries 7 and 8 are the two
    // switches already listed in kNamesInUse.
    for (int k = 1; k <= 6; ++k) {
        EXPECT_NE(Find("sk-data.m.speed_sf" + std::to_string(k)), nullptr) << k;
        EXPECT_NE(Find("sk-data.m.brakedist_sf" + std::to_string(k)), nullptr) << k;
    }
    // Array indices count from 0, so the seven couples are sf#0 to sf#6. With two fields and six
    // members each this makes 84 lookups, for example sf#3.osf.switch_definition.
    for (int k = 0; k < 7; ++k) {
        for (const char* field : {"psf", "osf"}) {
            const std::string base = "sf#" + std::to_string(k) + "." + field;
            for (const char* member : {".outline", ".name", ".date", ".time", ".switch_definition",
                                       ".min_object_width"}) {
                EXPECT_NE(Find(base + member), nullptr) << base + member;
            }
        }
    }
}

// CountElements takes one element and answers for the whole array it belongs to. The failing
// lookup of SF#7 confirms that index 6 is the last one.
TEST_F(ShippedLayoutTest, FieldCouplesAreSevenElementsOfPsfAndOsf) {
    const Parameter* sf0 = Find("SF#0");
    ASSERT_TRUE(sf0);
    EXPECT_EQ(sf0->GetType(), Layout::STRUCTURE);
    EXPECT_EQ(layout_->CountElements(sf0), 7);
    EXPECT_EQ(Find("SF#7"), nullptr);
    // The size is asserted before the members are indexed, so a shorter list ends the test instead
    // of reading past its end.
    ASSERT_EQ(sf0->GetMembers().size(), 2u);
    EXPECT_EQ(sf0->GetMembers()[0]->GetName(), "PSF");
    EXPECT_EQ(sf0->GetMembers()[1]->GetName(), "OSF");
    // The first OUTLINE in walk order belongs to the PSF of couple 0.
    for (const Parameter* p : All()) {
        // Stops at the first match, because the later OUTLINE entries belong to the other fields
        // and have different full names.
        if (p->GetName() == "OUTLINE") {
            EXPECT_EQ(p->GetFullName(), "SF#0.PSF.OUTLINE");
            break;
        }
    }
}

// Fields are numbered through both kinds alternately: even numbers are the PSF and odd numbers the
// OSF of couple n / 2. Number 5 is therefore SF#2.OSF, and its block starts at 1024 + 5 * 1096 =
// 6504.
TEST_F(ShippedLayoutTest, FieldMembersLieInTheirOwnBlockAtTheStampOffsets) {
    for (uint32_t n = 0; n < Map::kFieldCount; ++n) {
        const std::string base = "SF#" + std::to_string(n / 2) + (n % 2 == 0 ? ".PSF" : ".OSF");
        const uint32_t block = Map::kFieldAreaStart + Map::kFieldBlockSize * n;
        const Parameter* outline = Find(base + ".OUTLINE");
        ASSERT_TRUE(outline) << base;
        EXPECT_EQ(outline->GetAddress(), block) << base;
        // The outline takes two counted elements for every distance.
        EXPECT_EQ(outline->GetCount(), 2 * Map::kDistanceCount);
        // Outlines are kept out of the display, the report and the echo by three separate options,
        // so each one is checked by itself.
        EXPECT_FALSE(outline->IsShown());
        EXPECT_TRUE(outline->IsExcludedFromReport());
        EXPECT_TRUE(outline->IsExcludedFromEcho());
        EXPECT_EQ(Find(base + ".DATE")->GetAddress(), block + Map::kFieldDateOffset) << base;
        EXPECT_EQ(Find(base + ".TIME")->GetAddress(), block + Map::kFieldTimeOffset) << base;
        // Covers the members not named above as well. The end address is one past the last byte,
        // so a member may end exactly where the next block begins, hence the less-or-equal.
        for (const Parameter* m : Find(base)->GetMembers()) {
            EXPECT_GE(m->GetAddress(), block) << m->GetFullName();
            EXPECT_LE(Layout::GetEndAddress(*m), block + Map::kFieldBlockSize) << m->GetFullName();
        }
    }
}

TEST_F(ShippedLayoutTest, ValuesAvoidTheBytesTheImageReservesForItself) {
    // Bytes only the image itself writes: reserved words, block numbers and the CRC. The
    // configuration stamps belong to SK-DATA.DATE and SK-DATA.TIME alone.
    std::set<uint32_t> reserved = {534, 535, 536, 537, 16382, 16383};
    // Adds the place of the block number in every field block: 1024 + 1066 = 2090 for block 0,
    // 3186 for block 1 and so on in steps of 1096.
    for (uint32_t n = 0; n < Map::kFieldCount; ++n) {
        reserved.insert(Map::kFieldAreaStart + Map::kFieldBlockSize * n + Map::kFieldNumberOffset);
    }
    // Maps each byte address to the parameter that claimed it first, which lets an overlap be
    // reported with both names.
    std::map<uint32_t, std::string> owner;
    for (const Parameter* p : All()) {
        const uint32_t type = p->GetType();
        // These two have no storage of their own. A structure stands for its members, and a
        // selection item repeats the address of its selection while its count holds the item's
        // value.
        if (type == Layout::STRUCTURE || type == Layout::SELECTION_ITEM) continue;
        const std::string name = p->GetFullName();
        // Visits every byte of the value; the end address is exclusive.
        for (uint32_t a = p->GetAddress(); a < Layout::GetEndAddress(*p); ++a) {
            EXPECT_EQ(reserved.count(a), 0u) << name << " uses reserved byte " << a;
            EXPECT_LT(a, Map::kFieldAreaEnd) << name;
            // Each stamp is a 16-bit word, so two byte addresses belong to it: 542 and 543 for the
            // date, 544 and 545 for the time.
            if (a == 542 || a == 543) { EXPECT_EQ(name, "SK-DATA.DATE"); }
            if (a == 544 || a == 545) { EXPECT_EQ(name, "SK-DATA.TIME"); }
            // emplace does not overwrite an existing entry. On an overlap fresh is false and the
            // iterator points to the first owner, which the message then names.
            const auto [it, fresh] = owner.emplace(a, name);
            EXPECT_TRUE(fresh) << name << " overlaps " << it->second << " at " << a;
        }
        // Non-safety data in the unprotected part, safety data in the protected part.
        if (name.rfind("NSK-DATA.", 0) == 0) {
            // The end is exclusive, so a value below 513 means that the last byte used is at most
            // 511, directly before the protected part at 512.
            EXPECT_LT(Layout::GetEndAddress(*p), 513u) << name;
        }
        // Searching backwards from position 0 matches at the very start of the name only, so
        // NSK-DATA parameters do not fall into this branch.
        if (name.rfind("SK-DATA.", 0) == 0) {
            EXPECT_GE(p->GetAddress(), Map::kProtectedStart) << name;
            // An end equal to the start of the field area is allowed, as the last byte then lies
            // one below it.
            EXPECT_LE(Layout::GetEndAddress(*p), Map::kFieldAreaStart) << name;
        }
    }
}

TEST_F(ShippedLayoutTest, SelectionsHaveTheItemsAndOrderTheDialogsRelyOn) {
    // Returns the items of a selection as pairs of name and value in layout order. The value comes
    // from GetCount, which for a selection item holds the number written behind its name.
    auto items = [](const std::string& name) {
        std::vector<std::pair<std::string, uint32_t>> list;
        const Parameter* p = Find(name);
        EXPECT_TRUE(p) << name;
        // EXPECT_TRUE records the failure but lets the function go on, so the null pointer needs
        // its own way out, with an empty list.
        if (!p) return list;
        EXPECT_EQ(p->GetType(), Layout::WORD_SELECTION) << name;
        for (const Parameter* item : p->GetMembers()) {
            list.emplace_back(item->GetName(), item->GetCount());
        }
        return list;
    };
    // A set compares the codes without regard to their order in the layout, unlike the position
    // checks that follow.
    std::set<uint32_t> codes;
    for (const auto& [name, value] : items("SK-DATA.APPLICATION")) codes.insert(value);
    EXPECT_EQ(codes, (std::set<uint32_t>{1, 2, 8, 10, 13, 16, 32, 64, 128, 160}));

    EXPECT_EQ(items("SK-DATA.DUST_ENABLE").front().first, "ON");  // item 0 switches it on
    EXPECT_EQ(items("SK-DATA.STARTING_TYPE").size(), 2u);         // manual restart forces item 1
    EXPECT_EQ(items("NSK-DATA.OUTPUT_MOTION").front().first, "ON");
    EXPECT_EQ(items("SK-DATA.M.SF7_STOP_MONITORING").front().first, "ON");
    EXPECT_EQ(items("SK-DATA.M.SF8_CREEPING_DRIVE").front().first, "ON");
    // Installation position: item 2 (the vehicle preset) has no depth behind the scanner.
    const auto instpos = items("SK-DATA.M.FTSGEO_INSTPOS");
    // Must be an ASSERT, because the next lines index up to element 2.
    ASSERT_EQ(instpos.size(), 3u);
    EXPECT_EQ(instpos[2].second, 2u);
    EXPECT_EQ(instpos[1].second, 1u);
    EXPECT_EQ(items("NSK-DATA.BAUDRATE").size(), 6u);
}

// Checks access levels first and value bounds after that. Bounds are given in raw units, so a
// preset in milliseconds has to be divided by its step before it is compared.
TEST_F(ShippedLayoutTest, LevelsAndBoundsFitASafetyScanner) {
    for (const Parameter* p : All()) {
        const std::string name = p->GetFullName();
        EXPECT_EQ(p->GetReadLevel(), 0) << name;
        // Without the trailing dot the prefix also catches the SK-DATA structure itself. SF#
        // covers the array elements together with all their members.
        if (name.rfind("SK-DATA", 0) == 0 || name.rfind("SF#", 0) == 0) {
            EXPECT_GE(p->GetChangeLevel(), 3) << name;  // safety data from level 3 on
        }
    }
    EXPECT_EQ(Find("SK-DATA.VERSION")->GetChangeLevel(), 5);
    EXPECT_EQ(Find("SK-DATA.RESOLUTION")->GetChangeLevel(), 5);
    EXPECT_TRUE(Find("SK-DATA.DATE")->IsReadOnly());
    EXPECT_TRUE(Find("SF#3.OSF.DATE")->IsReadOnly());
    // The 40 ms edits: presets 2000 ms, 160 ms, 80 ms and 200 ms must lie within the bounds.
    EXPECT_LE(Find("SK-DATA.PSF_WA_TIME")->GetMinimum(), 50);
    // In steps of 40 ms, 255 stands for 10200 ms; the preset of 2000 ms is 50 steps.
    EXPECT_GE(Find("SK-DATA.PSF_WA_TIME")->GetMaximum(), 255);
    // 2 steps are the 80 ms preset.
    EXPECT_LE(Find("SK-DATA.PSF_MIN_VIOLATIONS")->GetMinimum(), 2);
    // 5 steps are the 200 ms preset.
    EXPECT_GE(Find("SK-DATA.OSF_MIN_VIOLATIONS")->GetMaximum(), 5);
    // Motion output presets 14 and 514 are angle indices of the scan.
    EXPECT_GE(Find("NSK-DATA.OUTPUT_MOTION_3")->GetMaximum(), 514);
    EXPECT_EQ(Find("SF#0.PSF.NAME")->GetCount(), 16u);
}

// Compares the result of the constructor that takes a path with the layout read from the plain
// source through a stream.
TEST_F(ShippedLayoutTest, PackedFileBesideTheProgramReadsTheSame) {
    const char* dir = std::getenv("VQ4_CONFIG_FILES");
    const std::string packed = std::string(dir ? dir : "") + "/vq4cfglayout.cfg";
    // An unset variable has to be tested by itself, since packed would then name a file in the
    // root directory. Either case skips the test instead of failing it.
    if (!dir || !std::filesystem::exists(packed)) GTEST_SKIP() << "no packed layout";
    Layout fromFile(packed);
    // Compares the number of top-level parameters, then looks for a member of the last field as a
    // sign that the end of the file was reached.
    EXPECT_EQ(fromFile.GetParameters().size(), layout_->GetParameters().size());
    EXPECT_NE(fromFile.FindParameter("sf#6.osf.switch_definition"), nullptr);
}

// A file that cannot be opened gives an empty string instead of an error, so callers have to check
// for that.
std::string ReadSource(const std::string& name) {
    const char* src = std::getenv("VQ4_SOURCE_DIR");
    std::ifstream in(std::string(src ? src : ".") + "/config_files/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The reader takes containers only: the plain source goes into one in the test's directory.
// Tests run side by side in one directory: each language gets its own file.
std::string ReadSourceIntoTemporary(const std::string& data, const std::string& name) {
    const std::string path = "packed_" + name;
    {
        // The inner block destroys the stream before the path is returned, so the data is written
        // out and the file closed when the reader opens it.
        MscSaveOFStream out(path, std::ios::out | std::ios::binary, true);
        out << data;
    }
    return path;
}

// Takes the layout, Find and All from the base fixture and adds the name of the language file as
// the test parameter.
class ShippedLanguageTest : public ShippedLayoutTest,
                            public ::testing::WithParamInterface<const char*> {};

// Every parameter has a label and every selection item a text in both languages; scaled
// values carry a marker, a factor and a unit in their description.
TEST_P(ShippedLanguageTest, EveryParameterHasItsTexts) {
    const std::string data = ReadSource(GetParam());
    // Ends the test here when the source could not be read; otherwise every text would be reported
    // as missing.
    ASSERT_FALSE(data.empty()) << GetParam();
    // Has to be built before the lookups: they are static functions of LangReader and are not
    // called through this object.
    LangReader reader(ReadSourceIntoTemporary(data, GetParam()));
    std::set<std::string> missing;
    for (const Parameter* p : All()) {
        // Items are looked up by full name, other parameters by path name, which leaves out array
        // indices. SF#0.PSF and SF#6.PSF thus share the text of SF.PSF, and the set lists a
        // missing one once.
        const std::string id =
            p->GetType() == Layout::SELECTION_ITEM ? p->GetFullName() : p->GetPathName();
        const std::string text = LangReader::GetText("CONFIGURATION", id);
        // An answer that merely repeats the id counts as a missing text, just like an empty one.
        if (text == id || text.empty()) missing.insert(id);
    }
    for (const char* extra :
         {"sf.psf_short", "sk-data.m.speed", "sk-data.m.brakedist", "sk-data.m.speed_psfdist",
          "sk-data.m.speed_brakedelay", "sk-data.m.speed_grid"}) {
        if (LangReader::GetText("CONFIGURATION", extra) == extra) missing.insert(extra);
    }
    // The message is evaluated only when the check fails, and then the set holds at least one
    // entry, so begin() may be dereferenced and size() - 1 does not wrap.
    EXPECT_TRUE(missing.empty()) << *missing.begin() << " and " << missing.size() - 1
                                 << " more have no text in " << GetParam();

    // The factor is written as the language writes numbers: "0.36" or "0,36".
    for (const char* scaled :
         {"SK-DATA.PSF_WA_TIME", "SK-DATA.PSF_MIN_VIOLATIONS", "SK-DATA.OSF_MIN_VIOLATIONS",
          "NSK-DATA.OUTPUT_RESOLUTION", "SK-DATA.MEASURE_START", "SK-DATA.MEASURE_STOP",
          "NSK-DATA.OUTPUT_START", "NSK-DATA.OUTPUT_STOP", "NSK-DATA.OUTPUT_MOTION_2",
          "NSK-DATA.OUTPUT_MOTION_3"}) {
        // Splits the description into one marker character, the factor and the unit.
        std::istringstream d(LangReader::GetDescription("CONFIGURATION", scaled));
        char marker = 0;
        std::string number;
        double factor = 0;
        std::string unit;
        // The factor is read as text first, because extracting "0,36" straight into a double would
        // stop at the comma and give 0.
        d >> marker >> number >> unit;
        EXPECT_TRUE(mscReadDecimal(number, factor)) << scaled << ": " << number;
        EXPECT_GT(factor, 0.0) << scaled;
        EXPECT_FALSE(unit.empty()) << scaled;
    }
    // Labels of array elements and of the fields inside them count from 1.
    const std::string couple = LangReader::GetText("CONFIGURATION", "SF");
    // Index 2 is shown as number 3. The OSF takes the number of the couple around it, although it
    // is no array element itself, while NAME one level deeper carries none.
    EXPECT_EQ(Find("SF#2")->GetLabel(), couple + " 3");
    EXPECT_EQ(Find("SF#2.OSF")->GetLabel(), LangReader::GetText("CONFIGURATION", "SF.OSF") + " 3");
    EXPECT_EQ(Find("SF#2.OSF.NAME")->GetLabel(),
              LangReader::GetText("CONFIGURATION", "SF.OSF.NAME"));
    EXPECT_EQ(Find("SK-DATA.APPLICATION.HAND")->GetDescription(), "30 mm");
    EXPECT_EQ(Find("SK-DATA.APPLICATION")->GetDescription(), "");
}

// The value names the source file and, with a prefix, the temporary container, so the two
// instances do not write to the same file.
INSTANTIATE_TEST_SUITE_P(BothLanguages, ShippedLanguageTest,
                         ::testing::Values("vq4language_english.cfg", "vq4language_german.cfg"));

}  // namespace
