// The manuals behind the help menu: the build printed each one the language files name, with
// its text in it; the error-code manuals carry every message of their language; the printing
// tool puts the error table in and refuses what it cannot read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/lang_reader.h"
#include "foundation/msc_save_stream.h"
#include "manual_writer.h"
#include "support/pdf_text.h"

namespace fs = std::filesystem;

namespace {

fs::path BinDir() {
    const char* b = std::getenv("VQ4_BINARY_DIR");
    return fs::path(b ? b : ".") / "bin";
}

// The text of a PDF file as pdftotext reads it, with every run of white space made one blank.
std::string PdfText(const fs::path& pdf) {
    const std::string command = "pdftotext -enc UTF-8 '" + pdf.string() + "' - 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {};
    std::string raw;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0;) raw.append(buffer, n);
    std::string text;
    for (char c : raw) {
        const bool space = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
        if (!space)
            text += c;
        else if (!text.empty() && text.back() != ' ')
            text += ' ';
    }
    return text;
}

std::string Utf8(const std::string& cp1252) {
    return QString::fromLatin1(cp1252.data(), qsizetype(cp1252.size())).toStdString();
}

struct Language {
    const char* file;
    const char* title;       // words of the first heading of the software manual
    const char* quickTitle;  // and of the quick guide
};
const Language kLanguages[] = {
    {"vq4language_english.cfg", "software manual", "quick guide"},
    {"vq4language_german.cfg", "Softwarehandbuch", "Kurzanleitung"},
};

QGuiApplication& App() {
    static int argc = 1;
    static char name[] = "manuals_tests";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return app;
}

}  // namespace

TEST(ManualsTest, EachManualTheHelpMenuNamesIsPrintedWithItsText) {
    for (const Language& l : kLanguages) {
        SCOPED_TRACE(l.file);
        LangReader language((BinDir() / "config_files" / l.file).string());
        struct Manual {
            const char* id;
            std::string words;
        };
        const Manual manuals[] = {
            {"PDF_SHORT", l.quickTitle}, {"PDF_SOFTWARE", l.title}, {"PDF_ERRORCODE", "vq4_err"}};
        for (const Manual& m : manuals) {
            const fs::path pdf = BinDir() / LangReader::GetText("MANUAL", m.id);
            ASSERT_TRUE(fs::exists(pdf)) << pdf;
            const std::string text = PdfText(pdf);
            ASSERT_GT(text.size(), 500u) << pdf << ": no text in it (is pdftotext installed?)";
            if (std::string(m.id) != "PDF_ERRORCODE")
                EXPECT_NE(text.find(m.words), std::string::npos) << pdf;
            else
                EXPECT_EQ(text.find(m.words), std::string::npos)
                    << "identifiers leaked into " << pdf;
        }
        // Every message of the scanner that the program can show is explained.
        const std::string errors =
            PdfText(BinDir() / LangReader::GetText("MANUAL", "PDF_ERRORCODE"));
        int messages = 0;
        for (const auto& [panel, id] : language.GetAllIDs()) {
            // The empty list's line of the error list window is no message of the scanner.
            if (panel != "VQ4_ERROR_MESSAGES" || id == "VQ4_ERROR_DEFAULT" || id == "NO_ERROR")
                continue;
            ++messages;
            const std::string message = Utf8(LangReader::GetText(panel, id));
            EXPECT_NE(errors.find(message), std::string::npos) << message;
        }
        EXPECT_GT(messages, 30);
        // No manual of the hardware is shipped.
        EXPECT_FALSE(fs::exists(BinDir() / LangReader::GetText("MANUAL", "PDF_HARDWARE")));
    }
}

// Every shipped manual holds its words as typed: a search for "configuration" finds them, and
// no letters are drawn as one ligature glyph that search, copy and screen readers cannot read.
TEST(ManualsTest, EveryShippedManualCanBeSearchedAsTyped) {
    const std::string ligatures[] = {"\uFB00", "\uFB01", "\uFB02", "\uFB03",
                                     "\uFB04", "\uFB05", "\uFB06"};
    int manuals = 0;
    for (const auto& entry : fs::directory_iterator(BinDir() / "manuals")) {
        if (entry.path().extension() != ".pdf") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++manuals;
        const std::string raw =
            vq4test::RunTool("pdftotext -enc UTF-8 '" + entry.path().string() + "' -");
        ASSERT_GT(raw.size(), 500u) << "no text in it (is pdftotext installed?)";
        for (const std::string& glyph : ligatures)
            EXPECT_EQ(raw.find(glyph), std::string::npos) << "a ligature glyph in the text";
        const std::string name = entry.path().stem().string();
        const bool isGerman = name.size() > 3 && name.compare(name.size() - 3, 3, "_de") == 0;
        EXPECT_NE(raw.find(isGerman ? "Konfiguration" : "configuration"), std::string::npos);
        // The document's properties name the program as its language does.
        const std::string info = vq4test::RunTool("pdfinfo '" + entry.path().string() + "'");
        const size_t creator = info.find("Creator:");
        ASSERT_NE(creator, std::string::npos) << info;
        const std::string program =
            info.substr(creator + 8, info.find('\n', creator) - creator - 8);
        EXPECT_EQ(program.substr(program.find_first_not_of(' ')),
                  isGerman ? "VQ4-Konfigurationsprogramm" : "VQ4 configuration program");
    }
    EXPECT_GE(manuals, 6);
}

// The software manual's level table gives each right the level at which the program offers
// it: teach-in from level 3 on the scanners that offer it (the item is dimmed on the others),
// the diagnosis values (F6) only to the maker's service.
TEST(ManualsTest, TheLevelTableAgreesWithTheProgramsRights) {
    const struct {
        const char* file;
        const char* level3;  // start of the level-3 row
        const char* level5;  // start of the row after it
        const char* teachIn;
        const char* diagnosis;
    } manuals[] = {
        {"vq4language_english.cfg", "3 customer", "5, 6 production",
         "teach-in (only on scanners that offer it)", "diagnosis values"},
        {"vq4language_german.cfg", "3 Kunde", "5, 6 Fertigung",
         "Einlernen (nur bei Scannern, die es anbieten)", "Diagnosewerte"},
    };
    for (const auto& m : manuals) {
        SCOPED_TRACE(m.file);
        LangReader language((BinDir() / "config_files" / m.file).string());
        const std::string text = PdfText(BinDir() / LangReader::GetText("MANUAL", "PDF_SOFTWARE"));
        const size_t row3 = text.find(m.level3);
        const size_t row5 = text.find(m.level5, row3 == std::string::npos ? 0 : row3);
        ASSERT_NE(row3, std::string::npos);
        ASSERT_NE(row5, std::string::npos);
        const std::string level3 = text.substr(row3, row5 - row3);
        EXPECT_NE(level3.find(m.teachIn), std::string::npos) << level3;
        EXPECT_EQ(level3.find(m.diagnosis), std::string::npos) << level3;
        EXPECT_NE(text.find(m.diagnosis, row5), std::string::npos);
    }
}

class ManualWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        App();
        dir_ = fs::path("scratch") / ("manuals-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        MscSaveOFStream lang(dir_ / "language.cfg", std::ios::binary, true);
        lang << "\"test\" 1\n{ \"VQ4_ERROR_MESSAGES\" \"Messages\"\n"
                "  \"m_a\" \"Mirror | stuck\" \"\" 0\n  \"m_b\" \"Window dirty\" \"\" 0\n}\n";
        lang.Close();
        std::ofstream(dir_ / "errors.cfg") << "<F3><N12><m_a>\n<F1><N2><m_b>\n";
    }
    void TearDown() override { fs::remove_all(dir_); }

    manuals::Sources With(const std::string& markdown) const {
        return {markdown, (dir_ / "language.cfg").string(), (dir_ / "errors.cfg").string()};
    }
    fs::path dir_;
};

// The help menu hands the manuals to the desktop's opener; a minimal system lacks it unless
// the set-up installs it.
TEST(ManualsTest, TheSetUpInstallsTheDesktopsOpener) {
    const char* source = std::getenv("VQ4_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream in(fs::path(source) / "scripts" / "setup.sh");
    const std::string script((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    const size_t list = script.find("PKGS=(");
    ASSERT_NE(list, std::string::npos);
    const std::string packages = script.substr(list, script.find(')', list) - list);
    EXPECT_NE(packages.find(" xdg-utils"), std::string::npos) << packages;
}

TEST_F(ManualWriterTest, TheErrorTableTakesThePlaceOfItsLine) {
    const QString out =
        manuals::Expand(With("# Codes\n\nbefore\n{{error-table|F|N|Text}}\nafter\n"));
    EXPECT_EQ(out.toStdString(),
              "# Codes\n\nbefore\n| F | N | Text |\n|---:|---:|:---|\n"
              "| 1 | 2 | Window dirty |\n| 3 | 12 | Mirror \\| stuck |\nafter\n");
    // Without the line the text stays as it is and no file is read.
    EXPECT_EQ(manuals::Expand({"plain {{error-table|a|b|c}} in a line\n", "", ""}).toStdString(),
              "plain {{error-table|a|b|c}} in a line\n");
}

TEST_F(ManualWriterTest, WhatCannotBeReadStopsThePrinting) {
    EXPECT_THROW(manuals::Expand(With("{{error-table|F|N}}\n")), std::runtime_error);
    manuals::Sources missing = With("{{error-table|F|N|T}}\n");
    missing.errorListFile = (dir_ / "none.cfg").string();
    EXPECT_THROW(manuals::Expand(missing), std::runtime_error);
    missing = With("{{error-table|F|N|T}}\n");
    missing.languageFile = (dir_ / "none.cfg").string();
    EXPECT_ANY_THROW(manuals::Expand(missing));
    EXPECT_THROW(
        manuals::WritePdf("# x", QString::fromStdString((dir_ / "no/such/x.pdf").string())),
        std::runtime_error);
    // A written PDF has the text in it.
    const fs::path pdf = dir_ / "out.pdf";
    manuals::WritePdf(manuals::Expand(With("# Title\n\n{{error-table|F|N|T}}\n")),
                      QString::fromStdString(pdf.string()));
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Title"), std::string::npos);
    EXPECT_NE(text.find("Window dirty"), std::string::npos);
}
