// The three service windows take every text from the language file in use: German here.
#include <QPrinter>
#include <QTest>
#include <iterator>
#include <regex>

#include "diagnosis/dgn_value_formats.h"
#include "diagnosis/dgn_vq4_error_list.h"
#include "diagnosis_test_rig.h"
#include "dialogs/diagnosis/vcldiagnosisdialog.h"
#include "dialogs/diagnosis/vcldiagnosisviewer.h"
#include "dialogs/diagnosis/vclerrorlistdialog.h"
#include "dialogs/diagnosis/vclerrorlistviewer.h"
#include "dialogs/diagnosis/vclvq4windowsupervisiondialog.h"
#include "dialogs/system/vcltext.h"
#include "support/number_texts.h"
#include "support/pdf_text.h"
#include "vq4/errinterface.h"

using namespace diagtest;

namespace {

// Each window has a block of its own and is gone before the next one opens. The error handler
// stays open around all three blocks and is closed last.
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
        // The window lists the values in this order, which is why row 0 is expected below to be
        // the software version. Id 3 fails on purpose, so the window also has to open with a value
        // that cannot be read.
        FakeDgnManager manager({{"softwareVersion", 16}, {"systemName", 1}, {"serialNumber", 3}});
        manager.reads[16] = {{'V', '7', '.', '2'}, false};
        manager.reads[1] = {{'V', 'Q', '4'}, false};
        manager.reads[3] = {{}, true};
        // The viewer is handed no manager and yet shows the values of the fake, so the fake must
        // be built and filled before it and must outlive it.
        VqDgnDiagnosisViewer viewer(nullptr, nullptr);
        TDiagnosisDialog& d = *viewer.GetWindow();
        d.show();
        EXPECT_EQ(d.windowTitle(), vclLangHeadline("DIAGNOSIS_DIALOG"));
        // The comparison above ties the title to its entry in the language file; this one proves
        // that the entry in force is the German one.
        EXPECT_EQ(d.windowTitle(), "Diagnosewerte des Scanners");
        EXPECT_EQ(d.ok_button_->text(), "Schließen");
        EXPECT_EQ(d.list_view_->headerItem()->text(0), "Name");
        EXPECT_EQ(d.list_view_->headerItem()->text(1), "Wert");
        EXPECT_EQ(d.list_view_->topLevelItem(0)->text(0), "Softwareversion");
        Screenshot(d, "diagnosis_values_de.png");
        // Saving asks as every save dialog of the program does, in German.
        dialogs->QueueFile(std::nullopt);
        // The answer has to be queued before the click, because the click asks for the file at
        // once. What counts afterwards is the recorded request, with its title and filter.
        d.save_button_->click();
        const auto files = dialogs->Files();
        ASSERT_EQ(files.size(), 1u);
        EXPECT_EQ(files[0].title, "Datei speichern");
        ASSERT_EQ(files[0].filters.size(), 1u);
        EXPECT_EQ(files[0].filters[0].name, "Textdateien (*.txt)");
    }
    {
        DgnVQ4ErrorList list;
        list.Create(2, 5);
        list.At(0).Set(1, 1, 7, 0);
        list.At(1).Set(4, 2, 1, 0);
        VqDgnVQ4ErrorListViewer viewer(&list);
        TErrorListDialog& d = *viewer.GetWindow();
        // The test numbers the lines itself and hands them to the window, with the entry texts
        // taken from the list.
        d.SetErrorLines({"1. " + list.At(0).GetText(), "2. " + list.At(1).GetText()});
        d.SetErrorNumber(5);
        d.show();
        // The text may reach the window only after events have run, so the test waits for it
        // before it checks the captions and takes the picture.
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
    // The blocks above have ended, so no window is left that could still ask the handler for a
    // text.
    EXPECT_EQ(doneErrHandlerDLL(), 0);
}

// Turns a text into the bytes of an answer, one per character and without a closing zero.
DgnManager::Bytes BytesOf(const std::string& text) {
    return DgnManager::Bytes(text.begin(), text.end());
}

// In German the window says so where the scanner did not answer, names the labels inside the
// device type and the identity in German and writes its numbers the German way (decimal comma,
// one blank before the unit); the printout and the saved copy read as the window does.
TEST(DiagnosisWindowsLanguageTest, UnreadValuesTheDeviceTypeAndNumbersReadGerman) {
    auto language = dialogs_test::ScopedLanguage::Shipped("vq4language_german.cfg");
    auto dialogs = std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider(dialogs);
    // The order here must be that of the expected table below, as the two are compared row by row
    // by index.
    FakeDgnManager manager({{"serialNumber", 3},
                            {"deviceType", 33},
                            {"scanDuration", 29},
                            {"dustToleranceZone", 31},
                            {"tdcSelectedResolution", 49},
                            {"autoRebootType", 35},
                            {"softwareVersion", 16},
                            {"vqID", 12}});
    manager.reads[3] = {{}, true};
    // The raw text has no blank after the colons. The window must translate the label "Type" and
    // add the blank, which gives "[Typ: 00A3]".
    manager.reads[33] = {BytesOf("[Type:00A3] [Version:B05]"), false};
    manager.reads[29] = {BytesOf("40ms"), false};
    // Blanks go in before the units only: "2000mm" becomes "2000 mm", while the blanks after the
    // first bracket and at the end stay.
    manager.reads[31] = {BytesOf("[ 0..2000mm: +100mm -50mm ] "), false};
    // Checks a label, a decimal sign and a second label in one value: 38.5802 becomes 38,5802 and
    // "table index" becomes "Tabellenindex".
    manager.reads[49] = {BytesOf("[TDC resolution: 38.5802 ps] [table index: 2] "), false};
    manager.reads[35] = {BytesOf("8787 (ENABLED)"), false};
    manager.reads[16] = {BytesOf("V7.2"), false};
    // The two blanks and the "#" turn into a comma and the word "Kennung"; the number and the name
    // stay as they are.
    manager.reads[12] = {BytesOf("CRC: 4660  #: ABC"), false};
    VqDgnDiagnosisViewer viewer(nullptr, nullptr);
    TDiagnosisDialog& d = *viewer.GetWindow();
    // The texts are in code page 1252, where E4 is ä and F6 is ö, and the window's texts are
    // converted to it before comparing. A hex escape takes in every hex digit after it, so a
    // letter from a to f must not follow one directly; here t and s do.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Seriennummer", "-- Fehler --"},
        {"Ger\xE4tetyp", "[Typ: 00A3] [Version: B05]"},
        {"Scandauer", "40 ms"},
        {"Staubtoleranzzonen", "[ 0..2000 mm: +100 mm -50 mm ] "},
        {"TDC-Aufl\xF6sung", "[TDC-Aufl\xF6sung: 38,5802 ps] [Tabellenindex: 2] "},
        {"Automatischer Neustart", "8787 (eingeschaltet)"},
        // A version is no number.
        {"Softwareversion", "V7.2"},
        {"Ger\xE4teidentit\xE4t", "CRC: 4660, Kennung: ABC"},
    };
    // Stops the test when the number of rows differs, since the loop would otherwise reach for
    // rows that do not exist.
    ASSERT_EQ(d.list_view_->topLevelItemCount(), int(expected.size()));
    for (int i = 0; i < int(expected.size()); ++i) {
        SCOPED_TRACE(expected[size_t(i)].first);
        EXPECT_EQ(vclToCp1252(d.list_view_->topLevelItem(i)->text(0)), expected[size_t(i)].first);
        const std::string value = vclToCp1252(d.list_view_->topLevelItem(i)->text(1));
        EXPECT_EQ(value, expected[size_t(i)].second);
        // The second argument asks for the German rules. This check is independent of the expected
        // texts, so a badly written number in the table above would be noticed too.
        const auto faults = vq4test::NumberFaults(value, true);
        EXPECT_TRUE(faults.empty()) << vq4test::Describe(faults);
    }
    d.show();
    Screenshot(d, "diagnosis_values_numbers_de.png");

    const auto folder = dialogs_test::FreshDir("german");
    viewer.StoreToFile((folder / "values.txt").string());
    const auto lines = ReadLines(folder / "values.txt");
    ASSERT_EQ(lines.size(), expected.size());
    // Row 0 is the serial number, whose read fails. Only the last 12 characters are compared, the
    // length of "-- Fehler --", as other text stands before the value.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 12), "-- Fehler --");

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((folder / "values.pdf").string()));
    viewer.Print(printer);
    // The copy is made before the printed text is checked, so it is there to look at when a check
    // fails. It has a variable of its own, apart from the one Screenshot reads.
    if (const char* look = std::getenv("VQ4_SCREENSHOT_DIR"))
        std::filesystem::copy_file(folder / "values.pdf",
                                   std::filesystem::path(look) / "diagnosis_values_de.pdf",
                                   std::filesystem::copy_options::overwrite_existing);
    // The layout mode fills the gaps between columns with blanks, so all blanks are removed and
    // the texts sought below have none. The blank before a unit is therefore checked in the window
    // only.
    const std::string printed = vq4test::WithoutBlanks(
        vq4test::RunTool("pdftotext -layout '" + (folder / "values.pdf").string() + "' -"));
    for (const char* shown : {"--Fehler--", "[Typ:00A3][Version:B05]", "40ms", "38,5802ps"})
        EXPECT_NE(printed.find(shown), std::string::npos) << shown;
    // An unread value must not fall back to an English error text on paper. The search is
    // case-sensitive and finds the lower-case word.
    EXPECT_EQ(printed.find("error"), std::string::npos);
}

// The labels inside the scanner's structured values read in the window's language: no English
// word of the scanner's is left in German, and the numbers of every value follow the language
// (decimal comma in German, one blank before each unit).
TEST(DiagnosisWindowsLanguageTest, TheLabelsInsideStructuredValuesAreInTheWindowsLanguage) {
    // Names and ids of the values whose text is made up of labelled parts. Row i of the window
    // belongs to entry i, which the trace below relies on.
    const std::pair<const char*, uint16_t> values[] = {{"vqID", 12},
                                                       {"refMeasureValues", 15},
                                                       {"tdcValues", 17},
                                                       {"calibValuesDist", 18},
                                                       {"calibValuesAmp", 19},
                                                       {"calibValuesVoltage", 20},
                                                       {"calibValuesMisc", 21},
                                                       {"winCheckValues", 22},
                                                       {"actualValuesV", 23},
                                                       {"calibValuesWin", 24},
                                                       {"winCheckLimits", 36},
                                                       {"tdcLimits", 37},
                                                       {"hvActualValues", 38},
                                                       {"hvTableValues", 39},
                                                       {"actTdcVoltages", 47},
                                                       {"tdcRegisterContent", 48},
                                                       {"tdcSelectedResolution", 49},
                                                       {"tdcVoltageLimits", 50},
                                                       {"cpuBoardDiag", 51}};
    // A word counts only when no letter touches it, so the "index" inside "Tabellenindex" is no
    // hit. Upper and lower case differ, which is why "ratio" and "Ratio" are both listed.
    const std::regex english(
        "(^|[^A-Za-z])(limit|ratio|Ratio|resolution|index|multiplicator|Bright|Dark|Noise|Offset|"
        "Value|Upper|Lower|Dirt|Distance|Identifier|MV|mv|Type)([^A-Za-z]|$)");
    // The English pass checks the row count and the numbers; the search for English words belongs
    // to the German pass alone.
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        const bool german = std::string(file).find("german") != std::string::npos;
        // Declared inside the loop, so the first language is given back before the second file is
        // loaded.
        auto language = dialogs_test::ScopedLanguage::Shipped(file);
        std::vector<std::pair<std::string, uint16_t>> names(std::begin(values), std::end(values));
        FakeDgnManager manager(names);
        for (const auto& [name, id] : values) {
            // The datum of the size the value has, of bytes that differ.
            DgnValueFormats::Bytes datum;
            std::string raw;
            // Adds a byte at a time until the formatter accepts the size, and gives up at 64
            // bytes. The bytes run 65, 102, 139, 176, 213, 250 and then 31, as 287 wraps at 256.
            // The step 37 is odd, so no byte repeats within 64.
            while (raw.empty() && datum.size() < 64) {
                datum.push_back(static_cast<uint8_t>(datum.size() * 37 + 65));
                raw = DgnValueFormats::Structured(id, datum);
            }
            // Without a text the value would go unchecked, so a size that is not found ends the
            // test.
            ASSERT_FALSE(raw.empty()) << name;
            // The fake answers with the formatter's raw text, and it is left to the window to
            // translate its labels and adapt its numbers.
            manager.reads[id] = {BytesOf(raw), false};
        }
        VqDgnDiagnosisViewer viewer(nullptr, nullptr);
        TDiagnosisDialog& d = *viewer.GetWindow();
        ASSERT_EQ(d.list_view_->topLevelItemCount(), int(std::size(values)));
        for (int i = 0; i < d.list_view_->topLevelItemCount(); ++i) {
            const std::string value = vclToCp1252(d.list_view_->topLevelItem(i)->text(1));
            SCOPED_TRACE(values[i].first + std::string(": ") + value);
            if (german) {
                EXPECT_FALSE(std::regex_search(value, english)) << "an English word";
            }
            // The flag picks the rules of the language in use, so a decimal point is right in the
            // first pass and a fault in the second.
            const auto faults = vq4test::NumberFaults(value, german);
            EXPECT_TRUE(faults.empty()) << vq4test::Describe(faults);
        }
        d.show();
        Screenshot(d, german ? "diagnosis_structured_de.png" : "diagnosis_structured_en.png");
    }
}

}  // namespace
