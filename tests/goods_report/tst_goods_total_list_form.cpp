/*
 * Drives the goods totals list form through its widgets over a sandbox service, then compares the
 * recorded requests, the grid and the stored layout with what the sandbox's books give. A new host
 * is built before every test and dropped after it, so requests, tabs and toasts do not carry over.
 * Most tests open the list for a kind, note how many loads there were, act on a widget, wait for a
 * newer load and an idle grid, then read the last request. The count has to be taken before the
 * action, because the wait looks for a higher one.
 */
#include "goods_report_fixture.h"
#include "clock/clock.h"
#include "model/attr_model.h"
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
#include "widgets/list/lazy_list.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/widget_helpers.h"

#include <QLineEdit>

using namespace goodsrep;

namespace {

// The chosen state is read from the background colour. A null button counts as unmarked, so a wait
// on this can start before the tag is found.
bool tagMarked(ExButton *b) { return b && b->args().backgroundColor == RGB::deepPrimary; }

// The names of attribute values by id, and each value's type name.
struct AttrValue {
    QString type, name;
};
// Fetches the packages again and blocks until they are in. The map turns an id back into the two
// texts that the filter's tag lookup takes; a value without an id lands under 0.
QHash<int, AttrValue> attrValues(TestSandbox &sb) {
    QHash<QString, QString> typeNames;
    QHash<int, AttrValue> out;
    const auto packages = QCoro::waitFor(AttrModel::getAttrPackage());
    for (const AttrPackageData &p : packages)
        for (const AttrPackageDataAttrList &v : p.attrList)
            out.insert(v.id.value_or(0), {p.typeName.value_or(QString()), v.name.value_or(QString())});
    Q_UNUSED(sb);
    return out;
}

// Looks at the topmost modal route alone, whose page may be the selector itself or hold it as a
// descendant. Null means no selector is on top, which pickFirst() uses as its sign that the picker
// has closed.
SuperSelector *topSelector() {
    ModalRoute *top = ModalRoute::top();
    if (!top || !top->page())
        return nullptr;
    if (auto *s = qobject_cast<SuperSelector *>(top->page()))
        return s;
    return top->page()->findChild<SuperSelector *>();
}

// The first value of each of the first two attribute types.
QList<int> twoValues(TestSandbox &sb) {
    // Packages without values are skipped: value lists of [4, 5], [] and [9] give 4 and 9. Fewer
    // than two ids come back when fewer than two packages have values, so a caller that indexes
    // the result has to check its size.
    QList<int> out;
    const auto packages = QCoro::waitFor(AttrModel::getAttrPackage());
    for (const AttrPackageData &p : packages)
        if (out.size() < 2 && !p.attrList.isEmpty())
            out << p.attrList.first().id.value_or(0);
    Q_UNUSED(sb);
    return out;
}

} // namespace

// The goods purchase and sales totals form driven over the sandbox: what it
// asks, what it shows, its filter window and the detail it opens.
class TestGoodsTotalListForm : public QObject {
    Q_OBJECT

    std::unique_ptr<GoodsReportHost> h_;
    // Valid between init() and cleanup(), as the host exists just for that span.
    GoodsReportHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    // Counts all requests recorded for the path since the host was built, so tests compare two
    // readings and not absolute numbers.
    int loads(const QString &path = kSaleList) { return int(requestsOf(sb(), path).size()); }
    // Needs at least one recorded request for the path; call it after a load is known to have gone
    // out.
    SandboxRequest last(const QString &path = kSaleList) { return requestsOf(sb(), path).last(); }
    // The first wait sees the request go out, the second sees the grid take in the answer. Reading
    // rows after the first alone could still find the old ones.
    bool reloadedAfter(GoodsTotalListForm *form, int before) {
        return waitUntil([&] { return loads() > before; }) && GoodsReportHost::waitIdle(form->gridController());
    }
    // The lookup finds hidden widgets too, so this waits for the filter page to leave the window's
    // object tree and not just to disappear from view.
    bool filterClosed() {
        return waitUntil([this] { return !h().win->findChild<GoodsReportFilter *>(); });
    }
    // Picks the first row the picker of a filter row lists.
    void pickFirst(GoodsReportFilter *page, const QString &row) {
        // A failed check returns from this helper alone; the calling test goes on to its own wait
        // for the picked value.
        QVERIFY(page->item(row));
        drive::press(page->item(row)->valueArea());
        // The list fills after the picker opens, and the first row's widget can be asked for once
        // items are there.
        QVERIFY(waitUntil([] { return topSelector() && !topSelector()->isLoading() && !topSelector()->items().isEmpty(); }));
        QWidget *first = topSelector()->list()->rowWidget(0);
        QVERIFY(first);
        drive::press(first);
        // The picker must be gone before the test presses anything in the filter beneath it.
        QVERIFY(waitUntil([] { return !topSelector(); }));
    }

private Q_SLOTS:
    void init() {
        // The layout lives outside the host, so it is removed before the form can read it;
        // otherwise the columns saved by one test would shape the next.
        SpUtil::remove(QString::fromLatin1(GoodsTotalListForm::kLayoutKey));
        h_ = std::make_unique<GoodsReportHost>();
    }
    void cleanup() { h_.reset(); }

    // From the left menu: exactly the first page, no dates while the combo shows the last 30 days.
    void menuOpensEachKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("profit");
        QTest::newRow("sales") << "销售" << kSaleList << QStringList{"page=1", "page_size=50", "desc=qty"} << true;
        // Purchases still send the sort key, with nothing after it, and have no profit column.
        QTest::newRow("purchases") << "进货" << kPurList << QStringList{"page=1", "page_size=50", "desc="} << false;
    }
    void menuOpensEachKind() {
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QFETCH(QStringList, items);
        QFETCH(bool, profit);
        GoodsTotalListForm *form = h().openList(kind);
        QVERIFY(form);
        // The first list opened in a new host sits at tab index 1.
        QCOMPARE(h().tabs->tabText(1), kind + QStringLiteral("汇总"));
        QVERIFY(drive::shows(form, QStringLiteral("货品") + kind + QStringLiteral("统计")));
        QVERIFY(drive::shows(form, QStringLiteral("用于统计货品在时段内的") + kind + QStringLiteral("状况")));
        // One request exactly: a second load during opening, for instance one started by the date
        // combo's first value, would fail here.
        QCOMPARE(requestsOf(sb(), path).size(), 1);
        QCOMPARE(itemsOf(requestsOf(sb(), path).first()), items);
        // 2592000 seconds are 30 × 86400, thus 30 days back. The combo shows that start although
        // the request compared above holds no dates.
        QCOMPARE(form->dateCombo()->start().date(), Clock::now().addSecs(-2592000).date());
        QCOMPARE(shown(form->gridController(), "profit"), profit);
        FormGridController *c = form->gridController();
        // Also makes sure that rows 0 and 1 exist for the comparison that follows.
        QVERIFY(c->rows().size() > 5);
        if (profit) // the server's order of the kind: by quantity, largest first
            QVERIFY(numberIn(c->rows()[0], "qty") >= numberIn(c->rows()[1], "qty"));
    }

    // Before any scrolling (one page of 50 loaded), 合计 under 数量 and 金额 is
    // what the lines less returns add up to in the books, and the last row
    // counts every goods that has them.
    void totalsOfTheWholeResult_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("back");
        // The first number is the type id of the lines that count up, the second that of the
        // returns taken off them.
        QTest::newRow("sales") << "销售" << 4 << 5;
        QTest::newRow("purchases") << "进货" << 1 << 2;
    }
    void totalsOfTheWholeResult() {
        QFETCH(QString, kind);
        QFETCH(int, type);
        QFETCH(int, back);
        GoodsTotalListForm *form = h().openList(kind);
        QVERIFY(form);
        FormGridController *c = form->gridController();
        // the first load names no period: the whole books
        QVERIFY(!itemsOf(last(type == 1 ? kPurList : kSaleList)).join(u'&').contains(QStringLiteral("start_time")));
        // Wide enough to hold every line of the books, to match a request that sends no period.
        const Period p{QDate(1900, 1, 1), QDate(9999, 12, 31)};
        const LineSums all = sumLines(sb(), p, type, back);
        // A set, so goods with several lines count once. Goods with nothing but returns are
        // counted as well, since they too have a row.
        QSet<int> goods;
        for (const SandboxBooks::Line &l : world(sb()).books().lines())
            if (l.alive && (l.typeId == type || l.typeId == back) && p.holds(l.day()))
                goods.insert(l.goodsId);
        QVERIFY(!goods.isEmpty());
        MosraGrid *view = form->grid()->grid();
        // Has pending grid changes applied before the footer texts are read.
        view->flushChanges();
        const auto footer = [&](const char *field) {
            for (const MosraColumnPtr &col : c->columns())
                if (col->field == QLatin1String(field))
                    return view->footerText(*col).remove(',').toDouble();
            return -1.0;
        };
        // With 80 goods the two sums may differ by less than 0.80.
        const double slack = 0.01 * goods.size(); // each row rounded to the cent
        QVERIFY2(std::abs(footer("total") - all.amount) < slack, qPrintable(QString("%1 vs %2").arg(footer("total")).arg(all.amount)));
        QVERIFY2(std::abs(footer("qty") - all.qty) < slack, qPrintable(QString("%1 vs %2").arg(footer("qty")).arg(all.qty)));
        // With 120 goods the grid holds 50 rows while the text below still says 120; with 12 goods
        // both are 12.
        QCOMPARE(c->rows().size(), std::min<qsizetype>(50, goods.size())); // the first page only
        QCOMPARE(view->lastRowText(), QString("  共%1条数据").arg(goods.size()));
    }

    // A pause in typing reloads page 1 with q after the sort; a period from the date control does too.
    void searchAndPeriodReloadFromPageOne() {
        GoodsTotalListForm *form = h().openList(QStringLiteral("销售"));
        QLineEdit *field = form->searchEditor()->editor()->field();
        // The typed keys need a focused field to go to.
        field->setFocus();
        int before = loads();
        drive::typeText(field, QStringLiteral("T"));
        QVERIFY(reloadedAfter(form, before));
        // The comparison covers the order of the items as well as their values, so the search text
        // has to follow the sort.
        QCOMPARE(itemsOf(last()), (QStringList{"page=1", "page_size=50", "desc=qty", "q=T"}));

        // The count is read again, as the search has already raised it and the old number would
        // end the next wait at once.
        before = loads();
        drive::press(form->dateCombo()->menuButton());
        QVERIFY(form->dateCombo()->menu()->isShown());
        ExIconButton *b = buttonWithText(form->dateCombo()->menu()->card(), QStringLiteral("今年"));
        QVERIFY(b);
        drive::press(b);
        QVERIFY(reloadedAfter(form, before));
        // The period goes out as plain dates without a time. The start is worked out here from the
        // clock, while the end is taken from what the combo holds.
        const QString jan1 = QDate(Clock::today().year(), 1, 1).toString(Qt::ISODate);
        QCOMPARE(itemsOf(last()), (QStringList{"page=1", "page_size=50", "desc=qty", "q=T", "start_time=" + jan1,
                                               "end_time=" + form->dateCombo()->end().date().toString(Qt::ISODate)}));
    }

    // Each field of the filter goes out under its key once confirmed.
    void filterSendsEachField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("partner") << "往来单位" << QStringList{"tp_id"};
        QTest::newRow("staff") << "业务员" << QStringList{"owner_id"};
        QTest::newRow("warehouse") << "仓库" << QStringList{"whse_id"};
        // The lower bound is above the upper one on purpose: both ends must go out as typed,
        // neither swapped nor dropped.
        QTest::newRow("amount range") << "金额范围" << QStringList{"min_total=10", "max_total=2"};
        QTest::newRow("quantity range") << "数量范围" << QStringList{"min_qty=10", "max_qty=2"};
        QTest::newRow("attribute values of two types") << "attrs" << QStringList{"attr_list"};
        QTest::newRow("dates") << "日期范围" << QStringList{"start_time", "end_time"};
    }
    void filterSendsEachField() {
        QFETCH(QString, field);
        QFETCH(QStringList, keys);
        GoodsTotalListForm *form = h().openList(QStringLiteral("销售"));
        GoodsReportFilter *page = openFilter(form);
        QVERIFY(page);
        // Neither date equals the combo's opening start, so the later check on the combo cannot
        // pass by chance.
        QDate first = Clock::today().addDays(-9), lastDay = Clock::today().addDays(-2);
        if (field == "往来单位" || field == "业务员" || field == "仓库") {
            pickFirst(page, field);
            // The row is looked up again at every poll rather than held, and the rich text inside
            // it is taken as the sign that the picked value has arrived.
            QVERIFY(waitUntil([&] { return page->item(field) && page->item(field)->findChild<SuperRichText *>(); }));
        } else if (field.endsWith("范围") && field != "日期范围") {
            // The date row's name has the same ending as the two number ranges, so the condition
            // leaves it out by name; it has no pair of number editors to type into.
            ScopeEditor *range = page->range(field);
            QVERIFY(range);
            range->minEditor()->field()->setFocus();
            drive::typeText(range->minEditor()->field(), QStringLiteral("10"));
            range->maxEditor()->field()->setFocus();
            drive::typeText(range->maxEditor()->field(), QStringLiteral("2"));
        } else if (field == "attrs") {
            // The filter finds a tag by type and value name, not by id, hence the map.
            const auto values = attrValues(sb());
            const QList<int> ids = twoValues(sb());
            // Guards the use of ids[0] and ids[1] further down.
            QCOMPARE(ids.size(), 2);
            for (int id : ids) {
                QVERIFY(values.contains(id));
                ExButton *tag = page->tag(values[id].type, values[id].name);
                QVERIFY(tag);
                drive::press(tag);
                // Waits for the mark before the next press, finding the tag anew each time in case
                // the page has rebuilt it.
                QVERIFY(waitUntil([&] { return tagMarked(page->tag(values[id].type, values[id].name)); }));
            }
        } else {
            // The range picker's answer, as its callback hands it over.
            page->startTime = QDateTime(first, QTime(0, 0));
            // The last second of the day keeps the whole closing day in the period, though the
            // list request carries just the date.
            page->endTime = QDateTime(lastDay, QTime(23, 59, 59));
        }
        // Read after the fields are filled and right before the press, so that just a load started
        // from here on can satisfy the wait.
        const int before = loads();
        drive::press(page->confirmButton());
        QVERIFY(filterClosed());
        QVERIFY(reloadedAfter(form, before));
        const QStringList sent = itemsOf(last());
        // A new filter starts at page 1 again and leaves the sort alone; its own items come after
        // these three.
        QCOMPARE(sent.mid(0, 3), (QStringList{"page=1", "page_size=50", "desc=qty"}));
        for (const QString &k : keys) {
            // A key written with "=" must match the whole item, as in "min_total=10". A bare one
            // is matched as a prefix with "=" added, so "tp_id" accepts "tp_id=2" whatever row was
            // picked.
            const bool found = std::any_of(sent.begin(), sent.end(), [&](const QString &i) {
                return k.contains(u'=') ? i == k : i.startsWith(k + u'=');
            });
            QVERIFY2(found, qPrintable(k + " in " + sent.join(u'&')));
        }
        if (field == "日期范围") {
            QCOMPARE(last().queryValue("start_time"), first.toString(Qt::ISODate));
            QCOMPARE(last().queryValue("end_time"), lastDay.toString(Qt::ISODate));
            QCOMPARE(form->dateCombo()->start().date(), first); // the combo shows the filter's period
        }
        // The model keeps the partner's name beside its id, because a reopened filter has to show
        // the name without asking for it.
        if (field == "往来单位")
            QVERIFY(form->model().drawerData.tp->contains("name"));
        if (field == "attrs") {
            const QList<int> ids = twoValues(sb());
            // The ids are joined by a comma in the order in which the tags were pressed.
            QCOMPARE(last().queryValue("attr_list"), QString("%1,%2").arg(ids[0]).arg(ids[1]));
        }
    }

    // "清除筛选" reloads without the filter; the close icon keeps list and filter.
    void clearAndClose() {
        GoodsTotalListForm *form = h().openList(QStringLiteral("销售"));
        // A reference into the form's model, so the checks below see what the filter page wrote
        // back.
        GoodsReportDrawerData &d = form->model().drawerData;
        d.startTime = QDateTime(Clock::today().addDays(-5), QTime(0, 0));
        d.endTime = QDateTime(Clock::today(), QTime(23, 59, 59));
        d.whse = Json{{"id", 1}, {"name", "总仓"}};
        d.minQty = QStringLiteral("5");

        GoodsReportFilter *page = openFilter(form);
        // The edit must stay inside the page: after closing, the model still has to say 5.
        page->range(QStringLiteral("数量范围"))->minEditor()->field()->setFocus();
        drive::typeText(page->range(QStringLiteral("数量范围"))->minEditor()->field(), QStringLiteral("9"));
        int before = loads();
        const int rows = int(form->gridController()->rows().size());
        drive::press(page->closeButton());
        QVERIFY(filterClosed());
        // A missing load can't be waited for, so a late one gets 100 ms to show up before the
        // count is compared.
        QTest::qWait(100);
        QCOMPARE(loads(), before);
        QCOMPARE(int(form->gridController()->rows().size()), rows);
        QCOMPARE(d.minQty, QStringLiteral("5"));
        QVERIFY(d.whse && d.startTime);

        // The earlier page is gone once closed, so the pointer has to be taken anew.
        page = openFilter(form);
        before = loads();
        drive::press(page->clearButton());
        QVERIFY(filterClosed());
        QVERIFY(reloadedAfter(form, before));
        // The keys must be absent altogether; sending them with empty values would fail.
        for (const char *key : {"start_time", "end_time", "whse_id", "min_qty"})
            QVERIFY2(!last().hasQuery(key), key);
        QVERIFY(!d.whse && !d.startTime && d.minQty.isEmpty());
    }

    // Ten values at most over every type; a chosen one still goes.
    void eleventhValueToasts() {
        // The firm holds nine values: three more of 季节 make twelve.
        for (const char *name : {"四季", "冬季", "夏季"}) {
            // The values are added before the filter opens, as the page works on the packages it
            // loaded. A null id goes with a new value.
            FetchArgs add{.method = Method::POST,
                          .url = QStringLiteral("base/attr/list"),
                          .postParam = Json{{"id", nullptr}, {"name", name}, {"type_id", 33}}};
            QVERIFY(QCoro::waitFor(DioUtils::instance().fetch<>(std::move(add))).ok());
        }
        GoodsTotalListForm *form = h().openList(QStringLiteral("销售"));
        GoodsReportFilter *page = openFilter(form);
        // Flattened in package order, so that an index names the same tag in the loop and in the
        // checks after it.
        QList<std::pair<QString, QString>> all;
        for (const AttrPackageData &p : page->packages)
            for (const AttrPackageDataAttrList &v : p.attrList)
                all.append({p.typeName.value_or(QString()), v.name.value_or(QString())});
        // The loop below reads index 10, so eleven values are the least it can run with.
        QVERIFY(all.size() > 10);
        // With a single type the test could not tell a limit over all types from a limit per type.
        QVERIFY(page->packages.size() > 1);
        // Presses 0 to 9 fill the ten places; the press at index 10 is the one refused.
        for (int i = 0; i < 11; ++i) {
            drive::press(page->tag(all[i].first, all[i].second));
            // Lets the page handle one press before the next tag is looked up.
            QTest::qWait(5);
            drive::settle();
        }
        QTRY_VERIFY(h().toasts.texts().contains(QString::fromUtf8(GoodsReportFilter::kTooManyAttrs)));
        QCOMPARE(page->attrIds.size(), 10);
        QVERIFY(!tagMarked(page->tag(all[10].first, all[10].second)));
        // At the limit a press on a chosen tag still has to take it off: ten ids become nine.
        drive::press(page->tag(all[0].first, all[0].second));
        QTRY_COMPARE(page->attrIds.size(), 9);
    }

    // A filled filter opens showing its values.
    void filledFilterShowsItsValues() {
        GoodsTotalListForm *form = h().openList(QStringLiteral("销售"));
        GoodsReportDrawerData &d = form->model().drawerData;
        // The name to show comes from this object, not from a request.
        d.tp = Json{{"id", 2}, {"name", "杭州四季青服饰批发部"}};
        d.minQty = QStringLiteral("5");
        d.attrList = twoValues(sb());
        d.startTime = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
        d.endTime = QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59));
        GoodsReportFilter *page = openFilter(form);
        QVERIFY(page);
        QVERIFY(drive::shows(page->item(QStringLiteral("往来单位")), QStringLiteral("杭州四季青服饰批发部")));
        // A field left unset shows its prompt, which also proves that the partner's name went to
        // its own row alone.
        QVERIFY(drive::shows(page->item(QStringLiteral("仓库")), QStringLiteral("请选择")));
        QCOMPARE(page->range(QStringLiteral("数量范围"))->minEditor()->field()->text(), QStringLiteral("5"));
        QCOMPARE(page->range(QStringLiteral("数量范围"))->maxEditor()->field()->text(), QString());
        QCOMPARE(page->dates()->startText(), QStringLiteral("2026-03-01"));
        QCOMPARE(page->dates()->endText(), QStringLiteral("2026-03-31"));
        const auto values = attrValues(sb());
        for (int id : d.attrList)
            QVERIFY(tagMarked(page->tag(values[id].type, values[id].name)));
        // Only the partner has a clear icon, and it clears only the partner.
        d.owner = Json{{"id", 5}, {"name", "李小梅"}};
        // The owner was put into the model while the page was open. Closing leaves the model as it
        // is, and opening again makes the page read it.
        drive::press(page->closeButton());
        QVERIFY(filterClosed());
        page = openFilter(form);
        // The icon may be missing or merely hidden; both count as not shown.
        QVERIFY(!page->item(QStringLiteral("业务员"))->findChild<ExIconButton *>(QStringLiteral("clickItemClear")) ||
                !page->item(QStringLiteral("业务员"))->findChild<ExIconButton *>(QStringLiteral("clickItemClear"))->isVisible());
    }

    // A failed attribute load leaves the other fields working.
    void failedAttributesLeaveTheRest() {
        GoodsTotalListForm *form = h().openList(QStringLiteral("销售"));
        // Queued after the list has opened and before the filter does, so that the filter's own
        // attribute request meets the refusal.
        sb().server().answerNext("GET", QStringLiteral("base/attr/package"), SandboxReply::refusal(QStringLiteral("属性服务繁忙")));
        GoodsReportFilter *page = openFilter(form);
        QVERIFY(page);
        // The page opens all the same, just without tags.
        QVERIFY(page->packages.isEmpty());
        QTRY_VERIFY(h().toasts.texts().join(u'|').contains(QStringLiteral("属性服务繁忙")));
        page->range(QStringLiteral("金额范围"))->minEditor()->field()->setFocus();
        drive::typeText(page->range(QStringLiteral("金额范围"))->minEditor()->field(), QStringLiteral("100"));
        const int before = loads();
        drive::press(page->confirmButton());
        QVERIFY(reloadedAfter(form, before));
        QCOMPARE(last().queryValue("min_total"), QStringLiteral("100"));
    }

    // One stored layout for both kinds: purchases hide 利润 and keep its stored entry.
    void sharedLayoutKeepsProfit() {
        GoodsTotalListForm *sales = h().openList(QStringLiteral("销售"));
        // Saving the columns unchanged creates the stored entry that the rest of the test compares
        // with.
        sales->gridController()->saveColumnConfig(sales->gridController()->columns());
        QVERIFY(shown(sales->gridController(), "profit"));
        const Json stored = *SpUtil::getObject(QString::fromLatin1(GoodsTotalListForm::kLayoutKey));
        QCOMPARE(stored["profit"]["hide"].get<bool>(), false);

        GoodsTotalListForm *purchases = h().openList(QStringLiteral("进货"));
        QVERIFY(!shown(purchases->gridController(), "profit"));
        // The column is changed in place through its pointer, so the save that follows picks up
        // the new width.
        for (const MosraColumnPtr &c : purchases->gridController()->columns())
            if (c->field == "qty")
                c->width = 140;
        purchases->gridController()->saveColumnConfig(purchases->gridController()->columns());
        QVERIFY(!shown(purchases->gridController(), "profit"));
        const Json after = *SpUtil::getObject(QString::fromLatin1(GoodsTotalListForm::kLayoutKey));
        // Purchases hide the column on screen but must not write that to the shared layout, or
        // sales would lose the column at the next opening.
        QVERIFY(after["profit"] == stored["profit"]);
        QCOMPARE(after["qty"]["width"].get<double>(), 140.0);
        h().tabs->setCurrentIndex(1);
        QVERIFY(shown(h().openList(QStringLiteral("销售"))->gridController(), "profit"));
    }

    // A row opens its goods' totals with the form's period.
    void rowOpensTheDetail() {
        GoodsTotalListForm *form = h().openList(QStringLiteral("销售"));
        form->model().drawerData.startTime = QDateTime(Clock::today().addDays(-60), QTime(0, 0));
        form->model().drawerData.endTime = QDateTime(Clock::today(), QTime(23, 59, 59));
        // Writing to the model does not start a load by itself, so the form is told to fetch the
        // rows for the new period.
        form->reload();
        QVERIFY(GoodsReportHost::waitIdle(form->gridController()));
        // With fewer than three rows this gives a null pointer instead of running past the end,
        // and the next line reports it.
        const MosraRowPtr row = form->gridController()->rows().value(2);
        QVERIFY(row);
        const QString name = row->cell("name")->value().toString();
        GoodsReportHost::doubleClick(form->grid(), 2, QStringLiteral("qty"));
        QTRY_VERIFY(h().currentTab<GoodsTotalInfoForm>());
        auto *info = h().currentTab<GoodsTotalInfoForm>();
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), name + QStringLiteral("销售详情"));
        QCOMPARE(info->args().goodsId, int(numberIn(row, "id")));
        // The detail gets the date-times with their time of day, not the shortened dates of the
        // list request.
        QCOMPARE(info->args().startTime, form->model().drawerData.startTime);
        QCOMPARE(info->args().endTime, form->model().drawerData.endTime);
    }

    // 1440 × 900, light and dark: both kinds, and the filter with its attributes.
    void gallery_data() { gallery::addLooks(); }
    void gallery() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        h().win->resize(1440, 900);
        const QString look = dark ? "dark" : "light";
        // The pause gives the window time to paint before the grab. File names join the name and
        // the look, as in "list_pur_dark.png".
        const auto save = [&](const QString &name) {
            QTest::qWait(200);
            const QImage shot = h().win->grab().toImage();
            QVERIFY(gallery::notBlank(shot));
            QVERIFY(shot.save(gallery::dir("goods_report") + "/" + name + "_" + look + ".png"));
        };
        h().openList(QStringLiteral("进货"));
        save("list_pur");
        GoodsTotalListForm *sales = h().openList(QStringLiteral("销售"));
        save("list_sale");
        GoodsReportFilter *page = openFilter(sales);
        QVERIFY(page);
        const auto values = attrValues(sb());
        // Some tags are chosen so that the picture shows marked and unmarked ones side by side.
        for (int id : twoValues(sb()))
            drive::press(page->tag(values[id].type, values[id].name));
        page->range(QStringLiteral("金额范围"))->minEditor()->field()->setFocus();
        drive::typeText(page->range(QStringLiteral("金额范围"))->minEditor()->field(), QStringLiteral("100"));
        save("filter");
        drive::press(page->closeButton());
        // The look outlasts this test, so it is put back to light for those that follow.
        gallery::useLook(false);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included after
// it.
KELVO_TEST_CLASS(TestGoodsTotalListForm);
#include "tst_goods_total_list_form.moc"
