// Who may write the display records of the protective fields: the protective-field page alone.
// The session holds none of them, and what the page hands the frame and the other pages is for
// reading, so a write from outside the page does not compile. The page keeps its records as
// private members: even code that names the page's class (the composition root) cannot reach
// them; the frame and the other pages do not name it at all (the include check).

#include <gtest/gtest.h>

#include <concepts>

#include "app/page_controllers.h"
#include "app/program_session.h"
#include "pages/protect/protect_controller.h"

namespace {

template <class S>
concept KeepsFieldRecords = requires(S& s) { s.ProtectedAreaStruct; } ||
                            requires(S& s) { s.ActualProtectedAreaStruct; } ||
                            requires(S& s) { s.index_actual_protected_area; } ||
                            requires(S& s) { s.vq4_old_active_sf_pair; } ||
                            requires(S& s) { s.start_or_panel_change; };

template <class P>
concept HandsOutFieldsToRead = requires(const P& page) {
    { page.field(0) } -> std::same_as<const ProtectedAreaRecord&>;
    { page.activeField() } -> std::same_as<const ProtectedAreaRecord*>;
    { page.activeFieldIndex() } -> std::same_as<int>;
};

template <class P>
concept HandsOutFieldsToWrite = requires(P& page) { page.field(0).visible = 1; } ||
                                requires(P& page) { page.activeField()->visible = 1; } ||
                                requires(P& page) { page.field(0).plot = 0; };

TEST(FieldRecordsOwnerTest, OnlyTheProtectivePageWritesTheFieldRecords) {
    EXPECT_FALSE(KeepsFieldRecords<ProgramSession>) << "the session holds field records";
    EXPECT_FALSE(KeepsFieldRecords<PageControllers>) << "the page controllers hold field records";
    EXPECT_FALSE(KeepsFieldRecords<ProtectController>) << "the page's records are public";
    EXPECT_TRUE(HandsOutFieldsToRead<ProtectPage>) << "the page does not hand out its records";
    EXPECT_FALSE(HandsOutFieldsToWrite<ProtectPage>) << "the page hands out records to write";
}

}  // namespace
