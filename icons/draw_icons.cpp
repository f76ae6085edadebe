// Draws the toolbar icons of the operator program as 32x32 ICO files.
//   vq4_draw_icons <output directory>
// The pictures are simple pictograms built from a few shared shapes: the scanner's protective
// field (a fan in front of the scanner), documents, folders, arrows and tools.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QColor kInk(0x30, 0x30, 0x30);
// Together with kFieldFill this is the default look of field(), and the circle, rectangle, polygon
// and segment icons use the pair directly, so a change here recolours them all.
const QColor kField(0xE0, 0x30, 0x30);
const QColor kFieldFill(0xF6, 0xB0, 0xA8);
const QColor kBlue(0x20, 0x60, 0xC0);
const QColor kGreen(0x20, 0x90, 0x40);
const QColor kPaper(0xFF, 0xFF, 0xFF);
const QColor kFolder(0xE8, 0xB8, 0x40);
const QColor kMetal(0x90, 0x98, 0xA0);

// Each shape sets its own pen and brush before drawing, because the painter keeps the last ones
// from shape to shape. The round cap also turns drawPoint into a disc as wide as the pen, which
// the dots of the info and error icons rely on.
QPen pen(const QColor& c, double width = 1.6) {
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// The scanner with its protective field: a fan opening upwards from the scanner at (cx, bottom).
void field(QPainter& p, QRectF r, const QColor& line = kField, const QColor& fill = kFieldFill) {
    // The scanner point is also the centre of the fan's ellipse: for the rectangle (3, 5, 26, 22)
    // it is (16, 25), and the ellipse box starts at y 7 with height 36, so its middle is 25 too.
    const QPointF c(r.center().x(), r.bottom() - 2);
    QPainterPath fan;
    fan.moveTo(c);
    // The arc runs counter-clockwise from 10 to 170 degrees, leaving 10 degrees free above the
    // horizontal on both sides. arcTo first draws a straight line from the scanner to the arc's
    // start, and closing the path draws the other side.
    fan.arcTo(QRectF(r.left(), r.top() + 2, r.width(), 2 * (r.height() - 4)), 10, 160);
    fan.closeSubpath();
    p.setPen(pen(line));
    p.setBrush(fill);
    p.drawPath(fan);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    // Drawn last, so that the box covers the tip of the fan.
    p.drawRect(QRectF(c.x() - 3, c.y() - 2, 6, 4));
}

void document(QPainter& p, QRectF r, bool lines = true) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    QPolygonF page;
    // The top right corner is cut off by 5 units. drawPolygon joins the last point to the first by
    // itself.
    page << r.topLeft() << QPointF(r.right() - 5, r.top()) << QPointF(r.right(), r.top() + 5)
         << r.bottomRight() << r.bottomLeft();
    p.drawPolygon(page);
    if (!lines) return;
    p.setPen(pen(kMetal, 1.2));
    // The text lines start 6 below the top edge and follow every 4 units. A page from y 2 to 28
    // gets five, at 8, 12, 16, 20 and 24; the small one from 12 to 29 gets three.
    for (double y = r.top() + 6; y < r.bottom() - 2; y += 4)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

void folder(QPainter& p, QRectF r) {
    p.setPen(pen(QColor(0xA0, 0x70, 0x10), 1.2));
    p.setBrush(kFolder);
    QPolygonF shape;
    // The tab starts 3 below the top of the rectangle and the body 6 below, so the folder looks a
    // little lower than the rectangle it is given.
    shape << QPointF(r.left(), r.top() + 3) << QPointF(r.left() + 8, r.top() + 3)
          << QPointF(r.left() + 10, r.top() + 6) << QPointF(r.right(), r.top() + 6)
          << r.bottomRight() << r.bottomLeft();
    p.drawPolygon(shape);
}

void floppy(QPainter& p, QRectF r) {
    p.setPen(pen(QColor(0x10, 0x30, 0x70), 1.2));
    p.setBrush(kBlue);
    p.drawRoundedRect(r, 2, 2);
    p.setBrush(kPaper);
    // The side insets are fixed while the heights scale, so the rectangle has to be wider than 10
    // for both inner parts to keep a positive width. At 20 x 20 this part is 12 x 7.6 and the
    // lower one 10 x 7.
    p.drawRect(QRectF(r.left() + 4, r.top(), r.width() - 8, r.height() * 0.38));
    p.setBrush(kMetal);
    p.drawRect(
        QRectF(r.left() + 5, r.bottom() - r.height() * 0.35, r.width() - 10, r.height() * 0.35));
}

void printer(QPainter& p, QRectF r) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(kPaper);
    // Three overlapping parts, painted from back to front: the upper sheet takes 0 to 40 % of the
    // height, the body 35 to 75 %, the lower sheet 60 to 100 %. The body thus hides the end of the
    // upper sheet, and the lower sheet lies over the body.
    p.drawRect(QRectF(r.left() + 5, r.top(), r.width() - 10, r.height() * 0.4));
    p.setBrush(kMetal);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.35, r.width(), r.height() * 0.4), 2,
                      2);
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + 5, r.top() + r.height() * 0.6, r.width() - 10, r.height() * 0.4));
}

// The scanner as a box with its window.
void device(QPainter& p, QRectF r) {
    p.setPen(pen(kInk, 1.2));
    p.setBrush(QColor(0xF0, 0xC0, 0x20));
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(QColor(0x40, 0x40, 0x50));
    // The window is inset by 3 on each side and takes 40 % of the height; the smallest box drawn
    // here, 13 x 12, leaves it 7 x 4.8.
    p.drawRoundedRect(QRectF(r.left() + 3, r.top() + 3, r.width() - 6, r.height() * 0.4), 2, 2);
}

void arrow(QPainter& p, QPointF from, QPointF to, const QColor& c = kGreen, double width = 3.0) {
    p.setPen(pen(c, width));
    p.drawLine(from, to);
    // The direction of the shaft turns the head: its two rear corners lie 6 units back from the
    // end point, 0.5 radians to either side. An arrow to (29, 16) pointing right gets them at
    // about (23.7, 18.9) and (23.7, 13.1).
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double head = 6.0;
    QPolygonF tip;
    tip << to
        << QPointF(to.x() - head * std::cos(angle - 0.5), to.y() - head * std::sin(angle - 0.5))
        << QPointF(to.x() - head * std::cos(angle + 0.5), to.y() - head * std::sin(angle + 0.5));
    // A thin pen for the head: the shaft's wide one would swell the triangle by half its width on
    // every side.
    p.setPen(pen(c, 1.0));
    p.setBrush(c);
    p.drawPolygon(tip);
}

void pencil(QPainter& p, QPointF tip, double length = 16) {
    // Saving and restoring keeps the shift and the rotation from reaching the shapes drawn
    // afterwards; the caller's pen and brush come back as well.
    p.save();
    p.translate(tip);
    // The pencil is built along the x axis with its point at the origin, then turned so that it
    // rises to the right. With length 16 and the point at (16, 16), the other end lies near (27.3,
    // 4.7).
    p.rotate(-45);
    p.setPen(pen(kInk, 1.0));
    p.setBrush(QColor(0xF0, 0xA0, 0x20));
    // The shaft begins where the 5 unit long cone ends, so the length must be greater than 5.
    p.drawRect(QRectF(5, -2.5, length - 5, 5));
    p.setBrush(QColor(0xF0, 0xD8, 0xB0));
    QPolygonF cone;
    cone << QPointF(0, 0) << QPointF(5, -2.5) << QPointF(5, 2.5);
    p.drawPolygon(cone);
    p.restore();
}

void cross(QPainter& p, QRectF r, const QColor& c = QColor(0xD0, 0x10, 0x10)) {
    p.setPen(pen(c, 3.2));
    p.drawLine(r.topLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomLeft());
}

void magnifier(QPainter& p, const char* sign) {
    p.setPen(pen(kInk, 3.0));
    // The handle goes first, so that the glass drawn next covers its inner end.
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
    p.setPen(pen(kInk, 2.0));
    p.setBrush(QColor(0xD8, 0xEC, 0xFF));
    p.drawEllipse(QPointF(13, 13), 9.5, 9.5);
    p.setPen(pen(kBlue, 2.6));
    // Only the first character of the sign counts: the bar is shared by plus and minus, the
    // upright belongs to plus alone, and "all" is recognised by its 'a'.
    if (sign[0] == '+' || sign[0] == '-') p.drawLine(QPointF(8.5, 13), QPointF(17.5, 13));
    if (sign[0] == '+') p.drawLine(QPointF(13, 8.5), QPointF(13, 17.5));
    if (sign[0] == 'a') {
        p.setPen(pen(kBlue, 1.6));
        // Without this the frame would be filled with the glass colour set above; it happens to be
        // invisible there, but the glass must show through whatever its colour.
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(8.5, 8.5, 9, 9));
    }
}

void wand(QPainter& p, QPointF tip) {
    p.setPen(pen(kInk, 2.4));
    p.drawLine(tip, QPointF(tip.x() + 12, tip.y() + 12));
    p.setPen(pen(QColor(0xF0, 0xB0, 0x00), 1.4));
    // Four strokes through the tip, 45 degrees apart, make a star of eight rays, each 4 units
    // long.
    for (int i = 0; i < 4; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(QPointF(tip.x() - 4 * std::cos(a), tip.y() - 4 * std::sin(a)),
                   QPointF(tip.x() + 4 * std::cos(a), tip.y() + 4 * std::sin(a)));
    }
}

void gear(QPainter& p, QPointF c, double r) {
    p.setPen(pen(kInk, 1.0));
    p.setBrush(kMetal);
    QPolygonF teeth;
    // Sixteen corners, 22.5 degrees apart, alternate between the full radius and 72 % of it, which
    // gives eight pointed teeth. With radius 8 the corners lie at 8 and 5.76.
    for (int i = 0; i < 16; ++i) {
        const double a = i * M_PI / 8;
        const double rr = i % 2 == 0 ? r : r * 0.72;
        teeth << QPointF(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
    }
    p.drawPolygon(teeth);
    // The hole is painted white, not cut out, so it stays white over any background.
    p.setBrush(kPaper);
    p.drawEllipse(c, r * 0.3, r * 0.3);
}

using Painter = std::function<void(QPainter&)>;

// One entry of the icon table: the name becomes the file name without its extension, so two
// entries with the same name would overwrite each other's file.
struct Icon {
    const char* name;
    Painter paint;
};

// Builds the whole table anew at each call. The lambdas capture the shared rectangles by value
// because they run after this function has returned; references would dangle.
std::vector<Icon> icons() {
    const QRectF big(3, 5, 26, 22);
    // The lower right part of the icon, where the open, save and print icons of the field lay
    // their fan over the folder, floppy or printer.
    const QRectF small(14, 14, 16, 14);
    return {
        {"zoom-out", [](QPainter& p) { magnifier(p, "-"); }},
        {"zoom-in", [](QPainter& p) { magnifier(p, "+"); }},
        {"zoom-gesamt", [](QPainter& p) { magnifier(p, "all"); }},
        {"berechtigungsebene",
         [](QPainter& p) {
             // a key
             p.setPen(pen(kInk, 1.4));
             p.setBrush(QColor(0xF0, 0xC0, 0x20));
             p.drawEllipse(QPointF(10, 12), 6.5, 6.5);
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(10, 12), 2.2, 2.2);
             p.setPen(pen(QColor(0xA0, 0x80, 0x10), 3.2));
             p.drawLine(QPointF(15, 16), QPointF(27, 28));
             // Both bits start on the shaft, at (23, 24) and (20, 21), and stand at right angles
             // to it.
             p.drawLine(QPointF(23, 24), QPointF(26, 21));
             p.drawLine(QPointF(20, 21), QPointF(22, 19));
         }},
        {"beenden",
         [](QPainter& p) {
             // a door with an arrow leaving it
             p.setPen(pen(kInk, 1.4));
             p.setBrush(QColor(0x90, 0x60, 0x30));
             p.drawRect(QRectF(4, 3, 14, 26));
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(15, 16), 1.2, 1.2);
             arrow(p, QPointF(13, 16), QPointF(29, 16), QColor(0xD0, 0x20, 0x20), 3.0);
         }},
        {"schutzfeldauswahl",
         [big](QPainter& p) {
             field(p, big, QColor(0x90, 0x90, 0x90), QColor(0xE0, 0xE0, 0xE0));
             // The smaller fan has its scanner at (16, 25), exactly where the grey one behind it
             // has, so the two look like fields of one scanner.
             field(p, QRectF(7, 11, 18, 16));
             p.setPen(pen(kBlue, 1.6));
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(24, 8), 6, 4);
             p.setBrush(kBlue);
             p.drawEllipse(QPointF(24, 8), 2, 2);
         }},
        {"oeffnen-schutzfeld",
         [small](QPainter& p) {
             folder(p, QRectF(2, 6, 22, 18));
             field(p, small);
         }},
        {"speichern-schutzfeld",
         [small](QPainter& p) {
             floppy(p, QRectF(2, 2, 20, 20));
             field(p, small);
         }},
        {"drucken-schutzfeld",
         [small](QPainter& p) {
             printer(p, QRectF(2, 3, 22, 20));
             field(p, small);
         }},
        {"editieren-schutzfeld",
         [big](QPainter& p) {
             field(p, big);
             p.setPen(pen(kInk, 1.0));
             p.setBrush(kPaper);
             // The handles mirror each other about x 16, the middle of the fan: 7 with 25 and 11
             // with 21.
             for (QPointF c : {QPointF(7, 17), QPointF(11, 9), QPointF(21, 9), QPointF(25, 17)})
                 p.drawRect(QRectF(c.x() - 2, c.y() - 2, 4, 4));
         }},
        {"zeichnen-kreis",
         [](QPainter& p) {
             p.setPen(pen(kField, 2.4));
             p.setBrush(kFieldFill);
             p.drawEllipse(QPointF(16, 16), 11, 11);
             pencil(p, QPointF(16, 16));
         }},
        {"zeichnen-rechteck",
         [](QPainter& p) {
             p.setPen(pen(kField, 2.4));
             p.setBrush(kFieldFill);
             p.drawRect(QRectF(4, 6, 24, 18));
             pencil(p, QPointF(16, 16));
         }},
        {"zeichnen-polygon",
         [](QPainter& p) {
             QPolygonF poly;
             poly << QPointF(4, 26) << QPointF(6, 10) << QPointF(15, 4) << QPointF(27, 9)
                  << QPointF(24, 26);
             p.setPen(pen(kField, 2.4));
             p.setBrush(kFieldFill);
             p.drawPolygon(poly);
             p.setPen(pen(kInk, 1.0));
             p.setBrush(kPaper);
             // The same points serve as outline and handles, so moving a corner moves its handle
             // too.
             for (QPointF c : poly) p.drawRect(QRectF(c.x() - 2, c.y() - 2, 4, 4));
         }},
        {"schutzfeld-scannen",
         [big](QPainter& p) {
             field(p, big, kBlue, QColor(0xC8, 0xDC, 0xF8));
             p.setPen(pen(kBlue, 1.0));
             // The scanner point that field() computes for this rectangle; the rays must start
             // there.
             const QPointF c(16, 25);
             for (int i = 1; i < 6; ++i) {
                 // Five rays at 30 degree steps, from left to right because of the minus before
                 // the cosine; the flat ones at 0 and 180 degrees are left out. The third ends at
                 // (16, 7), the top of the fan.
                 const double a = M_PI * i / 6;
                 p.drawLine(c, QPointF(16 - 12 * std::cos(a), 25 - 18 * std::sin(a)));
             }
         }},
        {"schutzfeld-aendern",
         [big](QPainter& p) {
             field(p, big);
             pencil(p, QPointF(14, 18), 15);
         }},
        {"schutzfeld-aendern-multi",
         [](QPainter& p) {
             field(p, QRectF(8, 2, 22, 18), QColor(0x30, 0x90, 0x30), QColor(0xB8, 0xE8, 0xB8));
             // Drawn after the green field, so the red one lies in front.
             field(p, QRectF(2, 9, 22, 18));
             pencil(p, QPointF(14, 20), 14);
         }},
        {"schutzfeld-stutzen",
         [big](QPainter& p) {
             field(p, big);
             // Built directly because pen() makes solid lines only. The scissors below need a
             // fresh pen, or their outline would be dashed too.
             p.setPen(QPen(kInk, 1.6, Qt::DashLine));
             p.drawLine(QPointF(3, 12), QPointF(29, 12));
             // scissors
             p.setPen(pen(kInk, 1.4));
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(6, 6), 3, 3);
             p.drawEllipse(QPointF(6, 15), 3, 3);
             p.drawLine(QPointF(8, 7), QPointF(16, 12));
             p.drawLine(QPointF(8, 14), QPointF(16, 9));
         }},
        {"schutzfeld-segment",
         [big](QPainter& p) {
             field(p, big, QColor(0xB0, 0xB0, 0xB0), QColor(0xF0, 0xF0, 0xF0));
             QPainterPath seg;
             const QPointF c(16, 25);
             seg.moveTo(c);
             // The last two numbers are start and sweep, not start and end: the segment covers 70
             // to 120 degrees.
             seg.arcTo(QRectF(3, 7, 26, 40), 70, 50);
             seg.closeSubpath();
             p.setPen(pen(kField));
             p.setBrush(kFieldFill);
             p.drawPath(seg);
         }},
        {"schutzfeld-refcont",
         [big](QPainter& p) {
             field(p, big);
             p.setPen(pen(kBlue, 3.0));
             p.setBrush(Qt::NoBrush);
             // drawArc counts in sixteenths of a degree, unlike QPainterPath, hence the factors of
             // 16: the arc runs from 10 to 170 degrees, like the fan's.
             p.drawArc(QRectF(3, 7, 26, 40), 10 * 16, 160 * 16);
         }},
        {"schutzfeld-norefcont",
         [big](QPainter& p) {
             field(p, big);
             p.setPen(pen(kBlue, 3.0));
             p.setBrush(Qt::NoBrush);
             p.drawArc(QRectF(3, 7, 26, 40), 10 * 16, 160 * 16);
             cross(p, QRectF(18, 2, 11, 11));
         }},
        {"loeschen-schutzfeld",
         [big](QPainter& p) {
             field(p, big);
             cross(p, QRectF(9, 8, 14, 14));
         }},
        {"uebertragen-schutzfeld",
         [](QPainter& p) {
             field(p, QRectF(1, 2, 18, 16));
             device(p, QRectF(18, 18, 13, 12));
             // The arrow runs from the data to the device for a transfer; the icon that fetches
             // parameters has it the other way round, from device to document.
             arrow(p, QPointF(8, 22), QPointF(17, 26));
         }},
        {"undo",
         [](QPainter& p) {
             QPainterPath path;
             path.moveTo(8, 12);
             path.cubicTo(QPointF(14, 4), QPointF(28, 6), QPointF(26, 18));
             // The curves meet at (26, 18) without a kink, because the control points before and
             // after it, (28, 6) and (25, 24), lie on one line through it.
             path.cubicTo(QPointF(25, 24), QPointF(20, 27), QPointF(14, 27));
             p.setPen(pen(kBlue, 3.0));
             p.setBrush(Qt::NoBrush);
             p.drawPath(path);
             QPolygonF tip;
             tip << QPointF(3, 6) << QPointF(12, 8) << QPointF(6, 15);
             p.setPen(pen(kBlue, 1.0));
             p.setBrush(kBlue);
             p.drawPolygon(tip);
         }},
        {"holen-stsinfo",
         [](QPainter& p) {
             device(p, QRectF(2, 2, 16, 14));
             p.setPen(pen(kBlue, 1.4));
             p.setBrush(kPaper);
             p.drawEllipse(QPointF(22, 22), 8, 8);
             p.setPen(pen(kBlue, 2.4));
             p.drawLine(QPointF(22, 20), QPointF(22, 26));
             // The dot of the "i": a single point, visible as a disc through the pen's round cap.
             p.drawPoint(QPointF(22, 17));
         }},
        {"holen-fehler",
         [](QPainter& p) {
             device(p, QRectF(2, 2, 16, 14));
             QPolygonF tri;
             tri << QPointF(22, 12) << QPointF(31, 29) << QPointF(13, 29);
             p.setPen(pen(QColor(0x80, 0x10, 0x10), 1.4));
             p.setBrush(QColor(0xF8, 0xD0, 0x30));
             p.drawPolygon(tri);
             p.setPen(pen(kInk, 2.2));
             p.drawLine(QPointF(22, 18), QPointF(22, 23));
             p.drawPoint(QPointF(22, 26.5));
         }},
        {"erzeuge-service-datei",
         [](QPainter& p) {
             document(p, QRectF(4, 2, 18, 26));
             gear(p, QPointF(22, 22), 8);
         }},
        {"editieren-fenster",
         [](QPainter& p) {
             device(p, QRectF(3, 6, 24, 22));
             p.setPen(pen(QColor(0x80, 0xC0, 0xFF), 1.4));
             p.drawLine(QPointF(8, 12), QPointF(13, 9));
             pencil(p, QPointF(16, 20), 15);
         }},
        {"reset-vq",
         [](QPainter& p) {
             device(p, QRectF(9, 10, 14, 14));
             p.setPen(pen(kGreen, 2.4));
             p.setBrush(Qt::NoBrush);
             // Starts at 60 degrees and sweeps 300 counter-clockwise, leaving the gap at the upper
             // right; the arrow head sits at the start, near (22.5, 4.7).
             p.drawArc(QRectF(3, 3, 26, 26), 60 * 16, 300 * 16);
             QPolygonF tip;
             tip << QPointF(22, 1) << QPointF(24, 9) << QPointF(16, 7);
             p.setPen(pen(kGreen, 1.0));
             p.setBrush(kGreen);
             p.drawPolygon(tip);
         }},
        {"oeffnen-parameter",
         [](QPainter& p) {
             folder(p, QRectF(2, 8, 22, 18));
             // The same place for the page as in the save and print icons of the parameters, so
             // that the three read as a set; change them together.
             document(p, QRectF(16, 12, 13, 17));
         }},
        {"speichern-parameter",
         [](QPainter& p) {
             floppy(p, QRectF(2, 2, 20, 20));
             document(p, QRectF(16, 12, 13, 17));
         }},
        {"drucken-parameter",
         [](QPainter& p) {
             printer(p, QRectF(2, 3, 22, 20));
             document(p, QRectF(16, 12, 13, 17));
         }},
        {"uebertragen-param-assist",
         [](QPainter& p) {
             document(p, QRectF(2, 3, 13, 17));
             device(p, QRectF(18, 18, 13, 12));
             arrow(p, QPointF(9, 23), QPointF(17, 25));
             wand(p, QPointF(21, 6));
         }},
        {"holen-parameter",
         [](QPainter& p) {
             device(p, QRectF(2, 2, 14, 12));
             document(p, QRectF(17, 11, 13, 18));
             arrow(p, QPointF(9, 16), QPointF(16, 24));
         }},
        {"uebertragen-parameter",
         [](QPainter& p) {
             document(p, QRectF(2, 2, 13, 18));
             device(p, QRectF(17, 18, 14, 12));
             arrow(p, QPointF(9, 22), QPointF(16, 26));
         }},
        {"editieren-param-assist",
         [](QPainter& p) {
             document(p, QRectF(3, 3, 18, 25));
             // Only the tool tells this icon from the next one: the page is the same, with a wand
             // here and a pencil there.
             wand(p, QPointF(20, 14));
         }},
        {"editieren-parameter",
         [](QPainter& p) {
             document(p, QRectF(3, 3, 18, 25));
             pencil(p, QPointF(15, 22), 15);
         }},
        {"standard",
         [](QPainter& p) {
             document(p, QRectF(3, 3, 18, 25));
             gear(p, QPointF(21, 21), 9);
             p.setPen(pen(kGreen, 2.0));
             // The tick is two strokes sharing the point (20, 24); the round caps close the
             // corner.
             p.drawLine(QPointF(17, 21), QPointF(20, 24));
             p.drawLine(QPointF(20, 24), QPointF(25, 18));
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the argument check because Qt removes the options it knows, such as -platform,
    // from argc and argv; only the directory should be left to count.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vq4_draw_icons <output directory>\n");
        return 2;
    }
    // QDir does not create the directory: if it is missing, every save below fails and is
    // reported.
    QDir out(QString::fromLocal8Bit(argv[1]));
    int failures = 0;
    for (const Icon& icon : icons()) {
        QImage image(32, 32, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it has to be cleared before the shapes are drawn
        // over it.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        icon.paint(painter);
        // Ends the painting before the image is saved.
        painter.end();
        const QString path = out.filePath(QString::fromLatin1(icon.name) + ".ico");
        // Saving as ICO needs Qt's image plugin for that format. A failure is counted and the loop
        // goes on, so one run reports every icon that could not be written.
        if (!image.save(path, "ICO")) {
            std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
            ++failures;
        }
    }
    // Counts the entries of the table, including those that failed; the exit code tells whether
    // all were written.
    std::printf("%zu icons\n", icons().size());
    return failures == 0 ? 0 : 1;
}
