#pragma once
// Reading back what a test printed to PDF, with the tools of poppler-utils.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace vq4test {

// Standard output of a shell command; empty when it cannot be run.
inline std::string RunTool(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The text without any white space, for comparing text that wrapping may have split.
inline std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out.push_back(c);
    return out;
}

// Pages of the PDF file; -1 when it cannot be read.
inline int PageCount(const std::filesystem::path& pdf) {
    const std::string info = RunTool("pdfinfo '" + pdf.string() + "'");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
}

// The text of one page (from 1), laid out as printed.
inline std::string PageText(const std::filesystem::path& pdf, int page) {
    const std::string n = std::to_string(page);
    return RunTool("pdftotext -layout -f " + n + " -l " + n + " '" + pdf.string() + "' -");
}

// True when the PDF holds a picture of this size in pixels (pdfimages -list: page, num, type,
// width, height, ...).
inline bool PdfHasImage(const std::filesystem::path& pdf, int width, int height) {
    const std::string list = RunTool("pdfimages -list '" + pdf.string() + "'");
    size_t start = 0;
    for (size_t end; (end = list.find('\n', start)) != std::string::npos; start = end + 1) {
        char type[32] = "";
        int page = 0, num = 0, w = 0, h = 0;
        const std::string line = list.substr(start, end - start);
        if (std::sscanf(line.c_str(), "%d %d %31s %d %d", &page, &num, type, &w, &h) == 5 &&
            w == width && h == height)
            return true;
    }
    return false;
}

// One printed word where the page shows it (points from the page's top left), as pdftotext -bbox
// gives it: what the operator sees on paper, blanks included by their room between words.
struct PdfWord {
    int page = 0;  // from 1
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    std::string text;  // UTF-8
};

// Every word of the PDF in the order it was printed.
inline std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
    const std::string box = RunTool("pdftotext -bbox '" + pdf.string() + "' -");
    const std::regex item(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
        "yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::vector<PdfWord> words;
    int page = 0;
    for (std::sregex_iterator it(box.begin(), box.end(), item), end; it != end; ++it) {
        const std::smatch& m = *it;
        if (!m[1].matched) {
            ++page;
            continue;
        }
        std::string text = m[5];
        // The markup's escapes, back to the characters printed.
        for (const auto& [escaped, plain] : {std::pair<std::string, std::string>{"&lt;", "<"},
                                             {"&gt;", ">"},
                                             {"&quot;", "\""},
                                             {"&apos;", "'"},
                                             {"&amp;", "&"}})
            for (size_t at; (at = text.find(escaped)) != std::string::npos;)
                text.replace(at, escaped.size(), plain);
        words.push_back(
            {page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4]), text});
    }
    return words;
}

// The words of one printed line: same page, same baseline.
struct PdfLine {
    int page = 0;
    double y = 0;  // the words' bottom
    std::vector<PdfWord> words;
};

// The printed lines, top to bottom on each page, each line's words left to right.
inline std::vector<PdfLine> PdfLines(const std::filesystem::path& pdf) {
    std::vector<PdfLine> lines;
    for (const PdfWord& w : PdfWords(pdf)) {
        auto line = std::find_if(lines.begin(), lines.end(), [&](const PdfLine& l) {
            return l.page == w.page && std::fabs(l.y - w.yMax) < 0.5;
        });
        if (line == lines.end()) line = lines.insert(lines.end(), PdfLine{w.page, w.yMax, {}});
        line->words.push_back(w);
    }
    for (PdfLine& l : lines)
        std::sort(l.words.begin(), l.words.end(),
                  [](const PdfWord& a, const PdfWord& b) { return a.xMin < b.xMin; });
    std::stable_sort(lines.begin(), lines.end(), [](const PdfLine& a, const PdfLine& b) {
        return a.page != b.page ? a.page < b.page : a.y < b.y;
    });
    return lines;
}

// The characters of a UTF-8 text (not its bytes).
inline size_t Utf8Length(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// A line of a printout in a font of one width for every character, with as many blanks between
// two words as their distance holds: two blanks stay two, as pdftotext's own text does not keep.
inline std::string MonospacedText(const PdfLine& line) {
    double advance = 0;  // the width of one character
    size_t characters = 0;
    for (const PdfWord& w : line.words) {
        advance += w.xMax - w.xMin;
        characters += Utf8Length(w.text);
    }
    if (characters == 0) return {};
    advance /= static_cast<double>(characters);
    std::string text;
    for (size_t i = 0; i < line.words.size(); ++i) {
        if (i > 0) {
            const double gap = line.words[i].xMin - line.words[i - 1].xMax;
            text.append(std::max<size_t>(1, static_cast<size_t>(std::lround(gap / advance))), ' ');
        }
        text += line.words[i].text;
    }
    return text;
}

}  // namespace vq4test
