// Draws the pictures of the library with QPainter: the start-up picture vq4.bmp and the logo
// of the printed pages flogo.bmp.
//   QT_QPA_PLATFORM=offscreen vq4_draw_pictures <output folder>
#include <QDir>
#include <QFont>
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

// 480 x 120 on white, for paper: the scanner with its field on the left, the maker's name and
// the product beside it. Printed pages scale it into their header box.
QImage PrintLogo() {
    QImage image(480, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor blue(0x10, 0x2A, 0x4C), amber(0xF2, 0xB1, 0x34);
    const QPointF scanner(70, 92);
    const double radii[] = {62, 44, 26};
    const QColor rings[] = {QColor(0xC8, 0xDA, 0xEE), QColor(0x7F, 0xAA, 0xD8), amber};
    for (int i = 0; i < 3; ++i) {
        QPainterPath fan;
        fan.moveTo(scanner);
        fan.arcTo(
            QRectF(scanner.x() - radii[i], scanner.y() - radii[i], 2 * radii[i], 2 * radii[i]), 0,
            180);
        fan.closeSubpath();
        p.fillPath(fan, rings[i]);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawRoundedRect(QRectF(scanner.x() - 20, scanner.y() - 6, 40, 24), 5, 5);
    p.setBrush(amber);
    p.drawRoundedRect(QRectF(scanner.x() - 12, scanner.y() - 2, 24, 8), 3, 3);

    QFont name("DejaVu Sans");
    name.setBold(true);
    name.setPixelSize(54);
    name.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    p.setFont(name);
    p.setPen(blue);
    p.drawText(QRectF(150, 8, 320, 70), Qt::AlignLeft | Qt::AlignVCenter, "TARVO");
    p.setPen(QPen(amber, 4));
    p.drawLine(QPointF(152, 80), QPointF(462, 80));
    QFont product("DejaVu Sans");
    product.setPixelSize(22);
    p.setFont(product);
    p.setPen(blue);
    // Names only: the logo heads printouts in every language.
    p.drawText(QRectF(152, 86, 320, 30), Qt::AlignLeft | Qt::AlignVCenter, "VQ4");
    return image;
}

bool Save(const QImage& image, const QDir& out, const char* name) {
    const QString path = out.filePath(name);
    if (image.convertToFormat(QImage::Format_RGB888).save(path, "BMP")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    const bool written =
        Save(StartupPicture(), out, "vq4.bmp") && Save(PrintLogo(), out, "flogo.bmp");
    return written ? 0 : 1;
}
