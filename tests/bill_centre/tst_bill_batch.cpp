/*
 * Checks which bills a batch picks, what is sent to the service, and how the answer changes the
 * model, the grid rows and the stored bills. Most tests put bills in the sandbox, load them into a
 * model with some ticked, run one operation and then compare the request, the dialogs, the store
 * and the selection. The stamping tests need no service: they build bills or rows in memory and
 * compare each one with the status its id should have. Each test and data row starts with a fresh
 * host and an emptied bill store, so bills must be put before the model loads them.
 */
#include "bill_centre_fixture.h"
#include "clock/clock.h"
#include "grid_engine/grid_fixture.h"
#include "support/test_registry.h"
#include "sandbox_world.h"
#include "util/wechat_share.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

using namespace billcentre;

// The batch operations of the bill list model, over HTTP against the sandbox.
class TestBillBatch : public QObject {
    Q_OBJECT

    std::unique_ptr<billform::BillFormHost> host_;
    // The host exists only between init() and cleanup(), so neither this nor dialogs() may be used
    // outside a running test.
    TestSandbox &sb() { return host_->sb; }
    auto &dialogs() { return host_->dialogs; }

    // A model that has loaded every stored bill, the listed ids ticked.
    std::unique_ptr<BillListModel> loaded(const QList<int> &ticked) {
        // The list is read once, here: a bill put after this call is in the store but not in the
        // model. Ticks are set by index, so they have to follow the load.
        auto model = std::make_unique<BillListModel>();
        QCoro::waitFor(model->loadBillList(true));
        for (int i = 0; i < model->bills().size(); ++i)
            if (ticked.contains(*model->bills()[i].id))
                QCoro::waitFor(model->setSelect({.index = i, .select = true}));
        return model;
    }
    Json lastBody(const QString &path) {
        // With no request to the path the result is a null Json, not a parse error on empty text.
        const auto list = requestsTo(sb(), path);
        return list.isEmpty() ? Json() : Json::parse(list.last().body.toStdString());
    }

private Q_SLOTS:
    void init() {
        // Qt Test calls this before each data row too, so bills, dialogs and requests do not carry
        // over from one row to the next.
        host_ = std::make_unique<billform::BillFormHost>();
        onlyOwnBills(sb());
    }
    void cleanup() { host_.reset(); }

    // The dst column is the status aimed at: 1 orders, 2 ships. Ids are known only once the bills
    // are put, so the expected bills are given as positions: in the first row, bills 0 and 1 have
    // statuses 0 and 1, and ordering leaves position 0.
    void candidates_data() {
        QTest::addColumn<int>("dst");
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<int>>("expected"); // positions of the bills sent
        QTest::newRow("order: the draft, not the ordered") << 1 << QList<int>{4, 4} << QList<int>{0, 1} << QList<int>{0};
        QTest::newRow("order: nothing left") << 1 << QList<int>{4} << QList<int>{1} << QList<int>{};
        QTest::newRow("ship: a sale return ordered") << 2 << QList<int>{5} << QList<int>{1} << QList<int>{0};
        // Both bills are drafts, so the type alone decides: the purchase (1) is passed over and
        // the sale (4) at position 1 is kept.
        QTest::newRow("ship: not a purchase draft") << 2 << QList<int>{1, 4} << QList<int>{0, 0} << QList<int>{1};
        QTest::newRow("ship: not a shipped sale") << 2 << QList<int>{4, 6} << QList<int>{2, 0} << QList<int>{1};
    }
    void candidates() {
        QFETCH(int, dst);
        QFETCH(QList<int>, types);
        QFETCH(QList<int>, statuses);
        QFETCH(QList<int>, expected);
        QList<int> ids;
        for (int i = 0; i < types.size(); ++i)
            ids << putBill(sb(), {.typeId = types[i], .status = statuses[i]});
        putBill(sb(), {.typeId = 4, .status = 0}); // not ticked: never a candidate
        auto model = loaded(ids);
        // Turns positions into the ids just made. The comparison is of lists, so the order of the
        // candidates counts as well.
        QList<int> want;
        for (int at : expected)
            want << ids[at];
        QCOMPARE(model->batchCandidates(dst), want);
    }

    // After a batch, exactly the bills among the ids the service did take the
    // status, in the model and in the grid's rows, whether the ids lie close
    // together or far apart (and below zero); others stay as they were.
    void stampingMarksExactlyTheIds_data() {
        QTest::addColumn<QList<int>>("loaded");
        QTest::addColumn<QList<int>>("done");
        // The last loaded id is among the done ones here and in the next two rows, so the row with
        // its own field list has to be stamped too, not just skipped correctly.
        QTest::newRow("close together") << QList<int>{100, 101, 102, 105, 119, 120} << QList<int>{101, 105, 120};
        // The ids span about two billion, so a lookup table as wide as the range would be far too
        // large.
        QTest::newRow("far apart") << QList<int>{1, 7, 2000000000, 64, 65} << QList<int>{1, 2000000000, 65};
        QTest::newRow("below zero") << QList<int>{-70, -5, -1, 0, 3} << QList<int>{-70, -1, 3};
        // 9 and 12 lie directly beside the loaded 10 and 11, which catches a range check that is
        // off by one.
        QTest::newRow("none loaded") << QList<int>{10, 11} << QList<int>{9, 12, 500};
    }
    void stampingMarksExactlyTheIds() {
        QFETCH(QList<int>, loaded);
        QFETCH(QList<int>, done);
        BillListModel model;
        QList<MosraRowPtr> rows;
        const MosraRowFieldsPtr shared = MosraRowFields::of({"id", "code", "status"});
        for (int i = 0; i < loaded.size(); ++i) {
            BillListData bill;
            bill.id = loaded[i];
            bill.status = 0;
            bill.settle = 0;
            bill.source = 1;
            bill.isSelected = true;
            model.appendBills({bill});
            // the last row has a field list of its own, as a row added apart would
            rows << (i + 1 < loaded.size() ? MosraRow::create(shared, {loaded[i], QString("XS%1").arg(i), 0})
                                           : MosraRow::create({{"status", 0}, {"id", loaded[i]}}));
        }
        // Ids are looked up cell by cell, so a row lacking that cell must be passed over and keep
        // its status.
        rows << MosraRow::create({{"status", 0}}); // a row without an id
        model.stampStatus(done, 1);
        BillListForm::stampRows(rows, done, 1);
        // Bill i and row i were made from the same id, so one index serves both. A stamped bill
        // also loses its tick, while the others stay ticked.
        for (int i = 0; i < loaded.size(); ++i) {
            const bool hit = done.contains(loaded[i]);
            QCOMPARE(*model.bills()[i].status, hit ? 1 : 0);
            QCOMPARE(model.bills()[i].isSelected.value_or(false), !hit);
            QCOMPARE(rows[i]->cell("status")->value().toInt(), hit ? 1 : 0);
        }
        QCOMPARE(rows.last()->cell("status")->value().toInt(), 0);
    }

    // The grid's rows of the loaded bills are stamped at the bills' places
    // while they stand in the loaded order; any other order, a missing row or
    // a row of its own still stamps exactly the rows of the done ids.
    void stampingLoadedRows_data() {
        QTest::addColumn<QString>("grid");
        QTest::newRow("in the loaded order") << "loaded";
        QTest::newRow("sorted the other way") << "reversed";
        QTest::newRow("a row dropped") << "dropped";
        QTest::newRow("a row of its own") << "extra";
        QTest::newRow("one pair swapped") << "swapped";
    }
    void stampingLoadedRows() {
        QFETCH(QString, grid);
        constexpr int kBills = 60;
        BillListModel model;
        QList<MosraRowPtr> rows;
        const MosraRowFieldsPtr fields = MosraRowFields::of({"code", "status", "id"});
        for (int i = 0; i < kBills; ++i) {
            BillListData bill;
            // Position 41 gets id 503, the id of position 3, and 541 does not occur. A place found
            // by id is therefore not unique.
            bill.id = 500 + (i == 41 ? 3 : i); // one bill loaded twice, as pages that overlap give it
            bill.status = 0;
            bill.settle = 0;
            bill.source = 1;
            // Position 3 is not ticked but position 41 is (41 % 3 = 2), so 503 becomes a candidate
            // through its second copy alone, and both copies must still end up stamped.
            bill.isSelected = i % 3 != 0;
            model.appendBills({bill});
            rows << MosraRow::create(fields, {QString("XS%1").arg(i), 0, *bill.id});
        }
        // Each change breaks the match between row and bill positions. After the removal, row 17
        // shows bill 18's id, 518; the inserted row has id 503 but no bill at its place, and
        // pushes the later rows down by one.
        if (grid == "reversed")
            std::reverse(rows.begin(), rows.end());
        else if (grid == "dropped")
            rows.removeAt(17);
        else if (grid == "extra")
            rows.insert(5, MosraRow::create(fields, {QString("XS-"), 0, 503}));
        else if (grid == "swapped")
            rows.swapItemsAt(3, 4);
        // Taken before stamping, because a bill that already has status 1 is no longer a candidate
        // for ordering.
        const QList<int> done = model.batchCandidates(1);
        // Guards the setup: 510 is ticked (10 % 3 = 1), while 500, at position 0, is not.
        QVERIFY(done.contains(503) && done.contains(510) && !done.contains(501 - 1));
        const std::vector<StampedBill> stamped = model.stampStatus(done, 1);
        // The stamped places refer to the model's order, so they have to come from the same model
        // and the same done list as the other arguments.
        BillListForm::stampLoadedRows(rows, model.loadedCount(), stamped, done, 1);
        for (const MosraRowPtr &row : rows) {
            const int id = row->cell("id")->value().toInt();
            QCOMPARE(row->cell("status")->value().toInt(), done.contains(id) ? 1 : 0);
        }
        for (qsizetype i = 0; i < model.loadedCount(); ++i) {
            QCOMPARE(*model.bill(i).status, done.contains(*model.bill(i).id) ? 1 : 0);
            // A done bill must not stay ticked, or the next batch would pick it up again.
            QVERIFY(!(done.contains(*model.bill(i).id) && model.isTicked(i)));
        }
    }

    // Lists long enough to be stamped in pieces on several threads (and a
    // short one beside them), sorted by status (the rows keep the sort
    // values) and by code, then rows with a field order of their own
    // appended: exactly the rows of the done ids take the status, in whichever
    // piece they fall, their other cells and every other row stay, and a sort
    // by status after follows the new statuses.
    void longListsStampExactlyTheIds_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("one thread") << 1000;
        QTest::newRow("on threads") << 140000;
        QTest::newRow("on threads, an odd count") << 200003;
    }
    void longListsStampExactlyTheIds() {
        QFETCH(int, count);
        constexpr int kAppended = 5000;
        // Scatters the ids without repeating one: 7919 is prime and divides none of the three
        // totals, so the products run through each remainder once. With 1000 rows the total is
        // 6000, and i = 1 gives 1000 + 7919 % 6000 = 2919.
        const auto idOf = [count](int i) { return 1000 + int(qint64(i) * 7919 % (count + kAppended)); };
        const auto codeOf = [](int id) { return QStringLiteral("XS%1").arg(id % 977, 4, 10, QLatin1Char('0')); };
        // Together with isDone this gives every mix: 1000 goes from 2 to 1, 1001 from 0 to 1, 1005
        // keeps 2 and 1002 keeps 0.
        const auto statusBefore = [](int id) { return id % 5 == 0 ? 2 : 0; };
        const auto isDone = [](int id) { return id % 3 != 0; };

        auto id = gridtest::column("id", MosraColumnType::integer());
        auto code = gridtest::textColumn("code");
        auto status = gridtest::textColumn("status");
        const MosraRowFieldsPtr fields = MosraRowFields::of({"id", "code", "status"});
        QList<MosraRowPtr> rows;
        rows.reserve(count);
        for (int i = 0; i < count; ++i)
            rows << MosraRow::create(fields, {idOf(i), codeOf(idOf(i)), statusBefore(idOf(i))});
        gridtest::Grid g({.columns = {id, code, status}, .rows = rows});
        // Sorting by status first makes the rows hold sort values for the old statuses; sorting by
        // code then spreads the done ids over the list.
        g.sm->sortAscending(status);
        g.sm->sortDescending(code);
        // Here status is the first field instead of the third, so a field place remembered from
        // the earlier rows would hit the wrong cell.
        const MosraRowFieldsPtr apart = MosraRowFields::of({"status", "code", "id"});
        QList<MosraRowPtr> more;
        for (int i = count; i < count + kAppended; ++i)
            more << MosraRow::create(apart, {statusBefore(idOf(i)), codeOf(idOf(i)), idOf(i)});
        g.sm->appendRows(more);
        QCOMPARE(g.sm->rows().size(), qsizetype(count + kAppended));

        QList<int> done;
        for (int i = 0; i < count + kAppended; ++i)
            if (isDone(idOf(i)))
                done << idOf(i);
        // The ids run from 1000 to 999 + count + kAppended, so 999 and the last value lie just
        // outside either end.
        done << 1 << 999 << 1000 + count + kAppended; // not loaded
        // The list is a copy, but its entries point to the grid's own rows, so stamping through it
        // changes what the grid shows.
        const QList<MosraRowPtr> shown = g.sm->rows();
        BillListForm::stampRows(shown, done, 1);

        // Mismatches are counted and reported once, with the first one's place, id and statuses.
        int wrong = 0;
        QString first;
        for (qsizetype at = 0; at < shown.size(); ++at) {
            const MosraRow &row = *shown[at];
            const int rowId = row.cell("id")->value().toInt();
            // A row outside the done ids must keep its earlier status, which is 2 for multiples of
            // 5 and not 0 throughout.
            const int want = isDone(rowId) ? 1 : statusBefore(rowId);
            const int got = row.cell("status")->value().toInt();
            if (got != want || row.cell("code")->value().toString() != codeOf(rowId)) {
                if (wrong++ == 0)
                    first = QStringLiteral("row %1 (id %2): status %3, want %4").arg(at).arg(rowId).arg(got).arg(want);
            }
        }
        QVERIFY2(wrong == 0, qPrintable(QStringLiteral("%1 rows wrong; first %2").arg(wrong).arg(first)));
        QCOMPARE(g.sm->rows(), shown); // stamping moves no row

        // the sort values of the old statuses went with them
        g.sm->sortAscending(status);
        // Statuses may only rise from row to row. Id 1000 went from 2 to 1; sorted by its old
        // value it would stand among the 2s and break the rise. Multiples of 15 were not stamped
        // and keep 2, so the walk has to end there.
        int last = 0;
        for (const MosraRowPtr &row : g.sm->rows()) {
            const int now = row->cell("status")->value().toInt();
            QVERIFY2(now >= last, "a stamped row sorted by its old status");
            last = now;
        }
        QCOMPARE(last, 2);
    }

    // A draft and an ordered sale ticked: only the draft is sent, the service
    // orders it and moves its stock, and the selection ends.
    void orderSendsTheDraft() {
        const int draft = putBill(sb(), {.status = 0, .qty = 3});
        const int ordered = putBill(sb(), {.status = 1});
        auto model = loaded({draft, ordered});
        // Read after the bills are put, so the difference below comes from the batch alone.
        const double before = lineStock(sb());
        const QList<int> sent = QCoro::waitFor(model->batchProcessBill(1));
        QCOMPARE(sent, QList<int>{draft});
        QCOMPARE(model->lastBatchDone, 1);
        // The ordered Json type keeps the keys as they were sent, so this comparison fixes their
        // order as well as their values.
        QCOMPARE(QString::fromStdString(lastBody("bill/batch_process").dump()),
                 QString(R"({"dst_status":1,"id_list":[%1],"select_all":false})").arg(draft));
        QCOMPARE(requestsTo(sb(), "bill/batch_process").last().queryValue("page"), QString("1")); // the list's query
        QVERIFY(dialogs().shown.contains("loading:正在批量处理数据..."));
        QVERIFY(dialogs().shown.contains("tips:批量处理完成！其中\n下单完成 1 张"));
        QCOMPARE(statusOf(sb(), draft), 1);
        QCOMPARE(lineStock(sb()), before - 3);
        QCOMPARE(model->selectCount, 0);
        QVERIFY(!model->selectAll);
    }

    // Shipping a draft also orders it, so the message counts it under both steps: one ordered, two
    // shipped. The done count is of bills, not steps, and stays at 2.
    void shipCountsBoth() {
        const int draft = putBill(sb(), {.typeId = 5, .status = 0});
        const int ordered = putBill(sb(), {.typeId = 4, .status = 1});
        auto model = loaded({draft, ordered});
        QCOMPARE(QCoro::waitFor(model->batchProcessBill(2)).size(), 2);
        QVERIFY(dialogs().shown.contains("tips:批量处理完成！其中\n下单完成 1 张\n发货完成 2 张"));
        QCOMPARE(statusOf(sb(), draft), 2);
        QCOMPARE(statusOf(sb(), ordered), 2);
        QCOMPARE(model->lastBatchDone, 2);
    }

    // A shipment the stock cannot cover is skipped and not counted.
    void shipSkipsWhatStockCannotCover() {
        const int tooMuch = putBill(sb(), {.typeId = 4, .status = 0, .qty = lineStock(sb()) + 1000});
        auto model = loaded({tooMuch});
        // The result lists the ids that were sent, not those that succeeded; only the done count
        // of 0 shows that nothing was shipped.
        QCOMPARE(QCoro::waitFor(model->batchProcessBill(2)), QList<int>{tooMuch});
        QCOMPARE(model->lastBatchDone, 0);
        QCOMPARE(statusOf(sb(), tooMuch), 0);
    }

    // A purchase at status 2 is a candidate for neither step, so one bill serves both rows.
    void nothingToDoSendsNothing_data() {
        QTest::addColumn<int>("dst");
        QTest::addColumn<QString>("tips");
        QTest::newRow("order") << 1 << "tips:提示\n\n你选择的单据都已下单！不能重复处理。\n";
        QTest::newRow("ship") << 2 << "tips:提示\n\n你选择的单据都无需发货处理。\n";
    }
    void nothingToDoSendsNothing() {
        QFETCH(int, dst);
        QFETCH(QString, tips);
        auto model = loaded({putBill(sb(), {.typeId = 1, .status = 2})});
        QVERIFY(QCoro::waitFor(model->batchProcessBill(dst)).isEmpty());
        QCOMPARE(requestsTo(sb(), "bill/batch_process").size(), 0);
        QCOMPARE(dialogs().shown.last(), tips);
        QCOMPARE(model->selectCount, 1); // the selection stays
    }

    // When the service refuses, the result is empty, its message reaches the dialog, and the tick
    // stays so the user can try again.
    void refusalKeepsTheSelection() {
        const int draft = putBill(sb(), {.status = 0});
        auto model = loaded({draft});
        // The prepared reply has to be in place before the batch posts its request.
        sb().server().answerNext("POST", "bill/batch_process", SandboxReply::refusal("单据已被锁定"));
        QVERIFY(QCoro::waitFor(model->batchProcessBill(1)).isEmpty());
        QCOMPARE(dialogs().shown.last(), QString("tips:批量处理失败!...\n\n单据已被锁定"));
        QCOMPARE(model->selectCount, 1);
        QCOMPARE(statusOf(sb(), draft), 0);
    }

    // Types 5, 4, 4 into a sale: one new draft of the summed lines.
    void mergeMakesOneDraft() {
        const QList<int> ids{putBill(sb(), {.typeId = 5, .qty = 1}), putBill(sb(), {.typeId = 4, .qty = 2}),
                             putBill(sb(), {.typeId = 4, .status = 1, .qty = 4})};
        auto model = loaded(ids);
        // Without an index the call selects everything, which sets selectAll instead of ticking a
        // single bill.
        QCoro::waitFor(model->setSelect({.select = true}));
        QVERIFY(model->selectAll);
        QVERIFY(QCoro::waitFor(model->batchMergeBill(model->selectedIds(), 4)));
        QCOMPARE(QString::fromStdString(lastBody("bill/batch_merge")["dst_type_id"].dump()), QString("4"));
        QVERIFY(!model->selectAll);
        QCOMPARE(model->selectCount, 0);
        const auto &stored = SandboxBills::of(sb().server()).stored();
        // A copy of the newest stored bill, which is the merged draft since nothing is put after
        // the merge.
        const Json made = stored.last();
        QCOMPARE(made["type_id"].get<int>(), 4);
        QCOMPARE(made["status"].get<int>(), 0);
        // The quantities 1, 2 and 4 add up to 7. All three bills hold the same goods and
        // specification, so their lines fold into one row with one detail.
        QCOMPARE(made["qty"].get<double>(), 7.0);
        QCOMPARE(made["rows"].size(), size_t(1));
        QCOMPARE(made["rows"][0]["details"][0]["qty"].get<double>(), 7.0);
        QCOMPARE(dialogs().shown.last(),
                 QString("tips:生成销售单，编号：") + QString::fromStdString(made["code"].get<std::string>()));
    }

    // The ids come from the caller and not from ticks: the model is loaded before these two bills
    // are put, so it does not know them.
    void mergeOfMixedKindsIsRefused() {
        auto model = loaded({});
        QVERIFY(!QCoro::waitFor(model->batchMergeBill({putBill(sb(), {.typeId = 4}), putBill(sb(), {.typeId = 13})}, 4)));
        QCOMPARE(dialogs().shown.last(), QString("tips:")); // the message is the title
    }

    // The source is an ordered purchase; its copy keeps the type but starts again as a draft. The
    // returned code must agree with the bill stored under the returned id.
    void copyGivesTheNewDraft() {
        const int id = putBill(sb(), {.typeId = 1, .status = 1});
        BillListModel model;
        const std::optional<Json> made = QCoro::waitFor(model.copyBill(id));
        QVERIFY(made);
        QCOMPARE((*made)["type_id"].get<int>(), 1);
        const Json stored = SandboxBills::of(sb().server()).find((*made)["id"].get<int>());
        QVERIFY(stored["code"] == (*made)["code"]);
        QCOMPARE(stored["status"].get<int>(), 0);
        QVERIFY(dialogs().shown.contains("loading:请稍后..."));
        // An unknown id gives an empty result and a message, not an empty draft.
        QVERIFY(!QCoro::waitFor(model.copyBill(999999)));
        QCOMPARE(dialogs().shown.last(), QString("tips:单据不存在"));
    }

    // A copy and a merge take the firm's running number of their type, as a
    // saved bill does, so the next bill saved gets the number after theirs.
    void draftsTakeTheFirmsNumbering_data() {
        QTest::addColumn<bool>("merge");
        QTest::newRow("copy") << false;
        QTest::newRow("merge") << true;
    }
    void draftsTakeTheFirmsNumbering() {
        QFETCH(bool, merge);
        SandboxWorld &world = SandboxWorld::of(sb().server());
        // max_number is the number the next bill will take, not the last one used, so the new code
        // must contain exactly this value.
        const int next = world.billType(4).value("max_number", 0);
        const std::string prefix = world.billType(4).value("prefix", std::string());
        // A missing field reads as 0 and stops the test here, before it could compare against a
        // made-up number.
        QVERIFY(next > 1);
        std::optional<Json> made;
        BillListModel model;
        if (merge) {
            auto loadedModel = loaded({});
            QVERIFY(QCoro::waitFor(loadedModel->batchMergeBill({putBill(sb(), {.typeId = 5}), putBill(sb(), {.typeId = 4})}, 4)));
            made = SandboxBills::of(sb().server()).stored().last();
        } else {
            made = QCoro::waitFor(model.copyBill(putBill(sb(), {.typeId = 4, .status = 1})));
        }
        QVERIFY(made);
        // The code is the prefix, month and day, then the number padded to five digits: number 12
        // on 5 March gives the prefix followed by 030500012.
        const QString day = Clock::today().toString(QStringLiteral("MMdd"));
        QCOMPARE(QString::fromStdString((*made)["code"].get<std::string>()),
                 QString::fromStdString(prefix) + day + QStringLiteral("%1").arg(next, 5, 10, QChar(u'0')));
        // Read afresh from the world. One draft was made, so the counter moves by one; putBill
        // writes codes of its own.
        QCOMPARE(world.billType(4).value("max_number", 0), next + 1);
    }

    // The print pages are counted apart from the list's pages, and the list's type filter goes
    // along in the same query. Seven bills at five a page leave two for page 2.
    void printPagesAddToTheQuery() {
        QList<int> ids;
        for (int i = 0; i < 7; ++i)
            ids << putBill(sb(), {.typeId = 4});
        auto model = loaded({});
        model->drawerData.typeIdList = {4};
        QCoro::waitFor(model->loadBillListPage(1, 20));
        QCoro::waitFor(model->setSelect({.select = true}));
        const QList<BatchPrintBillData> second = QCoro::waitFor(model->getBatchPrintBill(2));
        const SandboxRequest r = requestsTo(sb(), "bill/batch_print").last();
        QCOMPARE(r.queryValue("prt_page"), QString("2"));
        QCOMPARE(r.queryValue("prt_page_size"), QString("5"));
        QCOMPARE(r.queryValue("type_id_list"), QString("4"));
        QCOMPARE(second.size(), 2);
    }

    // Deleting is refused for a bill past the draft state, and the store must still hold it
    // afterwards.
    void deleteOnlyDrafts() {
        const int draft = putBill(sb(), {.status = 0});
        const int posted = putBill(sb(), {.status = 1});
        QVERIFY(QCoro::waitFor(BillListModel::deleteBill(draft)));
        QVERIFY(!SandboxBills::of(sb().server()).contains(draft));
        QVERIFY(host_->toasts.texts().contains("单据删除成功！"));
        QVERIFY(!QCoro::waitFor(BillListModel::deleteBill(posted)));
        QVERIFY(SandboxBills::of(sb().server()).contains(posted));
    }

    void share() {
        // The shared cards are reached through static calls and do not belong to the host, so a
        // new host does not empty them.
        WeChatShare::clearShared();
        BillListModel model;
        // Id 0 stands for a bill not saved yet: the user gets a toast and no card is shared.
        model.shareBill(0);
        QCOMPARE(host_->toasts.texts().last(), QString("单据还未生成，无法分享！"));
        QVERIFY(WeChatShare::shared().isEmpty());
        Firm::data.firmName = QStringLiteral("锦绣服饰");
        // The owner set here must appear in the card's path, next to the firm and bill ids, and
        // the firm name opens its title.
        Firm::data.ownerId = 3;
        model.shareBill(42);
        QCOMPARE(WeChatShare::shared().size(), 1);
        const WxMiniProgramCard &card = WeChatShare::shared().first();
        QCOMPARE(card.path, QString("pages/home/index?firmId=10001&ownerId=3&billId=42"));
        QCOMPARE(card.title, QString("锦绣服饰向你分享订单，请确认..."));
        QCOMPARE(card.description, QString("点击查看详情"));
        QVERIFY(!card.thumbnail.isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below,
// after the definition.
KELVO_TEST_CLASS(TestBillBatch);
#include "tst_bill_batch.moc"
