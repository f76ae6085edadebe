// The three service windows take every text from the language file in use: German here.
#include <QTest>

#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vcldiagnosisdialog.h"
#include "dialogs/diagnosis/vcldiagnosisviewer.h"
#include "dialogs/diagnosis/vclerrorlistdialog.h"
#include "dialogs/diagnosis/vclerrorlistviewer.h"
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"
#include "dialogs/system/vcltext.h"
#include "vq4/errinterface.h"

using namespace diagtest;

namespace {

TEST(DiagnosisWindowsLanguageTest, CaptionsButtonsAndHeadingsAreGerman) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    auto dialogs = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider(dialogs);
    ASSERT_EQ(
        initErrHandlerDLL(
            "error.log",
            (std::string(std::getenv("VQ4_CONFIG_FILES")) + "/vq4error_list.cfg").c_str(), nullptr),
        0);
    {
        FakeDgnManager manager({{"softwareVersion", 16}, {"systemName", 1}, {"serialNumber", 3}});
        manager.reads[16] = {{'V', '7', '.', '2'}, false};
        manager.reads[1] = {{'V', 'Q', '4'}, false};
        manager.reads[3] = {{}, true};
        VqDgnDiagnosisViewer viewer(nullptr, nullptr);
        TDiagnosisDialog& d = *viewer.GetWindow();
        d.show();
        EXPECT_EQ(d.windowTitle(), vclLangHeadline("DIAGNOSIS_DIALOG"));
        EXPECT_EQ(d.windowTitle(), "Diagnosewerte des Scanners");
        EXPECT_EQ(d.ok_button_->text(), "Schließen");
        EXPECT_EQ(d.list_view_->headerItem()->text(0), "Wert");
        EXPECT_EQ(d.list_view_->topLevelItem(0)->text(0), "Softwareversion");
        Screenshot(d, "diagnosis_values_de.png");
    }
    {
        DgnVQ4ErrorList list;
        list.Create(2, 5);
        list.At(0).Set(1, 1, 7, 0);
        list.At(1).Set(4, 2, 1, 0);
        VqDgnVQ4ErrorListViewer viewer(&list);
        TErrorListDialog& d = *viewer.GetWindow();
        d.SetErrorLines({"1. " + list.At(0).GetText(), "2. " + list.At(1).GetText()});
        d.SetErrorNumber(5);
        d.show();
        ASSERT_TRUE(dialogs_test::WaitFor([&] { return !d.error_list_->toPlainText().isEmpty(); }));
        EXPECT_EQ(d.windowTitle(), "Fehlerliste des Scanners");
        EXPECT_EQ(d.number_label_->text(), "Anzahl der Fehler");
        EXPECT_EQ(d.save_button_->text(), "Speichern ...");
        Screenshot(d, "error_list_de.png");
    }
    {
        TVQ4WindowSupervisionDialog d(nullptr);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Frontscheibenüberwachung");
        EXPECT_EQ(d.adjust_button_->text(), "Kalibrieren");
        EXPECT_EQ(d.value_grid_->item(1, 0)->text(), "Dunkelwert");
        Screenshot(d, "window_supervision_de.png");
    }
    EXPECT_EQ(doneErrHandlerDLL(), 0);
}

}  // namespace
