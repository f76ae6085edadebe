// The configuration layout text, its parameter tree, names and walk.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/vq_cfg_config_layout.h"

namespace {

using Layout = VqCfgConfigLayout;
using Parameter = VqCfgConfigLayout::Parameter;

// The stream lives only inside this function, so the layout has to be read completely by its
// constructor. A text that cannot be parsed makes that constructor throw.
std::unique_ptr<Layout> Parse(const std::string& text) {
    std::istringstream in(text);
    return std::make_unique<Layout>(in);
}

// Counts a text as invalid only if the parser throws its own exception, whose message is checked
// along the way. Any other exception leaves this function and fails the calling test.
bool IsInvalid(const std::string& text) {
    try {
        Parse(text);
    } catch (const Layout::EX_NoConfigLayoutCreated& ex) {
        EXPECT_EQ(ex.GetMessage(),
                  "<VqCfgConfigLayout::EX_NoConfigLayoutCreated> Object of the class "
                  "VqCfgConfigLayout cannot be created.");
        return true;
    }
    return false;
}

// Options with no parameter behind them are accepted and dropped, as long as an option that needs
// a number has one.
TEST(LayoutParserTest, EmptyTextsGiveEmptyLayouts) {
    for (const char* text : {"", "   \n\t\r\n ", "R5 C3 ", "-*<10 >20"}) {
        EXPECT_TRUE(Parse(text)->GetParameters().empty()) << text;
    }
}

TEST(LayoutParserTest, InvalidTexts) {
    // Numbers in a layout are hexadecimal without a prefix: address 10 is 16, mask 5 is binary 101
    // with a gap, and 100 is 0x100 and thus beyond one byte.
    const char* cases[] = {
        "R",                                              // option number missing at the end
        "R zz \"A\" \"WORD\" 10",                         // option number unreadable
        "\"A\" \"WORD\"",                                 // address missing
        "\"A",                                            // name not closed
        "\"A\" \"WORD",                                   // type not closed
        "\"A\" \"NO_TYPE\" 10",                           // NO_TYPE at the top level
        "\"A\" \"FLOAT\" 10",                             // unknown type at the top level
        "\"A\" \"aSTRUCTURE\" 1 2 { \"B\" \"WORD\" 0 }",  // lower-case array prefix
        "\"A\" \"ASTRUCTURE\" 1 0 { \"B\" \"WORD\" 0 }",  // element count 0
        "\"A\" \"STRUCTURE\" 0 { }",                      // structure without members
        "\"A\" \"WORD_SELECTION\" 10 0 { }",              // selection without items
        "\"A\" \"STRUCTURE\" 2 { \"B\" \"WORD\" 0 }",     // data ends inside the members
        "\"A\" \"STRUCTURE\" 1 { \"B\" \"WORD\" 0 ",      // closing brace missing
        "\"A\" \"STRING\" 10",                            // data ends right after the address
        "\"A\" \"BIT\" 10 8",                             // bit number 8
        "\"A\" \"BITFIELD\" 10 5",                        // mask with two runs
        "\"A\" \"BITFIELD\" 10 100",                      // mask beyond the byte
        "\"A\" \"BITFIELD\" 10 0",                        // empty mask
        "\"A\" \"STRING\" 10 0",                          // string without characters
        "\"A\" \"WORD_SELECTION\" 10 1 { \"ON\" }",       // item value missing
    };
    // Prints the offending text, since the table gives its rows no names.
    for (const char* text : cases) EXPECT_TRUE(IsInvalid(text)) << text;
}

TEST(LayoutParserTest, ValidMasksAndBits) {
    // The set bits must form one unbroken run, which may start at any bit: E is binary 1110.
    // Hexadecimal digits are taken in either case.
    for (const char* mask : {"1", "E", "F0", "ff"}) {
        EXPECT_FALSE(IsInvalid(std::string("\"A\" \"BITFIELD\" 10 ") + mask)) << mask;
    }
    // Bits count from 0, so 7 is the highest in a byte.
    EXPECT_FALSE(IsInvalid("\"A\" \"BIT\" 10 7"));
}

// Options stand before the parameter they apply to, and their letters work in both cases. Each
// line of the text tries another combination.
TEST(LayoutParserTest, OptionLettersSetLevelsAndExclusions) {
    auto layout = Parse(
        "r5 C0A \"A\" \"WORD\" 10\n"
        "R1FF P0 E0 -* \"B\" \"WORD\" 12\n"
        "P00 \"C\" \"WORD\" 14\n"
        "P1 E7 \"D\" \"WORD\" 16\n"
        "P0 P1 \"E\" \"WORD\" 18\n"
        "<10 >FFFF M0F D55 s \"F\" \"WORD\" 1A\n");
    const Parameter* a = layout->FindParameter("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetReadLevel(), 5);
    EXPECT_EQ(a->GetChangeLevel(), 10);
    EXPECT_TRUE(a->IsShown());
    EXPECT_FALSE(a->IsReadOnly());
    EXPECT_FALSE(a->IsExcludedFromReport());
    // These are the values of a parameter without limit or mask options: minimum 0, maximum -1 and
    // a mask with all bits set.
    EXPECT_EQ(a->GetMinimum(), 0);
    EXPECT_EQ(a->GetMaximum(), -1);
    EXPECT_EQ(a->GetMask(), 0xFFFFFFFFu);

    const Parameter* b = layout->FindParameter("B");
    // Levels keep their low byte only, so 1FF becomes FF.
    EXPECT_EQ(b->GetReadLevel(), 0xFF);
    // P0 excludes from the report and E0 from the echo, while a nonzero number includes. The pair
    // -* makes the parameter both hidden and read-only.
    EXPECT_TRUE(b->IsExcludedFromReport());
    EXPECT_TRUE(b->IsExcludedFromEcho());
    EXPECT_FALSE(b->IsShown());
    EXPECT_TRUE(b->IsReadOnly());

    EXPECT_TRUE(layout->FindParameter("C")->IsExcludedFromReport());
    EXPECT_FALSE(layout->FindParameter("D")->IsExcludedFromReport());
    EXPECT_FALSE(layout->FindParameter("D")->IsExcludedFromEcho());
    EXPECT_FALSE(layout->FindParameter("E")->IsExcludedFromReport());  // the later P wins

    // < and > give the limits, M the mask, D the value returned by GetDValue and s the sign, all
    // read as hexadecimal where a number follows.
    const Parameter* f = layout->FindParameter("F");
    EXPECT_EQ(f->GetMinimum(), 0x10);
    EXPECT_EQ(f->GetMaximum(), 0xFFFF);
    EXPECT_EQ(f->GetMask(), 0x0Fu);
    EXPECT_EQ(f->GetDValue(), 0x55u);
    EXPECT_TRUE(f->IsSigned());
}

// Text outside the quotes, before the name as well as between name and type, is skipped. Inside
// the quotes, surrounding blanks are removed.
TEST(LayoutParserTest, NamesAreTrimmedUpperCasedAndFoundInAnyCase) {
    auto layout = Parse(
        "junk! \"  Mode \" any text here \" WORD_SELECTION \" 20 2 { \"on\" 1 \"Off\" 0 }\n"
        "\"MODE\" \"WORD\" 30\n");
    ASSERT_EQ(layout->GetParameters().size(), 1u);  // the second MODE is dropped
    const Parameter* mode = layout->FindParameter("mode");
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->GetName(), "MODE");
    EXPECT_EQ(mode->GetType(), Layout::WORD_SELECTION);
    EXPECT_EQ(mode->GetAddress(), 0x20u);
    const Parameter* on = layout->FindParameter("Mode.On");
    ASSERT_TRUE(on);
    // An item reuses the fields of a parameter: its count holds the value written behind the name,
    // and its address is that of the selection.
    EXPECT_EQ(on->GetType(), Layout::SELECTION_ITEM);
    EXPECT_EQ(on->GetCount(), 1u);
    EXPECT_EQ(on->GetAddress(), 0x20u);
    EXPECT_EQ(on->GetParent(), mode);
    // Items are left out of the report without any option in the text.
    EXPECT_TRUE(on->IsExcludedFromReport());
    EXPECT_EQ(on->GetFullName(), "MODE.ON");
    EXPECT_EQ(layout->FindParameter("MODE.OFF")->GetCount(), 0u);
}

// Unlike at the top level, where an unknown type such as FLOAT is an error, a member with one is
// kept as NO_TYPE and still has its address.
TEST(LayoutParserTest, MembersTakeAnyTypeTextAsNoType) {
    auto layout = Parse(
        "\"S\" \"STRUCTURE\" 3 {\n"
        "  \"GAP\" \"RESERVED\" 40\n"
        "  \"X\" \"WORD\" 42\n"
        "  \"X\" \"BYTE\" 44\n"
        "}\n");
    const Parameter* s = layout->FindParameter("S");
    ASSERT_TRUE(s);
    // Repeated names are dropped at the top level only. Both X members stay, and a lookup gives
    // the first.
    ASSERT_EQ(s->GetMembers().size(), 3u);
    EXPECT_EQ(s->GetMembers()[0]->GetType(), Layout::NO_TYPE);
    EXPECT_EQ(s->GetMembers()[0]->GetAddress(), 0x40u);
    EXPECT_EQ(s->GetMembers()[1]->GetDepth(), 1);
    EXPECT_EQ(layout->FindParameter("S.X"), s->GetMembers()[1]);  // the first of two names
}

TEST(LayoutParserTest, ArrayOfStructuresExpandsWithItsStride) {
    // The first number is the count of members, the second the count of elements. The members span
    // 0x400 to the end of the byte at 0x402, so the stride is 3 and W of element 6 lies at 0x412.
    auto layout = Parse("\"SF\" \"ASTRUCTURE\" 2 7 { \"W\" \"WORD\" 400 \"B\" \"BYTE\" 402 }");
    ASSERT_EQ(layout->GetParameters().size(), 7u);
    for (uint32_t i = 0; i < 7; ++i) {
        const Parameter* e = layout->GetParameters()[i];
        EXPECT_TRUE(e->IsArrayElement());
        EXPECT_EQ(e->GetIndex(), i);
        EXPECT_EQ(e->GetFullName(), "SF#" + std::to_string(i));
        EXPECT_EQ(e->GetMembers()[0]->GetAddress(), 0x400 + 3 * i);
        EXPECT_EQ(e->GetMembers()[1]->GetAddress(), 0x402 + 3 * i);
    }
    EXPECT_EQ(layout->CountElements(layout->GetParameters()[3]), 7);
    // A parameter that is no array element itself has a count of 0, even inside one.
    EXPECT_EQ(layout->CountElements(layout->GetParameters()[3]->GetMembers()[0]), 0);
}

TEST(LayoutParserTest, StrideFollowsTheMembersAsWritten) {
    // Last member written first in the image: the stride is last-as-written minus first.
    auto layout =
        Parse("\"T\" \"ASTRUCTURE\" 2 3 { \"HIGH\" \"WORD\" 500 \"LOW\" \"STRING\" 490 4 }");
    ASSERT_EQ(layout->GetParameters().size(), 3u);
    // end of LOW = 0x494, base = 0x500: the stride wraps like the unsigned arithmetic it is.
    const uint32_t stride = 0x494u - 0x500u;
    // The stride is -0x6C modulo 2^32, so two strides lead back by 0xD8 from 0x500 to 0x428.
    EXPECT_EQ(layout->GetParameters()[2]->GetMembers()[0]->GetAddress(), 0x500u + 2 * stride);
}

TEST(LayoutParserTest, ArrayPrefixOnOtherTypesMarksOneElement) {
    auto layout = Parse("\"V\" \"AWORD\" 10 \"V\" \"AWORD\" 12");
    ASSERT_EQ(layout->GetParameters().size(), 2u);  // elements are never dropped as duplicates
    // An array element is found by name and index only, so the bare name gives nothing.
    EXPECT_EQ(layout->FindParameter("V"), nullptr);
    EXPECT_EQ(layout->FindParameter("v#0")->GetAddress(), 0x10u);
}

// A top-level name read again is dropped and the first parameter of that name stays; array
// elements share their array's name and are never dropped.
TEST(LayoutParserTest, ATopLevelNameReadAgainIsDropped) {
    std::string many;
    // 3000 different names, each at address 0x10, show that the check for repeated names also
    // holds for a long layout.
    for (int i = 0; i < 3000; ++i) many += "\"P" + std::to_string(i) + "\" \"BYTE\" 10 ";
    // An empty kept list marks the case with many names, which is checked by its size and ends
    // instead of in full.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> kept;  // full name @ address, in order
    };
    // The kept addresses are decimal, so 0x30 in the text appears as 48. In the structures case T
    // follows the dropped S, which shows that parsing goes on behind a repeated name.
    const Case cases[] = {
        {"plain twice", "\"A\" \"WORD\" 10 \"A\" \"BYTE\" 20", {"A@16"}},
        {"plain after an array of that name", "\"V\" \"AWORD\" 10 \"V\" \"WORD\" 30", {"V#0@16"}},
        {"an array element after a plain one",
         "\"V\" \"WORD\" 30 \"V\" \"AWORD\" 10",
         {"V@48", "V#0@16"}},
        {"structures",
         "\"S\" \"STRUCTURE\" 1 { \"X\" \"WORD\" 10 } \"S\" \"WORD\" 40 \"T\" \"WORD\" 50",
         {"S@0", "T@80"}},
        {"the first of many repeated at the end",
         many + "\"P0\" \"WORD\" 20 \"P2999\" \"WORD\" 20",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layout = Parse(c.text);
        std::vector<std::string> kept;
        for (const Parameter* p : layout->GetParameters())
            kept.push_back(p->GetFullName() + "@" + std::to_string(p->GetAddress()));
        if (c.kept.empty()) {
            ASSERT_EQ(kept.size(), 3000u);
            // Address 16 proves that the first P0 stayed; the repeated one would show 32. The same
            // holds for P2999.
            EXPECT_EQ(kept.front(), "P0@16");
            EXPECT_EQ(kept.back(), "P2999@16");
        } else {
            EXPECT_EQ(kept, c.kept);
        }
    }
    // Cleared, the layout takes every name again.
    auto layout = Parse("\"A\" \"WORD\" 10");
    const auto other = Parse("\"A\" \"WORD\" 20");
    layout->Clear();
    // The parameter still belongs to the other layout, so a copy is made that can be handed over.
    auto again = std::make_unique<Parameter>(*other->GetParameters()[0]);
    // A true result means the layout now owns the object, so the unique_ptr must give it up, or it
    // would be deleted twice.
    ASSERT_TRUE(layout->AddParameter(again.get()));
    again.release();
    auto twice = std::make_unique<Parameter>(*other->GetParameters()[0]);
    // A refused parameter stays with the caller, so here the unique_ptr keeps it and deletes it at
    // the end.
    EXPECT_FALSE(layout->AddParameter(twice.get()));
    EXPECT_EQ(layout->GetParameters().size(), 1u);
}

// Shared by the lookup, walk, copy and change mark tests. A blank after the array prefix, as in "A
// STRUCTURE", is accepted.
const char* kFields =
    "\"SK\" \"STRUCTURE\" 1 { \"MODE\" \"WORD_SELECTION\" 200 2 { \"ON\" 1 \"OFF\" 0 } }\n"
    "\"SF\" \"A STRUCTURE\" 2 7 {\n"
    "  \"PSF\" \"STRUCTURE\" 2 { \"OUTLINE\" \"STRING\" 400 422 \"NAME\" \"STRING\" 430 18 }\n"
    "  \"OSF\" \"STRUCTURE\" 2 { \"OUTLINE\" \"STRING\" 848 422 \"NAME\" \"STRING\" 878 18 }\n"
    "}\n";

TEST(LayoutParserTest, FindParameterWithArrayIndices) {
    auto layout = Parse(kFields);
    const Parameter* psf = layout->FindParameter("sf#2.psf");
    ASSERT_TRUE(psf);
    EXPECT_EQ(psf, layout->FindParameter("SF#2.PSF"));
    // The full name keeps the indices and identifies one parameter; the path name leaves them out
    // and is the same for all elements.
    EXPECT_EQ(psf->GetFullName(), "SF#2.PSF");
    EXPECT_EQ(psf->GetPathName(), "SF.PSF");
    EXPECT_EQ(psf->GetMembers()[0]->GetFullName(), "SF#2.PSF.OUTLINE");
    // An array needs its index, an index on anything else finds nothing, and empty name parts are
    // not skipped.
    EXPECT_EQ(layout->FindParameter("SF.PSF"), nullptr);
    EXPECT_EQ(layout->FindParameter("SF#7"), nullptr);
    EXPECT_EQ(layout->FindParameter("SF#2.PSF#0"), nullptr);
    EXPECT_EQ(layout->FindParameter("SK#0"), nullptr);
    EXPECT_EQ(layout->FindParameter(""), nullptr);
    EXPECT_EQ(layout->FindParameter("SF#2..PSF"), nullptr);
    // Stride of one couple: 0x400 to the end of the OSF name 0x890.
    EXPECT_EQ(layout->FindParameter("SF#1.OSF.NAME")->GetAddress(), 0x878u + 0x490u);
    // 0x400 + 6 * 0x490 = 0x1F60.
    EXPECT_EQ(layout->FindParameter("SF#6.PSF.OUTLINE")->GetAddress(), 0x400u + 6 * 0x490u);
}

TEST(LayoutParserTest, WalkYieldsEveryParameterOnceThenOneNull) {
    auto layout = Parse(kFields);
    Layout::SerialIterator it(*layout);
    std::vector<std::string> names;
    int nulls = 0;
    // HasMore stays true once more after the last parameter, and that step yields null. Loops over
    // the walk have to expect it.
    while (it.HasMore()) {
        const Parameter* p = nullptr;
        it.Next(p);
        if (p) {
            names.push_back(p->GetFullName());
        } else {
            ++nulls;
        }
    }
    EXPECT_EQ(nulls, 1);
    // SK, MODE, ON, OFF, then 7 x (SF#k, PSF, OUTLINE, NAME, OSF, OUTLINE, NAME).
    ASSERT_EQ(names.size(), 4u + 7 * 7);
    // Parents come before their members and siblings in written order, so SF#0 follows the four
    // names under SK, and its OSF comes after the PSF with its two members.
    EXPECT_EQ(names[0], "SK");
    EXPECT_EQ(names[2], "SK.MODE.ON");
    EXPECT_EQ(names[4], "SF#0");
    EXPECT_EQ(names[5], "SF#0.PSF");
    EXPECT_EQ(names[8], "SF#0.OSF");
    EXPECT_EQ(names.back(), "SF#6.OSF.NAME");
    // A set drops repeated names, so equal sizes mean that nothing was visited twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    EXPECT_FALSE(it.HasMore());
    // Asking again after the end is allowed and gives null.
    EXPECT_EQ(it.Next(), nullptr);
}

// An empty layout has no closing null step: HasMore is false from the start.
TEST(LayoutParserTest, WalkOverEmptyLayout) {
    auto layout = Parse("");
    Layout::SerialIterator it(*layout);
    EXPECT_FALSE(it.HasMore());
    EXPECT_EQ(it.Next(), nullptr);
}

TEST(LayoutParameterTest, CopyOwnsItsMembers) {
    auto layout = Parse(kFields);
    std::unique_ptr<Parameter> copy;
    {
        // The source is destroyed at the end of this block, so a copy that merely shared its
        // members would be left with dangling pointers.
        auto source = std::make_unique<Parameter>(*layout->FindParameter("SK"));
        copy = std::make_unique<Parameter>(*source);
    }
    ASSERT_EQ(copy->GetMembers().size(), 1u);
    const Parameter* mode = copy->GetMembers()[0];
    // The parent pointers must lead into the copy at every level, not back to the source.
    EXPECT_EQ(mode->GetParent(), copy.get());
    EXPECT_EQ(mode->GetMembers()[1]->GetName(), "OFF");
    EXPECT_EQ(mode->GetMembers()[1]->GetParent(), mode);
    // Each object has an instance number of its own, which a copy does not take over.
    EXPECT_NE(copy->GetInstanceNumber(), layout->FindParameter("SK")->GetInstanceNumber());
}

TEST(LayoutParameterTest, ElementRaisesAddressesButNotItems) {
    auto layout = Parse(
        "\"P\" \"STRUCTURE\" 2 { \"W\" \"WORD\" 400 \"M\" \"WORD_SELECTION\" 402 1 { \"X\" 5 } }");
    // Builds element 4 with all addresses raised by 3. The offset is used as given and not
    // multiplied by the index, so the caller has to pass the full distance.
    const Parameter element(*layout->FindParameter("P"), 4, 3);
    EXPECT_EQ(element.GetIndex(), 4u);
    EXPECT_EQ(element.GetMembers()[0]->GetAddress(), 0x403u);
    const Parameter* m = element.GetMembers()[1];
    EXPECT_EQ(m->GetAddress(), 0x405u);
    // The item keeps 0x402 although its selection moves to 0x405, so the address of an item in a
    // raised element must not be used to find the value.
    EXPECT_EQ(m->GetMembers()[0]->GetAddress(), 0x402u);
}

TEST(LayoutParameterTest, ChangeMarksAndSetupErrors) {
    auto layout = Parse(kFields);
    // The marks can be set through a const pointer, so they work on parameters of a layout that is
    // otherwise read-only.
    const Parameter* mode = layout->FindParameter("SK.MODE");
    mode->SetChangedVsDeviceAndFile();
    EXPECT_TRUE(mode->IsChangedVsDevice());
    EXPECT_TRUE(mode->IsChangedVsFile());
    mode->ClearChangedVsDevice();
    EXPECT_FALSE(mode->IsChangedVsDevice());
    mode->SetChangedInTemporary();
    // Two marks are set at this point, those for the file and the temporary state, as the device
    // mark was cleared again. They are the two bits in which the copy below differs.
    EXPECT_EQ(mode->GetFlagText(), "00001110");
    const Parameter copy(*mode);  // a copy starts without change marks
    EXPECT_EQ(copy.GetFlagText(), "00001000");

    // 12 is not accepted as a parameter type.
    EXPECT_THROW(Parameter("X", 12, 0, 0, 0, {}, nullptr, true, false, false, 0, 0, 0),
                 Parameter::EX_ParameterNotCreated);
    try {
        // Announces 2 members but passes an empty list; for a structure the two must agree.
        Parameter("X", Layout::STRUCTURE, 0, 2, 0, {}, nullptr, true, false, false, 0, 0, 0);
        FAIL();
    } catch (const Parameter::EX_ParameterNotCreated& ex) {
        EXPECT_EQ(ex.GetMessage(),
                  "<VqCfgConfigLayout::Parameter::EX_ParameterNotCreated> Parameter not created. "
                  "Error: addition and param-list size are not equal");
    }
}

// Sizes are in bytes for one element. A selection is stored as a word, while a structure has no
// size of its own because its members carry it. An unknown type gives 0 instead of an exception.
TEST(LayoutParameterTest, ElementSizes) {
    EXPECT_EQ(Parameter::GetElementSize(Layout::STRING), 1u);
    EXPECT_EQ(Parameter::GetElementSize(Layout::WORD_SELECTION), 2u);
    EXPECT_EQ(Parameter::GetElementSize(Layout::DWORD), 4u);
    EXPECT_EQ(Parameter::GetElementSize(Layout::STRUCTURE), 0u);
    EXPECT_EQ(Parameter::GetElementSize(99), 0u);
}

TEST(LayoutParserTest, HostileSizesAreRefusedWithoutExhaustingMemory) {
    // A huge member count is parsed one member at a time and ends with the data.
    EXPECT_TRUE(IsInvalid("\"A\" \"STRUCTURE\" FFFFFFFF { \"B\" \"WORD\" 0 }"));
    // An element count that would create billions of parameters.
    EXPECT_TRUE(IsInvalid("\"A\" \"ASTRUCTURE\" 1 FFFFFFFF { \"B\" \"WORD\" 0 }"));
    // Nesting beyond any sensible layout.
    std::string deep;
    // Opening and closing parts are balanced and the innermost member is valid, so the depth of
    // 100 is the one thing left to refuse.
    for (int i = 0; i < 100; ++i) deep += "\"S\" \"STRUCTURE\" 1 { ";
    deep += "\"W\" \"WORD\" 0 ";
    for (int i = 0; i < 100; ++i) deep += "} ";
    EXPECT_TRUE(IsInvalid(deep));
}

}  // namespace
