/*
 * Reads the goods list route through the books_http helpers and holds the replies against the
 * goods in the server's own SandboxWorld. The order test sends one query in large and in small
 * pages through allPages, compares the two readings, then checks count and order. The other tests
 * read the creation times straight from the world, or put in and delete one goods to see the first
 * page follow. Tests that send requests must call signIn on their fresh TestSandbox first.
 */
#include "books_http.h"
#include "clock/clock.h"
#include "support/test_registry.h"

#include <QTest>

namespace goods_list_pages_test {

using namespace books_http;

// A missing key and a value that is no string both give a null QString, so callers can search or
// compare without a check of their own.
QString textAt(const Json &row, const std::string &key) {
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Every page of a goods list query, in turn, until a short one.
QList<Json> allPages(const QueryParams &query, int pageSize, QString &failure) {
    QList<Json> rows;
    // Pages count from 1. The upper bound turns a server that never sends a short page into a
    // failure text instead of an endless loop.
    for (int page = 1; page < 10000; ++page) {
        QueryParams q = query;
        q.set(QStringLiteral("page"), page);
        q.set(QStringLiteral("page_size"), pageSize);
        const Reply r = get(QStringLiteral("base/goods/list"), q);
        // The rows read so far are returned even here; only failure tells the caller that the list
        // is incomplete.
        if (!r.ok) {
            failure = r.msg;
            return rows;
        }
        for (const Json &row : r.data)
            rows.append(row);
        // A full page may not be the last, so one more is asked for: 14 rows in pages of 7 take
        // three requests, the third one empty.
        if (int(r.data.size()) < pageSize)
            return rows;
    }
    failure = QStringLiteral("no short page");
    return rows;
}

// The goods list of the catalogue, page by page: every order and filter gives
// each goods once, in the asked order (ties newest first), whatever the page size.
class TestGoodsListPages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pagesFollowTheOrder_data() {
        QTest::addColumn<QString>("sort"); // "asc" or "desc"
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("search");
        QTest::newRow("newest first") << "desc" << "create_time" << "";
        QTest::newRow("oldest first") << "asc" << "create_time" << "";
        QTest::newRow("by name") << "asc" << "name" << "";
        QTest::newRow("by code, backwards") << "desc" << "code" << "";
        QTest::newRow("by price") << "asc" << "def_price" << "";
        QTest::newRow("most stock first") << "desc" << "stock_qty" << "";
        QTest::newRow("searched, by price") << "desc" << "def_price" << "衫";
    }
    void pagesFollowTheOrder() {
        QFETCH(QString, sort);
        QFETCH(QString, field);
        QFETCH(QString, search);
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        const SandboxWorld &w = SandboxWorld::of(sb.server());
        // The direction is the key and the field its value, as in asc=name.
        QueryParams query{{sort, field}};
        if (!search.isEmpty())
            query.set(QStringLiteral("q"), search);

        QString failure;
        // Pages of 7 cut the list in many more places than pages of 500, and a goods lost or
        // repeated at a cut would shift the ids after it.
        const QList<Json> whole = allPages(query, 500, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        const QList<Json> paged = allPages(query, 7, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(paged.size(), whole.size());
        for (qsizetype i = 0; i < whole.size(); ++i)
            QCOMPARE(paged[i].value("id", 0), whole[i].value("id", 0));

        // Counted from the world and not from the replies, so goods missing from both readings are
        // noticed too.
        qsizetype expected = 0;
        for (const Json &g : w.goods().all())
            expected += search.isEmpty() || textAt(g, "name").contains(search, Qt::CaseInsensitive)
                        || textAt(g, "code").contains(search, Qt::CaseInsensitive) || textAt(g, "barcode").contains(search);
        QVERIFY(expected > 7); // more than one small page
        QCOMPARE(whole.size(), expected);

        const bool ascending = sort == QLatin1String("asc");
        const std::string key = field.toStdString();
        for (qsizetype i = 1; i < whole.size(); ++i) {
            const Json &a = whole[i - 1], &b = whole[i];
            // Negative when a sorts before b, 0 on a tie. Prices 30 then 20 give 1, which a
            // descending query turns into -1 and so accepts.
            int c = 0;
            if (a[key].is_number())
                c = a[key].get<double>() < b[key].get<double>() ? -1 : a[key].get<double>() > b[key].get<double>();
            else
                c = textAt(a, key).compare(textAt(b, key));
            if (!ascending)
                c = -c;
            // On a tie the larger id comes first in both directions, so the id comparison is not
            // turned round with c. Equal ids fail, which catches a goods given twice in a row.
            QVERIFY2(c < 0 || (c == 0 && a.value("id", 0) > b.value("id", 0)),
                     qPrintable(QStringLiteral("rows %1 and %2 out of order").arg(i - 1).arg(i)));
        }
    }

    // Every generated goods was keyed in before the year's bills, older goods
    // first, as "yyyy-MM-dd HH:mm:ss"; a hand-written one keeps its own.
    void generatedGoodsHaveTheirCreationTime() {
        TestSandbox sb;
        const SandboxWorld &w = SandboxWorld::of(sb.server());
        const QDate firstDay = w.today.addDays(-364);
        QDateTime last;
        int generated = 0;
        // The check against last needs the ids in rising order; at is the place of the goods in
        // all().
        for (const auto &[id, at] : w.goods().byId()) {
            const Json &g = w.goods().all()[at];
            const QString text = textAt(g, "create_time");
            if (id == 1001)
                QCOMPARE(text, QStringLiteral("2023-04-12 09:35:20"));
            if (id < 10001)
                continue;
            const QDateTime made = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            QVERIFY2(made.isValid(), qPrintable(QStringLiteral("goods %1: \"%2\"").arg(id).arg(text)));
            ++generated;
            QVERIFY2(made.date() < firstDay, qPrintable(text));
            QVERIFY2(!last.isValid() || last < made, qPrintable(text));
            last = made;
        }
        QVERIFY(generated > 100);
    }

    // The first page newest first follows the catalogue: a goods put in comes
    // first, and leaves the page once deleted.
    void newestFirstFollowsTheCatalogue() {
        TestSandbox sb;
        signIn(sb, QStringLiteral("13800138000"));
        SandboxWorld &w = SandboxWorld::of(sb.server());
        // No order is asked for, so this also fixes newest first as the default of the route.
        QueryParams query;
        query.set(QStringLiteral("page"), 1);
        query.set(QStringLiteral("page_size"), 5);
        const Reply before = get(QStringLiteral("base/goods/list"), query);
        QVERIFY2(before.ok, qPrintable(before.msg));
        QCOMPARE(int(before.data.size()), 5);

        // Copying an existing goods gives a complete record; only id, code and time have to
        // differ.
        Json fresh = *w.goods().find(before.data[0].value("id", 0));
        const int id = w.goods().newId();
        fresh["id"] = id;
        fresh["code"] = "NEW" + std::to_string(id);
        fresh["create_time"] = Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        w.goods().put(fresh);
        const Reply added = get(QStringLiteral("base/goods/list"), query);
        QVERIFY2(added.ok, qPrintable(added.msg));
        QCOMPARE(added.data[0].value("id", 0), id);
        // The new goods pushes the others down by one, and the former fifth leaves the page.
        for (int i = 1; i < 5; ++i)
            QCOMPARE(added.data[i].value("id", 0), before.data[i - 1].value("id", 0));

        const Reply gone = call(Method::DELETE, QStringLiteral("base/goods/list"), Json{{"id_list", Json::array({id})}});
        QVERIFY2(gone.ok, qPrintable(gone.msg));
        const Reply after = get(QStringLiteral("base/goods/list"), query);
        QVERIFY2(after.ok, qPrintable(after.msg));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(after.data[i].value("id", 0), before.data[i].value("id", 0));
    }
};

} // namespace goods_list_pages_test

using goods_list_pages_test::TestGoodsListPages;
KELVO_TEST_CLASS(TestGoodsListPages);
#include "tst_goods_list_pages.moc"
