/*
 * Tests the supplier models without any window: list queries, paging, a failed load, saving an
 * opening payable and deleting. Each test starts its own sandbox and firm, runs a model task to
 * its end, and then compares the returned value with the request sent or with the sandbox's
 * partner store. Suppliers are also looked up through TpModel, because a save or delete made here
 * has to show up in that shared partner list as well.
 */
#include "suppliers/supplier_fixture.h"
#include "model/supplier_info_model.h"
#include "model/supplier_list_model.h"
#include "model/tp_model.h"
#include "support/test_registry.h"

using custtest::sent;

class TestSupplierModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The query of each caller: the list form, the picker, the home search.
    void listQuery_data() {
        QTest::addColumn<int>("page");
        QTest::addColumn<std::optional<int>>("id");
        QTest::addColumn<std::optional<int>>("pageSize");
        // An absent search and an empty one differ: no value leaves "q" out of the query, while an
        // empty string sends "q=".
        QTest::addColumn<std::optional<QString>>("search");
        QTest::addColumn<QString>("query");
        QTest::newRow("form") << 1 << std::optional<int>() << std::optional<int>(50) << std::optional<QString>("")
                              << "page=1&page_size=50&q=&desc=create_time";
        QTest::newRow("picker") << 1 << std::optional<int>() << std::optional<int>(20) << std::optional<QString>("广州")
                                << "page=1&page_size=20&q=广州&desc=create_time";
        // No page size is given here, so the model falls back to 20.
        QTest::newRow("home search") << 1 << std::optional<int>(301) << std::optional<int>() << std::optional<QString>()
                                     << "page=1&page_size=20&desc=create_time&id=301";
    }
    void listQuery() {
        QFETCH(int, page);
        QFETCH(std::optional<int>, id);
        QFETCH(std::optional<int>, pageSize);
        QFETCH(std::optional<QString>, search);
        QFETCH(QString, query);
        TestSandbox sb;
        custtest::startFirm(sb);
        SupplierListModel m;
        SupplierLoadArgs args{.id = id, .pageSize = pageSize, .searchStr = search};
        const QList<SupplierData> rows = QCoro::waitFor(m.loadList(page, std::move(args)));
        QCOMPARE(spltest::queryText(sent(sb, "GET", "base/supplier/list").last()), query);
        QVERIFY(!rows.isEmpty());
        for (const auto &r : rows) {
            // Partner type 0 is the supplier; the same value is passed to TpModel::loadPageList
            // further down.
            QCOMPARE(r.type, std::optional<int>(0));
            if (search && !search->isEmpty())
                QVERIFY(r.name->contains(*search) || r.tel->contains(*search));
            if (id)
                QCOMPARE(r.id, id);
        }
        // The model keeps the page size it used: 50 for the form row, and 20 for the home search,
        // which gave none.
        QCOMPARE(m.pageSize, pageSize.value_or(20));
    }

    // Every supplier of the store is listed once over the pages, newest first.
    void pagesCoverTheStore() {
        TestSandbox sb;
        custtest::startFirm(sb);
        SupplierListModel m;
        QList<int> seen;
        // Sorts after any creation time with an ordinary four-digit year, so the first row passes.
        // The times are compared as text, which works because their parts have a fixed width and
        // run from year down.
        QString last = QStringLiteral("9999");
        // The limit keeps the loop finite if an empty page never comes. Nine pages of 4 reach 36
        // suppliers at most, so a larger store would fail the final comparison.
        for (int page = 1; page < 10; ++page) {
            SupplierLoadArgs args{.pageSize = 4, .searchStr = QString()};
            const auto rows = QCoro::waitFor(m.loadList(page, std::move(args)));
            if (rows.isEmpty())
                break;
            for (const auto &r : rows) {
                seen << *r.id;
                QVERIFY(*r.createTime <= last);
                last = *r.createTime;
            }
        }
        QList<int> all = spltest::suppliers(sb);
        // The pages come in order of time and the store in its own, so both are sorted. Duplicates
        // are kept, so a supplier listed twice fails just like a missing one.
        std::sort(seen.begin(), seen.end());
        std::sort(all.begin(), all.end());
        QCOMPARE(seen, all);
    }

    void failedListIsEmpty() {
        TestSandbox sb;
        custtest::startFirm(sb);
        ToastRecorder toasts;
        // The caller gets an empty list for a refused load, the same as for no match; only the
        // toast carries the service's reason.
        sb.server().answerNext("GET", "base/supplier/list", SandboxReply::refusal(QStringLiteral("列表暂不可用")));
        SupplierListModel m;
        QVERIFY(QCoro::waitFor(m.loadList(1)).isEmpty());
        QCOMPARE(toasts.shown.last().text, QString("列表暂不可用"));
    }

    // The opening payable goes under "debt" and comes back as "ini_debt"; the
    // partner list of the bill forms finds the new supplier; a trading one keeps its figure.
    void saveOpeningPayable() {
        TestSandbox sb;
        custtest::startFirm(sb);
        SupplierInfoModel m;
        m.nameCtrl = QStringLiteral("期初供应商");
        // 350.5 is exact in binary, so it can be compared for equality after passing through text
        // and JSON.
        m.debtCtrl = QStringLiteral("350.5");
        const auto saved = QCoro::waitFor(m.saveSupplierInfo(std::nullopt));
        QVERIFY(saved && saved->id);
        QCOMPARE(saved->iniDebt, std::optional<double>(350.5));
        // Without bills, the current payable is just the opening one.
        QCOMPARE(saved->debt, std::optional<double>(350.5));
        QCOMPARE(SandboxPartners::of(sb.server()).openingDebt(*saved->id), 350.5);
        const auto found = QCoro::waitFor(TpModel::loadPageList(1, 20, QStringLiteral("期初供应商"), {0}));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().id, saved->id);

        const int trading = spltest::suppliers(sb, true).first();
        const double before = SandboxPartners::of(sb.server()).openingDebt(trading);
        SupplierInfoModel t;
        SupplierListModel list;
        SupplierLoadArgs args{.id = trading};
        // The list record goes in first and loading completes it with the account totals, whose
        // bill count shows that this supplier trades.
        QCoro::waitFor(t.loadSupplierInfo(QCoro::waitFor(list.loadList(1, std::move(args))).first()));
        QVERIFY(t.acntTotal && t.acntTotal->billCount.value_or(0) > 0);
        t.debtCtrl = QStringLiteral("1");
        // The save itself succeeds; the changed opening payable simply has no effect on the store.
        QVERIFY(QCoro::waitFor(t.saveSupplierInfo(trading)));
        QCOMPARE(SandboxPartners::of(sb.server()).openingDebt(trading), before);
    }

    // A supplier with bills stays; one without leaves the store and the partner list.
    void deleteSupplier() {
        TestSandbox sb;
        custtest::startFirm(sb);
        ToastRecorder toasts;
        const int trading = spltest::suppliers(sb, true).first();
        QVERIFY(!QCoro::waitFor(SupplierListModel::deleteSupplier({trading})));
        QVERIFY(SandboxPartners::of(sb.server()).partner(trading));
        QVERIFY(toasts.shown.last().text.contains("已有单据"));
        // Deleting goes to the shared partner address and not to the supplier list, with the ids
        // in an array even for one.
        const Json body = custtest::bodyOf(sent(sb, "DELETE", "base/tp/list").last());
        QCOMPARE(custtest::js(body), custtest::js(Json{{"id_list", Json::array({trading})}}));

        // Copying an existing record gives the new partner a full set of fields. Its new id has no
        // bills, so this one can be deleted.
        Json fresh = *SandboxPartners::of(sb.server()).partner(trading);
        const int id = SandboxPartners::of(sb.server()).newPartnerId();
        fresh["id"] = id;
        SandboxPartners::of(sb.server()).add(fresh, 0);
        QVERIFY(QCoro::waitFor(SupplierListModel::deleteSupplier({id})));
        QVERIFY(!SandboxPartners::of(sb.server()).partner(id));
        QVERIFY(!QCoro::waitFor(TpModel::loadTp(id)));
    }
};

KELVO_TEST_CLASS(TestSupplierModels);
#include "tst_supplier_models.moc"
