#include "form_grid_fixture.h"
#include "reply_rows_cases.h"
#include "support/test_registry.h"

using namespace formgrid;

namespace reply_rows {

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
