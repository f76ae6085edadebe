// A window of the library on its own: the message log, placed where the settings say, for the
// tests under a window manager (not a test itself).
//   wm_library_window <left> <top>   opens it with its frame stored at left, top
//   wm_library_window first          opens it as on the first start (in the lower right corner)
// The settings are those of $XDG_CONFIG_HOME. The window stays open until SIGTERM; then it is
// closed (which stores where it is) and "stored <left> <top>" is printed.
#include <signal.h>

#include <QApplication>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dialogs/system/vclmessagedialog.h"
#include "dialogs/system/vclmessageviewer.h"
#include "foundation/lang_reader.h"
#include "foundation/pccfg_manager.h"

namespace {

std::atomic<bool> ended{false};

void onTerm(int) {
    ended = true;
}

}  // namespace

int main(int argc, char** argv) {
    const char* config = std::getenv("VQ4_CONFIG_FILES");
    if (config == nullptr || argc < 2) {
        std::fprintf(stderr, "usage: wm_library_window <left> <top> | first\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::filesystem::path files(config);
    LangReader language((files / "vq4language_english.cfg").string());
    int result = 0;
    {
        PcCfgManager settings("VQ4-window-test", (files / "vq4_pccfglayout.cfg").string());
        if (std::string(argv[1]) == "first") {
            settings.WriteRegistryInteger(TMessageDialog::kFirst, 1);
        } else if (argc >= 3) {
            settings.WriteRegistryInteger(TMessageDialog::kFirst, 0);
            settings.WriteRegistryInteger(TMessageDialog::kLeft, std::atoi(argv[1]));
            settings.WriteRegistryInteger(TMessageDialog::kTop, std::atoi(argv[2]));
            settings.WriteRegistryInteger(TMessageDialog::kWidth, 420);
            settings.WriteRegistryInteger(TMessageDialog::kHeight, 160);
        }
        struct sigaction action {};
        action.sa_handler = onTerm;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);

        VclMessageViewer viewer;
        viewer.OpenWindow();
        viewer.AddMessage("A message for the window's picture");
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (ended) app.quit();
        });
        watch.start(20);
        app.exec();
        viewer.CloseWindow();
        // The window is closed on the GUI thread: its position is stored there.
        while (viewer.IsWindowOpen()) QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::printf("stored %d %d\n", settings.ReadRegistryInteger(TMessageDialog::kLeft, -9999),
                    settings.ReadRegistryInteger(TMessageDialog::kTop, -9999));
        std::fflush(stdout);
        result = 0;
    }
    return result;
}
