// The home page's blocks as the sandbox keeps them, over real HTTP through MallModel.
#include "model/mall_model.h"
#include "network/net_fixture.h"
#include "sandbox_cos.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

#include <QTest>
#include <memory>

namespace {

using Json = nlohmann::ordered_json;

QList<MallHomeData> blocks() {
    auto rows = QCoro::waitFor(MallModel::getWidgetList(1, 100));
    return rows.value_or(QList<MallHomeData>());
}

QString order(const QList<MallHomeData> &rows) {
    QStringList ids;
    for (const auto &b : rows)
        ids << QString::number(b.id.value_or(-1));
    return ids.join(u',');
}

const MallHomeData *byId(const QList<MallHomeData> &rows, int id) {
    for (const auto &b : rows)
        if (b.id == id)
            return &b;
    return nullptr;
}

MallSwiperEntity swiperOf(const QStringList &names) {
    MallSwiperEntity s;
    s.style = 1;
    s.ratio = 0.5;
    for (const QString &n : names) {
        MallSwiperImageList img;
        img.imageUrl = n;
        s.imageList << img;
    }
    return s;
}

} // namespace

class TestMallHomeRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    SandboxWorld &world() { return SandboxWorld::of(sb_->server()); }

private Q_SLOTS:
    void init() {
        sb_ = std::make_unique<TestSandbox>();
        nettest::signIn(*sb_);
    }
    void cleanup() { sb_.reset(); }

    // Every block in the store's order, named as the add menu names its type,
    // each with what the shop shows of it.
    void listDeliversTheBlocksAsTheShopShowsThem() {
        const auto rows = blocks();
        QCOMPARE(order(rows), QStringLiteral("101,102,103,104,105,106,107,108,109,110,111,112"));
        QCOMPARE(byId(rows, 105)->typeName, Opt<QString>(QStringLiteral("宣传册")));
        QCOMPARE(byId(rows, 108)->typeName, Opt<QString>(QStringLiteral("满减优惠")));
        // a brochure: its own goods, shelved, at most columns × rows, with their prices
        const Json album = byId(rows, 106)->widget;
        const QList<int> listed = world().mall().albumGoods.value(106);
        QVERIFY(album["goods_list"].size() <= 4);
        QVERIFY(!album["goods_list"].empty());
        for (const auto &g : album["goods_list"]) {
            QVERIFY(listed.contains(g["id"].get<int>()));
            const Json *stored = world().goods().find(g["id"].get<int>());
            QVERIFY(stored->value("on_shelves", false));
            QCOMPARE(QString::fromStdString(g["name"].get<std::string>()),
                     QString::fromStdString(stored->value("name", std::string())));
            QVERIFY(g["defPrice"].is_number());
        }
        // a goods taken off the shelves is no longer delivered
        const int first = album["goods_list"][0]["id"].get<int>();
        (*world().goods().find(first))["on_shelves"] = false;
        const auto after = blocks(); // kept: the loop reads into it
        for (const auto &g : byId(after, 106)->widget["goods_list"])
            QVERIFY(g["id"].get<int>() != first);
        // a category bar: goods of the class and its sub-classes, priced as def_price
        const Json category = byId(rows, 107)->widget;
        QVERIFY(!category["goods_list"].empty());
        QVERIFY(category["goods_list"][0].contains("def_price"));
        // a promotion: the scheme's name and dates
        const Json limit = byId(rows, 104)->widget;
        const Json *scheme = world().mall().scheme(SandboxMall::Kind::limit, 4);
        QVERIFY(limit["name"] == scheme->at("name"));
        QVERIFY(limit["end_date"] == scheme->at("end_date"));
        QVERIFY(limit["goods_list"].size() <= 6);
        // the shop block shows the shop
        QVERIFY(byId(rows, 111)->widget["name"] == world().mall().shop["name"]);
    }

    // Coupons: all, or only those still usable; what is left to claim as "stock".
    void couponBlockShowsAllOrUsableCoupons_data() {
        QTest::addColumn<bool>("showAll");
        QTest::addColumn<QString>("ids");
        QTest::newRow("usable only") << false << "2,3,4,5";
        QTest::newRow("all") << true << "1,2,3,4,5";
    }
    void couponBlockShowsAllOrUsableCoupons() {
        QFETCH(bool, showAll);
        world().mall().block(103)->at("widget")["show_all"] = showAll;
        const Json w = byId(blocks(), 103)->widget;
        QStringList ids;
        for (const auto &c : w["data"])
            ids << QString::number(c["id"].get<int>());
        QTEST(ids.join(u','), "ids");
        for (const auto &c : w["data"])
            if (c["id"] == 2) // every one claimed
                QCOMPARE(c["stock"].get<int>(), 0);
    }

    // Status changes: 0 and 1 stored, 2 removes, 3 and 4 move; an unknown id refused.
    void statusChanges_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("stored"); // status of the block afterwards, -1: gone
        const QString all = "101,102,103,104,105,106,107,108,109,110,111,112";
        QTest::newRow("hide") << 105 << 0 << true << all << 0;
        QTest::newRow("show") << 112 << 1 << true << all << 1;
        QTest::newRow("delete") << 102 << 2 << true << "101,103,104,105,106,107,108,109,110,111,112" << -1;
        QTest::newRow("to the top") << 112 << 3 << true << "112,101,102,103,104,105,106,107,108,109,110,111" << 0;
        QTest::newRow("to the end") << 101 << 4 << true << "102,103,104,105,106,107,108,109,110,111,112,101" << 1;
        QTest::newRow("unknown block") << 999 << 0 << false << all << -1;
        QTest::newRow("unknown status") << 105 << 7 << false << all << 1;
    }
    void statusChanges() {
        QFETCH(int, id);
        QFETCH(int, status);
        ToastRecorder toasts;
        QTEST(QCoro::waitFor(MallModel::setWidgetStatus(id, status)), "ok");
        const auto rows = blocks();
        QTEST(order(rows), "order");
        QFETCH(int, stored);
        if (stored < 0)
            QVERIFY(!byId(rows, id));
        else
            QCOMPARE(byId(rows, id)->status, Opt<int>(stored));
        QFETCH(bool, ok);
        QCOMPARE(toasts.texts().isEmpty(), ok);
        const auto &r = sb_->server().requests();
        const SandboxRequest *put = nullptr;
        for (const auto &q : r)
            if (q.method == "PUT" && q.path == "mall/widget/status")
                put = &q;
        QVERIFY(put);
        QVERIFY(Json::parse(put->body.toStdString()) == (Json{{"id", id}, {"status", status}}));
    }

    // The add calls put a block of their kind at the end.
    void addsGoAtTheEnd() {
        QVERIFY(QCoro::waitFor(MallModel::addSearchWidget()));
        QVERIFY(QCoro::waitFor(MallModel::addShopWidget()));
        const auto rows = blocks();
        QCOMPARE(rows.size(), 14);
        QCOMPARE(rows[12].typeId, Opt<int>(1));
        QCOMPARE(rows[13].typeId, Opt<int>(5));
        QVERIFY(rows[13].widget["name"] == world().mall().shop["name"]);
        QVERIFY(rows[13].id > rows[12].id);
    }

    // POST appends a carousel with a new settings id, PUT replaces one; refusals change nothing.
    void swiperSaves_data() {
        QTest::addColumn<int>("block"); // 0: a new one
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<bool>("ok");
        const QStringList one{"mall/10001/a.png"};
        QTest::newRow("new") << 0 << one << true;
        QTest::newRow("replaced") << 102 << QStringList{"mall/10001/a.png", "mall/10001/b.png"} << true;
        QTest::newRow("no picture") << 0 << QStringList() << false;
        QTest::newRow("seven pictures") << 0 << QStringList(7, "mall/10001/a.png") << false;
        QTest::newRow("unknown block") << 999 << one << false;
        QTest::newRow("not a carousel") << 105 << one << false;
    }
    void swiperSaves() {
        QFETCH(int, block);
        QFETCH(QStringList, pictures);
        ToastRecorder toasts;
        const Json before = world().mall().blocks;
        const bool ok = QCoro::waitFor(MallModel::saveSwiper(block ? std::optional<int>(block) : std::nullopt, 1,
                                                             swiperOf(pictures)));
        QTEST(ok, "ok");
        if (!ok) {
            QVERIFY(world().mall().blocks == before);
            QVERIFY(world().mall().lackingPictures.isEmpty());
            return;
        }
        const auto rows = blocks();
        const MallHomeData &saved = block ? *byId(rows, block) : rows.last();
        QCOMPARE(saved.typeId, Opt<int>(2));
        const auto swiper = MallSwiperEntity::fromJson(saved.widget);
        QCOMPARE(swiper.imageList.size(), pictures.size());
        QCOMPARE(swiper.style, Opt<int>(1));
        if (block)
            QCOMPARE(swiper.id, Opt<int>(201)); // the settings keep their id
        else
            QVERIFY(swiper.id > 401);
        // pictures the store lacks are noted
        QCOMPARE(world().mall().lackingPictures, QStringList(pictures).mid(0, 1) + (pictures.size() > 1 ? QStringList{pictures[1]} : QStringList()));
    }

    // A save naming a stored picture notes nothing.
    void savesOfStoredPicturesNoteNothing() {
        sb_->cos().store("mall/10001/ok.png", QByteArray("png"));
        QVERIFY(QCoro::waitFor(MallModel::saveSwiper(102, 1, swiperOf({"mall/10001/ok.png", "mall/10001/banner-summer.png"}))));
        QCOMPARE(world().mall().lackingPictures, QStringList());
    }
};

KELVO_TEST_CLASS(TestMallHomeRoutes);
#include "tst_mall_home_routes.moc"
