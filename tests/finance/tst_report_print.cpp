/*
 * Turns grids and hand-made tables into printed reports and checks the result at each step: the
 * table read from a grid, its split into pages, the PDF bytes, and the preview opened by a print
 * button. The early tests call the table, layout and document functions directly, while the later
 * ones open real report tabs in a ReportHost against the sandbox server. In those, pressing print
 * on a ledger first loads the remaining pages, so the tests hold or refuse a single request to see
 * the print given up. Page formats, the firm's module list and the look are shared by the whole
 * process, so a test that changes the format or the look puts it back.
 */
#include "finance_fixture.h"
#include "clock/clock.h"
#include "network/dio_utils.h"
#include "forms/report/finance/finance_detail_form.h"
#include "forms/report/finance/finance_form.h"
#include "print/preview/pdf_preview_custom.h"
#include "print/desktop/desktop_print_button.h"
#include "print/desktop/select_print_paper.h"
#include "print/print_report_form.h"
#include "print/report/report_print_table.h"
#include "report_centre/report_centre_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/font_util.h"
#include "print/pdf/pdf_band_painter.h"
#include "widgets/grid/mosra_grid/model/mosra_column_group.h"

#include <QBuffer>
#include <QDir>
#include <QPdfDocument>
#include "support/pdf_read.h"

using namespace financetest;
using reportc::ReportHost;

namespace {

// Reads the PDF back through a buffer that must stay open as long as the document uses it. Members
// are destroyed in reverse order, so keep buffer declared before doc; the bytes are set before
// open because QBuffer ignores setData once it is open.
struct Pdf {
    QBuffer buffer;
    QPdfDocument doc;
    explicit Pdf(const QByteArray &bytes) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        doc.load(&buffer);
    }
    QString text(int page) { return pdfReadable(doc.getAllText(page).text()); }
    // The page's text run together: a turned (landscape) page reads back one
    // glyph a line, each followed by a mark of its own.
    QString flatText(int page) {
        // Whitespace, question marks and replacement characters are dropped wherever they stand,
        // so a text looked up in the result must not contain any of them.
        QString s = text(page);
        s.removeIf([](QChar c) { return c.isSpace() || c == u'?' || c == QChar::ReplacementCharacter; });
        return s;
    }
    // Puts an expected text through the same conversion as the text read from the page, so that
    // both sides of a comparison are written with the same characters.
    static QString kc(const QString &s) { return pdfReadable(s); }
};

// Rows are numbered from zero: rowsOf(100) ends with 第99行, which is the text the last page is
// searched for.
ReportTable rowsOf(int n) {
    ReportTable t{.headers = {"名称", "金额"}, .widths = {200, 100}, .alignments = {Qt::AlignLeft, Qt::AlignRight}};
    for (int i = 0; i < n; ++i)
        t.rows << QStringList{QStringLiteral("第%1行").arg(i), QString::number(i)};
    return t;
}

// The index picks an entry of PAGE_TYPES, and the format is taken at the moment of the call, so a
// change to that entry must come before it. The print time is fixed, which keeps the page foot the
// same on every run.
ReportPageArgs a4(int index = 4) {
    return {.title = "利润表", .format = PAGE_TYPES.at(index).getFormat(), .fontSize = 11,
            .fontFamily = printFontFamily(FontUtil::getPrintFontBytes()), .maker = "王店长",
            .printTime = QDateTime(QDate(2026, 12, 18), QTime(9, 30))};
}

// A grid with a column group A over B, an integer and two decimal columns summed in its footer.
struct GridHost {
    // The window comes first because the controller and the grid are created as its children. The
    // load callback captures this, so the host has to stay where it was built.
    QWidget win;
    FormGridController *ctrl = new FormGridController(&win);
    FormGrid *grid;
    QList<FormRecord> records;
    explicit GridHost(QList<FormRecord> rows) : records(std::move(rows)) {
        auto cols = std::make_shared<QList<MosraColumnPtr>>();
        *cols << MosraColumn::make({.title = "B", .field = "b"})
              << MosraColumn::make({.title = "件数", .field = "n", .type = MosraColumnType::integer(), .showTotal = true})
              << MosraColumn::make({.title = "金额", .field = "x", .type = MosraColumnType::decimal({.decimalPoint = 3}),
                                    .textAlign = MosraColumnTextAlign::right, .showTotal = true})
              << MosraColumn::make({.title = "隐藏", .field = "h", .print = false});
        // The loader ignores the page and size it is asked for and hands over all records at once.
        grid = new FormGrid({.columns = cols,
                             .columnGroups = {MosraColumnGroup::make({.title = "A", .fields = {"b"}})},
                             .controller = ctrl,
                             .loadData = [this](int, int) -> QCoro::Task<QList<FormRecord>> { co_return records; },
                             .pageSize = 0},
                            &win);
        win.resize(800, 400);
        win.show();
        // Waits for the first load, so a test can read the controller's rows as soon as the host
        // is built.
        billform::waitUntil([this] { return ctrl->isInited() && !ctrl->isLoading(); });
    }
};

} // namespace

// The report print: the table taken from a grid, laid out on pages and read back from its PDF.
class TestReportPrint : public QObject {
    Q_OBJECT

    // The cash ledger of the period, opened as the module 资金收支 opens it.
    static FinanceDetailForm *openCashLedger(ReportHost &h, double total, const QDateTime &from, const QDateTime &to) {
        const FinanceTotalData cash{.subjectCode = "1001", .subjectName = "现金", .total = total};
        Json module{{"id", 507}, {"name", "资金收支"}, {"form_names", "FinanceCashForm,FinanceDetailForm"},
                    {"formArguments", {{"title", "资金收支"}}}, {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(507, ModuleData::fromJson(module));
        FinanceDetailForm::open(cash, from, to, std::nullopt, Json{{"title", "资金收支"}});
        // Every poll looks at the current tab again, and the cast gives null while some other page
        // is in front. Callers check the result for null before using it.
        FinanceDetailForm *f = nullptr;
        billform::waitUntil([&] {
            f = qobject_cast<FinanceDetailForm *>(h.tabs->page(h.tabs->currentIndex()));
            return f && f->controller()->isInited() && !f->controller()->isLoading();
        });
        return f;
    }

private Q_SLOTS:
    // Runs after every test and data row, so a dark look does not carry over when a check fails
    // halfway.
    void cleanup() { gallery::useLook(false); }

    // Headers with their group, shown texts, totals under "合计" in the first cell.
    void tableOfAGrid() {
        TestSandbox sb;
        QVERIFY(hometest::signInFirm(sb)); // the firm's decimals write the cells
        // The third record has no count and only the first has a value in the hidden column: the
        // first must not break the sum, the second must not reach the print.
        GridHost g({{{"b", "甲"}, {"n", 1}, {"x", 12.5}, {"h", "x"}},
                    {{"b", "乙"}, {"n", 2}, {"x", 7.5}},
                    {{"b", "丙"}, {"x", 0.125}}});
        // With nullopt the table takes the controller's own rows. An empty list, as further down,
        // means no rows at all and still yields the total row.
        const ReportTable t = reportTableOf(g.ctrl, std::nullopt);
        // The group title is put before the column title, A and B giving AB, and the column marked
        // print = false is missing.
        QCOMPARE(t.headers, (QStringList{"AB", "件数", "金额"}));
        QCOMPARE(t.alignments, (QList<Qt::Alignment>{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignRight}));
        QCOMPARE(t.rows.size(), 4);
        QCOMPARE(t.rows[0], (QStringList{"甲", "1", "12.5"}));
        // The count adds up to 1 + 2 = 3, shown as 3.0. The amounts give 12.5 + 7.5 + 0.125 =
        // 20.125, rounded half up to 20.13.
        QCOMPARE(t.rows.last(), (QStringList{"合计", "3.0", "20.13"}));
        const ReportTable empty = reportTableOf(g.ctrl, QList<MosraRowPtr>());
        QCOMPARE(empty.rows, (QList<QStringList>{{"合计", "0.0", "0.0"}}));
    }

    void totalTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 20.0 << "20.0";
        // 0.125 is exact in binary, so this is a true tie; rounding to the even digit would give
        // 0.12.
        QTest::newRow("half cent up") << 0.125 << "0.13";
        QTest::newRow("negative") << -12.345 << "-12.35";
        // The sum is slightly above 0.3 in binary. Rounding to cents removes the excess, and a
        // trailing zero goes too, though one decimal always stays, as in 20.0.
        QTest::newRow("tenth") << 0.1 + 0.2 << "0.3";
    }
    void totalTexts() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(reportTotalText(value), text);
    }

    // Rows go on as many pages as they need, the header row on each; widths wider than the
    // paper shrink to fit it.
    void layoutOnPages() {
        const ReportPageArgs args = a4();
        const ReportLayout one = layoutReport(rowsOf(10), args);
        QCOMPARE(one.pages.size(), 1);
        const ReportLayout many = layoutReport(rowsOf(120), args);
        QVERIFY(many.pages.size() >= 3);
        // Adding up the rows of the pages shows a row dropped or repeated at a page break, which
        // the page count alone would not.
        int placed = 0;
        for (const auto &p : many.pages)
            placed += p.rows.size();
        QCOMPARE(placed, 120);
        ReportTable wide = rowsOf(3);
        // 600 + 300 is wider than A4, so both columns shrink by one factor: their sum meets the
        // printable width and the ratio stays 2 to 1.
        wide.widths = {600, 300};
        const ReportLayout fit = layoutReport(wide, args);
        const double printable = args.format.width - args.format.marginLeft - args.format.marginRight;
        QVERIFY(std::abs(fit.widths[0] + fit.widths[1] - printable) < 0.01);
        QVERIFY(std::abs(fit.widths[0] / fit.widths[1] - 2) < 1e-9);
        // a long text wraps: its row is taller
        ReportTable wrapped = rowsOf(2);
        // 60 ideographs of 11 points need 660 points, about four lines in this column, hence more
        // than twice the height of a one-line row.
        wrapped.rows[1][0] = QString(60, QChar(u'长'));
        const ReportLayout tall = layoutReport(wrapped, args);
        QVERIFY(tall.rowHeights[1] > 2 * tall.rowHeights[0]);
        // Text is measured as the PDF paints it, 72 points an inch, whatever the
        // screen: 17 ideographs of 11 points fill the 200-point column's 194 on one line.
        ReportTable line = rowsOf(3);
        // 17 × 11 = 187 points still fit into 194, while 18 × 11 = 198 do not, so the next row
        // must break into a second line.
        line.rows[1][0] = QString(17, QChar(u'长'));
        line.rows[2][0] = QString(18, QChar(u'长'));
        const ReportLayout lines = layoutReport(line, args);
        QCOMPARE(lines.rowHeights[1], lines.rowHeights[0]);
        QVERIFY(lines.rowHeights[2] > lines.rowHeights[0]);
    }

    // The PDF: page sizes of each paper, the page foot with the maker and "页码：i/n".
    void pdfPages_data() {
        QTest::addColumn<int>("paper");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        // Sizes are in points, millimetres × 72 / 25.4: 210 mm gives 595.28 and 80 mm gives
        // 226.77.
        QTest::newRow("A4") << 4 << false << 595.28 << 841.89;
        QTest::newRow("A4 landscape") << 4 << true << 841.89 << 595.28;
        QTest::newRow("80 mm roll") << 1 << false << 226.77 << 680.31;
    }
    void pdfPages() {
        QFETCH(int, paper);
        QFETCH(bool, landscape);
        QFETCH(double, width);
        QFETCH(double, height);
        // The flag belongs to the shared paper entry and is on only while a4() takes the format.
        // It is cleared before the first check, since a failing check returns at once and would
        // leave landscape on for later tests.
        PAGE_TYPES[paper].landscape = landscape;
        ReportPageArgs args = a4(paper);
        PAGE_TYPES[paper].landscape = false;
        // Portrait A4 holds more rows a page than the other two papers, so it gets 100 instead of
        // 30. Each case must reach a second page, or the repeated header and foot would go
        // unchecked.
        const ReportTable table = rowsOf(paper == 4 && !landscape ? 100 : 30);
        const ReportLayout layout = layoutReport(table, args);
        Pdf pdf(reportDocument(table, layout, args).toPdf());
        QCOMPARE(pdf.doc.status(), QPdfDocument::Status::Ready);
        const int n = pdf.doc.pageCount();
        QCOMPARE(n, int(layout.pages.size()));
        QVERIFY(n >= 2);
        QCOMPARE(pdf.doc.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("报表打印"));
        for (int i = 0; i < n; ++i) {
            QVERIFY(std::abs(pdf.doc.pagePointSize(i).width() - width) < 0.5);
            QVERIFY(std::abs(pdf.doc.pagePointSize(i).height() - height) < 0.5);
            const QString text = pdf.flatText(i);
            QVERIFY2(text.contains(Pdf::kc(QStringLiteral("页码：%1/%2").arg(i + 1).arg(n))), qPrintable(text.right(80)));
            QVERIFY(text.contains(Pdf::kc(QStringLiteral("制单人：王店长"))));
            QVERIFY(text.contains(QStringLiteral("金额"))); // the header row on every page
        }
        QVERIFY(pdf.flatText(0).contains(QStringLiteral("利润表")));
        QVERIFY(pdf.flatText(n - 1).contains(QStringLiteral("第%1行").arg(table.rows.size() - 1)));
    }

    // "打印" of 利润表 opens the preview of its nine blocks, read back from the PDF.
    // "打印" of a ledger with one page of 50 shown loads the rest first: the
    // print holds every booking and its total; "停止" gives the print up.
    void printLoadsTheWholeLedger() {
        ReportHost h;
        h.win->resize(1440, 900);
        const QDateTime from = dayStart(Clock::today().addDays(-120)), to = dayEnd(Clock::today());
        int all = 0;
        double sum = 0;
        // Reads the books independently of the grid. A page with fewer than 200 rows ends the
        // loop; with exactly 400 bookings a third, empty page does.
        for (int page = 1;; ++page) {
            const auto rows = QCoro::waitFor(FinanceModel::getFinanceDetail(
                {.subjectCode = "1001", .page = page, .pageSize = 200, .startTime = from, .endTime = to}));
            all += int(rows.size());
            for (const auto &r : rows)
                sum += r.total.value_or(0);
            if (rows.size() < 200)
                break;
        }
        // More than 100 bookings mean at least three pages of 50, so after page 2 there is still a
        // page that a stopped print must not ask for.
        QVERIFY2(all > 100, qPrintable(QString::number(all)));
        FinanceDetailForm *ledger = openCashLedger(h, sum, from, to);
        QVERIFY(ledger);
        QCOMPARE(ledger->controller()->rows().size(), 50);

        // Stopped while page 2 is on its way: no print, no further pages.
        h.sb.server().holdNext("GET", "report/finance/detail");
        // The hold is set before the press; otherwise page 2 could arrive before the stop button
        // is reached.
        drive::press(ledger->findChild<PrintReportButton *>());
        QWidget *box = nullptr;
        QTRY_VERIFY((box = ModalRoute::top() ? ModalRoute::top()->findChild<QWidget *>(PrintReportButton::kLoadingName)
                                             : nullptr));
        QVERIFY(drive::shows(box, QStringLiteral("已加载 50 行")));
        QTRY_COMPARE(h.sb.server().heldCount(), 1);
        // Counts every request for this path in the server's record, the ledger's first page
        // included, so only the difference between two counts tells anything.
        const auto pagesAsked = [&h] {
            int n = 0;
            for (const auto &r : h.sb.server().requests())
                n += r.path.endsWith(QLatin1String("report/finance/detail"));
            return n;
        };
        // Taken while page 2 is held, so that request is already counted and any increase would be
        // page 3.
        const int asked = pagesAsked();
        drive::press(box->findChild<QWidget *>(PrintReportButton::kStopName));
        QTRY_VERIFY(!ModalRoute::top());
        h.sb.server().releaseHeld(); // page 2 comes only now
        // The late page still joins the grid, 50 + 50 rows, although the print has been given up.
        QTRY_COMPARE(ledger->controller()->rows().size(), 100);
        // With no call pending, the request count below is final.
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        QVERIFY(!h.win->findChild<PrintReportForm *>());
        QCOMPARE(pagesAsked(), asked);

        drive::press(ledger->findChild<PrintReportButton *>());
        PrintReportForm *print = nullptr;
        QVERIFY(billform::waitUntil([&] { return (print = h.win->findChild<PrintReportForm *>()) && print->preview(); }, 30000));
        // The second press goes on from the 100 rows already loaded up to the last booking.
        QCOMPARE(ledger->controller()->rows().size(), all);
        const ReportTable &table = print->table();
        QCOMPARE(table.rows.size(), all + 1);
        const qsizetype amount = table.headers.indexOf(QStringLiteral("金额"));
        QVERIFY(amount >= 0);
        QCOMPARE(table.rows.last().first(), QStringLiteral("合计"));
        // The printed total has two decimals and may differ from the raw sum by half a cent,
        // 0.005; the rest is room for floating-point error.
        QVERIFY(std::abs(table.rows.last()[amount].toDouble() - sum) < 0.006);
    }

    // A page refused while the print loads gives the print up: a report short of
    // rows would print wrong totals as if whole. The grid keeps what it has, and
    // the next press loads on and prints.
    void aFailedPageGivesUpThePrint() {
        ReportHost h;
        h.win->resize(1440, 900);
        const QDateTime from = dayStart(Clock::today().addDays(-120)), to = dayEnd(Clock::today());
        FinanceDetailForm *ledger = openCashLedger(h, 0, from, to);
        QVERIFY(ledger);
        QCOMPARE(ledger->controller()->rows().size(), 50);
        QVERIFY(!ledger->controller()->isLastPage());
        // Set only once the first page is in, so the refusal meets the print's request for page 2
        // and not the opening of the ledger.
        h.sb.server().answerNext("GET", "report/finance/detail", SandboxReply::refusal("账簿正在结转，请稍后"));
        drive::press(ledger->findChild<PrintReportButton *>());
        QTRY_VERIFY(h.toasts.texts().contains(QStringLiteral("账簿正在结转，请稍后")));
        QTRY_VERIFY(!ModalRoute::top());
        QVERIFY(!h.win->findChild<PrintReportForm *>());
        // The refused page adds nothing, and the 50 rows loaded before it stay.
        QCOMPARE(ledger->controller()->rows().size(), 50);

        drive::press(ledger->findChild<PrintReportButton *>());
        PrintReportForm *print = nullptr;
        QVERIFY(billform::waitUntil([&] { return (print = h.win->findChild<PrintReportForm *>()) && print->preview(); }, 30000));
        QVERIFY(ledger->controller()->isLastPage());
        QCOMPARE(print->table().rows.size(), ledger->controller()->rows().size() + 1);
    }

    void printTheProfitStatement_data() { gallery::addLooks(); }
    void printTheProfitStatement() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        ReportHost h;
        h.win->resize(1440, 900);
        // The name is expected as the maker in the page foot further down.
        Firm::data.userName = QStringLiteral("王店长");
        Json module{{"id", 508}, {"name", "利润表"}, {"form_names", "FinanceForm,FinanceDetailForm"},
                    {"formArguments", {{"title", "利润表"}}}, {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(508, ModuleData::fromJson(module));
        auto *form = qobject_cast<FinanceForm *>(FormRouteList::pageRoutes().value("/FinanceForm")(Json{{"title", "利润表"}}));
        QCoro::waitFor(FormRoutes::newTab(form, "FinanceForm", {.arguments = Json{{"title", "利润表"}}}));
        QVERIFY(billform::waitUntil([&] { return !form->leftController()->rows().isEmpty() && !form->rightController()->isLoading(); }));
        QVERIFY(ReportHost::waitIdle(form->rightController()));
        PrintReportButton *button = form->findChild<PrintReportButton *>();
        QVERIFY(button);
        drive::press(button);
        PrintReportForm *print = nullptr;
        QVERIFY(billform::waitUntil([&] { return (print = h.win->findChild<PrintReportForm *>()) && print->preview(); }));
        QVERIFY(print->pdfBytes());
        Pdf pdf(*print->pdfBytes());
        // The pages are joined into one text, so the order of the blocks can be checked across
        // page breaks.
        QString all;
        for (int i = 0; i < pdf.doc.pageCount(); ++i)
            all += pdf.text(i);
        int at = 0;
        for (const char *block : {"收入", "主营业务收入", "合计", "支出", "主营业务成本", "合计", "利润"}) {
            // Each search starts at the previous hit, which checks the order as well. The second
            // 合计 has to follow 主营业务成本, so the first one cannot be matched twice.
            at = all.indexOf(QString::fromUtf8(block), at);
            QVERIFY2(at >= 0, block);
        }
        QVERIFY(all.contains(roundToTotal(form->model()->profit)) || all.contains(QString::number(form->model()->profit, 'f', 2)));
        QVERIFY(all.contains(Pdf::kc(QStringLiteral("制单人：王店长"))));
        QTest::qWait(400);
        // The form covers the report under it, its panels below the title strip
        // (the report used to show through the panels' column).
        QVERIFY(print->paperPanel()->mapTo(h.win.get(), QPoint(0, 0)).y() >= 40);
        const QImage shot = h.win->grab().toImage();
        // A spot 60 pixels above the print button, where the panel is empty: any colour but the
        // background means something else shows there.
        const QPoint free = print->printButton()->mapTo(h.win.get(), QPoint(print->printButton()->width() / 2, -60));
        QCOMPARE(QColor(shot.pixel(free)), ThemeColor::scaffoldBackground());
        const QString dir = QStringLiteral("/tmp/shots/finance");
        QDir().mkpath(dir);
        QVERIFY(shot.save(dir + QStringLiteral("/print_%1.png").arg(dark ? "dark" : "light")));
    }
};

KELVO_TEST_CLASS(TestReportPrint);
#include "tst_report_print.moc"
