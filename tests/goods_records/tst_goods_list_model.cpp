/*
 * Drives GoodsListModel against a sandbox shop and checks both sides of each exchange: the request
 * the model sends and the state it keeps afterwards. A test creates goods that share a search
 * word, loads pages through the model, then compares the recorded query or body, the rows and the
 * toasts. The model's loadPageData returns rows without the tests relying on it to store them, so
 * a test that selects or edits puts them into loadedGoods first. Coroutines are run to their end
 * with QCoro::waitFor, so the steps of a test stay in order. Some tests call the service directly
 * or swap the stored access token to look at the same goods as another account.
 */
#include "records_fixture.h"
#include "clock/clock.h"
#include "model/goods_list_model.h"
#include "sandbox_bills.h"
#include "sandbox_world.h"
#include "support/test_registry.h"

#include <QSet>
#include <QTest>

using namespace recordstest;

namespace {

// One path serves two requests here: GET reads the list and DELETE removes goods, so checks on it
// have to name the method as well.
const QString kList = QStringLiteral("base/goods/list");

// Goods of this test alone, found by the search text they share.
QList<int> makeGoods(Shop &shop, const QString &prefix, int n) {
    // The ids come back in creation order and the price is 10 times the number, so four goods cost
    // 10, 20, 30 and 40. Sorting by ascending price therefore gives the same order as this list,
    // and the default newest-first order gives its reverse.
    QList<int> ids;
    for (int i = 1; i <= n; ++i)
        ids.append(shop.createPlain(QStringLiteral("%1%2").arg(prefix).arg(i), QStringLiteral("%1-%2").arg(prefix).arg(i),
                                    10 * i));
    return ids;
}

// A model searching for those goods, with its first page loaded as a list form loads it.
void loadFirstPage(GoodsListModel &model, const QString &prefix, int pageSize = 5) {
    // The search word has to be set before the load, since the query is built from the model's
    // fields. The rows are assigned to loadedGoods because selection and batch edits mark and
    // change the rows held there.
    model.searchWord = prefix;
    model.loadedGoods = QCoro::waitFor(model.loadPageData(1, pageSize));
}

// Keeps the order of the rows, so comparing the result with a list of ids checks the sorting as
// well as the contents.
QList<int> idsOf(const QList<GoodsListData> &rows) {
    QList<int> ids;
    for (const auto &r : rows)
        ids.append(r.id.get());
    return ids;
}

} // namespace

// Tests of the query building need only a model; those that look at requests or stored goods
// create a Shop first, and the model's calls are then recorded and answered there.
class TestGoodsListModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A fresh model asks for the newest goods of the default warehouse, nothing more.
    void firstRequestAndSort() {
        Shop shop;
        GoodsListModel model;
        // Read from the firm's settings instead of written as a number, so the test follows
        // whatever default warehouse the sandbox firm has.
        const QString whse = QString::number(Firm::config->defaultWhseId.get());
        QVERIFY(!QCoro::waitFor(model.loadPageData(1, 20)).isEmpty());
        QCOMPARE(shop.lastQuery("GET", kList),
                 (Query{{"page", "1"}, {"page_size", "20"}, {"whse_id", whse}, {"desc", "create_time"}}));
        // The two options add their own parameters and leave the warehouse and the sort as they
        // were. They are passed per call, not kept as a filter.
        QCoro::waitFor(model.loadPageData(2, 20, {.getPrice = true, .showClass = true}));
        QCOMPARE(shop.lastQuery("GET", kList), (Query{{"page", "2"}, {"page_size", "20"}, {"whse_id", whse},
                                                      {"get_price", "true"}, {"show_class", "true"}, {"desc", "create_time"}}));

        // Choosing a new sort type starts with descending order, and choosing the same type again
        // turns it round. So the first call gives desc=def_price and the second asc=def_price.
        model.setSortType(2);
        QueryParams q;
        QCOMPARE(model.buildQueryParams(q).value("desc"), std::optional<QString>("def_price"));
        model.setSortType(2);
        // A new map for each build: buildQueryParams writes into the map it is given, so a "desc"
        // left from the earlier build would spoil the check that only "asc" is sent.
        QueryParams again;
        model.buildQueryParams(again);
        QCOMPARE(again.value("asc"), std::optional<QString>("def_price"));
        QVERIFY(!again.contains("desc"));
        // Type 0 goes back to the creation time, again descending, although the sort before it was
        // ascending.
        model.setSortType(0);
        QueryParams back;
        model.buildQueryParams(back);
        QCOMPARE(back.value("desc"), std::optional<QString>("create_time"));
    }

    // The "set" column is a key that the test body turns into filters. "q" and "class" are looked
    // up as substrings so that one row can combine them, while the other keys must match whole. A
    // new key that contains the letter q would therefore also set the search word.
    void buildQueryParams_data() {
        QTest::addColumn<QString>("set");
        QTest::addColumn<QString>("query"); // key=value pairs joined by "&"
        QTest::newRow("defaults") << "" << "desc=create_time";
        QTest::newRow("search and class") << "q,class" << "desc=create_time&q=衬衫&class_id=5";
        // Zero is a real choice here and must be sent. Treating it like an unset filter would drop
        // both parameters and list goods of every status.
        QTest::newRow("status and shelves 0") << "zeros" << "desc=create_time&status=0&on_shelves=0";
        QTest::newRow("stock bounds") << "stock" << "desc=create_time&min_stock=1&max_stock=50.5";
        // The bounds are kept per price level and go out as one JSON object keyed by the level,
        // with the numbers still as the strings that were typed.
        QTest::newRow("price ranges") << "prices"
                                      << R"(desc=create_time&price_list={"2":{"min":"10","max":"99"}})";
        // An attribute choice may hold an empty optional beside real ids; it has to survive as
        // null in the JSON array and not be skipped.
        QTest::newRow("attributes") << "attrs" << R"(desc=create_time&attr_dict={"31":[301,null]})";
        QTest::newRow("dates") << "dates" << "desc=create_time&min_date=2026-01-01&max_date=2026-03-31";
    }
    void buildQueryParams() {
        QFETCH(QString, set);
        QFETCH(QString, query);
        GoodsListModel model;
        // A reference, so the assignments below change the model's own filters and not a copy.
        auto &f = model.filterValues;
        if (set.contains("q"))
            model.searchWord = QStringLiteral("衬衫");
        if (set.contains("class"))
            model.filterClassId = 5;
        if (set == "zeros")
            f.statusChoice = f.shelvesChoice = 0;
        if (set == "stock") {
            f.stockFrom = "1";
            f.stockTo = "50.5";
        }
        if (set == "prices") {
            f.levelPriceRanges["2"].insert("min", "10");
            f.levelPriceRanges["2"].insert("max", "99");
        }
        if (set == "attrs")
            f.attrChoices.insert("31", {301, std::nullopt});
        if (set == "dates") {
            f.createdFrom = QDate(2026, 1, 1);
            f.createdTo = QDate(2026, 3, 31);
        }
        // The map is filled in place and returned by reference. Comparing the addresses proves
        // that the result is the caller's own map.
        QueryParams map;
        QueryParams &out = model.buildQueryParams(map);
        QCOMPARE(&out, &map);
        // The pairs are joined in the order the map gives them, so a change in the order of the
        // parameters fails this test too. A parameter without a value would show as "key=".
        QStringList pairs;
        for (const auto &item : map.items())
            pairs.append(item.key + QLatin1Char('=') + item.value.value_or(QString()));
        QCOMPARE(pairs.join('&'), query);
    }

    // Filters reach the service, which answers from its catalogue.
    void filtersFindTheGoods() {
        Shop shop;
        const QList<int> ids = makeGoods(shop, QStringLiteral("筛选款"), 4);
        GoodsListModel model;
        model.searchWord = QStringLiteral("筛选款");
        // Nothing but the search word is set, so the default sort applies and the goods created
        // last come first.
        QCOMPARE(idsOf(QCoro::waitFor(model.loadPageData(1, 50))), (QList<int>{ids[3], ids[2], ids[1], ids[0]}));
        model.setSortType(2); // price, descending first
        model.setSortType(2);
        QCOMPARE(idsOf(QCoro::waitFor(model.loadPageData(1, 50))), ids);
        // Of the prices 10, 20, 30 and 40 only 30 and 40 reach the lower bound of 25, hence two
        // rows. No upper bound is given.
        model.filterValues.levelPriceRanges["2"].insert("min", "25");
        QCOMPARE(QCoro::waitFor(model.loadPageData(1, 50)).size(), 2);
        // The price range has to go before the status is tried, or the empty answer below could
        // not be put down to the status alone.
        model.filterValues.levelPriceRanges.clear();
        model.filterValues.statusChoice = 0;
        QVERIFY(QCoro::waitFor(model.loadPageData(1, 50)).isEmpty());
        // Status 2 lets all four goods through again, and the class filter on top of it keeps them
        // too. The count, asked with the same filters, must agree with the rows.
        model.filterValues.statusChoice = 2;
        model.filterClassId = Firm::defaultGoodsClass->id.get();
        QCOMPARE(QCoro::waitFor(model.loadPageData(1, 50)).size(), 4);
        QCOMPARE(QCoro::waitFor(model.getGoodsCount()), 4);
    }

    // Select-all stands for every goods the query matches, loaded or not.
    void selectAll() {
        Shop shop;
        const QList<int> ids = makeGoods(shop, QStringLiteral("全选款"), 7);
        GoodsListModel model;
        loadFirstPage(model, QStringLiteral("全选款"));
        // Seven goods and pages of five: two goods match the query but are not loaded yet. That
        // gap is what the following checks depend on.
        QCOMPARE(model.loadedGoods.size(), 5);
        // Without arguments setSelect marks everything. The 7 in selectedCount cannot come from
        // the five loaded rows; it is the service's count.
        QCoro::waitFor(model.setSelect());
        QVERIFY(model.allSelected);
        QCOMPARE(model.selectedCount, 7);
        QVERIFY(std::all_of(model.loadedGoods.cbegin(), model.loadedGoods.cend(), [](auto &g) { return g.selected; }));
        // The count goes with the list's query.
        QCOMPARE(shop.lastQuery("GET", "base/goods/count"), shop.lastQuery("GET", kList));
        // Rows fetched while select-all is on arrive already marked, so scrolling on does not show
        // unmarked goods among the selected ones.
        const auto page2 = QCoro::waitFor(model.loadPageData(2, 5));
        QCOMPARE(page2.size(), 2);
        QVERIFY(page2[0].selected && page2[1].selected);
        // Appended as a list form would do it. From here all seven rows are loaded, which the id
        // list and the position checked further down need.
        model.loadedGoods += page2;

        // While select-all is on the ids are asked from the service. They are sorted before the
        // comparison because only the set matters here, not the order of the answer.
        auto all = QCoro::waitFor(model.getSelectGoodsId());
        std::sort(all.begin(), all.end());
        QCOMPARE(all, ids);
        QCOMPARE(shop.count("GET", "base/goods/all_id_list"), 1);

        // One row out: select-all ends, the others stay marked.
        QCoro::waitFor(model.setSelect({.index = 0, .select = false}));
        QVERIFY(!model.allSelected);
        QVERIFY(!model.loadedGoods[0].selected);
        QCOMPARE(model.selectedCount, 6);
        QCOMPARE(QCoro::waitFor(model.getSelectGoodsId()).size(), 6);
        QCOMPARE(shop.count("GET", "base/goods/all_id_list"), 1);

        // With no index the call applies to every row and brings the count to 0.
        QCoro::waitFor(model.setSelect({.select = false}));
        QCOMPARE(model.selectedCount, 0);
        QVERIFY(std::none_of(model.loadedGoods.cbegin(), model.loadedGoods.cend(), [](auto &g) { return g.selected; }));
        // The newest goods stand first, so ids[0], the oldest of seven, is at position 6. An id
        // that is not loaded gives no position.
        QCOMPARE(model.positionOf(ids[0]), std::optional<qsizetype>(6));
        QCOMPARE(model.positionOf(-5), std::nullopt);
    }

    // Without the count select-all stays off: a bulk edit must never run on
    // every goods under "0 selected".
    void failedCountLeavesSelectAllOff() {
        Shop shop;
        makeGoods(shop, QStringLiteral("计数款"), 2);
        GoodsListModel model;
        loadFirstPage(model, QStringLiteral("计数款"));
        // Only the next count request is refused, so the same request succeeds again at the end of
        // the test.
        shop.refuseNext("GET", "base/goods/count", QStringLiteral("统计失败"));
        QCoro::waitFor(model.setSelect());
        QVERIFY(!model.allSelected);
        QCOMPARE(model.selectedCount, 0);
        QVERIFY(std::none_of(model.loadedGoods.cbegin(), model.loadedGoods.cend(), [](auto &g) { return g.selected; }));
        QCOMPARE(shop.toasts.texts(), QStringList{"统计失败"});
        // The count itself works once the refusal is used up and finds both goods; the failed
        // attempt left nothing behind that would disturb it.
        QCOMPARE(QCoro::waitFor(model.getGoodsCount()), 2);
    }

    void shelves() {
        Shop shop;
        const QList<int> ids = makeGoods(shop, QStringLiteral("上架款"), 3);
        GoodsListModel model;
        loadFirstPage(model, QStringLiteral("上架款"));
        // Index 0 is the newest goods, which is ids[2]; the body, the store and the row are all
        // checked against that one.
        QCoro::waitFor(model.setSelect({.index = 0, .select = true}));
        QVERIFY(QCoro::waitFor(model.batchEditShelves(false, {.levelIdList = "2,3", .moq = 5})));
        // The body is compared as text, so the order of the keys counts, and so does 5.0: the
        // minimum is kept as a double.
        QCOMPARE(QString::fromStdString(shop.lastBody("POST", "base/goods/batch_edit_mall").dump()),
                 QStringLiteral(R"({"edit_all":false,"id_list":[%1],"dst_shelves":false,"dst_moq":5.0,"shelves_tp":"2,3"})")
                     .arg(ids[2]));
        // The edit carries the list's query along with the ids, so that with edit_all the service
        // can work out which goods are meant.
        QCOMPARE(shop.lastQuery("POST", "base/goods/batch_edit_mall"), shop.lastQuery("GET", kList));
        QCOMPARE(model.loadedGoods[0].onShelves, false);
        QCOMPARE(model.loadedGoods[0].moq, std::optional<double>(5));
        // The date comes from Clock, the program's own source of the day, and not from the system
        // date.
        QCOMPARE(model.loadedGoods[0].shelvesTime, std::optional<QString>(Clock::today().toString("yyyy-MM-dd")));
        // The fallback is the opposite of the expected value on both lines, so a goods without the
        // field fails the check instead of passing by default.
        QCOMPARE(shop.store().find(ids[2])->value("on_shelves", true), false);
        QCOMPARE(shop.store().find(ids[1])->value("on_shelves", false), true);

        // Refused: the rows keep their values.
        const GoodsListData before = model.loadedGoods[0];
        shop.refuseNext("POST", "base/goods/batch_edit_mall", QStringLiteral("商城未开通"));
        QVERIFY(!QCoro::waitFor(model.batchEditShelves(true)));
        QCOMPARE(model.loadedGoods[0].onShelves, before.onShelves);
        QCOMPARE(shop.toasts.texts().last(), QString("商城未开通"));

        // Select-all applies to every goods the query matches.
        QCoro::waitFor(model.setSelect({.select = true}));
        QVERIFY(QCoro::waitFor(model.batchEditShelves(false)));
        for (int id : ids)
            QCOMPARE(shop.store().find(id)->value("on_shelves", true), false);
    }

    void lookups() {
        Shop shop;
        const int id = shop.createGoods(Json{{"name", "查找款"}, {"code", "CZ-01"}, {"barcode", "6911111111116"},
                                             {"unit_id", *Firm::defaultUnit->id},
                                             {"class_id", Firm::defaultGoodsClass->id.get()}, {"class_par_id", 0},
                                             {"price", 25.0}});
        // The creation must have succeeded, or the lookups below would compare against an id that
        // stands for no goods.
        QVERIFY(id > 0);
        const auto info = QCoro::waitFor(GoodsListModel::getGoodsInfo(id));
        QVERIFY(info);
        QCOMPARE(info->name, std::optional<QString>("查找款"));
        // An id that matches nothing gives an empty result, which the caller has to tell apart
        // from a found goods.
        QVERIFY(!QCoro::waitFor(GoodsListModel::getGoodsInfo(-1)));

        QCOMPARE(QCoro::waitFor(GoodsListModel::getGoodsIdFromBarcode("6911111111116")), std::optional<int>(id));
        // Only the number of parameters and the name of the second one are checked.
        const Query barcode = shop.lastQuery("GET", "base/goods/barcode");
        QCOMPARE(barcode.size(), 3);
        QCOMPARE(barcode[1].first, QString("open_sn"));
        QCOMPARE(QCoro::waitFor(GoodsListModel::getGoodsIdFromBarcode("0000")), std::nullopt);

        // Code and name must both fit. An absent code is sent as an empty string and the name
        // alone decides, while the right code with another name finds nothing.
        QCOMPARE(QCoro::waitFor(GoodsListModel::getCodeNameGoods("CZ-01", "查找款")), std::optional<int>(id));
        QCOMPARE(QCoro::waitFor(GoodsListModel::getCodeNameGoods(std::nullopt, "查找款")), std::optional<int>(id));
        QCOMPARE(shop.lastQuery("GET", "base/goods/code_name"), (Query{{"code", ""}, {"name", "查找款"}}));
        QCOMPARE(QCoro::waitFor(GoodsListModel::getCodeNameGoods("CZ-01", "别的名字")), std::nullopt);

        // An empty list is answered without a request, as the count of 0 shows. Otherwise the
        // answer holds only the ids that may be used, so the unknown -7 drops out.
        QVERIFY(QCoro::waitFor(GoodsListModel::getPowerGoodsIdList({})).isEmpty());
        QCOMPARE(shop.count("GET", "base/goods/power"), 0);
        QCOMPARE(QCoro::waitFor(GoodsListModel::getPowerGoodsIdList({id, -7})), QList<int>{id});
        QCOMPARE(shop.lastQuery("GET", "base/goods/power"), (Query{{"id_list", QString("%1,-7").arg(id)}}));
    }

    // A staff member limited to some classes may use only their goods.
    // Classes made in the run (the class panel's routes) name and filter the
    // goods like the firm's own: the list reads the world's class tree.
    void classesOfTheRunNameAndFilterTheGoods() {
        Shop shop;
        // The class requests go straight to the service, since the goods model has no call for
        // them here. The arguments are moved because each call uses up its own set.
        const auto classCall = [](Method method, Json body) {
            RequestArgs<> args{.method = method, .url = QStringLiteral("base/goods_class/list"), .postParam = std::move(body)};
            return nettest::call(std::move(args));
        };
        // Returns the new class's id, or 0 when the request failed or gave no data, so a single
        // check of the three ids covers all the creations.
        const auto addClass = [&](const char *name, int parId) {
            const auto made = classCall(Method::POST, Json{{"par_id", parId}, {"name", name}, {"ret_value", true}});
            return made.successes == 1 && made.data ? (*made.data)["data"][0].value("id", 0) : 0;
        };
        // The tree used below: one parent with two children. The goods goes into the first child,
        // and the second stays empty as the counter-example for the filters.
        const int top = addClass("运行大类", 0);
        const int sub = addClass("运行小类", top);
        const int spare = addClass("运行空类", top);
        QVERIFY(top && sub && spare);
        const int id = shop.createGoods(Json{{"name", "分类新款"}, {"code", "FL-1"}, {"unit_id", *Firm::defaultUnit->id},
                                             {"class_id", sub}, {"class_par_id", top}});
        QVERIFY(id);
        // Asks any of the goods routes with the same paging and search word, and lets the extra
        // parameters override them. A failed call gives a null Json, which has no rows.
        const auto rows = [](const char *path, QueryParams extra) {
            QueryParams q{{"page", 1}, {"page_size", 20}, {"q", "分类新款"}};
            for (const auto &p : extra.items())
                q.set(p.key, p.value.value_or(QString()));
            RequestArgs<> args{.url = QString::fromLatin1(path), .getParam = q};
            const auto got = nettest::call(std::move(args));
            return got.data ? (*got.data)["data"] : Json();
        };
        const auto listed = [&](QueryParams extra = {}) {
            QList<int> ids;
            for (const auto &r : rows("base/goods/list", extra))
                ids.append(r.value("id", 0));
            return ids;
        };
        QCOMPARE(rows("base/goods/list", {})[0].value("class_name", std::string()), "运行小类");
        QCOMPARE(rows("base/goods/info", {{"id", id}})[0].value("class_name", std::string()), "运行小类");
        // A parent's filter takes its sub-classes, in the list, the count and select-all.
        QCOMPARE(listed({{"class_id", top}}), QList<int>{id});
        QCOMPARE(listed({{"class_id", sub}}), QList<int>{id});
        QVERIFY(listed({{"class_id", spare}}).isEmpty());
        QCOMPARE(rows("base/goods/count", {{"class_id", top}}).value("count", 0), 1);
        QVERIFY(rows("base/goods/all_id_list", {{"class_id", top}}) == Json::array({id}));

        // Renamed and deleted classes show as they stand now.
        QCOMPARE(classCall(Method::PUT, Json{{"id", sub}, {"name", "改名小类"}}).successes, 1);
        // The goods was not saved again after the renaming, so the name must be looked up in the
        // class tree at each request and not stored with the goods.
        QCOMPARE(rows("base/goods/list", {})[0].value("class_name", std::string()), "改名小类");
        QCOMPARE(rows("base/goods/info", {{"id", id}})[0].value("class_name", std::string()), "改名小类");
        QCOMPARE(classCall(Method::DELETE, Json{{"id", spare}}).successes, 1);
        QVERIFY(listed({{"class_id", spare}}).isEmpty());
        QCOMPARE(listed({{"class_id", top}}), QList<int>{id});
        // A class added after a deletion takes a number of its own, not the deleted one's.
        const int again = addClass("再建小类", top);
        QVERIFY(again > spare);
        QVERIFY(listed({{"class_id", again}}).isEmpty());
    }

    // A sister firm's account sees its own firm's classes: names in its goods
    // list, and a class it adds lands in its tree under a number free there.
    void aSisterFirmListsItsOwnClasses() {
        Shop shop;
        // Replacing the stored token changes the account for the requests that follow in this
        // test.
        const auto pair = shop.server().tokens().issue(QStringLiteral("13800138100")); // the food shop
        SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
        // Held by reference, so the class added further down shows in it without fetching the
        // world again.
        const SandboxWorld &food = SandboxWorld::of(shop.server(), SandboxWorld::Firm::food);
        const auto nameIn = [](const Json &classes, int id) {
            return SandboxWorld::findIn(classes, id).value("name", std::string());
        };
        RequestArgs<> page{.url = kList, .getParam = QueryParams{{"page", 1}, {"page_size", 50}}};
        const auto listed = nettest::call(std::move(page));
        QVERIFY(listed.data);
        const Json rows = (*listed.data)["data"];
        QVERIFY(!rows.empty());
        for (const auto &r : rows) {
            QVERIFY(!r.value("class_name", std::string()).empty());
            QCOMPARE(r.value("class_name", std::string()), nameIn(food.goodsClasses, r.value("class_id", 0)));
        }

        // The ids are noted before the request; afterwards there would be no way to tell the new
        // class's number from one that was already taken.
        QSet<int> before;
        for (const auto &c : food.goodsClasses)
            before.insert(c.value("id", 0));
        RequestArgs<> add{.method = Method::POST, .url = QStringLiteral("base/goods_class/list"),
                          .postParam = Json{{"par_id", 0}, {"name", "食品新类"}, {"ret_value", true}}};
        const auto made = nettest::call(std::move(add));
        QVERIFY(made.data);
        const int id = (*made.data)["data"][0].value("id", 0);
        QVERIFY(id && !before.contains(id));
        QCOMPARE(nameIn(food.goodsClasses, id), "食品新类");
        // The other firm's tree is searched as well: a class written to both worlds would pass the
        // checks above.
        for (const auto &c : SandboxWorld::of(shop.server()).goodsClasses)
            QVERIFY(c.value("name", std::string()) != "食品新类");
    }

    void powerOfALimitedUser() {
        Shop shop;
        // Both goods are created before the token changes, so they are made under the shop's
        // starting account and only the question below is asked as the limited user.
        const int mine = shop.createPlain(QStringLiteral("本类款"), "BL-1");
        const int other = shop.createGoods(Json{{"name", "他类款"}, {"code", "TL-1"}, {"unit_id", *Firm::defaultUnit->id},
                                                {"class_id", 999}, {"class_par_id", 0}});
        QVERIFY(mine && other);
        const auto pair = shop.server().tokens().issue(QStringLiteral("13800138001"));
        SpUtil::putString(QStringLiteral("accessToken"), pair.accessToken);
        QCOMPARE(QCoro::waitFor(GoodsListModel::getPowerGoodsIdList({mine, other})), QList<int>{mine});
        // The limit is the world's staff record: lifted there, every goods is his.
        for (auto &u : SandboxWorld::of(shop.server()).staff)
            if (u.value("code", std::string()) == "13800138001")
                u["goods_class_list"] = "";
        QCOMPARE(QCoro::waitFor(GoodsListModel::getPowerGoodsIdList({mine, other})), (QList<int>{mine, other}));
    }

    void attributesAndDeletion() {
        Shop shop;
        // Takes the first attribute value with an id other than 0, so the test is not tied to a
        // fixed number in the sandbox data.
        int brand = 0;
        for (const auto &v : shop.store().attrValues())
            if (brand == 0)
                brand = v.value("id", 0);
        const int id = shop.createGoods(Json{{"name", "属性款"}, {"code", "SX-1"}, {"unit_id", *Firm::defaultUnit->id},
                                             {"class_id", Firm::defaultGoodsClass->id.get()}, {"class_par_id", 0},
                                             {"status", 1}, {"attr_list", Json::array({Json{{"id", brand}}})}});
        QVERIFY(id);
        const auto attrs = QCoro::waitFor(GoodsListModel::getGoodsAttr(QString::number(id)));
        QCOMPARE(attrs.size(), 1);
        QCOMPARE(attrs[0].goodsId, std::optional<int>(id));
        // Although this is a POST, the ids travel in the query and the body stays empty.
        QCOMPARE(shop.lastQuery("POST", "bill/goods/attr"), (Query{{"goods_id_list", QString::number(id)}}));
        QVERIFY(shop.sent("POST", "bill/goods/attr").last().body.isEmpty());

        AnswerUi ui;
        // The bill needs just one row naming this goods for the deletion to be refused.
        const int kept = shop.createPlain(QStringLiteral("单据款"), "DJ-1");
        SandboxBills::of(shop.server()).store(Json{{"id", 990001}, {"type_id", 4}, {"status", 0},
                                                   {"rows", Json::array({Json{{"goods_id", kept}}})}});
        // One goods in use stops the whole request: the other one could have been deleted, yet
        // both are still in the store. Sent alone it goes through.
        QVERIFY(!QCoro::waitFor(GoodsListModel::deleteGoods({id, kept})));
        QCOMPARE(shop.toasts.texts().last(), QString("货品【单据款】已有单据，不能删除"));
        QVERIFY(shop.store().find(id) && shop.store().find(kept));
        QVERIFY(QCoro::waitFor(GoodsListModel::deleteGoods({id})));
        QCOMPARE(QString::fromStdString(shop.lastBody("DELETE", kList).dump()), QStringLiteral(R"({"id_list":[%1]})").arg(id));
        QVERIFY(!shop.store().find(id));
        // Two deletions were tried, so the waiting text was shown twice and closed twice. The
        // refused one must close it as well, or the screen would stay blocked.
        QCOMPARE(ui.loading, QStringList(2, "正在批量删除商品，请稍后"));
        QCOMPARE(ui.closed, 2);
    }
};

// Makes the class known to the test registry. The moc include after it is needed because a
// Q_OBJECT class declared in a .cpp file has no header for moc to work from.
KELVO_TEST_CLASS(TestGoodsListModel);
#include "tst_goods_list_model.moc"
