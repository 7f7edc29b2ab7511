// The home-page designer's previews, pictures in memory (as from the cache), 1280 wide:
// 30 blocks built and painted, beside one QPainter pass drawing the same pictures and
// texts on a QImage; the designer itself reloading its first page with one block
// changed; and the carousel editor's preview after a style change.
#include "home/home_fixture.h"
#include "model/mall_model.h"
#include "pages/mall/mall_home_design_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "sandbox_cos.h"
#include "util/firm.h"

#include <QApplication>
#include <QBuffer>
#include <QTemporaryDir>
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

// The designer on the garment shop grown to 30 blocks, against the in-process
// sandbox. Its first page is fetched twice, as the service answers it and with
// the carousel's settings changed, and then canned: what is timed is the client.
struct DesignWorld {
    DesignWorld() {
        ok = hometest::signInFirm(sb);
        SandboxWorld &w = SandboxWorld::of(sb.server());
        w.mall().load(w, QStringLiteral("garment.json"), 30);
        replies[0] = pageOne();
        Json *carousel = w.mall().block(102);
        ok = ok && carousel && carousel->contains("widget");
        if (ok)
            (*carousel)["widget"]["auto_play"] = !(*carousel)["widget"].value("auto_play", true);
        replies[1] = pageOne();
        // the envelope as the service sends it, with page 1's 20 blocks
        ok = ok && replies[0].value("data", Json()).size() == 20 && replies[0] != replies[1];
    }
    Json pageOne() {
        FetchArgs args{.url = QStringLiteral("mall/widget/list"),
                       .getParam = QueryParams{{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 20}}};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
        return reply.ok() && reply.data ? *reply.data : Json();
    }
    // Events run until the page has loaded and no picture has been asked for a while.
    void settleLoaded(MallHomeDesignPage *page) {
        const SandboxCos &cos = SandboxCos::of(sb.server());
        qsizetype asked = -1;
        int quiet = 0;
        for (int i = 0; i < 2000 && quiet < 60; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            const bool idle = !page->isLoading && DioUtils::pendingCalls() == 0;
            quiet = idle && cos.requests().size() == asked ? quiet + 1 : 0;
            asked = cos.requests().size();
        }
    }
    TestSandbox sb;
    Json replies[2];
    bool ok = false;
};

// Once per program: the object store's address, and so the pictures' addresses, stay.
DesignWorld &designWorld() {
    static DesignWorld *w = new DesignWorld;
    return *w;
}

void settleFrame() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// "刷新效果" with one block changed: page 1 asked again, its rows placed (the
// unchanged ones reused, the changed one built again) and the first screen painted.
void BM_DesignerReloadOneChanged(benchmark::State &state) {
    DesignWorld &world = designWorld();
    if (!world.ok)
        return state.SkipWithError("no signed-in garment shop with 30 blocks");
    MallHomeDesignPage page;
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.resize(kWidth, 800);
    world.sb.server().answerNext(QStringLiteral("GET"), QStringLiteral("mall/widget/list"), SandboxReply::json(world.replies[0]));
    page.show();
    world.settleLoaded(&page);
    QImage frame(kWidth, 800, QImage::Format_ARGB32_Premultiplied);
    page.render(&frame);
    world.settleLoaded(&page);
    const SandboxCos &cos = SandboxCos::of(world.sb.server());
    const qsizetype picturesBefore = cos.requests().size();
    const int builtBefore = page.rowsBuilt();
    int next = 1;
    for (auto _ : state) {
        world.sb.server().answerNext(QStringLiteral("GET"), QStringLiteral("mall/widget/list"),
                                     SandboxReply::json(world.replies[next]));
        next = 1 - next;
        QCoro::waitFor(page.loadListData(true));
        settleFrame();
        page.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
    state.counters["rows_built_per_reload"] = double(page.rowsBuilt() - builtBefore) / double(state.iterations());
    state.counters["pictures_asked"] = double(cos.requests().size() - picturesBefore);
    state.counters["rows"] = double(page.dataList.size());
    setConfig(); // the figures of the other cases keep their own settings
}
BENCHMARK(BM_DesignerReloadOneChanged)->Unit(benchmark::kMillisecond);

// Peer: the same canned page 1 asked and read into its records, nothing shown.
void BM_PeerReloadRequestOnly(benchmark::State &state) {
    DesignWorld &world = designWorld();
    if (!world.ok)
        return state.SkipWithError("no signed-in garment shop with 30 blocks");
    int next = 1;
    qsizetype blocks = 0;
    for (auto _ : state) {
        world.sb.server().answerNext(QStringLiteral("GET"), QStringLiteral("mall/widget/list"),
                                     SandboxReply::json(world.replies[next]));
        next = 1 - next;
        blocks = QCoro::waitFor(MallModel::getWidgetList(1, 20)).value_or(QList<MallHomeData>()).size();
    }
    state.counters["rows"] = double(blocks);
    setConfig();
}
BENCHMARK(BM_PeerReloadRequestOnly)->Unit(benchmark::kMillisecond);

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
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    QCoro::waitFor(ENV::initEnvironment());
    QCoro::waitFor(SpUtil::getInstance());
    setConfig();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
