// The storefront previews, built from records as the designer gets them and read as drawn.
#include "bill/bill_fixture.h"
#include "clock/clock.h"
#include "pages/mall/widgets/mall_previews.h"
#include "support/test_registry.h"
#include "widgets/goods/goods_widget.h"
#include "widgets/media/load_image.h"
#include "widgets/text/super_rich_text.h"

#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// The widget shown alone at a width, laid out.
template <class W>
W *shown(W *w, int width) {
    // The widget counts as shown and is laid out like a real one, but no window appears. The
    // carousel needs this, since it plays only while shown.
    w->setAttribute(Qt::WA_DontShowOnScreen);
    // Takes the height the widget asks for at this width, and falls back on its size hint when
    // height does not depend on width.
    w->resize(width, w->hasHeightForWidth() ? w->heightForWidth(width) : w->sizeHint().height());
    w->show();
    // Runs the pending events, so the layout is done before the caller measures anything. The
    // caller keeps ownership of the widget.
    QTest::qWait(0);
    return w;
}

// Without an id the key is left out altogether, which is how a brochure not yet saved looks. The
// goods count from 1, so the first is 棉麻衬衫1 at 99 + 1 = 100.
MallAlbumEntity album(std::optional<int> id, int style, int goods) {
    Json j{{"style", style}, {"name", "夏季上新"}, {"caption", "透气棉麻"}, {"image", "mall/10001/album-summer.png"},
           {"goods_list", Json::array()}};
    if (id)
        j["id"] = *id;
    for (int i = 1; i <= goods; ++i)
        j["goods_list"].push_back({{"id", i}, {"name", "棉麻衬衫" + std::to_string(i)}, {"photo", "goods/10001/" + std::to_string(i) + ".jpg"},
                                   {"defPrice", 99.0 + i}});
    return MallAlbumEntity::fromJson(j);
}

// isVisibleTo() asks whether a text would be seen if `w` were shown, so this also works for the
// widgets that the tests never show.
QStringList texts(QWidget *w) {
    QStringList out;
    for (auto *t : w->findChildren<SuperRichText *>())
        if (t->isVisibleTo(w))
            out << t->text();
    return out;
}

} // namespace

// Each test builds a preview from a record, then reads sizes, texts and child widgets from it. No
// server takes part; the pictures are only named.
class TestMallPreviews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { billtest::setFirmDecimals(); }

    // A carousel is as high as its ratio says, marks its pages once saved and
    // changes by itself only with two pictures or more.
    void carousel_data() {
        // At 400 wide and a ratio of 0.5 the height is 200. With no picture it is 0, even when
        // saved. One saved picture is marked but does not play; two unsaved ones play but are not
        // marked.
        QTest::addColumn<int>("pictures");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("height"); // at 400 wide, ratio 0.5
        QTest::addColumn<bool>("markers");
        QTest::addColumn<bool>("plays");
        QTest::newRow("no picture") << 0 << true << 0 << false << false;
        QTest::newRow("one picture") << 1 << true << 200 << true << false;
        QTest::newRow("two pictures") << 2 << true << 200 << true << true;
        QTest::newRow("being made") << 2 << false << 200 << false << true;
    }
    void carousel() {
        QFETCH(int, pictures);
        QFETCH(bool, saved);
        MallSwiperEntity s;
        s.ratio = 0.5;
        s.style = 0;
        // An entity without an id is one still being made, which is what switches the page markers
        // off.
        if (saved)
            s.id = 201;
        QList<ImgData> images;
        for (int i = 0; i < pictures; ++i)
            images << ImgData::fromName(QStringLiteral("mall/10001/banner-%1.png").arg(i));
        // Shown before anything is read, because autoPlays() depends on visibility, as the hiding
        // further down checks.
        std::unique_ptr<MallSwiperWidget> w(shown(new MallSwiperWidget(s, images), 400));
        QTEST(w->heightForWidth(400), "height");
        QTEST(w->showsMarkers(), "markers");
        QTEST(w->autoPlays(), "plays");
        // hidden, it stops
        w->hide();
        QVERIFY(!w->autoPlays());
        w->show();
        QTEST(w->autoPlays(), "plays");
    }

    // One change takes 300 ms and loops from the last page to the first.
    void carouselLoops() {
        MallSwiperEntity s;
        s.ratio = 0.5;
        std::unique_ptr<MallSwiperWidget> w(shown(new MallSwiperWidget(s, {ImgData::fromName("a.png"), ImgData::fromName("b.png")}), 400));
        // Starts the change and returns at once. The page number moves only at the end of the
        // animation, so it must still read 0 on the next line.
        w->next();
        QCOMPARE(w->currentPage(), 0); // still moving
        QTRY_COMPARE_WITH_TIMEOUT(w->currentPage(), 1, kelvo::test::kPatienceMs);
        // Called only once page 1 has been reached, so the second change starts from rest. From
        // the last of two pages it leads back to 0.
        w->next();
        QTRY_COMPARE_WITH_TIMEOUT(w->currentPage(), 0, kelvo::test::kPatienceMs);
    }

    // Brochures by style: the placeholder before a save, the mosaic's three photos at most.
    void brochure_data() {
        // `pictures` is the smaller of the goods and three for a saved mosaic, so five goods still
        // draw 3. The 1 in the unsaved row is the placeholder, although that brochure has three
        // goods.
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("goods");
        QTest::addColumn<int>("pictures"); // picture views drawn
        QTest::addColumn<bool>("empty");   // the placeholder picture
        QTest::newRow("not saved") << false << 1 << 3 << 1 << true;
        QTest::newRow("mosaic of 1") << true << 1 << 1 << 1 << false;
        QTest::newRow("mosaic of 2") << true << 1 << 2 << 2 << false;
        QTest::newRow("mosaic of 3") << true << 1 << 3 << 3 << false;
        QTest::newRow("mosaic of 5") << true << 1 << 5 << 3 << false;
        QTest::newRow("style 3") << true << 3 << 5 << 0 << false;
    }
    void brochure() {
        QFETCH(bool, saved);
        QFETCH(int, style);
        QFETCH(int, goods);
        // Always two columns and 400 wide; only the id, the style and the number of goods vary.
        std::unique_ptr<MallAlbumWidget> w(shown(new MallAlbumWidget(album(saved ? std::optional(301) : std::nullopt, style, goods), 2, 400), 400));
        QTEST(int(w->findChildren<LoadImage *>().size()), "pictures");
        QTEST(w->findChild<QWidget *>("emptyAlbum") != nullptr, "empty");
        // A style without a drawing should take no room: either no height is asked for, or the
        // widget has at most one child.
        if (style == 3)
            QCOMPARE(w->sizeHint().height() <= 0 || w->children().size() <= 1, true);
    }

    // n cards share the width with 10 px between them; the name size follows n.
    void goodsGrid_data() {
        // A card is (400 - 10 * (n - 1)) / n wide: for two columns 390 / 2 = 195, for three 380 /
        // 3 = 126.7.
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("card");
        QTest::addColumn<double>("nameSize");
        QTest::newRow("one column") << 1 << 400 << 15.0;
        QTest::newRow("two columns") << 2 << 195 << 13.6;
        QTest::newRow("three columns") << 3 << 127 << 11.0; // 126.7 laid out on whole pixels
    }
    void goodsGrid() {
        QFETCH(int, columns);
        std::unique_ptr<MallAlbumWidget> w(shown(new MallAlbumWidget(album(301, 0, 3), columns, 400), 400));
        // The brochure holds three goods in every row of the table, so three cards are expected
        // whatever the number of columns.
        const auto cards = w->findChildren<GoodsColumnWidget *>();
        QCOMPARE(cards.size(), 3);
        QTEST(cards.first()->width(), "card");
        SuperRichText *name = cards.first()->nameText();
        // The size is read as resolved for the first span. A missing size becomes 0 and fails the
        // comparison.
        QTEST(name->resolvedStyle(name->spans().value(0)).fontSize.value_or(0), "nameSize");
        // the cards and gaps fill the width and no more
        QVERIFY(cards.last()->geometry().right() < 400);
    }

    // The state of a promotion at build time; a count-down only when it counts.
    void promotionState_data() {
        // The stopped row has the same dates as the running one, which shows that status 0
        // outweighs them. Missing dates count as ended.
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("beginIn"); // seconds from now, or 0 for no date
        QTest::addColumn<int>("endIn");
        QTest::addColumn<QString>("state");
        QTest::newRow("stopped") << 0 << -3600 << 3600 << "已停用";
        QTest::newRow("no dates") << 1 << 0 << 0 << "已结束";
        QTest::newRow("running") << 1 << -3600 << 3600 << "距结束";
        QTest::newRow("ahead") << 1 << 5399 << 9000 << "距开始";
        QTest::newRow("over") << 1 << -7200 << -3600 << "已结束";
    }
    void promotionState() {
        QFETCH(int, status);
        QFETCH(int, beginIn);
        QFETCH(int, endIn);
        // One reading of the clock serves both dates. They lie at least an hour away, so the
        // moment that passes before the widget is built cannot change the state.
        const QDateTime now = Clock::now();
        const auto at = [&now](int s) {
            return s == 0 ? QString() : now.addSecs(s).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        };
        std::unique_ptr<MallPromoteWidget> w(
            new MallPromoteWidget({.beginDate = at(beginIn), .endDate = at(endIn), .status = status, .name = "限时折扣",
                                   .columns = 2, .rows = 1, .width = 400}));
        QFETCH(QString, state);
        QCOMPARE(w->stateText(), state);
        // The two counting states, 距结束 and 距开始, are the ones that begin with 距.
        const bool counts = state.startsWith(QStringLiteral("距"));
        QCOMPARE(w->countdown() != nullptr, counts);
        // contains() looks for a whole text equal to the state. A counting promotion writes the
        // state into the longer countdown text, so it must not also stand alone.
        QCOMPARE(texts(w.get()).contains(state), !counts);
    }

    // Beginning in 1:29:59: "距开始" then 01 29 59 in bold, a second less at the next tick.
    void countdownTicks() {
        // 5399 s are 1:29:59. Cutting the text to 19 characters drops the milliseconds; with the
        // added half second this rounds the start to the nearest second, so between 5398.5 and
        // 5399.5 s remain.
        const QDateTime begin = Clock::now().addSecs(5399).addMSecs(500);
        std::unique_ptr<MallPromoteWidget> w(
            shown(new MallPromoteWidget({.beginDate = begin.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).left(19),
                                         .endDate = begin.addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                                         .status = 1, .name = "夏日特价", .columns = 2, .rows = 1, .width = 400}), 400));
        auto *text = w->findChild<SuperRichText *>("countdownText");
        QVERIFY(text);
        // Only the first digit of the seconds is compared, because a little time passes before the
        // text is read. Anything from 50 to 59 passes.
        QVERIFY2(text->text().startsWith(QStringLiteral("距开始 ┋01┋ 时 ┋29┋ 分 ┋5")), qPrintable(text->text()));
        QStringList bold;
        // A span that sets no weight counts as 400, the normal one, so only the figures marked
        // bold are collected.
        for (const auto &span : text->spans())
            if (text->resolvedStyle(span).fontWeight.value_or(400) >= 700)
                bold << span.text;
        // The hours and minutes only; the seconds may already have moved on.
        QCOMPARE(bold.mid(0, 2), (QStringList{"01", "29"}));
        const QString before = text->text();
        // The text is looked up again at every try, so the test also holds if a tick replaces the
        // text widget.
        QTRY_VERIFY_WITH_TIMEOUT(w->findChild<SuperRichText *>("countdownText")->text() != before, kelvo::test::kPatienceMs);
    }

    // Tickets: the picture and colour by stock and colour style, the side text by stock.
    void couponTicket_data() {
        // Stock 0 outweighs the colour: style 1 is red with stock 5 but grey when claimed out. The
        // number at the side follows the limit and not the stock, as the green row shows 2 with 5
        // in stock.
        QTest::addColumn<int>("stock");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("colorStyle");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("side");
        QTest::newRow("claimed out") << 0 << 1 << 1 << "mall/coupon_grey_small" << "#ffffff" << "已\n领\n完";
        QTest::newRow("green") << 5 << 2 << 2 << "mall/coupon_green_small" << "#4cac5a" << "剩\n2\n张";
        QTest::newRow("red") << 5 << 1 << 1 << "mall/coupon_red_small" << "#ffffff" << "剩\n1\n张";
        QTest::newRow("golden") << 5 << 1 << 3 << "mall/coupon_golden_small" << "#f4994c" << "剩\n1\n张";
        // A style without a picture of its own turns grey as well, but the side text still shows
        // that tickets are left.
        QTest::newRow("other style") << 5 << 1 << 7 << "mall/coupon_grey_small" << "#ffffff" << "剩\n1\n张";
    }
    void couponTicket() {
        QFETCH(int, stock);
        QFETCH(int, limit);
        QFETCH(int, colorStyle);
        MallCouponData c = MallCouponData::fromJson(Json{{"reach", 150.0}, {"reduce", 15.0}, {"stock", stock}, {"tp_limit", limit}});
        // Never shown: the names, colour and texts can be read as soon as the ticket is built.
        CouponSmallWidget w(c, colorStyle);
        QTEST(w.pictureName(), "picture");
        QTEST(w.textColor().name(), "color");
        QTEST(w.sideText(), "side");
        QVERIFY(texts(&w).contains(QStringLiteral("满150可用")));
        // Makes sure that the name stands for a picture the program really has, in each row of the
        // table.
        QVERIFY(!LoadImage::assetImage(w.pictureName()).isNull());
    }

    // The empty list must shrink to nothing, so the page shows no gap. The second list, with a
    // single coupon, proves that the height comes from the tickets and not from a fixed 0.
    void noCouponsTakeNoRoom() {
        std::unique_ptr<CouponListWidget> w(shown(new CouponListWidget(MallCouponEntity::fromJson(Json{{"show_all", true}, {"data", Json::array()}})), 400));
        QCOMPARE(w->height(), 0);
        std::unique_ptr<CouponListWidget> some(shown(new CouponListWidget(MallCouponEntity::fromJson(
            Json{{"show_all", true}, {"color_style", 1}, {"data", Json::array({Json{{"reach", 100.0}, {"reduce", 10.0}, {"stock", 3}}})}})), 400));
        QCOMPARE(some->findChildren<CouponSmallWidget *>().size(), 1);
        QVERIFY(some->height() >= 78);
    }
};

KELVO_TEST_CLASS(TestMallPreviews);
#include "tst_mall_previews.moc"
