/*
 * Draws pictures of goods with QPainter. The trade and the class id, or for garments first the
 * name, select a shape; silhouette() turns that into a path, and paintShape() fills it with a
 * shadow, an outline and for some shapes a panel. All coordinates belong to a 100 × 100 box, so
 * whoever calls paintShape() has to scale the painter first. draw() does this on an image of its
 * own and encodes it, while paintClass() does it on the caller's painter. Nothing depends on time
 * or chance, only on the arguments.
 */
#include "sandbox_pictures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace sandbox_pictures {

namespace {

using Json = nlohmann::ordered_json;

// nameOf() uses the value as an index into its names, so a new shape has to be entered in both
// lists at the same place.
enum class Shape { top, trousers, skirt, shoe, sock, hat, scarf, belt, bag, bottle, box, jar, phone, laptop, earphones, watch, gadget };

// What the goods of a class look like; a class that gathers others (下装, 牛仔裤,
// 鞋靴) looks like what it gathers.
Shape shapeOf(Trade trade, int classId) {
    // Class ids mean something only within a trade: 211 is trousers for garments but a bottle for
    // food.
    switch (trade) {
    case Trade::garment:
        switch (classId) {
        case 2: case 21: case 211: case 212: case 22: case 24: case 52: return Shape::trousers;
        case 23: case 231: case 232: return Shape::skirt;
        case 4: case 41: case 42: case 43: return Shape::shoe;
        case 31: return Shape::sock;
        case 32: case 321: case 322: return Shape::hat;
        case 33: return Shape::scarf;
        case 34: return Shape::belt;
        // Ids not listed, 0 included, get the usual shape of the trade.
        default: return Shape::top;
        }
    case Trade::food:
        switch (classId) {
        case 211: case 212: case 311: return Shape::bottle;
        case 121: case 221: case 222: return Shape::box;
        case 312: return Shape::jar;
        default: return Shape::bag;
        }
    case Trade::electronics:
        switch (classId) {
        case 111: case 112: return Shape::phone;
        case 21: return Shape::laptop;
        case 311: case 312: return Shape::earphones;
        case 321: return Shape::watch;
        default: return Shape::gadget;
        }
    }
    // Reached only by a value outside the enum, since every case above returns.
    return Shape::box;
}

// A goods is drawn as what its name says where the name tells more than its
// class (the garment shop's care goods and tools stand in garment classes).
Shape shapeOf(Trade trade, const Json &goods) {
    if (trade == Trade::garment) {
        const QString name = QString::fromStdString(goods.value("name", std::string()));
        // The first word found wins, so the order counts: 围巾礼盒 holds both 礼盒 and 围巾 and is drawn
        // as a box.
        static const std::pair<const char16_t *, Shape> named[] = {
            {u"礼盒", Shape::box}, {u"喷雾", Shape::bottle}, {u"洗涤剂", Shape::bottle}, {u"机", Shape::gadget}, {u"方巾", Shape::scarf},
            {u"围巾", Shape::scarf}, {u"袜", Shape::sock}};
        for (const auto &[word, shape] : named)
            if (name.contains(QStringView(word)))
                return shape;
    }
    // Without a class id this asks for class 0 and so gets the default shape of the trade.
    return shapeOf(trade, goods.value("class_id", 0));
}

const char *nameOf(Shape shape) {
    static const char *const names[] = {"top", "trousers", "skirt", "shoe", "sock", "hat", "scarf", "belt", "bag",
                                        "bottle", "box", "jar", "phone", "laptop", "earphones", "watch", "gadget"};
    return names[int(shape)];
}

// The garment colours by id; other goods take a hue from their id.
QColor colourOf(const Json &goods) {
    static const QHash<int, QColor> named{
        {11, QColor(40, 40, 44)},   {12, QColor(236, 236, 232)}, {13, QColor(34, 48, 86)},  {14, QColor(140, 180, 220)},
        {15, QColor(36, 70, 140)},  {16, QColor(140, 140, 146)}, {17, QColor(128, 28, 48)}, {18, QColor(32, 84, 60)},
        {19, QColor(190, 160, 110)}, {20, QColor(238, 228, 206)}};
    const auto colours = goods.find("color");
    if (colours != goods.end() && colours->is_array() && !colours->empty()) {
        // Only the first colour listed decides. The entry has to be an object, as value() throws
        // on anything else.
        const int id = (*colours)[0].value("id", 0);
        if (named.contains(id))
            return named.value(id);
    }
    const int id = goods.value("id", 0);
    // Multiplying by 47 keeps neighbouring ids apart in hue: 1 gives 47, 2 gives 94, 8 gives 16.
    // The unsigned cast keeps a negative id from giving a negative hue.
    return QColor::fromHsv(int((uint(id) * 47u) % 360u), 150, 200);
}

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF &p : points) {
        // Without the moveTo the path would begin at the origin and gain a stray edge from there.
        if (first)
            path.moveTo(p);
        else
            path.lineTo(p);
        first = false;
    }
    // Closes the last edge, which the outline pen would otherwise leave open.
    path.closeSubpath();
    return path;
}

// The silhouette in a 100 × 100 box.
QPainterPath silhouette(Shape shape) {
    // Collects the shapes made of curves or several parts. The y axis runs downwards, so small
    // values are at the top.
    QPainterPath p;
    switch (shape) {
    case Shape::top:
        return polygon({{35, 18}, {44, 22}, {56, 22}, {65, 18}, {86, 30}, {78, 46}, {70, 42}, {70, 84}, {30, 84}, {30, 42}, {22, 46}, {14, 30}});
    case Shape::trousers:
        return polygon({{30, 14}, {70, 14}, {74, 86}, {56, 86}, {50, 40}, {44, 86}, {26, 86}});
    case Shape::skirt:
        return polygon({{36, 18}, {64, 18}, {66, 26}, {82, 80}, {18, 80}, {34, 26}});
    case Shape::shoe:
        p.moveTo(14, 66);
        p.lineTo(14, 40);
        p.lineTo(34, 40);
        p.cubicTo(40, 52, 54, 56, 70, 58);
        p.cubicTo(84, 60, 88, 66, 88, 72);
        p.lineTo(14, 72);
        p.closeSubpath();
        return p;
    case Shape::sock:
        return polygon({{38, 14}, {58, 14}, {58, 58}, {76, 70}, {70, 84}, {44, 76}, {38, 66}});
    case Shape::hat:
        p.moveTo(24, 64);
        // The control points at 30 pull the crown up only to y = 38.5, three quarters of the way
        // from 64.
        p.cubicTo(24, 30, 76, 30, 76, 64);
        p.lineTo(90, 68);
        p.lineTo(90, 72);
        p.lineTo(20, 72);
        p.closeSubpath();
        return p;
    case Shape::scarf:
        return polygon({{26, 20}, {74, 20}, {74, 34}, {54, 40}, {60, 86}, {46, 86}, {42, 40}, {26, 34}});
    case Shape::belt:
        p.addRoundedRect(10, 44, 80, 12, 4, 4);
        // The buckle overlaps the strap and stands out 4 units above and below it.
        p.addRect(58, 40, 14, 20);
        return p;
    case Shape::bag: // a pouch with its sealed top
        p.addRoundedRect(24, 16, 52, 8, 2, 2);
        p.addPath(polygon({{26, 26}, {74, 26}, {80, 50}, {76, 86}, {24, 86}, {20, 50}}));
        return p;
    case Shape::bottle:
        p.addRoundedRect(42, 12, 16, 12, 2, 2);
        p.addRoundedRect(32, 26, 36, 62, 10, 10);
        return p;
    case Shape::box:
        p.addRoundedRect(22, 26, 56, 58, 4, 4);
        return p;
    case Shape::jar:
        p.addRoundedRect(30, 20, 40, 10, 3, 3);
        p.addRoundedRect(26, 32, 48, 52, 12, 12);
        return p;
    case Shape::phone:
        p.addRoundedRect(32, 12, 36, 76, 8, 8);
        return p;
    case Shape::laptop:
        p.addRoundedRect(22, 24, 56, 38, 4, 4);
        p.addRoundedRect(12, 64, 76, 8, 3, 3);
        return p;
    case Shape::earphones:
        p.addEllipse(20, 46, 22, 30);
        p.addEllipse(58, 46, 22, 30);
        p.moveTo(26, 48);
        // The headband runs out along the upper curve and back along the lower one; their tops are
        // at 22.5 and 28.5, which makes it 6 units thick there.
        p.cubicTo(26, 14, 74, 14, 74, 48);
        p.lineTo(68, 48);
        p.cubicTo(68, 22, 32, 22, 32, 48);
        p.closeSubpath();
        return p;
    case Shape::watch:
        p.addRoundedRect(40, 10, 20, 80, 6, 6);
        // The case lies over the middle of the strap, which shows above and below it.
        p.addRoundedRect(30, 32, 40, 36, 10, 10);
        return p;
    case Shape::gadget:
        p.addRoundedRect(26, 30, 48, 40, 10, 10);
        return p;
    }
    return p;
}

} // namespace

QString keyOf(int firmId, const QString &goodsCode) {
    // Codes that differ only in case share one key: firm 7 with AB12 gives goods/7/ab12.png. The
    // code is filled in last, so a percent sign in it is not taken for a placeholder.
    return QStringLiteral("goods/%1/%2.png").arg(firmId).arg(goodsCode.toLower());
}

namespace {

// The silhouette in a 100 × 100 box at the painter's origin, in `colour`, with its shadow and label.
void paintShape(QPainter &painter, Shape kind, const QColor &colour) {
    QPainterPath shape = silhouette(kind);
    shape.setFillRule(Qt::WindingFill); // overlapping parts are one body
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 28)); // a soft shadow below
    // Drawn before the body, which then covers all but the shifted edge.
    painter.drawPath(shape.translated(1.5, 2));
    painter.setBrush(colour);
    // The pen width is in box units and scales with the picture: at 400 pixels it is 4.8 wide.
    painter.setPen(QPen(colour.darker(140), 1.2));
    painter.drawPath(shape);
    // a screen or a label lighter than the body
    painter.setPen(Qt::NoPen);
    // A light body gets a darker panel, because a lighter one would hardly show: lightness 234 is
    // darkened, 42 is lightened.
    painter.setBrush(colour.lightness() > 160 ? colour.darker(115) : colour.lighter(150));
    // Each panel is placed to fit its silhouette, so the numbers here and there change together.
    // Shapes not named get no panel.
    if (kind == Shape::phone)
        painter.drawRoundedRect(QRectF(36, 20, 28, 58), 3, 3);
    else if (kind == Shape::laptop)
        painter.drawRect(QRectF(27, 29, 46, 28));
    else if (kind == Shape::watch)
        painter.drawRoundedRect(QRectF(35, 37, 30, 26), 7, 7);
    else if (kind == Shape::bottle || kind == Shape::jar || kind == Shape::box || kind == Shape::bag)
        painter.drawRoundedRect(QRectF(32, 48, 36, 18), 2, 2);
}

} // namespace

QString shapeName(Trade trade, const Json &goods) { return QString::fromLatin1(nameOf(shapeOf(trade, goods))); }
QString classShapeName(Trade trade, int classId) { return QString::fromLatin1(nameOf(shapeOf(trade, classId))); }

void paintClass(QPainter &painter, Trade trade, int classId, const QRectF &box, const QColor &colour) {
    // Gives the caller its transform, pen and brush back afterwards.
    painter.save();
    // Moved before scaling, so the corner counts in the caller's units. In a box 200 × 100 at (10,
    // 20), the shape's point (50, 50) lands on (110, 70); a box that is not square stretches the
    // shape.
    painter.translate(box.topLeft());
    painter.scale(box.width() / 100.0, box.height() / 100.0);
    paintShape(painter, shapeOf(trade, classId), colour);
    painter.restore();
}

QByteArray draw(Trade trade, const Json &goods, const QString &format, int size) {
    // The format has no transparency, and the fill below gives every pixel a value before anything
    // is painted.
    QImage image(size, size, QImage::Format_RGB32);
    const QColor colour = colourOf(goods);
    // The tile takes the hue of the goods, very pale. A pure grey has the hue −1 and gets 210
    // instead, so that the tile keeps a tint.
    image.fill(QColor::fromHsv(colour.hsvHue() < 0 ? 210 : colour.hsvHue(), 24, 246));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0);
    paintShape(painter, shapeOf(trade, goods), colour);
    // Ended before encoding, so that the painter has let go of the image.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool jpeg = format == QLatin1String("jpg") || format == QLatin1String("jpeg");
    // PNG serves every other format and also a failed JPEG; whatever the failed attempt wrote is
    // dropped first, so the two never mix.
    if (!(jpeg && image.save(&buffer, "JPG", 90))) {
        buffer.seek(0);
        bytes.clear();
        image.save(&buffer, "PNG");
    }
    return bytes;
}

} // namespace sandbox_pictures
