// The parameter tree through its exports: the tree of groups, the list with values and change
// marks, the change box driven by keys and mouse (range checks, selections, read-only rows at
// the authority levels), ok and cancel with what they leave in the configuration, and the
// refusals of parameters that only the assistant changes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/configuration/vclassistconfigdialog.h"
#include "dialogs/configuration/vclconfigdialog.h"
#include "dialogs/configuration/vclconfigviewer.h"
#include "dialogs/system/vclsystemdialogs.h"
#include "dialogs_test_util.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_save_stream.h"
#include "foundation/msc_thread.h"
#include "platform/system_dialogs.h"
#include "support/drawn_texts.h"
#include "text_room.h"
#include "vq4/vclconfig_itf.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

using Parameter = VqCfgConfigLayout::Parameter;

QTreeWidgetItem* FindItem(QTreeWidget* tree, const std::string& path) {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (const Parameter* p = TConfigDialog::ParameterOf(*it))
            if (p->GetPathName() == path) return *it;
    return nullptr;
}

std::vector<std::string> Messages(const SystemDialogs::RecordingProvider& dialogs) {
    std::vector<std::string> texts;
    for (const auto& m : dialogs.Messages()) texts.push_back(m.text);
    return texts;
}

class ConfigDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
        provider_.emplace(dialogs_);
        manager_ = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
        // The configuration comes from a file, as the operator opens one.
        const auto file = cfgtest::FreshDir("config") / "plant.vq4";
        cfgtest::WriteConfigFile(file, cfgtest::PlausibleImage(2000));
        MscSaveIFStream in(file, std::ios::in, true);
        manager_->LoadFromStream(in);
    }
    void TearDown() override {
        doneConfigDialogDLL();
        provider_.reset();
    }
    // Puts back the boxes of whoever ran before, whatever the test installed meanwhile.
    std::optional<SystemDialogs::ScopedProvider> provider_;

    // Opens the tree (mode 0) and runs look() on the shown form; look closes it.
    int Open(const std::function<void(TConfigDialog&)>& look) {
        EXPECT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
        WhenIdle([look] {
            auto forms = TopLevels<TConfigDialog>();
            if (forms.size() != 1 || !forms[0]->isVisible()) {
                ADD_FAILURE() << "the parameter tree is not shown";
                return;
            }
            look(*forms[0]);
            if (forms[0]->isVisible()) {
                // The fixture's own close: the question about changes left is answered Yes,
                // outside the test's record.
                auto closing = std::make_shared<SystemDialogs::RecordingProvider>();
                closing->QueueAnswer(SystemDialogs::Answer::Yes);
                SystemDialogs::ScopedProvider scoped(closing);
                forms[0]->cancel_button_->click();
            }
        });
        EXPECT_EQ(callConfigDialog(0), 0);
        int result = -1;
        EXPECT_EQ(getConfigDialogReturn(&result, 0), 0);
        EXPECT_EQ(doneConfigDialogDLL(), 0);
        return result;
    }

    static void SelectGroup(TConfigDialog& f, const std::string& path) {
        QTreeWidgetItem* node = FindItem(f.tree_view_, path);
        ASSERT_NE(node, nullptr) << path;
        for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
        f.tree_view_->scrollToItem(node);
        QTest::mouseClick(f.tree_view_->viewport(), Qt::LeftButton, {},
                          f.tree_view_->visualItemRect(node).center());
        ASSERT_EQ(f.tree_view_->currentItem(), node);
    }

    // Runs look once in each shipped language, with that language's texts in force.
    void InBothLanguages(const std::function<void(bool german)>& look) {
        for (const std::string lang : {"english", "german"}) {
            SCOPED_TRACE(lang);
            language_.reset();
            language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_" + lang + ".cfg");
            look(lang == "german");
        }
    }

    static QTreeWidgetItem* Row(TConfigDialog& f, const std::string& path) {
        return FindItem(f.list_view_, path);
    }

    // The texts the list paints in a row, its columns left to right.
    static std::string PaintedRow(TConfigDialog& f, const std::string& path) {
        QTreeWidgetItem* row = Row(f, path);
        if (row == nullptr) return "<no row " + path + ">";
        f.list_view_->scrollToItem(row);
        QWidget* list = f.list_view_->viewport();
        const QRect rect = f.list_view_->visualItemRect(row);
        vq4test::DrawnTexts painted(list->width(), list->height());
        list->render(&painted, rect.topLeft(), QRegion(rect));
        return painted.texts().join(" | ").toStdString();
    }

    static void DoubleClickRow(TConfigDialog& f, const std::string& path) {
        QTreeWidgetItem* row = Row(f, path);
        ASSERT_NE(row, nullptr) << path;
        f.list_view_->scrollToItem(row);
        const QPoint at = f.list_view_->visualItemRect(row).center();
        QTest::mouseClick(f.list_view_->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(f.list_view_->viewport(), Qt::LeftButton, {}, at);
    }

    static void TypeAndEnter(TConfigDialog& f, const QString& text) {
        f.edit_change_->selectAll();
        QTest::keyClick(f.edit_change_, Qt::Key_Delete);
        QTest::keyClicks(f.edit_change_, text);
        QTest::keyClick(f.edit_change_, Qt::Key_Return);
    }

    std::string Temporary(const std::string& name) {
        std::string value;
        manager_->GetParameter(name, value, VqCfgConfigManager::TemporaryDataId());
        return value;
    }
    std::string Actual(const std::string& name) {
        std::string value;
        manager_->GetParameter(name, value, VqCfgConfigManager::ActualDataId());
        return value;
    }

    cfgtest::World world_{6};
    std::unique_ptr<dialogs_test::ScopedLanguage> language_;
    std::shared_ptr<SystemDialogs::RecordingProvider> dialogs_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    std::unique_ptr<cfgtest::TestManager> manager_;
};

TEST(ConfigDialogFrameTest, CallsBeforeInitAndInitWithoutManager) {
    int result = 7;
    EXPECT_EQ(callConfigDialog(0), -2);
    EXPECT_EQ(getConfigDialogReturn(&result, 0), -2);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(setConfigDialogChangeParamReturn(0), -2);
    EXPECT_EQ(setConfigDialogFormatParamReturn(2, "x"), -2);
    EXPECT_EQ(doneConfigDialogDLL(), 0);
    EXPECT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), -3);
    EXPECT_EQ(callConfigDialog(0), -2);
    EXPECT_TRUE(TopLevels<TConfigDialog>().empty());
}

TEST_F(ConfigDialogTest, SecondInitKeepsTheOneViewerAndDoneRemovesIt) {
    EXPECT_EQ(initConfigDialogDLL(nullptr, nullptr, 0), 0);
    EXPECT_EQ(initConfigDialogDLL(nullptr, nullptr, 1), 0);
    EXPECT_EQ(TopLevels<TConfigDialog>().size(), 1u);
    int result = 9;
    EXPECT_EQ(getConfigDialogReturn(&result, 5), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(doneConfigDialogDLL(), 0);
    EXPECT_TRUE(TopLevels<TConfigDialog>().empty());
    EXPECT_EQ(callConfigDialog(0), -2);
}

TEST_F(ConfigDialogTest, TreeHoldsTheGroupsOfTheScannersCouplesAndNeverTheHiddenGroup) {
    struct Case {
        int32_t features;
        int couples;
    };
    for (const Case c : {Case{0, 7}, Case{1 << 3, 4}}) {
        world_.status.SetAdditionalFeature(c.features);
        Open([&](TConfigDialog& f) {
            EXPECT_EQ(f.windowTitle(), "Configuration parameters");
            EXPECT_EQ(f.root_node_->text(0), "Configuration parameters");
            EXPECT_TRUE(f.root_node_->isExpanded());
            int couples = 0;
            for (QTreeWidgetItemIterator it(f.tree_view_); *it; ++it) {
                const Parameter* p = TConfigDialog::ParameterOf(*it);
                if (p && p->GetPathName() == "SF") ++couples;
            }
            EXPECT_EQ(couples, c.couples);
            EXPECT_EQ(FindItem(f.tree_view_, "SK-DATA.M"), nullptr);
            EXPECT_NE(FindItem(f.tree_view_, "SF.PSF"), nullptr);

            // The hidden group's members never reach the list either.
            SelectGroup(f, "SK-DATA");
            EXPECT_NE(Row(f, "SK-DATA.PSF_WA_TIME"), nullptr);
            EXPECT_EQ(Row(f, "SK-DATA.M.OSF_LEAD_TIME"), nullptr);
            EXPECT_EQ(f.status_bar_->currentMessage(),
                      "Configuration parameters > Safety configuration");
        });
    }
}

TEST_F(ConfigDialogTest, ListShowsValuesDescriptionsAndTheFormattedRows) {
    Open([&](TConfigDialog& f) {
        SelectGroup(f, "NSK-DATA");
        ASSERT_NE(Row(f, "NSK-DATA.NAME"), nullptr);
        EXPECT_EQ(Row(f, "NSK-DATA.NAME")->text(0), "Configuration name");
        EXPECT_TRUE(Row(f, "NSK-DATA.NAME")->text(1).startsWith("VQ4 TEST"));
        // Selections show their item's text; numbers their description after the value.
        EXPECT_EQ(Row(f, "NSK-DATA.BAUDRATE")->text(1), "115200 Baud");
        // An angle as counted from the scan's start.
        EXPECT_EQ(Row(f, "NSK-DATA.OUTPUT_START")->text(1), QString::fromUtf8("0 (-5.04 \u00b0)"));
        EXPECT_EQ(Row(f, "NSK-DATA.NAME")->text(2), "");

        SelectGroup(f, "SF.PSF");
        QTreeWidgetItem* date = Row(f, "SF.PSF.SWITCH_DEFINITION");
        ASSERT_NE(date, nullptr);
        // The field's switching word as the numbers of the couples it names.
        EXPECT_EQ(date->text(1), "1");
    });
}

// The texts of the change box as the operator reads them: every line of its visible labels,
// from the top down.
QStringList ChangeBoxLines(const TConfigDialog& f) {
    std::vector<const QLabel*> shown;
    for (const QLabel* label : f.group_change_param_->findChildren<QLabel*>())
        if (label->isVisible()) shown.push_back(label);
    std::stable_sort(shown.begin(), shown.end(), [](const QLabel* a, const QLabel* b) {
        return a->geometry().top() < b->geometry().top();
    });
    QStringList lines;
    for (const QLabel* label : shown) lines << label->text().split('\n');
    return lines;
}

// The restart time, the response times, the output resolution and the angles show what their
// number means, in the tree as in the report: 255 of the restart time is a manual restart, any
// other value a time in milliseconds; an angle counts from the scan's start at -5.04 degrees.
// Both languages, with the language's decimal mark; the tree's column shows each text whole.
TEST_F(ConfigDialogTest, TimesAndAnglesReadInTheirUnitsAndTheRestartTime255AsManual) {
    const QString deg = QString::fromUtf8("\u00b0");
    struct Case {
        const char* name;
        const char* value;
        QString english;
        QString german;
    };
    const Case cases[] = {
        {"SK-DATA.PSF_WA_TIME", "255", "manual restart", "manueller Wiederanlauf"},
        {"SK-DATA.PSF_WA_TIME", "254", "254 x 40 ms (10160 ms)", "254 x 40 ms (10160 ms)"},
        {"SK-DATA.PSF_MIN_VIOLATIONS", "3", "3 x 40 ms (120 ms)", "3 x 40 ms (120 ms)"},
        {"SK-DATA.OSF_MIN_VIOLATIONS", "25", "25 x 40 ms (1000 ms)", "25 x 40 ms (1000 ms)"},
        {"NSK-DATA.OUTPUT_RESOLUTION", "3", "3 x 0.36 " + deg + " (1.08 " + deg + ")",
         "3 x 0,36 " + deg + " (1,08 " + deg + ")"},
        {"SK-DATA.MEASURE_START", "14", "14 (0 " + deg + ")", "14 (0 " + deg + ")"},
        {"SK-DATA.MEASURE_STOP", "528", "528 (185.04 " + deg + ")", "528 (185,04 " + deg + ")"},
        {"NSK-DATA.OUTPUT_START", "0", "0 (-5.04 " + deg + ")", "0 (-5,04 " + deg + ")"},
        {"NSK-DATA.OUTPUT_STOP", "100", "100 (30.96 " + deg + ")", "100 (30,96 " + deg + ")"},
        {"NSK-DATA.OUTPUT_MOTION_3", "300", "300 (102.96 " + deg + ")", "300 (102,96 " + deg + ")"},
    };
    InBothLanguages([&](bool german) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " = " + c.value);
            ASSERT_TRUE(
                manager_->SetParameter(c.name, c.value, VqCfgConfigManager::ActualDataId()));
            Open([&](TConfigDialog& f) {
                const std::string name = c.name;
                SelectGroup(f, name.substr(0, name.find('.')));
                QTreeWidgetItem* row = Row(f, name);
                ASSERT_NE(row, nullptr);
                EXPECT_EQ(row->text(1).toStdString(),
                          (german ? c.german : c.english).toStdString());
                const std::vector<textroom::Cut> cuts = textroom::CutTexts(&f);
                EXPECT_TRUE(cuts.empty()) << textroom::Describe(cuts);
            });
        }
    });
}

// The change box says what the number means: the unit and what one step is worth, the value a
// number stands for below each field (following what is typed), and a value with a meaning of
// its own, so that 254 cannot be typed for the manual restart unawares. A plain number gets
// none of these lines.
TEST_F(ConfigDialogTest, TheChangeBoxSaysTheUnitTheStepAndWhatTheRestartTime255Means) {
    const QString deg = QString::fromUtf8("\u00b0");
    struct Case {
        const char* name;
        const char* value;
        const char* typed;
        QStringList english;  // the lines of the box after typing, in order, below the name
        QStringList german;
    };
    const Case cases[] = {
        {"SK-DATA.PSF_WA_TIME",
         "255",
         "254",
         {"Current value", "= manual restart", "New value", "= automatic restart after 10160 ms",
          "Allowed: 1 to 255", "One step: 40 ms", "255 = manual restart"},
         {"Aktueller Wert", "= manueller Wiederanlauf", "Neuer Wert",
          "= automatischer Wiederanlauf nach 10160 ms", "Erlaubt: 1 bis 255", "Ein Schritt: 40 ms",
          "255 = manueller Wiederanlauf"}},
        {"SK-DATA.PSF_WA_TIME",
         "25",
         "255",
         {"Current value", "= automatic restart after 1000 ms", "New value", "= manual restart",
          "Allowed: 1 to 255", "One step: 40 ms", "255 = manual restart"},
         {"Aktueller Wert", "= automatischer Wiederanlauf nach 1000 ms", "Neuer Wert",
          "= manueller Wiederanlauf", "Erlaubt: 1 bis 255", "Ein Schritt: 40 ms",
          "255 = manueller Wiederanlauf"}},
        {"SK-DATA.PSF_MIN_VIOLATIONS",
         "2",
         "4",
         {"Current value", "= 80 ms", "New value", "= 160 ms", "Allowed: 2 to 25",
          "One step: 40 ms"},
         {"Aktueller Wert", "= 80 ms", "Neuer Wert", "= 160 ms", "Erlaubt: 2 bis 25",
          "Ein Schritt: 40 ms"}},
        // Out of range or no number: no value is promised for it.
        {"SK-DATA.PSF_MIN_VIOLATIONS",
         "2",
         "99",
         {"Current value", "= 80 ms", "New value", "Allowed: 2 to 25", "One step: 40 ms"},
         {"Aktueller Wert", "= 80 ms", "Neuer Wert", "Erlaubt: 2 bis 25", "Ein Schritt: 40 ms"}},
        {"SK-DATA.MEASURE_START",
         "14",
         "0",
         {"Current value", "= 0 " + deg, "New value", "= -5.04 " + deg, "Allowed: 0 to 528",
          "One step: 0.36 " + deg},
         {"Aktueller Wert", "= 0 " + deg, "Neuer Wert", "= -5,04 " + deg, "Erlaubt: 0 bis 528",
          "Ein Schritt: 0,36 " + deg}},
        {"SK-DATA.VERSION",
         "4",
         "5",
         {"Current value", "New value", "Allowed: 0 or more"},
         {"Aktueller Wert", "Neuer Wert", "Erlaubt: ab 0"}},
    };
    InBothLanguages([&](bool german) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " = " + c.value + ", typed " + c.typed);
            ASSERT_TRUE(
                manager_->SetParameter(c.name, c.value, VqCfgConfigManager::ActualDataId()));
            Open([&](TConfigDialog& f) {
                const std::string name = c.name;
                SelectGroup(f, name.substr(0, name.find('.')));
                DoubleClickRow(f, name);
                ASSERT_TRUE(f.group_change_param_->isVisible());
                f.edit_change_->selectAll();
                QTest::keyClick(f.edit_change_, Qt::Key_Delete);
                QTest::keyClicks(f.edit_change_, c.typed);
                QStringList lines = ChangeBoxLines(f);
                ASSERT_FALSE(lines.isEmpty());
                lines.removeFirst();  // the parameter's name
                EXPECT_EQ(lines.join('\n').toStdString(),
                          (german ? c.german : c.english).join('\n').toStdString());
                const std::vector<textroom::Cut> cuts = textroom::CutTexts(&f);
                EXPECT_TRUE(cuts.empty()) << textroom::Describe(cuts);
            });
        }
    });
}

// The date row shows the date and the time row the time, each once and as the language writes
// it; the status column explains its marks: a tool tip on each mark, the legend of all three on
// the column's heading.
TEST_F(ConfigDialogTest, TimesReadAsTimesAndTheStatusMarksSayWhatTheyMean) {
    const auto lang = [](const char* id) {
        return QString::fromStdString(LangReader::GetText("CONFIGURATIONS_DIALOG", id));
    };
    // Changed and neither transferred nor saved; changed and transferred (then fetched back: a
    // fetch keeps the mark against the file); changed and saved to a file.
    ASSERT_TRUE(
        manager_->SetParameter("SK-DATA.PSF_WA_TIME", "5", VqCfgConfigManager::ActualDataId()));
    ASSERT_TRUE(
        manager_->SetParameter("SK-DATA.MEASURE_START", "3", VqCfgConfigManager::ActualDataId()));
    ASSERT_TRUE(manager_->SetParameter("SK-DATA.OSF_MIN_VIOLATIONS", "3",
                                       VqCfgConfigManager::ActualDataId()));
    manager_->FindParameterByFullName("SK-DATA.MEASURE_START")->ClearChangedVsDevice();
    manager_->FindParameterByFullName("SK-DATA.OSF_MIN_VIOLATIONS")->ClearChangedVsFile();
    Open([&](TConfigDialog& f) {
        SelectGroup(f, "SK-DATA");
        ASSERT_NE(Row(f, "SK-DATA.DATE"), nullptr);
        ASSERT_NE(Row(f, "SK-DATA.TIME"), nullptr);
        const std::regex time("[0-9][0-9]:[0-9][0-9]");
        const std::regex date("[0-9][0-9]\\.[0-9][0-9]\\.[0-9]{4}");
        EXPECT_EQ(PaintedRow(f, "SK-DATA.DATE"), "Date of the configuration | 29.02.2004 | R");
        EXPECT_EQ(PaintedRow(f, "SK-DATA.TIME"), "Time of the configuration | 10:05 | R");
        SelectGroup(f, "SF.PSF");
        for (const char* path : {"SF.PSF.DATE", "SF.PSF.TIME"}) {
            const std::string shown = PaintedRow(f, path);
            const bool isDate = std::string(path).find("DATE") != std::string::npos;
            EXPECT_EQ(std::regex_search(shown, date), isDate) << path << ": " << shown;
            EXPECT_EQ(std::regex_search(shown, time), !isDate) << path << ": " << shown;
        }

        const QString legend = f.list_view_->headerItem()->toolTip(2);
        for (const char* id : {"status_read_only", "status_stored", "status_edited"})
            EXPECT_TRUE(legend.contains(lang(id))) << id;
        EXPECT_FALSE(legend.contains("since the last transfer or file"));
        SelectGroup(f, "SK-DATA");
        DoubleClickRow(f, "SK-DATA.PSF_MIN_VIOLATIONS");
        TypeAndEnter(f, "2");
        const struct {
            const char* path;
            const char* marks;
            std::vector<const char*> meanings;
        } cases[] = {
            {"SK-DATA.PSF_WA_TIME", "   *   ", {"status_not_transferred", "status_not_saved"}},
            {"SK-DATA.MEASURE_START", "   *   ", {"status_not_saved"}},
            {"SK-DATA.OSF_MIN_VIOLATIONS", "   *   ", {"status_not_transferred"}},
            {"SK-DATA.PSF_MIN_VIOLATIONS", "      *", {"status_edited"}},
            {"SK-DATA.DATE", "R", {"status_read_only"}},
            {"SK-DATA.DUST_ENABLE", "", {}},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.path);
            QTreeWidgetItem* row = Row(f, c.path);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->text(2).toStdString(), c.marks);
            QStringList meanings;
            for (const char* id : c.meanings) meanings << lang(id);
            EXPECT_EQ(row->toolTip(2), meanings.join("\n"));
        }
    });
}

TEST_F(ConfigDialogTest, NumbersAreCheckedAgainstTheirRangeAndSetInTheTemporarySet) {
    // NSK-DATA.OUTPUT_RESOLUTION: minimum 1, maximum 16; SK-DATA.VERSION: no bounds in the
    // layout (no upper check at all).
    const std::string resolution = "NSK-DATA.OUTPUT_RESOLUTION";
    const std::string version = "SK-DATA.VERSION";
    struct Case {
        std::string name;
        const char* typed;
        std::string stored;
        std::vector<std::string> messages;
    };
    // The message names the limit, which is the value now set.
    const auto small = [](const char* limit) {
        return "The value is below the smallest allowed value. The smallest value, " +
               std::string(limit) + ", is set.";
    };
    const auto large = [](const char* limit) {
        return "The value is above the largest allowed value. The largest value, " +
               std::string(limit) + ", is set.";
    };
    const std::string notNumber = "The entry is not a whole number.";
    const Case cases[] = {
        {resolution, "7", "7", {}},
        {resolution, " 12 ", "12", {}},
        {resolution, "0", "1", {small("1")}},
        {resolution, "-5", "1", {small("1")}},
        {resolution, "99", "16", {large("16")}},
        {resolution, "99999", "16", {large("16")}},
        {resolution, "42abc", "4", {notNumber}},
        {resolution, "abc", "4", {notNumber}},
        {version, "60000", "60000", {}},
        {version, "-1", "0", {small("0")}},
    };
    const std::map<std::string, std::string> ranges = {{resolution, "Allowed: 1 to 16"},
                                                       {version, "Allowed: 0 or more"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.typed);
        const std::string& name = c.name;
        const Parameter* p = manager_->GetLayout().FindParameter(name);
        ASSERT_NE(p, nullptr);
        dialogs_ = std::make_shared<SystemDialogs::RecordingProvider>();
        SystemDialogs::Install(dialogs_);
        ASSERT_TRUE(manager_->SetParameter(name, "4", VqCfgConfigManager::ActualDataId()));
        Open([&](TConfigDialog& f) {
            SelectGroup(f, name.substr(0, name.find('.')));
            DoubleClickRow(f, name);
            ASSERT_TRUE(f.group_change_param_->isVisible());
            // The parameter's name in full, wrapped inside the box rather than cut off.
            EXPECT_EQ(f.param_name_label_->text().toStdString(), p->GetLabel());
            EXPECT_TRUE(f.param_name_label_->wordWrap());
            EXPECT_GE(f.param_name_label_->height(),
                      f.param_name_label_->heightForWidth(f.param_name_label_->width()));
            EXPECT_EQ(f.range_label_->text().toStdString(), ranges.at(name));
            EXPECT_TRUE(f.range_label_->isVisible());
            EXPECT_EQ(f.edit_actual_->text(), "4");
            EXPECT_TRUE(f.edit_change_->isVisible());
            EXPECT_FALSE(f.box_change_->isVisible());
            TypeAndEnter(f, c.typed);
            EXPECT_EQ(Temporary(name), c.stored);
            // A refused entry keeps the box open for a correction.
            const bool refused = c.messages == std::vector<std::string>{notNumber};
            EXPECT_EQ(f.group_change_param_->isVisible(), refused);
            // First mark: changed against the scanner (the value set above); second: changed
            // in this dialog.
            EXPECT_EQ(Row(f, name)->text(2).toStdString(), refused ? "   *   " : "   * *");
        });
        EXPECT_EQ(Messages(*dialogs_), c.messages);
        // Cancelled: the actual configuration keeps its value.
        EXPECT_EQ(Actual(name), "4");
    }
}

TEST_F(ConfigDialogTest, SelectionsChangeThroughTheirDropDownList) {
    const std::string name = "NSK-DATA.BAUDRATE";
    const int result = Open([&](TConfigDialog& f) {
        SelectGroup(f, "NSK-DATA");
        DoubleClickRow(f, name);
        ASSERT_TRUE(f.box_change_->isVisible());
        EXPECT_FALSE(f.edit_change_->isVisible());
        EXPECT_EQ(f.box_change_->count(), 6);
        EXPECT_EQ(f.box_change_->currentText(), "115200 Baud");
        f.box_change_->setCurrentIndex(f.box_change_->findText("38400 Baud"));
        QTest::keyClick(f.box_change_, Qt::Key_Return);
        EXPECT_EQ(Temporary(name), "2");
        EXPECT_EQ(Row(f, name)->text(1), "38400 Baud");
        // A selection with no entry chosen changes nothing.
        DoubleClickRow(f, name);
        f.box_change_->setCurrentIndex(-1);
        f.set_param_button_->click();
        EXPECT_EQ(Temporary(name), "2");
        f.ok_button_->click();
    });
    EXPECT_EQ(result, 1);
    // Ok hands the change to the actual configuration, marked as changed against the scanner.
    EXPECT_EQ(Actual(name), "2");
    const Parameter* p = manager_->GetLayout().FindParameter(name);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->IsChangedVsDevice());
}

TEST_F(ConfigDialogTest, AuthorityLevelDecidesWhichRowsChange) {
    // Non-safety data change from level 2, safety data from level 3.
    struct Case {
        uint16_t level;
        bool nonSafety;
        bool safety;
    };
    for (const Case c : {Case{0, false, false}, Case{2, true, false}, Case{3, true, true}}) {
        SCOPED_TRACE(c.level);
        world_.control.SetCurrentLevel(c.level);
        Open([&](TConfigDialog& f) {
            SelectGroup(f, "NSK-DATA");
            EXPECT_EQ(Row(f, "NSK-DATA.OUTPUT_START")->text(2) == "R", !c.nonSafety);
            DoubleClickRow(f, "NSK-DATA.OUTPUT_START");
            EXPECT_EQ(f.group_change_param_->isVisible(), c.nonSafety);
            if (c.nonSafety) {
                TypeAndEnter(f, "100");
                EXPECT_EQ(Temporary("NSK-DATA.OUTPUT_START"), "100");
            }
            SelectGroup(f, "SK-DATA");
            EXPECT_EQ(Row(f, "SK-DATA.PSF_WA_TIME")->text(2) == "R", !c.safety);
            DoubleClickRow(f, "SK-DATA.PSF_WA_TIME");
            EXPECT_EQ(f.group_change_param_->isVisible(), c.safety);
        });
    }
}

TEST_F(ConfigDialogTest, AValueIsRefusedWhenTheLevelFellWhileItsBoxWasOpen) {
    // The box opens at a level that may change the row; the level falls before the value is
    // accepted. Nothing reaches the configuration, not even through ok, and the operator is
    // told why; the row then shows that it is read-only.
    const std::string refusal =
        "The authority level in force no longer allows this parameter to be changed; nothing "
        "was changed.";
    struct Case {
        const char* name;
        uint16_t openAt;
        uint16_t fallTo;
        const char* typed;  // nullptr: a selection, another entry is chosen
    };
    const Case cases[] = {
        {"SK-DATA.PSF_WA_TIME", 3, 2, "5"},
        {"NSK-DATA.BAUDRATE", 2, 1, nullptr},
        {"NSK-DATA.NAME", 3, 0, "HALL 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string temporary = Temporary(name);
        const std::string actual = Actual(name);
        dialogs_ = std::make_shared<SystemDialogs::RecordingProvider>();
        SystemDialogs::Install(dialogs_);
        world_.control.SetCurrentLevel(c.openAt);
        const int result = Open([&](TConfigDialog& f) {
            SelectGroup(f, name.substr(0, name.find('.')));
            DoubleClickRow(f, name);
            ASSERT_TRUE(f.group_change_param_->isVisible());
            world_.control.SetCurrentLevel(c.fallTo);
            if (c.typed) {
                TypeAndEnter(f, c.typed);
            } else {
                f.box_change_->setCurrentIndex(f.box_change_->currentIndex() == 0 ? 1 : 0);
                QTest::keyClick(f.box_change_, Qt::Key_Return);
            }
            EXPECT_EQ(Temporary(name), temporary);
            EXPECT_FALSE(f.group_change_param_->isVisible());
            ASSERT_NE(Row(f, name), nullptr);
            EXPECT_EQ(Row(f, name)->text(2), "R");
            f.ok_button_->click();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Actual(name), actual);
        EXPECT_EQ(Messages(*dialogs_), std::vector<std::string>{refusal});
    }
}

TEST_F(ConfigDialogTest, OkTakesOnlyTheValuesTheLevelInForceStillAllows) {
    // Both values are typed at level 3; the level falls while the dialog is open (another
    // scanner on the line sets it back). Ok takes what the level in force may still change,
    // keeps the others as they were and names them.
    const std::string safety = "SK-DATA.PSF_WA_TIME";  // change level 3
    const std::string name = "NSK-DATA.NAME";          // change level 2
    const std::string safetyBefore = Actual(safety);
    const std::string nameBefore = Actual(name);
    ASSERT_EQ(safetyBefore, "0");
    const std::string notTaken =
        LangReader::GetText("CONFIGURATIONS_DIALOG", "msg_not_taken_level");
    const std::string safetyShown = "Safety configuration\\Restart delay";
    const std::string nameShown = "Non-safety configuration\\Configuration name";
    struct Case {
        uint16_t fallTo;
        bool safetyTaken;
        bool nameTaken;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {3, true, true, {}},
        {2, false, true, {notTaken + "\n\n" + safetyShown}},
        {1, false, false, {notTaken + "\n\n" + nameShown + "\n" + safetyShown}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fallTo);
        world_.control.SetCurrentLevel(3);
        ASSERT_TRUE(
            manager_->SetParameter(safety, safetyBefore, VqCfgConfigManager::ActualDataId()));
        ASSERT_TRUE(manager_->SetParameter(name, nameBefore, VqCfgConfigManager::ActualDataId()));
        dialogs_ = std::make_shared<SystemDialogs::RecordingProvider>();
        SystemDialogs::Install(dialogs_);
        const int result = Open([&](TConfigDialog& f) {
            SelectGroup(f, "SK-DATA");
            DoubleClickRow(f, safety);
            TypeAndEnter(f, "7");
            SelectGroup(f, "NSK-DATA");
            DoubleClickRow(f, name);
            TypeAndEnter(f, "HALL 3");
            ASSERT_EQ(Temporary(safety), "7");
            world_.control.SetCurrentLevel(c.fallTo);
            f.ok_button_->click();
        });
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Actual(safety), c.safetyTaken ? "7" : safetyBefore);
        EXPECT_EQ(Actual(name).substr(0, 6) == "HALL 3", c.nameTaken);
        if (!c.nameTaken) { EXPECT_EQ(Actual(name), nameBefore); }
        EXPECT_EQ(Messages(*dialogs_), c.messages);
        for (const auto& m : dialogs_->Messages())
            EXPECT_EQ(m.caption,
                      LangReader::GetDescription("CONFIGURATIONS_DIALOG", "msg_not_taken_level"));
    }
}

TEST_F(ConfigDialogTest, EscapeInTheChangeBoxCancelsTheWholeDialog) {
    const int result = Open([&](TConfigDialog& f) {
        SelectGroup(f, "NSK-DATA");
        DoubleClickRow(f, "NSK-DATA.OUTPUT_START");
        ASSERT_TRUE(f.edit_change_->isVisible());
        QTest::keyClicks(f.edit_change_, "1");
        QTest::keyClick(f.edit_change_, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(result, 0);
}

// Cancel, Escape and the close box throw away the tree's changes only when the operator says so:
// No (the preselected answer) goes back to the window with the changes kept. Without a change
// the tree closes without a word. While the program ends the close box closes it as Cancel
// would, without the question: nobody is left to answer.
TEST_F(ConfigDialogTest, CancelEscapeAndTheCloseBoxAskBeforeTheChangesAreThrownAway) {
    const std::string before = Actual("NSK-DATA.NAME");
    const auto leaveBy = [](const std::string& way, TConfigDialog& f) {
        if (way == "Escape")
            QTest::keyClick(f.list_view_, Qt::Key_Escape);
        else if (way == "Cancel")
            QTest::mouseClick(f.cancel_button_, Qt::LeftButton);
        else
            f.windowHandle()->close();
    };
    const auto change = [](TConfigDialog& f) {
        SelectGroup(f, "NSK-DATA");
        DoubleClickRow(f, "NSK-DATA.NAME");
        ASSERT_TRUE(f.edit_change_->isVisible());
        TypeAndEnter(f, "HALL 3");
    };
    for (const std::string way : {"Escape", "Cancel", "close box"}) {
        SCOPED_TRACE(way);
        dialogs_->Clear();
        EXPECT_EQ(Open([&](TConfigDialog& f) {
                      leaveBy(way, f);
                      EXPECT_FALSE(f.isVisible()) << "unchanged, it stayed open";
                  }),
                  0);
        EXPECT_TRUE(dialogs_->Messages().empty());
        dialogs_->QueueAnswer(SystemDialogs::Answer::No);
        dialogs_->QueueAnswer(SystemDialogs::Answer::Yes);
        const int result = Open([&](TConfigDialog& f) {
            change(f);
            leaveBy(way, f);
            EXPECT_TRUE(f.isVisible()) << "No closed the tree";
            EXPECT_EQ(Temporary("NSK-DATA.NAME").substr(0, 6), "HALL 3");
            leaveBy(way, f);
            EXPECT_FALSE(f.isVisible()) << "Yes kept the tree open";
        });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Actual("NSK-DATA.NAME"), before);
        const auto asked = dialogs_->Messages();
        ASSERT_EQ(asked.size(), 2u);
        for (const auto& m : asked) {
            EXPECT_EQ(m.text, LangReader::GetText("CONFIGURATIONS_DIALOG", "ask_discard_changes"));
            EXPECT_FALSE(m.caption.empty());
            EXPECT_EQ(m.buttons, SystemDialogs::Buttons::YesNo);
            EXPECT_EQ(SystemDialogs::DefaultAnswer(m), SystemDialogs::Answer::No);
        }
    }
    dialogs_->Clear();
    const int result = Open([&](TConfigDialog& f) {
        change(f);
        MscCallWaits::End();
        f.windowHandle()->close();
        MscCallWaits::Resume();
        EXPECT_FALSE(f.isVisible()) << "the end left the tree open";
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(dialogs_->Messages().empty()) << dialogs_->Messages()[0].text;
    EXPECT_EQ(Actual("NSK-DATA.NAME"), before);
}

TEST_F(ConfigDialogTest, StringsAndBitsTakeNoMoreThanTheirLength) {
    Open([&](TConfigDialog& f) {
        SelectGroup(f, "NSK-DATA");
        DoubleClickRow(f, "NSK-DATA.NAME");
        ASSERT_TRUE(f.edit_change_->isVisible());
        EXPECT_EQ(f.edit_change_->maxLength(), 32);
        TypeAndEnter(f, "HALL 3");
        EXPECT_EQ(Temporary("NSK-DATA.NAME").substr(0, 6), "HALL 3");
        EXPECT_TRUE(Row(f, "NSK-DATA.NAME")->text(1).startsWith("HALL 3"));
    });
}

TEST_F(ConfigDialogTest, AssistantOnlyParametersAreRefusedOrNeedTheAssistant) {
    const std::string refusal =
        "This parameter can only be changed with the configuration assistant, and not for this "
        "application.";
    Open([&](TConfigDialog& f) {
        SelectGroup(f, "NSK-DATA");
        DoubleClickRow(f, "NSK-DATA.OUTPUT_MOTION_2");
        EXPECT_FALSE(f.group_change_param_->isVisible());
        DoubleClickRow(f, "NSK-DATA.OUTPUT_MOTION");
        EXPECT_FALSE(f.group_change_param_->isVisible());
        // The application is changed only in the assistant: it opens on its first page.
        int assistantPage = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (TAssistConfigDialog* a : TopLevels<TAssistConfigDialog>())
                if (a->isVisible()) {
                    assistantPage = a->CurrentTab();
                    closer.stop();
                    a->cancel_button_->click();
                }
        });
        closer.start(10);
        SelectGroup(f, "SK-DATA");
        DoubleClickRow(f, "SK-DATA.APPLICATION");
        closer.stop();
        EXPECT_EQ(assistantPage, 1);
        EXPECT_FALSE(f.group_change_param_->isVisible());
        EXPECT_TRUE(f.isVisible());
    });
    EXPECT_EQ(Messages(*dialogs_), (std::vector<std::string>{refusal, refusal}));
}

TEST_F(ConfigDialogTest, HintShowsTheValueAfterTheMouseRestsOverARow) {
    Open([&](TConfigDialog& f) {
        SelectGroup(f, "NSK-DATA");
        QTreeWidgetItem* row = Row(f, "NSK-DATA.BAUDRATE");
        const QRect rect = f.list_view_->visualItemRect(row);
        const QPoint on(rect.left() + 5, rect.center().y());
        QTest::mouseMove(f.list_view_->viewport(), on);
        f.hint_timer_Timer();
        EXPECT_FALSE(f.hint_text_->isVisible());
        f.hint_timer_Timer();
        EXPECT_TRUE(f.hint_text_->isVisible());
        EXPECT_EQ(f.hint_text_->text(), "115200 Baud");
        // Moved: hidden at the next tick.
        QTest::mouseMove(f.list_view_->viewport(), on + QPoint(3, 0));
        f.hint_timer_Timer();
        EXPECT_FALSE(f.hint_text_->isVisible());
        // Left the list: hidden and forgotten.
        QTest::mouseMove(f.ok_button_, QPoint(2, 2));
        f.hint_timer_Timer();
        f.hint_timer_Timer();
        EXPECT_FALSE(f.hint_text_->isVisible());
    });
}

// Pictures of the tree for a look by eye, into the folder VQ4_SCREENSHOT_DIR names (not a test:
// suites named ...Pictures are left out of the test run).
class ConfigDialogPictures : public ConfigDialogTest {};

TEST_F(ConfigDialogPictures, TheTreeInBothLanguages) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    const QString out = QString::fromLocal8Bit(dir);
    for (const char* lang : {"english", "german"}) {
        language_.reset();
        language_ =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        Open([&](TConfigDialog& f) {
            SelectGroup(f, "NSK-DATA");
            DoubleClickRow(f, "NSK-DATA.OUTPUT_START");
            QApplication::processEvents();  // layout done before the picture
            f.grab().save(out + "/config_dialog_" + lang + ".png");
            SelectGroup(f, "SF.PSF");
            QApplication::processEvents();
            f.grab().save(out + "/config_dialog_field_" + lang + ".png");
            SelectGroup(f, "SK-DATA");
            QApplication::processEvents();
            f.grab().save(out + "/config_dialog_safety_" + lang + ".png");
        });
    }
}

TEST_F(ConfigDialogPictures, TheRestartTimeAndItsChangeBox) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    ASSERT_TRUE(
        manager_->SetParameter("SK-DATA.PSF_WA_TIME", "255", VqCfgConfigManager::ActualDataId()));
    InBothLanguages([&](bool german) {
        Open([&](TConfigDialog& f) {
            SelectGroup(f, "SK-DATA");
            DoubleClickRow(f, "SK-DATA.PSF_WA_TIME");
            f.edit_change_->selectAll();
            QTest::keyClick(f.edit_change_, Qt::Key_Delete);
            QTest::keyClicks(f.edit_change_, "254");
            QApplication::processEvents();
            f.grab().save(QString::fromLocal8Bit(dir) + "/config_dialog_restart_" +
                          (german ? "german" : "english") + ".png");
        });
    });
}

TEST_F(ConfigDialogPictures, TheHintOverARow) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    for (const char* lang : {"english", "german"}) {
        language_.reset();
        language_ =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        Open([&](TConfigDialog& f) {
            SelectGroup(f, "NSK-DATA");
            const QRect rect = f.list_view_->visualItemRect(Row(f, "NSK-DATA.BAUDRATE"));
            QTest::mouseMove(f.list_view_->viewport(), QPoint(rect.left() + 5, rect.center().y()));
            f.hint_timer_Timer();
            f.hint_timer_Timer();
            QApplication::processEvents();
            f.grab().save(QString::fromLocal8Bit(dir) + "/config_dialog_hint_" + lang + ".png");
        });
    }
}

// Pictures of a value refused after the level fell and of the box that names the values ok did
// not take, with the real message box.
TEST_F(ConfigDialogPictures, ARefusedValueAndTheValuesOkDidNotTake) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    const QString out = QString::fromLocal8Bit(dir);
    SystemDialogs::Install(std::make_shared<VclSystemDialogs>());
    for (const char* lang : {"english", "german"}) {
        language_.reset();
        language_ =
            dialogs_test::ScopedLanguage::Shipped(std::string("vq4language_") + lang + ".cfg");
        auto watch =
            dialogs_test::GrabMessageBoxes(out + "/config_dialog_refused_box_" + lang + ".png");
        world_.control.SetCurrentLevel(3);
        Open([&](TConfigDialog& f) {
            SelectGroup(f, "SK-DATA");
            DoubleClickRow(f, "SK-DATA.PSF_WA_TIME");
            world_.control.SetCurrentLevel(2);
            TypeAndEnter(f, "5");
            QApplication::processEvents();
            f.grab().save(out + "/config_dialog_refused_" + lang + ".png");
        });
        watch =
            dialogs_test::GrabMessageBoxes(out + "/config_dialog_not_taken_box_" + lang + ".png");
        world_.control.SetCurrentLevel(3);
        Open([&](TConfigDialog& f) {
            SelectGroup(f, "SK-DATA");
            DoubleClickRow(f, "SK-DATA.PSF_WA_TIME");
            TypeAndEnter(f, "7");
            SelectGroup(f, "NSK-DATA");
            DoubleClickRow(f, "NSK-DATA.NAME");
            TypeAndEnter(f, "HALL 3");
            world_.control.SetCurrentLevel(1);
            f.ok_button_->click();
        });
    }
}

TEST_F(ConfigDialogTest, KeyboardMovesThroughTreeAndListAndOpensTheChangeBox) {
    Open([&](TConfigDialog& f) {
        // Down from the root selects the first group and lists its parameters.
        f.tree_view_->setFocus();
        QTest::keyClick(f.tree_view_, Qt::Key_Down);
        ASSERT_NE(TConfigDialog::ParameterOf(f.tree_view_->currentItem()), nullptr);
        EXPECT_EQ(TConfigDialog::ParameterOf(f.tree_view_->currentItem())->GetPathName(),
                  "NSK-DATA");
        EXPECT_NE(Row(f, "NSK-DATA.NAME"), nullptr);
        // Enter on a group changes nothing; Enter on a row opens its change box.
        QTest::keyClick(f.tree_view_, Qt::Key_Return);
        EXPECT_FALSE(f.group_change_param_->isVisible());
        f.list_view_->setFocus();
        f.list_view_->setCurrentItem(Row(f, "NSK-DATA.NAME"));
        QTest::keyClick(f.list_view_, Qt::Key_Down);
        ASSERT_EQ(f.list_view_->currentItem(), Row(f, "NSK-DATA.DESCRIPTION"));
        QTest::keyClick(f.list_view_, Qt::Key_Return);
        EXPECT_TRUE(f.group_change_param_->isVisible());
        EXPECT_EQ(f.edit_change_->maxLength(), 64);
        // Answers nobody waits for change nothing.
        EXPECT_EQ(setConfigDialogFormatParamReturn(2, "stray"), 0);
        const int rows = f.list_view_->topLevelItemCount();
        EXPECT_EQ(setConfigDialogFormatParamReturn(2, "stray"), 0);
        EXPECT_EQ(f.list_view_->topLevelItemCount(), rows);
        // The list taking the focus hides the change box.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
        QApplication::sendEvent(f.list_view_, &focusIn);
        EXPECT_FALSE(f.group_change_param_->isVisible());
    });
}

}  // namespace
