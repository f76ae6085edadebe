// The print preview of the protective fields through its export: the fields of the actual
// configuration on the graph control with their reference-contour runs, the view buttons,
// and the page printed to PDF with its header, picture, maxima and range lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "cfgmanager/cfg_test_util.h"
#include "dialogs/contour/vclprintpadialog.h"
#include "dialogs/system/vcltext.h"
#include "dialogs_test_util.h"
#include "foundation/startup.h"
#include "platform/system_dialogs.h"
#include "plot/plot_widget.h"
#include "support/number_texts.h"
#include "support/pdf_text.h"
#include "support/recording_printer.h"
#include "vq4/vclcontour_itf.h"
#include "vq4graph/tvq4graph.h"

using dialogs_test::TopLevels;
using dialogs_test::WhenIdle;

namespace {

namespace fs = std::filesystem;
using vq4test::RunTool;

// Field 0 with a flagged run over distances 100..150, a lone flagged distance 300 and a
// faded-out stretch 400..420.
cfgtest::Bytes ImageWithRuns() {
    cfgtest::Bytes image = cfgtest::PlausibleImage(2000);
    const uint32_t block = cfgtest::kFieldStart;
    for (uint32_t i = 100; i <= 150; ++i) cfgtest::PutWord(image, block + 2 * i, 0x8000 | 2000);
    cfgtest::PutWord(image, block + 2 * 300, 0x8000 | 2000);
    for (uint32_t i = 400; i <= 420; ++i) cfgtest::PutWord(image, block + 2 * i, 0);
    cfgtest::MakeConsistent(image);
    return image;
}

class PrintPreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        language_ = dialogs_test::ScopedLanguage::Shipped("vq4language_english.cfg");
        manager_ = std::make_unique<cfgtest::TestManager>(cfgtest::ShippedLayout(), nullptr, 3);
        manager_->Fill(0, ImageWithRuns());
        world_.status.SetConfigSourceFile();
    }
    // The printer choice of a test goes with it, even when a check ended the test early: a test
    // after it must meet the real print dialog.
    void TearDown() override { TPrintPADialog::choosePrinter = savedChooser_; }

    // Opens the preview on a field and runs look() on the shown form before closing it.
    int Open(int32_t field, const std::function<void(TPrintPADialog&)>& look) {
        WhenIdle([look] {
            auto forms = TopLevels<TPrintPADialog>();
            if (forms.size() != 1 || !forms[0]->isVisible()) {
                ADD_FAILURE() << "the preview is not shown";
                return;
            }
            look(*forms[0]);
            forms[0]->cancel_button_->click();
        });
        return showPrintPADialog(field);
    }

    static std::vector<std::string> Runs(TVQ4Graph& g) {
        std::vector<std::string> runs;
        for (const auto& n : g.polylineManager()->Names())
            if (n.rfind("RCS", 0) == 0) runs.push_back(n);
        return runs;
    }

    cfgtest::World world_;
    std::unique_ptr<dialogs_test::ScopedLanguage> language_;
    std::unique_ptr<cfgtest::TestManager> manager_;
    std::function<bool(QPrinter&, QWidget*)> savedChooser_ = TPrintPADialog::choosePrinter;
    std::shared_ptr<SystemDialogs::RecordingProvider> boxes_ =
        std::make_shared<SystemDialogs::RecordingProvider>();
    SystemDialogs::ScopedProvider provider_{boxes_};
};

TEST(PrintPreviewFrameTest, WithoutConfigurationManagerNothingOpens) {
    EXPECT_EQ(showPrintPADialog(0), -2);
    EXPECT_TRUE(TopLevels<TPrintPADialog>().empty());
}

TEST_F(PrintPreviewTest, ShowsTheChosenFieldWithItsReferenceRunsAndSwitchesFields) {
    const int result = Open(0, [](TPrintPADialog& f) {
        TVQ4Graph& g = *f.vq4graph_;
        EXPECT_EQ(f.FieldCount(), 14);
        EXPECT_EQ(f.selected_pa_combobox_->count(), 14);
        EXPECT_EQ(f.selected_pa_combobox_->itemText(0), "PSF 1");
        EXPECT_EQ(f.selected_pa_combobox_->itemText(3), "OSF 2");
        EXPECT_EQ(g.areaManager()->Names().size(), 14u);
        EXPECT_EQ(g.GetPlotAreaColor(), 0xFFFFFFu);
        EXPECT_FALSE(f.fill_color_panel_->isVisible());
        // Only the shown field carries plot data, in metres.
        auto& plot = *g.graph();
        const auto pa1 = plot.plotData(plot.findPlot("PA1"));
        ASSERT_EQ(pa1.size(), 531u);
        EXPECT_NEAR(std::hypot(pa1[10].x(), pa1[10].y()), 2.0, 1e-9);
        EXPECT_TRUE(plot.plotData(plot.findPlot("PA2")).empty());
        EXPECT_EQ(plot.plotStyle(plot.findPlot("PA1"))->color, 0xFF0000u);
        EXPECT_EQ(plot.plotStyle(plot.findPlot("PA1"))->lineWidth, 3);
        EXPECT_EQ(Runs(g), (std::vector<std::string>{"RCS1", "RCS2"}));
        EXPECT_EQ(g.GetPolyline("RCS1").GetCount(), 51u);
        EXPECT_EQ(g.GetPolyline("RCS2").GetCount(), 1u);
        EXPECT_EQ(plot.plotStyle(plot.findPlot("RCS1"))->lineWidth, 8);
        EXPECT_EQ(plot.plotStyle(plot.findPlot("RCS2"))->pointStyle,
                  vq4::plot::PointStyle::SolidCircle);
        EXPECT_EQ(plot.plotStyle(plot.findPlot("RCS2"))->color, 0x0000FFu);

        // An object field has no runs; the runs of the previous field are gone.
        f.selected_pa_combobox_->setCurrentIndex(1);
        EXPECT_TRUE(Runs(g).empty());
        EXPECT_TRUE(plot.plotData(plot.findPlot("PA1")).empty());
        EXPECT_EQ(plot.plotData(plot.findPlot("PA2")).size(), 531u);
        EXPECT_EQ(plot.plotStyle(plot.findPlot("PA2"))->color, 0x008000u);

        // The view buttons.
        QTest::mouseClick(f.zoom_all_toolbutton_, Qt::LeftButton);
        EXPECT_EQ(plot.axisRange(vq4::plot::Axis::X).span(), 140.0);
        QTest::mouseClick(f.zoom_in_toolbutton_, Qt::LeftButton);
        EXPECT_NEAR(plot.axisRange(vq4::plot::Axis::X).span(), 112.0, 1e-9);
        QTest::mouseClick(f.zoom_out_toolbutton_, Qt::LeftButton);
        EXPECT_NEAR(plot.axisRange(vq4::plot::Axis::X).span(), 140.0, 1e-9);
        QTest::mouseClick(f.show_down_bitbtn_, Qt::LeftButton);
        EXPECT_EQ(plot.axisRange(vq4::plot::Axis::Y).min, -10.0);
        QTest::mouseClick(f.background_invers_button_, Qt::LeftButton);
        EXPECT_EQ(g.GetPlotAreaColor(), 0u);
        QTest::mouseClick(f.background_invers_button_, Qt::LeftButton);
        EXPECT_EQ(g.GetPlotAreaColor(), 0xFFFFFFu);
        // Escape closes the preview as Cancel does.
        QTest::keyClick(&f, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(TopLevels<TPrintPADialog>().empty());
}

// The graph's tick labels, on the screen and printed, write numbers as the language does.
TEST_F(PrintPreviewTest, TheTickLabelsTakeTheLanguagesDecimalSeparator) {
    for (const auto& [file, separator] :
         {std::pair{"vq4language_german.cfg", ','}, std::pair{"vq4language_english.cfg", '.'}}) {
        SCOPED_TRACE(file);
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(file);
        QChar shown;
        EXPECT_EQ(
            Open(0, [&](TPrintPADialog& f) { shown = f.vq4graph_->graph()->decimalSeparator(); }),
            0);
        EXPECT_EQ(shown, QChar(separator));
    }
}

TEST_F(PrintPreviewTest, AFieldIndexOutsideTheFieldsOpensTheFirst) {
    for (int32_t index : {14, 99, -1}) {
        EXPECT_EQ(Open(index, [](TPrintPADialog& f) { EXPECT_EQ(f.ShownField(), 0); }), 0);
    }
    EXPECT_EQ(Open(5, [](TPrintPADialog& f) { EXPECT_EQ(f.ShownField(), 5); }), 0);
}

TEST_F(PrintPreviewTest, WithoutActualDataTheExportFails) {
    manager_->ReleaseDataSets();
    WhenIdle([] {
        for (auto* f : TopLevels<TPrintPADialog>()) {
            ADD_FAILURE() << "the preview opened without data";
            f->cancel_button_->click();
        }
    });
    EXPECT_EQ(showPrintPADialog(0), -1);
}

TEST_F(PrintPreviewTest, PrintedPageHoldsHeaderPictureMaximaAndRangeLists) {
    const fs::path pdf = fs::current_path() / "print_pa.pdf";
    fs::remove(pdf);
    TPrintPADialog::choosePrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    const int result = Open(0, [](TPrintPADialog& f) { f.print_button_->click(); });
    TPrintPADialog::choosePrinter = savedChooser_;
    EXPECT_EQ(result, 0);
    ASSERT_TRUE(fs::exists(pdf));

    const std::string text = RunTool("pdftotext -layout '" + pdf.string() + "' -");
    for (const char* want : {"Protective field", "PSF 1", "Name of the field", "FIELD 0",
                             "Defined on", "Configuration name", "VQ4 TEST", "Configuration from",
                             "file", "Serial number of the scanner", "no scanner connected",
                             "Largest distances of the field in mm:", "front: 2000",
                             "Faded-out segments:", "Reference contour segments:"})
        EXPECT_NE(text.find(want), std::string::npos) << want << "\n" << text;
    // The faded-out list comes before the reference contour list.
    EXPECT_LT(text.find("Faded-out segments"), text.find("Reference contour segments"));
    const std::string images = RunTool("pdfimages -list '" + pdf.string() + "'");
    EXPECT_NE(images.find("image"), std::string::npos) << images;
}

// The printed page reads as its language writes: a colon right after its label, every distance
// positive (the left one too), the axes' unit beside the picture, numbers, units and dates as
// the language expects them.
TEST_F(PrintPreviewTest, ThePrintedPageReadsAsItsLanguageWrites) {
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        const bool german = std::string(file).find("german") != std::string::npos;
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(file);
        const fs::path pdf = fs::current_path() / (std::string("print_pa_") + file + ".pdf");
        fs::remove(pdf);
        TPrintPADialog::choosePrinter = [pdf](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf.string()));
            return true;
        };
        EXPECT_EQ(Open(0, [](TPrintPADialog& f) { f.print_button_->click(); }), 0);
        TPrintPADialog::choosePrinter = savedChooser_;
        ASSERT_TRUE(fs::exists(pdf));
        if (const char* look = std::getenv("VQ4_SCREENSHOT_DIR"))
            fs::copy_file(pdf,
                          fs::path(look) / (german ? "field_print_de.pdf" : "field_print_en.pdf"),
                          fs::copy_options::overwrite_existing);
        const std::string text = RunTool("pdftotext -layout '" + pdf.string() + "' -");
        // A heading ends in its colon; the header's labels stand in an aligned column.
        EXPECT_FALSE(std::regex_search(text, std::regex("[^ ] :[ \f]*(\n|$)")))
            << "a blank before a colon\n"
            << text;
        const std::string left = vclToCp1252(vclLangText("PRINT_PA_DIALOG", "max_left"));
        const size_t at = text.find(left + ": ");
        ASSERT_NE(at, std::string::npos) << text;
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[at + left.size() + 2])))
            << text.substr(at, 20);
        EXPECT_NE(text.find("[m]"), std::string::npos) << text;
        const auto faults = vq4test::NumberFaults(text, german);
        EXPECT_TRUE(faults.empty()) << vq4test::Describe(faults);
    }
}

// The preview's picture buttons say in their tips what they do, in the language in use.
TEST_F(PrintPreviewTest, EveryPictureButtonOfThePreviewShowsATip) {
    for (const char* file : {"vq4language_english.cfg", "vq4language_german.cfg"}) {
        SCOPED_TRACE(file);
        language_.reset();
        language_ = dialogs_test::ScopedLanguage::Shipped(file);
        std::vector<std::pair<std::string, QString>> tips;
        EXPECT_EQ(Open(0,
                       [&](TPrintPADialog& f) {
                           for (QAbstractButton* b :
                                {static_cast<QAbstractButton*>(f.zoom_in_toolbutton_),
                                 static_cast<QAbstractButton*>(f.zoom_out_toolbutton_),
                                 static_cast<QAbstractButton*>(f.zoom_all_toolbutton_),
                                 static_cast<QAbstractButton*>(f.show_up_bitbtn_),
                                 static_cast<QAbstractButton*>(f.show_down_bitbtn_),
                                 static_cast<QAbstractButton*>(f.show_left_bitbtn_),
                                 static_cast<QAbstractButton*>(f.show_right_bitbtn_),
                                 static_cast<QAbstractButton*>(f.show_opt_bitbtn_)}) {
                               // The tip shown when the mouse rests on the button.
                               QHelpEvent rest(QEvent::ToolTip, QPoint(4, 4),
                                               b->mapToGlobal(QPoint(4, 4)));
                               QApplication::sendEvent(b, &rest);
                               tips.emplace_back(b->objectName().toStdString(), QToolTip::text());
                               QToolTip::hideText();
                           }
                       }),
                  0);
        ASSERT_EQ(tips.size(), 8u);
        for (const auto& [name, tip] : tips) EXPECT_GE(tip.size(), 5) << name;
    }
}

// The logo comes from beside the program, not from the folder the program was started in.
TEST_F(PrintPreviewTest, PrintedPageCarriesTheLogoBesideTheProgram) {
    ASSERT_FALSE(fs::exists("flogo.bmp"));
    const QImage logo(QString::fromStdString((Startup::ProgramDirectory() / "flogo.bmp").string()));
    ASSERT_FALSE(logo.isNull()) << "the build puts the logo beside the program";
    const fs::path pdf = fs::current_path() / "print_pa_logo.pdf";
    TPrintPADialog::choosePrinter = [pdf](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    };
    EXPECT_EQ(Open(0, [](TPrintPADialog& f) { f.print_button_->click(); }), 0);
    TPrintPADialog::choosePrinter = savedChooser_;
    EXPECT_TRUE(vq4test::PdfHasImage(pdf, logo.width(), logo.height()))
        << RunTool("pdfimages -list '" + pdf.string() + "'");
}

// A page that fails half way is not left to the printer as a document: the job is aborted.
TEST_F(PrintPreviewTest, AFailedPageAbortsThePrintJob) {
    // Connected, but nobody answers the serial number: the page cannot be finished.
    world_.status.OnConnect();
    vq4test::RecordingPrintEngine engine;
    EXPECT_EQ(Open(0,
                   [&engine](TPrintPADialog& f) {
                       vq4test::RecordingPrinter printer(engine);
                       // The failure's box is closed once it shows.
                       QTimer closer;
                       QObject::connect(&closer, &QTimer::timeout, [] {
                           for (auto* box : TopLevels<QMessageBox>())
                               if (box->objectName() == "print_message") box->accept();
                       });
                       closer.start(20);
                       f.Print(printer);
                   }),
              0);
    world_.status.OnDisconnect();
    EXPECT_TRUE(engine.began);
    EXPECT_TRUE(engine.aborted);
}

TEST_F(PrintPreviewTest, CancelledPrinterChoicePrintsNothing) {
    int asked = 0;
    TPrintPADialog::choosePrinter = [&asked](QPrinter&, QWidget*) {
        ++asked;
        return false;
    };
    EXPECT_EQ(Open(0, [](TPrintPADialog& f) { f.print_button_->click(); }), 0);
    TPrintPADialog::choosePrinter = savedChooser_;
    EXPECT_EQ(asked, 1);
}

// Pictures of the preview for a look by eye, into the folder VQ4_SCREENSHOT_DIR names (not a
// test: suites named ...Pictures are left out of the test run).
class PrintPreviewPictures : public PrintPreviewTest {};

TEST_F(PrintPreviewPictures, PreviewPlainAndInverted) {
    const char* dir = std::getenv("VQ4_SCREENSHOT_DIR");
    if (!dir) GTEST_SKIP() << "VQ4_SCREENSHOT_DIR not set";
    const QString out = QString::fromLocal8Bit(dir);
    EXPECT_EQ(Open(0,
                   [out](TPrintPADialog& f) {
                       QApplication::processEvents();  // layout done before the picture
                       f.grab().save(out + "/print_preview.png");
                       f.background_invers_button_->click();
                       QApplication::processEvents();  // layout done before the picture
                       f.grab().save(out + "/print_preview_inverted.png");
                       QPrinter printer(QPrinter::HighResolution);
                       printer.setOutputFormat(QPrinter::PdfFormat);
                       printer.setOutputFileName(out + "/print_preview.pdf");
                       f.Print(printer);
                   }),
              0);
}

}  // namespace
