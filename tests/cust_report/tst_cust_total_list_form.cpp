/*
 * Drives the customer sales list as a user would, from the left menu through search, period and
 * filter window to the detail of one row. The evidence is mostly the sandbox's record of requests:
 * a test notes loads(), acts, waits with reloadedAfter() and then compares the newest request and
 * the grid with what was entered or with the books. The filter window works on values of its own,
 * which reach the form's model when confirmed, so several tests write to the model directly and
 * open the window afterwards. Each test has its own host and starts without a saved grid layout.
 */
#include "cust_report_fixture.h"
#include "clock/clock.h"
#include "sandbox/books_http.h"
#include "editors/editor_helpers.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/sp_util.h"
#include "widgets/button/ex_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/date_scope_selector.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/number_editor.h"
#include "widgets/editor/search_editor.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "model/report_model.h"
#include "widgets/list/lazy_list.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/text/super_rich_text.h"

#include <QLineEdit>

using namespace custrep;

namespace {

// Reads the chosen state from the button's background colour. A missing tag counts as unmarked, so
// a wait for the mark also waits for the tag.
bool tagMarked(ExButton *b) { return b && b->args().backgroundColor == RGB::deepPrimary; }

// The picker may be the page of the top route or sit somewhere inside it. Null means that
// something else, or nothing, is on top, which the tests use as the sign that a picker has closed.
SuperSelector *topSelector() {
    ModalRoute *top = ModalRoute::top();
    if (!top || !top->page())
        return nullptr;
    if (auto *s = qobject_cast<SuperSelector *>(top->page()))
        return s;
    return top->page()->findChild<SuperSelector *>();
}

// Every label of the firm as (group, name, id), in the order the filter shows them.
struct Label {
    QString group, name;
    int id = 0;
};
// A group without a list adds nothing, and a missing name or id becomes an empty text or 0. The
// order matters, since tests choose labels by index.
QList<Label> labelsOf(CustReportFilter *page) {
    QList<Label> out;
    for (const LabelGroupData &g : page->labelGroups)
        for (const LabelGroupDataLabelList &l : g.labelList.value_or(QList<LabelGroupDataLabelList>()))
            out.append({g.typeName.value_or(QString()), l.name.value_or(QString()), l.id.value_or(0)});
    return out;
}

// Drops the time: a period ending on a day at 23:59:59 gives just that day, the form in which the
// list sends its dates.
QString dayOf(const QDateTime &t) { return t.date().toString(Qt::ISODate); }

// Null if the grid has no such column.
MosraColumnPtr columnOf(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col;
    return nullptr;
}

} // namespace

// The customer sales report driven over the sandbox: what it asks, what it
// shows against the books, its filter window and the detail it opens.
class TestCustTotalListForm : public QObject {
    Q_OBJECT

    std::unique_ptr<CustReportHost> h_;
    CustReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    // A running count of the list requests, first page and further pages alike, so tests mostly
    // compare it with an earlier value.
    int loads() { return int(requestsOf(sb(), kCustList).size()); }
    // Needs at least one list request to have been sent; opening the report sends the first.
    SandboxRequest last() { return requestsOf(sb(), kCustList).last(); }
    // `before` has to be taken ahead of the action. The new request is awaited first and the idle
    // grid second, because a grid whose reload has not begun is idle as well.
    bool reloadedAfter(CustTotalListForm *form, int before) {
        return waitUntil([&] { return loads() > before; }) && GoodsReportHost::waitIdle(form->gridController());
    }
    // Waits until the window itself is gone, not just until the button is pressed; a test that
    // opens the filter again must not find the old one.
    bool filterClosed() {
        return waitUntil([this] { return !h().win->findChild<CustReportFilter *>(); });
    }
    void type(QLineEdit *field, const QString &text) {
        field->setFocus();
        drive::typeText(field, text);
    }
    // The combo's period as the list sends it.
    QStringList periodOf(CustTotalListForm *form) {
        // Taken from the combo rather than the model, so a comparison with the request also proves
        // that the user sees the period that was asked.
        return {"start_time=" + dayOf(form->dateCombo()->start()), "end_time=" + dayOf(form->dateCombo()->end())};
    }
    // Opens the picker of a filter row; the picker once it has listed rows.
    SuperSelector *openPicker(CustReportFilter *page, const QString &row) {
        if (!page->item(row))
            return nullptr;
        drive::press(page->item(row)->valueArea());
        // The outcome of the wait is not returned: if it runs out, the caller gets whatever is on
        // top then, or null.
        waitUntil([] { return topSelector() && !topSelector()->isLoading() && !topSelector()->items().isEmpty(); });
        return topSelector();
    }

private Q_SLOTS:
    void init() {
        // The layout is kept in the stored settings, which outlive a host. It goes before the host
        // is built, so that columns moved or hidden in one test cannot change the titles another
        // one expects.
        SpUtil::remove(QString::fromLatin1(CustTotalListForm::kLayoutKey));
        h_ = std::make_unique<CustReportHost>();
    }
    void cleanup() { h_.reset(); }

    // From the left menu: exactly the first page of the period the combo shows, the last 30 days.
    void menuOpensTheLastThirtyDays() {
        CustTotalListForm *form = h().openReport();
        QVERIFY(form);
        QVERIFY(drive::shows(form, QStringLiteral("客户销售统计")));
        QVERIFY(drive::shows(form, QStringLiteral("用于统计客户时段内销售情况")));
        QCOMPARE(form->dateCombo()->start().date(), Clock::today().addDays(-30));
        QCOMPARE(form->dateCombo()->end().date(), Clock::today());
        // Exactly one: opening the tab and setting the combo's first period must not each send a
        // request.
        QCOMPARE(loads(), 1);
        // The whole list is compared in order. "desc=" goes out even though it is empty, unlike q,
        // which is left out.
        QCOMPARE(itemsOf(last()), QStringList({"page=1", "page_size=50", "desc="}) + periodOf(form));
        FormGridController *c = form->gridController();
        QVERIFY(c->rows().size() > 3);
        QVERIFY(numberIn(c->rows()[0], "total") >= numberIn(c->rows()[1], "total")); // by amount, largest first
        QStringList titles;
        // Keeps the columns a user can read: hidden ones, those without a field and the row number
        // are passed over.
        for (const MosraColumnPtr &col : c->columns())
            if (!col->hide && !col->field.isEmpty() && col->field != "_number")
                titles << col->title;
        // Only the end of the titles is fixed, so other columns may stand before the name.
        QVERIFY2(titles.join(u',').endsWith("名称,电话,笔数,数量,均价,金额,利润"), qPrintable(titles.join(u',')));
    }

    // A pause in typing reloads page 1 with q after the sort; an emptied box sends none, a blank goes as is.
    void searchReloadsFromPageOne_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("search");
        // `search` holds the items expected between the sort and the period; an empty list means
        // that no q is sent at all.
        QTest::newRow("a name") << "四季青" << QStringList{"q=四季青"};
        // One blank alone the search box ignores; two go out as typed.
        QTest::newRow("blanks") << "  " << QStringList{"q=  "};
        QTest::newRow("typed then emptied") << "" << QStringList{};
    }
    void searchReloadsFromPageOne() {
        QFETCH(QString, typed);
        QFETCH(QStringList, search);
        CustTotalListForm *form = h().openReport();
        QLineEdit *field = form->searchEditor()->editor()->field();
        int before = loads();
        // The row with the empty text types a name first, since an already empty box has nothing
        // to clear.
        type(field, typed.isEmpty() ? QStringLiteral("四季青") : typed);
        QVERIFY2(reloadedAfter(form, before), qPrintable(field->text() + "|" + itemsOf(last()).join(u'&')));
        if (typed.isEmpty()) {
            // Counted again, so that the reload caused by typing is not taken for the one caused
            // by clearing.
            before = loads();
            // Selecting everything first empties the box with a single key, so no half-deleted
            // name is searched on the way.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
            QVERIFY(reloadedAfter(form, before));
        }
        QCOMPARE(itemsOf(last()), QStringList({"page=1", "page_size=50", "desc="}) + search + periodOf(form));
        if (typed == "四季青") {
            QStringList names;
            for (int i = 0; i < form->gridController()->rows().size(); ++i) {
                names << cellText(form->gridController(), i, "name");
                // The search matches name or phone, so a row may be right without showing the text
                // in its name.
                QVERIFY(names.last().contains(typed) || cellText(form->gridController(), i, "tel").contains(typed));
            }
            QVERIFY(names.contains(QStringLiteral("杭州四季青服饰批发部")));
        }
    }

    // A year holds more than a page of customers: scrolling to the end asks page 2.
    void scrollingAsksPageTwo() {
        // More customers than a page have bought this year, whatever the day.
        QVERIFY(customersWithSales(sb(), QDate(Clock::today().year(), 1, 1), 51));
        CustTotalListForm *form = h().openReport();
        drive::press(form->dateCombo()->menuButton());
        drive::press(buttonWithText(form->dateCombo()->menu()->card(), QStringLiteral("今年")));
        QVERIFY(GoodsReportHost::waitIdle(form->gridController()));
        // An idle grid alone could still be the one from before the click; the start date of the
        // newest request shows that the new period was asked.
        QTRY_COMPARE(last().queryValue("start_time"), QDate(Clock::today().year(), 1, 1).toString(Qt::ISODate));
        // Exactly one full page, so page 2 has not been loaded before the scrolling starts.
        QCOMPARE(form->gridController()->rows().size(), 50);
        QWheelEvent wheel(QPointF(200, 200), form->grid()->grid()->mapToGlobal(QPointF(200, 200)), QPoint(),
                          QPoint(0, -12000), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sends the wheel again, up to ten times with 50 ms between, in case one turn does not
        // reach the end, and stops as soon as the newest request is no longer for page 1.
        for (int i = 0; i < 10 && last().queryValue("page") == "1"; ++i) {
            QCoreApplication::sendEvent(form->grid()->grid(), &wheel);
            QTest::qWait(50);
        }
        QTRY_COMPARE(last().queryValue("page"), QString("2"));
    }

    // A year: 杭州四季青服饰批发部's row is its posted sales less returns; the footer,
    // before any scrolling, the report centre's sales less returns and the last row
    // every customer of the result; a posted sale moves the row by its amount.
    void figuresAgreeWithTheBooks() {
        const Period year{Clock::today().addDays(-365), Clock::today()};
        QVERIFY(customersWithSales(sb(), year.first, 51)); // more than a page
        CustTotalListForm *form = h().openReport();
        // A reference into the form's model: the dates set here bypass combo and filter window and
        // go out with reload().
        CustReportDrawerData &d = form->model().drawerData;
        d.startTime = QDateTime(year.first, QTime(0, 0));
        // The last second of today, so that today's sales, including those just posted above, are
        // inside the period.
        d.endTime = QDateTime(year.last, QTime(23, 59, 59));
        form->reload();
        QVERIFY(GoodsReportHost::waitIdle(form->gridController()));
        FormGridController *c = form->gridController();
        // The report centre's 成交金额 of the year, sales less returns.
        double centre = 0;
        // Type 4 adds and type 5 subtracts: sales of 1000 with returns of 150 give 850.
        for (int type : {4, 5}) {
            BillTotalArgs args{.pageSize = 50, .typeId = type, .startTime = *d.startTime, .endTime = *d.endTime};
            // Turns pages until one comes back short. With 120 partners the pages hold 50, 50 and
            // 20 and the third ends the loop; with exactly 100 an empty third page does.
            for (args.page = 1;; ++args.page) {
                const auto rows = QCoro::waitFor(ReportModel::billTotal(args));
                for (const auto &r : rows)
                    centre += (type == 5 ? -1 : 1) * r.cartTotal.value_or(0);
                if (rows.size() < args.pageSize)
                    break;
            }
        }
        const MosraColumnPtr total = columnOf(c, "total");
        MosraGrid *view = form->grid()->grid();
        view->flushChanges();
        QCOMPARE(c->rows().size(), 50); // one page loaded
        QVERIFY2(std::abs(view->footerText(*total).remove(',').toDouble() - centre) < 0.01 * 50,
                 qPrintable(QString("%1 vs %2").arg(view->footerText(*total)).arg(centre)));
        // Kept before the other pages are loaded, to prove that the number of customers is known
        // from the first page: 60 customers must read 共60条数据 while only 50 rows are there.
        const QString whole = view->lastRowText();
        QVERIFY(CustReportHost::loadAll(form->grid()));
        QCOMPARE(whole, QString("  共%1条数据").arg(c->rows().size()));
        const Json *sijiqing = customerNamed(sb(), QStringLiteral("杭州四季青服饰批发部"));
        QVERIFY(sijiqing);
        const int tpId = sijiqing->value("id", 0);
        const LineSums own = customerSums(sb(), year, tpId);
        // Stays -1 if the customer has no row; the quantity check is then never reached, and the
        // comparison of the amount after the loop is what fails.
        double rowTotal = -1;
        for (const MosraRowPtr &r : c->rows())
            if (int(numberIn(r, "id")) == tpId) {
                rowTotal = numberIn(r, "total");
                QVERIFY(std::abs(numberIn(r, "qty") - own.qty) < 1e-6);
            }
        QVERIFY(std::abs(rowTotal - own.amount) < 0.01);
        // Now over every loaded row, so the tolerance grows with them: 60 rows allow 0.60.
        QVERIFY(std::abs(form->grid()->grid()->footerTotal(*total) - centre) < 0.01 * c->rows().size());
        QCOMPARE(form->grid()->grid()->footerText(*total), roundToTotal(form->grid()->grid()->footerTotal(*total)));

        // A sale of 246.5 to the customer, posted now.
        const Json &g = world(sb()).goods().all().back();
        const int spec = g.at("default_spec_id").get<int>();
        // An item without sizes or colours is sent with 0 for them; otherwise the first of each is
        // taken.
        const int size = g.at("size").empty() ? 0 : g.at("size")[0].at("id").get<int>();
        const int colour = g.at("color").empty() ? 0 : g.at("color")[0].at("id").get<int>();
        // The amounts have to agree on every level: 2 pieces at 123.25 make 246.5 for the item,
        // the goods line and the bill. Paid in cash, the bill carries the same figure there.
        Json body{{"type_id", 4}, {"status", 1}, {"date", Clock::today().toString(Qt::ISODate).toStdString()},
                  {"tp_id", tpId}, {"whse_id", 1}, {"owner_id", 2}, {"shop_id", 1}, {"final_total", 246.5},
                  {"cash_money", 246.5}, {"total", 246.5}, {"qty", 2.0},
                  {"goods", Json::array({{{"id", g.at("id")}, {"name", g.at("name")}, {"qty", 2.0}, {"total", 246.5},
                                          {"item_list", Json::array({{{"spec_id", spec}, {"size_id", size},
                                                                      {"color_id", colour}, {"qty", 2.0},
                                                                      {"price", 123.25}, {"unit_rate", 1.0}}})}}})}};
        FetchArgs post{.method = Method::POST, .url = QStringLiteral("bill/info"), .postParam = std::move(body)};
        QVERIFY(QCoro::waitFor(DioUtils::instance().fetch<>(std::move(post))).ok());
        // Searching serves as the reload that brings in the new sale, and it narrows the list so
        // that the customer's row is on the first page.
        QLineEdit *field = form->searchEditor()->editor()->field();
        const int before = loads();
        type(field, QStringLiteral("四季青"));
        QVERIFY(reloadedAfter(form, before));
        // Stays 0 if the row is gone, and the difference below then fails.
        double after = 0;
        for (const MosraRowPtr &r : c->rows())
            if (int(numberIn(r, "id")) == tpId)
                after = numberIn(r, "total");
        QCOMPARE(after - rowTotal, 246.5);
    }

    // Each field of the filter goes out under its key once confirmed.
    void filterSendsEachField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("keys");
        // A key without "=" has only to be present, as its value depends on the row picked; one
        // with "=" has to match in full.
        QTest::newRow("partner") << "往来单位" << QStringList{"tp_id"};
        QTest::newRow("staff") << "业务员" << QStringList{"owner_id"};
        QTest::newRow("warehouse") << "仓库" << QStringList{"whse_id"};
        QTest::newRow("amount range") << "金额范围" << QStringList{"min_total=10", "max_total=20000"};
        QTest::newRow("quantity range") << "数量范围" << QStringList{"min_qty=1", "max_qty=500"};
        QTest::newRow("labels of two groups") << "labels" << QStringList{"label_list"};
        QTest::newRow("dates") << "日期范围" << QStringList{"start_time", "end_time"};
    }
    void filterSendsEachField() {
        QFETCH(QString, field);
        QFETCH(QStringList, keys);
        CustTotalListForm *form = h().openReport();
        CustReportFilter *page = openFilter(form);
        QVERIFY(page);
        // Both ends differ from the report's own period of the last 30 days, so the dates sent
        // cannot be the untouched defaults.
        const QDate first = Clock::today().addDays(-90), lastDay = Clock::today().addDays(-2);
        QList<int> chosen;
        if (field == "往来单位" || field == "业务员" || field == "仓库") {
            SuperSelector *picker = openPicker(page, field);
            QVERIFY(picker);
            drive::press(picker->list()->rowWidget(0));
            // The picker closes first and the row gets its value afterwards, so both are awaited.
            // Confirming in between could send the filter without the choice.
            QVERIFY(waitUntil([] { return !topSelector(); }));
            // The row is looked up anew each time, in case the choice rebuilds it; its rich text
            // is taken as the sign that a value is shown.
            QVERIFY(waitUntil([&] { return page->item(field) && page->item(field)->findChild<SuperRichText *>(); }));
        } else if (field.endsWith("范围") && field != "日期范围") {
            ScopeEditor *range = page->range(field);
            QVERIFY(range);
            // The text to type is the part after "=" of the expected item: "min_total=10" types
            // 10, so input and expectation cannot differ.
            type(range->minEditor()->field(), keys[0].section(u'=', 1));
            type(range->maxEditor()->field(), keys[1].section(u'=', 1));
        } else if (field == "labels") {
            const QList<Label> all = labelsOf(page);
            // Indexes 0 and 4 are used below, so at least five labels are needed.
            QVERIFY(all.size() > 4);
            for (const Label &l : {all[0], all[4]}) {
                // Makes sure that the two labels come from different groups. The second half only
                // lets the first label through, which is of course in its own group.
                QVERIFY(l.group != all[0].group || l.id == all[0].id);
                drive::press(page->tag(l.group, l.name));
                // Waits for the mark before the next press, so that each choice has been taken in.
                QVERIFY(waitUntil([&] { return tagMarked(page->tag(l.group, l.name)); }));
                chosen << l.id;
            }
        } else {
            // Picked in the calendar: from the first day's start to the last day's end.
            drive::click(page->dates()->button(), Qt::LeftButton);
            QVERIFY(waitUntil([] { return openCalendar() != nullptr; }));
            clickDay(first);
            clickDay(lastDay);
            clickInRoute(QStringLiteral("保存"));
            // The window takes the period over only after the calendar is saved, so the new last
            // day is awaited before the times are checked.
            QVERIFY(waitUntil([&] { return page->endTime && page->endTime->date() == lastDay; }));
            QCOMPARE(page->startTime, std::optional(QDateTime(first, QTime(0, 0, 0))));
            QCOMPARE(page->endTime, std::optional(QDateTime(lastDay, QTime(23, 59, 59))));
        }
        // Taken right before confirming, so that only the request the confirmation causes can
        // satisfy the wait.
        const int before = loads();
        drive::press(page->confirmButton());
        QVERIFY(filterClosed());
        QVERIFY(reloadedAfter(form, before));
        const QStringList sent = itemsOf(last());
        // Paging and sort lead the request whatever is filtered; the position of the filter's own
        // items is left open.
        QCOMPARE(sent.mid(0, 3), (QStringList{"page=1", "page_size=50", "desc="}));
        for (const QString &k : keys) {
            const bool found = std::any_of(sent.begin(), sent.end(), [&](const QString &i) {
                // The "=" added to a bare key keeps it from matching a longer one that begins the
                // same, and "min_qty=1" does not accept "min_qty=10".
                return k.contains(u'=') ? i == k : i.startsWith(k + u'=');
            });
            QVERIFY2(found, qPrintable(k + " in " + sent.join(u'&')));
        }
        if (field == "日期范围") {
            QCOMPARE(last().queryValue("start_time"), first.toString(Qt::ISODate));
            QCOMPARE(last().queryValue("end_time"), lastDay.toString(Qt::ISODate));
            QCOMPARE(form->dateCombo()->start().date(), first); // the combo shows the filter's period
        }
        if (field == "labels") {
            // The ids go out joined by a comma in the order pressed: labels 1 and 6 would give
            // "1,6".
            QCOMPARE(last().queryValue("label_list"), QString("%1,%2").arg(chosen[0]).arg(chosen[1]));
            // Only customers carrying one of the two are left.
            QVERIFY(!form->gridController()->rows().isEmpty());
            for (const MosraRowPtr &r : form->gridController()->rows()) {
                const QList<int> carried = world(sb()).partners().labelsOf(int(numberIn(r, "id")));
                QVERIFY(carried.contains(chosen[0]) || carried.contains(chosen[1]));
            }
        }
        if (field == "往来单位") {
            // The model keeps the partner's record with its name, not just the id, because the
            // window shows the name when it is opened again.
            QVERIFY(form->model().drawerData.tp->contains("name"));
            const int picked = form->model().drawerData.tp->value("id", 0);
            QVERIFY(form->gridController()->rows().size() <= 1); // the partner's own row, when it bought
            for (const MosraRowPtr &r : form->gridController()->rows())
                QCOMPARE(int(numberIn(r, "id")), picked);
        }
    }

    // A range that is no number (the field takes only figures; the filter's text came in
    // before): the sandbox's reason shows, the filter keeps the text.
    void refusedRangeSaysWhy() {
        CustTotalListForm *form = h().openReport();
        // Set on the model, past the editor, and sent unchanged by the reload.
        form->model().drawerData.minTotal = QStringLiteral("abc");
        const int before = loads();
        form->reload();
        QVERIFY(reloadedAfter(form, before));
        QCOMPARE(last().queryValue("min_total"), QStringLiteral("abc"));
        QTRY_VERIFY2(h().toasts.texts().join(u'|').contains(QStringLiteral("参数 min_total 无效")),
                     qPrintable(h().toasts.texts().join(u'|')));
        // The rows of the first load must not stay: they would look like the answer to a filter
        // that was refused.
        QCOMPARE(form->gridController()->rows().size(), 0);
        CustReportFilter *page = openFilter(form);
        QCOMPARE(page->range(QStringLiteral("金额范围"))->minEditor()->field()->text(), QStringLiteral("abc"));
        // Confirms without touching anything, which shows that the window hands the text back as
        // it got it.
        drive::press(page->confirmButton());
        QVERIFY(filterClosed());
        QCOMPARE(form->model().drawerData.minTotal, QStringLiteral("abc"));
    }

    // The close icon leaves filter and list; "清除筛选" empties the labels and returns to the combo's first period.
    void clearAndClose() {
        CustTotalListForm *form = h().openReport();
        // Kept before the model is changed, as the period that clearing has to restore.
        const QStringList firstPeriod = periodOf(form);
        CustReportDrawerData &d = form->model().drawerData;
        // Sets dates, warehouse, labels and a quantity at once, so that clearing has something of
        // each kind to remove. The five days differ from the combo's first period.
        d.startTime = QDateTime(Clock::today().addDays(-5), QTime(0, 0));
        d.endTime = QDateTime(Clock::today(), QTime(23, 59, 59));
        d.whse = Json{{"id", 1}, {"name", "总仓"}};
        d.labelIds = {1, 6};
        d.minQty = QStringLiteral("5");

        CustReportFilter *page = openFilter(form);
        // Edits a text and toggles a label in the window; neither may reach the model when it is
        // closed by the icon.
        type(page->range(QStringLiteral("数量范围"))->minEditor()->field(), QStringLiteral("9"));
        drive::press(page->tag(labelsOf(page)[2].group, labelsOf(page)[2].name));
        int before = loads();
        drive::press(page->closeButton());
        QVERIFY(filterClosed());
        // Leaves time for a late request, as a count compared at once would miss it.
        QTest::qWait(100);
        QCOMPARE(loads(), before);
        QCOMPARE(d.minQty, QStringLiteral("5"));
        QCOMPARE(d.labelIds, (QList<int>{1, 6}));
        QVERIFY(d.whse);

        // A new window: the one `page` pointed to has been closed.
        page = openFilter(form);
        before = loads();
        // Clearing acts like confirming: it closes the window and reloads without a press on the
        // confirm button.
        drive::press(page->clearButton());
        QVERIFY(filterClosed());
        QVERIFY(reloadedAfter(form, before));
        QVERIFY(d.labelIds.isEmpty() && !d.whse && d.minQty.isEmpty());
        // Compared as a whole, so a leftover label, warehouse or quantity would show up as an
        // extra item.
        QCOMPARE(itemsOf(last()), QStringList({"page=1", "page_size=50", "desc="}) + firstPeriod);
        QCOMPARE(periodOf(form), firstPeriod);
    }

    // Ten labels at most over every group; a chosen one still goes.
    void eleventhLabelToasts() {
        CustTotalListForm *form = h().openReport();
        CustReportFilter *page = openFilter(form);
        const QList<Label> all = labelsOf(page);
        QVERIFY(all.size() > 10);
        // With a single group the test could not tell a limit over all groups from a limit within
        // each.
        QVERIFY(page->labelGroups.size() > 1);
        for (int i = 0; i < 11; ++i) {
            drive::press(page->tag(all[i].group, all[i].name));
            // Lets each press take effect before the next, so that the count is right when the
            // eleventh arrives.
            QTest::qWait(5);
            drive::settle();
        }
        QTRY_VERIFY(h().toasts.texts().contains(QString::fromUtf8(CustReportFilter::kTooManyLabels)));
        // The eleventh press, index 10, changes nothing: ten labels stay chosen and its tag stays
        // unmarked.
        QCOMPARE(page->labelIds.size(), 10);
        QVERIFY(!tagMarked(page->tag(all[10].group, all[10].name)));
        // At the limit a press on a chosen label still removes it, taking the count from 10 to 9.
        drive::press(page->tag(all[0].group, all[0].name));
        QTRY_COMPARE(page->labelIds.size(), 9);
        QVERIFY(!tagMarked(page->tag(all[0].group, all[0].name)));
    }

    // Reopening shows the values applied, and a picked range runs over whole days.
    void reopenedFilterShowsItsValues() {
        CustTotalListForm *form = h().openReport();
        CustReportFilter *page = openFilter(form);
        const QList<Label> all = labelsOf(page);
        drive::press(page->tag(all[1].group, all[1].name));
        QVERIFY(waitUntil([&] { return tagMarked(page->tag(all[1].group, all[1].name)); }));
        type(page->range(QStringLiteral("数量范围"))->minEditor()->field(), QStringLiteral("5"));
        SuperSelector *picker = openPicker(page, QStringLiteral("往来单位"));
        QVERIFY(picker);
        drive::press(picker->list()->rowWidget(0));
        QVERIFY(waitUntil([] { return !topSelector(); }));
        // A closed picker does not mean that its value has arrived, and the name is read from it
        // next.
        QVERIFY(waitUntil([&] { return page->tp.has_value(); }));
        // Copied now, because the window is gone once confirmed.
        const QString partner = QString::fromStdString(page->tp->value("name", std::string()));
        drive::press(page->confirmButton());
        QVERIFY(filterClosed());
        const CustReportDrawerData &d = form->model().drawerData;
        // The dates were not touched here, so these times are those of the report's own period.
        QCOMPARE(d.startTime->time(), QTime(0, 0, 0));
        QCOMPARE(d.endTime->time(), QTime(23, 59, 59));

        page = openFilter(form);
        QVERIFY(drive::shows(page->item(QStringLiteral("往来单位")), partner));
        // A row that was never set shows its prompt, so the partner's value has not spilled into
        // it.
        QVERIFY(drive::shows(page->item(QStringLiteral("仓库")), QStringLiteral("请选择")));
        QCOMPARE(page->range(QStringLiteral("数量范围"))->minEditor()->field()->text(), QStringLiteral("5"));
        QCOMPARE(page->dates()->startText(), dayOf(*d.startTime));
        QCOMPARE(page->dates()->endText(), dayOf(*d.endTime));
        QVERIFY(tagMarked(page->tag(all[1].group, all[1].name)));
        // A neighbouring label stays unmarked, which shows that the choice is restored by id and
        // not for the whole group.
        QVERIFY(!tagMarked(page->tag(all[0].group, all[0].name)));
    }

    // Each picker searches its list by "q" and marks the text searched in its rows.
    void pickersSearchTheirLists_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("searched");
        QTest::newRow("partner") << "往来单位" << "base/tp/list" << "四季青";
        QTest::newRow("staff") << "业务员" << "base/owner/list" << "李";
        QTest::newRow("warehouse") << "仓库" << "base/warehouse/list" << "仓";
    }
    void pickersSearchTheirLists() {
        QFETCH(QString, row);
        QFETCH(QString, path);
        QFETCH(QString, searched);
        CustTotalListForm *form = h().openReport();
        CustReportFilter *page = openFilter(form);
        SuperSelector *picker = openPicker(page, row);
        QVERIFY(picker);
        // The length of the unfiltered list, for the comparison after the search.
        const qsizetype every = picker->items().size();
        const int asked = int(requestsOf(sb(), path).size());
        picker->searchField()->field()->setFocus();
        drive::typeText(picker->searchField()->field(), searched);
        // Waits for a new request and then for its answer; without the first half the rows from
        // before the search would be checked.
        QVERIFY(waitUntil([&] { return requestsOf(sb(), path).size() > asked && !picker->isLoading(); }));
        QCOMPARE(requestsOf(sb(), path).last().queryValue("q"), searched);
        QVERIFY(!picker->items().isEmpty());
        if (row == "业务员")
            QVERIFY(picker->items().size() < every); // the staff list answers the search
        for (const Json &item : picker->items()) {
            // What stands before the name depends on the list: the phone for partners, the code
            // for staff and warehouses. The text searched may be found in either part.
            const QString lead = QString::fromStdString(item.value(row == "往来单位" ? "tel" : "code", std::string()));
            QVERIFY((lead + QString::fromStdString(item.value("name", std::string()))).contains(searched));
        }
        auto *text = picker->list()->rowWidget(0)->findChild<SuperRichText *>();
        QVERIFY(text);
        // The marks enclose just the part that was found, as in ┋四季青┋, with the rest of the row
        // outside them.
        QVERIFY2(text->text().contains(QStringLiteral("┋") + searched + QStringLiteral("┋")), qPrintable(text->text()));
    }

    // A row opens its customer's sales detail with the form's period.
    void rowOpensTheDetail() {
        CustTotalListForm *form = h().openReport();
        FormGridController *c = form->gridController();
        // The second row, so that a form which opened the first whatever was clicked would fail.
        // With fewer than two rows value() gives null instead of failing hard.
        const MosraRowPtr row = c->rows().value(1);
        QVERIFY(row);
        const QString name = row->cell("name")->value().toString();
        GoodsReportHost::doubleClick(form->grid(), 1, QStringLiteral("qty"));
        QTRY_VERIFY(h().currentTab<CustTotalInfoForm>());
        auto *info = h().currentTab<CustTotalInfoForm>();
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), name + QStringLiteral("销售详情"));
        QCOMPARE(info->args().tpId, int(numberIn(row, "id")));
        QCOMPARE(info->args().name, std::optional<QString>(name));
        // A customer without a phone may come as no value at all, which is treated like the empty
        // cell.
        QCOMPARE(info->args().tel.value_or(QString()), row->cell("tel")->value().toString());
        // The detail gets the model's full date-times, not the bare days that the list sends.
        QCOMPARE(info->args().startTime, form->model().drawerData.startTime);
        QCOMPARE(info->args().endTime, form->model().drawerData.endTime);
    }

    // 1440 × 900, light and dark: the list with its footer, the filter with labels chosen.
    void gallery_data() { gallery::addLooks(); }
    void gallery() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        h().win->resize(1440, 900);
        const QString look = dark ? "dark" : "light";
        // Has to return nothing, because QVERIFY leaves with a plain return. The pause lets the
        // window finish painting before it is grabbed.
        const auto save = [&](const QString &name) {
            QTest::qWait(200);
            const QImage shot = h().win->grab().toImage();
            QVERIFY(gallery::notBlank(shot));
            QVERIFY(shot.save(gallery::dir("cust_report") + "/" + name + "_" + look + ".png"));
        };
        CustTotalListForm *form = h().openReport();
        save("list");
        CustReportFilter *page = openFilter(form);
        QVERIFY(page);
        const QList<Label> all = labelsOf(page);
        // Indexes 0 and 5 need at least six labels in the sandbox.
        for (const Label &l : {all[0], all[5]}) {
            drive::press(page->tag(l.group, l.name));
            QVERIFY(waitUntil([&] { return tagMarked(page->tag(l.group, l.name)); }));
        }
        type(page->range(QStringLiteral("金额范围"))->minEditor()->field(), QStringLiteral("100"));
        save("filter");
        // Closed by the icon, so the values entered for the picture are not applied.
        drive::press(page->closeButton());
        gallery::useLook(false);
    }
};

// As with the other form, the .moc include has to follow the class in this same source file.
KELVO_TEST_CLASS(TestCustTotalListForm);
#include "tst_cust_total_list_form.moc"
