#include "blueprint_fixture.h"
#include "network/dio_utils.h"
#include "model/print/print_model.h"
#include "phone/phone_bills_fixture.h"
#include "print/edit/print_edit_template_page.h"
#include "print/print_bill_page.h"
#include "print/print_scan_page.h"
#include "sandbox_cos.h"
#include "sandbox_data.h"
#include "sandbox_world.h"
#include "support/gallery.h"
#include "util/firm.h"
#include "widgets/media/image_capture.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/text/super_rich_text.h"

#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTouchEvent>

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
    if (!QTest::qWaitFor([&] { return t.page->batchBar() && t.page->batchBar()->isVisible(); }, kelvo::test::kPatienceMs))
        return nullptr;
    // The bar has grown to its size.
    if (!QTest::qWaitFor([&] { return !t.page->batchBar()->findChild<QPropertyAnimation *>(); }, kelvo::test::kPatienceMs))
        return nullptr;
    for (int i = 0; i < count; ++i) {
        QTest::qWait(30);
        drive::press(t.row(i)->findChild<RoundCheckBox *>("rowCheck"));
        if (!QTest::qWaitFor([&] { return t.page->model()->bills()[i].isSelected.value_or(false); }, kelvo::test::kPatienceMs))
            return nullptr;
    }
    QTest::qWait(30);
    drive::press(t.page->batchAction("批量\n打印"));
    PrintBillPage *page = nullptr;
    QTest::qWaitFor([&] { return (page = t.app->page<PrintBillPage>()) != nullptr; }, kelvo::test::kPatienceMs);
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
    }, kelvo::test::kPatienceMs) ? button : nullptr;
}

// Long press "打印" on the list's first sale: the page once its sheet shows.
PrintBillPage *openSale(BillTab &t) {
    if (!QTest::qWaitFor([&] { return t.row(0) != nullptr; }, kelvo::test::kPatienceMs))
        return nullptr;
    int index = 0;
    while (t.page->model()->bills()[index].typeId.value_or(0) != 4)
        ++index;
    longPress(t.row(index));
    drive::press(t.sheetEntry("打印"));
    PrintBillPage *page = nullptr;
    QTest::qWaitFor([&] { return (page = t.app->page<PrintBillPage>()) && page->sheets().size() == 1 && page->tabs().size() > 0; }, kelvo::test::kPatienceMs);
    // Pressed once the page's route has faded in and takes presses.
    QTest::qWaitFor([&] { return page && ModalRoute::of(page) && !ModalRoute::of(page)->isFading(); }, kelvo::test::kPatienceMs);
    return page && page->sheets().size() == 1 ? page : nullptr;
}

// The template menu's entry once the menu shows.
QWidget *menuEntry(const QString &text) {
    QWidget *e = nullptr;
    QTest::qWaitFor([&] {
        ModalRoute *r = topRoute();
        return r && !r->isFading() && (e = onTop(QStringLiteral("menuEntry:") + text)) && e->isVisible();
    }, kelvo::test::kPatienceMs);
    return e;
}

// A press on the barrier above a sheet: closed without a choice.
void pressBarrier() {
    ModalRoute *r = topRoute();
    QVERIFY(r);
    QPointer<ModalRoute> route(r);
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->width() / 2, 20));
    drive::settle();
    QTRY_VERIFY(!route || route->isClosed());
}

// Two fingers on a view: down `from` apart around its centre, then moved to `to` apart.
void pinch(QWidget *view, int from, int to) {
    static QPointingDevice *screen = QTest::createTouchDevice();
    const QPoint c = view->rect().center();
    QTest::touchEvent(view, screen).press(0, c - QPoint(from / 2, 0)).press(1, c + QPoint(from / 2, 0));
    for (int step = 1; step <= 4; ++step) {
        const int half = (from + (to - from) * step / 4) / 2;
        QTest::touchEvent(view, screen).move(0, c - QPoint(half, 0)).move(1, c + QPoint(half, 0));
    }
    QTest::touchEvent(view, screen).release(0, c - QPoint(to / 2, 0)).release(1, c + QPoint(to / 2, 0));
}

// One finger down and up without moving.
void touchTap(QWidget *view) {
    static QPointingDevice *screen = QTest::createTouchDevice();
    const QPoint c = view->rect().center();
    QTest::touchEvent(view, screen).press(0, c);
    QTest::touchEvent(view, screen).release(0, c);
    drive::settle();
}

// The requests of one method to a path.
int sentTo(BillTab &t, const QString &method, const QString &path) {
    int n = 0;
    for (const SandboxRequest &r : requestsTo(t.sb, path))
        n += r.method == method ? 1 : 0;
    return n;
}
int listRequests(BillTab &t) { return sentTo(t, QStringLiteral("GET"), QStringLiteral("other/template/prt/list")); }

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
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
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

    // A template's picture row (the firm's logo on the 80 mm receipt) is
    // fetched from the object store and its dots go to the printer; one that
    // cannot be had prints as blank room of the row's width, the rest going on.
    void pictureRow_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("in the store") << true;
        QTest::newRow("gone") << false;
    }
    void pictureRow() {
        QFETCH(bool, stored);
        BillTab t(false);
        PrinterBench bench;
        QVERIFY(bench.listen());
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        const QString logo = QString::fromStdString(sandboxData(QStringLiteral("other/firm_logo.json")).at("name").get<std::string>());
        QVERIFY(t.sb.cos().contains(logo));
        const QByteArray png = t.sb.cos().object(logo);
        if (!stored)
            t.sb.cos().remove({logo});
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
        QCOMPARE(page->template_->id.value_or(0), 101);
        QWidget *print = printButtonReading(page, QStringLiteral("立即\n打印"));
        QVERIFY(print);
        drive::press(print);
        const QString address = *receiptPrinter().address;
        QTRY_COMPARE_WITH_TIMEOUT(bench.fake.received.value(address).size(), 1, kelvo::test::kPatienceMs);

        const QList<PrintRowPtr> rows = PrintModel::instance().billRows(BM::inst().id);
        PrintRowPtr picture;
        for (const PrintRowPtr &r : rows)
            if (r->templateRow->rowType() == QLatin1String("image"))
                picture = r;
        QVERIFY(picture);
        QCOMPARE(picture->templateRow->data.rowImage.value_or(QString()), logo);
        const QByteArray bytes = QByteArray::fromBase64(picture->imageBase64.toLatin1());
        const double width = PrintModel::instance().maxImageWidth;
        if (stored) {
            QCOMPARE(bytes, png);
        } else {
            const QImage blank = QImage::fromData(bytes);
            QCOMPARE(blank.width(), int(width) - 10);
            QVERIFY(blank.height() > 0);
            QCOMPARE(blank.pixelColor(blank.width() / 2, blank.height() / 2), QColor(Qt::white));
        }
        // The picture goes to the printer with the lines after it.
        const QByteArray sent = bench.fake.received.value(address).first();
        QCOMPARE(sent, PrinterDriver::receiptBytes(Json::object(), PrintBillPage::receiptLines(rows, width)));
        QVERIFY(sent.contains(gbText(QStringLiteral("打印时间"))));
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
        QTRY_COMPARE(bench.fake.received.value(address).size(), receipts);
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
        // Once in, the list starts again from its first page (a short template's
        // sheets may then fill the view and ask for the next page).
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading && pages(t).size() >= 3, kelvo::test::kPatienceMs);
        QCOMPARE(pages(t).mid(0, 3), (QStringList{"1/5", "2/5", "1/5"}));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading && page->billList.size() >= 5 && page->sheets().size() == page->billList.size(),
                                 kelvo::test::kPatienceMs);
        for (const BatchPrintBillData &bill : page->billList)
            QVERIFY(!PrintModel::instance().billRows(int(bill.id.value_or(0))).isEmpty());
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

// The template strip's "+\n增加", the preview's tap and hold, its menu,
// sharing a bill's picture and the two-finger zoom.
class TestBillTemplateMenu : public QObject {
    Q_OBJECT
private slots:
    // A hold on the preview: the head names the template; each entry does its part.
    void menuEntries_data() {
        QTest::addColumn<QString>("entry");
        QTest::newRow("top") << QStringLiteral("设为首选打印模板");
        QTest::newRow("delete") << QStringLiteral("删除模板");
        QTest::newRow("edit") << QStringLiteral("编辑打印模板");
        QTest::newRow("connect") << QStringLiteral("连接打印机");
        QTest::newRow("print") << QStringLiteral("打印");
    }
    void menuEntries() {
        QFETCH(QString, entry);
        BillTab t(false);
        PrinterBench bench;
        QVERIFY(bench.listen());
        storePrinter(QStringLiteral("receiptPrinter"), receiptPrinter());
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
        // the sale's templates of the firm, as many as the demo store holds
        QTRY_VERIFY(page->tabs().size() >= 3 && DioUtils::pendingCalls() == 0);
        const qsizetype tabCount = page->tabs().size();
        // The third template, so that preferring it moves it.
        drive::press(page->tabs().at(2));
        const qint64 chosen = page->templateList.at(2).id.value_or(0);
        QTRY_VERIFY(page->template_ && page->template_->id.value_or(0) == chosen && page->sheets().size() == 1);
        QVERIFY(printButtonReading(page, QStringLiteral("立即\n打印")));
        const int lists = listRequests(t);

        longPress(page->previewPad());
        QWidget *button = menuEntry(entry);
        QVERIFY(button);
        const TemplateListData &tab = page->templateList.at(2);
        QCOMPARE(onTop<SuperRichText>(QStringLiteral("menuHead"))->text(),
                 QStringLiteral("你选择了：%1mm%2模板").arg(tab.pageWidth.value_or(0)).arg(tab.name.value_or(QString())));
        for (const char *other : {"删除模板", "设为首选打印模板", "编辑打印模板", "连接打印机", "分享", "打印"})
            QVERIFY2(onTop(QStringLiteral("menuEntry:") + QString::fromUtf8(other)), other);
        drive::press(button);

        if (entry == QStringLiteral("设为首选打印模板")) {
            QTRY_VERIFY(!requestsTo(t.sb, QStringLiteral("other/template/prt/top")).isEmpty());
            QTRY_VERIFY(listRequests(t) > lists);
            QTRY_COMPARE(page->templateList.first().id.value_or(0), chosen);
        } else if (entry == QStringLiteral("删除模板")) {
            QTRY_COMPARE(bench.ui.questions, QStringList{QStringLiteral("此模板中所有设置的数据都将删除，确认吗？")});
            QTRY_COMPARE(page->tabs().size(), tabCount - 1);
            for (const TemplateListData &left : page->templateList)
                QVERIFY(left.id.value_or(0) != chosen);
            QTRY_VERIFY(!topRoute() || !onTop(QStringLiteral("templateMenu")));
        } else if (entry == QStringLiteral("编辑打印模板")) {
            PrintEditTemplatePage *editor = waitForPage<PrintEditTemplatePage>(*t.app);
            QVERIFY(editor);
            QCOMPARE(PrintModel::instance().printTemplate.data.id.value_or(0), chosen);
            // Left unsaved: nothing is loaded again.
            drive::press(editor->closeButton());
            QTRY_COMPARE(t.app->page<PrintBillPage>(), page);
            QTest::qWait(50);
            QTRY_COMPARE(listRequests(t), lists);
        } else if (entry == QStringLiteral("连接打印机")) {
            QVERIFY(waitForPage<PrintScanPage>(*t.app));
        } else {
            QTRY_COMPARE(bench.fake.received.value(*receiptPrinter().address).size(), 1);
        }
    }

    // With one template deleting only toasts and the sheet closes.
    void deleteTheLastTemplate() {
        BillTab t(false);
        PrinterBench bench;
        Json &store = SandboxWorld::of(t.sb.server()).printTemplates;
        QVERIFY(store.is_null()); // loaded on the first request
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
        Json kept = Json::array();
        for (const Json &one : store)
            if (one.value("id", 0) == page->templateList.first().id.value_or(0))
                kept.push_back(one);
        store = kept;
        // A saved edit of the template loads the list again: one template left.
        drive::press(page->previewPad());
        PrintEditTemplatePage *editor = waitForPage<PrintEditTemplatePage>(*t.app);
        QVERIFY(editor);
        QTRY_VERIFY(editor->fieldLoads() > 0);
        drive::press(editor->saveButton());
        QTRY_COMPARE(page->tabs().size(), 1);
        QTRY_COMPARE(page->sheets().size(), 1);

        longPress(page->previewPad());
        QWidget *remove = menuEntry(QStringLiteral("删除模板"));
        QVERIFY(remove);
        drive::press(remove);
        QTRY_VERIFY(bench.toasts.texts().contains(QStringLiteral("不能删除全部打印模板")));
        QTRY_VERIFY(!onTop(QStringLiteral("templateMenu")));
        QVERIFY(bench.ui.questions.isEmpty());
        QCOMPARE(sentTo(t, QStringLiteral("DELETE"), QStringLiteral("other/template/prt/list")), 0);
    }

    // "+\n增加": the editor over a new empty 80 mm template; closed, the list
    // loads again and the tab's template is current once more.
    void addTemplate() {
        BillTab t(false);
        PrinterBench bench;
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
        const qint64 shown = page->template_->id.value_or(0);
        const int lists = listRequests(t);
        QVERIFY(page->addButton());
        QCOMPARE(drive::shows(page->addButton(), QStringLiteral("+\n增加")), true);
        drive::press(page->addButton());
        PrintEditTemplatePage *editor = waitForPage<PrintEditTemplatePage>(*t.app);
        QVERIFY(editor);
        const PrtTemplateData &blank = PrintModel::instance().printTemplate.data;
        QVERIFY(!blank.id);
        QCOMPARE(blank.pageWidth.value_or(0), 80);
        QCOMPARE(blank.pageDiv.value_or(0), 1);
        QCOMPARE(blank.billTypeId, QString());
        QVERIFY(PrintModel::instance().printTemplate.rows.isEmpty());
        drive::press(editor->closeButton());
        QTRY_VERIFY(listRequests(t) > lists);
        QTRY_COMPARE(PrintModel::instance().printTemplate.data.id.value_or(0), shown);
        QTRY_COMPARE(page->sheets().size(), 1);
    }

    // A tap on the preview edits the current template; saved (code 0), the list loads again.
    void tapEdits() {
        BillTab t(false);
        PrinterBench bench;
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
        const int lists = listRequests(t);
        drive::press(page->previewPad());
        PrintEditTemplatePage *editor = waitForPage<PrintEditTemplatePage>(*t.app);
        QVERIFY(editor);
        QTRY_VERIFY(editor->fieldLoads() > 0);
        drive::press(editor->saveButton());
        QTRY_COMPARE(sentTo(t, QStringLiteral("PUT"), QStringLiteral("other/template/prt/list")), 1);
        QTRY_VERIFY(listRequests(t) > lists);
        QTRY_COMPARE(t.app->page<PrintBillPage>(), page);
    }

    // Sharing: one bill straight away; of a batch, the bill chosen in the list,
    // or the first when the list is closed without a choice. The picture is
    // the bill's sheet at ratio 4, named by a UUID, titled by the bill type.
    void share_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("choice"); // 0: closed without a choice
        QTest::addColumn<int>("shared"); // which bill, from 1
        QTest::newRow("one bill") << 1 << 0 << 1;
        QTest::newRow("batch, the second") << 7 << 2 << 2;
        QTest::newRow("batch, closed") << 7 << 0 << 1;
    }
    void share() {
        QFETCH(int, count);
        QFETCH(int, choice);
        QFETCH(int, shared);
        std::unique_ptr<BillTab> t = std::make_unique<BillTab>(count > 1);
        PrinterBench bench;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bill.png"));
        bench.ui.savePath = path;
        PrintBillPage *page = count > 1 ? openBatch(*t, count) : openSale(*t);
        QVERIFY(page);
        QTRY_COMPARE(page->sheets().size(), qMin(count, 5));
        QTRY_VERIFY(!ModalRoute::of(page)->isFading());
        drive::press(page->shareButton());
        if (count > 1) {
            SuperRichText *title = nullptr;
            QTRY_VERIFY((title = onTop<SuperRichText>(QStringLiteral("shareSheetTitle"))));
            QCOMPARE(title->text(), QStringLiteral("批量打印，分享哪张单据的图片?"));
            QTRY_VERIFY(onTop(QStringLiteral("shareEntry:5")));
            QTRY_VERIFY(!topRoute()->isFading());
            if (choice > 0)
                drive::press(onTop(QStringLiteral("shareEntry:%1").arg(choice)));
            else
                pressBarrier();
        }
        QTRY_VERIFY(QFile::exists(path));
        QVERIFY(bench.toasts.texts().contains(QStringLiteral("正在构建图片......")));
        static const QRegularExpression uuidName(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png$"));
        QVERIFY2(uuidName.match(bench.ui.suggested.last()).hasMatch(), qPrintable(bench.ui.suggested.last()));
        QCOMPARE(bench.ui.saveAsked.last().title, Firm::billConfigList.value(4).typeName.value_or(QString()));
        QVERIFY(!bench.ui.saveAsked.last().title.isEmpty());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QWidget *sheet = page->captureKeys.at(shared - 1);
        QVERIFY(sheet);
        QCOMPARE(QImage::fromData(saved.readAll()).size(), sheet->size() * 4);
        saved.seek(0);
        QCOMPARE(saved.readAll(), captureImageBytes(sheet, 4));
    }

    // Two fingers apart zoom the bills and the ruler, within 0.8 to 2.5; a
    // one-finger tap still edits.
    void pinchZooms() {
        BillTab t(false);
        PrinterBench bench;
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
        QWidget *sheet = page->sheets().first();
        const QSize before = sheet->size();
        QWidget *ruler = page->ruler();
        QVERIFY(ruler);
        QVERIFY(drive::shows(ruler, QStringLiteral("mm")));
        QWidget *pad = page->previewPad();
        pinch(pad, 100, 150);
        QTRY_VERIFY(std::abs(page->zoom - 1.5) < 0.05);
        QCOMPARE(page->sheets().first()->width(), int(before.width() * page->zoom));
        pinch(pad, 50, 250);
        QCOMPARE(page->zoom, PrintBillPage::kMaxZoom);
        QTest::qWait(30);
        QVERIFY(t.app->app->grab().save(gallery::dir(QStringLiteral("blueprint")) + QStringLiteral("/bill_zoomed.png")));
        pinch(pad, 250, 20);
        QCOMPARE(page->zoom, PrintBillPage::kMinZoom);
        QCOMPARE(page->sheets().first()->size(), (QSizeF(before) * PrintBillPage::kMinZoom).toSize());
        // No editor opened by the pinches; a tap opens it.
        QVERIFY(!t.app->page<PrintEditTemplatePage>());
        touchTap(pad);
        QVERIFY(waitForPage<PrintEditTemplatePage>(*t.app));
    }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        BillTab t(false);
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PrinterBench bench;
        PrintBillPage *page = openSale(t);
        QVERIFY(page);
        longPress(page->previewPad());
        QVERIFY(menuEntry(QStringLiteral("打印")));
        QTest::qWait(50);
        const QImage shot = t.app->app->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        QVERIFY(shot.save(gallery::dir(QStringLiteral("blueprint")) + QStringLiteral("/bill_menu_%1.png").arg(dark ? "dark" : "light")));
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }

    void shareSheetShots_data() { gallery::addLooks(); }
    void shareSheetShots() {
        QFETCH(bool, dark);
        BillTab t;
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PrinterBench bench;
        PrintBillPage *page = openBatch(t, 3);
        QVERIFY(page);
        QTRY_COMPARE(page->sheets().size(), 3);
        QTRY_VERIFY(!ModalRoute::of(page)->isFading());
        drive::press(page->shareButton());
        QTRY_VERIFY(onTop(QStringLiteral("shareEntry:3")));
        QTRY_VERIFY(!topRoute()->isFading());
        QTest::qWait(50);
        const QImage shot = t.app->app->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        QVERIFY(shot.save(gallery::dir(QStringLiteral("blueprint")) + QStringLiteral("/bill_share_%1.png").arg(dark ? "dark" : "light")));
        pressBarrier();
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }
};

} // namespace blueprint_test

using namespace blueprint_test;
KELVO_TEST_CLASS(TestBillReceiptLines);
KELVO_TEST_CLASS(TestPrintBillPage);
KELVO_TEST_CLASS(TestBillTemplateMenu);
#include "tst_print_bill.moc"
