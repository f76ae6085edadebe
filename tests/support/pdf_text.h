#pragma once
// Reading back what a test printed to PDF, with the tools of poppler-utils.

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>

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

}  // namespace vq4test
