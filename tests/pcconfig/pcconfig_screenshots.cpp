// Pictures of the PC communication settings and the offline device-type windows in English and
// German, for a look under xvfb-run (not a test):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/test/bin/pcconfig_screenshots <out dir>
// Reads the packed data files beside the program; the port list holds a pty of its own, a
// device that is missing and two lines the machine may not have.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "cfgmanager/vq_cfg_vq4_config_manager.h"
#include "dialogs/configuration/vclpreselectofflinedialog.h"
#include "dialogs/system/vclpcconfigdialog.h"
#include "foundation/lang_reader.h"
#include "foundation/startup.h"
#include "platform/registry.h"
#include "platform/serial_enum.h"
#include "status/sts_vq4_info.h"

namespace fs = std::filesystem;

namespace {
void save(QWidget& w, const fs::path& file) {
    w.show();
    QApplication::processEvents();
    w.grab().save(QString::fromStdString(file.string()));
    std::printf("%s\n", file.c_str());
    w.hide();
}
}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <out dir>\n", argv[0]);
        return 2;
    }
    const fs::path out = argv[1];
    fs::create_directories(out);
    const fs::path settings =
        fs::temp_directory_path() / ("vq4-pcconfig-shots-" + std::to_string(getpid()));
    fs::create_directories(settings);
    setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    QApplication app(argc, argv);

    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    grantpt(master);
    unlockpt(master);
    SetSerialPortDevice(2, ptsname(master));
    SetSerialPortDevice(5, "/dev/ttyUSB3");
    serialSetSystemPortSource([] {
        return std::vector<SerialSystemPort>{{"/dev/ttyS0", "16550A"},
                                             {"/dev/ttyUSB0", "FT232R USB UART"}};
    });

    const fs::path files = Startup::ProgramDirectory() / "config_files";
    StsVQ4Info status;
    VqCfgVq4ConfigManager manager((files / "vq4cfglayout.cfg").string(), nullptr, 3);
    for (const char* language : {"english", "german"}) {
        LangReader reader((files / (std::string("vq4language_") + language + ".cfg")).string());
        TPcConfigDialog pc(nullptr, 2, 57600, 232);
        save(pc, out / (std::string("pc_config_") + language + ".png"));
        // The open port list, over the form.
        pc.show();
        pc.com_box_->showPopup();
        QApplication::processEvents();
        QPixmap shot = pc.grab();
        {
            QPainter painter(&shot);
            QWidget* popup = pc.com_box_->view()->window();
            painter.drawPixmap(popup->mapToGlobal(QPoint(0, 0)) - pc.mapToGlobal(QPoint(0, 0)),
                               popup->grab());
        }
        pc.com_box_->hidePopup();
        pc.hide();
        shot.save(QString::fromStdString(
            (out / (std::string("pc_config_ports_") + language + ".png")).string()));
        TPreselectOfflineDialog offline(nullptr, &manager.GetLayout());
        offline.devtype_combo_->setCurrentIndex(3);
        offline.ShowDeviceTypeData();
        save(offline, out / (std::string("preselect_offline_") + language + ".png"));
    }
    fs::remove_all(settings);
    close(master);
    return 0;
}
