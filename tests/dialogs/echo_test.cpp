// The scanner's echo of a store: the export called from the storing thread (not the GUI
// thread) with the operator's answers, the frame of its module, and the rows built from the
// echo data set with their readable values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <climits>
#include <map>
#include <thread>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/configuration/vclvq4echodialog.h"
#include "dialogs/system/vcltext.h"
#include "dialogs_test_util.h"
#include "foundation/lang_reader.h"
#include "vq4/vclvq4echo_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WaitFor;

namespace {

using cfgtest::Bytes;
using Rows = std::map<std::string, std::string>;

TVQ4EchoDialog* ShownEcho() {
    auto forms = TopLevels<TVQ4EchoDialog>();
    return forms.size() == 1 && forms[0]->isVisible() ? forms[0] : nullptr;
}

// The label and value of every row, and the labels in their order.
Rows RowsOf(const TVQ4EchoDialog& f) {
    Rows rows;
    for (int i = 0; i < f.parameter_list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = f.parameter_list_->topLevelItem(i);
        rows[item->text(0).toStdString()] = item->text(1).toStdString();
    }
    return rows;
}
std::vector<std::string> LabelsOf(const TVQ4EchoDialog& f) {
    std::vector<std::string> labels;
    for (int i = 0; i < f.parameter_list_->topLevelItemCount(); ++i)
        labels.push_back(f.parameter_list_->topLevelItem(i)->text(0).toStdString());
    return labels;
}

constexpr uint32_t kSwitch0 = cfgtest::kFieldStart + 0x426;  // switching word of couple 1

class EchoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        manager_ = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
        Bytes actual = cfgtest::PlausibleImage();
        cfgtest::PutWord(actual, 0x208, 5);
        manager_->Fill(0, actual);
        // What the scanner sent back differs from what was written: the window shows the echo.
        echo_ = actual;
        cfgtest::PutWord(echo_, 0x208, 255);  // restart: manual
        cfgtest::PutWord(echo_, 0x20A, 3);
        cfgtest::PutWord(echo_, 0x210, 14);   // 14 x 0.36 - 5.04 = 0
        cfgtest::PutWord(echo_, 0x212, 514);  // 180 degrees
        cfgtest::PutWord(echo_, 0x222, 1600);
        SetEcho();
    }
    void TearDown() override { EXPECT_EQ(doneVQ4EchoDialogDLL(), 0); }

    void SetEcho() { manager_->Set(0).SetupEcho(false, echo_.data(), true, true); }

    // The window built directly on the GUI thread, as the export builds it.
    std::unique_ptr<TVQ4EchoDialog> Build(const std::string& section = "sk-data") {
        return std::make_unique<TVQ4EchoDialog>(nullptr, manager_.get(),
                                                VqCfgVq4ConfigManager::EchoDataId(), section);
    }

    // The store's confirmation: the export runs on a thread of its own, as inside a store,
    // and answer() acts on the window once the GUI thread shows it. The window's modal loop
    // runs inside this thread's wait, so a timer looks for it from within that loop.
    static int Confirm(const std::function<void(TVQ4EchoDialog&)>& answer,
                       const char* section = "sk-data") {
        std::atomic<int> result{INT_MIN};
        bool answered = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            TVQ4EchoDialog* shown = ShownEcho();
            if (answered || !shown) return;
            answered = true;
            answer(*shown);
            if (shown->isVisible()) shown->reject();
        });
        look.start(5);
        std::thread storing([&] { result = initVQ4EchoDialogDLL(4, section); });
        // A failed answer must not leave the storing thread waiting for ever.
        if (!WaitFor([&] { return result != INT_MIN; }) && ShownEcho()) ShownEcho()->reject();
        storing.join();
        look.stop();
        EXPECT_TRUE(answered) << "the echo was not shown";
        return result;
    }

    std::unique_ptr<dialogs_test::ScopedLanguage> language_ =
        dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    cfgtest::World world_;  // seven couples, every dust feature
    std::unique_ptr<cfgtest::TestManager> manager_;
    Bytes echo_;
};

}  // namespace

TEST(EchoFrameTest, WithoutManagerOrSectionNothingIsShown) {
    EXPECT_EQ(initVQ4EchoDialogDLL(4, "sk-data"), -3);
    EXPECT_EQ(initVQ4EchoDialogDLL(4, nullptr), -2);
    EXPECT_TRUE(TopLevels<TVQ4EchoDialog>().empty());
    EXPECT_EQ(doneVQ4EchoDialogDLL(), 0);
}

TEST_F(EchoTest, AnswersFromTheStoringThread) {
    using Act = std::function<void(TVQ4EchoDialog&)>;
    struct Case {
        const char* what;
        Act act;
        int result;
    } cases[] = {
        {"accept", [](TVQ4EchoDialog& f) { QTest::mouseClick(f.accept_button_, Qt::LeftButton); },
         1},
        {"cancel", [](TVQ4EchoDialog& f) { QTest::mouseClick(f.cancel_button_, Qt::LeftButton); },
         0},
        {"escape", [](TVQ4EchoDialog& f) { QTest::keyClick(f.parameter_list_, Qt::Key_Escape); },
         0},
        {"close box", [](TVQ4EchoDialog& f) { f.close(); }, 0},
        // Return takes the default button, the refusal: never an acceptance, not even on the
        // accept button.
        {"return in the list",
         [](TVQ4EchoDialog& f) {
             f.parameter_list_->setFocus();
             QTest::keyClick(f.parameter_list_, Qt::Key_Return);
             EXPECT_FALSE(f.isVisible());
         },
         0},
        {"enter on accept",
         [](TVQ4EchoDialog& f) {
             f.accept_button_->setFocus();
             QTest::keyClick(f.accept_button_, Qt::Key_Enter);
             EXPECT_FALSE(f.isVisible());
         },
         0},
        {"space on accept",
         [](TVQ4EchoDialog& f) { QTest::keyClick(f.accept_button_, Qt::Key_Space); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Confirm(c.act), c.result);
        // The window stays until the done function; a confirmation meanwhile is refused at
        // once and shows nothing.
        ASSERT_EQ(TopLevels<TVQ4EchoDialog>().size(), 1u);
        EXPECT_EQ(initVQ4EchoDialogDLL(4, "sk-data"), 0);
        EXPECT_EQ(doneVQ4EchoDialogDLL(), 0);
        EXPECT_TRUE(TopLevels<TVQ4EchoDialog>().empty());
    }
}

TEST_F(EchoTest, ManagerStaysInUseAndConfirmationsWaitWhileTheWindowExists) {
    const int32_t before = MscSingleInstance<VqCfgConfigManager>::GetUseCount();
    EXPECT_EQ(Confirm([](TVQ4EchoDialog& f) {
                  // A second confirmation while the first is shown is refused at once.
                  EXPECT_EQ(initVQ4EchoDialogDLL(4, "sk-data"), 0);
                  EXPECT_EQ(TopLevels<TVQ4EchoDialog>().size(), 1u);
                  f.reject();
              }),
              0);
    EXPECT_EQ(MscSingleInstance<VqCfgConfigManager>::GetUseCount(), before + 1);
    EXPECT_EQ(doneVQ4EchoDialogDLL(), 0);
    EXPECT_EQ(MscSingleInstance<VqCfgConfigManager>::GetUseCount(), before);
}

// An echo that cannot be read refuses the confirmation and leaves the module free for the next.
TEST_F(EchoTest, UnreadableEchoFailsWithoutAWindow) {
    manager_->Set(0).SetEchoInvalid();
    EXPECT_EQ(initVQ4EchoDialogDLL(4, "sk-data"), -1);
    EXPECT_TRUE(TopLevels<TVQ4EchoDialog>().empty());
    manager_->Set(0).SetEchoValid();
    EXPECT_EQ(Confirm([](TVQ4EchoDialog& f) { f.accept_button_->click(); }), 1);
}

TEST_F(EchoTest, RowsShowTheEchoMadeReadable) {
    auto f = Build();
    EXPECT_EQ(f->windowTitle(), "Echo of the scanner: check the stored configuration");
    EXPECT_EQ(f->parameter_label_->text(), "Safety configuration");
    EXPECT_EQ(f->parameter_list_->headerItem()->text(1), "Value stored in the scanner");
    EXPECT_EQ(f->accept_button_->text(), "Accept");
    const Rows rows = RowsOf(*f);
    const Rows expected = {
        {"Application", "Hazardous area protection (manual restart) / Resolution: 70 mm"},
        {"Configuration version", "0 "},
        {"Resolution", "70 mm"},
        {"Start-up", "Automatic start"},
        {"Restart delay", "manual restart"},
        {"Response time of the protective field", "3 x 40 ms (120 ms)"},
        {"Response time of the warning field", "0 x 40 ms (0 ms)"},
        {"Dust suppression", "Off"},
        {"Measuring range start angle", "14 (0 \xC2\xB0)"},
        {"Measuring range stop angle", "514 (180 \xC2\xB0)"},
        {"Size of the rod object", "30 mm"},
        {"Date of the configuration", "29.02.2004 10:05"},
        {"Speed of the rod object", "1600 mm/s"},
        {"Switching field couple 1", "Start field"},
        {"Switching field couple 7", "Start field"},
    };
    for (const auto& [label, value] : expected) {
        ASSERT_TRUE(rows.count(label)) << label;
        EXPECT_EQ(rows.at(label), value) << label;
    }
    // Excluded from the echo, structures, and the speed row of another application: no rows.
    for (const char* absent : {"Time of the configuration", "Switching definition", "Vehicle data",
                               "Vehicle speed for the dust suppression", "Vehicle width to the left"})
        EXPECT_FALSE(rows.count(absent)) << absent;
    const auto labels = LabelsOf(*f);
    ASSERT_GE(labels.size(), 7u);
    EXPECT_EQ(labels.front(), "Application");
    EXPECT_EQ(labels.back(), "Switching field couple 7");
    EXPECT_EQ(labels[labels.size() - 7], "Switching field couple 1");
}

// In German the numbers of the echo carry the decimal comma, the unit stands one blank after its
// number, and the start switching reads as in the status information.
TEST_F(EchoTest, GermanRowsWriteNumbersTheGermanWay) {
    language_.reset();
    language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    cfgtest::PutWord(echo_, 0x210, 0);  // the first step: -5.04 degrees
    cfgtest::PutWord(echo_, kSwitch0, 0x0005);
    SetEcho();
    const Rows rows = RowsOf(*Build());
    const Rows expected = {
        {"Aufl\u00f6sung", "70 mm"},
        {"Ansprechzeit des Schutzfeldes", "3 x 40 ms (120 ms)"},
        {"Startwinkel des Messbereichs", "0 (-5,04 \u00b0)"},
        {"Geschwindigkeit des Stabobjekts", "1600 mm/s"},
        {"Umschaltung Feldpaar 1", "Startfeld - Umschaltung auf Feldpaar: 2"},
    };
    for (const auto& [label, value] : expected) {
        ASSERT_TRUE(rows.count(label)) << label;
        EXPECT_EQ(rows.at(label), value) << label;
    }
    const Rows nsk = RowsOf(*Build("NSK-DATA"));
    ASSERT_TRUE(nsk.count("Aufl\u00f6sung der Messwertausgabe"));
    EXPECT_EQ(nsk.at("Aufl\u00f6sung der Messwertausgabe"), "0 x 0,36 \u00b0 (0 \u00b0)");
}

// The picture before a value tells how the scanner stores it, in its tool tip and in the legend
// under the list; the rows that the transfer changes stand out and say so.
TEST_F(EchoTest, PicturesHaveTheirMeaningAndChangedRowsStandOut) {
    ASSERT_TRUE(manager_->SetParameter("sk-data.psf_min_violations", "3",
                                       VqCfgConfigManager::ActualDataId()));
    auto f = Build();
    const auto lang = [](const char* id) {
        return vclFromCp1252(LangReader::GetText("VQ4_ECHO_DIALOG", id));
    };
    auto* legend = f->findChild<QLabel*>("legend_label_");
    ASSERT_NE(legend, nullptr);
    EXPECT_FALSE(legend->isHidden());
    EXPECT_EQ(legend->text(), lang("legend"));
    int changed = 0;
    for (int i = 0; i < f->parameter_list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = f->parameter_list_->topLevelItem(i);
        SCOPED_TRACE(item->text(0).toStdString());
        const int type = item->data(0, Qt::UserRole).toInt();
        EXPECT_TRUE(item->toolTip(0).startsWith(lang(("type_" + std::to_string(type)).c_str())))
            << item->toolTip(0).toStdString();
        const bool isChanged = item->text(0) == "Response time of the protective field";
        EXPECT_EQ(item->font(0).bold(), isChanged);
        EXPECT_EQ(item->font(1).bold(), isChanged);
        EXPECT_EQ(item->toolTip(1).contains(lang("changed_row")), isChanged);
        changed += isChanged ? 1 : 0;
    }
    EXPECT_EQ(changed, 1);
}

TEST_F(EchoTest, SwitchingTextsByCouplesAndWord) {
    struct Case {
        uint32_t feature;  // bit 3 set: four couples
        uint16_t word;     // of couple 1
        std::string text;
        size_t switchingRows;
    } cases[] = {
        {0, 0x0005, "Start field - Switches to field couple: 2", 7},
        {0, 0x0004, "Switches to field couple: 2", 7},
        // A seven-couple scanner may name couple 8.
        {0, 0x4001, "Start field - Switches to field couple: 8", 7},
        {0, 0x1555, "Start field - Switches to field couple: 2, 3, 4, 5, 6, 7", 7},
        {1u << 3, 0x4001, "Start field", 4},
        {1u << 3, 0x0050, "Switches to field couple: 3, 4", 4},
        {1u << 3, 0x0000, "", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.word << " feature " << c.feature);
        world_.status.SetAdditionalFeature(c.feature);
        cfgtest::PutWord(echo_, kSwitch0, c.word);
        SetEcho();
        auto f = Build();
        EXPECT_EQ(RowsOf(*f).at("Switching field couple 1"), c.text);
        const auto labels = LabelsOf(*f);
        EXPECT_EQ(size_t(std::count_if(labels.begin(), labels.end(),
                                       [](const std::string& l) {
                                           return l.rfind("Switching field couple", 0) == 0;
                                       })),
                  c.switchingRows);
    }
}

TEST_F(EchoTest, ApplicationAndDustFeaturesChooseRows) {
    struct Case {
        const char* what;
        uint16_t application;
        uint32_t feature;  // bit 10: no dust speed, bit 11: no rod object
        bool speed, rod, vehicle;
    } cases[] = {
        {"vehicle, every feature", 2, 0, true, true, false},
        {"vehicle without dust speed", 2, 1u << 10, false, true, false},
        {"hazard area without rod object", 1, 1u << 11, false, false, false},
        {"speed-dependent fields", 13, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        world_.status.SetAdditionalFeature(c.feature);
        cfgtest::PutWord(echo_, 0x200, c.application);
        SetEcho();
        const Rows rows = RowsOf(*Build());
        EXPECT_EQ(rows.count("Vehicle speed for the dust suppression") == 1, c.speed);
        EXPECT_EQ(rows.count("Size of the rod object") == 1, c.rod);
        EXPECT_EQ(rows.count("Speed of the rod object") == 1, c.rod);
        EXPECT_EQ(rows.count("Vehicle width to the left") == 1, c.vehicle);
        EXPECT_EQ(rows.count("Switching field couple 7") == 1, true);
    }
}

TEST_F(EchoTest, SectionKeyDecidesTheList) {
    // Another structure: its rows and the switching rows.
    auto nsk = Build("NSK-DATA");
    EXPECT_EQ(nsk->parameter_label_->text(), "Non-safety configuration");
    const Rows rows = RowsOf(*nsk);
    EXPECT_EQ(rows.at("Configuration name"), "VQ4 TEST ");
    EXPECT_EQ(rows.at("Measurement output resolution"), "0 x 0.36 \xC2\xB0 (0 \xC2\xB0)");
    EXPECT_EQ(rows.at("Baud rate of the scanner"), "115200 Baud");
    EXPECT_TRUE(rows.count("Switching field couple 7"));
    EXPECT_FALSE(rows.count("Application"));
    // No such parameter: only the switching rows.
    auto none = Build("no-such-section");
    EXPECT_TRUE(none->parameter_label_->text().isEmpty());
    EXPECT_EQ(none->parameter_list_->topLevelItemCount(), 7);
    // Not a structure: nothing at all.
    auto word = Build("sk-data.version");
    EXPECT_EQ(word->parameter_list_->topLevelItemCount(), 0);
}

// Without a status model: four couples and no dust rows.
TEST(EchoWithoutStatusTest, FourCouplesNoDustRows) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
    cfgtest::TestManager manager(cfgtest::ShippedLayout(), nullptr, 3);
    const Bytes image = cfgtest::PlausibleImage();
    manager.Fill(0, image);
    manager.Set(0).SetupEcho(false, image.data(), true, true);
    TVQ4EchoDialog f(nullptr, &manager, 4, "sk-data");
    EXPECT_EQ(f.GetCouples(), 4);
    const Rows rows = RowsOf(f);
    EXPECT_TRUE(rows.count("Switching field couple 4"));
    EXPECT_FALSE(rows.count("Switching field couple 5"));
    EXPECT_FALSE(rows.count("Size of the rod object"));
    EXPECT_FALSE(rows.count("Speed of the rod object"));
}

// Parameter kinds the shipped layout does not use: a byte selection shows its number and unit,
// a character no icon, a parameter excluded from the echo no row, an unknown selection value
// "???".
TEST(EchoLayoutTest, TypesWithoutIconsAndUnknownSelections) {
    dialogs_test::ScopedLanguage language(R"({ "CONFIGURATION" "Configuration"
    "SK-DATA" "Safety" "" 0
    "SK-DATA.MODE" "Mode" " steps" 0
    "SK-DATA.MODE.SLOW" "Slow" "" 0
    "SK-DATA.LETTER" "Letter" "" 0
    "SK-DATA.HIDDEN" "Hidden" "" 0
    "SK-DATA.KIND" "Kind" "" 0
    "SK-DATA.KIND.ONE" "One" "" 0
}
)");
    cfgtest::TestManager manager(cfgtest::LayoutOf(R"(R0 C3 "SK-DATA" "STRUCTURE" 4 {
    R0 C3 "MODE" "BYTE_SELECTION" 200 1 {
        "SLOW" 0
    }
    R0 C3 "LETTER" "CHARACTER" 201
    R0 C3 P0 E0 "HIDDEN" "WORD" 202
    R0 C3 "KIND" "WORD_SELECTION" 204 1 {
        "ONE" 1
    }
}
)"),
                                 nullptr, 3);
    Bytes image = cfgtest::PlausibleImage();
    image[0x200] = 0;
    image[0x201] = 'Q';
    cfgtest::PutWord(image, 0x204, 7);
    manager.Fill(0, image);
    manager.Set(0).SetupEcho(false, image.data(), true, true);
    TVQ4EchoDialog f(nullptr, &manager, 4, "sk-data");
    ASSERT_EQ(LabelsOf(f), (std::vector<std::string>{"Mode", "Letter", "Kind"}));
    EXPECT_EQ(f.parameter_list_->topLevelItem(0)->text(1), "0 steps");
    EXPECT_TRUE(f.parameter_list_->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(f.parameter_list_->topLevelItem(1)->icon(0).isNull());
    EXPECT_FALSE(f.parameter_list_->topLevelItem(2)->icon(0).isNull());
    EXPECT_EQ(f.parameter_list_->topLevelItem(2)->text(1), "???");
}
