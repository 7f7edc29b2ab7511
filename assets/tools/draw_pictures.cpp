// Draws the program's own pictures into assets/images/. Not part of the build;
// run by assets/tools/make_assets.sh when a picture changes.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QDir>
#include <QtMath>
#include <functional>

namespace {

// A new QImage holds uninitialised memory, so the transparent fill is what keeps stray pixels out
// of the parts no shape covers. The painters below all start from this and leave the corners or
// margins they want see-through alone.
QImage canvas(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A parcel outline on a soft tile: the picture of goods without a photo.
void placeholder(const QString &out, QColor tile, QColor box, QColor line) {
    QImage img = canvas(200, 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(img.rect(), tile);
    QPen pen(line, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(box);
    // The filled outline of the box; the lines after it are drawn over this fill, so it has to
    // come first.
    p.drawPolygon(QPolygonF({{100, 46}, {156, 74}, {156, 134}, {100, 162}, {44, 134}, {44, 74}}));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{44, 74}, {100, 102}, {156, 74}}));
    p.drawLine(QPointF(100, 102), QPointF(100, 162));
    // The tape across the lid: it runs from the middle of the upper left edge, between (44, 74)
    // and (100, 46), to the middle of the lower right one, between (100, 102) and (156, 74).
    // Moving a corner of the box means working out both midpoints again.
    p.drawLine(QPointF(72, 60), QPointF(128, 88));
    // Ending the painter here finishes the drawing before the image is written; left to its
    // destructor, that would happen only after the save.
    p.end();
    img.save(out);
}

// The top of the update dialog: a violet band with an upward arrow.
void updateTop(const QString &out) {
    QImage img = canvas(640, 320);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    // The band is made 340 high on a canvas of 320, so its lower rounded corners fall outside the
    // picture and only the upper two show.
    band.addRoundedRect(QRectF(0, 0, 640, 340), 16, 16);
    QLinearGradient g(0, 0, 0, 320);
    g.setColorAt(0, QColor(0x8E, 0x8B, 0xD0));
    g.setColorAt(1, QColor(0x5D, 0x5A, 0x9E));
    // The clip stops the violet at y = 300, where the gradient has run 300/320 of its way, about
    // 94 percent.
    p.setClipRect(0, 0, 640, 300);
    p.fillPath(band, g);
    // The clip has to be lifted again, or the white strip drawn at y = 300 to 320 would be cut
    // away completely.
    p.setClipping(false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawEllipse(QPointF(520, 90), 60, 60);
    p.drawEllipse(QPointF(120, 230), 40, 40);
    p.setBrush(QColor(255, 255, 255, 170));
    for (const QPointF c : {QPointF(90, 70), QPointF(560, 230), QPointF(470, 40), QPointF(200, 60)})
        p.drawEllipse(c, 5, 5);
    p.setBrush(Qt::white);
    // The arrow in one polygon, mirrored about x = 320: the head spans 240 to 400 and the shaft
    // 285 to 355.
    p.drawPolygon(QPolygonF({{320, 40}, {400, 140}, {355, 140}, {355, 250}, {285, 250}, {285, 140}, {240, 140}}));
    p.fillRect(QRectF(0, 300, 640, 20), Qt::white);
    p.end();
    img.save(out);
}

// The close button under the update dialog: a white ring with a cross.
void closeIcon(const QString &out) {
    QImage img = canvas(70, 70);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    // No brush has been set, and a painter starts without one, so the inside of the ring stays
    // transparent. The radius of 31 plus half the pen's width of 4 reaches 33 from the centre,
    // within the 35 there is.
    p.drawEllipse(QPointF(35, 35), 31, 31);
    p.drawLine(QPointF(23, 23), QPointF(47, 47));
    p.drawLine(QPointF(47, 23), QPointF(23, 47));
    p.end();
    img.save(out);
}

// The delete badge of pictures being edited: a white cross on an orange-red disc.
void deleteBadge(const QString &out) {
    QImage img = canvas(72, 72);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // This pen gives the disc its white rim: radius 32 plus half of 5 is 34.5, just inside the
    // canvas's 36. The cross gets a pen of its own, thicker and with round caps.
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(QColor(0xFB, 0x71, 0x35));
    p.drawEllipse(QPointF(36, 36), 32, 32);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, 25), QPointF(47, 47));
    p.drawLine(QPointF(47, 25), QPointF(25, 47));
    p.end();
    img.save(out);
}

// ---- Module pictures: a rounded tile in the area's colour, a white sign, a badge ----

constexpr double kPen = 6;

QPen whitePen(double w = kPen) { return QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Like the signs after it, this draws in the coordinates of the 96 × 96 tile and sets its own pen
// and brush, because the painter comes with whatever state the caller left. The polygon cuts off
// the upper right corner and the polyline adds the fold there.
void sheet(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({{28, 18}, {58, 18}, {70, 30}, {70, 78}, {28, 78}}));
    p.drawPolyline(QPolygonF({{58, 18}, {58, 30}, {70, 30}}));
    for (double y : {42.0, 54.0, 66.0})
        p.drawLine(QPointF(38, y), QPointF(60, y));
}

// The same box as in placeholder(), at the size of a tile, in outline only and without the tape.
void parcel(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({{48, 18}, {76, 32}, {76, 64}, {48, 78}, {20, 64}, {20, 32}}));
    p.drawPolyline(QPolygonF({{20, 32}, {48, 46}, {76, 32}}));
    p.drawLine(QPointF(48, 46), QPointF(48, 78));
}

void person(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(48, 34), 13, 13);
    QPainterPath body;
    // Two curves mirrored about x = 48 form the shoulders, open at the foot. The path must be
    // drawn without a brush, since filling would close it and paint the body solid.
    body.moveTo(22, 78);
    body.cubicTo(22, 58, 34, 52, 48, 52);
    body.cubicTo(62, 52, 74, 58, 74, 78);
    p.drawPath(body);
}

void staff(QPainter &p) {
    person(p);
    // The tie is a solid kite laid over the body. person() leaves a white pen and no brush behind,
    // so both are changed here.
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    p.drawPolygon(QPolygonF({{48, 54}, {53, 62}, {48, 76}, {43, 62}}));
}

void house(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{16, 44}, {48, 18}, {80, 44}}));
    // The walls start on the roof's slope: at x = 24 the line from (16, 44) to (48, 18) is at y =
    // 37.5, so 38 makes them meet. Another pitch of the roof needs another start here.
    p.drawPolyline(QPolygonF({{24, 38}, {24, 78}, {72, 78}, {72, 38}}));
    p.drawRect(QRectF(38, 54, 20, 24));
}

void shopFront(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    QPainterPath awning;
    awning.moveTo(18, 22);
    awning.lineTo(78, 22);
    awning.lineTo(82, 40);
    // Five scallops of 13.6 fill the 68 from x = 14 to 82. The loop runs from right to left
    // because the path stands at (82, 40), the right end of the fifth one. Starting at angle 0 and
    // sweeping -180 goes clockwise through the bottom, so each arc hangs down and ends where the
    // next begins; the last stops at (14, 40), and closing the path returns to (18, 22).
    for (int i = 4; i >= 0; --i)
        awning.arcTo(QRectF(14 + i * 13.6, 33, 13.6, 14), 0, -180);
    awning.closeSubpath();
    p.drawPath(awning);
    p.drawPolyline(QPolygonF({{24, 48}, {24, 78}, {72, 78}, {72, 48}}));
    p.drawLine(QPointF(44, 78), QPointF(44, 60));
    p.drawLine(QPointF(44, 60), QPointF(58, 60));
    p.drawLine(QPointF(58, 60), QPointF(58, 78));
}

void bars(QPainter &p) {
    p.setPen(whitePen());
    p.drawLine(QPointF(18, 78), QPointF(78, 78));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // The three bars differ in height but all end at y = 72 (50 + 22, 30 + 42, 40 + 32). The base
    // line's upper edge is at 75, half a pen above 78, which leaves a gap of 3.
    p.drawRoundedRect(QRectF(24, 50, 12, 22), 3, 3);
    p.drawRoundedRect(QRectF(42, 30, 12, 42), 3, 3);
    p.drawRoundedRect(QRectF(60, 40, 12, 32), 3, 3);
}

void trend(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{18, 74}, {18, 18}}));
    p.drawPolyline(QPolygonF({{18, 78}, {80, 78}}));
    p.drawPolyline(QPolygonF({{28, 64}, {44, 46}, {56, 56}, {76, 30}}));
    // The arrowhead's corner is the last point of the curve, (76, 30); the two must be moved
    // together.
    p.drawPolyline(QPolygonF({{64, 30}, {76, 30}, {76, 42}}));
}

void gear(QPainter &p) {
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.save();
    p.translate(48, 48);
    // Eight teeth at 45 degrees make the full turn. The same tooth is drawn above the origin each
    // time while the painter turns about the tile's centre. It reaches from 34 to 18 out, so the
    // disc of radius 22 drawn afterwards covers the inner ends.
    for (int i = 0; i < 8; ++i) {
        p.drawRoundedRect(QRectF(-6, -34, 12, 16), 3, 3);
        p.rotate(45);
    }
    p.restore();
    p.drawEllipse(QPointF(48, 48), 22, 22);
    p.setBrush(QColor(0, 0, 0, 0));
    // Clear mode wipes pixels to full transparency whatever the brush's colour, so the hub is a
    // hole through the sign and the tile alike. A brush must still be set, as without one the
    // ellipse would have no inside to clear.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(48, 48), 9, 9);
    // The mode was changed after restore(), so nothing else puts it back. Left on Clear, the
    // painter would erase with the badge that modulePicture() may draw next.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// The yen sign as strokes, centred on (cx, cy), `s` high.
void yen(QPainter &p, double cx, double cy, double s, const QPen &pen) {
    p.setPen(pen);
    // h is half the height and w half the width across the arms. For s = 30 they are 15 and 12.6,
    // so around (48, 48) the arms start at y = 33, the stem ends at 63, and the two crossbars lie
    // at 51 and 57.
    const double h = s / 2, w = s * 0.42;
    p.drawPolyline(QPolygonF({{cx - w, cy - h}, {cx, cy}, {cx + w, cy - h}}));
    p.drawLine(QPointF(cx, cy), QPointF(cx, cy + h));
    p.drawLine(QPointF(cx - w * 0.8, cy + h * 0.2), QPointF(cx + w * 0.8, cy + h * 0.2));
    p.drawLine(QPointF(cx - w * 0.8, cy + h * 0.6), QPointF(cx + w * 0.8, cy + h * 0.6));
}

void coin(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(48, 48), 30, 30);
    // The pen is passed in because yen() also serves the badge, which needs the tile's colour
    // instead of white.
    yen(p, 48, 48, 30, whitePen(5));
}

void database(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(22, 16, 52, 16));
    p.drawLine(QPointF(22, 24), QPointF(22, 72));
    p.drawLine(QPointF(74, 24), QPointF(74, 72));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. Starting
    // at 180 and spanning 180 gives the lower half of the ellipse, from left to right. The last
    // arc's box has its middle at y = 72, where the side lines end.
    p.drawArc(QRectF(22, 40, 52, 16), 180 * 16, 180 * 16);
    p.drawArc(QRectF(22, 64, 52, 16), 180 * 16, 180 * 16);
}

void tag(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({{20, 22}, {50, 22}, {78, 50}, {50, 78}, {20, 48}}));
    p.drawEllipse(QPointF(34, 36), 5, 5);
}

void palette(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    // Each curve starts where the one before ended, and the last returns to (48, 18), so the
    // outline closes without a closing call. The third and fourth curves bend inwards at the lower
    // right to form the notch.
    path.moveTo(48, 18);
    path.cubicTo(70, 18, 80, 34, 80, 48);
    path.cubicTo(80, 60, 70, 62, 62, 60);
    path.cubicTo(54, 58, 52, 66, 56, 72);
    path.cubicTo(58, 78, 52, 80, 46, 80);
    path.cubicTo(28, 80, 16, 66, 16, 48);
    path.cubicTo(16, 30, 30, 18, 48, 18);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    for (QPointF c : {QPointF(34, 40), QPointF(48, 31), QPointF(63, 40), QPointF(31, 57)})
        p.drawEllipse(c, 5, 5);
}

void ruler(QPainter &p) {
    // The turned coordinates are kept between save() and restore(); otherwise a badge drawn
    // afterwards would be moved and tilted as well. Minus 45 degrees lifts the right end.
    p.save();
    p.translate(48, 48);
    p.rotate(-45);
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(-34, -12, 68, 24), 4, 4);
    p.setPen(whitePen(4));
    for (int i = 0; i < 5; ++i) {
        // The marks stand at -22, -11, 0, 11 and 22 along the ruler. Those with an even index are
        // 14 long and the odd ones 10, so long and short take turns.
        const double x = -22 + i * 11;
        p.drawLine(QPointF(x, -12), QPointF(x, i % 2 ? -2 : 2));
    }
    p.restore();
}

void weight(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(48, 26), 8, 8);
    p.drawPolygon(QPolygonF({{30, 36}, {66, 36}, {78, 78}, {18, 78}}));
}

void warn(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(QPolygonF({{48, 16}, {82, 78}, {14, 78}}));
    // With its round cap the stroke ends at y = 61, and the dot starts at 64, so the two stay
    // apart.
    p.drawLine(QPointF(48, 38), QPointF(48, 58));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48, 68), 4, 4);
}

void stack(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    // Each diamond is 28 high and the next lies 14 lower, so they overlap by half. Without a brush
    // the lines of all three stay visible through one another.
    for (double dy : {0.0, 14.0, 28.0})
        p.drawPolygon(QPolygonF({{48, 20 + dy}, {78, 34 + dy}, {48, 48 + dy}, {18, 34 + dy}}));
}

void squares(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(20, 20, 22, 22), 4, 4);
    p.drawRoundedRect(QRectF(54, 20, 22, 22), 4, 4);
    p.drawRoundedRect(QRectF(20, 54, 22, 22), 4, 4);
    // The fourth cell is a circle instead of a square; with radius 12 it spans 53 to 77, nearly
    // the 54 to 76 that a square there would take.
    p.drawEllipse(QPointF(65, 65), 12, 12);
}

void live(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(16, 24, 64, 46), 8, 8);
    p.drawLine(QPointF(36, 80), QPointF(60, 80));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF({{42, 36}, {60, 47}, {42, 58}}));
}

void unknown(QPainter &p) {
    p.setPen(whitePen());
    p.setBrush(Qt::NoBrush);
    // The hook of the question mark is two joined curves, ending in a short drop to (48, 60). The
    // dot is filled separately below it, with the pen off so that its radius stays 4.
    QPainterPath q;
    q.moveTo(34, 36);
    q.cubicTo(34, 20, 62, 20, 62, 36);
    q.cubicTo(62, 48, 48, 48, 48, 60);
    p.drawPath(q);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(48, 72), 4, 4);
}

// The small sign in a white disc at the bottom right.
enum class Badge { none, plus, minus, in, out, back, check, clock, gear, swap, yen };

// Draws over the sign in the tile's coordinates. The disc with its rim reaches 18.5 from (70, 70),
// so to 88.5, and stays inside the tile, which ends at 94. Rim and mark both use the tile's
// colour, since white would vanish on the white disc.
void badge(QPainter &p, Badge b, const QColor &colour) {
    // Leaving before the disc is drawn is what keeps the tile plain; the case for none in the
    // switch is never reached from here.
    if (b == Badge::none)
        return;
    const QPointF c(70, 70);
    p.setPen(QPen(colour, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(c, 17, 17);
    QPen pen(colour, 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (b) {
    case Badge::plus:
        p.drawLine(QPointF(62, 70), QPointF(78, 70));
        p.drawLine(QPointF(70, 62), QPointF(70, 78));
        break;
    case Badge::minus: p.drawLine(QPointF(62, 70), QPointF(78, 70)); break;
    case Badge::in:
        p.drawLine(QPointF(70, 61), QPointF(70, 78));
        p.drawPolyline(QPolygonF({{63, 71}, {70, 78}, {77, 71}}));
        break;
    case Badge::out:
        p.drawLine(QPointF(70, 79), QPointF(70, 62));
        p.drawPolyline(QPolygonF({{63, 69}, {70, 62}, {77, 69}}));
        break;
    case Badge::back:
        // The arc starts at the top, (70, 62), and runs clockwise for three quarters to the left
        // side, (62, 70), leaving the upper left quarter open. The arrowhead has its point at the
        // arc's start.
        p.drawArc(QRectF(62, 62, 16, 16), 90 * 16, -270 * 16);
        p.drawPolyline(QPolygonF({{64, 58}, {70, 62}, {65, 67}}));
        break;
    case Badge::check: p.drawPolyline(QPolygonF({{62, 70}, {68, 76}, {79, 63}})); break;
    case Badge::clock:
        p.drawEllipse(c, 9, 9);
        p.drawPolyline(QPolygonF({{70, 65}, {70, 70}, {74, 73}}));
        break;
    case Badge::gear:
        p.drawEllipse(c, 6, 6);
        for (int i = 0; i < 6; ++i) {
            const double a = qDegreesToRadians(60.0 * i);
            // Six teeth, 60 degrees apart, go from 7 to 11 out from the centre. For i = 1 that is
            // about (73.5, 76.1) to (75.5, 79.5). The ring's stroke reaches 8.25 out, so the teeth
            // join it without a gap.
            p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * 7, c + QPointF(std::cos(a), std::sin(a)) * 11);
        }
        break;
    case Badge::swap:
        p.drawLine(QPointF(62, 65), QPointF(78, 65));
        p.drawPolyline(QPolygonF({{74, 61}, {78, 65}, {74, 69}}));
        p.drawLine(QPointF(78, 75), QPointF(62, 75));
        p.drawPolyline(QPolygonF({{66, 71}, {62, 75}, {66, 79}}));
        break;
    // Only 18 high to fit the disc, and drawn with the badge's coloured pen.
    case Badge::yen: yen(p, 70, 70, 18, pen); break;
    case Badge::none: break;
    }
}

// Paints from back to front: the tile, the sign, then the badge, whose white disc must cover the
// part of the sign beneath it. The sign may leave any pen and brush behind, as badge() sets its
// own; a changed transform or composition mode would carry over.
void modulePicture(const QString &out, QColor colour, const std::function<void(QPainter &)> &sign, Badge b = Badge::none) {
    QImage img = canvas(96, 96);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 96);
    // The top of the tile is 18 percent brighter than the area's colour, which the gradient
    // reaches at the bottom.
    g.setColorAt(0, colour.lighter(118));
    g.setColorAt(1, colour);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(2, 2, 92, 92), 24, 24);
    p.fillPath(tile, g);
    sign(p);
    badge(p, b, colour);
    p.end();
    img.save(out);
}

void modulePictures(const QString &dir) {
    // QImage::save() does not create folders, so the folder has to exist before the first picture
    // is written.
    QDir().mkpath(dir);
    const QColor purchase(0x4A, 0x9B, 0xEE), sale(0xF2, 0x6B, 0x5B), stock(0x2D, 0xB3, 0x7B), money(0xF0, 0xA0, 0x20),
        master(0x7A, 0x6F, 0xD6), report(0x1F, 0xA9, 0xC4), system(0x6B, 0x7C, 0x93), mall(0xEE, 0x5C, 0x9A),
        bills(0x5B, 0x6B, 0xE0);
    // One row for each picture: the file name without its ending, the tile's colour, the function
    // that draws the sign, and the badge. Every sign takes just the painter, so a plain function
    // pointer is enough; it turns into a std::function in the call to modulePicture().
    struct Pic {
        const char *name;
        QColor colour;
        void (*sign)(QPainter &);
        Badge badge;
    };
    // The names become file names, so each may appear only once, or the later row would overwrite
    // the earlier picture. Pictures of one area share its colour; darker() sets a few apart from
    // their neighbours, as bill_sale_new from the other sale bills.
    const Pic pics[] = {
        {"account_init", system, database, Badge::back},
        {"attr", master, tag, Badge::none},
        {"bill_assembly", stock, squares, Badge::plus},
        {"bill_center", bills, sheet, Badge::none},
        {"bill_check", stock, sheet, Badge::check},
        {"bill_config", system, sheet, Badge::gear},
        {"bill_expense", money, coin, Badge::minus},
        {"bill_gain", stock, stack, Badge::plus},
        {"bill_income", money, coin, Badge::plus},
        {"bill_loss", stock, stack, Badge::minus},
        {"bill_payment", money, coin, Badge::out},
        {"bill_purchase", purchase, parcel, Badge::in},
        {"bill_purchase_order", purchase, sheet, Badge::clock},
        {"bill_purchase_return", purchase, parcel, Badge::back},
        {"bill_receipt", money, coin, Badge::in},
        {"bill_request", purchase, sheet, Badge::plus},
        {"bill_sale", sale, parcel, Badge::out},
        {"bill_sale_new", sale.darker(110), sheet, Badge::out},
        {"bill_sale_order", sale, sheet, Badge::clock},
        {"bill_sale_return", sale, parcel, Badge::back},
        {"bill_transfer", stock, house, Badge::swap},
        {"cust_total", report, bars, Badge::none},
        {"customer", master, person, Badge::none},
        {"finance_cash", money, coin, Badge::none},
        {"goods", master, parcel, Badge::none},
        {"goods_class", master, squares, Badge::none},
        {"goods_jxc", report, bars, Badge::swap},
        {"mall_live", mall, live, Badge::none},
        {"owner", master.darker(112), staff, Badge::none},
        {"performance", report, trend, Badge::check},
        {"price_level", master, tag, Badge::yen},
        {"price_track", report, trend, Badge::yen},
        {"sale_total", report, bars, Badge::yen},
        {"sale_trend", report, trend, Badge::none},
        {"shop", master, shopFront, Badge::none},
        {"sku_color", master, palette, Badge::none},
        {"sku_size", master, ruler, Badge::none},
        {"statement_customer", money.darker(108), sheet, Badge::yen},
        {"statement_supplier", purchase.darker(110), sheet, Badge::yen},
        {"stock", stock, stack, Badge::none},
        {"stock_warn", QColor(0xF0, 0x7A, 0x2E), warn, Badge::none},
        {"supplier", purchase, person, Badge::in},
        {"sys_backup", system, database, Badge::check},
        {"sys_config", system, gear, Badge::none},
        {"unit", master, weight, Badge::none},
        {"warehouse", stock, house, Badge::none},
        {"none", QColor(0xB4, 0xB4, 0xBE), unknown, Badge::none},
    };
    for (const Pic &pic : pics)
        modulePicture(dir + QLatin1Char('/') + QString::fromLatin1(pic.name) + ".png", pic.colour, pic.sign, pic.badge);
}

// The program's logo at the foot of the left menu: a white tile with a violet K and a rising bar.
void programLogo(const QString &out) {
    QImage img = canvas(110, 110);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath tile;
    tile.addRoundedRect(QRectF(4, 4, 102, 102), 26, 26);
    p.fillPath(tile, Qt::white);
    const QColor violet(0x66, 0x63, 0xA5);
    p.setPen(QPen(violet, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(34, 26), QPointF(34, 84));
    // The arms of the K meet at (40, 56), inside the stem, which is 13 wide and so covers x = 27.5
    // to 40.5. That joins the letter without a visible seam.
    p.drawPolyline(QPolygonF({{74, 26}, {40, 56}, {76, 84}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xEE, 0xA3, 0x00));
    // An orange dot, drawn last so that it lies over the tip of the upper arm at (74, 26).
    p.drawEllipse(QPointF(80, 28), 9, 9);
    p.end();
    img.save(out);
}

// The demo firm's own logo (a garment shop): a hanger on a red disc. Kept by the sandbox's object store.
void demoFirmLogo(const QString &out) {
    QImage img = canvas(200, 200);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The light spot sits up and to the left of the disc's centre. The farthest point of the rim
    // is about 136 away from it, so with a radius of 140 the dark end of the gradient is almost
    // reached there, but never passed.
    QRadialGradient g(QPointF(80, 70), 140);
    g.setColorAt(0, QColor(0xE0, 0x4E, 0x4E));
    g.setColorAt(1, QColor(0xA8, 0x1E, 0x2E));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, 200, 200));
    p.setPen(QPen(Qt::white, 11, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath hook;
    hook.moveTo(86, 62);
    hook.cubicTo(86, 44, 114, 44, 114, 60);
    // The hook ends at (100, 86), the top corner of the triangle drawn next, so the two read as
    // one hanger.
    hook.cubicTo(114, 72, 100, 72, 100, 86);
    p.drawPath(hook);
    p.drawPolygon(QPolygonF({{100, 86}, {160, 128}, {40, 128}}));
    p.setPen(QPen(QColor(0xFB, 0xDD, 0x53), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(64, 150), QPointF(136, 150));
    p.end();
    img.save(out);
}

} // namespace

// A sheet of rows and columns with a green header band: the fill-in step of
// the Excel imports.
void spreadsheet(const QString &out) {
    QImage img = canvas(200, 150);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF sheet(10, 10, 180, 130);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xFF, 0xFF));
    p.drawRoundedRect(sheet, 8, 8);
    p.setBrush(QColor(0x1F, 0x9D, 0x55));
    p.drawRoundedRect(QRectF(10, 10, 180, 26), 8, 8);
    // The header's rounded rectangle also rounds its lower corners; this plain strip over its last
    // 10 pixels squares them off, while the upper ones keep the curve of the sheet.
    p.drawRect(QRectF(10, 26, 180, 10));
    p.setPen(QPen(QColor(0xC8, 0xD6, 0xCC), 1.5));
    // Four lines, at y = 57, 78, 99 and 120, make five rows below the header. The last one is 20
    // high instead of 21, because the sheet ends at 140.
    for (int r = 1; r < 5; ++r)
        p.drawLine(QPointF(10, 36 + r * 21), QPointF(190, 36 + r * 21));
    for (int c = 1; c < 4; ++c)
        p.drawLine(QPointF(10 + c * 45, 36), QPointF(10 + c * 45, 140));
    p.setPen(QPen(QColor(0x1F, 0x9D, 0x55), 2));
    p.setBrush(Qt::NoBrush);
    // The outline comes after the grid so that it covers the ends of the lines, which run right to
    // the sheet's edge.
    p.drawRoundedRect(sheet, 8, 8);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE8, 0xF5, 0xEC));
    // One tinted cell, in the second row and second column: the lines around it are at x = 55 and
    // 100 and y = 57 and 78, and the fill starts one pixel in from the left and upper ones.
    p.drawRect(QRectF(56, 58, 44, 20));
    p.end();
    img.save(out);
}

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    // The first argument is the folder for the pictures, by default "images" under the current
    // directory. The optional second one is the full file name for the demo firm's logo, not a
    // folder.
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("images");
    placeholder(dir + "/none_goods.png", QColor(0xF3, 0xF3, 0xF3), QColor(0xE4, 0xE4, 0xEA), QColor(0xC8, 0xC8, 0xD2));
    placeholder(dir + "/none_goods_dark.png", QColor(0x2E, 0x2E, 0x2E), QColor(0x3A, 0x3A, 0x3A), QColor(0x5A, 0x5A, 0x5A));
    updateTop(dir + "/update_bg_app_top.png");
    closeIcon(dir + "/update_ic_close.png");
    deleteBadge(dir + "/delete.png");
    modulePictures(dir + "/home");
    // Has to come after modulePictures(), which creates the home folder this picture goes into.
    spreadsheet(dir + "/home/excel.png");
    programLogo(dir + "/logo.png");
    if (argc > 2)
        demoFirmLogo(QString::fromLocal8Bit(argv[2]));
    return 0;
}
