// Draws the program's own pictures into assets/images/. Not part of the build;
// run by assets/tools/make_assets.sh when a picture changes.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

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
    p.drawPolygon(QPolygonF({{100, 46}, {156, 74}, {156, 134}, {100, 162}, {44, 134}, {44, 74}}));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({{44, 74}, {100, 102}, {156, 74}}));
    p.drawLine(QPointF(100, 102), QPointF(100, 162));
    p.drawLine(QPointF(72, 60), QPointF(128, 88));
    p.end();
    img.save(out);
}

// The top of the update dialog: a violet band with an upward arrow.
void updateTop(const QString &out) {
    QImage img = canvas(640, 320);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath band;
    band.addRoundedRect(QRectF(0, 0, 640, 340), 16, 16);
    QLinearGradient g(0, 0, 0, 320);
    g.setColorAt(0, QColor(0x8E, 0x8B, 0xD0));
    g.setColorAt(1, QColor(0x5D, 0x5A, 0x9E));
    p.setClipRect(0, 0, 640, 300);
    p.fillPath(band, g);
    p.setClipping(false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 50));
    p.drawEllipse(QPointF(520, 90), 60, 60);
    p.drawEllipse(QPointF(120, 230), 40, 40);
    p.setBrush(QColor(255, 255, 255, 170));
    for (const QPointF c : {QPointF(90, 70), QPointF(560, 230), QPointF(470, 40), QPointF(200, 60)})
        p.drawEllipse(c, 5, 5);
    p.setBrush(Qt::white);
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
    p.setPen(QPen(Qt::white, 5));
    p.setBrush(QColor(0xFB, 0x71, 0x35));
    p.drawEllipse(QPointF(36, 36), 32, 32);
    p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(25, 25), QPointF(47, 47));
    p.drawLine(QPointF(47, 25), QPointF(25, 47));
    p.end();
    img.save(out);
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("images");
    placeholder(dir + "/none_goods.png", QColor(0xF3, 0xF3, 0xF3), QColor(0xE4, 0xE4, 0xEA), QColor(0xC8, 0xC8, 0xD2));
    placeholder(dir + "/none_goods_dark.png", QColor(0x2E, 0x2E, 0x2E), QColor(0x3A, 0x3A, 0x3A), QColor(0x5A, 0x5A, 0x5A));
    updateTop(dir + "/update_bg_app_top.png");
    closeIcon(dir + "/update_ic_close.png");
    deleteBadge(dir + "/delete.png");
    return 0;
}
