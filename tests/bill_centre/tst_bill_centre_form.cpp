/*
 * Runs a real bill list form against a sandbox service and checks it from three sides: the grid's
 * rows, the model's loaded bills and the requests the sandbox recorded. Tests mostly put bills
 * into the sandbox first, then open the form, since opening loads the first page, and then act
 * through cells, menu entries and dialog buttons. Replies arrive asynchronously, so a test waits
 * for a visible sign of completion before it reads the outcome. The host made for each run holds
 * both the form and the sandbox, which lets tests count requests and rows from zero.
 */
#include "bill_centre_fixture.h"
#include "pages/bill/list/bill_list_filter_page.h"
#include "support/test_registry.h"

using namespace billcentre;

namespace {

QStringList listQueries(TestSandbox &sb, const QString &key) {
    QStringList out;
    for (const SandboxRequest &r : requestsTo(sb, QStringLiteral("bill/list")))
        out << (r.hasQuery(key) ? r.queryValue(key) : QStringLiteral("<none>"));
    return out;
}

// A missing row or cell reads as an empty text instead of failing, so this can be polled while a
// row is being replaced or is filtered away.
QString cellText(const MosraRowPtr &row, const QString &field) {
    const MosraCell *c = row ? row->cell(field) : nullptr;
    return c ? c->value().toString() : QString();
}

} // namespace

// The bill centre form driven over the sandbox: opening, new bills, the
// previous/next list and save codes, deletes and the batch menu.
class TestBillCentreForm : public QObject {
    Q_OBJECT

    std::unique_ptr<CentreHost> h_;
    // Valid between init() and cleanup() only: the pointer is dereferenced unchecked.
    CentreHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

private Q_SLOTS:
    // Qt Test calls this before every test function and again for every data row, so no bills,
    // toasts or opened forms carry over from one row to the next.
    void init() { h_ = std::make_unique<CentreHost>(); }
    // Runs also after a failed check, which returns from the test early, so the host is torn down
    // here and not at the end of each test.
    void cleanup() { h_.reset(); }

    // 合计 adds the figures of bills of one type only (sales with purchases add
    // to nothing); 仓库 and 业务员 name the bill's warehouse and staff also when
    // the bill keeps only their ids.
    void totalsOfOneTypeAndNames_data() {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<bool>("summed");
        // Two bills are expected to add up to 200.0 and a quantity of 4, so this row depends on
        // the fixture's defaults giving 100 and 2 per bill.
        QTest::newRow("sales") << QList<int>{4, 4} << true;
        QTest::newRow("sales and purchases") << QList<int>{4, 1} << false;
    }
    void totalsOfOneTypeAndNames() {
        QFETCH(QList<int>, types);
        QFETCH(bool, summed);
        for (const int type : types)
            putBill(sb(), {.typeId = type, .named = false});
        h().open();
        QCOMPARE(h().grid()->rows().size(), types.size());
        MosraGrid *view = h().form->grid()->grid();
        MosraColumnPtr total, qty;
        for (const MosraColumnPtr &c : h().grid()->columns()) {
            if (c->field == "final_total")
                total = c;
            if (c->field == "qty")
                qty = c;
        }
        QVERIFY(total && qty);
        // The comma expression flushes pending grid changes on every poll, then tests the footer.
        // "isEmpty() != summed" covers both rows: with summed true the footer must have text, with
        // summed false it must be empty.
        QTRY_VERIFY_WITH_TIMEOUT((view->flushChanges(), view->footerText(*total).isEmpty() != summed), 20000);
        if (summed) {
            QCOMPARE(view->footerText(*total).remove(',').toDouble(), 200.0);
            QCOMPARE(view->footerText(*qty).toDouble(), 4.0);
        } else {
            QVERIFY(view->footerText(*qty).isEmpty());
        }
        // The expected names come from the sandbox's own tables, under id 1 for both, so the
        // fixture's bills must refer to warehouse 1 and owner 1.
        const SandboxWorld &w = SandboxWorld::of(sb().server());
        const QString whse = QString::fromStdString(SandboxWorld::findIn(w.warehouses, 1).value("name", std::string()));
        const QString owner = QString::fromStdString(SandboxWorld::findIn(w.owners, 1).value("name", std::string()));
        // A name that is not found falls back to an empty text. Without this check, empty names
        // would match empty cells and the loop below would pass.
        QVERIFY(!whse.isEmpty() && !owner.isEmpty());
        for (const MosraRowPtr &r : h().grid()->rows()) {
            QCOMPARE(r->cell(QStringLiteral("whse_name"))->value().toString(), whse);
            QCOMPARE(r->cell(QStringLiteral("owner_name"))->value().toString(), owner);
        }
    }

    void oneTypeFromTheLeftMenu() {
        putBill(sb(), {.typeId = 4});
        putBill(sb(), {.typeId = 1});
        // The type 1 bill stays in the sandbox, so a single row shows that the type limit was
        // applied.
        h().open({.typeIdList = QList<int>{4}});
        QCOMPARE(h().grid()->rows().size(), 1);
        QVERIFY(h().form->addButton());
        // With exactly one type the new bill opens at once, with no type to pick first;
        // addButton() covers the case where a choice is offered.
        QCoro::waitFor(h().form->addBill());
        QCOMPARE(h().openings.opened.size(), 1);
        QCOMPARE(h().openings.opened.last().typeId, 4);
        // An opening without a bill id is a new bill.
        QVERIFY(!h().openings.opened.last().billId);
        h().form->reload();
        h().waitIdle();
        // The loop below compares nothing when the list is empty, so there must be at least one
        // request. It covers the first load and the reload alike.
        QVERIFY(!listQueries(sb(), "type_id_list").isEmpty());
        for (const QString &types : listQueries(sb(), "type_id_list"))
            QCOMPARE(types, QString("4"));
    }

    // The route "BillListForm" reads its three whole numbers, each may be absent.
    void routeArguments_data() {
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("sent"); // status|source|settle of the first page
        QTest::newRow("none") << "" << true << "<none>|<none>|<none>";
        QTest::newRow("status") << R"({"billStatus":1})" << true << "1|<none>|<none>";
        QTest::newRow("all three") << R"({"billStatus":2,"billSource":2,"billSettle":0})" << true << "2|2|0";
        // A number given as text is refused with RouteArgumentError, so no form is built and the
        // "sent" column is not looked at.
        QTest::newRow("status as text") << R"({"billStatus":"1"})" << false << "";
    }
    void routeArguments() {
        QFETCH(QString, args);
        QFETCH(bool, built);
        QFETCH(QString, sent);
        // An empty text is not a JSON document, so the row without arguments uses default
        // RouteArgs instead of parsing.
        const RouteArgs read = args.isEmpty() ? RouteArgs() : RouteArgs(Json::parse(args.toStdString()));
        BillListForm *form = nullptr;
        // Only the argument error is expected here. It leaves form null, which is what the rows
        // with built = false compare against; any other exception still fails the test.
        try {
            form = qobject_cast<BillListForm *>(FormRouteList::pageRoutes().value("/BillListForm")(read));
        } catch (const RouteArgumentError &) {
        }
        QCOMPARE(form != nullptr, built);
        if (!form)
            return;
        // This test does not go through open(), so the host is handed the form here, before the
        // host is asked to wait for it.
        h().form = form;
        QCoro::waitFor(FormRoutes::newTab(form, QStringLiteral("BillListForm")));
        h().waitIdle();
        const SandboxRequest r = requestsTo(sb(), "bill/list").last();
        QStringList got;
        for (const char *key : {"status", "source", "settle"})
            got << (r.hasQuery(key) ? r.queryValue(key) : QStringLiteral("<none>"));
        QCOMPARE(got.join(u'|'), sent);
    }

    void addButton_data() {
        // The optional keeps "no types given" apart from a list holding 0: the first hides the
        // button, the second shows it.
        QTest::addColumn<std::optional<QList<int>>>("types");
        QTest::addColumn<bool>("shown");
        QTest::newRow("type 12") << std::optional<QList<int>>(QList<int>{12}) << false;
        QTest::newRow("several types") << std::optional<QList<int>>(QList<int>{4, 5}) << false;
        QTest::newRow("no types") << std::optional<QList<int>>() << false;
        QTest::newRow("every type (0)") << std::optional<QList<int>>(QList<int>{0}) << true;
    }
    void addButton() {
        QFETCH(std::optional<QList<int>>, types);
        QFETCH(bool, shown);
        h().open({.typeIdList = types});
        QCOMPARE(h().form->addButton() != nullptr, shown);
        if (!shown)
            return;
        clickButton(h().form->addButton());
        QVERIFY(waitUntil([] { return ModalRoute::top(); }));
        QStringList offered;
        // A button's caption is held by a text widget inside it, so names are collected from that
        // child and buttons without one are passed over.
        for (auto *b : ModalRoute::top()->findChildren<ExButton *>())
            if (auto *t = b->findChild<SuperRichText *>())
                offered << t->text();
        // These four types must be missing from the choice. The "-" stands in when a type has no
        // configured name.
        for (int left : {3, 6, 12, 17})
            QVERIFY(!offered.contains(Firm::billConfigList.value(left).typeName.value_or("-")));
        QVERIFY(offered.contains(Firm::billConfigList.value(4).typeName.value_or("-")));
        // The button is found by the configured name of type 1, and pressing it must open a new
        // bill of that same type.
        ExButton *purchase = nullptr;
        for (auto *b : ModalRoute::top()->findChildren<ExButton *>())
            if (auto *t = b->findChild<SuperRichText *>(); t && t->text() == Firm::billConfigList.value(1).typeName)
                purchase = b;
        QVERIFY(purchase);
        clickButton(purchase);
        QVERIFY(waitUntil([this] { return !h().openings.opened.isEmpty(); }));
        QCOMPARE(h().openings.opened.last().typeId, 1);
    }

    void presetFilters() {
        h().open({.whseId = 2, .date = QDate(2026, 12, 1)});
        const SandboxRequest r = requestsTo(sb(), "bill/list").last();
        // The one preset date is sent as both ends of the range, so the list covers 2026-12-01
        // alone.
        QCOMPARE(r.queryValue("min_date"), QString("2026-12-01"));
        QCOMPARE(r.queryValue("max_date"), QString("2026-12-01"));
        QCOMPARE(r.queryValue("whse_id"), QString("2"));
        QVERIFY(!r.hasQuery("whse_ex_id"));
    }

    // The third row opens with every row in grid order; code 1 refreshes that
    // row by a one-bill request, code 2 removes it.
    void openWithPreviousNext() {
        QList<int> ids;
        for (int i = 0; i < 4; ++i)
            ids << putBill(sb(), {.typeId = 4});
        h().open({.typeIdList = QList<int>{4}});
        // The order is read from the grid, not from the order in which bills were put, because the
        // previous/next list has to follow what the user sees.
        const QList<int> shown = h().rowIds();
        QCOMPARE(shown.size(), 4);
        h().doubleClick(shown[2]);
        QVERIFY(waitUntil([this] { return !h().openings.opened.isEmpty(); }));
        // Held as a copy: openRow() below adds to the list of openings, which may move its
        // elements, and this opening's callback is called again at the end.
        const BillFormArgs opened = h().openings.opened.last();
        QCOMPARE(opened.billId, std::optional<int>(shown[2]));
        QList<int> next;
        for (const BillListItem &item : opened.nextBillList)
            next << item.id;
        QCOMPARE(next, shown);

        // The stored bill is changed behind the form's back, so the new summary can reach the row
        // only by a fresh request.
        SandboxBills::of(sb().server()).edit(shown[2])->operator[]("summary") = "改过的摘要";
        opened.onSavedBill(1);
        QVERIFY(waitUntil([&] { return cellText(h().rowOf(shown[2]), "summary") == "改过的摘要"; }));
        QCOMPARE(requestsTo(sb(), "bill/list").last().queryValue("id"), QString::number(shown[2]));
        // A later select-all counts the whole list, not the one bill.
        QCoro::waitFor(h().form->model()->setSelect({.select = true}));
        QCOMPARE(h().form->model()->selectCount, 4);
        // The id used for the one-bill refresh must not linger in the list's query, or the count
        // would be 1 instead of 4.
        QVERIFY(!requestsTo(sb(), "bill/count").last().hasQuery("id"));

        // A bill that left the list's types keeps its row as it was.
        SandboxBills::of(sb().server()).edit(shown[1])->operator[]("type_id") = 5;
        // The changed summary is the marker: it would show in the row if the refresh took this
        // bill over.
        SandboxBills::of(sb().server()).edit(shown[1])->operator[]("summary") = "不再列出";
        h().form->openRow(h().rowOf(shown[1]));
        h().openings.opened.last().onSavedBill(0);
        // The expected text is already in the row, so the check below would pass at once. The
        // pause gives a late reply time to do its work first.
        QTest::qWait(100);
        QTRY_COMPARE(cellText(h().rowOf(shown[1]), "summary"), QString("测试单据"));

        opened.onSavedBill(2);
        QVERIFY(waitUntil([&] { return h().rowIds().size() == 3; }));
        QVERIFY(!h().rowIds().contains(shown[2]));
        // Row numbers are counted again after a removal: the last of the four rows read 4, and
        // must now read 3.
        QCOMPARE(cellText(h().grid()->rows().last(), kFormGridRowNumberField), QString("3"));
    }

    // "改" opens its own row's bill as a double click does (the form gives no
    // modify handler), with no current row yet and with another row current.
    void modifyCellOpensTheBill() {
        // The two bills differ in type, so the type of an opening tells which row it came from as
        // well as the id does.
        const int id = putBill(sb(), {.typeId = 5});
        const int other = putBill(sb(), {.typeId = 4});
        h().open();
        h().clickCell(id, kFormGridModifyField);
        QVERIFY(waitUntil([this] { return h().openings.opened.size() == 1; }));
        QCOMPARE(h().openings.opened.last().typeId, 5);
        QCOMPARE(h().openings.opened.last().billId, std::optional<int>(id));
        // Makes the first bill's row current, so a form that opened the current row instead of the
        // clicked one would be caught by the next click.
        h().clickCell(id, "code");
        h().clickCell(other, kFormGridModifyField);
        QVERIFY(waitUntil([this] { return h().openings.opened.size() == 2; }));
        QCOMPARE(h().openings.opened.last().typeId, 4);
        QCOMPARE(h().openings.opened.last().billId, std::optional<int>(other));
    }

    void deleteDraft() {
        const int draft = putBill(sb(), {.status = 0, .summary = "一张草稿"});
        h().open();
        h().clickCell(draft, kFormGridDelField);
        QVERIFY(waitUntil([] { return ModalRoute::top(); }));
        // The whole text is compared, including the space before the line break. The code is "BC"
        // followed by the id, so bill 7 reads BC7.
        QCOMPARE(CentreHost::dialogText(),
                 QString("销售单：BC%1 \n一张草稿\n\n警告！单据删除后将不可恢复\n确认删除吗？").arg(draft));
        QVERIFY(billform::pressDialogButton("确定"));
        // The removal has to show in three places: the grid, the sandbox's store and the model's
        // loaded bills.
        QVERIFY(waitUntil([&] { return h().rowIds().isEmpty(); }));
        QVERIFY(!SandboxBills::of(sb().server()).contains(draft));
        QVERIFY(h().form->model()->bills().isEmpty());
    }

    // A delete the service refuses keeps its row.
    void refusedDeleteKeepsTheRow() {
        const int draft = putBill(sb(), {.status = 0});
        h().open();
        // The refusal is queued before the menu is used, since it answers the next matching
        // request.
        sb().server().answerNext("DELETE", "bill/info", SandboxReply::refusal("单据正在使用"));
        QVERIFY(h().menu(draft, "删除草稿"));
        QVERIFY(billform::pressDialogButton("确定"));
        // The toast shows that the refusal has arrived; before that, a kept row would prove
        // nothing.
        QVERIFY(waitUntil([&] { return h().toasts.texts().contains("单据正在使用"); }));
        QCOMPARE(h().rowIds(), QList<int>{draft});
    }

    void postedBillIsNotDeleted_data() {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("删 cell") << false;
        QTest::newRow("menu") << true;
    }
    void postedBillIsNotDeleted() {
        QFETCH(bool, fromMenu);
        const int posted = putBill(sb(), {.status = 1});
        h().open();
        if (fromMenu)
            QVERIFY(h().menu(posted, "删除草稿"));
        else
            h().clickCell(posted, kFormGridDelField);
        QVERIFY(waitUntil([] { return ModalRoute::top(); }));
        QVERIFY(CentreHost::dialogText().startsWith("警告|销售单：BC"));
        // The two ways in give different advice: the menu says to turn the bill into a draft
        // first, the cell speaks of a forced delete.
        QVERIFY(CentreHost::dialogText().contains(fromMenu ? "需要先改为草稿再删除" : "如需强制删除"));
        QVERIFY(billform::pressDialogButton("确定"));
        // Confirming the warning just closes it, so no request may reach the delete address.
        QCOMPARE(requestsTo(sb(), "bill/info").size(), 0);
        QCOMPARE(h().rowIds(), QList<int>{posted});
    }

    // A draft and an ordered bill ticked: the draft is ordered, its row reads
    // "已下单" without a reload, and ordering again sends nothing.
    void batchOrderStampsTheRows() {
        const int ordered = putBill(sb(), {.status = 1});
        const int draft = putBill(sb(), {.status = 0, .qty = 2});
        h().open();
        // Read after both bills are stored, so the ordering of the draft, with its quantity of 2,
        // accounts for the whole difference checked below.
        const double before = lineStock(sb());
        h().tick(draft);
        h().tick(ordered);
        const int pages = requestsTo(sb(), "bill/list").size();
        QVERIFY(h().menu(draft, "批量下单"));
        QVERIFY(waitUntil([] { return ModalRoute::top(); }));
        // The question counts both ticked bills, although the request that follows carries the
        // draft alone.
        QCOMPARE(CentreHost::dialogText(), QString("你选择了2张单据，确认进行【批量下单】吗?"));
        QVERIFY(billform::pressDialogButton("确定"));
        QVERIFY(waitUntil([&] { return cellText(h().rowOf(draft), "status") == "1"; }));
        // The body is compared as text, so key order and spacing matter. For draft 8 it is
        // {"dst_status":1,"id_list":[8],"select_all":false}.
        QCOMPARE(QString::fromUtf8(requestsTo(sb(), "bill/batch_process").last().body),
                 QString(R"({"dst_status":1,"id_list":[%1],"select_all":false})").arg(draft));
        QVERIFY(h().dialogs.shown.contains("tips:批量处理完成！其中\n下单完成 1 张"));
        QCOMPARE(requestsTo(sb(), "bill/list").size(), pages); // no reload
        QCOMPARE(lineStock(sb()), before - 2);
        for (const BillListData &b : h().form->model()->bills())
            QCOMPARE(*b.status, 1);
        // A finished batch clears the ticks, so the draft has to be ticked again before the second
        // attempt.
        QVERIFY(h().grid()->stateManager()->checkedRows().isEmpty());
        h().tick(draft);
        QVERIFY(h().menu(draft, "批量下单"));
        QVERIFY(billform::pressDialogButton("确定"));
        QVERIFY(waitUntil([this] { return !h().dialogs.shown.isEmpty() && h().dialogs.shown.last().contains("都已下单"); }));
        // Still the one request from the first round: a batch in which every bill has the wanted
        // status stops before sending.
        QCOMPARE(requestsTo(sb(), "bill/batch_process").size(), 1);
    }

    // A ticked draft hidden by the grid's filter is stamped too: clearing the
    // filter shows it ordered, not with the status it had before.
    void batchStampsRowsAFilterHides() {
        const int hidden = putBill(sb(), {.status = 0});
        const int shown = putBill(sb(), {.status = 0});
        h().open();
        // Both rows are ticked before the filter is set, while the row to be hidden can still be
        // reached.
        h().tick(hidden);
        h().tick(shown);
        MosraGridStateManager *sm = h().grid()->stateManager();
        // The id is captured by value because the grid goes on calling the filter after this
        // statement.
        sm->setFilter([hidden](const MosraRowPtr &r) { return r->cell(QStringLiteral("id"))->value().toInt() != hidden; });
        QVERIFY(waitUntil([&] { return !h().rowOf(hidden); }));
        QVERIFY(h().menu(shown, "批量下单"));
        QVERIFY(billform::pressDialogButton("确定"));
        // The visible row is the sign that the batch is done; the hidden one is looked up only
        // after the filter is gone.
        QVERIFY(waitUntil([&] { return cellText(h().rowOf(shown), "status") == "1"; }));
        sm->setFilter(nullptr);
        QVERIFY(waitUntil([&] { return h().rowOf(hidden) != nullptr; }));
        QCOMPARE(cellText(h().rowOf(hidden), "status"), QString("1"));
    }

    // The grid sorted out of the loaded order: the ordered drafts' rows still
    // read "已下单" and the bill left unticked keeps its status, in the grid
    // and in the loaded bills.
    void batchStampsSortedRows() {
        const int a = putBill(sb(), {.status = 0});
        const int b = putBill(sb(), {.status = 0});
        const int kept = putBill(sb(), {.status = 0});
        h().open();
        MosraGridStateManager *sm = h().grid()->stateManager();
        MosraColumnPtr code;
        for (const MosraColumnPtr &c : sm->columns())
            if (c->field == QStringLiteral("code"))
                code = c;
        QVERIFY(code);
        const QList<int> loaded = h().rowIds();
        sm->sortAscending(code, true);
        // The sort must really change the order, or the test would not tell stamping by bill from
        // stamping by position. The wait fails if the loaded order already rises by code.
        QVERIFY(waitUntil([&] { return h().rowIds() != loaded; }));
        h().tick(a);
        h().tick(b);
        QVERIFY(h().menu(a, "批量下单"));
        QVERIFY(billform::pressDialogButton("确定"));
        QVERIFY(waitUntil([&] { return cellText(h().rowOf(a), "status") == "1"; }));
        QCOMPARE(cellText(h().rowOf(b), "status"), QString("1"));
        QCOMPARE(cellText(h().rowOf(kept), "status"), QString("0"));
        const BillListModel &model = *h().form->model();
        // Each loaded bill is judged by its id, since a row's place in the sorted grid says
        // nothing about its index in the model.
        for (qsizetype i = 0; i < model.loadedCount(); ++i)
            QCOMPARE(*model.bill(i).status, *model.bill(i).id == kept ? 0 : 1);
    }

    // Under select-all, unticking a row ends it: the batch leaves that bill out.
    void untickEndsSelectAll() {
        const int a = putBill(sb(), {.status = 0});
        const int b = putBill(sb(), {.status = 0});
        h().open();
        MosraGridStateManager *sm = h().grid()->stateManager();
        // Two steps stand for ticking the head's box: the first ticks the rows, the second
        // delivers the event for all rows to the grid's handler.
        sm->toggleAllRowChecked(true);
        sm->onRowChecked(MosraGridOnRowCheckedEvent::all(true));
        // The count arrives later than the tick, so it is awaited before a row is unticked.
        QVERIFY(waitUntil([this] { return h().form->model()->selectCount == 2; }));
        QVERIFY(h().form->model()->selectAll);
        h().tick(a, false);
        QVERIFY(!h().form->model()->selectAll);
        QCOMPARE(h().form->model()->selectCount, 1);
        // Of two selected bills one is left, and the candidates for status 1 name it explicitly.
        QCOMPARE(h().form->model()->batchCandidates(1), QList<int>{b});
    }

    // The service did fewer than sent: the list reloads instead of stamping.
    void shortCountReloads() {
        // The quantity exceeds the stock by 1000, so the bill cannot be shipped and the service
        // reports fewer done than the one sent.
        const int tooMuch = putBill(sb(), {.typeId = 4, .status = 0, .qty = lineStock(sb()) + 1000});
        h().open();
        h().tick(tooMuch);
        const int pages = requestsTo(sb(), "bill/list").size();
        QVERIFY(h().menu(tooMuch, "批量发货"));
        QVERIFY(billform::pressDialogButton("确定"));
        // Both conditions are needed: the request is counted before its rows are in the grid, so
        // the end of loading has to be awaited too.
        QVERIFY(waitUntil([&] { return requestsTo(sb(), "bill/list").size() > pages && !h().grid()->isLoading(); }));
        QTest::qWait(50);
        QTRY_COMPARE(cellText(h().rowOf(tooMuch), "status"), QString("0"));
    }

    void refusedBatchLeavesTheGrid() {
        const int draft = putBill(sb(), {.status = 0});
        h().open();
        h().tick(draft);
        sb().server().answerNext("POST", "bill/batch_process", SandboxReply::refusal("服务繁忙"));
        QVERIFY(h().menu(draft, "批量下单"));
        QVERIFY(billform::pressDialogButton("确定"));
        QVERIFY(waitUntil([this] { return !h().dialogs.shown.isEmpty() && h().dialogs.shown.last().startsWith("tips:批量处理失败!..."); }));
        QCOMPARE(cellText(h().rowOf(draft), "status"), QString("0"));
        // The tick stays after a refusal, unlike after a finished batch, which clears it.
        QCOMPARE(h().grid()->stateManager()->checkedRows().size(), 1);
    }

    // Every reload from the first page starts the loaded bills afresh.
    void refreshEmptiesTheLoadedBills() {
        putBill(sb(), {});
        putBill(sb(), {});
        h().open();
        QCoro::waitFor(h().grid()->buildGridData(true));
        h().waitIdle();
        // Two bills loaded twice must still count 2; pages added to the old list would give 4.
        QCOMPARE(h().form->model()->bills().size(), 2);
        // A reload asked while a page loads is not dropped.
        sb().server().delayNext("GET", "bill/list", 200);
        // Deliberately not awaited: the delayed reply keeps this load running while a third bill
        // is stored and the next reload is asked for.
        h().grid()->buildGridData(true);
        putBill(sb(), {});
        h().grid()->buildGridData(true);
        QVERIFY(waitUntil([this] { return h().grid()->rows().size() == 3 && !h().grid()->isLoading(); }));
        // The two overlapping reloads must leave each bill once in the model, in step with the
        // three rows.
        QCOMPARE(h().form->model()->bills().size(), 3);
    }

    // "清除筛选" keeps the form's own type: the list stays of it and "新增" still finds it.
    void clearingTheFilterKeepsTheFormsType() {
        h().open({.typeIdList = QList<int>{4}});
        clickButton(h().form->filterButton());
        BillListFilterPage *page = nullptr;
        // The assignment inside the condition keeps the page that the poll finds, for use once the
        // wait is over.
        QVERIFY(waitUntil([&] { return (page = h().win->findChild<BillListFilterPage *>()); }));
        clickButton(page->clearButton());
        // Clearing also closes the filter page and reloads the list, so both are awaited before
        // the latest request is read.
        QVERIFY(waitUntil([this] { return !h().grid()->isLoading() && !h().win->findChild<BillListFilterPage *>(); }));
        h().waitIdle();
        QCOMPARE(listQueries(sb(), "type_id_list").last(), QString("4"));
        // Adding directly works from the form's single type, so it would not open a type 4 bill if
        // clearing had dropped that type.
        QCoro::waitFor(h().form->addBill());
        QCOMPARE(h().openings.opened.last().typeId, 4);
    }
};

KELVO_TEST_CLASS(TestBillCentreForm);
#include "tst_bill_centre_form.moc"
