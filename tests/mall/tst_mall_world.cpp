// The demo firms' malls hold together: pictures, goods, and promotions in
// every state relative to today.
#include "entity/mall/raw_goods_entity.h"
#include "network/dio_utils.h"
#include "network/net_fixture.h"
#include "network/plain_http.h"
#include "sandbox_cos.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QImage>
#include <QSet>
#include <QTest>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;

// Keeps only the first ten characters, so a date with a time behind it, such as "2024-05-01
// 09:00:00", gives the same day as a plain "2024-05-01". An absent key ends as an invalid QDate,
// while a key that holds something other than a string makes value() throw.
QDate dayOf(const Json &record, const char *key) {
    return QDate::fromString(QString::fromStdString(record.value(key, std::string())).left(10), Qt::ISODate);
}

// The blocks as "type" or "type:style" for brochures, "-" after a hidden one.
QStringList blockKinds(const SandboxMall &mall) {
    QStringList kinds;
    for (const auto &b : mall.blocks) {
        QString k = QString::number(b.value("type_id", 0));
        // The style sits in the nested widget record and is read for type 3 alone. A missing one
        // shows as -1, because 0 is a style in use: "3:0" and "3:-1" must differ.
        if (b.value("type_id", 0) == 3)
            k += ':' + QString::number(b["widget"].value("style", -1));
        // A block without a status counts as shown. Type 3 with style 1 and status 0 gives "3:1-".
        if (b.value("status", 1) == 0)
            k += '-';
        kinds << k;
    }
    return kinds;
}

// Every goods the mall names is a shelved goods of the world.
void checkGoods(const SandboxWorld &world) {
    // The empty list is ruled out first, since the loop below would pass without checking
    // anything. A failing QVERIFY returns from this helper only: the test is marked failed, but
    // the calling slot runs on.
    const QList<int> ids = world.mall().goodsIds();
    QVERIFY(!ids.isEmpty());
    for (int id : ids) {
        const Json *g = world.goods().find(id);
        // find() is checked before g is read on the next line; the id serves as the message, since
        // the loop gives no other hint which goods failed.
        QVERIFY2(g, qPrintable(QString::number(id)));
        QVERIFY2(g->value("on_shelves", false), qPrintable(QString::number(id)));
    }
    // Brochure goods are looked up by the block's own id, so two brochures of one style still need
    // a goods list each.
    for (const auto &b : world.mall().blocks)
        if (b.value("type_id", 0) == 3)
            QVERIFY2(!world.mall().albumGoods.value(b.value("id", 0)).isEmpty(), b.dump().c_str());
}

} // namespace

// Three of the slots read a world through a sandbox server, while largeFirm() builds its own
// without one. Each slot creates what it needs, so they can run alone and in any order.
class TestMallWorld : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The firm travels as an int and is cast back in firms(). The block lists are compared in
    // order and with repeats, so the two "9" entries of the garment shop both have to be there.
    void firms_data() {
        QTest::addColumn<int>("firm");
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<bool>("promotions");
        QTest::newRow("garment") << int(SandboxWorld::Firm::garment)
                                 << QStringList{"1", "2", "12", "10", "3:0", "3:2", "4", "11", "9", "9", "5", "3:1-"}
                                 << true;
        QTest::newRow("food") << int(SandboxWorld::Firm::food) << QStringList{"1", "3:0", "5"} << false;
        QTest::newRow("electronics") << int(SandboxWorld::Firm::electronics) << QStringList{"1", "3:0", "5"} << false;
    }
    // Each firm's blocks, its goods on the shelves and every picture served by the object store.
    void firms() {
        QFETCH(int, firm);
        QFETCH(bool, promotions);
        TestSandbox sb;
        const SandboxWorld &world = SandboxWorld::of(sb.server(), SandboxWorld::Firm(firm));
        const SandboxMall &mall = world.mall();
        // QTEST fetches the "blocks" column itself, which is why that column has no QFETCH above.
        QTEST(blockKinds(mall), "blocks");
        checkGoods(world);
        // One flag covers all four kinds: the garment shop must have schemes of each kind, the
        // other two firms of none.
        for (Kind kind : {Kind::coupon, Kind::limit, Kind::reach, Kind::special})
            QCOMPARE(mall.schemes(kind).empty(), !promotions);
        QCOMPARE(mall.config.value("firm_id", 0), world.firmId);
        QCOMPARE(mall.shop.value("name", std::string()), world.firmName.toStdString());

        const QStringList pictures = mall.pictures();
        // The lower bound also keeps the loop below from passing on an empty list.
        QVERIFY(pictures.size() >= (promotions ? 7 : 2));
        for (const QString &name : pictures) {
            // A picture lies in the firm's own folder, "mall/10001/" for firm 10001, or in the
            // common "firm/" one. The folder of another firm fails here.
            QVERIFY2(name.startsWith(QStringLiteral("mall/%1/").arg(world.firmId)) || name.startsWith("firm/"), qPrintable(name));
            // waitFor() runs the event loop until the answer is in. The name has no leading slash,
            // so hostUrl() has to end with one.
            const PlainReply reply = QCoro::waitFor(PlainHttp::get(QUrl(sb.cos().hostUrl() + name)));
            QVERIFY2(reply.isOk(), qPrintable(name));
            // A good status alone doesn't prove a picture, so the body must decode as an image
            // too.
            QVERIFY2(!QImage::fromData(reply.body).isNull(), qPrintable(name));
        }
    }

    // The garment shop's promotions stand in each state relative to today.
    void promotionStates() {
        TestSandbox sb;
        const SandboxWorld &world = SandboxWorld::of(sb.server());
        const SandboxMall &mall = world.mall();
        // All states are judged against the world's own day, not the system clock.
        const QDate today = world.today;
        // Both ends count: a scheme that begins or ends today is running.
        const auto running = [&](const Json &s) { return dayOf(s, "begin_date") <= today && today <= dayOf(s, "end_date"); };
        QSet<QString> coupons, limits, reaches, specials;
        for (const auto &c : mall.schemes(Kind::coupon)) {
            // The order of the branches decides the name. A running coupon with stock 50 and
            // tp_count 50 is "claimed out" even if it also has a tp_list, and "valid" is what
            // remains. A coupon that has yet to begin adds nothing.
            if (dayOf(c, "end_date") < today)
                coupons << "expired";
            else if (running(c) && c.value("tp_count", 0) >= c.value("stock", 0))
                coupons << "claimed out";
            else if (running(c) && !c.value("tp_list", std::string()).empty())
                coupons << "VIP only";
            else if (running(c))
                coupons << "valid";
        }
        QCOMPARE(coupons, (QSet<QString>{"expired", "claimed out", "VIP only", "valid"}));
        for (const auto &l : mall.schemes(Kind::limit)) {
            const std::string window = l.value("day_begin_time", std::string()) + "-" + l.value("day_end_time", std::string());
            // The switch comes before the dates, so a limit that is off and has also ended counts
            // as "off".
            if (l.value("status", 0) != 1)
                limits << "off";
            else if (dayOf(l, "end_date") < today)
                limits << "ended";
            else if (running(l) && window == "09:00:00-21:00:00" && l.value("repeat_type", std::string()) == "每天")
                limits << "running 09-21 daily";
            else if (dayOf(l, "begin_date") == today.addDays(3) && l.value("repeat_type", std::string()) == "每周"
                     && l.value("repeat_days", std::string()) == "6,7")
                limits << "from three days on, weekends";
        }
        QCOMPARE(limits, (QSet<QString>{"off", "ended", "running 09-21 daily", "from three days on, weekends"}));
        for (const auto &r : mall.schemes(Kind::reach)) {
            // Each tier adds its two type letters, so "jdjd" stands for two tiers of "j" then "d".
            // Schemes that aren't running are left out of the set.
            QString tiers;
            for (const auto &t : r["reach"])
                tiers += QString::fromStdString(t["reach_type"].get<std::string>() + t["reduce_type"].get<std::string>());
            if (running(r))
                reaches << tiers;
        }
        QCOMPARE(reaches, (QSet<QString>{"yyyy", "jdjd"}));
        for (const auto &s : mall.schemes(Kind::special)) {
            QVERIFY(!s["goods_id_list"].empty());
            // A special that is over would add "past" to the set and fail the comparison below.
            specials << (running(s) ? "running" : dayOf(s, "begin_date") > today ? "coming" : "past");
        }
        QCOMPARE(specials, (QSet<QString>{"running", "coming"}));
        // the category bar stands on 上装
        for (const auto &b : mall.blocks)
            if (b.value("type_id", 0) == 4)
                QCOMPARE(b["widget"].value("name", std::string()), std::string("上装"));
    }

    // The large firm's home page: thirty blocks of every kind, with pictures and
    // shelved goods (grown here over the garment shop's catalogue, which it holds too).
    void largeFirm() {
        // A separate world is built from the prototype and grown, with no server involved.
        auto world = std::make_unique<SandboxWorld>(SandboxWorld::prototype(SandboxWorld::Firm::garment));
        world->mall().load(*world, QStringLiteral("garment.json"), 30);
        const SandboxMall &mall = world->mall();
        QCOMPARE(int(mall.blocks.size()), 30);
        QSet<int> types;
        for (const auto &b : mall.blocks)
            types << b.value("type_id", 0);
        // These are the same nine types as in the garment row of firms_data(), so growing to
        // thirty blocks neither drops a type nor adds one.
        QCOMPARE(types, (QSet<int>{1, 2, 3, 4, 5, 9, 10, 11, 12}));
        checkGoods(*world);
        const QStringList pictures = mall.pictures();
        QVERIFY(pictures.size() >= 20);
        for (const QString &name : pictures) {
            QVERIFY2(mall.names(name), qPrintable(name));
            // Without an object store the picture is drawn directly and must decode. Names under
            // "firm/" are only checked through names().
            if (!name.startsWith(QLatin1String("firm/")))
                QVERIFY2(!QImage::fromData(sandboxMallPicture(name, world->trade(), mall.classOfPicture(name))).isNull(), qPrintable(name));
        }
    }

    // Raw goods come in ascending id order whatever the order asked; unknown ids are left out.
    void rawGoods() {
        TestSandbox sb;
        // This slot goes through the client's DioUtils, so it signs in first.
        nettest::signIn(sb);
        const SandboxWorld &world = SandboxWorld::of(sb.server());
        QList<int> known;
        for (const Json &g : world.goods().all())
            if (known.size() < 23)
                known << g.value("id", 0);
        // The 23 known ids go in back to front, then one unknown id at the end and one at index 5,
        // which makes 25. Leaving out is thus tried inside the list as well as at its end.
        Json asked = Json::array();
        for (auto it = known.crbegin(); it != known.crend(); ++it)
            asked.push_back(*it);
        asked.push_back(99999991);
        asked.insert(asked.begin() + 5, 99999992);
        QCOMPARE(int(asked.size()), 25);
        FetchArgs args{.method = Method::POST, .url = QStringLiteral("base/goods/raw_goods_list"),
                       .postParam = Json{{"goods_id_list", asked}}};
        ToastRecorder toasts;
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<RawGoodsEntity>(std::move(args)));
        const QList<RawGoodsData> rows = reply.payload().value();
        // 25 asked less 2 unknown. The size is checked first because the loop below indexes known
        // by row.
        QCOMPARE(rows.size(), 23);
        // Sorted only now, after the reversed request was built from it; from here on known is the
        // expected order.
        std::sort(known.begin(), known.end());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(*rows[i].id, known[i]);
            const Json *g = world.goods().find(known[i]);
            QCOMPARE(*rows[i].name, QString::fromStdString(g->value("name", std::string())));
        }
        // the default level (零售价) of the default spec
        for (const auto &row : rows)
            if (*row.id == 2051)
                QCOMPARE(row.price, Opt<double>(79.0));
        // The two unknown ids are dropped silently, without a message to the user.
        QVERIFY(toasts.texts().isEmpty());
    }
};

KELVO_TEST_CLASS(TestMallWorld);
#include "tst_mall_world.moc"
