/*
 * Drives the phone bill list and the screens reached from it against a sandbox server, and checks
 * three sides of each action: the requests sent, what the widgets show and the bills the sandbox
 * holds. A typical case builds a BillTab, seeds it with putBill, reloads, presses widgets and then
 * polls with the QTRY macros, since replies and rebuilt rows arrive through the event loop.
 * Request counts are taken before an action, so checks for "one more" or "no more" depend on that
 * order. The list and the bill screen share the model BM::inst(), which some cases fill by hand to
 * stand for the screen's result. The last classes query the search route directly and save
 * pictures in both themes.
 */
#include "pages/bill/bill_info_page.h"
#include "pages/bill/list/bill_batch_merge_page.h"
#include "pages/bill/list/bill_batch_process.h"
#include "pages/bill/list/bill_list_filter_page.h"
#include "phone/phone_bills_fixture.h"
#include "sandbox_world.h"
#include "print/print_bill_page.h"
#include "network/dio_utils.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/bill_list_theme.h"
#include "util/firm.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/common_widget.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/super_selector.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/shell/theme_provider.h"

#include <QPropertyAnimation>
#include <QTest>

using namespace phonebills;

namespace {

// Counts back from a fixed 2026-03-16 10:00, so at(9) gives "2026-03-16 09:51:00". The ages that
// rows_data expects, such as 9分钟前, hold only while the clock the list reads agrees with this
// moment; change both together.
QString at(int minutesAgo) {
    return QDateTime(QDate(2026, 3, 16), QTime(10, 0)).addSecs(-60 * minutesAgo).toString("yyyy-MM-dd HH:mm:ss");
}

// Looks for the card by object name and then for the rich text inside it. A missing row, card or
// text gives a null string instead of a crash, so the call can be polled while rows are being
// replaced, but an absent tag and an empty one look the same.
QString tagText(QWidget *row, const char *name) {
    auto *tag = row ? row->findChild<LabelCard *>(QLatin1String(name)) : nullptr;
    auto *text = tag ? tag->findChild<SuperRichText *>() : nullptr;
    return text ? text->text() : QString();
}

// Tolerates null like tagText, but here the named widget is itself the SuperRichText, with no card
// around it.
QString textOf(QWidget *row, const char *name) {
    auto *t = row ? row->findChild<SuperRichText *>(QLatin1String(name)) : nullptr;
    return t ? t->text() : QString();
}

// The sheet's entry that reads `text`, pressed once the sheet shows.
void chooseInSheet(const QString &object) {
    QWidget *entry = nullptr;
    // The assignment sits inside the macro on purpose: each poll looks the entry up again, so
    // `entry` ends as the widget that passed the check and not one found before the sheet was up.
    QTRY_VERIFY((entry = onTop(object)) && entry->isVisible());
    // Gives the event loop a moment after the entry becomes visible, so the press meets a sheet
    // that has been laid out.
    QTest::qWait(30);
    drive::press(entry);
}

} // namespace

// The phone bill list: paging, the type, sort and status sheets, the rows and a tap.
class TestPhoneBillList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pages of 20 newest first: the end of the list asks for page 2, a pull for page 1 again.
    void pagesAndPull() {
        // With false as first argument the tab starts on a sandbox that already holds bills: no
        // putBill is needed here and the first page comes back full. Cases that count their own
        // rows use the default instead.
        BillTab t(false);
        QVERIFY(t.page);
        QTRY_COMPARE(t.rows(), 20);
        // The first request is copied and inspected as the initial load, so it must really be the
        // oldest one in the log; later checks in this case read last() instead.
        const SandboxRequest first = t.lists().first();
        QCOMPARE(first.queryValue("page"), QString("1"));
        QCOMPARE(first.queryValue("page_size"), QString("20"));
        QCOMPARE(first.queryValue("desc"), QString("id"));
        QTRY_VERIFY(t.row(0) && t.row(0)->isVisible());
        // Ids stand in for age: the request sorts by id descending, so the first of the 20 loaded
        // bills must have a larger id than the twentieth.
        QVERIFY(t.page->model()->bills()[0].id.value_or(0) > t.page->model()->bills()[19].id.value_or(0));

        QScrollBar *bar = t.page->listView()->verticalScrollBar();
        // The scroll range is computed only after layout. Without this wait the maximum could
        // still be 0, and setting the bar to it would move nothing and ask for no second page.
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        // The second page is appended: 20 rows become 40. The pull further down replaces them,
        // which is why the count falls back to 20 there.
        QTRY_COMPARE(t.rows(), 40);
        QCOMPARE(t.lists().last().queryValue("page"), QString("2"));

        // A pull from the top: press on the list, drag 100 down, let go.
        bar->setValue(0);
        // Taken after scrolling back to the top, so that the pull alone accounts for the one extra
        // request.
        const qsizetype before = t.lists().size();
        QWidget *viewport = t.page->listView()->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(200, 5));
        QTest::mouseMove(viewport, QPoint(200, 105));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 105));
        QTRY_COMPARE(t.lists().size(), before + 1);
        QCOMPARE(t.lists().last().queryValue("page"), QString("1"));
        QTRY_COMPARE(t.rows(), 20);
        QVERIFY(drive::shows(t.page->footer(), "提示：长按单据可批量打印、转换及分享等处理"));
    }

    // A bill posted while the list is on another tab is under "全部" when the
    // user comes back, where the guide stood before.
    void billWrittenElsewhereShowsUnderAll() {
        // Arguments true and false give an empty list that shows the first-use guide, the state
        // this case has to leave behind.
        BillTab t(true, false);
        QVERIFY(t.page);
        QTRY_VERIFY(t.page->emptyView()->isVisible());
        QVERIFY(drive::shows(t.page->emptyView(), "你还没有录入过任何单据："));
        QCOMPARE(t.page->titleText(), QStringLiteral("全部"));
        press(t.app->home()->tabButton(0));
        QTRY_VERIFY(!t.page->isVisible());

        // Written and posted as the bill screens do, through the bill model.
        const Json *goods = nullptr;
        // Looks for goods without colour, size, batch or serial number state, because the line
        // built below names only a spec and puts 0 for size and colour. Goods with more dimensions
        // would need a fuller key.
        for (const Json &g : SandboxWorld::of(t.sb.server()).goods().all())
            if (g["color"].empty() && g["size"].empty() && !g.value("batch_state", false) && !g.value("sn_state", false)) {
                goods = &g;
                break;
            }
        QVERIFY(goods);
        // A separate bill model, not the shared BM::inst(), writes the bill, so the list can't
        // learn of it through the shared model's result fields.
        BM bm;
        QCoro::waitFor(bm.newBillData(1));
        std::shared_ptr<CartGoods> line = QCoro::waitFor(bm.findAddGoods(false, 0, (*goods)["id"].get<int>()));
        QVERIFY(line);
        // The key has to name all three dimensions, with 0 where the goods have none; the spec is
        // the first one the goods offer.
        const SkuIds key{{SkuKey::spec, (*goods)["specs"][0]["id"].get<int>()}, {SkuKey::size, 0}, {SkuKey::color, 0}};
        line->findAddSku(key, SkuNames{})->setQty(2);
        // The quantity was set directly on the line, so the bill's total is brought up to date
        // before it is saved.
        bm.refreshTotal();
        QVERIFY(QCoro::waitFor(bm.saveBill(1)));
        const int written = bm.effectBill.id.value_or(0);
        QVERIFY(written > 0);

        // Taken after the save and before the tab press, so the one extra request counted below is
        // the reload made on coming back.
        const qsizetype before = t.lists().size();
        press(t.app->home()->tabButton(1));
        QTRY_COMPARE(t.lists().size(), before + 1);
        // Without a status filter the posted bill is part of the answer; a filter left at drafts
        // would hide it.
        QVERIFY(!t.lists().last().hasQuery("status"));
        QTRY_COMPARE(t.rows(), 1);
        QCOMPARE(t.indexOf(written), 0);
        QTRY_VERIFY(t.row(0) && t.row(0)->isVisible());
        QVERIFY(!t.page->emptyView()->isVisible());
        QCOMPARE(t.page->titleText(), QStringLiteral("全部"));
        // Back and forth with nothing changed asks nothing again.
        press(t.app->home()->tabButton(0));
        press(t.app->home()->tabButton(1));
        QTRY_VERIFY(t.row(0) && t.row(0)->isVisible());
        // The count is still before + 1 after a second round trip: coming back reloads only when
        // something was written in the meantime.
        QCOMPARE(t.lists().size(), before + 1);
    }

    // A type, its class, "全部"; leaving the chooser asks nothing.
    void typeChooser() {
        BillTab t(false);
        QVERIFY(t.page);
        QCOMPARE(t.page->titleText(), QString("全部"));
        // The expected names come from the same configuration the page reads, so the case follows
        // the firm's own wording. The check below stops it early if type 4 has no name or class,
        // since two empty strings would compare equal.
        const QString sale = BillListPage::typeName(4);
        const QString saleClass = Firm::billConfigList.value(4).className.value_or(QString());
        QVERIFY(!sale.isEmpty() && !saleClass.isEmpty());
        QStringList classTypes;
        // Collects the ids in the iteration order of billConfigList. The comparison below is on
        // the joined string, so the page has to list the ids of a class in that same order.
        for (auto it = Firm::billConfigList.constBegin(); it != Firm::billConfigList.constEnd(); ++it)
            if (it->className.value_or(QString()) == saleClass)
                classTypes << QString::number(it.key());

        // One full trip through the chooser. It returns once exactly one new request was logged
        // and the model has finished loading, so the next choice doesn't start while the previous
        // answer is still on its way.
        const auto choose = [&](const QString &object) {
            const qsizetype before = t.lists().size();
            drive::press(t.page->titleButton());
            chooseInSheet(object);
            QTRY_COMPARE(t.lists().size(), before + 1);
            QTRY_VERIFY(!t.page->model()->loading);
        };
        choose("typeButton4");
        SandboxRequest r = t.lists().last();
        QCOMPARE(r.queryValue("type_id_list"), QString("4"));
        QCOMPARE(r.queryValue("page"), QString("1"));
        QTRY_COMPARE(t.page->titleText(), sale);
        choose("typeGroup:" + saleClass);
        r = t.lists().last();
        QCOMPARE(r.queryValue("type_id_list"), classTypes.join(','));
        QTRY_COMPARE(t.page->titleText(), saleClass);
        choose("typeGroup:全部");
        r = t.lists().last();
        // The entry for everything drops the parameter altogether instead of sending a list of all
        // ids.
        QVERIFY(!r.hasQuery("type_id_list"));
        QTRY_COMPARE(t.page->titleText(), QString("全部"));

        const qsizetype before = t.lists().size();
        drive::press(t.page->titleButton());
        QTRY_VERIFY(onTop("billTypeChooser"));
        topRoute()->close();
        // The count already equals `before`, so the polling check would pass at once. The wait
        // gives an unwanted request time to turn up first; the same pattern guards the other "asks
        // nothing" checks.
        QTest::qWait(100);
        QTRY_COMPARE(t.lists().size(), before);
        QCOMPARE(t.page->titleText(), QString("全部"));
    }

    // The current entry again turns the order up, a heading does nothing, another starts descending.
    void sortSheet() {
        BillTab t(false);
        QVERIFY(t.page);
        // Opens the sort sheet, checks its make-up and place, then presses entry i. Headings take
        // part in the numbering: 10 lines and 2 headings make 12 entries, and entry 0 is a
        // heading.
        const auto pick = [&](int i) {
            drive::press(t.page->sortButton());
            ListSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = onTop<ListSheet>()) && sheet->isVisible());
            QCOMPARE(sheet->findChildren<QWidget *>("sortLine").size(), 10);
            QCOMPARE(sheet->findChildren<QWidget *>("sortHeading").size(), 2);
            // It drops from just below the bar under the title.
            const int barBottom = t.page->sortBar()->mapToGlobal(QPoint(0, t.page->sortBar()->height())).y();
            // Both positions are mapped to global coordinates because the sheet and the bar sit
            // under different parents. Two pixels of slack absorb rounding.
            QVERIFY(qAbs(sheet->mapToGlobal(QPoint(0, 0)).y() - barBottom) <= 2);
            chooseInSheet(QStringLiteral("listSheetEntry%1").arg(i));
        };
        // One baseline serves the whole case: the heading leaves it unchanged, the first real
        // choice makes it + 1 and the second + 2.
        qsizetype before = t.lists().size();
        pick(0);
        QTRY_VERIFY(!topRoute());
        QTest::qWait(100);
        QTRY_COMPARE(t.lists().size(), before);
        pick(1);
        QTRY_COMPARE(t.lists().size(), before + 1);
        // The list starts out with desc=id, so choosing the id entry is choosing the current one
        // again, and the parameter changes from desc to asc.
        QCOMPARE(t.lists().last().queryValue("asc"), QString("id"));
        QTRY_COMPARE(t.page->sortButton()->args().icon.value_or(0), 59377);
        pick(4);
        QTRY_COMPARE(t.lists().size(), before + 2);
        // A different field starts descending even though the order before it was ascending, and
        // the list begins again at page 1.
        QCOMPARE(t.lists().last().queryValue("desc"), QString("total"));
        QCOMPARE(t.lists().last().queryValue("page"), QString("1"));
        QTRY_VERIFY(drive::shows(t.page->sortButton(), "销售金额"));
        QCOMPARE(t.page->sortButton()->args().icon.value_or(0), 59378);
    }

    // "我的单据" asks for the bills the user made; the button names the status.
    void myBills() {
        BillTab t(false);
        QVERIFY(t.page);
        QVERIFY(drive::shows(t.page->statusButton(), "单据状态"));
        const qsizetype before = t.lists().size();
        drive::press(t.page->statusButton());
        // While the sheet is still opening, onTop may give null; the 0 then simply fails this poll
        // and the next one tries again.
        QTRY_COMPARE(onTop<ListSheet>() ? onTop<ListSheet>()->findChildren<QWidget *>("statusLine").size() : 0, 5);
        // The last of the five entries, counted from 0. It filters by maker and not by status,
        // hence the two checks on the request below.
        chooseInSheet("listSheetEntry4");
        QTRY_COMPARE(t.lists().size(), before + 1);
        QCOMPARE(t.lists().last().queryValue("maker_id"), QString::number(Firm::data.userId.value_or(-1)));
        QVERIFY(!t.lists().last().hasQuery("status"));
        QTRY_VERIFY(drive::shows(t.page->statusButton(), "我的单据"));
    }

    // Grouped by partner a header stands at each change of partner; sorted only, none.
    void groupedByPartner() {
        BillTab t;
        QVERIFY(t.page);
        // Two bills for partner 2 and one for partner 3 make two groups of different size, so a
        // wrong count or a header for each bill would show.
        putBill(t.sb, {{"tp_id", 2}, {"tp_name", "杭州四季青服饰批发部"}});
        putBill(t.sb, {{"tp_id", 2}, {"tp_name", "杭州四季青服饰批发部"}});
        putBill(t.sb, {{"tp_id", 3}, {"tp_name", "上海七浦路服装城"}});
        drive::press(t.page->sortButton());
        chooseInSheet("listSheetEntry8");
        QTRY_COMPARE(t.lists().last().queryValue("group_key"), QString("tp"));
        QTRY_COMPARE(t.rows(), 3);
        // Lets the headers be laid out after the rows are in the model; the row count alone says
        // nothing about the widgets.
        QTest::qWait(50);
        QStringList shown;
        // A header widget without a groupName is passed over, so only headers that carry text are
        // collected, each as "name|count".
        for (QWidget *h : t.page->listView()->findChildren<QWidget *>("groupHeader"))
            if (auto *name = h->findChild<SuperRichText *>("groupName"))
                shown << name->text() + "|" + h->findChild<SuperRichText *>("groupCount")->text();
        // findChildren promises no order on screen, so the texts are sorted before comparing. The
        // check therefore covers names and counts, not the order of the groups.
        shown.sort();
        QCOMPARE(shown, (QStringList{"上海七浦路服装城|┋1┋ 单", "杭州四季青服饰批发部|┋2┋ 单"}));

        drive::press(t.page->sortButton());
        chooseInSheet("listSheetEntry1");
        QTRY_VERIFY(!t.lists().last().hasQuery("group_key"));
        QTest::qWait(50);
        // Looks for the names and not for the header widgets, in keeping with the loop above,
        // which allows a header without text.
        QTRY_VERIFY(t.page->listView()->findChildren<SuperRichText *>("groupName").isEmpty());
    }

    // The drawer reloads page 1 only when it closes with true.
    void filterDrawer() {
        BillTab t;
        // One ordered bill and one draft: the status filter must bring the two rows down to one,
        // which proves that the answer was filtered and not just asked for.
        putBill(t.sb, {{"status", 1}});
        putBill(t.sb);
        QVERIFY(t.reload());
        const qsizetype before = t.lists().size();
        drive::press(t.page->filterButton());
        BillListFilterPage *filter = nullptr;
        QTRY_VERIFY((filter = onTop<BillListFilterPage>()) && filter->isVisible());
        QTest::qWait(50);
        // A tag is chosen and the drawer then closed without applying. The choice must not reach
        // the list, so the request count stays as it was.
        drive::press(filter->tag("状态", "已下单"));
        drive::press(filter->closeButton());
        QTRY_VERIFY(!onTop<BillListFilterPage>());
        QTest::qWait(100);
        QTRY_COMPARE(t.lists().size(), before);

        drive::press(t.page->filterButton());
        // The drawer is looked up anew, since the pointer from the first opening belongs to a page
        // that has gone.
        QTRY_VERIFY((filter = onTop<BillListFilterPage>()) && filter->isVisible());
        QTest::qWait(50);
        drive::press(filter->tag("状态", "已下单"));
        drive::press(filter->applyButton());
        QTRY_COMPARE(t.lists().size(), before + 1);
        QCOMPARE(t.lists().last().queryValue("status"), QString("1"));
        QCOMPARE(t.lists().last().queryValue("page"), QString("1"));
        QTRY_COMPARE(t.rows(), 1);
        QTRY_VERIFY(drive::shows(t.page->statusButton(), "已下单"));
    }

    // Each line holds the fields that differ from the fixture's default bill, then what its row
    // should show. The defaults show in the expectations: a draft of type 4 from yesterday. Nine
    // and ten minutes sit on either side of the limit for the new mark.
    void rows_data() {
        QTest::addColumn<Json>("bill");
        QTest::addColumn<bool>("mark");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("settle");
        QTest::addColumn<bool>("pink");
        QTest::addColumn<QString>("age");
        QTest::newRow("nine minutes") << Json{{"create_time", at(9).toStdString()}} << true << "草稿" << "" << false
                                      << "9分钟前";
        QTest::newRow("ten minutes") << Json{{"create_time", at(10).toStdString()}} << false << "草稿" << "" << false
                                     << "10分钟前";
        // A time that can't be parsed must neither mark the bill as new nor break the row.
        QTest::newRow("no time") << Json{{"create_time", "不详"}} << false << "草稿" << "" << false << "";
        // Source 2 keeps its coloured border in any of the statuses tried here, but the words 商城订单
        // give way to the ordinary status once the bill is ordered.
        QTest::newRow("mall draft") << Json{{"source", 2}} << false << "商城订单" << "" << true << "昨天";
        QTest::newRow("mall ordered") << Json{{"source", 2}, {"status", 1}} << false << "已下单" << "" << true << "昨天";
        QTest::newRow("settled sale") << Json{{"status", 1}, {"settle", 2}} << false << "已下单" << "已结清" << false
                                      << "昨天";
        QTest::newRow("settled purchase shipped") << Json{{"type_id", 1}, {"status", 2}, {"settle", 2}} << false
                                                  << "已发货" << "已结清" << false << "昨天";
        QTest::newRow("settled transfer") << Json{{"type_id", 7}, {"status", 1}, {"settle", 2}} << false << "已下单"
                                          << "" << false << "昨天";
        QTest::newRow("settled draft") << Json{{"settle", 2}} << false << "草稿" << "" << false << "昨天";
    }
    // Runs once for each line of rows_data. Remark, summary and target warehouse are the same
    // throughout, so the differences between rows come from the data line alone.
    void rows() {
        QFETCH(Json, bill);
        QFETCH(bool, mark);
        QFETCH(QString, status);
        QFETCH(QString, settle);
        QFETCH(bool, pink);
        QFETCH(QString, age);
        BillTab t;
        QVERIFY(t.page);
        Json b = bill;
        b["comment"] = "月底前送到";
        // The blanks around the summary are deliberate: the expected details end in "T恤 x2", so
        // the row has to trim it.
        b["summary"] = "  T恤 x2  ";
        b["whse_ex_name"] = "门店仓";
        putBill(t.sb, b);
        QVERIFY(t.reload());
        QWidget *row = nullptr;
        QTRY_VERIFY((row = t.row(0)) && row->isVisible());
        QCOMPARE(row->findChild<QWidget *>("newMark") != nullptr, mark);
        QCOMPARE(tagText(row, "statusTag"), status);
        QCOMPARE(tagText(row, "settleTag"), settle);
        auto *tag = row->findChild<LabelCard *>("statusTag");
        // The border is optional, so it is tested for presence before its colour is read; a tag
        // without a border counts as not pink.
        QCOMPARE(tag->decoration().border.has_value() && tag->decoration().border->color == BillListColor::mall(), pink);
        // Three lines: warehouses, maker with age, summary. For the nine-minute bill this reads
        // "总仓 → 门店仓", "王老板  9分钟前" and "T恤 x2", with two blanks before the age.
        QCOMPARE(textOf(row, "details"), QString("总仓 → 门店仓\n王老板  " + age + "\nT恤 x2"));
        QCOMPARE(textOf(row, "comment"), QString("备注：月底前送到"));
        // The fallback of 4 matches the type the fixture gives a bill when the data line names
        // none.
        QCOMPARE(textOf(row, "typeName"), BillListPage::typeName(b.value("type_id", 4)));
    }

    // No remark, no remark line.
    void rowWithoutRemark() {
        BillTab t;
        putBill(t.sb);
        QVERIFY(t.reload());
        QTRY_VERIFY(t.row(0));
        QVERIFY(!t.row(0)->findChild<SuperRichText *>("comment"));
    }

    // A tap: the notice, the bill screen with type and id, the notice gone; only a
    // result of this very bill changes its row.
    void tapOpensTheBill() {
        BillTab t;
        QVERIFY(t.page);
        const int other = putBill(t.sb);
        const int mine = putBill(t.sb, {{"code", "XS0001"}});
        QVERIFY(t.reload());
        // Taps the row of `mine` and returns the bill page once its first load is done, or null.
        // Waiting for the load matters: the cases below write to BM::inst(), and a load finishing
        // later could overwrite what they set.
        const auto open = [&] {
            drive::press(t.row(t.indexOf(mine)));
            BillInfoPage *page = waitForPage<BillInfoPage>(*t.app);
            // The screen's own load done, so that what follows is what it left.
            return page && QTest::qWaitFor([page] { return page->loadCount() > 0; }, 20000) ? page : nullptr;
        };
        // Created before the tap, because the notice comes and goes while the page opens and would
        // be missed by a later look.
        NoticeWatch notice(QStringLiteral("正在加载单据信息..."));
        BillInfoPage *p = open();
        QVERIFY(p);
        QCOMPARE(notice.seen, 1);
        QVERIFY(t.toasts->texts().isEmpty());
        QVERIFY2(p->arguments() == (Json{{"typeId", 4}, {"billId", mine}}), p->arguments().dump().c_str());
        QTRY_VERIFY(!t.loadingShown());

        // The screen left another bill's result: nothing changes.
        BM &bm = BM::inst();
        bm.saved = true;
        // The result carries the id of the other bill, with a code and status that would stand out
        // if they were copied into the row of `mine`.
        bm.effectBill = EffectBillData{.id = other, .code = QStringLiteral("OTHER"), .status = 2};
        topRoute()->close();
        QTest::qWait(100);
        QTRY_COMPARE(t.rows(), 2);
        QCOMPARE(t.page->model()->bills()[t.indexOf(mine)].code.value_or(QString()), QString("XS0001"));

        // Saved: the row takes the result.
        QVERIFY(open());
        bm.saved = true;
        // Stands for a bill saved on the screen. Its id matches the tapped row, so status, remark
        // and maker appear there; the tag turns from draft to 已下单 because of status 1.
        bm.effectBill = EffectBillData{.id = mine,
                                       .code = QStringLiteral("XS0001"),
                                       .status = 1,
                                       .settle = 0,
                                       .comment = QStringLiteral("加急"),
                                       .summary = QStringLiteral("衬衫 x5"),
                                       .makerName = QStringLiteral("李四"),
                                       .qty = 5,
                                       .finalTotal = 450};
        topRoute()->close();
        QTRY_COMPARE(tagText(t.row(t.indexOf(mine)), "statusTag"), QString("已下单"));
        QCOMPARE(textOf(t.row(t.indexOf(mine)), "comment"), QString("备注：加急"));
        QVERIFY(textOf(t.row(t.indexOf(mine)), "details").contains("李四"));

        // Deleted there: the row leaves.
        QVERIFY(open());
        // A deletion is reported through `deleted` and the model's id, not through effectBill.
        // `saved` is reset first, so the result of the earlier save doesn't count again.
        bm.saved = false;
        bm.deleted = true;
        bm.id = mine;
        topRoute()->close();
        QTRY_COMPARE(t.rows(), 1);
        QCOMPARE(t.indexOf(mine), -1);
    }
};

// The long-press sheet of a bill and its actions.
class TestPhoneBillActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Of the types tried, 4, 5 and 6 offer sharing while 1 and 13 do not.
    void sheetTitleAndShare_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("share");
        QTest::newRow("sale") << 4 << true;
        QTest::newRow("sale return") << 5 << true;
        QTest::newRow("sale order") << 6 << true;
        QTest::newRow("purchase") << 1 << false;
        QTest::newRow("receipt") << 13 << false;
    }
    void sheetTitleAndShare() {
        QFETCH(int, typeId);
        QFETCH(bool, share);
        BillTab t;
        putBill(t.sb, {{"type_id", typeId}, {"code", "CODE1"}});
        QVERIFY(t.reload());
        longPress(t.row(0));
        QVERIFY(t.sheetEntry("打印"));
        QCOMPARE(onTop<SuperRichText>("sheetTitle")->text(),
                 "你选择了：" + BillListPage::typeName(typeId) + " CODE1...");
        QCOMPARE(onTop(QStringLiteral("sheetEntry:分享")) != nullptr, share);
        QStringList entries;
        // Entries are recognised by their object name. The prefix "sheetEntry:" has 11 characters,
        // so mid(11) leaves just the label, for example 打印.
        for (QWidget *w : topRoute()->findChildren<QWidget *>())
            if (w->objectName().startsWith("sheetEntry:"))
                entries << w->objectName().mid(11);
        QCOMPARE(entries.last(), QString("批量处理"));
        // Sharing is the one entry that varies here, which makes the difference between 6 and 5.
        QCOMPARE(entries.size(), share ? 6 : 5);
    }

    // "复制新单": the new draft in the sandbox, its toast, the list again from the top.
    void copyMakesADraft() {
        BillTab t;
        // The source is an ordered bill, so the status 0 checked later proves that the copy starts
        // as a draft and doesn't inherit the status.
        const int id = putBill(t.sb, {{"status", 1}});
        QVERIFY(t.reload());
        const int stored = SandboxBills::of(t.sb.server()).stored().size();
        const qsizetype before = t.lists().size();
        longPress(t.row(0));
        drive::press(t.sheetEntry("复制新单"));
        QTRY_COMPARE(t.lists().size(), before + 1);
        QCOMPARE(t.lists().last().queryValue("page"), QString("1"));
        QTRY_COMPARE(SandboxBills::of(t.sb.server()).stored().size(), stored + 1);
        // New bills are stored at the end, so last() is the copy. The line above has already
        // waited for the store to grow by one.
        const Json made = SandboxBills::of(t.sb.server()).stored().last();
        QCOMPARE(made.value("status", -1), 0);
        QVERIFY(made.value("id", 0) != id);
        QTRY_VERIFY(t.toasts->texts().contains("复制成功！\n生成一张" + BillListPage::typeName(4) + "草稿，编号："
                                               + QString::fromStdString(made.value("code", std::string()))
                                               + "\n请到列表顶部查看"));
        QTRY_COMPARE(t.rows(), 2);
        // The copy must stand first, as its toast tells the user to look at the top of the list.
        QCOMPARE(t.page->model()->bills().first().id.value_or(0), made.value("id", 0));
    }

    // "单据转换" asks the merge page with the bill's one type and merges that bill.
    void convertOneBill() {
        BillTab t;
        const int id = putBill(t.sb, {{"type_id", 6}});
        QVERIFY(t.reload());
        longPress(t.row(0));
        drive::press(t.sheetEntry("单据转换"));
        BillBatchMergePage *merge = waitForPage<BillBatchMergePage>(*t.app);
        QVERIFY(merge);
        // The page already has the bill's own type chosen, so pressing OK without touching
        // anything sends dst_type_id 6.
        QCOMPARE(merge->chosenType().value_or(-1), 6);
        const qsizetype before = t.lists().size();
        drive::press(merge->okButton());
        QTRY_VERIFY(!requestsTo(t.sb, "bill/batch_merge").isEmpty());
        const Json body = requestsTo(t.sb, "bill/batch_merge").last().jsonBody();
        QCOMPARE(body.value("dst_type_id", 0), 6);
        // An array with exactly one id: the conversion goes by the pressed bill, although nothing
        // was ticked.
        QVERIFY2(body["id_list"] == Json::array({id}), body["id_list"].dump().c_str());
        QTRY_COMPARE(t.lists().size(), before + 1);
        QTRY_VERIFY(drive::shows(topRoute(), "合并转换成功！"));
    }

    // A draft goes after its question only once the service deleted it, without a reload.
    void deleteDraft() {
        BillTab t;
        const int keep = putBill(t.sb);
        const int id = putBill(t.sb, {{"summary", "T恤 x2"}, {"code", "XS0002"}});
        QVERIFY(t.reload());
        const qsizetype before = t.lists().size();

        // Refused by the service: the row stays.
        t.sb.server().answerNext("DELETE", "bill/info", SandboxReply::refusal("单据正在使用"));
        longPress(t.row(t.indexOf(id)));
        drive::press(t.sheetEntry("删除"));
        QTRY_VERIFY(drive::shows(topRoute(), BillListPage::typeName(4) + "：XS0002\nT恤 x2\n\n警告！单据删除后将不可恢复\n确认删除吗？"));
        answerConfirm(true);
        QTRY_VERIFY(t.toasts->texts().contains("单据正在使用"));
        // The service's message has been shown by now, so the answer was processed; the row and
        // the stored bill must both still be there.
        QCOMPARE(t.rows(), 2);
        QVERIFY(SandboxBills::of(t.sb.server()).contains(id));

        longPress(t.row(t.indexOf(id)));
        drive::press(t.sheetEntry("删除"));
        answerConfirm(true);
        QTRY_COMPARE(t.rows(), 1);
        QCOMPARE(t.indexOf(keep), 0);
        QVERIFY(!SandboxBills::of(t.sb.server()).contains(id));
        QTest::qWait(100);
        // Neither attempt may reload the list. The row of the deleted bill is taken out of the
        // model locally.
        QTRY_COMPARE(t.lists().size(), before);
    }

    // A posted bill is refused here: the warning, nothing sent.
    void deletePostedIsRefused() {
        BillTab t;
        putBill(t.sb, {{"status", 1}, {"code", "XS0003"}});
        QVERIFY(t.reload());
        longPress(t.row(0));
        drive::press(t.sheetEntry("删除"));
        QTRY_VERIFY(drive::shows(topRoute(), "警告"));
        QVERIFY(drive::shows(topRoute(), BillListPage::typeName(4) + "：XS0003已下单或入账，不能直接删除"));
        // The refusal is decided on the phone. The short wait would let a stray request reach the
        // log before the check that it is empty.
        QTest::qWait(50);
        QTRY_VERIFY(requestsTo(t.sb, "bill/info").isEmpty());
        QCOMPARE(t.rows(), 1);
    }

    // "批量处理" ticks that row alone and turns batch mode on.
    void batchFromTheSheet() {
        BillTab t;
        putBill(t.sb);
        putBill(t.sb);
        QVERIFY(t.reload());
        // A QPointer turns null when its widget is destroyed, which makes the rebuilding of the
        // rows visible to the test. Without it the long press could land on an old row about to be
        // deleted.
        const QPointer<QWidget> shown = t.row(1);
        QCoro::waitFor(t.page->model()->setSelect({.index = 0, .select = true}));
        QTRY_VERIFY(!shown); // the rows are made again after the tick
        QTRY_VERIFY(t.row(1));
        longPress(t.row(1));
        drive::press(t.sheetEntry("批量处理"));
        QTRY_VERIFY(t.page->model()->batchMode);
        // Row 0 was ticked beforehand exactly for this check: entering batch mode from the sheet
        // clears other ticks and does not add to them.
        QCOMPARE(t.page->model()->bills()[0].isSelected.value_or(false), false);
        QCOMPARE(t.page->model()->bills()[1].isSelected.value_or(false), true);
        QTRY_VERIFY(t.page->batchBar()->isVisible());
        QCOMPARE(t.page->batchBar()->findChild<SuperRichText *>("selectCount")->text(), QString("1"));
        QTRY_VERIFY(t.row(1)->findChild<RoundCheckBox *>("rowCheck"));
        QVERIFY(t.row(1)->findChild<RoundCheckBox *>("rowCheck")->value());
    }

    // "打印" loads the bill and puts the print page in the sheet's place.
    void printOneBill() {
        BillTab t(false);
        QTRY_VERIFY(t.row(0));
        // Copied before the sheet opens, to be compared with what the shared model holds once the
        // print page is up.
        const BillListData first = t.page->model()->bills().first();
        longPress(t.row(0));
        drive::press(t.sheetEntry("打印"));
        PrintBillPage *p = nullptr;
        QTRY_VERIFY((p = t.app->page<PrintBillPage>()));
        // A single bill is printed from BM::inst(), so the page has no list model. Printing ticked
        // bills works the other way round, see printAndMergeTicked.
        QVERIFY(!p->listModel);
        QCOMPARE(BM::inst().id, first.id.value_or(-1));
        QCOMPARE(BM::inst().typeId, first.typeId.value_or(-1));
        QVERIFY(!onTop("billActions"));
    }
};

// The batch bar and the batch process sheet.
class TestPhoneBillBatch : public QObject {
    Q_OBJECT

    static void openBatch(BillTab &t) {
        // Returns only when the bar is visible, the first row has its check box and the growing
        // animation is gone; a press on a bar still changing size could miss its button. The list
        // must hold at least one row.
        drive::press(t.page->batchButton());
        QTRY_VERIFY(t.page->batchBar() && t.page->batchBar()->isVisible());
        QTRY_VERIFY(t.row(0) && t.row(0)->findChild<RoundCheckBox *>("rowCheck"));
        QTRY_VERIFY(!t.page->batchBar()->findChild<QPropertyAnimation *>()); // the bar has grown to its size
    }
    // Ticks row i, which must be in batch mode and not yet ticked, since the press is expected to
    // end with isSelected true. The check box is looked up after the first wait, because a change
    // of selection replaces the row widgets.
    static void tick(BillTab &t, int i) {
        QTest::qWait(30); // the rows are made again after the last change
        auto *check = t.row(i)->findChild<RoundCheckBox *>("rowCheck");
        QVERIFY(check);
        drive::press(check);
        QTRY_VERIFY(t.page->model()->bills()[i].isSelected.value_or(false));
        // Lets the rows be made again before the caller goes on, so widgets found after this call
        // are the new ones.
        QTest::qWait(30);
    }

private Q_SLOTS:
    // Nothing ticked: every action toasts "请先勾选单据" for 2000 ms and opens nothing.
    void nothingTicked_data() {
        // The action names contain a line break, as the buttons' labels do; batchAction looks them
        // up by this exact text.
        QTest::addColumn<QString>("action");
        QTest::newRow("process") << "下单\n发货";
        QTest::newRow("print") << "批量\n打印";
        QTest::newRow("merge") << "合并\n复制";
    }
    void nothingTicked() {
        QFETCH(QString, action);
        BillTab t;
        putBill(t.sb);
        QVERIFY(t.reload());
        openBatch(t);
        QVERIFY(drive::shows(t.page->batchButton(), "批量处理"));
        drive::press(t.page->batchAction(action));
        QTRY_COMPARE(t.toasts->shown.size(), 1);
        QCOMPARE(t.toasts->shown.first().text, QString("请先勾选单据"));
        QCOMPARE(t.toasts->shown.first().durationMs, 2000);
        QCOMPARE(t.toasts->shown.first().position, ToastPosition::center());
        QTest::qWait(50);
        QTRY_VERIFY(!topRoute());
    }

    // The bar grows from its centre as batch mode starts and shrinks away as it ends.
    void barScales() {
        BillTab t;
        putBill(t.sb);
        QVERIFY(t.reload());
        drive::press(t.page->batchButton());
        QTRY_VERIFY(t.page->batchBar()->isVisible());
        // Follows this particular bar widget. The page's batchBar() is asked again later and may
        // by then refer to something else.
        QPointer<QWidget> bar = t.page->batchBar();
        // Must run right after the bar appears, while it is still growing. The final width is the
        // page width less 20, reached in the polling line below.
        QVERIFY(bar->width() < t.page->width() - 20);
        QTRY_COMPARE(bar->width(), t.page->width() - 20);
        QTest::qWait(30);
        drive::press(t.page->batchBar()->findChild<QWidget *>("batchClose"));
        QTRY_VERIFY(!t.page->batchBar()->isVisible());
        // The page already reports its bar as not visible while the old widget is still on screen.
        // Both hold at once only during the closing animation, after which the widget is
        // destroyed.
        QVERIFY(bar && bar->isVisible()); // the leaving bar, still shrinking
        QTRY_VERIFY(!bar);
    }

    // Ticks, select-all and its count; the close icon leaves the ticks.
    void ticksAndSelectAll() {
        BillTab t;
        for (int i = 0; i < 3; ++i)
            putBill(t.sb);
        QVERIFY(t.reload());
        openBatch(t);
        // With nothing ticked the count label doesn't exist at all, so tests for zero have to look
        // for its absence and not for a "0".
        QVERIFY(!t.page->batchBar()->findChild<SuperRichText *>("selectCount"));
        tick(t, 0);
        tick(t, 2);
        QTRY_VERIFY(t.page->batchBar()->findChild<SuperRichText *>("selectCount"));
        QCOMPARE(t.page->batchBar()->findChild<SuperRichText *>("selectCount")->text(), QString("2"));
        drive::press(t.page->batchBar()->findChild<RoundCheckBox *>("selectAllCheck"));
        // Select-all asks the service how many bills there are, because the loaded rows may be
        // only a part of them.
        QTRY_VERIFY(!requestsTo(t.sb, "bill/count").isEmpty());
        // The label may be absent or replaced during polling, hence the look-up before text() and
        // again for it; an absent label counts as an empty text and is tried again.
        QTRY_COMPARE(t.page->batchBar()->findChild<SuperRichText *>("selectCount")
                         ? t.page->batchBar()->findChild<SuperRichText *>("selectCount")->text()
                         : QString(),
                     QString("3"));
        QVERIFY(t.page->model()->selectAll);
        // "全选" with its count does the same: all off again.
        drive::press(t.page->batchBar()->findChild<QWidget *>("selectAllBox"));
        QTRY_COMPARE(t.page->model()->selectCount, 0);
        tick(t, 1);
        drive::press(t.page->batchBar()->findChild<QWidget *>("batchClose"));
        QTRY_VERIFY(!t.page->batchBar()->isVisible());
        QVERIFY(!t.page->model()->batchMode);
        // Closing ends batch mode and takes the check boxes off the rows, but the model keeps the
        // tick.
        QVERIFY(t.page->model()->bills()[1].isSelected.value_or(false));
        QVERIFY(!t.row(1)->findChild<RoundCheckBox *>("rowCheck"));
    }

    // Select-all, then the next page scrolled to: every row, of either page,
    // shows its check ticked, and unticking one leaves the others ticked.
    void selectAllThenTheNextPage() {
        BillTab t;
        // With pages of 20, 23 bills leave three for the second page, enough to have a ticked
        // neighbour on both sides of the one unticked later.
        for (int i = 0; i < 23; ++i)
            putBill(t.sb);
        QVERIFY(t.reload());
        QCOMPARE(t.rows(), 20);
        openBatch(t);
        drive::press(t.page->batchBar()->findChild<RoundCheckBox *>("selectAllCheck"));
        // The count is 23 while only 20 rows are loaded, so it can't have come from counting rows.
        QTRY_VERIFY(t.page->model()->selectAll && t.page->model()->selectCount == 23);
        QScrollBar *bar = t.page->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_COMPARE(t.rows(), 23);
        // Fetches the check box anew on every call, as the rows are replaced after each change and
        // a kept pointer would go stale. Null means that the row or its box isn't there yet.
        const auto checkOf = [&t](int i) {
            QWidget *row = t.row(i);
            return row ? row->findChild<RoundCheckBox *>("rowCheck") : nullptr;
        };
        QTRY_VERIFY(checkOf(22));
        for (int i = 0; i < 23; ++i) {
            QVERIFY(checkOf(i));
            QVERIFY2(checkOf(i)->value(), qPrintable(QString("row %1").arg(i)));
        }
        drive::press(checkOf(21));
        // isTicked is asked here, not isSelected: under select-all the row's state has to take
        // selectAll into account as well.
        QTRY_VERIFY(!t.page->model()->isTicked(21));
        QTRY_VERIFY(checkOf(21) && !checkOf(21)->value()); // the rows are made again
        // 23 less the one unticked. The rows checked next lie on both sides of it and on the first
        // page.
        QCOMPARE(t.page->model()->selectCount, 22);
        QVERIFY(checkOf(20)->value() && checkOf(22)->value() && checkOf(0)->value());
    }

    // "下单\n发货": ordering the ticked drafts, then shipping the ordered sale, in the sandbox.
    void orderThenShip() {
        BillTab t;
        // A sale and a purchase are both drafts to begin with: ordering takes both, shipping only
        // the sale.
        const int sale = putBill(t.sb);
        const int purchase = putBill(t.sb, {{"type_id", 1}});
        QVERIFY(t.reload());
        openBatch(t);
        tick(t, t.indexOf(sale));
        tick(t, t.indexOf(purchase));
        const qsizetype before = t.lists().size();
        drive::press(t.page->batchAction("下单\n发货"));
        BillBatchProcess *panel = nullptr;
        QTRY_VERIFY((panel = onTop<BillBatchProcess>()) && panel->isVisible());
        // The panel asks about the number of ticked bills, here 2, in the wording that its own
        // static question() gives.
        QCOMPARE(onTop<SuperRichText>("question")->text(), BillBatchProcess::question(2));
        drive::press(panel->orderButton());
        QTRY_COMPARE(SandboxBills::of(t.sb.server()).find(sale).value("status", -1), 1);
        QCOMPARE(SandboxBills::of(t.sb.server()).find(purchase).value("status", -1), 1);
        QTRY_COMPARE(t.lists().size(), before + 1);
        QTRY_VERIFY(drive::shows(topRoute(), "下单完成 2 张"));
        topRoute()->close();
        // Batch mode ends after the processing, so it has to be opened and the bills ticked again
        // for the second step.
        QTRY_VERIFY(!t.page->model()->batchMode);

        openBatch(t);
        tick(t, t.indexOf(sale));
        tick(t, t.indexOf(purchase));
        drive::press(t.page->batchAction("下单\n发货"));
        QTRY_VERIFY((panel = onTop<BillBatchProcess>()) && panel->isVisible());
        drive::press(panel->shipButton());
        QTRY_COMPARE(SandboxBills::of(t.sb.server()).find(sale).value("status", -1), 2);
        // The purchase was ticked too but keeps status 1. The request checked below shows why: the
        // page leaves it out and sends the sale's id alone.
        QCOMPARE(SandboxBills::of(t.sb.server()).find(purchase).value("status", -1), 1);
        QVERIFY2(requestsTo(t.sb, "bill/batch_process").last().jsonBody()["id_list"] == Json::array({sale}), "id_list");
    }

    // 100 and 101 are the two sides of the limit above which the question adds its warning about
    // slow processing.
    void question_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("100") << 100 << "你刚才选择了 ┋100┋ 张单据，确认进行处理吗？\n";
        QTest::newRow("101") << 101 << "你刚才选择了 ┋101┋ 张单据，单据较多, 处理会比较慢... 确认进行处理吗？\n";
    }
    // The panel asks about the count and each button runs its own action.
    void question() {
        QFETCH(int, count);
        QFETCH(QString, text);
        // The counters are declared before the screen and so outlive it and the panel, whose
        // callbacks hold references to them.
        int orders = 0, ships = 0;
        gallery::Screen screen;
        // The panel is built on its own, without list or server, and belongs to `screen`, which
        // deletes it at the end of the case.
        auto *panel = new BillBatchProcess(count, [&] { ++orders; }, [&] { ++ships; }, &screen);
        screen.resize(360, 300);
        panel->resize(360, 300);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen, kelvo::test::kPatienceMs));
        QCOMPARE(panel->findChild<SuperRichText *>("question")->text(), text);
        QCOMPARE(panel->findChild<SuperRichText *>("hint")->text(), QString::fromUtf8(BillBatchProcess::kHint));
        drive::press(panel->orderButton());
        QCOMPARE(orders, 1);
        QCOMPARE(ships, 0);
        drive::press(panel->shipButton());
        // The first counter must not move on the second press; that would mean both buttons ran
        // the same action.
        QCOMPARE(orders, 1);
        QCOMPARE(ships, 1);
    }

    // "批量\n打印" hands the ticked ids to the print page; "合并\n复制" their types to the merge page.
    void printAndMergeTicked() {
        BillTab t;
        const int a = putBill(t.sb, {{"type_id", 4}});
        const int b = putBill(t.sb, {{"type_id", 5}});
        // A third bill stays unticked, so that ids handed on by mistake would show up in both
        // lists below.
        putBill(t.sb);
        QVERIFY(t.reload());
        openBatch(t);
        tick(t, t.indexOf(a));
        tick(t, t.indexOf(b));
        drive::press(t.page->batchAction("批量\n打印"));
        PrintBillPage *p = nullptr;
        QTRY_VERIFY((p = t.app->page<PrintBillPage>()));
        // The print page works on the list's own model and not on a copy, so it reads the ticks
        // directly.
        QCOMPARE(p->listModel, t.page->model());
        // The ids come in list order, newest first, and not in the order of ticking: `a` was
        // ticked first but stands last.
        QCOMPARE(p->listModel->selectedIds(), (QList<int>{b, a}));
        QVERIFY(!p->listModel->selectAll);
        topRoute()->close();
        // The print page must be gone before the bar beneath it can be pressed. The ticks survive
        // the visit and are used again for the merge.
        QTRY_VERIFY(!topRoute());

        drive::press(t.page->batchAction("合并\n复制"));
        BillBatchMergePage *merge = waitForPage<BillBatchMergePage>(*t.app);
        QVERIFY(merge);
        // Types 4 and 5 are both ticked and the page starts with 5, the type of `b`, which stands
        // higher in the list.
        QCOMPARE(merge->chosenType().value_or(-1), 5);
        drive::press(merge->okButton());
        QTRY_VERIFY(!requestsTo(t.sb, "bill/batch_merge").isEmpty());
        QVERIFY2(requestsTo(t.sb, "bill/batch_merge").last().jsonBody()["id_list"] == Json::array({b, a}), "id_list");
        // The answer's tip, before the app goes: shown after it, it would be left open on its own.
        QTRY_VERIFY(drive::shows(topRoute(), "合并转换成功！"));
    }
};

// The search, the first-use guide and the empty list.
class TestPhoneBillSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The picker over bill/search_list; a result's long press opens the sheet without a row.
    void searchAndItsSheet() {
        BillTab t;
        // The two bills differ in partner, so the text typed later matches only the first.
        putBill(t.sb, {{"code", "XS7001"}, {"tp_name", "上海七浦路服装城"}});
        putBill(t.sb, {{"code", "XS7002"}});
        QVERIFY(t.reload());
        drive::press(t.page->searchButton());
        SuperSelector *selector = nullptr;
        QTRY_VERIFY((selector = onTop<SuperSelector>()) && !selector->isLoading());
        QCOMPARE(selector->windowTitle(), QString("单据列表"));
        QVERIFY(drive::shows(selector, "单据列表")); // on the page: a phone page has no window title
        QVERIFY(selector->findChild<QWidget *>("selectorTitle")->isVisible());
        const SandboxRequest asked = requestsTo(t.sb, "bill/search_list").last();
        QCOMPARE(asked.queryValue("page"), QString("1"));
        // The picker asks for 30 at a time, unlike the list with its 20.
        QCOMPARE(asked.queryValue("page_size"), QString("30"));
        QTRY_COMPARE(selector->items().size(), 2);

        typeFocused("七浦");
        // Three conditions together: the last request carries the typed text, its answer has
        // arrived and the items were replaced. Any one alone could hold while the two old results
        // are still shown.
        QTRY_VERIFY(requestsTo(t.sb, "bill/search_list").last().queryValue("q") == "七浦" && !selector->isLoading()
                    && selector->items().size() == 1);
        QWidget *row = nullptr;
        QTRY_VERIFY((row = selector->list()->rowWidget(0)) && row->isVisible());
        QVERIFY(textOf(row, "billInfo").contains("┋七浦┋"));
        // The matched part comes wrapped in ┋ marks. The searched text is the code and the
        // partner's name, joined by a blank.
        QCOMPARE(textOf(row, "searchStr"), QString("XS7001 上海┋七浦┋路服装城"));
        QCOMPARE(tagText(row, "statusTag"), QString("草稿"));

        longPress(row);
        QVERIFY(t.sheetEntry("批量处理"));
        QCOMPARE(onTop<SuperRichText>("sheetTitle")->text(), "你选择了：" + BillListPage::typeName(4) + " XS7001...");
        drive::press(t.sheetEntry("批量处理"));
        // The sheet has closed and the picker is on top again. A search result has no row in the
        // list to tick, so batch mode stays off.
        QTRY_VERIFY(onTop<SuperSelector>() == selector);
        QVERIFY(!t.page->model()->batchMode);

        // Choosing a result opens the bill over the search.
        drive::press(selector->list()->rowWidget(0));
        BillInfoPage *p = nullptr;
        QTRY_VERIFY((p = t.app->page<BillInfoPage>()));
        // stored() keeps the order of creation, so its first bill is XS7001, the only match.
        QCOMPARE(p->arguments().value("billId", 0), SandboxBills::of(t.sb.server()).stored().first().value("id", -1));
        topRoute()->close();
        QTRY_VERIFY(onTop<SuperSelector>() == selector);
    }

    // Never a bill: the guide and its purchase button; the first bills found are remembered.
    void guideUntilTheFirstBills() {
        {
            // The inner block ends this tab before the second one starts, so the two don't exist
            // side by side.
            BillTab t(true, false);
            QVERIFY(t.page);
            QVERIFY(t.page->showsGuide());
            QTRY_VERIFY(t.page->emptyView()->isVisible());
            QVERIFY(drive::shows(t.page->emptyView(), "你还没有录入过任何单据："));
            auto *start = t.page->emptyView()->findChild<ExButton *>("guideButton");
            QVERIFY(start);
            const qsizetype before = t.lists().size();
            drive::press(start);
            BillInfoPage *p = waitForPage<BillInfoPage>(*t.app);
            QVERIFY(p);
            // The guide opens a new purchase: type 1 and no billId among the arguments.
            QVERIFY2(p->arguments() == (Json{{"typeId", 1}}), p->arguments().dump().c_str());
            QTRY_VERIFY(p->loadCount() > 0);
            // Stands for a bill written on the open screen. Closing it makes the list reload, find
            // the bill and store hasBill.
            putBill(t.sb);
            topRoute()->close();
            QTRY_COMPARE(t.lists().size(), before + 1);
            QTRY_COMPARE(t.rows(), 1);
            QVERIFY(SpUtil::getBool("hasBill"));
        }
        // The same empty list, but with true as second argument: instead of the guide it shows the
        // plain message that nothing matches.
        BillTab t(true, true);
        QVERIFY(!t.page->showsGuide());
        QTRY_VERIFY(t.page->emptyView()->isVisible());
        QVERIFY(drive::shows(t.page->emptyView(), "没有符合条件的单据"));
    }
};

// Over HTTP: the sandbox's bill search.
class TestBillSearchRoute : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Calls the route through DioUtils without touching the page. The goods names differ, so the
    // second search can find a bill by its contents and not by code or partner.
    void searchList() {
        BillTab t;
        const int older = putBill(t.sb, {{"code", "XS8001"}, {"rows", Json::array({Json{{"goods_name", "纯棉T恤"}}})}});
        const int newer = putBill(t.sb, {{"code", "XS8002"}, {"rows", Json::array({Json{{"goods_name", "牛仔裤"}}})}});
        FetchArgs all{.url = "bill/search_list", .getParam = QueryParams{{"page", 1}, {"page_size", 30}}};
        auto reply = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(all)));
        const Json *rows = replyData(reply);
        QVERIFY(rows && rows->is_array());
        QCOMPARE(rows->size(), size_t(2));
        // Checked by position: the newer bill comes first, as in the list.
        QCOMPARE((*rows)[0]["bill"].value("id", 0), newer);
        QCOMPARE((*rows)[1]["bill"].value("id", 0), older);
        QCOMPARE((*rows)[0].value("search_str", std::string()), std::string("XS8002 杭州四季青服饰批发部"));

        FetchArgs found{.url = "bill/search_list",
                        .getParam = QueryParams{{"page", 1}, {"page_size", 30}, {"q", "T恤"}}};
        // `rows` was taken from the previous reply, so it has to be fetched again once `reply` is
        // replaced.
        reply = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(found)));
        rows = replyData(reply);
        QVERIFY(rows && rows->size() == 1);
        QCOMPARE((*rows)[0]["bill"].value("id", 0), older);
        const QString info = QString::fromStdString((*rows)[0].value("bill_info", std::string()));
        // Type name, partner and date are joined by two blanks, with the goods on a second line.
        // Only the matched part of 纯棉T恤 is marked.
        QCOMPARE(info, BillListPage::typeName(4) + "  杭州四季青服饰批发部  2026-03-16\n纯棉┋T恤┋");
        QCOMPARE(BillListData::fromJson((*rows)[0]["bill"]).code.value_or(QString()), QString("XS8001"));
    }
};


// The list grouped, in batch mode, its sheets and the guide, in both looks.
class TestPhoneBillShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The theme is a shared instance that outlives a case. QTest calls cleanup after every data
    // row, so a dark run doesn't colour the next one.
    void cleanup() { ThemeProvider::inst().setTheme(ThemeMode::light); }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        const QString dir = gallery::dir("phone_bills");
        {
            BillTab t;
            QVERIFY(t.page);
            // The four bills are chosen for variety: another partner, a settled bill, a remark, a
            // mall order five minutes old and a transfer with a long summary.
            putBill(t.sb, {{"tp_id", 3}, {"tp_name", "上海七浦路服装城"}, {"status", 1}, {"settle", 2}});
            putBill(t.sb, {{"type_id", 1}, {"status", 2}, {"comment", "月底前送到"}});
            putBill(t.sb, {{"source", 2}, {"create_time", at(5).toStdString()}});
            putBill(t.sb, {{"summary", "纯棉T恤 x12，牛仔裤 x3"}, {"whse_ex_name", "门店仓"}, {"type_id", 7}});
            // Waits 200 ms for animations and painting, grabs the app and refuses a blank picture.
            // The look is part of the file name, as in "grouped-dark.png", so the two runs don't
            // overwrite each other.
            const auto save = [&](const QString &name) {
                QTest::qWait(200);
                const QImage img = t.app->app->grab().toImage();
                QVERIFY(gallery::notBlank(img));
                QVERIFY(img.save(dir + "/" + name + "-" + look + ".png"));
            };
            drive::press(t.page->sortButton());
            chooseInSheet("listSheetEntry8");
            QTRY_COMPARE(t.rows(), 4);
            save("grouped");
            longPress(t.row(0));
            QVERIFY(t.sheetEntry("批量处理"));
            save("long-press");
            drive::press(t.sheetEntry("批量处理"));
            QTRY_VERIFY(t.page->batchBar()->isVisible());
            QTRY_VERIFY(!t.page->batchBar()->findChild<QPropertyAnimation *>()); // grown to its size
            // Row 0 was ticked by the sheet's batch entry; ticking row 2 as well shows ticked and
            // unticked rows in one picture.
            auto *check = t.row(2)->findChild<RoundCheckBox *>("rowCheck");
            QVERIFY(check);
            drive::press(check);
            save("batch");
            drive::press(t.page->batchAction("下单\n发货"));
            QTRY_VERIFY(onTop<BillBatchProcess>());
            save("batch-sheet");
            topRoute()->close();
        }
        // Built after the block above has ended the first tab, since the guide needs an app of its
        // own with no bills.
        BillTab guide(true, false);
        QVERIFY(guide.page);
        QTRY_VERIFY(guide.page->emptyView()->isVisible());
        QTest::qWait(200);
        const QImage img = guide.app->app->grab().toImage();
        QVERIFY(img.save(dir + "/guide-" + look + ".png"));
    }
};

// A test class added to this file needs a line here as well. The moc output is included at the
// very end because the Q_OBJECT classes are defined in this .cpp and not in a header.
KELVO_TEST_CLASS(TestPhoneBillList);
KELVO_TEST_CLASS(TestPhoneBillActions);
KELVO_TEST_CLASS(TestPhoneBillBatch);
KELVO_TEST_CLASS(TestPhoneBillSearch);
KELVO_TEST_CLASS(TestBillSearchRoute);
KELVO_TEST_CLASS(TestPhoneBillShots);
#include "tst_phone_bill_list.moc"
