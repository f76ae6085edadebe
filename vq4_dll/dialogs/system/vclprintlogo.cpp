/*
 * Draws a picture file centred in a given box with one scale for both directions, so that it keeps
 * its shape; the short form asks `file` for the path at each call.
 */
#include "dialogs/system/vclprintlogo.h"

#include <QImage>
#include <QPainter>
#include <algorithm>

#include "foundation/startup.h"

namespace VclPrintLogo {

std::function<std::filesystem::path()> file = [] {
    return Startup::ProgramDirectory() / "flogo.bmp";
};

void Draw(QPainter& painter, const QRect& box, const std::filesystem::path& logo) {
    const QImage image(QString::fromStdString(logo.string()));
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return;
    // The smaller ratio wins: a 300 x 100 image in a 200 x 100 box gets min(90/300, 70/100) = 0.3,
    // hence hw 45 and hh 15.
    const float s = std::min(float(int(box.width() * 0.45)) / float(image.width()),
                             float(int(box.height() * 0.7)) / float(image.height()));
    const int cx = (box.left() + box.right()) / 2, cy = (box.top() + box.bottom()) / 2;
    const float hw = image.width() * s * 0.5f, hh = image.height() * s * 0.5f;
    painter.drawImage(QRect(QPoint(int(cx - hw), int(cy - hh)), QPoint(int(cx + hw), int(cy + hh))),
                      image);
}

void Draw(QPainter& painter, const QRect& box) {
    try {
        Draw(painter, box, file());
    } catch (...) {
        // A page without its logo is still a page.
    }
}

}  // namespace VclPrintLogo
