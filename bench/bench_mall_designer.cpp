// The home-page designer's previews, pictures in memory (as from the cache), 1280 wide:
// 30 blocks built and painted, beside one QPainter pass drawing the same pictures and
// texts on a QImage; and the carousel editor's preview after a style change.
#include "pages/mall/widgets/mall_previews.h"
#include "util/firm.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

namespace {

using Json = nlohmann::ordered_json;
constexpr int kWidth = 1280;

QByteArray picture(QColor c) {
    QImage img(750, 375, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void setConfig() {
    FirmDataConfig c;
    c.decimalPrice = 2;
    c.decimalTotal = 2;
    c.decimalQty = 2;
    c.decimalDiscount = 2;
    c.decimalEndZero = false;
    Firm::config = c;
}

QList<ImgData> banners() {
    QList<ImgData> out;
    for (QColor c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        out << ImgData{.source = ImgSource::bytes, .path = QString(), .name = c.name(), .bytes = picture(c), .ext = "png"};
    return out;
}

MallAlbumEntity album(int style) {
    Json j{{"id", 301}, {"style", style}, {"name", "夏季上新"}, {"caption", "透气棉麻，轻薄一夏"}, {"image", ""}, {"goods_list", Json::array()}};
    for (int i = 1; i <= 6; ++i)
        j["goods_list"].push_back({{"id", i}, {"name", "棉麻衬衫" + std::to_string(i)}, {"photo", ""}, {"defPrice", 99.0 + i}});
    return MallAlbumEntity::fromJson(j);
}

MallCouponEntity coupons() {
    Json j{{"show_all", true}, {"color_style", 1}, {"data", Json::array()}};
    for (int i = 0; i < 5; ++i)
        j["data"].push_back({{"reach", 100.0 + 50 * i}, {"reduce", 10.0 + i}, {"stock", i}, {"tp_limit", 1}});
    return MallCouponEntity::fromJson(j);
}

// The 30 previews of a large firm's home page: carousels, brochures, promotions, coupons.
QWidget *page(const QList<ImgData> &pictures) {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    MallSwiperEntity s;
    s.id = 1;
    s.ratio = 0.5;
    s.style = 0;
    for (int i = 0; i < 30; ++i) {
        switch (i % 5) {
        case 0: l->addWidget(new MallSwiperWidget(s, pictures)); break;
        case 1: l->addWidget(new MallAlbumWidget(album(0), 2, kWidth - 20)); break;
        case 2: l->addWidget(new MallAlbumWidget(album(1), 2, kWidth - 20)); break;
        case 3: l->addWidget(new CouponListWidget(coupons())); break;
        default:
            l->addWidget(new MallPromoteWidget({.beginDate = "", .endDate = "2099-01-01 00:00:00", .status = 1, .name = "限时折扣",
                                                .columns = 3, .rows = 2, .width = kWidth - 20, .placeholders = true}));
        }
    }
    return w;
}

void BM_DesignerFirstScreen(benchmark::State &state) {
    const QList<ImgData> pictures = banners();
    QImage frame(kWidth, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::unique_ptr<QWidget> w(page(pictures));
        w->resize(kWidth, w->sizeHint().height());
        QPainter p(&frame);
        w->render(&p, QPoint(), QRegion(0, 0, kWidth, 800));
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_DesignerFirstScreen)->Unit(benchmark::kMillisecond);

// The peer: the same first screen's pictures and texts in one pass.
void BM_PeerOnePainterPass(benchmark::State &state) {
    QList<QImage> images;
    for (const ImgData &img : banners())
        images << QImage::fromData(*img.bytes);
    QImage frame(kWidth, 800, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        int y = 0;
        for (int i = 0; i < 30 && y < 800; ++i) {
            p.drawText(QRectF(10, y, 400, 40), Qt::AlignVCenter, QStringLiteral("轮播图"));
            y += 40;
            p.drawImage(QRectF(10, y, kWidth - 20, (kWidth - 20) * 0.5), images[i % images.size()]);
            y += int((kWidth - 20) * 0.5);
            for (int g = 0; g < 6; ++g)
                p.drawText(QRectF(10 + g * 200, y, 190, 20), Qt::AlignLeft, QStringLiteral("棉麻衬衫%1 ￥%2").arg(g).arg(99 + g));
            y += 30;
        }
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PeerOnePainterPass)->Unit(benchmark::kMillisecond);

// The editor's preview after a style change: new settings, painted once.
void BM_EditorPreviewStyleChange(benchmark::State &state) {
    const QList<ImgData> pictures = banners();
    MallSwiperEntity s;
    s.ratio = 0.5;
    s.style = 0;
    MallSwiperWidget w(s, pictures, true);
    w.resize(430, w.heightForWidth(430));
    QImage frame(430, 215, QImage::Format_ARGB32_Premultiplied);
    int style = 0;
    for (auto _ : state) {
        s.style = style = 1 - style;
        w.setData(s, pictures);
        QPainter p(&frame);
        w.render(&p);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_EditorPreviewStyleChange)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setConfig();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
