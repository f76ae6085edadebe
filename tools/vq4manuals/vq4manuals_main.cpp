// vq4manuals <manual.md> <out.pdf> [<packed language file> <error-text file>]
// Prints one manual to PDF; the two files are needed for a manual with an error table.
#include <QGuiApplication>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "manual_writer.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr,
                     "usage: vq4manuals <manual.md> <out.pdf> [<language file> <error list>]\n");
        return 2;
    }
    // Fonts need the GUI half of Qt; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        std::ifstream in(argv[1], std::ios::binary);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        std::ostringstream text;
        text << in.rdbuf();
        manuals::Sources sources{text.str(), argc == 5 ? argv[3] : "", argc == 5 ? argv[4] : ""};
        manuals::WritePdf(manuals::Expand(sources), QString::fromLocal8Bit(argv[2]),
                          manuals::ProgramName(sources.languageFile));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vq4manuals: %s: %s\n", argv[1], e.what());
        return 1;
    }
    return 0;
}
