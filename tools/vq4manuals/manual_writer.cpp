/*
 * Turns a manual's Markdown into a PDF, filling in the error-code tables on the way. Expand copies
 * the text and swaps each placeholder line for the output of ErrorTable, which joins the codes of
 * the error list with the messages of the language file. WritePdf then prints the expanded text,
 * and ProgramName supplies the creator name to store in it. Problems with the input files are
 * thrown as std::runtime_error, leaving the report to the caller.
 */
#include "manual_writer.h"

#include <QFile>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <fstream>
#include <memory>
#include <sstream>

#include "diagnosis/err_vq4_error_list_manager.h"
#include "foundation/lang_reader.h"
#include "foundation/msc_cp1252.h"

namespace manuals {
namespace {

// The error-text file may name any 16-bit pair; the scanner's lists use small numbers. Pairs
// beyond these bounds would be missed, which the manuals test notices by a missing message.
constexpr int kHighestFunction = 999;
constexpr int kHighestNumber = 999;

// Keeps a message inside its table cell: a bare "|" would start a new column and a line break
// would end the row, so "a|b" becomes "a\|b".
QString Cell(QString text) {
    return text.replace('|', "\\|").replace('\n', ' ');
}

QString ErrorTable(const Sources& s, const QStringList& headings) {
    std::ifstream plain(s.errorListFile, std::ios::binary);
    if (!plain) throw std::runtime_error("cannot read " + s.errorListFile);
    ErrVQ4ErrorListManager errors("");
    errors.ReadData(plain);
    // The messages are fetched through the class below, not through this object, yet this is the
    // one place where the language file's path is handed over, so it must come before the loop.
    LangReader language(s.languageFile);

    QString table = "| " + headings.join(" | ") + " |\n|---:|---:|:---|\n";
    int rows = 0;
    for (int f = 0; f <= kHighestFunction; ++f)
        for (int n = 0; n <= kHighestNumber; ++n) {
            if (!errors.IsKnown(uint16_t(f), uint16_t(n))) continue;
            const std::string id = errors.GetText(uint16_t(f), uint16_t(n));
            // The message goes in last, because arg() would otherwise take a "%2" inside a message
            // for a slot still to be filled.
            table += QString("| %1 | %2 | %3 |\n")
                         .arg(f)
                         .arg(n)
                         .arg(Cell(QString::fromStdU16String(
                             mscCp1252ToUtf16(LangReader::GetText("VQ4_ERROR_MESSAGES", id)))));
            ++rows;
        }
    if (rows == 0) throw std::runtime_error("no error codes in " + s.errorListFile);
    return table;
}

}  // namespace

QString Expand(const Sources& s) {
    const QString text = QString::fromUtf8(s.markdown.data(), qsizetype(s.markdown.size()));
    // Multiline mode lets ^ match at every line start. The match takes the line's own newline with
    // it, since the table already ends in one.
    static const QRegularExpression placeholder(R"(^\{\{error-table\|([^}]*)\}\}[ \t]*(\n|$))",
                                                QRegularExpression::MultilineOption);
    QString out;
    qsizetype at = 0;
    for (auto it = placeholder.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // "{{error-table|F|N|M}}" captures "F|N|M", which splits into the three headings F, N and
        // M.
        const QStringList headings = m.captured(1).split('|');
        if (headings.size() != 3) throw std::runtime_error("an error table needs three headings");
        out += text.mid(at, m.capturedStart() - at);
        out += ErrorTable(s, headings);
        at = m.capturedEnd();
    }
    // The rest after the last placeholder; a manual without one comes back unchanged, and the
    // error-list and language files are never opened.
    return out + text.mid(at);
}

QString ProgramName(const std::string& languageFile) {
    if (languageFile.empty()) return "VQ4 configuration program";
    LangReader language(languageFile);
    const std::string name = LangReader::GetHeadline("MAIN_PANEL");
    // A headline equal to its own key counts as no headline, like an empty one.
    if (name.empty() || name == "MAIN_PANEL") return "VQ4 configuration program";
    return QString::fromStdU16String(mscCp1252ToUtf16(name));
}

void WritePdf(const QString& markdown, const QString& pdfPath, const QString& creator) {
    QTextDocument document;
    document.setMarkdown(markdown);
    QFont font = document.defaultFont();
    font.setPointSizeF(10.5);
    // Without shaping "fi" and "ff" stay two letters: a ligature glyph is one character to the
    // PDF reader, so search, copy and screen readers would miss every word that holds one.
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);

    QPdfWriter writer(pdfPath);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter);
    // The title comes from the very first line, so the manual has to begin with its heading: "##
    // Setup" gives "Setup".
    const QString title = markdown.section('\n', 0, 0).remove(QRegularExpression("^#+\\s*"));
    writer.setTitle(title);
    writer.setCreator(creator);
    // The document has no page size of its own, so Qt breaks it into pages for the writer and
    // numbers them.
    document.print(&writer);
    if (!QFile::exists(pdfPath)) throw std::runtime_error("cannot write " + pdfPath.toStdString());
}

}  // namespace manuals
