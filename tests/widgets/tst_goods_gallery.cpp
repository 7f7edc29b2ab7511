/*
 * Draws widgets into PNG files, once in the light and once in the dark look, for people to judge
 * by eye. Each test slot builds rows of labelled cells, puts them in a column and hands that to
 * shoot(), which shows it in a window of its own, waits for the pictures and saves a grab. What
 * can fail by itself is small: a picture that does not load, a file that does not save, or too few
 * module pictures. The look, the firm's logo and the shop defaults are shared state, so they are
 * set before the widgets are built and put back afterwards.
 */
#include "goods_fixture.h"
#include "clock/clock.h"
#include "media/media_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/button/logo_button.h"
#include "widgets/layout/flex_list.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/media/load_image.h"
#include "util/theme.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QPainter>
#include <QTest>

using namespace goodstest;
using namespace mediatest;

// The logo button, the goods views and the module pictures in the light and
// the dark look, as PNG files under the build folder for people to look at.
namespace {

const QString kLogo = QStringLiteral("firm/10001/2b7e9c41-5d3a-4f86-9a1c-7e2d4b6f8a90.png");
// The same key names the photo in the sandbox's store and in the widgets, so the two must stay
// equal for the photo to load.
const QString kPhoto = QStringLiteral("goods/10001/t2301_main.png");

// A made-up goods photo: a shirt on a soft ground.
QByteArray shirtPhoto() {
    QImage img(400, 400, QImage::Format_ARGB32);
    img.fill(QColor(0xE8, 0xEE, 0xF4));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3B, 0x6E, 0xA8));
    p.drawPolygon(QPolygonF({{130, 90}, {170, 70}, {230, 70}, {270, 90}, {340, 150}, {300, 195}, {270, 170},
                             {270, 330}, {130, 330}, {130, 170}, {100, 195}, {60, 150}}));
    // Painting has to end before save() reads the image, because the painter itself lives until
    // the function returns.
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Puts a small caption 4 below the view. The hint colour is read here, so the look must already be
// set when a cell is built.
QWidget *labelled(const QString &label, QWidget *view) {
    return new FlexList({view, sizedBox(0, 4), textView(label, {.fontSize = 11, .color = ThemeColor::hint()})},
                        {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                         .crossAlignment = CrossAxisAlignment::start, .padding = Insets::all(8)});
}

// Cells are aligned at their top edge, so views of different heights can be compared side by side.
QWidget *goodsRow(const QList<QWidget *> &kids) {
    return new FlexList(kids, {.axis = FlexAxis::row, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start});
}

} // namespace

class TestGoodsGallery : public QObject {
    Q_OBJECT

    void shoot(QWidget *content, const QString &name) {
        // The screen becomes the content's parent and dies at the end of this method, taking the
        // content with it. Callers must pass a widget made with new and not touch it afterwards.
        gallery::Screen screen;
        content->setParent(&screen);
        // The hint is a lower bound of 200 by 80 in each direction: content of 150 by 300 gets a
        // screen of 200 by 300.
        screen.resize(content->sizeHint().expandedTo(QSize(200, 80)));
        content->resize(screen.size());
        screen.show();
        // Lets pending events run before the images are looked up.
        QTest::qWait(0);
        // Images without a path have no picture to wait for and are skipped. A failed check leaves
        // shoot() but not the slot that called it, so the slot goes on to its next picture.
        for (auto *img : screen.findChildren<LoadImage *>())
            if (!img->args().path.isEmpty())
                QTRY_VERIFY(img->shown() == LoadImage::Shown::picture);
        QTest::qWait(350); // the fade-in
        QVERIFY(screen.grab().toImage().save(gallery::dir() + "/" + name + ".png"));
    }

private Q_SLOTS:
    void initTestCase() { useFirm(2, 2, 2, false); }
    void cleanupTestCase() {
        // Both slots finish in the dark look, so the light one is restored here.
        gallery::useLook(false);
        Firm::config.reset();
    }

    void logosAndGoods() {
        TestSandbox sb;
        sb.cos().store(kPhoto, shirtPhoto());
        useShopDefaults();
        // Counted back from the clock, so the captions show the same age on each run.
        const QString threeDaysAgo = Clock::now().addDays(-3).toString("yyyy-MM-dd HH:mm:ss");
        for (bool dark : {false, true}) {
            gallery::useLook(dark);
            const QString look = dark ? "_dark" : "_light";
            // The first row is built while the firm has no logo and the second after one is set.
            // The dark pass has to clear it again, because the light pass left it set.
            Firm::data.logo.clear();
            auto *none = goodsRow({labelled("18 只读", new LogoButton({.width = 18, .height = 18})),
                              labelled("42 只读", new LogoButton({.width = 42, .height = 42})),
                              labelled("60 可编辑", new LogoButton({.width = 60, .height = 60, .editable = true}))});
            Firm::data.logo = kLogo;
            auto *some = goodsRow({labelled("18", new LogoButton({.width = 18, .height = 18})),
                              labelled("60", new LogoButton({.width = 60, .height = 60, .editable = true})),
                              labelled("128", new LogoButton({.width = 128, .height = 128, .editable = true}))});
            shoot(new FlexList({none, some}, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                              .crossAlignment = CrossAxisAlignment::start, .padding = Insets::all(10)}),
                  "logo_button" + look);

            auto *photos = goodsRow({labelled("照片 60", new GoodsImageWidget({.url = kPhoto, .size = 60})),
                                labelled("无照片 60", new GoodsImageWidget({.size = 60})),
                                labelled("90 圆角 10", new GoodsImageWidget({.url = kPhoto, .size = 90,
                                                                            .borderRadius = Radii::all(10)}))});
            // A price of 0 is a given price, while an absent one is not: the second and third
            // cells show that difference.
            auto *prices = goodsRow({labelled("原价与现价", new GoodsPriceWidget({.price = 12.5, .oldPrice = 15})),
                                labelled("无原价", new GoodsPriceWidget({.price = 0, .oldPrice = 0})),
                                labelled("未定价", new GoodsPriceWidget({})),
                                labelled("仅原价", new GoodsPriceWidget({.oldPrice = 8}))});
            // The two sizes call for different renditions of the photo, a thumbnail at 120 and a
            // larger WebP at 250.
            auto *cards = goodsRow({labelled("卡片 120", new GoodsColumnWidget({.photo = kPhoto, .name = "纯棉圆领T恤 男款 夏季新品",
                                                                         .price = 59.9, .size = 120,
                                                                         .nameStyle = {.fontSize = 11}, .radius = 5})),
                               labelled("卡片 250", new GoodsColumnWidget({.photo = kPhoto, .name = "纯棉圆领T恤",
                                                                         .price = 128, .size = 250,
                                                                         .nameStyle = {.fontSize = 13}, .radius = 6})),
                               labelled("无价格", new GoodsColumnWidget({.name = "未上图商品", .size = 120,
                                                                       .nameStyle = {.fontSize = 11}, .radius = 5}))});
            auto *captions = goodsRow({labelled("在用", new GoodsCaptionWidget(tShirt(1, threeDaysAgo, 128))),
                                  labelled("停用", new GoodsCaptionWidget(tShirt(0, threeDaysAgo, 128))),
                                  labelled("编号名称", new CodeNameWidget({.code = "J1001", .name = "直筒牛仔裤",
                                                                        .unitName = "条"})),
                                  labelled("无单位", new CodeNameWidget({.code = "J1002", .name = "弹力牛仔裤"}))});
            shoot(new FlexList({photos, prices, cards, captions},
                               {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                .crossAlignment = CrossAxisAlignment::start, .padding = Insets::all(10)}),
                  "goods_views" + look);
        }
        Firm::data.logo.clear();
        forgetShopDefaults();
    }

    // Every module picture of the resources, with its name.
    void modulePictures() {
        const QStringList names = QDir(":/assets/images/home").entryList({"*.png"}, QDir::Files, QDir::Name);
        // A missing resource folder gives an empty list, which would otherwise pass with an empty
        // picture.
        QVERIFY(names.size() > 40);
        for (bool dark : {false, true}) {
            gallery::useLook(dark);
            QList<QWidget *> rows, current;
            for (const QString &n : names) {
                // Dropping four characters removes the ".png" ending, so "a.png" is asked for as
                // "home/a".
                auto *pic = new LoadAssetImage({.name = "home/" + n.chopped(4), .width = 40, .height = 40});
                auto *cell = new FlexList({pic, textView(n.chopped(4), {.fontSize = 9, .color = ThemeColor::text()})},
                                          {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                           .padding = Insets::all(4), .width = 96});
                current << cell;
                if (current.size() == 8) {
                    rows << goodsRow(current);
                    current.clear();
                }
            }
            // Adds the last, shorter row: 43 names make five rows of eight and one of three. With
            // an exact multiple of eight nothing is left over.
            if (!current.isEmpty())
                rows << goodsRow(current);
            shoot(new FlexList(rows, {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                                      .crossAlignment = CrossAxisAlignment::start, .padding = Insets::all(10)}),
                  QString("module_pictures_") + (dark ? "dark" : "light"));
        }
    }
};

KELVO_TEST_CLASS(TestGoodsGallery);
#include "tst_goods_gallery.moc"
