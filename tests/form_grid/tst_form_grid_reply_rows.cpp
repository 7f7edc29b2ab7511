#include "form_grid_fixture.h"
#include "reply_rows_cases.h"
#include "support/test_registry.h"

#include <QDate>
#include <algorithm>
#include <atomic>
#include <thread>

using namespace formgrid;

namespace reply_rows {

// A list the controller lets go off the GUI thread (a reload's old rows too).
constexpr int kRecordsOffThreadAtLeast = 16384;

// Text, figures, a day and an untyped column, behind the row number.
FormGridColumns mixedColumns() {
    auto list = std::make_shared<QList<MosraColumnPtr>>();
    list->append(MosraColumn::make({.title = "序号", .field = kFormGridRowNumberField, .type = MosraColumnType::integer()}));
    list->append(MosraColumn::make({.title = "编号", .field = "code"}));
    list->append(MosraColumn::make({.title = "名称", .field = "name"}));
    list->append(MosraColumn::make({.title = "单价", .field = "price", .type = MosraColumnType::decimal({.decimalPoint = 2})}));
    list->append(MosraColumn::make({.title = "数量", .field = "qty", .type = MosraColumnType::integer()}));
    list->append(MosraColumn::make({.title = "日期", .field = "day", .type = MosraColumnType::date()}));
    list->append(MosraColumn::make({.title = "其他", .field = "extra", .type = MosraColumnType::dynamic()}));
    list->append(MosraColumn::make({.title = "仓库", .field = "仓库"}));
    return list;
}

// The rows of both roads agree cell by cell: the same fields, the same value
// of the same type, the same text on screen.
void compareRows(const QList<MosraRowPtr> &fast, const QList<MosraRowPtr> &records, const QList<MosraColumnPtr> &columns) {
    QCOMPARE(fast.size(), records.size());
    for (qsizetype r = 0; r < fast.size(); ++r) {
        const MosraRow &a = *fast[r], &b = *records[r];
        QCOMPARE(a.cellCount(), b.cellCount());
        QCOMPARE(a.sortIdx, b.sortIdx);
        for (int c = 0; c < a.cellCount(); ++c) {
            QCOMPARE(a.fieldAt(c), b.fieldAt(c));
            const QVariant &x = a.cellAt(c).value(), &y = b.cellAt(c).value();
            if (x.metaType() != y.metaType() || x != y)
                QFAIL(qPrintable(QStringLiteral("row %1, %2: %3 against %4")
                                     .arg(r)
                                     .arg(a.fieldAt(c), x.toString() + '/' + x.metaType().name(),
                                          y.toString() + '/' + y.metaType().name())));
        }
        for (const MosraColumnPtr &column : columns)
            QCOMPARE(column->formattedValueForDisplay(fast[r]->cell(column->field)),
                     column->formattedValueForDisplay(records[r]->cell(column->field)));
    }
}

// The reply's list as an untyped map's loader hands it over.
QList<FormRecord> recordsOf(const QByteArray &body) {
    QList<FormRecord> out;
    const Json reply = Json::parse(body.constData(), body.constData() + body.size());
    if (const auto it = reply.find("data"); it != reply.end() && it->is_array())
        for (const Json &item : *it)
            out.append(item);
    return out;
}

ReplyList replyOf(const QByteArray &body) {
    return BaseEntity<ReplyList>::generateOBJ(DecodedReply::decodeForRecords(body)).value_or(ReplyList());
}

// The same reply cut into parts of about `sliceBytes` (1: an item each), as a
// long one is.
ReplyList replyInSlices(const QByteArray &body, qsizetype sliceBytes) {
    DecodedReply::setListSliceBytesForTest(sliceBytes);
    const auto restore = qScopeGuard([] { DecodedReply::setListSliceBytesForTest(std::nullopt); });
    return BaseEntity<ReplyList>::generateOBJ(DecodedReply::decodeForList(body)).value_or(ReplyList());
}

// A grid loading replies as a form grid does, each load decoding the reply
// anew (in parts of `sliceBytes` when set), long lists' rows made unread.
struct UnreadGrid {
    FormGridColumns columns;
    std::unique_ptr<MosraGrid> grid;
    FormGridController controller;
    UnreadGrid(FormGridColumns cols, QByteArray body, qsizetype sliceBytes = 0) : columns(std::move(cols)) {
        grid = std::make_unique<MosraGrid>(MosraGridArgs{.columns = *columns});
        const auto fetch = [body = std::move(body), sliceBytes] {
            return sliceBytes ? replyInSlices(body, sliceBytes) : replyOf(body);
        };
        controller.init({.columns = columns,
                          .loadReply = [fetch](int, int) -> QCoro::Task<ReplyList> {
                              ReplyList out = fetch();
                              co_return out;
                          },
                          .pageSize = 0,
                          .stateManager = grid->stateManager()});
    }
    // the loader answers at once: the load has ended when this returns
    bool load() { return controller.buildGridData(true).isReady(); }
    const QList<MosraRowPtr> &rows() const { return grid->stateManager()->refRows().originalRef(); }
    qsizetype unread() const {
        return std::count_if(rows().begin(), rows().end(), [](const MosraRowPtr &r) { return r->isUnread(); });
    }
};

// `count` goods: codes in order, names that repeat, prices with a place more
// than the grid shows, quantities and days.
QByteArray goodsReply(int count) {
    Json data = Json::array();
    for (int i = 0; i < count; ++i)
        data.push_back({{"code", QStringLiteral("G%1").arg(i, 5, 10, QChar('0')).toStdString()},
                        {"name", QStringLiteral("商品%1").arg(i % 7).toStdString()},
                        {"price", (i * 37 % 1000) / 8.0},
                        {"qty", i % 13 - 4},
                        {"day", QDate(2026, 1, 1).addDays(i % 400).toString("yyyy-MM-dd").toStdString()}});
    const std::string text = Json{{"code", 0}, {"msg", "成功"}, {"data", std::move(data)}}.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

// The cells of two rows agree, the marks of their sort values too.
void compareCells(const MosraRow &a, const MosraRow &b) {
    QCOMPARE(a.cellCount(), b.cellCount());
    for (int c = 0; c < a.cellCount(); ++c) {
        const MosraCell &x = a.cellAt(c), &y = b.cellAt(c);
        QCOMPARE(x.value().metaType(), y.value().metaType());
        QCOMPARE(x.value(), y.value());
        QCOMPARE(x.hasSortValue(), y.hasSortValue());
        QCOMPARE(x.sortsByCompareValue(), y.sortsByCompareValue());
    }
}

} // namespace reply_rows

class TestFormGridReplyRows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { gridtest::useDecimals(2, 2, 2, false); }

    // Rows made straight from the parsed reply are the rows its records give.
    // Also when the reply is cut into parts at its items, as a long one is.
    void replyRowsAreTheRecordsRows_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("parsed"); // read where the parsed reply holds it
        QTest::addColumn<qsizetype>("sliceBytes"); // 0: parsed whole
        for (const qsizetype sliceBytes : {0, 1, 40})
            for (const reply_rows::Case &c : reply_rows::cases())
                QTest::addRow("%s, %s", c.name, sliceBytes == 0 ? "whole" : sliceBytes == 1 ? "an item a slice" : "slices of 40 bytes")
                    << c.body << c.count << c.parsed << sliceBytes;
    }
    void replyRowsAreTheRecordsRows() {
        using namespace reply_rows;
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(bool, parsed);
        QFETCH(qsizetype, sliceBytes);
        const ReplyList list = sliceBytes ? replyInSlices(body, sliceBytes) : replyOf(body);
        QCOMPARE(list.size(), qsizetype(count));
        if (count > 0)
            QCOMPARE(list.isParsed(), parsed);
        const QList<FormRecord> records = recordsOf(body);
        QCOMPARE(records.size(), qsizetype(count));
        const FormGridColumns columns = mixedColumns();
        FormGridController controller;
        controller.init({.columns = columns, .pageSize = 0});
        const QList<MosraRowPtr> fast = MosraGridStateManager::initializeRows(*columns, controller.buildRows(list));
        const QList<MosraRowPtr> slow = MosraGridStateManager::initializeRows(*columns, controller.buildRows(records));
        compareRows(fast, slow, *columns);
        // and as records again
        const QList<FormRecord> trees = list.toTrees();
        QCOMPARE(trees.size(), records.size());
        for (qsizetype i = 0; i < trees.size(); ++i)
            QCOMPARE(QString::fromStdString(trees[i].dump()), QString::fromStdString(records[i].dump()));
    }

    // A long list's rows wait to be read before their cells are made; read,
    // they are the rows made at once: the same values and types, the same
    // text on screen, the same sort values. Whole or in parts, parsed or as
    // trees.
    void unreadRowsReadAsMade_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<qsizetype>("sliceBytes");
        for (const qsizetype sliceBytes : {0, 40})
            for (const reply_rows::Case &c : reply_rows::cases())
                if (c.count > 0)
                    QTest::addRow("%s, %s", c.name, sliceBytes ? "in slices" : "whole") << c.body << c.count << sliceBytes;
    }
    void unreadRowsReadAsMade() {
        using namespace reply_rows;
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(qsizetype, sliceBytes);
        FormGridController::setRowsUnreadFromForTest(0);
        const auto restore = qScopeGuard([] { FormGridController::setRowsUnreadFromForTest(4096); });
        UnreadGrid g(mixedColumns(), body, sliceBytes);
        QVERIFY(g.load());
        QCOMPARE(g.rows().size(), qsizetype(count));
        QCOMPARE(g.unread(), qsizetype(count));
        // the rows made at once, for the same columns (the record's own ones added by the load)
        FormGridController made;
        made.init({.columns = g.columns, .pageSize = 0});
        const QList<MosraRowPtr> expected = MosraGridStateManager::initializeRows(*g.columns, made.buildRows(replyOf(body)));
        for (qsizetype r = 0; r < count; ++r) {
            compareCells(*g.rows()[r], *expected[r]);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("row %1").arg(r)));
            for (const MosraColumnPtr &column : *g.columns)
                QCOMPARE(column->formattedValueForDisplay(g.rows()[r]->cell(column->field)),
                         column->formattedValueForDisplay(expected[r]->cell(column->field)));
        }
        QCOMPARE(g.unread(), 0);
    }

    // Threads reading the same unread rows at once each see them whole and
    // alike (a row's cells are made once, the others wait for them).
    void unreadRowsReadOnManyThreads() {
        using namespace reply_rows;
        constexpr int kRows = 6000;
        UnreadGrid g(mixedColumns(), goodsReply(kRows));
        QVERIFY(g.load());
        QCOMPARE(g.unread(), qsizetype(kRows));
        const QList<MosraRowPtr> rows = g.rows();
        constexpr int kThreads = 6;
        std::vector<QStringList> seen(kThreads);
        std::vector<std::thread> readers;
        std::atomic<int> ready{0};
        for (int t = 0; t < kThreads; ++t)
            readers.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                }
                QStringList &out = seen[size_t(t)];
                out.resize(kRows);
                // half the threads from the end, each from its own place
                for (int k = 0; k < kRows; ++k) {
                    const int i = t % 2 ? (kRows - 1 - (k + t * 997) % kRows) : (k + t * 997) % kRows;
                    QString line;
                    for (int c = 0; c < rows[i]->cellCount(); ++c)
                        line += rows[i]->cellAt(c).value().toString() + '|';
                    out[i] = line;
                }
            });
        for (std::thread &t : readers)
            t.join();
        for (int t = 1; t < kThreads; ++t)
            QCOMPARE(seen[size_t(t)], seen[0]);
        QCOMPARE(g.unread(), 0);
        QVERIFY(seen[0][17].startsWith(QStringLiteral("18|G00017|商品3|")));
    }

    // Over unread rows the grid sorts, filters and sums every row as over
    // rows made at once; a grid that sums a column makes its rows read.
    void gridOverUnreadRows() {
        using namespace reply_rows;
        constexpr int kRows = 5000;
        UnreadGrid g(mixedColumns(), goodsReply(kRows));
        FormGridController::setRowsUnreadFromForTest(100);
        const auto restore = qScopeGuard([] { FormGridController::setRowsUnreadFromForTest(4096); });
        QVERIFY(g.load());
        QCOMPARE(g.unread(), qsizetype(kRows));
        MosraGridStateManager &sm = *g.grid->stateManager();
        const auto column = [&](const QString &field) {
            for (const MosraColumnPtr &c : *g.columns)
                if (c->field == field)
                    return c;
            return MosraColumnPtr();
        };
        // sorted by price, highest first: every price as rounded for the grid
        sm.toggleSortColumn(column("price"));
        sm.toggleSortColumn(column("price"));
        QList<double> prices;
        for (const MosraRowPtr &r : sm.refRows().toList())
            prices.append(r->cell("price")->value().toDouble());
        QCOMPARE(prices.size(), qsizetype(kRows));
        QVERIFY(std::is_sorted(prices.rbegin(), prices.rend()));
        QCOMPARE(prices.first(), 124.88); // 999 / 8 = 124.875, at two places
        sm.toggleSortColumn(column("price"));
        // a filter reads every row
        sm.setFilter([](const MosraRowPtr &r) { return r->cell("name")->value().toString() == QStringLiteral("商品3"); });
        QCOMPARE(sm.refRows().length(), (kRows + 3) / 7);
        sm.setFilter({});
        // a column summed: the next load makes its rows read, and the footer adds them all
        column("qty")->showTotal = true;
        QVERIFY(g.load());
        QCOMPARE(g.unread(), 0);
        double qty = 0;
        for (int i = 0; i < kRows; ++i)
            qty += i % 13 - 4;
        g.grid->resize(900, 500);
        g.grid->show();
        QTRY_COMPARE((g.grid->flushChanges(), g.grid->footerTotal(*column("qty"))), qty);
    }

    // A reload lets the old rows never read go at once, and with them the
    // reply they would have been read from; rows read go later, as before.
    void reloadLetsUnreadRowsGo() {
        using namespace reply_rows;
        UnreadGrid g(mixedColumns(), goodsReply(kRecordsOffThreadAtLeast));
        FormGridController::setRowsUnreadFromForTest(0);
        const auto restore = qScopeGuard([] { FormGridController::setRowsUnreadFromForTest(4096); });
        QVERIFY(g.load());
        const std::weak_ptr<MosraRow> unread = g.rows()[100];
        const std::weak_ptr<MosraRow> read = g.rows()[0];
        QCOMPARE(g.rows()[0]->cellAt(1).value().toString(), QStringLiteral("G00000"));
        QVERIFY(unread.lock()->isUnread());
        QVERIFY(g.load());
        QVERIFY(unread.expired());
        QVERIFY(!read.expired());
        QTRY_VERIFY(read.expired());
        QCOMPARE(g.rows().size(), qsizetype(kRecordsOffThreadAtLeast));
    }

    // A reply is cut only between items, and parsed whole when a cut fell
    // inside a text or a nesting (its part then fails), or the list is not
    // the reply's one "data".
    void replyCutAtItems_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("parts"); // 0: parsed whole
        for (const reply_rows::CutCase &c : reply_rows::cutCases())
            QTest::newRow(c.name) << c.body << c.parts;
    }
    void replyCutAtItems() {
        QFETCH(QByteArray, body);
        QFETCH(int, parts);
        DecodedReply::setListSliceBytesForTest(1);
        const auto restore = qScopeGuard([] { DecodedReply::setListSliceBytesForTest(std::nullopt); });
        const DecodedReply cut = DecodedReply::decodeForList(body);
        QCOMPARE(int(cut.listSlices.size()), parts);
        // and it reads as the whole reply does
        const DecodedReply whole = DecodedReply::decodeForRecords(body);
        QCOMPARE(cut.failure, whole.failure);
        QCOMPARE(cut.head.code, whole.head.code);
        QCOMPARE(cut.head.message, whole.head.message);
        const auto dump = [](const DecodedReply &d) {
            QStringList out;
            for (const FormRecord &r : BaseEntity<ReplyList>::generateOBJ(d).value_or(ReplyList()).toTrees())
                out.append(QString::fromStdString(r.dump()));
            return out;
        };
        QCOMPARE(dump(cut), dump(whole));
    }

    // Pages of one list that came each its own way are one list in order.
    void pagesAppendInOrder() {
        using namespace reply_rows;
        ReplyList list = replyOf(R"({"code":0,"data":[{"code":"A"},{"code":"B"}]})");
        list.append(replyOf(R"({"code":0,"data":[{"code":"C"}]})"));
        QVERIFY(list.isParsed());
        list.append(ReplyList());
        list.append(QList<FormRecord>{Json{{"code", "D"}}});
        QVERIFY(!list.isParsed());
        ReplyList fromEmpty;
        fromEmpty.append(replyOf(R"({"code":0,"data":[{"code":"E"}]})"));
        QVERIFY(fromEmpty.isParsed());
        list.append(std::move(fromEmpty));
        QStringList codes;
        for (const FormRecord &r : list.toTrees())
            codes.append(QString::fromStdString(r["code"].get<std::string>()));
        QCOMPARE(codes, (QStringList{"A", "B", "C", "D", "E"}));
    }

    // A form grid paging through the service's replies shows the rows, the
    // numbers and the hidden record columns that its records give, and a
    // row's record comes back whole; also when the replies decode off the
    // GUI thread.
    void formGridFromRepliesShowsTheRecordsRows_data() {
        QTest::addColumn<bool>("offThread");
        QTest::addColumn<bool>("inSlices"); // each reply cut as a long one is
        QTest::newRow("on the GUI thread") << false << false;
        QTest::newRow("off the GUI thread") << true << false;
        QTest::newRow("off the GUI thread, in slices") << true << true;
    }
    void formGridFromRepliesShowsTheRecordsRows() {
        QFETCH(bool, offThread);
        QFETCH(bool, inSlices);
        Sandbox s;
        DioUtils::setOffThreadBytesForTest(offThread ? std::optional<qsizetype>(0) : std::nullopt);
        DecodedReply::setListSliceBytesForTest(inSlices ? std::optional<qsizetype>(200) : std::nullopt);
        const auto restore = qScopeGuard([] {
            DioUtils::setOffThreadBytesForTest(std::nullopt);
            DecodedReply::setListSliceBytesForTest(std::nullopt);
        });
        // both forms stay open: the rows read their own columns
        std::vector<std::unique_ptr<Form>> forms;
        for (const bool fromReplies : {false, true}) {
            forms.push_back(std::make_unique<Form>(Spec{.classId = kTopsClass, .fromReplies = fromReplies}));
            Form &f = *forms.back();
            QVERIFY(f.waitRows(50));
            f.scrollToEnd();
            QVERIFY(f.waitRows(100));
            f.scrollToEnd();
            QVERIFY(f.waitRows(kTopsCount));
            QVERIFY(f.controller->isLastPage());
        }
        const auto fieldsOf = [](const Form &f) {
            QStringList out;
            for (const MosraColumnPtr &c : f.controller->columns())
                out.append(c->field + (c->sys ? "(sys)" : ""));
            return out;
        };
        const Form &records = *forms[0], &replies = *forms[1];
        QCOMPARE(fieldsOf(replies), fieldsOf(records));
        QVERIFY(fieldsOf(replies).contains(QStringLiteral("id(sys)")));
        const QList<MosraRowPtr> fast = replies.controller->rows(), slow = records.controller->rows();
        QCOMPARE(fast.size(), qsizetype(kTopsCount));
        reply_rows::compareRows(fast, slow, replies.controller->columns());
        for (qsizetype i = 0; i < fast.size(); ++i)
            QCOMPARE(QString::fromStdString(gridRowMap(*fast[i]).dump()), QString::fromStdString(gridRowMap(*slow[i]).dump()));
        QCOMPARE(text(fast.last(), "code"), s.codeAt(kTopsClass, kTopsCount - 1));
        while (!forms.empty())
            forms.pop_back();
    }
};

KELVO_TEST_CLASS(TestFormGridReplyRows);
#include "tst_form_grid_reply_rows.moc"
