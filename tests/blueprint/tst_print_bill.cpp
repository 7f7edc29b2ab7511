#include "blueprint_fixture.h"
#include "model/print/print_model.h"
#include "phone/phone_bills_fixture.h"
#include "print/print_bill_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStringEncoder>

namespace blueprint_test {
namespace {

using Json = nlohmann::ordered_json;
using namespace phonebills;

QByteArray gbText(const QString &text) { return QStringEncoder("GB18030").encode(text); }

PrintFieldPtr billField(qint64 align, qint64 weight, qint64 width, qint64 height) {
    auto f = std::make_shared<PrtTemplateDataRowField>();
    f->value = QString();
    f->align = align;
    f->weight = weight;
    f->width = width;
    f->height = height;
    return f;
}

PrintRowPtr billRow(const QString &type, const QStringList &texts, PrintFieldPtr f, bool table = false) {
    auto row = std::make_shared<PrintRow>();
    row->templateRow->data.rowType = type;
    for (const QString &t : texts)
        row->cells.append(PrintCell(t, f));
    row->startTableLine = row->endTableLine = table;
    return row;
}

// The batch print page of `count` new sales, all ticked.
PrintBillPage *openBatch(BillTab &t, int count) {
    int last = 0;
    for (int i = 0; i < count; ++i)
        last = putBill(t.sb, {{"type_id", 4}});
    // The templates are the type's of the bill the shared model last held.
    QCoro::waitFor(BM::inst().loadBillInfo(last, 4));
    if (!t.reload())
        return nullptr;
    drive::press(t.page->batchButton());
    if (!QTest::qWaitFor([&] { return t.page->batchBar() && t.page->batchBar()->isVisible(); }, 5000))
        return nullptr;
    QTest::qWait(BillListPage::kBarAnimationMs + 50);
    for (int i = 0; i < count; ++i) {
        QTest::qWait(30);
        drive::press(t.row(i)->findChild<RoundCheckBox *>("rowCheck"));
        if (!QTest::qWaitFor([&] { return t.page->model()->billList[i].isSelected.value_or(false); }, 5000))
            return nullptr;
    }
    QTest::qWait(30);
    drive::press(t.page->batchAction("批量\n打印"));
    PrintBillPage *page = nullptr;
    QTest::qWaitFor([&] { return (page = t.app->page<PrintBillPage>()) != nullptr; }, 5000);
    return page;
}

// "prt_page/prt_page_size" of each batch request.
QStringList pages(BillTab &t) {
    QStringList out;
    for (const SandboxRequest &r : requestsTo(t.sb, QStringLiteral("bill/batch_print")))
        out << r.queryValue(QStringLiteral("prt_page")) + QLatin1Char('/') + r.queryValue(QStringLiteral("prt_page_size"));
    return out;
}

// The page's print button once it reads `text`.
QWidget *printButtonReading(PrintBillPage *page, const QString &text) {
    QWidget *button = page->printButton();
    // Pressed once the page's route has faded in and takes presses.
    return QTest::qWaitFor([&] {
        ModalRoute *route = ModalRoute::of(page);
        // The printer is taken as the device only when its connect has returned.
        const bool settled = text != QStringLiteral("立即\n打印") || BluePrint::inst().device;
        return button->accessibleName() == text && route && !route->isFading() && settled;
    }, 5000) ? button : nullptr;
}

} // namespace

// The receipt lines of laid-out rows, and the bytes they become.
class TestBillReceiptLines : public QObject {
    Q_OBJECT
private slots:
    // A centred bold double-height title and a borderless table row of three
    // cells: exactly these bytes.
    void twoRowTemplate() {
        const QList<PrintRowPtr> rows{
            billRow(QStringLiteral("text"), {QStringLiteral("销售单")}, billField(1, 1, 0, 1)),
            billRow(QStringLiteral("table"), {QStringLiteral("货品名称"), QStringLiteral("数量"), QStringLiteral("金额")},
                    billField(0, 0, 0, 0), true),
        };
        const QByteArray plain("\x1b" "a\x00\x1b" "E\x00\x1d!\x00", 9);
        const QByteArray expected = QByteArray("\x1b@\x1c&", 4) + QByteArray("\x1b" "a\x01\x1b" "E\x01\x1d!\x01", 9) +
                                    gbText(QStringLiteral("销售单")) + "\n" + plain + gbText(QStringLiteral("货品名称")) +
                                    plain + gbText(QStringLiteral("数量")) + plain + gbText(QStringLiteral("金额")) + "\n" +
                                    "\n\n" + QByteArray("\x1b" "d\x03\x1dVB\x00", 7);
        const QList<PrinterLine> lines = PrintBillPage::receiptLines(rows, 300);
        QCOMPARE(lines.size(), 8); // title, start, three cells, end, two feed lines
        QCOMPARE(PrinterDriver::receiptBytes(Json::object(), lines).toHex(' '), expected.toHex(' '));
    }

    // Width 1 prints size 0; a double-height row adds the field's height; an
    // image row is one line of the widest picture less 10, without markers.
    void sizesAndImages() {
        auto tall = billRow(QStringLiteral("text"), {QStringLiteral("A")}, billField(2, 0, 1, 1));
        tall->rowHeight = 1;
        auto image = billRow(QStringLiteral("image"), {}, billField(0, 0, 0, 0), true);
        const QList<PrinterLine> lines = PrintBillPage::receiptLines({tall, image}, 283.7);
        QCOMPARE(lines[0].size, 0);
        QCOMPARE(lines[0].width, 1);
        QCOMPARE(lines[0].height, 2);
        QCOMPARE(lines[0].align, 2);
        QCOMPARE(*lines[1].type, QStringLiteral("image"));
        QCOMPARE(lines[1].width, 273);
        QCOMPARE(*lines[1].content, QString());
        QVERIFY(!lines[2].type);
    }

    // 500 rows print without a question; 501 ask, and "放弃" adds nothing.
    void manyRows() {
        UiRecorder ui(false);
        QList<PrintRowPtr> rows;
        for (int i = 0; i < 500; ++i)
            rows << billRow(QStringLiteral("text"), {QStringLiteral("行")}, billField(0, 0, 0, 0));
        PrintBillPage page;
        QList<PrinterLine> lines;
        QCoro::waitFor(page._addBillPrintText(lines, rows));
        QCOMPARE(lines.size(), 502);
        QVERIFY(ui.questions.isEmpty());
        rows << rows.first();
        lines.clear();
        QCoro::waitFor(page._addBillPrintText(lines, rows));
        QCOMPARE(ui.questions, QStringList{QStringLiteral("警告！\n打印数据超过501行，会比较费时费纸，确认继续吗？")});
        QVERIFY(lines.isEmpty());
    }
};

// The phone print preview over the sandbox and the fake printer.
class TestPrintBillPage : public QObject {
    Q_OBJECT
private slots:
    // Long press "打印": the sale's templates and detail, one sheet; the
    // stored printer connects and the fake receives the sheet's lines.
    void singleBill() {
        BillTab t(false);
        PrinterBench bench;
        QVERIFY(bench.listen());
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        QTRY_VERIFY(t.row(0));
        int index = 0;
        while (t.page->model()->billList[index].typeId.value_or(0) != 4)
            ++index;
        longPress(t.row(index));
        drive::press(t.sheetEntry("打印"));
        PrintBillPage *page = nullptr;
        QTRY_VERIFY((page = t.app->page<PrintBillPage>()));
        QTRY_COMPARE(page->sheets().size(), 1);
        const auto lists = requestsTo(t.sb, QStringLiteral("other/template/prt/list"));
        QVERIFY(!lists.isEmpty());
        QCOMPARE(lists.first().queryValue(QStringLiteral("bill_type_id")), QStringLiteral("4"));
        QVERIFY(!requestsTo(t.sb, QStringLiteral("other/template/prt/detail")).isEmpty() ||
                !requestsTo(t.sb, QStringLiteral("other/template/prt/info")).isEmpty() || page->template_);
        QCOMPARE(page->billList.size(), 1);
        QCOMPARE(page->billList.first().id.value_or(0), BM::inst().id);

        QWidget *print = printButtonReading(page, QStringLiteral("立即\n打印"));
        QVERIFY(print);
        QCOMPARE(page->findChild<SuperRichText *>(QStringLiteral("printerCaption"))->text(), *receiptPrinter().name);
        drive::press(print);
        const QString address = *receiptPrinter().address;
        QTRY_COMPARE(bench.fake.received.value(address).size(), 1);
        const QList<PrinterLine> lines =
            PrintBillPage::receiptLines(PrintModel::instance().billRows(BM::inst().id), PrintModel::instance().maxImageWidth);
        QVERIFY(lines.size() > 2);
        QCOMPARE(bench.fake.received.value(address).first(), PrinterDriver::receiptBytes(Json::object(), lines));
        QVERIFY(bench.ui.questions.isEmpty());
    }

    // Ticked bills: pages of five as the preview scrolls, the question, then
    // one receipt a page with the batch configuration; an empty last page
    // (exactly five bills) sends nothing.
    void batch_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("receipts");
        QTest::newRow("7") << 7 << QStringLiteral("确认打印这7张单据的数据？") << 2;
        QTest::newRow("5: no receipt for the empty page") << 5 << QStringLiteral("确认打印这5张单据的数据？") << 1;
        QTest::newRow("11") << 11 << QStringLiteral("打印数据比较多，共11张单据数据，会比较费纸，确认继续吗？") << 3;
    }
    void batch() {
        QFETCH(int, count);
        QFETCH(QString, question);
        QFETCH(int, receipts);
        BillTab t;
        PrinterBench bench;
        QVERIFY(bench.listen());
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        PrintBillPage *page = openBatch(t, count);
        QVERIFY(page);
        QTRY_COMPARE(page->sheets().size(), qMin(count, 5));
        QCOMPARE(pages(t).first(), QStringLiteral("1/5"));
        QScrollBar *bar = page->preview()->verticalScrollBar();
        for (int round = 0; round < 4 && !page->noMore; ++round) {
            QTRY_VERIFY(!page->isLoading);
            if (page->noMore)
                break;
            QTRY_VERIFY(bar->maximum() > 0);
            bar->setValue(0); // the user scrolls down to the end again
            bar->setValue(bar->maximum());
            QTRY_VERIFY(!page->isLoading);
        }
        QVERIFY(page->noMore);
        QTRY_COMPARE(page->sheets().size(), count);
        QCOMPARE(pages(t).size(), count / 5 + 1);

        QWidget *print = printButtonReading(page, QStringLiteral("立即\n打印"));
        QVERIFY(print);
        const qsizetype asked = pages(t).size();
        drive::press(print);
        const QString address = *receiptPrinter().address;
        QTRY_COMPARE(bench.fake.received.value(address).size(), receipts);
        QCOMPARE(bench.ui.questions, QStringList{question});
        for (const QByteArray &receipt : bench.fake.received.value(address)) {
            QVERIFY(receipt.startsWith(QByteArray("\x1b@\x1c&", 4)));
            QVERIFY(receipt.endsWith("\n\n\n\n")); // the last bill's two feed lines and the page's
        }
        QTRY_COMPARE(pages(t).size(), asked + count / 5 + 1);
        QTest::qWait(50);
        QCOMPARE(bench.fake.received.value(address).size(), receipts);
    }

    // A template switch while a batch page loads: once it is in, the preview
    // starts again under the new template, so every bill shown has its rows.
    void templateSwitchDuringLoad() {
        BillTab t;
        PrinterBench bench;
        PrintBillPage *page = openBatch(t, 7);
        QVERIFY(page);
        QTRY_COMPARE(page->sheets().size(), 5);
        QTRY_VERIFY(page->tabs().size() > 1);
        t.sb.server().delayNext(QStringLiteral("POST"), QStringLiteral("bill/batch_print"), 1500);
        QScrollBar *bar = page->preview()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        QTRY_VERIFY(page->isLoading);
        drive::press(page->tabs().at(1));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading && pages(t).size() == 3, 10000);
        QTRY_COMPARE(page->billList.size(), 5);
        QCOMPARE(page->sheets().size(), 5);
        QCOMPARE(page->template_->id, page->templateList.at(1).id);
    }

    // Tapped twice while connecting: the toast, then the dialog.
    void tappedWhileConnecting() {
        BillTab t(false);
        auto printers = FakeBluetoothBackend::twoPrinters();
        printers[0].connectAfterMs = -1;
        PrinterBench bench(printers);
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        // As the home frame does: the stored printer is restored and connects.
        QCoro::waitFor(BluePrint::inst().init());
        BluePrint::setTimeScale(1.0); // the connection stays under way
        QTRY_VERIFY(t.row(0));
        longPress(t.row(0));
        drive::press(t.sheetEntry("打印"));
        PrintBillPage *page = nullptr;
        QTRY_VERIFY((page = t.app->page<PrintBillPage>()));
        QWidget *print = printButtonReading(page, QStringLiteral("正在\n连接..."));
        QVERIFY(print);
        QCOMPARE(page->findChild<SuperRichText *>(QStringLiteral("printerCaption"))->text(), QStringLiteral("正在连接"));
        drive::press(print);
        QTRY_VERIFY(bench.toasts.texts().contains(QStringLiteral("正在连接,请稍后重试...")));
        drive::press(print);
        QWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = onTop<QWidget>(QStringLiteral("printerFailDialog"))));
        QCOMPARE(dialog->findChild<SuperRichText *>(QStringLiteral("printerFailText"))->text(),
                 QStringLiteral("请确认原打印机小票机-58电源或手机蓝牙是否打开?"));
        drive::press(dialog->findChild<QWidget *>(QStringLiteral("printerFailQuit")));
        QTRY_VERIFY(!onTop<QWidget>(QStringLiteral("printerFailDialog")));
        QCOMPARE(page->connectTries, 0);
        BluePrint::setTimeScale(kFastTime);
        QTRY_VERIFY(!BluePrint::inst().isConnecting);
    }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        BillTab t(false);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PrinterBench bench;
        QVERIFY(bench.listen());
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        QTRY_VERIFY(t.row(0));
        longPress(t.row(0));
        drive::press(t.sheetEntry("打印"));
        PrintBillPage *page = nullptr;
        QTRY_VERIFY((page = t.app->page<PrintBillPage>()));
        QTRY_COMPARE(page->sheets().size(), 1);
        QVERIFY(printButtonReading(page, QStringLiteral("立即\n打印")));
        QTest::qWait(50);
        const QImage shot = t.app->app->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        QVERIFY(shot.save(gallery::dir(QStringLiteral("blueprint")) + QStringLiteral("/bill_page_%1.png").arg(dark ? "dark" : "light")));
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }
};

} // namespace blueprint_test

using namespace blueprint_test;
KELVO_TEST_CLASS(TestBillReceiptLines);
KELVO_TEST_CLASS(TestPrintBillPage);
#include "tst_print_bill.moc"
