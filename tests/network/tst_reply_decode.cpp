#include "bill_form/grid_entry_fixture.h"
#include "json/record_io.h"
#include "net_fixture.h"
#include "network/net_failures.h"
#include "pages/report/statement/statement_list_page.h"
#include "phone/phone_fixture.h"
#include "support/test_registry.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/list_sheet.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

// A list reply's row and envelope, as the typed road reads them.
struct DecodeRow {
    Opt<int> id;
    QString name;
    Opt<double> price;
    QList<QString> tags;
    KELVO_FIELDS(DecodeRow, (id, "id"), (name, "name"), (price, "price"), (tags, "tags"))
};
struct DecodeRows {
    QList<DecodeRow> data;
    Opt<QString> msg;
    Opt<int> retCode;
    KELVO_FIELDS(DecodeRows, (data, "data"), (msg, "msg"), (retCode, "retCode"))
};
KELVO_RECORD_IMPL(DecodeRow)
KELVO_RECORD_IMPL(DecodeRows)

namespace replydecode {

using Map = nlohmann::ordered_json;

// About 80 bytes a row: 20,000 rows pass the records' frame size, 5,000 the tree's.
Map rowsReply(int count, const std::string &tag) {
    Map rows = Map::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"id", i}, {"name", tag + std::to_string(i)}, {"price", 19.5 + i % 7}, {"tags", {"新品", "热卖"}}});
    return Map{{"retCode", 0}, {"msg", ""}, {"data", std::move(rows)}};
}

// "test/rows?n=…&tag=…" answers that many rows named after the tag.
void addRowsRoute(TestSandbox &sb) {
    sb.server().route(QStringLiteral("GET"), QStringLiteral("test/rows"), [](const SandboxRequest &r) {
        return SandboxReply::json(rowsReply(r.queryValue(QStringLiteral("n")).toInt(), r.queryValue(QStringLiteral("tag")).toStdString()));
    });
}

FetchArgs rowsCall(int count, const QString &tag) {
    QueryParams q;
    q.set(QStringLiteral("n"), count);
    q.set(QStringLiteral("tag"), tag);
    return FetchArgs{.url = QStringLiteral("test/rows"), .getParam = std::move(q)};
}

// The rows an untyped reply holds.
int treeRows(const Fetched<Map> &r) {
    const Map *data = replyData(r);
    return data && data->is_array() ? int(data->size()) : -1;
}

// Restores the decoding defaults whatever a test left.
struct DecodeScope {
    explicit DecodeScope(std::optional<qsizetype> offThreadBytes = std::nullopt) {
        DioUtils::setOffThreadBytesForTest(offThreadBytes);
    }
    ~DecodeScope() {
        DioUtils::holdDecodesForTest(false);
        QTest::qWaitFor([] { return DioUtils::pendingCalls() == 0; }, kelvo::test::kPatienceMs);
        DioUtils::setOffThreadBytesForTest(std::nullopt);
    }
};

// What a reply became, in one comparable text.
template <class T>
QString outcomeText(const Fetched<T> &r, quint64 failuresShown) {
    QString data = QStringLiteral("none");
    if (r.data) {
        if constexpr (std::is_same_v<T, Map>)
            data = QString::fromStdString(r.data->dump());
        else
            data = QString::fromStdString(r.data->toJson().dump());
    }
    return QStringLiteral("ok=%1 code=%2 failure=%3 %4 shown=%5 data=%6")
        .arg(r.ok())
        .arg(r.code)
        .arg(r.failure ? QString::number(r.failure->code.value_or(INT_MIN)) : QStringLiteral("-"))
        .arg(r.failureText())
        .arg(failuresShown)
        .arg(data);
}

} // namespace replydecode

using namespace replydecode;

// Replies too big to decode within a frame are decoded on the reply thread,
// over real HTTP: the GUI thread runs on meanwhile, and each call still gets
// what its own reply held, read exactly as on the GUI thread.
class TestOffThreadDecode : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bigRepliesDecodeOffTheGuiThread_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("offThread");
        QTest::newRow("20,000 rows into records") << 20000 << true << true;
        QTest::newRow("100 rows into records") << 100 << true << false;
        QTest::newRow("5,000 rows into a tree") << 5000 << false << true;
        QTest::newRow("100 rows into a tree") << 100 << false << false;
    }
    void bigRepliesDecodeOffTheGuiThread() {
        QFETCH(int, rows);
        QFETCH(bool, typed);
        QFETCH(bool, offThread);
        TestSandbox sb;
        signIn(sb);
        addRowsRoute(sb);
        DecodeScope scope; // the sizes of a frame
        DioUtils::holdDecodesForTest(true);
        // a timer of the GUI thread, to see it run while the reply is decoded
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(1);
        auto typedTask = typed ? DioUtils::instance().fetch<DecodeRows>(rowsCall(rows, "行")) : QCoro::Task<Fetched<DecodeRows>>();
        auto treeTask = typed ? QCoro::Task<Fetched<Map>>() : DioUtils::instance().fetch<Map>(rowsCall(rows, "行"));
        const auto ready = [&] { return typed ? typedTask.isReady() : treeTask.isReady(); };
        if (offThread) {
            // the reply has come and waits on the reply thread; the GUI thread goes on
            QTRY_COMPARE(DioUtils::heldDecodesForTest(), 1);
            const int before = ticks;
            QTRY_VERIFY(ticks > before + 2);
            QVERIFY(!ready());
            DioUtils::holdDecodesForTest(false);
        }
        // a small reply is decoded at once, on the GUI thread: the hold does not hold it
        QTRY_VERIFY(ready());
        QCOMPARE(DioUtils::heldDecodesForTest(), 0);
        if (typed) {
            const Fetched<DecodeRows> r = QCoro::waitFor(typedTask);
            QVERIFY(r.ok());
            QCOMPARE(r.data->data.size(), rows);
            QCOMPARE(r.data->data.last().name, QStringLiteral("行%1").arg(rows - 1));
            QCOMPARE(r.data->data.last().tags, (QList<QString>{"新品", "热卖"}));
            QCOMPARE(r.data->data[3].price, std::optional<double>(22.5));
        } else {
            const Fetched<Map> r = QCoro::waitFor(treeTask);
            QVERIFY(r.ok());
            QCOMPARE(treeRows(r), rows);
            QCOMPARE((*replyData(r))[rows - 1]["name"].get<std::string>(), "行" + std::to_string(rows - 1));
        }
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
    }

    // Off the GUI thread or on it, a reply reads the same: data, refusal, damage,
    // a reply that does not become the record; the same toast or none.
    void everyReplyReadsTheSameOffThread_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("rows") << QByteArray(R"({"retCode":0,"msg":"","data":[{"id":1,"name":"甲","price":2.0,"tags":["a"]}]})");
        QTest::newRow("refusal") << QByteArray(R"({"retCode":-5,"msg":"没有数据"})");
        QTest::newRow("not JSON") << QByteArray(R"({"retCode":0,"data":[)");
        QTest::newRow("not an object") << QByteArray("[1,2]");
        QTest::newRow("code of the wrong type") << QByteArray(R"({"retCode":"0","msg":""})");
        QTest::newRow("rows that are not rows") << QByteArray(R"({"retCode":0,"data":"x"})");
        QTest::newRow("an item that is no record") << QByteArray(R"({"retCode":0,"data":[{"id":1},7]})");
        QTest::newRow("nested too deep") << QByteArray(R"({"retCode":0,"x":)") + QByteArray(600, '[') + QByteArray(600, ']') + "}";
    }
    void everyReplyReadsTheSameOffThread() {
        QFETCH(QByteArray, body);
        TestSandbox sb;
        signIn(sb);
        ToastRecorder toasts;
        QStringList seen;
        for (const std::optional<qsizetype> offThreadFrom : {std::optional<qsizetype>(), std::optional<qsizetype>(0)}) {
            DecodeScope scope(offThreadFrom);
            for (const bool typed : {true, false}) {
                SandboxReply reply;
                reply.body = body;
                sb.server().answerNext(QStringLiteral("GET"), QStringLiteral("test/any"), reply);
                const quint64 shown = NetFailures::shown();
                const qsizetype toastsBefore = toasts.shown.size();
                FetchArgs args{.url = QStringLiteral("test/any")};
                QString text;
                if (typed)
                    text = outcomeText(QCoro::waitFor(DioUtils::instance().fetch<DecodeRows>(std::move(args))), NetFailures::shown() - shown);
                else
                    text = outcomeText(QCoro::waitFor(DioUtils::instance().fetch<Map>(std::move(args))), NetFailures::shown() - shown);
                seen << text + QStringLiteral(" toasts=") + toasts.texts().mid(toastsBefore).join(u'|');
            }
        }
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen[2], seen[0]); // typed: off the thread as on it
        QCOMPARE(seen[3], seen[1]); // untyped
    }

    // An older, bigger reply whose decode ends after a newer one's: each call
    // gets its own reply, the newer first.
    void olderBiggerReplyEndsLastWithItsOwnRows() {
        TestSandbox sb;
        signIn(sb);
        addRowsRoute(sb);
        DecodeScope scope(64 << 10);
        DioUtils::holdDecodesForTest(true);
        auto older = DioUtils::instance().fetch<DecodeRows>(rowsCall(5000, "旧"));
        QTRY_COMPARE(DioUtils::heldDecodesForTest(), 1);
        auto newer = DioUtils::instance().fetch<DecodeRows>(rowsCall(3, "新"));
        QTRY_VERIFY(newer.isReady());
        QVERIFY(!older.isReady());
        const Fetched<DecodeRows> n = QCoro::waitFor(newer);
        QCOMPARE(n.data->data.size(), 3);
        QCOMPARE(n.data->data.first().name, QStringLiteral("新0"));
        DioUtils::holdDecodesForTest(false);
        const Fetched<DecodeRows> o = QCoro::waitFor(older);
        QCOMPARE(o.data->data.size(), 5000);
        QCOMPARE(o.data->data.first().name, QStringLiteral("旧0"));
        QCOMPARE(o.data->data.last().name, QStringLiteral("旧4999"));
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
    }
};

// Screens whose reply is decoded off the GUI thread, against the sandbox.
class TestOffThreadDecodeScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The bill form's goods search: the answer to "W" (many goods), still being
    // decoded when the answer to "W2402" is shown, changes nothing when it ends.
    void aBigLateReplyToAnOlderSearchIsDropped() {
        billform::BillFormHost h;
        GoodsBillForm *f = h.open(4);
        QVERIFY(f);
        gridentry::clickCell(f, "code", 0);
        // the search of several goods is decoded off the thread, the one of a single goods on it
        DecodeScope scope(kSearchOffThreadBytes);
        DioUtils::holdDecodesForTest(true);
        h.sb.server().clearRequests();
        gridentry::typeText("W");
        QTRY_COMPARE(DioUtils::heldDecodesForTest(), 1);
        gridentry::typeText("2402");
        QVERIFY(gridentry::waitOverlay(f, "W2402"));
        QCOMPARE(f->selectGoodsList().size(), 1);
        DioUtils::holdDecodesForTest(false);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        QCOMPARE(gridentry::goodsSearches(h.sb).size(), 2);
        QVERIFY(f->overlay());
        QCOMPARE(f->overlay()->text(), QString("W2402"));
        QCOMPARE(f->selectGoodsList().size(), 1);
        QCOMPARE(f->overlay()->entries().size(), 1);
    }

    // The phone statement list shows its loading row while its reply is decoded;
    // closed meanwhile, it is gone and the decoded rows go nowhere.
    void aListClosedDuringItsDecodeWritesNowhere() {
        TestSandbox sb;
        forgetDevice();
        phonetest::PhoneApp app;
        QVERIFY(app.signIn());
        auto opening = Routes::inst().to(new StatementListPage);
        QPointer<StatementListPage> page = phonetest::waitForPage<StatementListPage>(app);
        QVERIFY(page);
        QTRY_VERIFY(!page->isLoading && page->rowCount() > 0);
        ToastRecorder toasts;
        DecodeScope scope(kStatementOffThreadBytes);
        DioUtils::holdDecodesForTest(true);
        // another order: page 1 again, its reply held on the reply thread
        drive::press(page->sortButton());
        ListSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = ModalRoute::top() ? ModalRoute::top()->findChild<ListSheet *>() : nullptr));
        drive::press(sheet->findChild<QWidget *>(QStringLiteral("listSheetEntry1")));
        QTRY_COMPARE(DioUtils::heldDecodesForTest(), 1);
        QVERIFY(page->isLoading);
        QTRY_COMPARE(page->footer()->text(), QStringLiteral("加载中..."));
        QVERIFY(page->footer()->isVisible());
        QCOMPARE(page->rowCount(), 0);
        // the back key, once the sheet has gone
        QTRY_VERIFY(app.page<StatementListPage>() == page.data());
        QTest::keyClick(ModalRoute::top(), Qt::Key_Back);
        QTRY_VERIFY(!page);
        DioUtils::holdDecodesForTest(false);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        QVERIFY(toasts.shown.isEmpty());
        QVERIFY(!app.page<StatementListPage>());
    }

private:
    // Between the replies to "W" (24 KB) and to "W2402" (0.5 KB) of the garment shop.
    static constexpr qsizetype kSearchOffThreadBytes = 8 << 10;
    // Below a page of the statement list (6 KB), above the other replies of the phone app (3 KB at most).
    static constexpr qsizetype kStatementOffThreadBytes = 4500;
};

KELVO_TEST_CLASS(TestOffThreadDecode);
KELVO_TEST_CLASS(TestOffThreadDecodeScreens);

#include "tst_reply_decode.moc"
