/*
 * Checks the generated demo firms for sense, as data and as reports. Two tests read a firm's
 * prototype world directly and gather readable faults, one through world_costs::costFaults, the
 * other through danglingReferences; an empty list passes, and a filled one is printed as the
 * failure message. The third signs in to a sandbox, posts a cost adjustment and only then pages
 * through the goods summary and the stock list, so that both reports are read after it. It adds up
 * each summary row and compares the result with the stock list's figure for the same goods.
 */
#include "books_http.h"
#include "clock/clock.h"
#include "support/test_registry.h"
#include "sandbox_pictures.h"
#include "world_costs.h"

#include <QTest>
#include <algorithm>

namespace world_sense_test {

using namespace books_http;

// Every page of a list route, page_size rows a page.
Json allPages(const QString &path, QueryParams query, int pageSize) {
    // Pages are asked for from 1 upward until one comes back short. A failed reply, or one that is
    // not an array, gives a null Json instead of the rows so far, so a caller tells failure from
    // an empty list with is_array().
    Json rows = Json::array();
    for (int page = 1;; ++page) {
        QueryParams q = query;
        q.set(QStringLiteral("page"), page);
        q.set(QStringLiteral("page_size"), pageSize);
        const Reply r = get(path, q);
        if (!r.ok || !r.data.is_array())
            return Json();
        for (const auto &row : r.data)
            rows.push_back(row);
        // A short page is the last one. 450 rows at 200 a page end on page 3 with 50; exactly 400
        // also need page 3, which comes back empty. pageSize must be a size the server honours:
        // one that capped it lower would end the loop after the first page.
        if (int(r.data.size()) < pageSize)
            return rows;
    }
}

// The records of a firm that name another record that is not there: a goods'
// unit, specs and class, what the stock and every bill hold, the partners'
// levels, the mall's goods. At most `limit`, each saying where.
QStringList danglingReferences(const SandboxWorld &w, int limit = 20) {
    // Faults are added freely and the list is cut to the limit on return; only the bill loop stops
    // early. When the limit is reached before it, the bills are passed over, while the later
    // checks still run.
    QStringList out;
    const auto ids = [](const Json &list) {
        QSet<int> s;
        for (const auto &item : list)
            s.insert(item.value("id", 0));
        return s;
    };
    const QSet<int> whses = ids(w.warehouses), classes = ids(w.goodsClasses), levels = ids(w.priceLevels),
                    owners = ids(w.owners), shops = ids(w.shops);
    QHash<int, QSet<int>> unitSpecs;
    for (const auto &u : w.units)
        unitSpecs.insert(u.value("id", 0), ids(u.value("spec_list", Json::array())));
    const auto note = [&out](const QString &text) { out << text; };
    // a goods' SKU: its spec, size and colour among its own
    const auto skuFault = [&w](int goodsId, int specId, int sizeId, int colorId) -> QString {
        // The first fault ends the check, so a missing goods is told once and not again for its
        // spec, size and colour. An empty string means no fault was found.
        const Json *g = w.goods().find(goodsId);
        if (!g)
            return QStringLiteral("goods %1 is not there").arg(goodsId);
        const auto has = [](const Json &list, int id) {
            for (const auto &item : list)
                if (item.value("id", 0) == id)
                    return true;
            return false;
        };
        // A spec is required, so an id of 0 is looked up like another. Size and colour are checked
        // only when they are not 0, which stands for an SKU without one.
        if (!has(g->value("specs", Json::array()), specId))
            return QStringLiteral("spec %1 is not one of goods %2's").arg(specId).arg(goodsId);
        if (sizeId && !has(g->value("size", Json::array()), sizeId))
            return QStringLiteral("size %1 is not one of goods %2's").arg(sizeId).arg(goodsId);
        if (colorId && !has(g->value("color", Json::array()), colorId))
            return QStringLiteral("colour %1 is not one of goods %2's").arg(colorId).arg(goodsId);
        return {};
    };
    for (const Json &g : w.goods().all()) {
        const QString code = QString::fromStdString(g.value("code", std::string()));
        const int unit = g.value("unit_id", 0);
        // A goods carries its own copy of the unit's name and kind, and both must agree with the
        // unit list. A missing unit has nothing to compare with, so only its absence is noted.
        if (!unitSpecs.contains(unit))
            note(QStringLiteral("%1: unit %2 is not in the unit list").arg(code).arg(unit));
        else if (const Json u = SandboxWorld::findIn(w.units, unit);
                 u.value("name", std::string()) != g.value("unit_name", std::string()) || u.value("unit_type", 0) != g.value("unit_type", 0))
            note(QStringLiteral("%1: its unit's name or kind is not unit %2's").arg(code).arg(unit));
        // Specs are compared only under a known unit; otherwise one missing unit would add a fault
        // for each spec as well. The contains() test also keeps operator[] from adding an empty
        // entry to the hash.
        for (const auto &spec : g.value("specs", Json::array()))
            if (unitSpecs.contains(unit) && !unitSpecs[unit].contains(spec.value("id", 0)))
                note(QStringLiteral("%1: spec %2 is not one of unit %3's").arg(code).arg(spec.value("id", 0)).arg(unit));
        if (!classes.contains(g.value("class_id", 0)))
            note(QStringLiteral("%1: class %2 is not in the class tree").arg(code).arg(g.value("class_id", 0)));
    }
    for (const SandboxStock *stock : {&w.openingStock(), &w.stock()})
        for (const SandboxStock::Sku &s : stock->allSkus()) {
            if (!whses.contains(s.key.whseId))
                note(QStringLiteral("stock of goods %1 in warehouse %2, which is not there").arg(s.key.goodsId).arg(s.key.whseId));
            if (const QString f = skuFault(s.key.goodsId, s.key.specId, s.key.sizeId, s.key.colorId); !f.isEmpty())
                note(QStringLiteral("stock: ") + f);
        }
    for (const auto &p : w.partners().all())
        if (p.value("type", 0) == 1 && !levels.contains(p.value("level_id", 0)))
            note(QStringLiteral("customer %1: price level %2 is not there").arg(p.value("id", 0)).arg(p.value("level_id", 0)));
    for (const Json &b : w.bills().documents()) {
        if (out.size() >= limit)
            break;
        const QString where = QStringLiteral("bill %1").arg(QString::fromStdString(b.value("code", std::string())));
        // value() with an int default throws on a null. This reads a null, a missing key and a
        // non-integer as 0 instead, and the partner, warehouse, staff and shop checks below skip
        // 0.
        const auto idAt = [](const Json &j, const char *key) {
            const auto it = j.find(key);
            return it != j.end() && it->is_number_integer() ? it->get<int>() : 0;
        };
        if (const int tp = idAt(b, "tp_id"); tp && !w.partners().partner(tp))
            note(QStringLiteral("%1: partner %2 is not there").arg(where).arg(tp));
        for (const char *key : {"whse_id", "whse_ex_id"})
            if (const int id = idAt(b, key); id && !whses.contains(id))
                note(QStringLiteral("%1: warehouse %2 is not there").arg(where).arg(id));
        if (const int id = idAt(b, "owner_id"); id && !owners.contains(id))
            note(QStringLiteral("%1: staff %2 is not there").arg(where).arg(id));
        if (const int id = idAt(b, "shop_id"); id && !shops.contains(id))
            note(QStringLiteral("%1: shop %2 is not there").arg(where).arg(id));
        for (const auto &row : b.value("rows", Json::array()))
            for (const auto &d : row.value("details", Json::array()))
                if (const QString f = skuFault(idAt(row, "goods_id"), idAt(d, "spec_id"), idAt(d, "size_id"), idAt(d, "color_id"));
                    !f.isEmpty())
                    note(where + QStringLiteral(": ") + f);
    }
    for (const int id : w.mall().goodsIds())
        if (!w.goods().find(id))
            note(QStringLiteral("the mall shows goods %1, which is not there").arg(id));
    // Pictures show what they name: a garment goods what its name says, a
    // banner or brochure goods of the class it links to.
    if (w.trade() == sandbox_pictures::Trade::garment) {
        // Order matters: 礼盒 comes first, so a T恤礼盒 must be drawn as a box and not as a top, and
        // the single character 机 comes last, so it decides only where no other word fits. Goods
        // with none of these words are not checked.
        static const std::pair<const char16_t *, const char *> said[] = {
            {u"礼盒", "box"}, {u"T恤", "top"}, {u"衬衫", "top"}, {u"卫衣", "top"}, {u"Polo", "top"}, {u"裙", "skirt"}, {u"裤", "trousers"},
            {u"鞋", "shoe"}, {u"靴", "shoe"}, {u"袜", "sock"}, {u"帽", "hat"}, {u"巾", "scarf"}, {u"腰带", "belt"},
            {u"喷雾", "bottle"}, {u"洗涤剂", "bottle"}, {u"机", "gadget"}}; // the first word found decides
        for (const Json &g : w.goods().all()) {
            const QString name = QString::fromStdString(g.value("name", std::string()));
            for (const auto &[word, shape] : said)
                if (name.contains(QStringView(word))) {
                    if (const QString drawn = sandbox_pictures::shapeName(w.trade(), g); drawn != QLatin1String(shape))
                        note(QStringLiteral("%1 %2: its picture shows a %3").arg(g.value("id", 0)).arg(name, drawn));
                    break;
                }
        }
    }
    for (const auto &b : w.mall().blocks)
        for (const auto &img : b.value("widget", Json::object()).value("image_list", Json::array()))
            if (img.value("link_type", Json()) == "goods_class" && !classes.contains(img.value("link_id", 0)))
                note(QStringLiteral("a banner links to class %1, which is not there").arg(img.value("link_id", 0)));
    for (const QString &picture : w.mall().pictures()) {
        const int linked = w.mall().classOfPicture(picture);
        if (!linked)
            continue;
        const QString shown = sandbox_pictures::classShapeName(w.trade(), linked);
        const auto goods = w.goodsOfClass(linked);
        // A picture linked to a class must show the shape of at least one goods in it. none_of is
        // true on an empty list, so a class without goods is reported too.
        if (std::none_of(goods.begin(), goods.end(), [&](const Json *g) { return sandbox_pictures::shapeName(w.trade(), *g) == shown; }))
            note(QStringLiteral("%1 shows a %2, which no goods of class %3 is").arg(picture, shown).arg(linked));
    }
    if (w.firm() == SandboxWorld::Firm::garment)
        for (const char *banner : {"banner-summer", "banner-denim", "banner-kids", "album-summer", "album-bottoms", "album-kids"})
            if (!w.mall().classOfPicture(QStringLiteral("mall/10001/%1.png").arg(QLatin1String(banner))))
                note(QStringLiteral("%1 links to no goods").arg(QLatin1String(banner)));
    return out.mid(0, limit);
}

// The generated firms of the demo entry, one row each.
void everyFirm() {
    QTest::addColumn<QString>("firm");
    for (const char *firm : {"garment", "food", "electronics", "household"})
        QTest::newRow(firm) << QString::fromLatin1(firm);
}

// The edge of a day as text: midnight for a start, the last second for an end, so a period that
// begins and ends on the same day takes in what happened during it.
QString dateTime(const QDate &day, bool end) {
    return day.toString(Qt::ISODate) + (end ? QStringLiteral(" 23:59:59.000") : QStringLiteral(" 00:00:00.000"));
}

// The generated firms as a shop owner reads them.
class TestWorldMakesSense : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void costsAreAShopsCosts_data() { everyFirm(); }
    void costsAreAShopsCosts() {
        QFETCH(QString, firm);
        const QStringList faults = world_costs::costFaults(SandboxWorld::prototype(SandboxWorld::firmNamed(firm)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every record names only records that are there.
    void recordsReferToRecords_data() { everyFirm(); }
    void recordsReferToRecords() {
        QFETCH(QString, firm);
        const QStringList faults = danglingReferences(SandboxWorld::prototype(SandboxWorld::firmNamed(firm)));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // Every goods of the summary opens with what the books held at the period's
    // start and closes, through its movements at cost, with what the stock list
    // shows today, quantity and value.
    void theSummaryClosesAtTheStockList_data() {
        QTest::addColumn<int>("monthsBack");
        QTest::addColumn<int>("daysBack");
        QTest::newRow("month") << 1 << 0;
        QTest::newRow("quarter ending today") << 3 << 0;
        QTest::newRow("year") << 0 << 364;
    }
    void theSummaryClosesAtTheStockList() {
        QFETCH(int, monthsBack);
        QFETCH(int, daysBack);
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        const QDate today = Clock::today();
        // Both ends count, so going back by months moves the start on a day: with today the 15th,
        // one month back starts on the 16th of the month before. 364 days back make 365 with
        // today.
        const QDate start = daysBack ? today.addDays(-daysBack) : today.addMonths(-monthsBack).addDays(1);
        // a cost adjustment within the period revalues without a line
        const Sku sku = plainSku(SandboxWorld::of(sb.server()));
        const Reply adjusted = post("bill/adjust_cost", Json{{"goods_id", sku.goodsId}, {"whse_id", 1},
                                                             {"cost_price", 31.5}, {"owner_id", 1}});
        QVERIFY2(adjusted.ok, qPrintable(adjusted.msg));

        const Json summary = allPages(QStringLiteral("report/goods_jxc/list"),
                                      {{"start_time", dateTime(start, false)}, {"end_time", dateTime(today, true)},
                                       {"grp_type", "0"}, {"q", ""}},
                                      200);
        const Json stock = allPages(QStringLiteral("report/stock/list"), {{"show_zero", "false"}}, 500);
        QVERIFY(summary.is_array() && stock.is_array());
        QHash<int, QPair<double, double>> listed;
        for (const auto &row : stock)
            listed.insert(row.value("id", 0), {row.value("stock_qty", 0.0), row.value("stock_total", 0.0)});
        QVERIFY(listed.size() > 100);
        int moved = 0;
        for (const auto &row : summary) {
            const int id = row.value("goods_id", 0);
            const QString where = QStringLiteral("goods %1").arg(QString::fromStdString(row.value("goods_code", std::string())));
            double qty = 0, total = 0;
            // The parts carry signs, so the closing figure is a plain sum: 10 held at the start, 5
            // bought, a sale of -3 and nothing else close at 12.
            for (const char *part : {"up", "pur", "sale", "trans", "adj"}) {
                qty += row.value(std::string(part) + "_qty", 0.0);
                total += row.value(std::string(part) + "_total", 0.0);
            }
            moved += row.value("sale_qty", 0.0) != 0;
            // Goods missing from the stock list, which is asked for without zero rows, read as a
            // pair of zeros, so a goods that sold out must close at zero in both quantity and
            // value.
            const auto shown = listed.value(id);
            QVERIFY2(std::abs(qty - shown.first) < 1e-6, qPrintable(QStringLiteral("%1: closes at %2, the stock list shows %3").arg(where).arg(qty).arg(shown.first)));
            QVERIFY2(std::abs(total - shown.second) < 0.011,
                     qPrintable(QStringLiteral("%1: closes at %2, the stock list shows %3").arg(where).arg(total, 0, 'f', 2).arg(shown.second, 0, 'f', 2)));
            // a sale leaves at cost: what it took out is worth what the goods was held at
            if (row.value("sale_qty", 0.0) < 0)
                QVERIFY2(row.value("sale_total", 0.0) < 0, qPrintable(where));
        }
        // The loop above passes on an empty summary, so this asks for sales on more than 20 goods
        // before the result counts.
        QVERIFY(moved > 20);
    }
};

} // namespace world_sense_test

using world_sense_test::TestWorldMakesSense;
// The class sits in a namespace and the macro is given its bare name, hence the using line above.
// The .moc include below is needed because a Q_OBJECT class is declared in a .cpp file.
KELVO_TEST_CLASS(TestWorldMakesSense);
#include "tst_world_sense.moc"
