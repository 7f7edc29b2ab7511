/*
 * Drives BillListModel against a TestSandbox, whose server records every request and answers from
 * a bill store that the tests fill. A test usually stores bills, loads them through the model,
 * then compares rows, ticks, counters and the recorded queries. Before each test a new sandbox is
 * made and signed in, and this also fills the static Firm data that the model's rights and titles
 * depend on. The coroutine calls are run to their end with QCoro::waitFor, except where a test
 * needs two of them in flight at once. After most writes, verifyInStep compares the model's
 * compact briefs with its full rows.
 */
#include "model/bill_list_model.h"
#include "clock/clock.h"
#include "network/net_fixture.h"
#include "sandbox_accounts.h"
#include "sandbox_bills.h"
#include "sandbox_data.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/firm.h"

#include <QTest>
#include <memory>

namespace {

// Every bill the tests store carries this in its code, so a search finds only them.
const QString kMark = QStringLiteral("QLTEST");

// The query of the last bill/list request as "k=v&…", without the signature.
QString lastListQuery(TestSandbox &sb) {
    // Walks from the newest request backwards, because counts and other calls may have been
    // recorded after the list request.
    const auto &requests = sb.server().requests();
    for (auto it = requests.crbegin(); it != requests.crend(); ++it) {
        if (it->path != QLatin1String("bill/list"))
            continue;
        // Pairs keep the order in which they were sent, so an expected string pins the parameter
        // order too. The timestamp is left out with the signature, as both would differ from run
        // to run.
        QStringList pairs;
        for (const auto &p : it->query)
            if (p.first != QLatin1String("timestamp") && p.first != QLatin1String("sign"))
                pairs << p.first + '=' + p.second;
        return pairs.join('&');
    }
    // With no list request recorded the result is empty, which no expected query equals, so the
    // comparison in the test fails.
    return QString();
}

// Counts from the creation of the sandbox, so tests compare with an earlier count or know every
// load they made. The comparison adds 1 for a match and 0 otherwise.
int requestCount(TestSandbox &sb, const QString &path) {
    int n = 0;
    for (const auto &r : sb.server().requests())
        n += r.path == path;
    return n;
}

// Signs in with the account's token and sets the firm's user as its sign-in would.
void signInAs(TestSandbox &sb, const QString &account) {
    // The sandbox must exist already, and the account must have a login record, since the next
    // step dereferences it without a check.
    nettest::signIn(sb, account);
    Firm::data = FirmData::fromJson(*sandboxLoginRecord(account));
    // Firm is static and outlives a sandbox, so the entries of an earlier sign-in are dropped
    // before the new ones go in.
    Firm::billConfigList.clear();
    for (const auto &c : sandboxData(QStringLiteral("bill/bill_config.json")).at("data")) {
        // Keyed by type id, which is how querySent looks up the type and class names it expects as
        // titles.
        const BillConfigData config = BillConfigData::fromJson(c);
        Firm::billConfigList.insert(*config.typeId, config);
    }
}

// The defaults give a bill that most tests can use as it is. Callers override single fields with
// designated initializers, which must follow the declaration order here, so moving a field can
// break the call sites.
struct TestBill {
    int typeId = 4;
    int status = 1;
    int settle = 0;
    int makerId = 1; // staff (owner) id, as bill/info keeps the maker
    int tpId = 2;
    QString tpName = QStringLiteral("杭州四季青服饰批发部");
    QString goodsName = QStringLiteral("男士纯棉圆领T恤");
};

// Stores a bill the way bill/info keeps it; gives its id.
int storeBill(TestSandbox &sb, const TestBill &b) {
    SandboxBills &store = SandboxBills::of(sb.server());
    // Ids rise with each stored bill. Tests lean on this: under the default sort by falling id,
    // the bill stored last is row 0.
    const int id = store.newBillId();
    Json bill;
    bill["id"] = id;
    bill["type_id"] = b.typeId;
    bill["status"] = b.status;
    bill["settle"] = b.settle;
    bill["source"] = 1;
    // The id follows the mark, so bill 57 gets the code QLTEST57: unique, and still found by a
    // search for the mark.
    bill["code"] = QStringLiteral("%1%2").arg(kMark).arg(id).toStdString();
    bill["date"] = "2026-12-01";
    bill["maker_id"] = b.makerId;
    bill["maker_name"] = b.makerId == 1 ? "王老板" : "李小红";
    bill["create_time"] = "2026-12-01 09:30:00";
    // A bill with status 0 has no account time; any other status gets one.
    bill["account_time"] = b.status ? "2026-12-01 09:31:00" : "";
    bill["tp_id"] = b.tpId;
    bill["tp_name"] = b.tpName.toStdString();
    bill["whse_id"] = 1;
    bill["whse_name"] = "总仓";
    bill["owner_id"] = b.makerId;
    bill["owner_name"] = bill["maker_name"];
    bill["qty"] = 3.0;
    bill["final_total"] = 180.0;
    // Keeps the paid amount in line with the settle value against the total of 180: 0 pays
    // nothing, 1 pays 60, and any other value pays in full.
    bill["cash_money"] = b.settle == 0 ? 0.0 : b.settle == 1 ? 60.0 : 180.0;
    bill["comment"] = "";
    // One goods row is enough for the search by goods name, which rowsObeyTheQuery relies on.
    bill["rows"] = Json::array({Json{{"goods_id", 2051}, {"goods_name", b.goodsName.toStdString()},
                                     {"details", Json::array()}}});
    store.store(std::move(bill));
    return id;
}

// Fails the test unless rows read one by one (every other row, from the end)
// carry their tick and status before the whole list is read.
void verifyRowsReadAlone(const BillListModel &model) {
    // With 23 rows this reads 22, 20 and so on down to 0; an empty list starts at -1 and reads
    // nothing. Skipping rows and going backwards shows that a row does not depend on its
    // neighbours having been read first.
    for (qsizetype i = model.loadedCount() - 1; i >= 0; i -= 2) {
        const BillListData &row = model.bill(i);
        QCOMPARE(row.isSelected.value_or(false), model.isTicked(i));
        // A flag never set and a flag set to false are different states, so presence is compared
        // apart from the value.
        QCOMPARE(row.isSelected.has_value(), model.briefs()[size_t(i)].has(BillBrief::kTickSet));
        QCOMPARE(BillBrief::of(row).status, model.briefs()[size_t(i)].status);
    }
}

// Fails the test unless every brief says what its row says: same order, id,
// type, status, and the row's flag (read after any select-all) is the tick.
void verifyInStep(const BillListModel &model) {
    // Must come before bills(): reading the whole list brings every row up to date and would hide
    // a row that is stale when read alone.
    verifyRowsReadAlone(model);
    const QList<BillListData> &rows = model.bills();
    const std::vector<BillBrief> &briefs = model.briefs();
    // QCOMPARE returns from this function on a mismatch, so the loop below never indexes briefs
    // beyond their end.
    QCOMPARE(qsizetype(briefs.size()), rows.size());
    QCOMPARE(model.loadedCount(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BillBrief want = BillBrief::of(rows[i]);
        const BillBrief &got = briefs[size_t(i)];
        // Only the bits telling which fields are present are compared as a mask. The tick bits are
        // checked below against the row's own flag.
        const std::uint8_t fieldBits = BillBrief::kHasId | BillBrief::kHasType | BillBrief::kHasStatus;
        QCOMPARE(got.bits & fieldBits, want.bits & fieldBits);
        QCOMPARE(got.id, want.id);
        QCOMPARE(got.typeId, want.typeId);
        QCOMPARE(got.status, want.status);
        // The same tick is checked three ways: whether it was ever set, its value in the brief,
        // and the model's answer for that position.
        QCOMPARE(got.has(BillBrief::kTickSet), rows[i].isSelected.has_value());
        QCOMPARE(got.ticked(), rows[i].isSelected.value_or(false));
        QCOMPARE(model.isTicked(i), rows[i].isSelected.value_or(false));
    }
}

// Each row's bill as the store holds it.
Json storedOf(TestSandbox &sb, const BillListData &row) { return SandboxBills::of(sb.server()).find(*row.id); }

} // namespace

// Each slot runs between init and cleanup, so no stored bill or recorded request passes from one
// test to the next. A slot whose name ends in _data supplies the rows for the slot of the same
// name.
class TestBillListModel : public QObject {
    Q_OBJECT

private:
    // Set only between init and cleanup; sb() dereferences it without a check.
    std::unique_ptr<TestSandbox> sb_;
    TestSandbox &sb() { return *sb_; }

    // A model searching for the tests' own bills.
    std::unique_ptr<BillListModel> ownModel() {
        // The sandbox holds bills besides those stored here, so a test that compares exact counts
        // needs this search text.
        auto model = std::make_unique<BillListModel>();
        model->q = kMark;
        return model;
    }

private Q_SLOTS:
    void init() {
        // The sandbox comes first because signing in goes through its server.
        sb_ = std::make_unique<TestSandbox>();
        signInAs(sb(), QStringLiteral("13800138000"));
    }
    void cleanup() { sb_.reset(); }

    // Each row describes the state as JSON, where a missing key leaves the model's default, and
    // gives the exact query and title that must result.
    void querySent_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("state"); // JSON: tabs, arguments, filter values, sort choices
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title"); // "type:N" and "class:N" name a bill type's configuration
        const QString admin = QStringLiteral("13800138000"), sales = QStringLiteral("13800138001");
        QTest::newRow("defaults") << admin << "{}" << "page=1&page_size=20&desc=id" << "全部";
        // The missing right is sent as view_other_bill=0, while an account that has it sends no
        // such parameter.
        QTest::newRow("defaults without the right to others' bills")
            << sales << "{}" << "page=1&page_size=20&desc=id&view_other_bill=0" << "全部";
        // Tab 4 filters by maker rather than status, so the status argument still goes out beside
        // maker_id.
        QTest::newRow("my bills with a status argument")
            << admin << R"({"statusIndex": 4, "status": 1})" << "page=1&page_size=20&status=1&desc=id&maker_id=20001"
            << "全部";
        // Tab 2 stands for status 1 and wins over the argument's 0. The tabs are one ahead of the
        // values they send, as index 0 means no filter.
        QTest::newRow("status tab over a status argument")
            << admin << R"({"statusIndex": 2, "status": 0})" << "page=1&page_size=20&status=1&desc=id" << "全部";
        // The same shift by one applies here: tab 3 sends settle=2.
        QTest::newRow("settlement tab") << admin << R"({"settleIndex": 3})" << "page=1&page_size=20&desc=id&settle=2"
                                        << "全部";
        QTest::newRow("filter source over a source argument")
            << admin << R"({"source": 1, "drawerSource": 2})" << "page=1&page_size=20&source=2&desc=id" << "全部";
        // A single type titles the page with that type's own name; several types, as in the next
        // row, use the class name of the first.
        QTest::newRow("one type") << admin << R"({"types": [4]})" << "page=1&page_size=20&desc=id&type_id_list=4"
                                  << "type:4";
        QTest::newRow("several types") << admin << R"({"types": [4, 5, 6]})"
                                       << "page=1&page_size=20&desc=id&type_id_list=4,5,6" << "class:4";
        QTest::newRow("no types") << admin << R"({"types": []})" << "page=1&page_size=20&desc=id" << "全部";
        // An absent first entry drops the whole type filter, the 4 after it included, and the
        // title falls back to the one for all bills.
        QTest::newRow("first type absent") << admin << R"({"types": [null, 4]})" << "page=1&page_size=20&desc=id"
                                           << "全部";
        // Entry 1 is the starting sort, falling by id, so choosing it again flips the direction to
        // asc.
        QTest::newRow("entry 1 chosen again") << admin << R"({"sort": [1]})" << "page=1&page_size=20&asc=id" << "全部";
        // Changing to another entry starts at desc again, although the entry before it was left at
        // asc.
        QTest::newRow("then entry 2") << admin << R"({"sort": [1, 2]})" << "page=1&page_size=20&desc=account_time"
                                      << "全部";
        // Entry 8 sorts by partner and also asks for grouping, hence the extra group_key.
        QTest::newRow("then entry 8") << admin << R"({"sort": [1, 2, 8]})"
                                      << "page=1&page_size=20&desc=tp&group_key=tp" << "全部";
        // Choosing a heading leaves the query with neither asc nor desc.
        QTest::newRow("a heading") << admin << R"({"sort": [6]})" << "page=1&page_size=20" << "全部";
        // The dates carry times in the state but go out as plain days: 2026-11-30T23:59:59 becomes
        // max_date=2026-11-30.
        QTest::newRow("search and filter values")
            << admin
            << R"({"q": "四季青", "drawer": {"minQty": "2", "maxTotal": "500.5", "minDate": "2026-11-01T00:00:00",
                   "maxDate": "2026-11-30T23:59:59", "goods": 2051, "tp": 2, "whseEx": 3, "comment": "加急"}})"
            << "page=1&page_size=20&q=四季青&desc=id&min_qty=2&max_total=500.5&min_date=2026-11-01"
               "&max_date=2026-11-30&goods_id=2051&tp_id=2&whse_ex_id=3&comment=加急"
            << "全部";
    }
    void querySent() {
        QFETCH(QString, account);
        QFETCH(QString, state);
        // Replaces the sign-in made by init, as some rows need the account with fewer rights.
        signInAs(sb(), account);
        const Json s = Json::parse(state.toStdString());
        BillListModel model;
        model.statusIndex = s.value("statusIndex", 0);
        model.settleIndex = s.value("settleIndex", 0);
        model.q = QString::fromStdString(s.value("q", std::string()));
        // The choices are applied one at a time in the given order, because the result of a choice
        // depends on the one before it.
        for (const auto &index : s.value("sort", Json::array()))
            QCoro::waitFor(model.setSortType(index.get<int>()));
        if (s.contains("drawerSource"))
            model.drawerData.source = s["drawerSource"].get<int>();
        // The dates, goods, tp and whseEx are read without a fallback, so a row that gives a
        // drawer must give all of them; the texts may be left out.
        if (s.contains("drawer")) {
            const Json d = s["drawer"];
            model.drawerData.minQty = QString::fromStdString(d.value("minQty", std::string()));
            model.drawerData.maxTotal = QString::fromStdString(d.value("maxTotal", std::string()));
            model.drawerData.minDate = QDateTime::fromString(QString::fromStdString(d["minDate"].get<std::string>()), Qt::ISODate);
            model.drawerData.maxDate = QDateTime::fromString(QString::fromStdString(d["maxDate"].get<std::string>()), Qt::ISODate);
            model.drawerData.goods = PubSelectItem(d["goods"].get<int>(), QStringLiteral("男士纯棉圆领T恤"));
            model.drawerData.tp = TpData();
            model.drawerData.tp->id = d["tp"].get<int>();
            model.drawerData.whseEx = WhseData();
            model.drawerData.whseEx->id = d["whseEx"].get<int>();
            model.drawerData.comment = QString::fromStdString(d.value("comment", std::string()));
        }
        BillListPageArgs args;
        if (s.contains("status"))
            args.status = s["status"].get<int>();
        if (s.contains("source"))
            args.source = s["source"].get<int>();
        // A missing key leaves the argument unset, while an empty array passes an empty list. JSON
        // null becomes an entry without a value, needed for the case of the absent first type.
        if (s.contains("types")) {
            BillTypeIdList types;
            for (const auto &t : s["types"])
                types << (t.is_null() ? std::nullopt : std::optional<int>(t.get<int>()));
            args.typeIdList = types;
        }
        // Created before the load so that a toast raised during it is caught; a successful load
        // must show none.
        ToastRecorder toasts;
        QCoro::waitFor(model.loadBillListPage(1, 20, args));
        QVERIFY(toasts.shown.isEmpty());
        QTEST(lastListQuery(sb()), "query");
        QFETCH(QString, title);
        // Names are read from the loaded configuration, so the expectation follows the sandbox
        // data. For "type:4", mid(5) leaves "4" as the key.
        if (title.startsWith("type:"))
            title = *Firm::billConfigList.value(title.mid(5).toInt()).typeName;
        else if (title.startsWith("class:"))
            title = *Firm::billConfigList.value(title.mid(6).toInt()).className;
        // An empty expected title would also match a title the model never set.
        QVERIFY(!title.isEmpty());
        QCOMPARE(model.title, title);
        QVERIFY(!model.loading);
    }

    // Stores 5 + 4 + 1 + 1 = 11 bills and checks the rows that come back against the stored
    // records, not only against the query sent.
    void rowsObeyTheQuery() {
        // Three of these five have maker 2, and all bills stored after them keep the default maker
        // 1. That gives the 3 own bills expected below.
        for (int maker : {1, 2, 2, 1, 2})
            storeBill(sb(), {.makerId = maker});
        for (int settle : {0, 1, 2, 0})
            storeBill(sb(), {.typeId = 4, .settle = settle, .tpId = 3, .tpName = QStringLiteral("潮牌工坊（万达店）")});
        storeBill(sb(), {.typeId = 1, .settle = 0, .tpId = 301, .tpName = QStringLiteral("广州新塘制衣厂")});
        storeBill(sb(), {.typeId = 5, .status = 0, .settle = 0, .goodsName = QStringLiteral("精梳棉船袜")});

        // the salesperson sees his own bills only, also without searching
        signInAs(sb(), QStringLiteral("13800138001"));
        {
            BillListModel all;
            const auto rows = QCoro::waitFor(all.loadBillListPage(1, 200));
            QVERIFY(!rows.isEmpty());
            for (const auto &row : rows)
                QCOMPARE(storedOf(sb(), row).value("maker_id", 0), 2);
            auto own = ownModel();
            QCOMPARE(QCoro::waitFor(own->loadBillListPage(1, 200)).size(), 3);
        }
        // given the right in 员工管理 (his staff record), he sees the others' bills too
        {
            // Taken by reference, so the edit below changes the record from which the server
            // answers.
            SandboxWorld &world = SandboxWorld::of(sb().server());
            for (auto &o : world.owners)
                if (o.value("id", 0) == 2)
                    o["view_other_bill"] = true;
            // The model goes by the rights in Firm::data, so the changed record has no effect
            // until the firm info is loaded again.
            QVERIFY(QCoro::waitFor(Firm::loadFirmInfo())); // his rights as the service gives them
            QVERIFY(Firm::data.viewOtherBill.raw().value_or(false));
            auto own = ownModel();
            const auto rows = QCoro::waitFor(own->loadBillListPage(1, 200));
            QCOMPARE(rows.size(), 11);
            QVERIFY(std::any_of(rows.begin(), rows.end(),
                                [this](const auto &row) { return storedOf(sb(), row).value("maker_id", 0) == 1; }));
            // Takes the right back in the server's record only; Firm::data keeps it until the
            // sign-in below replaces it.
            for (auto &o : world.owners)
                if (o.value("id", 0) == 2)
                    o["view_other_bill"] = false;
        }

        signInAs(sb(), QStringLiteral("13800138000"));
        auto model = ownModel();
        model->settleIndex = 1;
        const auto unpaid = QCoro::waitFor(model->loadBillListPage(1, 200, {.typeIdList = BillTypeIdList{4}}));
        // Settlement tab 1 asks for settle 0. All five of the first batch match, and two of the
        // four settle values 0, 1, 2, 0. The bills of type 1 and type 5 are unpaid as well but
        // fall to the type filter.
        QCOMPARE(unpaid.size(), 5 + 2);
        for (const auto &row : unpaid) {
            QCOMPARE(*row.typeId, 4);
            QCOMPARE(*row.settle, 0);
            QCOMPARE(storedOf(sb(), row).value("settle", -1), 0);
        }
        // The type list was passed to the page load alone, so a count of 7 shows that counting
        // reuses the query of the last list load.
        QCOMPARE(QCoro::waitFor(model->loadBillCount()), 7);

        // grouped by partner: each row carries its group and the group's size
        model->clearFilter();
        QCoro::waitFor(model->setSortType(8));
        const auto grouped = QCoro::waitFor(model->loadBillListPage(1, 200));
        QCOMPARE(grouped.size(), 11);
        // Partner 2 has the five first bills and the sock bill, which keeps the default partner:
        // 6. With 4 for partner 3 and 1 for partner 301 this makes the 11 rows.
        QHash<QString, int> sizes{{"2", 6}, {"3", 4}, {"301", 1}};
        for (const auto &row : grouped) {
            QCOMPARE(*row.groupKey, QString::number(storedOf(sb(), row).value("tp_id", 0)));
            QCOMPARE(*row.groupName, *row.tpName);
            QCOMPARE(*row.billCount, sizes.value(*row.groupKey));
        }
        // groups arrive whole, by name
        QStringList order;
        // A key is added whenever it differs from the row before. A group split in two would be
        // added twice and push the size above 3.
        for (const auto &row : grouped)
            if (order.isEmpty() || order.last() != *row.groupKey)
                order << *row.groupKey;
        QCOMPARE(order.size(), 3);

        // the search finds goods names too
        model->q = QStringLiteral("精梳棉船袜");
        const auto socks = QCoro::waitFor(model->loadBillListPage(1, 200));
        QVERIFY(!socks.isEmpty());
        for (const auto &row : socks) {
            const Json bill = storedOf(sb(), row);
            QVERIFY(bill.dump().find("精梳棉船袜") != std::string::npos);
        }
    }

    // 23 bills make one full page of 20 and a short one of 3, the smallest set-up that shows both
    // a further page and the end of the list.
    void pagingAndRefresh() {
        for (int i = 0; i < 23; ++i)
            storeBill(sb(), {});
        auto model = ownModel();
        int changes = 0;
        connect(model.get(), &BillListModel::changed, [&] { ++changes; });
        int loadingSignals = 0;
        connect(model->loadingProvider, &LoadingProvider::changed, [&] { ++loadingSignals; });

        QCoro::waitFor(model->loadBillList(true));
        QCOMPARE(model->bills().size(), 20);
        // page is the next page to ask for, not the one just loaded.
        QCOMPARE(model->page, 2);
        QVERIFY(!model->noMore && !model->loading);
        QCOMPARE(loadingSignals, 2); // the load started and its request ended
        QCoro::waitFor(model->loadBillList(false));
        QCOMPARE(model->bills().size(), 23);
        QVERIFY(model->noMore);
        // One change for each of the two loads.
        QCOMPARE(changes, 2);

        // a short page ends the paging; a refresh starts again from page 1
        const int requests = requestCount(sb(), "bill/list");
        // With noMore set, a request for the next page returns without reaching the server.
        QCoro::waitFor(model->loadBillList(false));
        QCOMPARE(requestCount(sb(), "bill/list"), requests);
        QCoro::waitFor(model->loadBillList(true));
        QCOMPARE(model->bills().size(), 20);
        QCOMPARE(model->page, 2);
        QVERIFY(!model->noMore);
        QVERIFY(lastListQuery(sb()).startsWith("page=1&"));

        // a refresh that finds nothing still shows the emptied list
        model->q = QStringLiteral("没有这样的单据");
        // Reset so that only this refresh is counted: even an empty result must announce itself
        // once.
        changes = 0;
        QCoro::waitFor(model->loadBillList(true));
        QVERIFY(model->bills().isEmpty());
        QCOMPARE(changes, 1);
    }

    void selectAllCountsEveryMatchingBill() {
        for (int i = 0; i < 23; ++i)
            storeBill(sb(), {});
        auto model = ownModel();
        QCoro::waitFor(model->loadBillList(true));
        // Without arguments setSelect selects everything. selectCount then takes the server's 23,
        // while selectedCount counts the ticks on the 20 loaded rows.
        QCoro::waitFor(model->setSelect());
        QVERIFY(model->selectAll);
        QCOMPARE(model->selectCount, 23);
        QCOMPARE(model->selectedCount(), 20);
        QCOMPARE(sb().server().requests().last().path, QString("bill/count"));

        // An index without a select value flips that row. Leaving select-all also brings
        // selectCount back to the loaded rows: 20 - 1 = 19, not 23 - 1.
        QCoro::waitFor(model->setSelect({.index = 3}));
        QVERIFY(!model->selectAll);
        QCOMPARE(model->selectCount, 19);
        QVERIFY(!*model->bills()[3].isSelected);
        QCoro::waitFor(model->setSelect({.index = 3, .select = true}));
        QCOMPARE(model->selectCount, 20);
        // A select value without an index applies to all rows.
        QCoro::waitFor(model->setSelect({.select = false}));
        QCOMPARE(model->selectCount, 0);
        QCOMPARE(model->selectedCount(), 0);
        // a position outside the list changes nothing
        QCoro::waitFor(model->setSelect({.index = 40}));
        QCOMPARE(model->selectCount, 0);
    }

    // The briefs the batch work reads stay in step with the rows through every
    // write: load, next page, select-all, tick, untick, one-row batch, stamp,
    // edit, remove, refresh.
    void briefsFollowEveryWrite() {
        QList<int> ids;
        // Mixes two types and three statuses, so a brief left at the wrong position would differ
        // from its row.
        for (int i = 0; i < 23; ++i)
            ids << storeBill(sb(), {.typeId = i % 2 ? 4 : 1, .status = i % 3});
        auto model = ownModel();
        QCoro::waitFor(model->loadBillList(true));
        QCOMPARE(model->loadedCount(), 20);
        verifyInStep(*model);
        // A loaded row has no flag at all, as opposed to one set to false.
        QVERIFY(!model->bills()[0].isSelected); // never set until ticked

        QCoro::waitFor(model->setSelect({.select = true}));
        QCOMPARE(model->selectedCount(), 20);
        // a page loaded under select-all in batch mode comes in ticked
        model->batchMode = true;
        QCoro::waitFor(model->loadBillList(false));
        QCOMPARE(model->loadedCount(), 23);
        QCOMPARE(model->selectedCount(), 23);
        verifyInStep(*model);

        QCoro::waitFor(model->setSelect({.index = 4})); // untick one
        QVERIFY(!model->isTicked(4));
        verifyInStep(*model);
        QCoro::waitFor(model->setSelect({.select = false}));
        verifyInStep(*model);
        // Spread over both pages, with the last row included. Newest first, row r holds the bill
        // of i = 22 - r.
        for (int i : {1, 2, 6, 9, 22})
            QCoro::waitFor(model->setSelect({.index = i, .select = true}));
        QCOMPARE(model->selectedCount(), 5);
        verifyInStep(*model);

        // the stamp: the candidates take the status and lose their tick; the rest keep theirs
        const QList<int> drafts = model->batchCandidates(1);
        QVERIFY(!drafts.isEmpty());
        model->stampStatus(drafts, 1);
        QVERIFY(model->batchCandidates(1).isEmpty());
        for (qsizetype i = 0; i < model->loadedCount(); ++i)
            if (drafts.contains(*model->bills()[i].id)) {
                QCOMPARE(*model->bills()[i].status, 1);
                QVERIFY(!model->isTicked(i));
            }
        // The two stamped rows lose their tick, so 3 of the 5 remain.
        QCOMPARE(model->selectedCount(), 5 - int(drafts.size()));
        verifyInStep(*model);

        // an edit keeps the tick, and the brief takes the new status and type
        const int edited = *model->bills()[2].id;
        // Row 2 was ticked above and is no draft, so its tick survived the stamp. The edit below
        // clears the flag in the row, and the model has to put it back.
        const bool ticked = model->isTicked(2);
        model->updateBill(edited, [](BillListData &b) {
            b.status = 2;
            b.typeId = 5;
            b.isSelected = std::nullopt; // a reloaded row carries no flag: the tick stays
        });
        QCOMPARE(model->briefs()[2].status, 2);
        QCOMPARE(model->briefs()[2].typeId, 5);
        QCOMPARE(model->isTicked(2), ticked);
        verifyInStep(*model);

        // removal under a select-all not yet read into the rows
        QCoro::waitFor(model->setSelect({.select = true}));
        const int gone = *model->bills()[5].id;
        // Reading bills() for the id brought the first select-all into the rows. Selecting again
        // leaves one pending when removeBill runs, which is the case meant here.
        QCoro::waitFor(model->setSelect({.select = true}));
        QCOMPARE(model->removeBill(gone), 1);
        // removeBill gives the number of rows removed, so a second call for the same id yields 0
        // and leaves the list alone.
        QCOMPARE(model->removeBill(gone), 0);
        QCOMPARE(model->loadedCount(), 22);
        QCOMPARE(model->indexOfBill(gone), -1);
        QCOMPARE(model->selectedCount(), 22);
        verifyInStep(*model);

        model->tickOnly(7);
        model->selectAll = false; // as a batch started from one row ends select-all
        QCOMPARE(model->selectedIds(), QList<int>{*model->bills()[7].id});
        verifyInStep(*model);

        QCoro::waitFor(model->loadBillList(true));
        QCOMPARE(model->loadedCount(), 20);
        // Batch mode is still on, but with select-all ended the refreshed page comes in unticked.
        QCOMPARE(model->selectedCount(), 0);
        verifyInStep(*model);
        model->clearBills();
        QVERIFY(model->briefs().empty());
        verifyInStep(*model);
    }

    // A select-all, then the next page: the rows read one by one, in any
    // order, carry the ticks; the new page comes in ticked only in batch mode.
    void ticksAfterSelectAllThenAPage_data() {
        QTest::addColumn<bool>("batchMode");
        QTest::newRow("batch mode") << true;
        QTest::newRow("not in batch mode") << false;
    }
    // Batch mode is set before any load here, and the select-all covers only the first 20 rows at
    // the time it is made.
    void ticksAfterSelectAllThenAPage() {
        QFETCH(bool, batchMode);
        for (int i = 0; i < 23; ++i)
            storeBill(sb(), {.status = i % 2});
        auto model = ownModel();
        model->batchMode = batchMode;
        QCoro::waitFor(model->loadBillList(true));
        QCoro::waitFor(model->setSelect({.select = true}));
        QCoro::waitFor(model->loadBillList(false));
        QCOMPARE(model->loadedCount(), 23);
        // Jumps between the pages and touches 19 and 20, the last row of the first page and the
        // first of the second, where a tick range off by one would show.
        for (qsizetype i : {22, 0, 20, 19, 7}) {
            const bool want = i < 20 || batchMode;
            QCOMPARE(model->bill(i).isSelected.value_or(false), want);
            QCOMPARE(model->isTicked(i), want);
        }
        // Outside batch mode the unticked rows of the new page do not count, so the total falls
        // from the server's 23 to 20.
        QCOMPARE(model->selectCount, batchMode ? 23 : 20);
        verifyInStep(*model);
        // unticking one row read before leaves the others as they were
        QCoro::waitFor(model->setSelect({.index = 7, .select = false}));
        // value_or(true) makes a missing flag fail too: the row must hold an explicit false. Row 8
        // was not among those read singly above.
        QVERIFY(!model->bill(7).isSelected.value_or(true));
        QCOMPARE(model->bill(8).isSelected.value_or(false), true);
        verifyInStep(*model);
    }

    // A stamp reaches the loaded bills only: it tells which and where; a bill
    // not loaded yet comes in later with the status its page gives, unticked.
    void stampReachesOnlyLoadedBills() {
        QList<int> ids;
        for (int i = 0; i < 23; ++i)
            ids << storeBill(sb(), {.status = 0});
        auto model = ownModel();
        QCoro::waitFor(model->loadBillList(true));
        QCoro::waitFor(model->setSelect({.select = true}));
        // Of 23 bills, newest first, ids[10] is row 12 on the first page and ids[1] is row 21,
        // beyond the 20 loaded.
        const int loaded = ids[10];
        const int later = ids[1]; // on the second page: the newest come first
        const qsizetype at = model->indexOfBill(loaded);
        QVERIFY(at >= 0 && model->indexOfBill(later) < 0);
        // Three ids go in: one not loaded, one loaded and one that no row has. Only the loaded one
        // may come back, with its position.
        const std::vector<StampedBill> reached = model->stampStatus({later, loaded, 999999}, 1);
        QCOMPARE(reached.size(), size_t(1));
        QCOMPARE(reached.front().at, at);
        QCOMPARE(reached.front().id, loaded);
        QCOMPARE(*model->bill(at).status, 1);
        QVERIFY(!model->bill(at).isSelected.value_or(true));
        // The next row is the control: it keeps status 0 and the tick from the select-all.
        QCOMPARE(*model->bill(at + 1).status, 0);
        QVERIFY(model->bill(at + 1).isSelected.value_or(false));

        QCoro::waitFor(model->loadBillList(false));
        const qsizetype laterAt = model->indexOfBill(later);
        QVERIFY(laterAt >= 20);
        // The stamp changes the model only, so the server still gives status 0. The row comes in
        // unticked because batch mode is off.
        QCOMPARE(*model->bill(laterAt).status, 0);
        QVERIFY(!model->isTicked(laterAt));
        QCOMPARE(*model->bill(at).status, 1); // the stamp stays with its row
        verifyInStep(*model);
    }

    // Values beyond a brief's width saturate: the batch still picks as the rows say.
    void briefsOfWideValues_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("orders");
        QTest::addColumn<bool>("ships");
        QTest::newRow("draft sale") << 4 << 0 << true << true;
        QTest::newRow("ordered sale") << 5 << 1 << false << true;
        QTest::newRow("shipped sale") << 6 << 2 << false << false;
        QTest::newRow("draft purchase") << 1 << 0 << true << false;
        // Cut to 16 bits, 65540 would become 4 and the bill would pass as a shippable sale; its
        // real type must not ship.
        QTest::newRow("type past 16 bits") << 65536 + 4 << 0 << true << false;
        // Cut to 8 bits, 256 would become 0 and look like a draft; held at the limit it stays too
        // high for either batch.
        QTest::newRow("status past 8 bits") << 4 << 256 << false << false;
        // Cut to 8 bits, -100000 would become 96 and miss shipping. It must stay low enough to
        // ship, and it must not turn into 0, the status that can be ordered.
        QTest::newRow("status far below") << 4 << -100000 << false << true;
    }
    void briefsOfWideValues() {
        QFETCH(int, typeId);
        QFETCH(int, status);
        BillListModel model;
        BillListData bill;
        bill.id = 2000000000;
        bill.typeId = typeId;
        bill.status = status;
        bill.settle = 0;
        bill.source = 1;
        bill.isSelected = true;
        BillListData noId = bill; // without an id a bill is never a candidate
        noId.id = std::nullopt;
        // Rows are put in directly, without a server reply, so the exact values reach the model.
        // Both are ticked, which leaves the missing id as the only difference.
        model.appendBills({bill, noId});
        QFETCH(bool, orders);
        QFETCH(bool, ships);
        QCOMPARE(model.batchCandidates(1), orders ? QList<int>{2000000000} : QList<int>());
        QCOMPARE(model.batchCandidates(2), ships ? QList<int>{2000000000} : QList<int>());
        // The type ids come back in full, 65540 included, and the bill without an id counts here
        // although it is never a candidate.
        QCOMPARE(model.selectedTypeIds(), (QList<int>{typeId, typeId}));
    }

    // Sets both tabs and a range of drawer fields, clears them, and proves from the next query
    // that only the search text and the sort remain.
    void clearFilterKeepsSearchAndSort() {
        auto model = ownModel();
        QCoro::waitFor(model->setSortType(3));
        model->statusIndex = 2;
        model->settleIndex = 1;
        model->drawerData.minQty = QStringLiteral("1");
        model->drawerData.comment = QStringLiteral("加急");
        model->drawerData.minCreateTime = Clock::now();
        model->drawerData.whse = WhseData();
        model->drawerData.source = 2;
        model->drawerData.typeIdList = {4, 5};
        model->clearFilter();
        QCoro::waitFor(model->loadBillListPage(1, 20));
        QCOMPARE(lastListQuery(sb()), QString("page=1&page_size=20&q=QLTEST&desc=qty"));
        // The chosen entry must stay as well as the query, since the next choice is read against
        // it.
        QCOMPARE(model->sortIndex, 3);
        QVERIFY(model->drawerData.typeIdList.isEmpty());
    }

    void malformedReplies_data() {
        QTest::addColumn<QString>("reply");
        QTest::newRow("data no list") << R"({"retCode": 0, "msg": "", "data": {"id": 1}})";
        QTest::newRow("no data") << R"({"retCode": 0, "msg": ""})";
        // The first record is complete, yet the list must stay empty: one bad row rejects the
        // whole page.
        QTest::newRow("a row without status")
            << R"({"retCode": 0, "msg": "", "data": [{"id": 1, "settle": 0, "source": 1, "status": 1},
                                                    {"id": 2, "settle": 0, "source": 1}]})";
        QTest::newRow("a row that is no record") << R"({"retCode": 0, "msg": "", "data": [7]})";
        QTest::newRow("refused") << R"({"retCode": -1, "msg": "查询失败"})";
    }
    void malformedReplies() {
        QFETCH(QString, reply);
        storeBill(sb(), {});
        auto model = ownModel();
        ToastRecorder toasts;
        // Replaces the answer to the next list request only; the load after it gets the stored
        // bill again.
        sb().server().answerNext("GET", "bill/list", SandboxReply::json(Json::parse(reply.toStdString())));
        QCoro::waitFor(model->loadBillList(true));
        QVERIFY(model->bills().isEmpty());
        QVERIFY(!model->loading);
        // The page must not advance on a failed load, or a retry would skip the first page.
        QCOMPARE(model->page, 1);
        // the next load reads the list again
        QCoro::waitFor(model->loadBillList(true));
        QCOMPARE(model->bills().size(), 1);
    }

    // A one-bill reload must not narrow what counting and batch work act on.
    void oneBillReloadKeepsTheQuery() {
        // The loop leaves id at the bill stored last.
        int id = 0;
        for (int i = 0; i < 5; ++i)
            id = storeBill(sb(), {});
        auto model = ownModel();
        QCoro::waitFor(model->loadBillList(true));
        // A copy taken before the reload, to compare with what the model holds after it.
        const QueryParams listQuery = model->params;
        const auto one = QCoro::waitFor(model->loadBillListPage(1, 1, {.billId = id}));
        QCOMPARE(one.size(), 1);
        QCOMPARE(*one[0].id, id);
        QVERIFY(lastListQuery(sb()).endsWith("&id=" + QString::number(id)));
        QCOMPARE(model->params, listQuery);
        // Selecting all counts with the kept query. Had the id filter stayed in it, the count
        // would be 1 instead of 5.
        QCoro::waitFor(model->setSelect());
        QCOMPARE(model->selectCount, 5);
    }

    // A tick made while the select-all count is on its way wins over the count.
    void lateCountIsDropped() {
        for (int i = 0; i < 4; ++i)
            storeBill(sb(), {});
        auto model = ownModel();
        QCoro::waitFor(model->loadBillList(true));
        sb().server().delayNext("GET", "bill/count", 300);
        // The task is kept and not awaited, so the count is still on its way while the test goes
        // on.
        auto all = model->setSelect();
        // The rows are ticked before the count arrives. QTRY_VERIFY runs the event loop while it
        // waits, and the delay has to outlast this and the untick below.
        QTRY_VERIFY(model->selectedCount() == 4);
        QCoro::waitFor(model->setSelect({.index = 0}));
        QCOMPARE(model->selectCount, 3);
        // Lets the delayed reply arrive: its count of 4 must not overwrite the 3, nor turn
        // select-all on again.
        QCoro::waitFor(std::move(all));
        QVERIFY(!model->selectAll);
        QCOMPARE(model->selectCount, 3);
        // Unticking a row is counted locally and sends no request of its own.
        QCOMPARE(requestCount(sb(), "bill/count"), 1);
    }

    void failedCountTurnsSelectAllOff() {
        for (int i = 0; i < 4; ++i)
            storeBill(sb(), {});
        auto model = ownModel();
        QCoro::waitFor(model->loadBillList(true));
        ToastRecorder toasts;
        sb().server().answerNext("GET", "bill/count", SandboxReply::refusal("统计失败"));
        int changes = 0;
        // Connected after the load, so the one change expected below is that of the failed
        // select-all.
        connect(model.get(), &BillListModel::changed, [&] { ++changes; });
        QCoro::waitFor(model->setSelect());
        QVERIFY(!model->selectAll);
        QCOMPARE(model->selectCount, 0);
        QCOMPARE(model->selectedCount(), 0);
        QCOMPARE(changes, 1);
        QCOMPARE(toasts.shown.size(), 1);
        // The refusal served one request only, so counting works again. A refused direct count, as
        // below, gives 0.
        QCOMPARE(QCoro::waitFor(model->loadBillCount()), 4);
        sb().server().answerNext("GET", "bill/count", SandboxReply::refusal("统计失败"));
        QCOMPARE(QCoro::waitFor(model->loadBillCount()), 0);
    }

    // A tab change during a load reloads when the load ends; the old page never shows.
    void refreshDuringLoadRunsAfterIt() {
        for (int settle : {0, 0, 1, 2, 2})
            storeBill(sb(), {.settle = settle});
        auto model = ownModel();
        int changes = 0;
        connect(model.get(), &BillListModel::changed, [&] { ++changes; });
        // Holds back the first reply so that the tab change and both further loads fall within the
        // first load.
        sb().server().delayNext("GET", "bill/list", 300);
        auto first = model->loadBillList(true);
        QVERIFY(model->loading);
        model->settleIndex = 3;
        // Returns while the first load is still running; the refresh is only noted and runs when
        // that load ends.
        QCoro::waitFor(model->loadBillList(true));
        QCoro::waitFor(model->loadBillList(false)); // a next page asked meanwhile: nothing
        // The first task ends after the noted refresh has run too, so the checks can follow at
        // once. Two requests in all show that the next-page call sent none.
        QCoro::waitFor(std::move(first));
        QCOMPARE(requestCount(sb(), "bill/list"), 2);
        QVERIFY(lastListQuery(sb()).endsWith("&settle=2"));
        QCOMPARE(model->bills().size(), 2);
        for (const auto &row : model->bills())
            QCOMPARE(*row.settle, 2);
        // A single change means that the reply for the old tab was dropped without being shown.
        QCOMPARE(changes, 1);
        QVERIFY(!model->loading);

        // the status tab reloads by itself
        QCoro::waitFor(model->setStatusIndex(1));
        // setStatusIndex may return before its reload has ended, so this waits for the third
        // request and for loading to clear.
        QTRY_VERIFY(!model->loading && requestCount(sb(), "bill/list") == 3);
        QVERIFY(lastListQuery(sb()).contains("&status=0"));
        // Tab 1 asks for status 0, and all five bills were stored with the default status 1.
        QVERIFY(model->bills().isEmpty());
    }
};

// The .moc include has to stay below the class, because the code in it needs the full definition
// of this Q_OBJECT class.
KELVO_TEST_CLASS(TestBillListModel);
#include "tst_bill_list_model.moc"
