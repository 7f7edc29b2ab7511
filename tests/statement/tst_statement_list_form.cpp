/*
 * Opens the customer or supplier statement list over the sandbox and compares its query string,
 * rows and cells with what the sandbox holds. The checks cover search, filter, calendar and print,
 * and the step from a supplier row to its statement. Most of them read the last recorded list
 * request, whose keys must come in a fixed order. Changes to the sandbox's partners are made
 * before the list opens, because opening sends the first query. The firm's price levels are shared
 * static state, so they are cleared after each test.
 */
#include "editors/editor_helpers.h"
#include "statement_fixture.h"
#include "support/test_registry.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/search_editor.h"
#include "widgets/editor/text_editor.h"

#include <QLineEdit>

using namespace stmt;

namespace {

// Both overloads keep the order of the rows, so comparing their results checks the sorting as well
// as the content.
QList<int> idsOf(const Json &rows) {
    QList<int> out;
    for (const Json &r : rows)
        out << r["id"].get<int>();
    return out;
}
// A row without an id gives 0 and so shows up as a mismatch instead of being dropped.
QList<int> idsOf(FormGridController *c) {
    QList<int> out;
    for (const MosraRowPtr &r : c->rows())
        out << gridRowMap(*r).value("id", 0);
    return out;
}

// Presses the button and polls the open dialogs until one holds the filter. The result is null if
// none appears in time. Each opening is looked up anew, so a pointer from an earlier opening
// should not be used again.
StatementFilter *openFilter(StatementListForm *form) {
    drive::press(form->filterButton());
    StatementFilter *found = nullptr;
    waitUntil([&found] {
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *f = r->findChild<StatementFilter *>())
                found = f;
        return found != nullptr;
    });
    // Gives the event loop a moment to show the new dialog, since rangeFields() picks its fields
    // by visibility.
    QTest::qWait(30);
    return found;
}

// The filter's fields in the order shown: debt, amount, bill count, idle days (low, high).
QList<QLineEdit *> rangeFields(StatementFilter *f) {
    // Low and high alternate: index 0 is the lowest debt, 1 the highest, and 6 and 7 are the idle
    // days. Hidden line edits are left out, as they would shift these indexes.
    QList<QLineEdit *> out;
    for (QLineEdit *e : f->findChildren<QLineEdit *>())
        if (e->isVisible())
            out << e;
    return out;
}

// Keys go in at the cursor and nothing is cleared first, so the field has to be empty if the text
// is to be the whole value.
void type(QLineEdit *field, const QString &text) {
    field->setFocus();
    QTest::keyClicks(field, text);
}

} // namespace

// 客户对账 and 供应商对账 driven through the window over the sandbox.
class TestStatementListForm : public QObject {
    Q_OBJECT

    std::unique_ptr<StatementHost> h_;
    StatementHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }
    SandboxWorld &world() { return SandboxWorld::of(sb().server()); }
    // Needs at least one list request on record, because last() may not be called on an empty
    // list.
    QString lastQuery() { return queryOf(requestsOf(sb(), kList).last()); }

private Q_SLOTS:
    void init() { h_ = std::make_unique<StatementHost>(); }
    void cleanup() {
        h_.reset();
        // The list is static and outlives the host. Without this the twelve levels made by one
        // test would still be there for the next.
        Firm::priceLevelList.clear();
    }

    // From the menu: the first page's query, the rows in the sandbox's debt
    // order, and how the cells read.
    void customersFromTheMenu() {
        // A level the firm does not know shows as nothing.
        (*world().partners().partner(kSiJiQing))["level_id"] = 99;
        StatementListForm *form = h().openList(1);
        QVERIFY(form);
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), QString("客户对账"));
        QVERIFY(drive::shows(form, "客户对账"));
        QVERIFY(drive::shows(form, "用于核查对所有客户的往来欠款，及交易状况"));
        QCOMPARE(lastQuery(), QString("page=1&page_size=50&tp_type=1&desc=debt"));
        // The same question put directly, so that the order expected is the sandbox's own.
        const Json rows = get(kList, QueryParams{{"page", 1}, {"page_size", 50}, {"tp_type", 1}, {"desc", "debt"}});
        QCOMPARE(idsOf(form->gridController()), idsOf(rows));
        for (int i = 0; i < 3; ++i) {
            const Json &r = rows[size_t(i)];
            // The time may be missing or null and is then shown as nothing. Otherwise the seconds
            // are cut: the first 16 characters of "2026-03-01 12:30:45" are "2026-03-01 12:30".
            const QString at = QString::fromStdString(r.value("account_time", Json("")).is_string() ? r["account_time"].get<std::string>() : "");
            QCOMPARE(cellText(form->gridController(), i, "account_time"), at.left(16));
            // A level that is not a whole number becomes -1, which is meant to match no level and
            // leave the expected name empty.
            const int level = r["level_id"].is_number_integer() ? r["level_id"].get<int>() : -1;
            QString name;
            for (const auto &l : Firm::priceLevelList)
                if (l.id.get() == level)
                    name = l.name.get();
            QCOMPARE(cellText(form->gridController(), i, "level_id"), name);
        }
        const int at = idsOf(form->gridController()).indexOf(kSiJiQing);
        QVERIFY(at >= 0);
        QCOMPARE(cellText(form->gridController(), at, "level_id"), QString());
        // With no levels loaded every name would be blank, and the blank cell above would prove
        // nothing.
        QVERIFY(!Firm::priceLevelList.isEmpty());
    }

    // Typing alone starts the search, without a button, so the query is polled for. q goes between
    // tp_type and desc.
    void searchSendsQAfterTheKind() {
        StatementListForm *form = h().openList(1);
        QLineEdit *field = form->search()->editor()->field();
        field->setFocus();
        drive::typeText(field, "四季青");
        QTRY_COMPARE(lastQuery(), QString("page=1&page_size=50&tp_type=1&q=四季青&desc=debt"));
        QVERIFY(StatementHost::waitIdle(form->gridController()));
        QVERIFY(idsOf(form->gridController()).contains(kSiJiQing));
        // Far fewer rows than a page of 50, which shows that the grid was replaced by the result
        // and does not just still contain the partner.
        QVERIFY(form->gridController()->rows().size() < 10);
    }

    // 折扣 with two places at most and no trailing zeros.
    void discountShowsTwoPlaces_data() {
        QTest::addColumn<double>("discount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("0.9") << 0.9 << "0.9";
        QTest::newRow("0.85") << 0.85 << "0.85";
        QTest::newRow("1") << 1.0 << "1";
        // 0.875 is exact in binary, so this row tests a true tie and not a value that already lies
        // a little below it.
        QTest::newRow("0.875 rounds up") << 0.875 << "0.88";
    }
    void discountShowsTwoPlaces() {
        QFETCH(double, discount);
        QFETCH(QString, shown);
        (*world().partners().partner(kSiJiQing))["discount"] = discount;
        // The discount is changed above, before this sends the first query, so the reply already
        // carries it.
        StatementListForm *form = h().openList(1);
        const int at = idsOf(form->gridController()).indexOf(kSiJiQing);
        QVERIFY(at >= 0);
        QCOMPARE(cellText(form->gridController(), at, "discount"), shown);
    }

    // Suppliers: their words, no price level nor discount (shown or printed), and
    // a double-click opens a supplier's statement.
    void suppliers() {
        StatementListForm *form = h().openList(0);
        QVERIFY(form);
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), QString("供应商对账"));
        QVERIFY(drive::shows(form, "供应商对账"));
        QVERIFY(drive::shows(form, "用于核查对所有供应商的往来欠款，及交易状况"));
        QCOMPARE(lastQuery(), QString("page=1&page_size=50&tp_type=0&desc=debt"));
        // Hiding a column and leaving it out of print are separate flags, so both are checked. The
        // debt column below shows that print is not simply off for the whole grid.
        for (const char *f : {"level_id", "discount"}) {
            QVERIFY(columnOf(form->gridController(), f)->hide);
            QVERIFY(!columnOf(form->gridController(), f)->print);
        }
        QVERIFY(columnOf(form->gridController(), "debt")->print);
        QVERIFY(!form->gridController()->rows().isEmpty());
        const FormRecord first = gridRowMap(*form->gridController()->rows().first());
        const QString name = QString::fromStdString(first["name"].get<std::string>());
        StatementHost::doubleClick(form->grid(), 0, "name");
        QTRY_COMPARE(h().tabs->tabText(h().tabs->currentIndex()), name + "对账明细");
        auto *statement = qobject_cast<StatementDetailForm *>(h().currentTab());
        QVERIFY(statement);
        QCOMPARE(statement->model().tpId, first["id"].get<int>());
        // The kind has to travel with the partner, as the statement picks its words by it: 本期进货
        // and 本期付款 below.
        QCOMPARE(statement->partnerType(), 0);
        QVERIFY(drive::shows(statement, "供应商：" + name));
        QVERIFY(StatementHost::waitIdle(statement->gridController()));
        QVERIFY(drive::shows(statement, "本期进货"));
        QVERIFY(drive::shows(statement, "本期付款"));
    }

    // Every criterion's key in its order; a clear sends none; the close button changes nothing.
    void filterSendsItsKeys() {
        StatementListForm *form = h().openList(1);
        StatementFilter *f = openFilter(form);
        QVERIFY(f);
        const QList<QLineEdit *> fields = rangeFields(f);
        QCOMPARE(fields.size(), 8);
        // Four pairs, low then high. The 0 for the idle days checks that a typed zero is sent as
        // min_recent_days=0 and not taken for an empty field.
        const QStringList typed{"1", "90000", "2", "800000", "3", "400", "0", "30"};
        for (int i = 0; i < typed.size(); ++i)
            type(fields[i], typed[i]);
        drive::press(f->tag("状态", "停用"));
        drive::press(f->tag("报价类型", StatementHost::levelName(3)));
        drive::press(f->tag("报价类型", StatementHost::levelName(4)));
        // Counted just before applying, so that the check below proves exactly one reload.
        const int requests = requestsOf(sb(), kList).size();
        drive::press(f->applyButton());
        QTRY_COMPARE(requestsOf(sb(), kList).size(), requests + 1);
        QCOMPARE(lastQuery(), QString("page=1&page_size=50&tp_type=1&desc=debt&min_debt=1&max_debt=90000&min_total=2"
                                      "&max_total=800000&min_bill_count=3&max_bill_count=400&min_recent_days=0"
                                      "&max_recent_days=30&status=0&level_list=3,4"));

        // Only the disabled customers, from the start.
        f = openFilter(form);
        // Clears the fields but leaves the dialog open, so the status can still be picked and
        // applied.
        f->clearFilter();
        drive::press(f->tag("状态", "停用"));
        drive::press(f->applyButton());
        QTRY_COMPARE(lastQuery(), QString("page=1&page_size=50&tp_type=1&desc=debt&status=0"));
        QVERIFY(StatementHost::waitIdle(form->gridController()));
        int disabled = 0;
        // A partner without a type is not counted, and one without a status counts as enabled.
        for (const Json &p : world().partners().all())
            disabled += p.value("type", -1) == 1 && p.value("status", 1) == 0;
        QCOMPARE(form->gridController()->rows().size(), disabled);
        // Guards against two zeros agreeing with each other.
        QVERIFY(disabled > 0);

        // The close button: nothing changes, nothing reloads.
        f = openFilter(form);
        type(rangeFields(f)[0], "5");
        drive::press(f->tag("状态", "启用"));
        const int before = requestsOf(sb(), kList).size();
        drive::press(f->closeButton());
        QTRY_VERIFY(ModalRoute::stack().isEmpty());
        // An unchanged count would be true at once. The wait gives an unwanted request time to be
        // recorded before the count is read.
        QTest::qWait(100);
        QTRY_COMPARE(requestsOf(sb(), kList).size(), before);
        // Still the values last applied: status 0 from the step before and no lowest debt. The 5
        // and 启用 were dropped with the dialog.
        QCOMPARE(form->model.drawerData.status, 0);
        QCOMPARE(form->model.drawerData.minDebt, QString());

        // "清除筛选" sends no filter key.
        f = openFilter(form);
        // This button sends the query by itself; the apply button is not needed after it.
        drive::press(f->clearButton());
        QTRY_COMPARE(lastQuery(), QString("page=1&page_size=50&tp_type=1&desc=debt"));

        // Closed with false, the list still reloads.
        f = openFilter(form);
        const int beforeFalse = requestsOf(sb(), kList).size();
        ModalRoute::closeOwn(f, false);
        QTRY_COMPARE(requestsOf(sb(), kList).size(), beforeFalse + 1);
    }

    // 创建时间 picked in the calendar goes out from the first day's start to the last day's end,
    // and the customer created that day is listed.
    void creationDatesPickedInTheCalendar() {
        const Json *p = world().partners().partner(kSiJiQing);
        const QDate created = QDateTime::fromString(QString::fromStdString(p->value("create_time", std::string())),
                                                    "yyyy-MM-dd HH:mm:ss").date();
        // A missing or differently written creation time ends the test here instead of sending an
        // empty day to the calendar.
        QVERIFY(created.isValid());
        StatementListForm *form = h().openList(1);
        StatementFilter *f = openFilter(form);
        auto *range = f->findChild<DateRangeSelector *>("创建时间");
        QVERIFY(range);
        drive::click(range->button(), Qt::LeftButton);
        QTRY_VERIFY(openCalendar());
        // The first click sets the start of the range and the second its end, which gives a range
        // of one day.
        clickDay(created);
        clickDay(created);
        clickInRoute("保存");
        QTRY_VERIFY(!openCalendar());
        const int requests = requestsOf(sb(), kList).size();
        drive::press(f->applyButton());
        QTRY_COMPARE(requestsOf(sb(), kList).size(), requests + 1);
        const QString day = created.toString("yyyy-MM-dd");
        // Both bounds carry a time, so a customer created at 23:59:59 on that day still falls
        // inside.
        QCOMPARE(lastQuery(), "page=1&page_size=50&tp_type=1&desc=debt&min_date=" + day + " 00:00:00.000&max_date=" + day
                                  + " 23:59:59.000");
        QVERIFY(StatementHost::waitIdle(form->gridController()));
        QVERIFY(idsOf(form->gridController()).contains(kSiJiQing));
    }

    // Ten levels at most: the eleventh toasts, removing one makes room.
    void tenLevelsAtMost() {
        Firm::priceLevelList.clear();
        // Ids 101 to 112, two more than can be chosen. The number in the name is the id less 100,
        // so 等级11 is 111 and 等级3 is 103.
        for (int i = 1; i <= 12; ++i)
            Firm::priceLevelList << PriceLevelData::fromJson(
                Json{{"firm_id", 10001}, {"id", 100 + i}, {"name", QString("等级%1").arg(i).toStdString()},
                     {"sys", false}, {"type", "S"}});
        StatementListForm *form = h().openList(1);
        StatementFilter *f = openFilter(form);
        for (int i = 1; i <= 10; ++i)
            drive::press(f->tag("报价类型", QString("等级%1").arg(i)));
        QCOMPARE(f->levelIds.size(), 10);
        drive::press(f->tag("报价类型", "等级11"));
        // The refused level must not push out one of those already chosen.
        QCOMPARE(f->levelIds.size(), 10);
        QVERIFY(h().toasts.texts().contains("最多选择10个"));
        // Pressing a chosen tag again takes it out. That leaves nine, so the next press brings the
        // count back to ten.
        drive::press(f->tag("报价类型", "等级3"));
        drive::press(f->tag("报价类型", "等级11"));
        QCOMPARE(f->levelIds.size(), 10);
        QVERIFY(f->levelIds.contains(111));
        QVERIFY(!f->levelIds.contains(103));
    }

    // Print hands over the grid with the kind's title and no header lines.
    void printHandsTheGrid() {
        std::optional<PrintReportRequest> seen;
        // Keeps the request and returns a blank widget in place of the print form. It has to be
        // set before the print button is pressed.
        PrintReportButton::setFormMaker([&seen](const PrintReportRequest &r) {
            seen = r;
            return new QWidget;
        });
        StatementListForm *form = h().openList(1);
        drive::press(form->findChild<PrintReportButton *>());
        QTRY_VERIFY(seen.has_value());
        QCOMPARE(seen->title, QString("客户对账"));
        QVERIFY(seen->subtitles.isEmpty());
        // The request holds the grid's own controller and not a copy, so printing works on the
        // rows that the list has loaded.
        QCOMPARE(seen->controller, form->gridController());
    }
};

KELVO_TEST_CLASS(TestStatementListForm);
#include "tst_statement_list_form.moc"
