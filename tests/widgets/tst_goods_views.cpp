/*
 * Checks the goods views through what a user would see or press: the address a photo is loaded
 * from, the texts and styles of prices and captions, and the viewer that a tap opens. Tests with
 * pictures create a Store, which supplies one red photo and a host window, then wait for the
 * picture before they tap or compare pixels. Table-driven tests pair a data slot with a slot of
 * the same name. Firm settings, shop defaults and the stack of open routes outlive a single test,
 * so init() and cleanup() reset them around each one.
 */
#include "goods_fixture.h"
#include "clock/clock.h"
#include "media/media_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/image_utils.h"
#include "util/theme.h"
#include "widget_helpers.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/media/image_viewer.h"
#include "widgets/media/load_image.h"

#include <QTest>
#include <QWheelEvent>

using namespace goodstest;
using namespace mediatest;

namespace {

const QString kShirtPhoto = QStringLiteral("goods/10001/t2301_main.png");

// A red photo in the sandbox's store, and a window the viewer opens over.
struct Store {
    // Members are destroyed in reverse order, so the window and the widgets parented to it go
    // before the sandbox they load from.
    TestSandbox sandbox;
    HostWindow host;
    // One flat colour lets storefrontCards() compare single pixels exactly.
    Store() { sandbox.cos().store(kShirtPhoto, png(QColor(0xD0, 0x20, 0x20), {300, 300})); }
};

// Gives null when no route is open, when the top one is already closed, or when its page is
// something other than a viewer. A closed route may still be on the stack, hence the extra check.
ImageViewer *openViewer() {
    ModalRoute *top = ModalRoute::top();
    return top && !top->isClosed() ? qobject_cast<ImageViewer *>(top->page()) : nullptr;
}

void tap(QWidget *w) { drive::click(w, Qt::LeftButton, Qt::NoModifier, w->rect().center()); }

// Qt counts 120 units for one notch of a wheel, so 2 steps send 240 and negative steps turn the
// other way. The event is delivered directly, so the new scale can be read as soon as this
// returns.
void wheel(QWidget *w, int steps) {
    const QPointF at = QRectF(w->rect()).center();
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

// The goods views of lists and pickers: photo, price, storefront card, captions.
class TestGoodsViews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test because prices() replaces these settings with its own.
    void init() { useFirm(2, 2, 2, false); }
    void cleanup() {
        // A failed check returns from its test at once and can leave a route open, which would
        // then be the top one for the next test.
        for (ModalRoute *r : ModalRoute::stack())
            r->close();
        QTest::qWait(0);
        forgetShopDefaults();
    }
    void cleanupTestCase() { Firm::config.reset(); }

    void photoLoadsItsThumbnailAndOpensFullSize() {
        Store s;
        // The host window owns the photo, so it goes away together with the Store.
        auto *photo = new GoodsImageWidget({.url = kShirtPhoto, .size = 60}, s.host.win.get());
        photo->show();
        QCOMPARE(photo->size(), QSize(60, 60));
        // The crop is written out instead of taken from an ImageUtils constant, so the test pins
        // the text of the address itself.
        QCOMPARE(photo->image()->url(), ImageUtils::deliveryBase() + "/" + kShirtPhoto + "?imageMogr2/crop/200x200/gravity/center");
        QTRY_COMPARE(photo->image()->shown(), LoadImage::Shown::picture);
        // No radius was given, so these are the widget's own corners.
        QCOMPARE(photo->image()->args().corners, std::optional<Radii>(Radii::all(5)));

        tap(photo);
        // The tap opens the viewer directly, with no wait in between.
        ImageViewer *viewer = openViewer();
        QVERIFY(viewer);
        // The viewer asks for the whole photo as WebP, not for the cropped thumbnail.
        QCOMPARE(viewer->url(), ImageUtils::deliveryBase() + "/" + kShirtPhoto + "?imageMogr2/format/webp");
        QTRY_COMPARE(viewer->image()->shown(), LoadImage::Shown::picture);
        QCOMPARE(viewer->geometry(), s.host->rect()); // the whole window
        // Fitted at first: at most nine tenths of the window.
        QVERIFY(viewer->image()->width() <= viewer->width() * 0.9 + 1);
        // The extra 1 allows for rounding to whole pixels: a viewer 800 high accepts a picture of
        // up to 721.
        QVERIFY(viewer->image()->height() <= viewer->height() * 0.9 + 1);
    }

    void photoWithoutTapAction_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("noPreview");
        // The state is held as an int and the actual value is cast to match.
        QTest::addColumn<int>("shown");
        QTest::newRow("no photo") << "" << false << int(LoadImage::Shown::placeholder);
        QTest::newRow("no preview") << kShirtPhoto << true << int(LoadImage::Shown::picture);
    }
    void photoWithoutTapAction() {
        QFETCH(QString, url);
        QFETCH(bool, noPreview);
        QFETCH(int, shown);
        Store s;
        auto *photo = new GoodsImageWidget({.url = url, .size = 80, .noPreview = noPreview}, s.host.win.get());
        photo->show();
        // The final state must be reached before the tap. Otherwise a missing viewer might just
        // mean that the picture was not there yet.
        QTRY_COMPARE(int(photo->image()->shown()), shown);
        QCOMPARE(photo->image()->size(), QSize(80, 80)); // the placeholder too, at full size
        tap(photo);
        // Nothing signals that a viewer will not come, so this gives a late one a moment to
        // appear.
        QTest::qWait(20);
        QVERIFY(!openViewer());
    }

    void viewerZoomsWithinBoundsAndCloses() {
        Store s;
        ImageViewer *viewer = ImageViewer::open(ImageUtils::imageUrl(kShirtPhoto, ImageUtils::kWebp));
        QTRY_COMPARE(viewer->image()->shown(), LoadImage::Shown::picture);
        const QSize fitted = viewer->image()->size();
        // Each step multiplies the scale by 1.2, so two steps give 1.44.
        wheel(viewer, 2);
        QCOMPARE(viewer->scale(), 1.2 * 1.2);
        QVERIFY(viewer->image()->width() > fitted.width());
        // Without a bound, 32 steps in all would reach about 342. The scale has to stop exactly at
        // the maximum.
        wheel(viewer, 30);
        QCOMPARE(viewer->scale(), ImageViewer::kMaxScale);
        // More steps down than were taken up: the scale stops at the minimum, where the picture
        // has its fitted size again.
        wheel(viewer, -40);
        QCOMPARE(viewer->scale(), ImageViewer::kMinScale);
        QCOMPARE(viewer->image()->size(), fitted);
        // A click on the picture keeps it; beside it, or on the close button, closes it.
        tap(viewer->image());
        // The same spot as the tap before, but aimed at the viewer instead of the image widget, so
        // both ways of hitting the picture are covered.
        drive::click(viewer, Qt::LeftButton, Qt::NoModifier, viewer->image()->geometry().center());
        QVERIFY(openViewer());
        // The picture is back at its fitted size, which leaves room at the sides, so x = 3 lies
        // beside it.
        drive::click(viewer, Qt::LeftButton, Qt::NoModifier, QPoint(3, viewer->height() / 2));
        QTRY_VERIFY(!openViewer());
        // The first viewer is closed, so its pointer must not be used any more.
        viewer = ImageViewer::open(ImageUtils::imageUrl(kShirtPhoto, ImageUtils::kWebp));
        // The close button stands on the viewer, where the user can press it.
        QWidget *close = viewer->closeButton();
        QTRY_VERIFY(close->isVisible());
        QCOMPARE(close->window(), viewer->window());
        // childAt() returns the innermost child at a point, which can be a part of the button,
        // hence the second half of the check. Anything lying over the button would be returned
        // instead and fail. The point is in the parent's coordinates, so the button has to be a
        // direct child of the viewer.
        QWidget *under = viewer->childAt(close->geometry().center());
        QVERIFY(under == close || close->isAncestorOf(under));
        clickButton(close);
        QTRY_VERIFY(!openViewer());
    }

    void prices_data() {
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<std::optional<double>>("oldPrice");
        QTest::addColumn<bool>("endZero");
        QTest::addColumn<QString>("oldText"); // "-": not shown
        QTest::addColumn<bool>("struck");
        QTest::addColumn<QString>("priceText");
        using P = std::optional<double>;
        QTest::newRow("price after old") << P(12.5) << P(15) << false << "￥15" << true << "￥12.5";
        // The setting affects a whole number, 15 becoming 15.0, and leaves 12.5 as it is.
        QTest::newRow("end zeros kept") << P(12.5) << P(15) << true << "￥15.0" << true << "￥12.5";
        // An old price of 0 is left out, but a price of 0 is still written.
        QTest::newRow("old price 0") << P(0) << P(0) << false << "-" << false << "￥0";
        QTest::newRow("no old price") << P(9.99) << P() << false << "-" << false << "￥9.99";
        // With both missing, the old price still stands there as a bare currency sign.
        QTest::newRow("neither") << P() << P() << false << "￥" << false << "未定价";
        QTest::newRow("only old") << P() << P(8) << false << "￥8" << false << "未定价";
    }
    void prices() {
        QFETCH(std::optional<double>, price);
        QFETCH(std::optional<double>, oldPrice);
        QFETCH(bool, endZero);
        QFETCH(QString, oldText);
        QFETCH(bool, struck);
        QFETCH(QString, priceText);
        // Replaces the settings from init(), and must come before the widget is built.
        useFirm(2, 2, 2, endZero);
        const TextStyle style{.fontSize = 14, .color = QColor(Qt::darkGreen)};
        GoodsPriceWidget w({.price = price, .oldPrice = oldPrice, .style = style});
        QCOMPARE(w.priceText()->text(), priceText);
        QCOMPARE(w.priceText()->resolvedStyle(w.priceText()->spans().first()).color, style.color);
        if (oldText == "-") {
            QVERIFY(!w.oldPriceText());
            // Without an old price there is no distance to measure, so the rest does not apply.
            return;
        }
        QVERIFY(w.oldPriceText());
        QCOMPARE(w.oldPriceText()->text(), oldText);
        const TextStyle old = w.oldPriceText()->resolvedStyle(w.oldPriceText()->spans().first());
        // An unset line-through counts as not struck.
        QCOMPARE(old.lineThrough.value_or(false), struck);
        // A struck old price is grey and of size 11. One that stands without a price keeps the
        // style given for the price.
        QCOMPARE(old.color, struck ? std::optional<QColor>(QColor::fromRgba(0xFF999999)) : style.color);
        QCOMPARE(old.fontSize, struck ? std::optional<double>(11) : style.fontSize);
        // The old price stands first, 5 before the price.
        w.show();
        // Positions can be trusted only after the window has been shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&w, kelvo::test::kPatienceMs));
        // Both texts are mapped into the widget's coordinates, as they need not share a parent. If
        // the old price ends at x = 40, the price must start at 45.
        const int oldEnd = w.oldPriceText()->mapTo(&w, QPoint(w.oldPriceText()->width(), 0)).x();
        QCOMPARE(w.priceText()->mapTo(&w, QPoint(0, 0)).x() - oldEnd, 5);
    }

    void defaultPriceStyleIsTheSmallPrimary() {
        GoodsPriceWidget w({.price = 3});
        QCOMPARE(w.priceText()->resolvedStyle(w.priceText()->spans().first()).color, TST::miniPrimary().color);
    }

    // The size decides which rendition is requested: 250 takes the large WebP, 120 the thumbnail,
    // with or without a price.
    void storefrontCards_data() {
        QTest::addColumn<double>("size");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("wide card, WebP") << 250.0 << std::optional<double>(88) << ImageUtils::kLargeWebp;
        QTest::newRow("list card") << 120.0 << std::optional<double>(88) << ImageUtils::kThumb200;
        QTest::newRow("no price line") << 120.0 << std::optional<double>() << ImageUtils::kThumb200;
    }
    void storefrontCards() {
        QFETCH(double, size);
        QFETCH(std::optional<double>, price);
        QFETCH(QString, suffix);
        Store s;
        auto *card = new GoodsColumnWidget({.photo = kShirtPhoto, .name = "纯棉圆领T恤", .price = price, .size = size,
                                            .nameStyle = {.fontSize = 11}, .radius = 6},
                                           s.host.win.get());
        card->move(20, 20);
        card->show();
        QCOMPARE(card->width(), int(size));
        QCOMPARE(card->photo()->image()->url(), ImageUtils::imageUrl(kShirtPhoto, suffix));
        // The box around the name is 4.5 times the font size high: 4.5 * 11 = 49.5, rounded to 50.
        QCOMPARE(card->nameText()->parentWidget()->height(), qRound(4.5 * 11));
        // A card without a price has no price view at all, unlike GoodsPriceWidget on its own,
        // which then writes a text.
        QCOMPARE(bool(card->priceView()), price.has_value());
        if (price) {
            const auto st = card->priceView()->priceText()->resolvedStyle(card->priceView()->priceText()->spans().first());
            QCOMPARE(st.color, std::optional<QColor>(QColor::fromRgba(0xFFFB7135)));
            QCOMPARE(st.fontSize, std::optional<double>(11));
            QCOMPARE(card->priceView()->priceText()->text(), QString("￥88"));
        }
        // The photo's top corners are round, its bottom corners square.
        QTRY_COMPARE(card->photo()->image()->shown(), LoadImage::Shown::picture);
        QTest::qWait(350); // the fade-in
        // The comparisons below are exact, and a grab taken during the fade would mix the red with
        // what lies behind it.
        const QImage shot = card->grab().toImage();
        const QColor red(0xD0, 0x20, 0x20);
        // The corner pixel falls outside the rounding of radius 6. The photo is a square at the
        // top of the card, so on a card of 120 its bottom corners are at y = 119.
        QVERIFY(shot.pixelColor(0, 0) != red);
        QCOMPARE(shot.pixelColor(0, int(size) - 1), red);
        QCOMPARE(shot.pixelColor(int(size) - 1, int(size) - 1), red);
    }

    void captions_data() {
        QTest::addColumn<std::optional<int>>("status");
        QTest::addColumn<std::optional<QString>>("created");
        QTest::addColumn<std::optional<double>>("stock");
        QTest::addColumn<QString>("stockLine");
        QTest::addColumn<QString>("age");
        QTest::addColumn<bool>("stopped");
        // Counted back from the clock, so that the expected "3天前" holds on any day.
        const QString threeDaysAgo = Clock::now().addDays(-3).toString("yyyy-MM-dd HH:mm:ss");
        // The stock of 12.345 is written with two places, as 12.35.
        QTest::newRow("inactive, 3 days old") << std::optional<int>(0) << std::optional<QString>(threeDaysAgo)
                                             << std::optional<double>(12.345) << "零售价：59.9    总仓：12.35件"
                                             << "3天前创建" << true;
        // A missing stock is written as 0, while a missing time leaves the age out.
        QTest::newRow("active, no time, no stock") << std::optional<int>(1) << std::optional<QString>()
                                                  << std::optional<double>() << "零售价：59.9    总仓：0件" << "" << false;
        // A time that cannot be read is treated like a missing one.
        QTest::newRow("time that does not parse") << std::optional<int>(1) << std::optional<QString>("昨天")
                                                 << std::optional<double>(3) << "零售价：59.9    总仓：3件" << "" << false;
    }
    void captions() {
        QFETCH(std::optional<int>, status);
        QFETCH(std::optional<QString>, created);
        QFETCH(std::optional<double>, stock);
        QFETCH(QString, stockLine);
        QFETCH(QString, age);
        QFETCH(bool, stopped);
        // Has to come before the widget is built; cleanup() takes the defaults back.
        useShopDefaults();
        GoodsCaptionWidget w(tShirt(status, created, stock));
        QCOMPARE(w.titleText()->text(), QString("T2301纯棉圆领T恤"));
        QCOMPARE(w.stockText()->text(), stockLine);
        // An empty expected age means that the button must not exist, not that its text is empty.
        QCOMPARE(bool(w.ageButton()), !age.isEmpty());
        if (w.ageButton()) {
            QCOMPARE(qobject_cast<SuperRichText *>(w.ageButton()->textWidget())->text(), age);
            QCOMPARE(w.ageButton()->args().icon, std::optional<int>(58945));
        }
        QCOMPARE(bool(w.stoppedText()), stopped);
        if (stopped)
            QCOMPARE(w.stoppedText()->text(), QString("已停用"));
    }

    // Code and name are joined without a space, and a missing name leaves the code alone. An empty
    // unit counts as none.
    void codeAndName_data() {
        QTest::addColumn<std::optional<QString>>("name");
        QTest::addColumn<std::optional<QString>>("unit");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("unitLine"); // "": none
        QTest::newRow("with unit") << std::optional<QString>("牛仔裤") << std::optional<QString>("条") << "J1001牛仔裤" << "单位：条";
        QTest::newRow("empty unit") << std::optional<QString>("牛仔裤") << std::optional<QString>("") << "J1001牛仔裤" << "";
        QTest::newRow("no name, no unit") << std::optional<QString>() << std::optional<QString>() << "J1001" << "";
    }
    void codeAndName() {
        QFETCH(std::optional<QString>, name);
        QFETCH(std::optional<QString>, unit);
        QFETCH(QString, title);
        QFETCH(QString, unitLine);
        CodeNameWidget w({.code = "J1001", .name = name, .unitName = unit});
        QCOMPARE(w.titleText()->text(), title);
        QCOMPARE(w.titleText()->resolvedStyle(w.titleText()->spans().first()).fontWeight, std::optional<int>(700));
        QCOMPARE(bool(w.unitText()), !unitLine.isEmpty());
        if (w.unitText())
            QCOMPARE(w.unitText()->text(), unitLine);
    }
};

KELVO_TEST_CLASS(TestGoodsViews);
#include "tst_goods_views.moc"
