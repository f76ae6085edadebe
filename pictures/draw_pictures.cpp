// Draws the pictures of the library's windows with QPainter: the start-up picture vq4.bmp.
//   QT_QPA_PLATFORM=offscreen vq4_draw_pictures <output folder>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

// 544 x 358: dark blue, the protective field fanning out of a scanner on the right; the texts
// of the device info file are written over the free left part and the bottom line.
QImage StartupPicture() {
    QImage image(544, 358, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 358);
    sky.setColorAt(0.0, QColor(0x10, 0x2A, 0x4C));
    sky.setColorAt(1.0, QColor(0x06, 0x12, 0x24));
    p.fillRect(image.rect(), sky);

    // The field: a half disc ahead of the scanner, in three rings.
    const QPointF scanner(400, 250);
    const QColor rings[] = {QColor(0x2E, 0x6E, 0xB0, 90), QColor(0x3F, 0x8F, 0xD8, 110),
                            QColor(0xF2, 0xB1, 0x34, 140)};
    const double radii[] = {140, 100, 60};
    for (int i = 0; i < 3; ++i) {
        QPainterPath fan;
        fan.moveTo(scanner);
        fan.arcTo(
            QRectF(scanner.x() - radii[i], scanner.y() - radii[i], 2 * radii[i], 2 * radii[i]), -5,
            190);
        fan.closeSubpath();
        p.fillPath(fan, rings[i]);
    }
    // The scanner body with its front window.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF2, 0xB1, 0x34));
    p.drawRoundedRect(QRectF(scanner.x() - 34, scanner.y() - 10, 68, 44), 8, 8);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    p.drawRoundedRect(QRectF(scanner.x() - 24, scanner.y() - 18, 48, 20), 8, 8);
    // A line under the title and one above the bottom texts.
    p.setPen(QPen(QColor(0xF2, 0xB1, 0x34), 2));
    p.drawLine(QPointF(24, 56), QPointF(300, 56));
    p.setPen(QPen(QColor(0x3F, 0x8F, 0xD8), 1));
    p.drawLine(QPointF(24, 292), QPointF(520, 292));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    const QString path = out.filePath("vq4.bmp");
    if (!StartupPicture().convertToFormat(QImage::Format_RGB888).save(path, "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
