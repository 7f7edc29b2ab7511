/*
 * Runs the bill centre's filter, merge and courier pages against a sandbox server and checks what
 * they send and show. init() builds a new CentreHost for each test row, and the filter tests open
 * the centre on it before they press the filter button. They count the "bill/list" requests just
 * before the press that should reload, wait until that count grows and the grid is idle, then read
 * the query of the last request. The merge and courier pages are mostly built directly, so their
 * tests need no open bill list.
 */
#include "bill_centre_fixture.h"
#include "model/common_model.h"
#include "pages/bill/info/courier_info_page.h"
#include "pages/bill/list/bill_batch_merge_page.h"
#include "pages/bill/list/bill_list_filter_page.h"
#include "support/test_registry.h"
#include "util/bill_list_theme.h"
#include "util/image_utils.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/list_sheet.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

using namespace billcentre;

namespace {

// The order matters: mergePage compares the whole list, and mergeAnswers presses a tag by its
// position, where position 3 is type 1.
const QList<int> kGoodsTargets{4, 5, 6, 1, 2, 3, 8, 9, 10, 7, 11};

// QVERIFY returns from this helper alone. A null widget marks the test as failed and skips the
// click, but the calling test runs on.
void press(QWidget *w) {
    QVERIFY(w);
    clickButton(w);
    QTest::qWait(30); // the tags redraw on the next turn
}

// Reads the colour of the first span once its style is resolved. A null label, a label without
// spans or a span without a colour gives an invalid QColor, which equals no real colour, so a
// comparison fails instead of crashing.
QColor colourOf(SuperRichText *t) {
    return t && !t->spans().isEmpty() ? t->resolvedStyle(t->spans().first()).color.value_or(QColor()) : QColor();
}

} // namespace

// The filter page (through the bill centre), the merge page and the courier page.
class TestBillCentrePages : public QObject {
    Q_OBJECT

    std::unique_ptr<CentreHost> h_;
    // Valid from init() until cleanup() resets the pointer. A bare h() in a test builds nothing,
    // as the host is already there.
    CentreHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    // The page appears some time after the click, so each poll looks it up again and stores the
    // result. The wait's own result is dropped: if the page never comes the function returns null,
    // and callers check for that.
    BillListFilterPage *openFilter() {
        clickButton(h().form->filterButton());
        BillListFilterPage *page = nullptr;
        waitUntil([&] { return (page = h().win->findChild<BillListFilterPage *>()); });
        return page;
    }
    // Needs at least one list request in the log, since last() may not be called on an empty list.
    // The tests call it after waitReload() has seen one.
    SandboxRequest lastList() { return requestsTo(sb(), "bill/list").last(); }
    // `before` must be counted before the press that reloads, or a quick request would already be
    // in it and the wait would time out. The request is logged while the grid may still be
    // loading, so both conditions are needed. More than one new request is accepted too.
    bool waitReload(int before) {
        return waitUntil([&] { return requestsTo(sb(), "bill/list").size() > before && !h().grid()->isLoading(); });
    }

private Q_SLOTS:
    void init() { h_ = std::make_unique<CentreHost>(); }
    // Runs after a failed check as well. The opener set in courierPage captures a local list by
    // reference, so it must not stay installed once that test has returned.
    void cleanup() {
        h_.reset();
        ImageUtils::setUrlOpenerForTest({});
    }

    void filterTabsAndSource_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("已下单") << "状态" << "已下单" << "status" << "1";
        QTest::newRow("部分付款") << "结算" << "部分付款" << "settle" << "1";
        QTest::newRow("线下") << "来源" << "线下" << "source" << "1";
        QTest::newRow("来源 全部") << "来源" << "全部" << "source" << "<none>";
    }
    void filterTabsAndSource() {
        QFETCH(QString, section);
        QFETCH(QString, tag);
        QFETCH(QString, key);
        QFETCH(QString, value);
        h().open();
        BillListFilterPage *page = openFilter();
        QVERIFY(page);
        press(page->tag(section, tag));
        // Pressing the tag only changes the page. The count is taken between the tag and the apply
        // button, so the request waited for is the one that applying causes.
        const int before = requestsTo(sb(), "bill/list").size();
        press(page->applyButton());
        QVERIFY(waitReload(before));
        QCOMPARE(lastList().hasQuery(key) ? lastList().queryValue(key) : QString("<none>"), value);
    }

    // Sets one end of several ranges and both ends of another, then checks that each lands under
    // its own query key.
    void filterRangesAndDates() {
        h().open();
        BillListFilterPage *page = openFilter();
        QVERIFY(page);
        page->minTotal()->setText("100");
        page->maxQty()->setText("9");
        // The dates are written straight into the page's working data, while the total and
        // quantity go through their editors. Only the day is sent: 2026-12-03 23:59:59 goes out as
        // "2026-12-03".
        page->working.minDate = QDateTime(QDate(2026, 12, 1), QTime(0, 0));
        page->working.maxDate = QDateTime(QDate(2026, 12, 3), QTime(23, 59, 59));
        page->working.minCreateTime = QDateTime(QDate(2026, 11, 1), QTime(0, 0));
        page->working.maxAccountTime = QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59));
        const int before = requestsTo(sb(), "bill/list").size();
        press(page->applyButton());
        QVERIFY(waitReload(before));
        const SandboxRequest r = lastList();
        QCOMPARE(r.queryValue("min_total"), QString("100"));
        QCOMPARE(r.queryValue("max_qty"), QString("9"));
        QCOMPARE(r.queryValue("min_date"), QString("2026-12-01"));
        QCOMPARE(r.queryValue("max_date"), QString("2026-12-03"));
        QCOMPARE(r.queryValue("min_create_time"), QString("2026-11-01"));
        QCOMPARE(r.queryValue("max_account_time"), QString("2026-11-30"));
    }

    void clearFilterReturnsToAll() {
        h().open();
        // The status and the comment are put into the model before the page opens, so that there
        // is something to clear. Without them the checks at the end would pass even if the button
        // did nothing but reload.
        h().form->model()->statusIndex = 2;
        h().form->model()->drawerData.comment = "急";
        BillListFilterPage *page = openFilter();
        QVERIFY(page);
        QVERIFY(page->tag("状态", "已下单"));
        const int before = requestsTo(sb(), "bill/list").size();
        press(page->clearButton());
        QVERIFY(waitReload(before));
        QCOMPARE(h().form->model()->statusIndex, 0);
        QVERIFY(!lastList().hasQuery("status"));
        QVERIFY(!lastList().hasQuery("comment"));
    }

    // The close button leaves the model as it was and reloads nothing.
    void closeChangesNothing() {
        h().open();
        TpData tp;
        tp.id = 2;
        tp.name = QStringLiteral("杭州四季青服饰批发部");
        h().form->model()->drawerData.tp = tp;
        BillListFilterPage *page = openFilter();
        QVERIFY(page);
        QVERIFY(page->item("往来单位"));
        // Two different edits are made, a partner removed and a status tag pressed, so a close
        // that wrote either one back would show in the model checks below.
        page->working.tp.reset();
        press(page->tag("状态", "草稿"));
        const int before = requestsTo(sb(), "bill/list").size();
        press(page->closeButton());
        QVERIFY(waitUntil([this] { return !h().win->findChild<BillListFilterPage *>(); }));
        // QTRY_COMPARE passes as soon as the counts match, which they do right away. This pause
        // gives an unwanted reload time to reach the log first.
        QTest::qWait(50);
        QTRY_COMPARE(requestsTo(sb(), "bill/list").size(), before);
        QVERIFY(h().form->model()->drawerData.tp);
        QCOMPARE(h().form->model()->statusIndex, 0);
    }

    // Picks a shop and an owner from their list sheets, then applies both and checks the ids that
    // are sent.
    void staffAndShopPickers() {
        h().open();
        BillListFilterPage *page = openFilter();
        QVERIFY(page);
        page->pickShop();
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<ListSheet *>(); }));
        QCOMPARE(requestsTo(sb(), "base/shop/list").size(), 1);
        // Closing the sheet with 1 answers it as a press on its second row would, since rows count
        // from 0. That shop has id 2. The owner sheet below is closed with 0, and the first owner
        // has id 1.
        ModalRoute::top()->close(1);
        // The pick reaches the working data on a later turn, after the sheet has closed, so it has
        // to be waited for.
        QVERIFY(waitUntil([&] { return page->working.shop.has_value(); }));
        QCOMPARE(*page->working.shop->id, 2);
        page->pickOwner();
        QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<ListSheet *>(); }));
        ModalRoute::top()->close(0);
        QVERIFY(waitUntil([&] { return page->working.owner.has_value(); }));
        const int before = requestsTo(sb(), "bill/list").size();
        press(page->applyButton());
        QVERIFY(waitReload(before));
        QCOMPARE(lastList().queryValue("shop_id"), QString("2"));
        QCOMPARE(lastList().queryValue("owner_id"), QString("1"));
    }

    // The goods and partner pickers carry their titles; closed without a pick they change nothing.
    void serverPickersTitled_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path");
        QTest::newRow("goods") << "货品" << "货品列表" << "base/goods/list";
        QTest::newRow("partner") << "往来单位" << "往来单位" << "base/tp/list";
    }
    void serverPickersTitled() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, path);
        h().open();
        BillListFilterPage *page = openFilter();
        QVERIFY(page);
        QVERIFY(page->item(item));
        press(page->item(item)->valueArea());
        // Looks through all widgets of the application, because the selector need not be a child
        // of the filter page. Hidden ones are skipped, so the same lookup also tells when the
        // selector has gone.
        const auto shownSelector = []() -> SuperSelector * {
            for (QWidget *w : QApplication::allWidgets())
                if (auto *s = qobject_cast<SuperSelector *>(w); s && s->isVisible())
                    return s;
            return nullptr;
        };
        SuperSelector *selector = nullptr;
        QVERIFY(waitUntil([&] { return (selector = shownSelector()) != nullptr; }));
        QCOMPARE(selector->windowTitle(), title);
        QVERIFY(waitUntil([&] { return !requestsTo(sb(), path).isEmpty(); }));
        // Closes the selector without handing over a record, which must leave both the goods and
        // the partner unset.
        ModalRoute::closeOwn(selector);
        QVERIFY(waitUntil([&] { return !shownSelector(); }));
        QVERIFY(!page->working.goods && !page->working.tp);
    }

    // In the accepted rows the preselected type is the first one given, if it is on offer: 5 for
    // {5, 4, 4} and 13 for {13, 14}. Type 12 is not among the offered types, so nothing is chosen.
    // In the refused rows the test returns before it reads the last two columns.
    void mergePage_data() {
        QTest::addColumn<QList<int>>("input");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QList<int>>("offered");
        QTest::addColumn<int>("chosen"); // 0: none
        QTest::newRow("nothing") << QList<int>{} << "你没有选择任何单据，无法进行合并转换" << QList<int>{} << 0;
        QTest::newRow("sale and payment") << QList<int>{4, 13} << "你选择多张不同种类的单据，无法进行数据合并转换"
                                          << QList<int>{14, 13} << 4;
        QTest::newRow("5, 4, 4") << QList<int>{5, 4, 4} << "" << kGoodsTargets << 5;
        QTest::newRow("13, 14") << QList<int>{13, 14} << "" << QList<int>{14, 13} << 13;
        QTest::newRow("12 alone") << QList<int>{12} << "" << kGoodsTargets << 0;
    }
    void mergePage() {
        QFETCH(QList<int>, input);
        QFETCH(QString, refusal);
        QFETCH(QList<int>, offered);
        QFETCH(int, chosen);
        BillBatchMergePage page(input);
        QCOMPARE(page.refusal(), refusal);
        // A refused page has no OK button and no tags. The test has to stop here, as the checks
        // below dereference okButton().
        if (!refusal.isEmpty()) {
            QVERIFY(!page.okButton());
            QVERIFY(page.tags().isEmpty());
            return;
        }
        QCOMPARE(page.offeredTypes(), offered);
        // 0 can stand for "no choice" because no offered list contains it. The OK button is
        // enabled exactly when there is a choice.
        QCOMPARE(page.chosenType().value_or(0), chosen);
        QCOMPARE(page.okButton()->isEnabled(), chosen != 0);
        QStringList texts;
        for (auto *t : page.findChildren<SuperRichText *>())
            texts << t->text();
        // The label counts bills and not kinds, so {5, 4, 4} must read 3 although it holds two
        // types.
        QVERIFY(texts.contains(QString("您已选择了 ┋%1┋ 张单据，您希望生成那一种单据?").arg(input.size())));
    }

    // "确定" returns the choice; without one (input 12) it needs a tag first.
    void mergeAnswers_data() {
        QTest::addColumn<QList<int>>("input");
        QTest::addColumn<int>("tagPressed"); // −1: none
        QTest::addColumn<int>("answer");
        QTest::newRow("preselected") << QList<int>{5, 4, 4} << -1 << 5;
        QTest::newRow("12 needs a choice") << QList<int>{12} << 3 << 1;
    }
    void mergeAnswers() {
        QFETCH(QList<int>, input);
        QFETCH(int, tagPressed);
        QFETCH(int, answer);
        h();
        auto *page = new BillBatchMergePage(input);
        // The task finishes with the page's answer once the page closes. It is kept in a variable
        // while the buttons are pressed and awaited at the end.
        auto task = showScaffoldDialog<int>(page, {.height = 400, .width = 520});
        QTest::qWait(30);
        // With a preselected type this press already answers and closes the page, so `page` must
        // not be used afterwards. For input 12 the button is disabled, the press does nothing and
        // the dialog stays on top.
        press(page->okButton());
        if (tagPressed >= 0) {
            QVERIFY(ModalRoute::top()); // "确定" without a choice keeps the page open
            // Tag 3 is the fourth offered type, which is 1, the answer expected for this row.
            press(page->tags().at(tagPressed));
            QTest::qWait(30);
            press(page->okButton());
        }
        QCOMPARE(QCoro::waitFor(std::move(task)), std::optional<int>(answer));
    }

    void mergeTagOfUnknownTypeIsEmpty() {
        h();
        // The entry has to go before the page is built. Type 7 is still offered then, but its tag
        // has no name to show and its text is empty.
        Firm::billConfigList.remove(7);
        BillBatchMergePage page({4});
        const int at = int(page.offeredTypes().indexOf(7));
        QCOMPARE(page.tags().at(at)->findChild<SuperRichText *>()->text(), QString());
    }

    // From the bill centre: rows of types 5, 4, 4 (newest first) merged into a
    // sale-return draft, the list reloaded.
    void mergeFromTheCentre() {
        // Bills are stored in the order 4, 4, 5, so the newest one, of type 5, comes first in the
        // list. They are ticked oldest first, and type 5 is still preselected below: the page
        // follows the order of the rows, not of the ticks.
        const QList<int> ids{putBill(sb(), {.typeId = 4}), putBill(sb(), {.typeId = 4}), putBill(sb(), {.typeId = 5})};
        h().open();
        for (int id : ids)
            h().tick(id);
        QVERIFY(h().menu(ids[0], "合并复制"));
        BillBatchMergePage *page = nullptr;
        QVERIFY(waitUntil([&] { return (page = h().win->findChild<BillBatchMergePage *>()); }));
        QCOMPARE(page->offeredTypes(), kGoodsTargets);
        QCOMPARE(page->chosenType(), std::optional<int>(5));
        press(page->okButton());
        // Three bills were put in, so a fourth row means that the new draft has been saved and the
        // list has been loaded again.
        QVERIFY(waitUntil([this] { return h().rowIds().size() == 4 && !h().grid()->isLoading(); }));
        const Json made = SandboxBills::of(sb().server()).stored().last();
        QCOMPARE(made["status"].get<int>(), 0);
        QCOMPARE(made["type_id"].get<int>(), 5);
        QVERIFY(h().dialogs.shown.last().startsWith("tips:生成销售退货单，编号："));
        QVERIFY(!h().form->model()->selectAll);
    }

    // A missing or empty state counts as the first one, "快递揽件". A state that is present but is no
    // number or lies outside the table, such as "7" or "-1", gives an empty text.
    void courierStates_data() {
        QTest::addColumn<std::optional<QString>>("state");
        QTest::addColumn<QString>("text");
        QTest::newRow("3") << std::optional<QString>("3") << "已签收";
        QTest::newRow("absent") << std::optional<QString>() << "快递揽件";
        QTest::newRow("empty") << std::optional<QString>("") << "快递揽件";
        QTest::newRow("6") << std::optional<QString>("6") << "退件签收";
        QTest::newRow("7 is past the table") << std::optional<QString>("7") << "";
        QTest::newRow("negative") << std::optional<QString>("-1") << "";
        QTest::newRow("not a number") << std::optional<QString>("x") << "";
    }
    void courierStates() {
        QFETCH(std::optional<QString>, state);
        QFETCH(QString, text);
        QCOMPARE(CourierInfoPage::stateText(state), text);
    }

    // Over the sandbox's record: the state, the first step green, the copy
    // icon and the courier's number.
    void courierPage() {
        h();
        const std::optional<LogisticsData> record = QCoro::waitFor(CommonModel::loadLogistics("73528819462051"));
        QVERIFY(record);
        QList<QUrl> opened;
        // Records the link and reports success, so pressing the courier's button starts no other
        // program during the test.
        ImageUtils::setUrlOpenerForTest([&](const QUrl &u) {
            opened << u;
            return true;
        });
        auto *page = new CourierInfoPage(*record);
        // The task runs until the page is closed. It is held here so that the test can work on the
        // open page and wait for the task at the end.
        QCoro::Task<std::any> showing = FormRoutes::inst().to(page);
        // The state label may still be null when the page first shows, so the wait covers both.
        QVERIFY(waitUntil([&] { return page->isVisible() && page->stateLabel(); }));
        QCOMPARE(page->stateLabel()->text(), QString("正在派件"));
        QCOMPARE(page->stepLabels().size(), 4);
        QCOMPARE(colourOf(page->stepLabels()[0]), BillListColor::green());
        QCOMPARE(colourOf(page->stepLabels()[1]), ThemeColor::text());
        press(page->copyButton());
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("73528819462051"));
        QCOMPARE(h().toasts.texts().last(), QString("已复制到剪贴板"));
        press(page->courierButton());
        QCOMPARE(opened, QList<QUrl>{QUrl("tel:13588776655")});
        // The page must be closed before the wait, since the task does not finish while the page
        // is open.
        ModalRoute::closeOwn(page);
        QCoro::waitFor(std::move(showing));
    }
};

KELVO_TEST_CLASS(TestBillCentrePages);
#include "tst_bill_centre_pages.moc"
