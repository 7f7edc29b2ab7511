/*
 * Opens one partner's statement tab against a sandbox server and checks it from both ends: the
 * queries the sandbox recorded, and what the form shows, prints or writes to a workbook. A fresh
 * StatementHost per test owns the sandbox, the tabs, and the dialogs and toasts that are read
 * back. Replies come from the sandbox's own data or are queued by the test, and queuing has to
 * come before the action that sends the query. Loading is asynchronous, so a check after a click
 * polls for the request or the rows instead of reading them at once.
 */
#include "editors/editor_helpers.h"
#include "model/excel/xlsx_reader.h"
#include "network/dio_utils.h"
#include "statement_fixture.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "util/date_utils.h"
#include "util/safe_name.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/date_selector.h"

#include <QTemporaryDir>

using namespace stmt;

namespace {

// Used for the tab title, the customer line, the print title and the file name, so one constant
// ties those checks together.
const QString kName = QStringLiteral("杭州四季青服饰批发部");

// The expected text of one figure in a reply. A key that is absent reads as 0.0, so it gives the
// same text as a real zero.
QString totalText(const Json &j, const char *key) { return roundToTotal(j.value(key, 0.0)); }

// A reply of the statement route written by the test.
SandboxReply statementReply(const Json &bills, double prev, double total, double money, double debt) {
    // The summary figures are passed in and not worked out from the bills, so a test may give a
    // closing debt that the bills do not add up to.
    return SandboxReply::ok(Json{{"bill_list", bills}, {"prev_debt", prev}, {"curr_total", total},
                                 {"curr_money", money}, {"curr_debt", debt}});
}

// One bill row as the route sends it. Total, cash and debt are taken as given, so the caller keeps
// debt = total - cash: bill(7003, 14, 0, 5, -5) sells nothing, takes 5 and lowers the debt by 5.
// Without a detail argument the bill has no goods lines.
Json bill(int id, int type, double total, double cash, double debt, Json detail = Json::array()) {
    return Json{{"id", id}, {"type_id", type}, {"code", QString("XS%1").arg(id).toStdString()}, {"date", "2026-03-01"},
                {"qty", 1.0}, {"final_total", total}, {"cash_money", cash}, {"debt_money", debt},
                {"summary", ""}, {"comment", ""}, {"group_key", ""}, {"detail", detail}};
}

// Grabs a strip of 96 by 18 pixels with the cell's centre in its middle. The offsets 48 and 9 are
// half of that size and have to change with it. In a column narrower than 96 pixels the strip
// would take in part of the neighbouring cells.
QPixmap cellPicture(FormGrid *g, int row, const QString &field) {
    const QPoint at = StatementHost::cellCenter(g, row, field);
    return g->grid()->grab(QRect(at.x() - 48, at.y() - 9, 96, 18));
}
// One close pixel is enough for true, so a false result means that no pixel of the whole strip
// comes near the colour.
bool holdsColour(const QPixmap &p, const QColor &c) {
    const QImage img = p.toImage();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor px = img.pixelColor(x, y);
            // The tolerance is there because smoothed text blends into its background. Each
            // channel may be off by up to 23: a red of 200 accepts 177 to 223. Two colours
            // compared this way must differ by more than that in some channel to be told apart.
            if (std::abs(px.red() - c.red()) < 24 && std::abs(px.green() - c.green()) < 24 && std::abs(px.blue() - c.blue()) < 24)
                return true;
        }
    return false;
}

} // namespace

// One partner's statement driven over the sandbox: its query, figures, goods
// lines, bills, print and workbook.
class TestStatementDetailForm : public QObject {
    Q_OBJECT

    std::unique_ptr<StatementHost> h_;
    // Valid only between init() and cleanup(); outside them the pointer is empty.
    StatementHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }
    SandboxWorld &world() { return SandboxWorld::of(sb().server()); }
    // Rebuilds a recorded query so that the test can put the same question itself. The signature
    // and timestamp go with one sending and are not part of the question, so they are left out.
    QueryParams replyQuery(const SandboxRequest &r) {
        QueryParams q;
        for (const auto &[k, v] : r.query)
            if (k != "sign" && k != "timestamp")
                q.set(k, v);
        return q;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so recorded requests and
    // queued replies do not carry over from one to the next.
    void init() { h_ = std::make_unique<StatementHost>(); }
    void cleanup() { h_.reset(); }

    // The page request, the summary and print lines equal to the reply, the
    // closing debt that of the partner list, the footer's debt the period's change.
    void statementOfSiJiQing() {
        std::optional<PrintReportRequest> printed;
        // Replaces the form that the print button would open: the request is kept for the checks
        // below and a blank widget is returned. It has to be in place before the button is
        // pressed.
        PrintReportButton::setFormMaker([&printed](const PrintReportRequest &r) {
            printed = r;
            return new QWidget;
        });
        StatementDetailForm *form = h().openStatement(kSiJiQing, kName, 1);
        QVERIFY(form);
        QCOMPARE(h().tabs->tabText(h().tabs->currentIndex()), kName + "对账明细");
        QVERIFY(drive::shows(form, "客户：" + kName));
        // The first request is the one sent by opening the form; later loads are added behind it.
        const SandboxRequest sent = requestsOf(sb(), kDetail).first();
        // The list fixes the order of the keys as well as their names. has_goods is absent as long
        // as the goods switch is off.
        QCOMPARE(keysOf(sent), QStringList({"page", "page_size", "group_key", "start_date", "end_date", "tp_id"}));
        QCOMPARE(sent.queryValue("page_size"), QString("200"));
        QCOMPARE(sent.queryValue("group_key"), QString("none"));
        QCOMPARE(sent.queryValue("end_date"), Clock::today().toString(Qt::ISODate));
        // 31536000 seconds are 365 days of 86400, not a calendar year. When a 29 February lies in
        // between, the start falls one day later: from 2024-03-01 it is 2023-03-02.
        QCOMPARE(sent.queryValue("start_date"), Clock::now().addSecs(-31536000).date().toString(Qt::ISODate));
        QCOMPARE(sent.queryValue("tp_id"), QString::number(kSiJiQing));
        // The expected figures come from asking again with the form's own query, so the test holds
        // for whatever data the sandbox has.
        const Json reply = get(kDetail, replyQuery(sent));
        // The ┋ marks enclose the figure inside each text. The four texts have a fixed order,
        // which the export tests rely on by index.
        QCOMPARE(form->summaryTexts(),
                 QStringList({"上期欠款：┋" + totalText(reply, "prev_debt") + "┋", "本期销售：┋" + totalText(reply, "curr_total") + "┋",
                              "本期收款：┋" + totalText(reply, "curr_money") + "┋", "本期欠款：┋" + totalText(reply, "curr_debt") + "┋"}));
        // The partner list's debt.
        const Json partners = get("base/tp/list", QueryParams{{"page", 1}, {"page_size", 200}});
        // Starts at -1 so that a partner missing from the list does not pass as one without debt.
        // A reply that is not an array is walked as an empty one and ends the same way.
        double listed = -1;
        for (const Json &p : partners.is_array() ? partners : Json::array())
            if (p.value("id", 0) == kSiJiQing)
                listed = p.value("debt", 0.0);
        QCOMPARE(reply["curr_debt"].get<double>(), listed);

        drive::press(form->findChild<PrintReportButton *>());
        QTRY_VERIFY(printed.has_value());
        QCOMPARE(printed->title, kName + "对账单");
        QCOMPARE(printed->subtitles,
                 QStringList({"时间：" + sent.queryValue("start_date") + " 至 " + sent.queryValue("end_date"),
                              "上期欠款：" + totalText(reply, "prev_debt") + "，本期销售：" + totalText(reply, "curr_total")
                                  + "、本期收款：" + totalText(reply, "curr_money") + "、本期欠款："
                                  + totalText(reply, "curr_debt")}));

        // The footer is compared with the change over the whole period, so the remaining pages
        // have to be in before it is read.
        StatementHost::loadEveryPage(form->grid());
        QCOMPARE(form->gridController()->rows().size(), qsizetype(reply["bill_list"].size()));
        const MosraColumnPtr debt = columnOf(form->gridController(), "debt_money");
        // Bills move the debt from its opening to its closing value, so their debts add up to the
        // difference: debts of 50 and -5 on an opening debt of 0 close at 45. Both sides are
        // rounded because sums of doubles drift in the last digits.
        QCOMPARE(roundTo(form->grid()->grid()->footerTotal(*debt), 2),
                 roundTo(reply["curr_debt"].get<double>() - reply["prev_debt"].get<double>(), 2));
    }

    // "显示明细" and a new end date reload with both dates; the footer adds bill rows only.
    void goodsLinesAndPeriod() {
        StatementDetailForm *form = h().openStatement(kSiJiQing, kName, 1);
        StatementHost::loadEveryPage(form->grid());
        const MosraColumnPtr total = columnOf(form->gridController(), "final_total");
        const MosraColumnPtr cash = columnOf(form->gridController(), "cash_money");
        // Taken before the switch is pressed. Goods rows carry totals and cash of their own, so a
        // footer that added them too would count the same sale twice.
        const double billsTotal = form->grid()->grid()->footerTotal(*total);
        const double billsCash = form->grid()->grid()->footerTotal(*cash);
        const qsizetype bills = form->gridController()->rows().size();

        drive::press(form->goodsSwitch()->button());
        QTRY_COMPARE(requestsOf(sb(), kDetail).last().queryValue("has_goods"), QString("true"));
        // has_goods goes between group_key and the dates, not at the end.
        QCOMPARE(keysOf(requestsOf(sb(), kDetail).last()),
                 QStringList({"page", "page_size", "group_key", "has_goods", "start_date", "end_date", "tp_id"}));
        // The recorded request only proves that the query went out. The rows arrive later, so the
        // controller must be idle before more pages are asked for.
        QVERIFY(StatementHost::waitIdle(form->gridController()));
        StatementHost::loadEveryPage(form->grid());
        QVERIFY(form->gridController()->rows().size() > bills);
        QCOMPARE(form->grid()->grid()->footerTotal(*total), billsTotal);
        QCOMPARE(form->grid()->grid()->footerTotal(*cash), billsCash);
        // A goods row reads its goods under 单据编号 and 业务日期, and its own figures.
        const QList<MosraRowPtr> rows = form->gridController()->rows();
        int goodsRow = -1;
        // A goods row is known by a type_id that is missing or null; the loop stops at the first
        // one.
        for (int i = 0; i < rows.size() && goodsRow < 0; ++i)
            if (!gridRowMap(*rows[i]).contains("type_id") || gridRowMap(*rows[i])["type_id"].is_null())
                goodsRow = i;
        // Goods follow their bill, so row 0 has to be a bill. The same check fails when no goods
        // row was found, as the index is then still -1.
        QVERIFY(goodsRow > 0);
        QCOMPARE(cellText(form->gridController(), goodsRow, "type_id"), QString());
        QVERIFY(!cellText(form->gridController(), goodsRow, "final_total").isEmpty());

        // A new end date keeps the start.
        const QString start = requestsOf(sb(), kDetail).last().queryValue("start_date");
        clickButton(form->dates()->endSelector()->button());
        // Ten days back differs from the default end, which is today, so the new request can be
        // told from the earlier ones.
        const QDate end = Clock::today().addDays(-10);
        clickDay(end);
        clickInRoute("确定");
        QTRY_COMPARE(requestsOf(sb(), kDetail).last().queryValue("end_date"), end.toString(Qt::ISODate));
        QCOMPARE(requestsOf(sb(), kDetail).last().queryValue("start_date"), start);
        // A changed period starts again at the first page, even though further pages may have been
        // loaded before.
        QCOMPARE(requestsOf(sb(), kDetail).last().queryValue("page"), QString("1"));
    }

    // Cells and figures of a reply the test writes: the debt's sign and colour,
    // goods rows after their bill, the closing debt rounded half away from zero.
    void cellsOfAWrittenReply_data() {
        QTest::addColumn<double>("currDebt");
        QTest::addColumn<QString>("shown");
        // 12.125 is exact in binary, so this is a true tie. Rounding half to even would give
        // 12.12, and adding a half and rounding down would give -12.12 for the negative row.
        QTest::newRow("12.125") << 12.125 << "12.13";
        QTest::newRow("-12.125") << -12.125 << "-12.13";
    }
    void cellsOfAWrittenReply() {
        QFETCH(double, currDebt);
        QFETCH(QString, shown);
        // The lines add up to the first bill below: totals 30 + 20 + 5 = 55, cash 0 + 10 + 5 = 15,
        // which leaves a debt of 40.
        const Json lines = Json::array({Json{{"code", "A1"}, {"name", "衬衫"}, {"qty", 2.0}, {"cash", 0.0}, {"total", 30.0}},
                                        Json{{"code", "A2"}, {"name", "长裤"}, {"qty", 1.0}, {"cash", 10.0}, {"total", 20.0}},
                                        Json{{"code", "A3"}, {"name", "袜子"}, {"qty", 3.0}, {"cash", 5.0}, {"total", 5.0}}});
        // One bill each with a positive, a zero and a negative debt, so that every sign and colour
        // case has its row.
        const Json bills = Json::array({bill(7001, 4, 55, 15, 40, lines), bill(7002, 4, 10, 10, 0), bill(7003, 14, 0, 5, -5)});
        // Queued before the form opens, because opening already sends the query. The goods switch
        // further down asks the same route again.
        sb().server().answerNext("GET", kDetail, statementReply(bills, 1, 65, 30, currDebt), 5);
        StatementDetailForm *form = h().openStatement(kSiJiQing, kName, 1);
        // The model holds the rounded figure, not the 12.125 of the reply.
        QCOMPARE(form->model().currDebt, roundTo(shown.toDouble(), 2));
        // The marks on both sides pin the whole figure; without them "12.13" would also be found
        // inside "-12.13".
        QVERIFY(form->summaryTexts().last().contains("┋" + shown + "┋"));
        FormGridController *c = form->gridController();
        QCOMPARE(cellText(c, 0, "debt_money"), QString("+40"));
        QCOMPARE(cellText(c, 1, "debt_money"), QString("+0"));
        QCOMPARE(cellText(c, 2, "debt_money"), QString("-5"));
        // A negative debt is drawn in the gift colour and a positive one in the accent colour. The
        // zero row is checked against both, since it must have neither.
        QVERIFY(holdsColour(cellPicture(form->grid(), 2, "debt_money"), KitColor::gift()));
        QVERIFY(!holdsColour(cellPicture(form->grid(), 1, "debt_money"), KitColor::gift()));
        QVERIFY(!holdsColour(cellPicture(form->grid(), 1, "debt_money"), KitColor::accent()));
        QVERIFY(holdsColour(cellPicture(form->grid(), 0, "debt_money"), KitColor::accent()));

        drive::press(form->goodsSwitch()->button());
        QVERIFY(StatementHost::waitIdle(c));
        // Three bills and the three lines of the first one. The other two have no detail and add
        // no rows, so the order is 7001, A1, A2, A3, 7002, 7003.
        QTRY_COMPARE(c->rows().size(), 6);
        QCOMPARE(cellText(c, 1, "code"), QString("A1"));
        QCOMPARE(cellText(c, 1, "date"), QString("衬衫"));
        QCOMPARE(cellText(c, 1, "debt_money"), QString("+30")); // no cash: the whole total
        // A line's debt is its total less its cash: 20 - 10.
        QCOMPARE(cellText(c, 2, "debt_money"), QString("+10"));
        // The line's own total is kept under a separate key, apart from the bill totals that the
        // footer adds.
        QCOMPARE(gridRowMap(*c->rows()[1]).value("line_final_total", 0.0), 30.0);
        // 55 + 10 + 0 from the bills. With the lines added as well it would be 120, and the debt
        // below 75 instead of 35.
        QCOMPARE(form->grid()->grid()->footerTotal(*columnOf(c, "final_total")), 65.0);
        QCOMPARE(form->grid()->grid()->footerTotal(*columnOf(c, "debt_money")), 35.0);
    }

    // A sale opens its goods bill form, a receipt the money bill form, a goods
    // row its bill; previous/next over the bill rows only.
    void billsOpenInTheirForms() {
        int sale = 0, receipt = 0;
        // Real ids are looked up because the opened forms load these bills from the sandbox. Later
        // postings overwrite earlier ones, so the last sale and the last receipt are used.
        for (const auto &p : world().partners().postingsOf(kSiJiQing)) {
            const int type = world().bills().find(p.billId).value("type_id", 0);
            sale = type == 4 ? p.billId : sale;
            receipt = type == 14 ? p.billId : receipt;
        }
        // Zero means that the partner has no bill of that type, and the rest of the test would
        // have nothing to open.
        QVERIFY(sale && receipt);
        const Json lines = Json::array({Json{{"code", "A1"}, {"name", "衬衫"}, {"qty", 2.0}, {"cash", 0.0}, {"total", 30.0}},
                                        Json{{"code", "A2"}, {"name", "长裤"}, {"qty", 1.0}, {"cash", 0.0}, {"total", 20.0}}});
        const Json bills = Json::array({bill(sale, 4, 50, 0, 50, lines), bill(receipt, 14, 0, 5, -5)});
        sb().server().answerNext("GET", kDetail, statementReply(bills, 0, 50, 5, 45), 5);
        StatementDetailForm *form = h().openStatement(kSiJiQing, kName, 1);
        drive::press(form->goodsSwitch()->button());
        QTRY_COMPARE(form->gridController()->rows().size(), 4);
        // Two entries although the grid shows four rows: sale, A1, A2, receipt. The goods lines
        // take no part in previous/next.
        const QList<BillListItem> expected{{.id = sale, .typeId = 4}, {.id = receipt, .typeId = 14}};

        StatementHost::doubleClick(form->grid(), 0, "code");
        QTRY_VERIFY(qobject_cast<GoodsBillForm *>(h().currentTab()));
        auto *saleForm = qobject_cast<GoodsBillForm *>(h().currentTab());
        // The tab can be there before its bill has loaded, so the id is polled too.
        QTRY_COMPARE(saleForm->bm.id, sale);
        QCOMPARE(saleForm->nextBillList, expected);
        FormRoutes::closeTab();

        // The statement has to be the current tab again before its grid can take a double-click.
        h().tabs->setCurrentIndex(h().tabs->indexOfText(kName + "对账明细"));
        StatementHost::doubleClick(form->grid(), 3, "code");
        QTRY_VERIFY(qobject_cast<MoneyBillForm *>(h().currentTab()));
        QTRY_COMPARE(qobject_cast<MoneyBillForm *>(h().currentTab())->bm.id, receipt);
        FormRoutes::closeTab();

        // A goods row opens its bill.
        h().tabs->setCurrentIndex(h().tabs->indexOfText(kName + "对账明细"));
        // Row 2 is the line A2; the bill that opens is the one in row 0.
        StatementHost::doubleClick(form->grid(), 2, "code");
        QTRY_VERIFY(qobject_cast<GoodsBillForm *>(h().currentTab()));
        QTRY_COMPARE(qobject_cast<GoodsBillForm *>(h().currentTab())->bm.id, sale);
    }

    // The workbook read back is the screen: the partner and period, the summary
    // as shown, then the grid's headings, every row in its order (oldest first)
    // with each cell as shown, and the total row. Each bill's 余额 is the debt
    // after it: the last one's is 本期欠款.
    void exportReadBack() {
        QTemporaryDir dir;
        // The path that the save dialog will give back. No such file exists yet, so its appearance
        // shows that the export has written.
        h().dialogs.savePath = dir.filePath("out.xlsx");
        StatementDetailForm *form = h().openStatement(kSiJiQing, kName, 1);
        FormGridController *c = form->gridController();
        QTRY_VERIFY_WITH_TIMEOUT(!c->isLoading() && !c->rows().isEmpty(), 20000);
        drive::press(form->exportButton());
        QTRY_VERIFY(QFile::exists(*h().dialogs.savePath));
        const QString start = timeToStr(form->model().startTime), end = timeToStr(form->model().endDate);
        QCOMPARE(h().dialogs.suggested.last(), kName + start + "至" + end + "对账单.xlsx");
        const auto sheet = XlsxReader::readFirstSheetFile(*h().dialogs.savePath);
        QVERIFY(sheet);
        const StatementModel &m = form->model();
        QCOMPARE(sheet->value(0), QStringList({kName, start + "至" + end + "对账单"}));
        QStringList summary = form->summaryTexts();
        // The marks belong to the screen text and are not written to the sheet.
        summary.replaceInStrings("┋", "");
        QCOMPARE(sheet->value(1), summary);
        QVERIFY(summary.last().startsWith("本期欠款"));
        const QList<MosraColumnPtr> cols = c->exportColumns();
        QStringList titles;
        for (const MosraColumnPtr &col : cols)
            titles << col->title;
        QCOMPARE(titles, QStringList({"单据", "单据编号", "业务日期", "数量", "金额", "收款", "欠款", "余额"}));
        QCOMPARE(sheet->value(3), titles);
        const qsizetype n = c->rows().size();
        // Row 0 holds the title, row 1 the summary, row 3 the headings, then come n rows and the
        // total. With three bills the data are rows 4 to 6, the total is row 7 and the sheet has 8
        // rows.
        QCOMPARE(sheet->size(), 5 + n);
        // Takes its text by value because remove() changes it in place. An empty text gives 0, so
        // callers that care about empty cells must check for them first.
        const auto number = [](QString t) { return t.remove(',').remove('+').toDouble(); };
        for (qsizetype i = 0; i < n; ++i) {
            const QStringList row = sheet->value(4 + int(i));
            for (int j = 0; j < cols.size(); ++j) {
                const QString shown = cellText(c, int(i), cols[j]->field);
                const bool figure = cols[j]->type->kind() == MosraColumnTypeKind::decimal;
                // Figures are compared by value, as "+1,234.50" on screen may be 1234.5 in the
                // sheet. An empty figure must stay empty, or a written 0 would pass for it. Other
                // columns must match as text.
                QVERIFY2(figure ? (shown.isEmpty() ? row.value(j).isEmpty() : number(row.value(j)) == number(shown))
                                : row.value(j) == shown,
                         qPrintable(QString("row %1 %2: %3 written, %4 shown").arg(i).arg(titles[j], row.value(j), shown)));
            }
        }
        const QStringList total = sheet->value(4 + int(n));
        QCOMPARE(total.value(0), QString("合计"));
        QCOMPARE(number(total.value(6)), number(form->grid()->grid()->footerText(*cols[6])));
        QVERIFY(total.value(7).isEmpty()); // a balance does not add up
        // The balance runs down the rows, so the last one ends at the closing debt.
        QCOMPARE(number(cellText(c, int(n) - 1, "balance")), m.currDebt);
        // The first balance is the opening debt plus the first bill's debt: 1 and +40 would give
        // 41. An absent opening debt counts as 0.
        QCOMPARE(number(cellText(c, 0, "balance")),
                 roundTo(m.prevDebt.value_or(0) + number(cellText(c, 0, "debt_money")), 2));
        QVERIFY(h().dialogs.notices.last().startsWith("导出成功"));
    }

    void exportNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("payWord");
        QTest::newRow("a name with a slash") << "华东/华南分部" << 1 << "本期收款";
        // The empty name asks the test to look a supplier up in the sandbox.
        QTest::newRow("a supplier") << "" << 0 << "本期付款";
    }
    void exportNames() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, payWord);
        // The row with the slash keeps this partner and changes only the name given to the form.
        int id = kSiJiQing;
        // Filling in the name ends the search, so the first supplier is taken. A partner without a
        // type counts as a customer and is passed over.
        if (type == 0)
            for (const Json &p : world().partners().all())
                if (p.value("type", 1) == 0 && name.isEmpty()) {
                    id = p.value("id", 0);
                    name = QString::fromStdString(p.value("name", std::string()));
                }
        QTemporaryDir dir;
        h().dialogs.savePath = dir.filePath("out.xlsx");
        StatementDetailForm *form = h().openStatement(id, name, type);
        drive::press(form->exportButton());
        QTRY_VERIFY(QFile::exists(*h().dialogs.savePath));
        const QString stem = name + timeToStr(form->model().startTime) + "至" + timeToStr(form->model().endDate) + "对账单.xlsx";
        QCOMPARE(h().dialogs.suggested.last(), safeFileName(stem, "export"));
        // Checked apart from the helper used above: the slash becomes an underscore, as in
        // 华东_华南分部. The name is copied because replace() works in place.
        QVERIFY(h().dialogs.suggested.last().startsWith(QString(name).replace('/', '_')));
        const auto sheet = XlsxReader::readFirstSheetFile(*h().dialogs.savePath);
        QVERIFY(sheet->value(1).value(2).startsWith(payWord));
        // Dropping the first two characters turns 本期付款 into 付款, which is the heading of the sixth
        // column.
        QCOMPARE(sheet->value(3).value(5), payWord.mid(2));
    }

    // An export asked while the statement loads writes nothing; a refused load
    // leaves no rows, and the export then says there is nothing to write.
    void refusedAndOverlappingExports() {
        StatementDetailForm *form = h().openStatement(kSiJiQing, kName, 1);
        FormGridController *c = form->gridController();
        // The opening load has to be over, so that the loading state seen below belongs to the
        // switch.
        QTRY_VERIFY_WITH_TIMEOUT(!c->isLoading(), 20000);
        QTemporaryDir dir;
        h().dialogs.savePath = dir.filePath("out.xlsx");
        // Holds the next reply back; otherwise the load could finish before the polling ever sees
        // it running.
        sb().server().delayNext("GET", kDetail, 300, 1);
        drive::press(form->goodsSwitch()->button());
        QTRY_VERIFY(c->isLoading());
        drive::press(form->exportButton());
        QTRY_VERIFY_WITH_TIMEOUT(!c->isLoading(), 20000);
        QVERIFY(h().dialogs.saveAsked.isEmpty());
        drive::press(form->exportButton());
        QTRY_VERIFY(QFile::exists(*h().dialogs.savePath));
        // One question in all: the export pressed during the load was dropped, not put off until
        // the load ended.
        QCOMPARE(h().dialogs.saveAsked.size(), 1);

        sb().server().answerNext("GET", kDetail, SandboxReply::refusal("对账单加载失败"), 1);
        drive::press(form->goodsSwitch()->button());
        QTRY_VERIFY(h().toasts.texts().contains("对账单加载失败"));
        // The rows of the earlier load must go as well, or the next export would write goods lines
        // under the wrong switch state.
        QTRY_VERIFY_WITH_TIMEOUT(!c->isLoading() && c->rows().isEmpty(), 20000);
        drive::press(form->exportButton());
        QTRY_VERIFY(h().toasts.texts().contains("数据为空，无法导出"));
        // Still the one from before: an empty statement is turned down before any file name is
        // asked for.
        QCOMPARE(h().dialogs.saveAsked.size(), 1);
    }
};

KELVO_TEST_CLASS(TestStatementDetailForm);
#include "tst_statement_detail_form.moc"
