/*
 * Signs in to a new sandbox before each test, asks it for tracked prices, and compares the replies
 * with the sandbox's own books or with fixed numbers. Some tests go through PriceTrackModel, which
 * also checks how its requests are written; others use the raw get and save helpers, which show
 * the refusal text or the bare JSON. Lines posted straight into the world, or edits saved over
 * HTTP, change what later calls answer, so the order of steps inside a test matters. trackOf turns
 * an entire index into text, so that one kept up to date can be compared with one newly built.
 */
#include "json/number_text.h"
#include "model/price_track_model.h"
#include "clock/clock.h"
#include "price_track_fixture.h"
#include "sandbox_price_track.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"

using namespace pricetrack;

namespace {


// Values pass through QVariant so that a call can mix numbers and text; each ends up as query
// text, so 40 is sent as "40".
QueryParams params(std::initializer_list<std::pair<const char *, QVariant>> items) {
    QueryParams q;
    for (const auto &[k, v] : items)
        q.set(QString::fromLatin1(k), v.toString());
    return q;
}

// Blocks until the coroutine has finished. The toast is turned off because the tests read a
// refusal from the returned failure.
Fetched<Json> get(const QString &path, QueryParams query) {
    FetchArgs args{.url = path, .getParam = std::move(query), .toastFailure = false};
    return QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
}

// Goods, partner and level travel in the query, while the body holds just the rows under
// "track_data".
Fetched<Json> save(QueryParams query, Json trackData) {
    FetchArgs args{.method = Method::POST,
                   .url = kDetail,
                   .postParam = Json{{"track_data", std::move(trackData)}},
                   .getParam = std::move(query),
                   .toastFailure = false};
    return QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
}

// Level 3 is the one the wholesaler's existing record carries, so a save with the default level
// edits that record's prices.
QueryParams shirtOfWholesaler(int level = 3) {
    return params({{"tp_id", kWholesaler}, {"tp_type", 1}, {"goods_id", kShirt}, {"level_id", level}});
}

// The offer base/price/track makes a new sale line of the partner: spec → "price@discount".
QHash<int, QString> offered(int tpId, int goodsId, int billType = 4) {
    // Partner level 3 and warehouse 1 are fixed, so two calls differ only in partner, goods and
    // bill type.
    const Fetched<Json> got =
        get(QStringLiteral("base/price/track"),
            params({{"bill_type_id", billType}, {"goods_id", goodsId}, {"tp_id", tpId}, {"tp_level_id", 3}, {"whse_id", 1}}));
    QHash<int, QString> out;
    // Without reply data the hash stays empty, and value(1) then gives an empty string, which
    // matches no "price@discount" text.
    if (const Json *rows = replyData(got))
        for (const Json &row : *rows)
            out.insert(row.value("specId", 0), kelvo::realQText(row.value("price", 0.0)) + u'@' +
                                                  kelvo::realQText(row.value("discount", 0.0)));
    return out;
}

// Everything the price tracking answers, as text, to set a followed index beside a fresh one.
QStringList trackOf(const SandboxWorld &w) {
    using Track = SandboxPriceTrack;
    const Track &t = w.priceTrack();
    QStringList out;
    // Writes one line for each record. A zero for goods or partner leaves that side unfiltered, as
    // the three calls below use it.
    const auto records = [&](const char *what, int goodsId, int tpId) {
        for (const Track::Record *r : t.records(goodsId, tpId)) {
            QString line = QStringLiteral("%1 %2/%3/%4 @%5:").arg(QLatin1String(what)).arg(r->goodsId).arg(r->tpId).arg(r->levelId).arg(r->time);
            for (const Track::SpecPrice &p : r->specs) {
                line += QStringLiteral(" %1=%2x%3=%4@%5").arg(p.specId).arg(kelvo::realQText(p.price), kelvo::realQText(p.discount), kelvo::realQText(p.finalPrice)).arg(p.time);
                // Asks the single-price lookup for the same goods, partner and spec, so the
                // comparison covers that path as well as the record list. "(none)" keeps a missing
                // answer visible.
                const auto offered = t.priceOf(r->goodsId, r->tpId, p.specId);
                line += offered ? QStringLiteral("(%1)").arg(kelvo::realQText(offered->finalPrice)) : QStringLiteral("(none)");
            }
            out << line;
        }
    };
    records("all", 0, 0);
    records("shirt", kShirt, 0);
    records("wholesaler", 0, kWholesaler);
    // Four sorts in two directions give eight lines, so a difference in the order of goods shows
    // up even when their prices agree.
    for (const auto sort : {Track::ListSort::none, Track::ListSort::updateTime, Track::ListSort::purPrice,
                            Track::ListSort::salePrice})
        for (const bool desc : {false, true}) {
            QStringList ids;
            // A missing price is written as empty text and a real zero as a number, so the two
            // can't be mistaken for each other.
            for (const Track::Latest *g : t.latest(sort, desc))
                ids << QStringLiteral("%1:%2:%3:%4")
                           .arg(g->goodsId)
                           .arg(g->purPrice ? kelvo::realQText(*g->purPrice) : QString())
                           .arg(g->salePrice ? kelvo::realQText(*g->salePrice) : QString())
                           .arg(g->time);
            out << QStringLiteral("latest %1 %2: ").arg(int(sort)).arg(desc) + ids.join(u' ');
        }
    QStringList lines;
    // The index answers with positions in the books' line list. Lines no longer alive are left
    // out, so both sides are compared on living lines only.
    for (const int i : t.linesOfGoods(kShirt))
        if (w.books().lines()[size_t(i)].alive)
            lines << QString::number(i);
    out << QStringLiteral("lines of the shirt: ") + lines.join(u' ');
    return out;
}

// Returns a pointer into the record, so the record must outlive it. The first row with the spec
// wins, null means there is none, and a record without "detail" throws.
const Json *specRow(const Json &record, int specId) {
    for (const Json &d : record.at("detail"))
        if (d.value("spec_id", 0) == specId)
            return &d;
    return nullptr;
}

} // namespace

// The price tracking calls answered over HTTP from the world's books and the
// edits over them.
class TestPriceTrackRoutes : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSandbox> sb_;
    // Usable only between init and cleanup, since the pointer is empty outside them.
    TestSandbox &sb() { return *sb_; }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so a line posted or
    // an edit saved by one case can't reach the next.
    void init() {
        sb_ = std::make_unique<TestSandbox>();
        nettest::signIn(*sb_);
    }
    void cleanup() { sb_.reset(); }

    // Each goods' prices are those of its latest posted purchase and sale
    // lines; every sort orders the whole list, and pages follow on.
    void listAgreesWithTheBooks_data() {
        // QFETCH finds these columns by name, and the values of each row must follow in the same
        // order and with the same types.
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("asc");
        QTest::newRow("newest first") << "update_time" << false;
        QTest::newRow("dearest purchase first") << "pur_price" << false;
        QTest::newRow("cheapest purchase first") << "pur_price" << true;
        QTest::newRow("dearest sale first") << "sale_price" << false;
    }
    void listAgreesWithTheBooks() {
        QFETCH(QString, key);
        QFETCH(bool, asc);
        // Two pages of 40 are joined below and checked as one list of 80, so the step from row 39
        // to row 40 proves that the second page follows on from the first.
        const QList<PriceTrackListData> first = QCoro::waitFor(PriceTrackModel::loadListData(1, 40, asc, key));
        const QList<PriceTrackListData> second = QCoro::waitFor(PriceTrackModel::loadListData(2, 40, asc, key));
        QCOMPARE(first.size(), 40);
        QCOMPARE(second.size(), 40);
        const auto sent = requestsOf(sb(), "GET", kList);
        // The direction is the parameter's name and the sort its value: "asc=pur_price" for the
        // cheapest first, "desc=pur_price" for the dearest.
        QCOMPARE(itemsOf(sent.first()),
                 (QStringList{"page=1", "page_size=40", (asc ? "asc=" : "desc=") + key}));
        const QList<PriceTrackListData> rows = first + second;
        QSet<int> ids;
        for (int i = 0; i < rows.size(); ++i) {
            const PriceTrackListData &row = rows[i];
            // An id seen twice would mean that the pages overlap or that a goods is listed once
            // per line.
            QVERIFY(row.goodsId && !ids.contains(*row.goodsId));
            ids.insert(*row.goodsId);
            // Bill type 1 gives the purchase side and 4 the sale side. One of the two may be
            // missing, but goods with neither must not be listed.
            const SandboxBooks::Line *pur = latestLine(sb(), *row.goodsId, 1);
            const SandboxBooks::Line *sale = latestLine(sb(), *row.goodsId, 4);
            QVERIFY(pur || sale);
            // Goods never bought must come without a purchase price; a 0 in its place fails here.
            QCOMPARE(row.purPrice, pur ? std::optional<double>(pur->price) : std::nullopt);
            QCOMPARE(row.salePrice, sale ? std::optional<double>(sale->price) : std::nullopt);
            QCOMPARE(QString::fromStdString(world(sb()).goods().find(*row.goodsId)->value("code", std::string())),
                     row.goodsCode.value_or(QString()));
            if (i == 0)
                continue;
            // Gives the number the current sort goes by. A missing price counts as 0, so such
            // goods belong at the end when descending and at the start when ascending.
            const auto value = [&](const PriceTrackListData &r) {
                if (key == "pur_price")
                    return r.purPrice.value_or(0);
                if (key == "sale_price")
                    return r.salePrice.value_or(0);
                const SandboxBooks::Line *p = latestLine(sb(), *r.goodsId, 1), *s = latestLine(sb(), *r.goodsId, 4);
                // The later of the two sides decides. With a purchase at time 500 and no sale the
                // value is max(500, 0) = 500.
                return double(std::max(p ? p->time : 0, s ? s->time : 0));
            };
            // Equal neighbours are accepted in both directions, so the order among ties is left
            // open.
            if (asc)
                QVERIFY(value(rows[i - 1]) <= value(row));
            else
                QVERIFY2(value(rows[i - 1]) >= value(row), qPrintable(QString::number(i)));
        }
    }

    // A sale posted at a new price moves the goods' sale price and the goods to the top.
    void aPostedSaleMovesTheGoodsUp() {
        // Takes the goods at index 40 of the world's list, with its default spec, so no id has to
        // be written into the test.
        const int goodsId = world(sb()).goods().all()[40].value("id", 0);
        const int spec = world(sb()).goods().find(goodsId)->value("default_spec_id", 0);
        // The price has to be above every other sale price in the books, because the last check
        // expects it to head the sale_price sort.
        QVERIFY(postLine(world(sb()), 4, 3, goodsId, spec, 99321.5));
        const QList<PriceTrackListData> rows = QCoro::waitFor(PriceTrackModel::loadListData(1, 40, false, "update_time"));
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().goodsId, std::optional<int>(goodsId));
        QCOMPARE(rows.first().salePrice, std::optional<double>(99321.5));
        // A page size of 1 returns just the dearest goods.
        const QList<PriceTrackListData> bySale = QCoro::waitFor(PriceTrackModel::loadListData(1, 1, false, "sale_price"));
        QCOMPARE(bySale.first().salePrice, std::optional<double>(99321.5));
    }

    void listRefusesAnUnknownSort() {
        // Uses the raw call because the refusal text is what gets checked. Page and page size are
        // valid, so "desc" is the only thing left to refuse.
        const Fetched<Json> got = get(kList, params({{"page", 1}, {"page_size", 40}, {"desc", "name"}}));
        QVERIFY(got.failure);
        QCOMPARE(got.failure->msg, std::optional<QString>("参数 desc 无效"));
    }

    // The detail of a partner's goods: the latest line of each spec on the
    // partner's side, and the hand-written edit over it.
    void detailFollowsTheLatestLines() {
        TpData tp;
        tp.id = kWholesaler;
        tp.type = 1;
        // A goods and a partner together give a single record, whose detail holds one row per
        // spec.
        const QList<PriceTrackDetailData> mine = QCoro::waitFor(PriceTrackModel::loadDetailData(kShirt, 1, 40, tp));
        // Takes the latest request to the detail path. The partner's id and type come before the
        // goods id, and the comparison covers that order too.
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()),
                 (QStringList{"page=1", "page_size=40", "tp_id=2", "tp_type=1", "goods_id=2051"}));
        QCOMPARE(mine.size(), 1);
        const PriceTrackDetailData &r = mine.first();
        QCOMPARE(r.levelId, std::optional<int>(3));
        QCOMPARE(r.levelName, std::optional<QString>("批发价"));
        QCOMPARE(r.tpName, std::optional<QString>("杭州四季青服饰批发部"));
        QVERIFY(!r.detail.isEmpty());
        for (const PriceTrackDetailDataDetail &d : r.detail) {
            if (d.specId == 1) { // the hand-written edit
                // The edit's final price is price times discount: 62.0 × 0.95 = 58.9. The row is
                // then skipped, because the check below looks for a price taken from a bill line.
                QCOMPARE(d.price, std::optional<double>(62.0));
                QCOMPARE(d.discount, std::optional<double>(0.95));
                QCOMPARE(d.finalPrice, std::optional<double>(58.9));
                continue;
            }
            // The other specs must show the newest sale line of this partner for exactly that
            // spec, not the newest line of the goods as a whole.
            const SandboxBooks::Line *l = latestLine(sb(), kShirt, 4, kWholesaler, *d.specId);
            QVERIFY(l);
            QCOMPARE(d.price, std::optional<double>(l->price));
        }
        // a supplier's type with a customer's id finds nothing
        tp.type = 0;
        QVERIFY(QCoro::waitFor(PriceTrackModel::loadDetailData(kShirt, 1, 40, tp)).isEmpty());

        // every partner of the goods, newest first, a page at a time
        const QList<PriceTrackDetailData> all = QCoro::waitFor(PriceTrackModel::loadDetailData(kShirt, 1, 500, {}));
        // At least two records are needed, both for the order check and for all[1] further down.
        QVERIFY(all.size() > 1);
        for (int i = 1; i < all.size(); ++i) {
            QCOMPARE(all[i].goodsId, std::optional<int>(kShirt));
            // The times are compared as text, which matches their order in time because they start
            // with a year-first date. A record without a time counts as empty and so must come
            // last.
            QVERIFY(all[i - 1].updateTime.value_or(QString()) >= all[i].updateTime.value_or(QString()));
        }
        // With one record per page, page 2 must hold what stands at index 1 of the full list.
        const QList<PriceTrackDetailData> page2 = QCoro::waitFor(PriceTrackModel::loadDetailData(kShirt, 2, 1, {}));
        QCOMPARE(page2.size(), 1);
        QCOMPARE(page2.first().tpId, all[1].tpId);
    }

    // A saved edit is what the detail shows and what the next bill line is offered.
    void aSavedEditIsOfferedToTheNextLine() {
        // Both rows keep final price equal to price times discount: 12.5 × 0.8 = 10 and 700 × 1 =
        // 700.
        const Fetched<Json> saved =
            save(shirtOfWholesaler(), Json::array({{{"spec_id", 1}, {"price", 12.5}, {"discount", 0.8}, {"final_price", 10.0}},
                                                   {{"spec_id", 2}, {"price", 700}, {"discount", 1}, {"final_price", 700}}}));
        QVERIFY(saved.answered);
        // Asks without tp_type: the partner's id and the goods are enough to find the one record.
        const Fetched<Json> detail = get(kDetail, params({{"page", 1}, {"page_size", 40}, {"tp_id", kWholesaler}, {"goods_id", kShirt}}));
        const Json *records = replyData(detail);
        QVERIFY(records && records->size() == 1);
        const Json &record = records->at(0);
        QCOMPARE(specRow(record, 1)->value("final_price", 0.0), 10.0);
        QCOMPARE(specRow(record, 2)->value("price", 0.0), 700.0);
        // Only the first ten characters, the date, are compared, since the time of day can't be
        // known beforehand.
        QCOMPARE(QString::fromStdString(record.value("update_time", std::string())).left(10),
                 Clock::today().toString(Qt::ISODate));
        QCOMPARE(offered(kWholesaler, kShirt).value(1), QString("12.5@0.8"));
        QCOMPARE(offered(kWholesaler, kShirt, 5).value(1), QString("12.5@0.8")); // a sale return too
        QCOMPARE(offered(kWholesaler, kShirt, 7).value(1), QString("60.0@1.0"));     // not off trade bills

        // a sale posted after the edit is newer: it is tracked from then on
        QVERIFY(postLine(world(sb()), 4, kWholesaler, kShirt, 1, 66, 0.9));
        QCOMPARE(offered(kWholesaler, kShirt).value(1), QString("66.0@0.9"));
        QCOMPARE(offered(kWholesaler, kShirt).value(2), QString("700.0@1.0"));
    }

    // A refused save says why and changes nothing.
    void refusedSaves_data() {
        // The ids are columns of text, not numbers, so that a row can also send an empty level.
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("tp");
        QTest::addColumn<QString>("tpType");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("row"); // JSON of the one track_data row
        QTest::addColumn<QString>("reason");
        // A valid row. In the cases that use it, the refusal can come only from the goods,
        // partner, type or level in the query.
        const QString good = R"({"spec_id":1,"price":12.5,"discount":0.8,"final_price":10.0})";
        QTest::newRow("unknown goods") << "999999" << "2" << "1" << "3" << good << "货品不存在";
        QTest::newRow("unknown partner") << "2051" << "9999" << "1" << "3" << good << "往来单位不存在";
        // Partner 2 exists as type 1. Asked for as type 0 it is refused with the same words as an
        // unknown id.
        QTest::newRow("partner of another type") << "2051" << "2" << "0" << "3" << good << "往来单位不存在";
        QTest::newRow("unknown level") << "2051" << "2" << "1" << "77" << good << "报价类型不存在";
        QTest::newRow("no level") << "2051" << "2" << "1" << "" << good << "参数 level_id 无效";
        QTest::newRow("a spec of another goods") << "2051" << "2" << "1" << "3"
                                                 << R"({"spec_id":41,"price":1,"discount":1,"final_price":1})"
                                                 << "规格 41 不属于该货品";
        QTest::newRow("negative price") << "2051" << "2" << "1" << "3"
                                        << R"({"spec_id":1,"price":-1,"discount":1,"final_price":0})"
                                        << "价格不能为负数";
        QTest::newRow("negative discount") << "2051" << "2" << "1" << "3"
                                           << R"({"spec_id":1,"price":1,"discount":-0.5,"final_price":0})"
                                           << "折扣不能为负数";
        // Text where a number belongs is refused with the same reason as a negative price.
        QTest::newRow("a price that is no number") << "2051" << "2" << "1" << "3"
                                                   << R"({"spec_id":1,"price":"abc","discount":1,"final_price":0})"
                                                   << "价格不能为负数";
    }
    void refusedSaves() {
        QFETCH(QString, goods);
        QFETCH(QString, tp);
        QFETCH(QString, tpType);
        QFETCH(QString, level);
        QFETCH(QString, row);
        QFETCH(QString, reason);
        QueryParams q;
        q.set("tp_id", tp);
        q.set("tp_type", tpType);
        q.set("goods_id", goods);
        q.set("level_id", level);
        // a good row first: nothing of a refused save enters
        const Json rows = Json::array({{{"spec_id", 2}, {"price", 1.0}, {"discount", 1.0}, {"final_price", 1.0}},
                                       Json::parse(row.toStdString())});
        const Fetched<Json> got = save(std::move(q), rows);
        QVERIFY(got.failure);
        QCOMPARE(got.failure->msg.value_or(QString()), reason);
        QCOMPARE(offered(kWholesaler, kShirt).value(1), QString("62.0@0.95"));
        QVERIFY(offered(kWholesaler, kShirt).value(2) != QString("1.0@1.0"));
    }

    // After posts, a take-back, an edit and a partner's new level, the index
    // that followed the books answers as one built afresh from them.
    void theIndexFollowsTheBooks() {
        SandboxWorld &w = world(sb());
        // Asking once makes the index exist before the first change. Built only later, it would
        // already contain the changes and prove nothing about following them.
        QVERIFY(!trackOf(w).isEmpty()); // built before the changes
        const int other = w.goods().all()[40].value("id", 0);
        const int otherSpec = w.goods().find(other)->value("default_spec_id", 0);
        // Dated yesterday, this sale is the one to fall back on once the newer sale is taken back.
        QVERIFY(postLine(w, 4, kWholesaler, kShirt, 1, 55.5, 1.0, Clock::today().addDays(-1)));
        // Copies the world and lets the copy build its own index, then compares the two texts.
        // QVERIFY2 returns from the lambda only, so after a mismatch the test is marked failed but
        // the later steps still run.
        const auto same = [&w](const char *step) {
            const QStringList followed = trackOf(w);
            const SandboxWorld fresh(w);
            const QStringList built = trackOf(fresh);
            QVERIFY2(followed == built, step);
        };

        QVERIFY(postLine(w, 4, kWholesaler, kShirt, 1, 77.7, 0.9));
        // The line just posted is the last in the books, so its bill id has to be read before
        // anything else is posted.
        const int sale = w.books().lines().back().billId;
        same("a sale");
        QVERIFY(postLine(w, 1, 301, other, otherSpec, 12.34));
        same("a purchase");
        // Success is an answer holding empty text. The "x" stands in when there is no answer at
        // all, so that this fails too.
        QVERIFY(w.bills().rollback(sale).value_or("x").isEmpty());
        same("the sale taken back");
        // 500 rows on one page, so the shirt is found wherever the sort puts it.
        const QList<PriceTrackListData> rows = QCoro::waitFor(PriceTrackModel::loadListData(1, 500, false, "update_time"));
        const auto shirt = std::find_if(rows.begin(), rows.end(), [](const PriceTrackListData &r) { return r.goodsId == kShirt; });
        QVERIFY(shirt != rows.end());
        // With the 77.7 sale gone, the list must return to yesterday's 55.5.
        QCOMPARE(shirt->salePrice, std::optional<double>(55.5));
        QVERIFY(save(shirtOfWholesaler(), Json::array({{{"spec_id", 2}, {"price", 650}, {"discount", 1}, {"final_price", 650}}})).answered);
        same("an edit");
        (*w.partners().partner(kWholesaler))["level_id"] = 2;
        // The sale goes to partner 3, not to the wholesaler, so the wholesaler's new level has to
        // reach the index without a new line of its own.
        QVERIFY(postLine(w, 4, 3, other, otherSpec, 20));
        same("the wholesaler at another level");
    }

    // The partner's posted bills of the goods, newest first, with the line's price.
    void billsOfThePartner() {
        // Two bills are posted, one dated three days back and one today, so the history has an
        // order to check and a second entry left after the rollback.
        QVERIFY(postLine(world(sb()), 4, kWholesaler, kShirt, 2, 1100, 1.0, Clock::today().addDays(-3)));
        QVERIFY(postLine(world(sb()), 4, kWholesaler, kShirt, 1, 61, 0.9));
        const Fetched<Json> got =
            get(kBill, params({{"goods_id", kShirt}, {"tp_id", kWholesaler}, {"desc", "id"}, {"status", 1}}));
        const Json *list = replyData(got);
        QVERIFY(list);
        // Keyed by bill id. QMap keeps its keys ascending, so reversing them below gives the
        // newest-first order that "desc=id" asks for.
        QMap<int, const SandboxBooks::Line *> expected;
        // Only the first matching line of a bill is kept, so a bill with the shirt on two lines is
        // expected at the price of the first. The stored pointers lead into the books and are used
        // only before the rollback changes them.
        for (const SandboxBooks::Line &l : world(sb()).books().lines())
            if (l.alive && l.goodsId == kShirt && l.tpId == kWholesaler && l.status == 1 && !expected.contains(l.billId))
                expected.insert(l.billId, &l);
        QVERIFY(expected.size() > 1);
        QList<int> ids;
        for (const Json &b : *list)
            ids << b.value("id", 0);
        QList<int> want = expected.keys();
        std::reverse(want.begin(), want.end());
        QCOMPARE(ids, want);
        const Json &newest = list->at(0);
        // The second bill posted above, 61 at 0.9, has to be at the head.
        QCOMPARE(newest.value("price", 0.0), 61.0);
        QCOMPARE(newest.value("discount", 0.0), 0.9);
        QCOMPARE(newest.value("type_id", 0), 4);
        QVERIFY(!newest.value("code", std::string()).empty());
        for (const Json &b : *list)
            QCOMPARE(b.value("price", 0.0), expected.value(b.value("id", 0))->price);
        // a bill taken back to draft leaves the history
        const int newestId = newest.value("id", 0);
        QVERIFY(world(sb()).bills().rollback(newestId).value_or("x").isEmpty());
        const Fetched<Json> after =
            get(kBill, params({{"goods_id", kShirt}, {"tp_id", kWholesaler}, {"desc", "id"}, {"status", 1}}));
        // The bill that stood second now leads. Only ids copied before the rollback are used here.
        QCOMPARE(replyData(after)->at(0).value("id", 0), want.at(1));
    }
};

KELVO_TEST_CLASS(TestPriceTrackRoutes);
#include "tst_price_track_routes.moc"
