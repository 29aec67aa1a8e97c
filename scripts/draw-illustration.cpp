// Draws the about box's illustration, forms/images/illustration.png (1536 x 1024): a storeroom of
// registered equipment in the logo's blues. Run through scripts/draw-illustration.sh.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// A shared palette: apart from the background and the shadows, every function below takes its
// colours from these seven or from darker() shades of them, so changing one recolours every shape
// drawn in it.
const QColor navy(0x0f, 0x3a, 0x66);
const QColor blue(0x21, 0x70, 0xb0);
const QColor sky(0x8d, 0xbb, 0xe3);
const QColor paper(0xf7, 0xfa, 0xfd);
const QColor amber(0xf0, 0xa2, 0x3a);
const QColor rust(0xd9, 0x6a, 0x2b);
const QColor leaf(0x4c, 0xa5, 0x7a);

// Paints three layers in order: the wall gradient, then a white glow that fades to transparent,
// then the floor band. The glow must come after the opaque wall or the wall would hide it. The
// floor comes last, so the glow never lightens it.
void background(QPainter& p, const QRect& area)
{
    // The stops are at 0 and 0.72. With the default pad spread, the rows from about y 737 down to
    // the floor at 770 keep the second colour.
    QLinearGradient wall(area.topLeft(), area.bottomLeft());
    wall.setColorAt(0.0, QColor(0xe9, 0xf2, 0xfb));
    wall.setColorAt(0.72, QColor(0xcf, 0xe1, 0xf3));
    p.fillRect(area, wall);

    // A round window of light behind the goods.
    QRadialGradient glow(QPointF(1010, 330), 520);
    glow.setColorAt(0.0, QColor(255, 255, 255, 210));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(area, glow);

    const int floorTop = 770;
    QLinearGradient floor(QPointF(0, floorTop), QPointF(0, area.bottom()));
    floor.setColorAt(0.0, QColor(0x9f, 0xc2, 0xe2));
    floor.setColorAt(1.0, QColor(0x6f, 0x9f, 0xcc));
    // The height is area.height() - floorTop, which is 1024 - 770 = 254 here, so the band reaches
    // the last row. The 10-pixel strip then darkens its top edge.
    p.fillRect(QRect(0, floorTop, area.width(), area.height() - floorTop), floor);
    p.fillRect(QRect(0, floorTop, area.width(), 10), QColor(0x5a, 0x8c, 0xbd));
}

// Every part is a fraction of r, so one function serves boxes of any size. The tape is centred, 16
// percent as wide as r and 45 percent as tall. For the 170 x 114 amber box that gives 27.2 by
// 51.3, and the label sits in the lower left.
void box(QPainter& p, const QRectF& r, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(r, 10, 10);
    // The lid's tape and a label, so a box reads as a box at the small size too.
    p.setBrush(colour.darker(125));
    p.drawRect(QRectF(r.center().x() - r.width() * 0.08, r.top(), r.width() * 0.16, r.height() * 0.45));
    p.setBrush(paper);
    p.drawRoundedRect(
        QRectF(r.left() + r.width() * 0.18, r.top() + r.height() * 0.58, r.width() * 0.34, r.height() * 0.22), 5, 5);
}

// Coordinates are absolute for the 1536 x 1024 image, so the unit does not scale with the canvas.
void shelf(QPainter& p)
{
    const QRectF frame(90, 150, 520, 640);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    // The shadow is drawn first, so the frame drawn over it leaves only the 14-pixel offset strip
    // showing.
    p.drawRoundedRect(frame.translated(14, 14), 18, 18);
    p.setBrush(navy);
    p.drawRoundedRect(frame, 18, 18);
    p.setBrush(QColor(0x1a, 0x4f, 0x85));
    p.drawRect(frame.adjusted(30, 30, -30, -30));

    // Each value is a board's lower edge, because a board is drawn from y - 16 to y. The boxes
    // stand on the board tops: 225 + 114 = 339 = 355 - 16, and likewise 549 and 744 on the lower
    // boards.
    const qreal boards[] = {355, 565, 760};
    for (qreal y : boards) {
        p.setBrush(sky);
        p.drawRect(QRectF(frame.left() + 30, y - 16, frame.width() - 60, 16));
    }
    box(p, QRectF(140, 225, 170, 114), amber);
    box(p, QRectF(330, 255, 120, 84), leaf);
    box(p, QRectF(465, 205, 110, 134), rust);
    box(p, QRectF(140, 430, 130, 119), sky.darker(110));
    box(p, QRectF(290, 400, 190, 149), amber.darker(108));
    // A helmet on the middle board.
    p.setBrush(rust);
    // The span runs from 0 to 180 * 16 sixteenths of a degree, which is the upper half of the
    // ellipse. That puts the flat edge at the centre, y 505, and the brim strip at 500 to 510
    // covers it.
    p.drawChord(QRectF(492, 445, 90, 120), 0, 180 * 16);
    p.fillRect(QRectF(486, 500, 104, 10), rust.darker(130));
    box(p, QRectF(140, 620, 240, 124), leaf.darker(112));
    box(p, QRectF(400, 650, 170, 94), sky);
}

// Draws the wheels, spokes, frame, posts and bars, then hub and crank discs last with no pen, so
// the discs cover the tube and spoke ends. main shifts the whole bicycle with a translation.
void bicycle(QPainter& p)
{
    const QPointF rear(780, 655);
    const QPointF front(1060, 655);
    const qreal radius = 112;
    QPen tyre(navy, 22);
    p.setBrush(Qt::NoBrush);
    p.setPen(tyre);
    p.drawEllipse(rear, radius, radius);
    p.drawEllipse(front, radius, radius);
    p.setPen(QPen(sky, 6));
    // Each of the 6 steps draws a line and its opposite at angle + 180, giving 12 spokes 30
    // degrees apart. Each spoke is 100 long, ending inside the 22-wide tyre stroke, whose inner
    // edge is at 101.
    for (const QPointF& hub : {rear, front}) {
        for (int spoke = 0; spoke < 6; ++spoke) {
            QLineF line(hub, hub + QPointF(radius - 12, 0));
            line.setAngle(spoke * 30.0);
            QLineF back(hub, hub + QPointF(radius - 12, 0));
            back.setAngle(spoke * 30.0 + 180.0);
            p.drawLine(line);
            p.drawLine(back);
        }
    }
    const QPointF crank(900, 660);
    const QPointF seat(860, 500);
    const QPointF head(1010, 500);
    QPen tube(blue, 20, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(tube);
    // One path holds three groups started by moveTo: the rear triangle, the main triangle from
    // seat to head to crank, and the fork. The round join rounds each corner within a group.
    QPainterPath frame;
    frame.moveTo(rear);
    frame.lineTo(crank);
    frame.lineTo(seat);
    frame.lineTo(rear);
    frame.moveTo(seat);
    frame.lineTo(head);
    frame.lineTo(crank);
    frame.moveTo(head);
    frame.lineTo(front);
    p.drawPath(frame);
    p.setPen(QPen(navy, 18, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(seat, seat + QPointF(-14, -48));
    p.drawLine(QPointF(812, 450), QPointF(890, 450));
    p.drawLine(head, head + QPointF(-10, -60));
    p.drawLine(QPointF(985, 440), QPointF(1050, 428));
    p.setBrush(navy);
    p.setPen(Qt::NoPen);
    p.drawEllipse(crank, 24, 24);
    p.drawEllipse(rear, 14, 14);
    p.drawEllipse(front, 14, 14);
}

// Draws a shadow, then the body, then a screen inset by 16 at the sides, 34 at the top and 40 at
// the bottom. A button sits 20 above the bottom. The text bars shorten by 22 each: 98, 76 and 54
// wide, at tops 300, 348 and 396.
void phone(QPainter& p)
{
    const QRectF body(1230, 210, 170, 310);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 40));
    p.drawRoundedRect(body.translated(12, 12), 30, 30);
    p.setBrush(navy);
    p.drawRoundedRect(body, 30, 30);
    QLinearGradient screen(body.topLeft(), body.bottomRight());
    screen.setColorAt(0.0, sky);
    screen.setColorAt(1.0, blue);
    p.setBrush(screen);
    p.drawRoundedRect(body.adjusted(16, 34, -16, -40), 12, 12);
    p.setBrush(paper);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - 20), 9, 9);
    // Three lines of a record on the screen.
    for (int line = 0; line < 3; ++line)
        p.drawRoundedRect(QRectF(body.left() + 36, body.top() + 90 + line * 48, 98 - line * 22, 16), 8, 8);
}

// The base is a trapezoid 30 tall. It starts at the lid's width and widens by 40 on each side at
// its lower edge.
void laptop(QPainter& p)
{
    const QRectF lid(1190, 560, 290, 176);
    p.setPen(Qt::NoPen);
    p.setBrush(navy);
    p.drawRoundedRect(lid, 14, 14);
    p.setBrush(sky);
    p.drawRect(lid.adjusted(16, 16, -16, -14));
    p.setBrush(paper);
    p.drawRoundedRect(QRectF(lid.left() + 40, lid.top() + 40, 120, 18), 9, 9);
    p.drawRoundedRect(QRectF(lid.left() + 40, lid.top() + 78, 190, 18), 9, 9);
    p.drawRoundedRect(QRectF(lid.left() + 40, lid.top() + 116, 150, 18), 9, 9);
    QPainterPath base;
    base.moveTo(lid.left() - 40, lid.bottom() + 30);
    base.lineTo(lid.right() + 40, lid.bottom() + 30);
    base.lineTo(lid.right(), lid.bottom());
    base.lineTo(lid.left(), lid.bottom());
    base.closeSubpath();
    p.setBrush(blue);
    p.drawPath(base);
}

// The register's tag, as on the logo, hanging from the bicycle's bar.
void tag(QPainter& p)
{
    // The string ends at 1110, 300, which lies inside the tag's outline, so the tag drawn next
    // hides the string's upper end.
    const QPointF pin(1040, 434);
    p.setPen(QPen(navy, 6));
    p.drawLine(pin, QPointF(1110, 300));
    QPainterPath shape;
    const QRectF r(1060, 150, 150, 190);
    // Both sides run straight down for 68 percent of the height, then meet at the bottom centre,
    // 1135, 340.
    shape.moveTo(r.topLeft());
    shape.lineTo(r.topRight());
    shape.lineTo(r.right(), r.top() + r.height() * 0.68);
    shape.lineTo(r.center().x(), r.bottom());
    shape.lineTo(r.left(), r.top() + r.height() * 0.68);
    shape.closeSubpath();
    p.setPen(QPen(navy, 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(paper);
    p.drawPath(shape);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawEllipse(QPointF(r.center().x(), r.top() + 48), 22, 22);
    p.drawRoundedRect(QRectF(r.left() + 30, r.top() + 92, r.width() - 60, 12), 6, 6);
    p.drawRoundedRect(QRectF(r.left() + 44, r.top() + 118, r.width() - 88, 12), 6, 6);
}

// Pixel sizes, rather than point sizes, keep the text the same size on the image whatever the
// screen's resolution. The title is centred in rows 850 to 960 and the second line in rows 935 to
// 995.
void caption(QPainter& p, const QRect& area)
{
    QFont title(u"DejaVu Sans"_s);
    title.setBold(true);
    title.setPixelSize(64);
    title.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    p.setFont(title);
    p.setPen(paper);
    const QRect band(0, 850, area.width(), 110);
    p.drawText(band, Qt::AlignCenter, u"KWARVEL · ZELT"_s);
    QFont line(u"DejaVu Sans"_s);
    line.setPixelSize(34);
    p.setFont(line);
    p.setPen(QColor(0xe4, 0xee, 0xf8));
    p.drawText(QRect(0, 935, area.width(), 60), Qt::AlignCenter, u"rejestr sprzętu"_s);
}

} // namespace

// Returns 2 on wrong usage, 1 when the PNG cannot be written, and 0 otherwise. The QGuiApplication
// must exist before any font is used. The drawing order sets the stacking, with the caption on
// top.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    // A new QImage's pixels are undefined, so background() must fill every one of them. RGB32 has
    // no alpha, so the file comes out opaque.
    QImage image(1536, 1024, QImage::Format_RGB32);
    const QRect area = image.rect();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    background(p, area);
    shelf(p);
    // save() and restore() bracket the translation, so only the bicycle and tag move 25 pixels
    // left.
    p.save();
    p.translate(-25, 0);
    bicycle(p);
    tag(p);
    p.restore();
    laptop(p);
    phone(p);
    caption(p, area);
    p.end();
    if (!image.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
