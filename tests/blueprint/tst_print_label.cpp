/*
 * Tests how filled goods labels become printer lines and bytes, and how the phone page previews,
 * edits and prints them. The line tests call the conversion directly on hand-built labels. Most
 * page tests build the tee's labels, open the page through the router, wait for the cards to be
 * drawn, then press real widgets and check the page, the sandbox's requests or the bytes the fake
 * printer received. Routes, template loading and the printer connection finish asynchronously, so
 * the helpers poll until a page is ready before a test acts on it.
 */
#include "blueprint_fixture.h"
#include "phone/phone_bills_fixture.h"
#include "pages/base/goods/goods_info_page.h"
#include "print/label_select_goods_page.h"
#include "print/label_select_template_page.h"
#include "print/label_template_page.h"
#include "print/print_label_page.h"
#include "widgets/editor/number_editor.h"
#include "widgets/list/tap_box.h"
#include "util/env.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/shell/theme_provider.h"

namespace blueprint_test {
namespace {

using namespace phonebills;
constexpr int kTee = 2051; // 男士纯棉圆领T恤: 18 colour × size labels

// Positions are whole units that the expected lines multiply by 8, so x = 2 becomes 16. Width and
// height are pixels that the scale passed to labelLines brings down. With no value given the
// element stays empty, which the line tests use to see what each type does then.
LabelTemplateDataFields labelElement(const QString &type, qint64 x, qint64 y, double width, double height,
                                     const QString &value = QString()) {
    LabelTemplateDataFields e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    e.value = value;
    return e;
}

// Returns as soon as the route is pushed, while the page may still be fading in and its template
// loading. Callers must wait for the cards or the button before they press anything.
PrintLabelPage *openLabels(QList<LabelGoodsPtr> labels) {
    auto *page = new PrintLabelPage(std::move(labels));
    (void)Routes::inst().to(page);
    return page;
}

// Gives nullptr when the button does not reach the wanted text in time, so callers verify the
// result before pressing. For the print-now text it also needs a connected device, so a test must
// start the bench and store the printer first.
QWidget *labelPrintButton(PrintLabelPage *page, const QString &text) {
    QWidget *button = page->printButton();
    // Pressed once the page's route has faded in and takes presses.
    return QTest::qWaitFor([&] {
        // Looked up again on each poll, because the page may not have its route yet on the first
        // one.
        ModalRoute *route = ModalRoute::of(page);
        // The printer is taken as the device only when its connect has returned.
        const bool settled = text != QStringLiteral("立即\n打印") || BluePrint::inst().device;
        return button->accessibleName() == text && route && !route->isFading() && settled;
    }, kelvo::test::kPatienceMs) ? button : nullptr;
}

// The tee's 18 labels on the page once its cards show and it takes presses.
PrintLabelPage *openTee(BillTab &t) {
    // The labels are built to the end before the page exists, so the later wait covers only the
    // template, the cards and the fade.
    PrintLabelPage *page = openLabels(QCoro::waitFor(PrintLabelModel::buildGoodsLabel(kTee)));
    if (!QTest::qWaitFor([&] { return page->cards().size() == 18 && ModalRoute::of(page) && !ModalRoute::of(page)->isFading(); }, kelvo::test::kPatienceMs))
        return nullptr;
    Q_UNUSED(t);
    return page;
}

// Waits until the uppermost route is open, has finished fading and holds a visible T among its
// descendants. The fade matters because a press during it could be lost.
template <class T>
T *topPage() {
    T *found = nullptr;
    QTest::qWaitFor([&] {
        ModalRoute *r = ModalRoute::top();
        return r && !r->isClosed() && !r->isFading() && (found = r->findChild<T *>()) && found->isVisible();
    }, kelvo::test::kPatienceMs);
    return found;
}

// Counts the template list requests the sandbox has seen so far. A test compares the count before
// and after an action to tell whether the page loaded its templates again.
int labelListRequests(BillTab &t) { return int(requestsTo(t.sb, QStringLiteral("other/template/label/list")).size()); }

} // namespace

// The label lines of filled labels.
class TestLabelLines : public QObject {
    Q_OBJECT
private slots:
    void elements() {
        auto label = std::make_shared<LabelGoods>();
        label->qty = 3;
        label->barcode = QStringLiteral("6901234567892");
        // One element for each case: a text, a barcode without its own value that falls back to
        // the label's barcode, a QR code too wide for the limit, one within it, one with no value,
        // and an image with nothing supplied for its name. The last two give no line.
        label->fields = {labelElement(QStringLiteral("field"), 2, 3, 1.0, 1.0, QStringLiteral("品名：T恤")),
                         labelElement(QStringLiteral("barcode"), 4, 16, 1.0, 8.1),
                         labelElement(QStringLiteral("qrcode"), 30, 2, 72, 0, QStringLiteral("q")),
                         labelElement(QStringLiteral("qrcode"), 30, 2, 18, 0, QStringLiteral("q")),
                         labelElement(QStringLiteral("qrcode"), 30, 2, 18, 0),
                         labelElement(QStringLiteral("image"), 31, 2, 7, 3, QStringLiteral("lost.png"))};
        auto bare = std::make_shared<LabelGoods>();
        // With no barcode on the label and none on the element, the barcode line is left out. The
        // zero quantity still ends the label with a copy line of size 0.
        bare->qty = 0;
        bare->fields = {labelElement(QStringLiteral("barcode"), 4, 16, 1.0, 8.0)};
        QList<LabelGoodsPtr> labels{label, bare};
        LabelTemplateData t;
        t.width = 40;
        t.height = 30;
        t.gap = 3;
        const QList<PrinterLine> lines = PrintLabelPage::labelLines(labels, t, 3.9, {});
        QCOMPARE(lines.size(), 6); // text, barcode, two QR codes, copy; the bare label's copy
        // Millimetres become dots at 8 a millimetre: 2 gives 16 and 3 gives 24.
        QCOMPARE(lines[0].x, 16);
        QCOMPARE(lines[0].y, 24);
        QCOMPARE(lines[1].height, 41);
        // The QR width ends up as a cell size: 72 / 3.9 is about 18.5 and is held to 10, while 18
        // / 3.9 is about 4.6 and becomes 5.
        QCOMPARE(lines[2].width, 10);
        QCOMPARE(lines[3].width, 5);
        QCOMPARE(*lines[4].type, QStringLiteral("copy"));
        QCOMPARE(lines[4].size, 3);
        QCOMPARE(lines[5].size, 0);
        const QByteArray bytes = PrinterDriver::labelBytes({{"width", 40}, {"height", 30}, {"gap", 3}}, lines);
        // The first label's commands follow the size and gap header directly. Its barcode at 4, 16
        // lands on dots 32, 128 and its QR codes at 30, 2 on 240, 16.
        QVERIFY(bytes.startsWith("SIZE 40 mm,30 mm\r\nGAP 3 mm,0 mm\r\nCLS\r\nTEXT 16,24,"));
        QVERIFY(bytes.contains("BARCODE 32,128,\"128\",41,1,0,2,2,\"6901234567892\"\r\n"));
        QVERIFY(bytes.contains("QRCODE 240,16,L,10,A,0,\"q\"\r\nQRCODE 240,16,L,5,A,0,\"q\"\r\nPRINT 3\r\nCLS\r\n"));
        // The copy line of size 0 must not reach the printer as a print command.
        QVERIFY(!bytes.contains("PRINT 0"));
    }

    // A text across the label is centred on the label width and keeps its x.
    void centredText() {
        auto label = std::make_shared<LabelGoods>();
        label->qty = 1;
        LabelTemplateDataFields e = labelElement(QStringLiteral("text"), 5, 1, 1.0, 1.0, QStringLiteral("居中"));
        e.spaceBetween = 1;
        e.align = 1;
        e.labelWidth = 60; // pixels at 3 px a millimetre: 20 mm
        label->fields = {e};
        QList<LabelGoodsPtr> labels{label};
        LabelTemplateData t;
        t.width = 40;
        const QList<PrinterLine> lines = PrintLabelPage::labelLines(labels, t, 3, {});
        // The text is 60 / 3 = 20 mm wide on a 40 mm label, so it starts at (40 - 20) / 2 = 10 mm,
        // which is 80 dots. The element's own x of 5 plays no part.
        QCOMPARE(lines[0].x, 80);
        // The centred 10 is written back into the label's field, so labelLines changes the labels
        // it is given.
        QCOMPARE(labels[0]->fields[0].x, 10);
    }
};

// The phone label page over the sandbox and the fake label printer.
class TestPrintLabelPage : public QObject {
    Q_OBJECT
private slots:
    void labelsPrinted() {
        BillTab t(false);
        PrinterBench bench;
        QVERIFY(bench.listen());
        // Stored before the page opens, so that the page finds a printer to connect to;
        // labelPrintButton later waits for that connection.
        storePrinter(QStringLiteral("LabelPrinter"), labelPrinter());
        const QList<LabelGoodsPtr> labels = QCoro::waitFor(PrintLabelModel::buildGoodsLabel(kTee));
        QCOMPARE(labels.size(), 18);
        PrintLabelPage *page = openLabels(labels);
        QTRY_COMPARE(page->cards().size(), 18);
        QCOMPARE(page->countText(), QStringLiteral("共 1 款货品 18 张标签"));
        QWidget *print = labelPrintButton(page, QStringLiteral("立即\n打印"));
        QVERIFY(print);
        drive::press(print);
        const QString address = *labelPrinter().address;
        // The fake keeps what it received by printer address. All 18 labels must arrive there as a
        // single entry.
        QTRY_COMPARE(bench.fake.received.value(address).size(), 1);
        const QByteArray bytes = bench.fake.received.value(address).first();
        const LabelTemplateData &tpl = page->template_;
        QVERIFY(bytes.startsWith(QStringLiteral("SIZE %1 mm,%2 mm\r\nGAP %3 mm,0 mm\r\nCLS\r\n")
                                     .arg(tpl.width).arg(tpl.height).arg(tpl.gap).toLatin1()));
        // One clear stands in the header and 17 more between the labels, so there is none after
        // the last print.
        QCOMPARE(bytes.count("CLS\r\n"), 18);
        QCOMPARE(bytes.count("PRINT 1\r\n"), 18);
        QVERIFY(bench.ui.questions.isEmpty());
    }

    // 101 copies ask first; "no" prints nothing.
    void manyCopiesAsk() {
        BillTab t(false);
        PrinterBench bench;
        QVERIFY(bench.listen());
        bench.ui.answer = false;
        storePrinter(QStringLiteral("LabelPrinter"), labelPrinter());
        QList<LabelGoodsPtr> labels = QCoro::waitFor(PrintLabelModel::buildGoodsLabel(kTee));
        // Each of the 18 labels starts with one copy. Adding 83 to the first makes it 84, and with
        // the other 17 that is 101 copies, each drawn as its own card.
        labels[0]->qty += 101 - 18;
        PrintLabelPage *page = openLabels(labels);
        QTRY_COMPARE(page->cards().size(), 101);
        QWidget *print = labelPrintButton(page, QStringLiteral("立即\n打印"));
        QVERIFY(print);
        drive::press(print);
        QTRY_COMPARE(bench.ui.questions, QStringList{QStringLiteral("标签较多...\n确认一次性打印101.0张标签？")});
        // Nothing has been received at the start either, so the check below would pass at once.
        // The pause gives a wrongly sent job time to show up.
        QTest::qWait(20);
        QTRY_VERIFY(bench.fake.received.isEmpty());
    }

    // No template: no cards, and printing sends nothing but the toast.
    void noTemplate() {
        PrinterBench bench;
        // The page is never routed, so the test itself runs the preview step and waits for the
        // print coroutine to finish before it reads the toasts.
        PrintLabelPage page({std::make_shared<LabelGoods>()});
        page.buildPreviewData();
        QVERIFY(page.cards().isEmpty());
        QCoro::waitFor(page.printLabel());
        QCOMPARE(bench.toasts.texts(), QStringList{QStringLiteral("标签模板加载失败！，请在上部更多模板选择其他模板")});
        QVERIFY(bench.fake.received.isEmpty());
    }

    // "更多模板": the picker's tile becomes the template, is stored, and the
    // cards are drawn at its size.
    void moreTemplates() {
        BillTab t(false);
        PrinterBench bench;
        // Read before the page opens, because choosing a template overwrites this setting and the
        // end of the test puts it back.
        const std::optional<qint64> stored = SpUtil::getInt(QStringLiteral("LabelTemplateId"));
        PrintLabelPage *page = openTee(t);
        QVERIFY(page);
        const qint64 before = page->template_.id.value_or(0);
        drive::press(page->findChild<QWidget *>(QStringLiteral("moreTemplates")));
        LabelSelectTemplateWidget *picker = topPage<LabelSelectTemplateWidget>();
        QVERIFY(picker);
        QTRY_VERIFY(picker->tiles().size() > 1);
        // Finds the first template that differs from the current one, since picking the same one
        // would prove nothing. The check for more than one tile comes first so that there is
        // another to find.
        int other = 0;
        while (picker->templates().at(other).id.value_or(0) == before)
            ++other;
        // A copy, taken before the press, because the picker may be gone by the time the values
        // are compared.
        const LabelTemplateData chosen = picker->templates().at(other);
        drive::press(picker->tiles().at(other));
        QTRY_COMPARE(page->template_.id, chosen.id);
        QCOMPARE(SpUtil::getInt(QStringLiteral("LabelTemplateId")), chosen.id);
        QTRY_COMPARE(page->cards().size(), 18);
        // The card is the template's width in millimetres times the page's scale, rounded up to a
        // whole pixel.
        QCOMPARE(page->cards().first()->findChild<QWidget *>(QStringLiteral("labelCard"))->width(),
                 int(std::ceil(chosen.width * page->scale)));
        QVERIFY(drive::shows(page, QStringLiteral("宽%1mm 高%2mm").arg(chosen.width).arg(chosen.height)));
        QVERIFY(drive::shows(page, chosen.name));
        // The later pages open with the template they had.
        if (stored)
            SpUtil::putInt(QStringLiteral("LabelTemplateId"), *stored);
        else
            SpUtil::remove(QStringLiteral("LabelTemplateId"));
    }

    // "修改...": saved copies redraw the cards and the count; closed unsaved,
    // nothing changes.
    void changeCopies_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("closed") << false;
    }
    void changeCopies() {
        QFETCH(bool, save);
        BillTab t(false);
        PrinterBench bench;
        PrintLabelPage *page = openTee(t);
        QVERIFY(page);
        drive::press(page->findChild<QWidget *>(QStringLiteral("changeCopies")));
        LabelSelectGoodsWidget *picker = topPage<LabelSelectGoodsWidget>();
        QVERIFY(picker);
        QTRY_VERIFY(!picker->labelEditors().isEmpty());
        // One more copy on each of the first two labels: saved, the total goes from 18 to 20 and
        // the first label from 1 to 2.
        drive::press(picker->labelEditors()[0]->plusButton());
        drive::press(picker->labelEditors()[1]->plusButton());
        if (save) {
            drive::press(picker->findChild<ExIconButton *>(QStringLiteral("labelGoodsSave")));
        } else {
            QTest::keyClick(picker->findChild<QWidget *>(QStringLiteral("labelGoodsList")), Qt::Key_Escape);
        }
        // The picker must have left the top before the page is checked, whichever way it was
        // closed.
        QTRY_VERIFY(!ModalRoute::top() || !ModalRoute::top()->findChild<LabelSelectGoodsWidget *>());
        const int copies = save ? 20 : 18;
        QTRY_COMPARE(page->cards().size(), copies);
        QCOMPARE(page->countText(), QStringLiteral("共 1 款货品 %1 张标签").arg(copies));
        // Checks the label data as well as the cards, so an edit that leaks through an unsaved
        // picker is noticed.
        QTRY_COMPARE(page->labelList[0]->qty, save ? 2 : 1);
    }

    // A tap on the preview opens the designer with the template; saved, the
    // template loads again; closed, it does not.
    void previewTap_data() {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("closed") << false;
    }
    void previewTap() {
        QFETCH(bool, save);
        BillTab t(false);
        PrinterBench bench;
        PrintLabelPage *page = openTee(t);
        QVERIFY(page);
        // Taken after the page has loaded its own template, so that only requests caused by the
        // designer count as new.
        const int loads = labelListRequests(t);
        QWidget *preview = page->findChild<QWidget *>(QStringLiteral("labelPreview"));
        QVERIFY(preview);
        QTRY_VERIFY(preview->height() > 20); // laid out around its cards
        // Pressed 20 pixels below the top edge, halfway across, which is why the preview had to be
        // taller than 20 first.
        drive::press(preview, QPoint(preview->width() / 2, 20));
        LabelTemplatePage *designer = topPage<LabelTemplatePage>();
        QVERIFY(designer);
        QCOMPARE(designer->templateData().id, page->template_.id);
        // The designer's label view must be showing before save or close is pressed.
        QTRY_VERIFY(designer->labelView() && designer->labelView()->isVisible());
        drive::press(save ? designer->saveButton() : designer->closeButton());
        QTRY_VERIFY(!ModalRoute::top() || !ModalRoute::top()->findChild<LabelTemplatePage *>());
        if (save) {
            QTRY_VERIFY(labelListRequests(t) > loads);
            QTRY_COMPARE(page->cards().size(), 18);
        } else {
            // An unwanted reload would come a little later, so the count is compared only after a
            // pause.
            QTest::qWait(50);
            QCOMPARE(labelListRequests(t), loads);
        }
    }

    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        BillTab t(false);
        // Set before the page is built, so it is drawn in the wanted look from the start. The
        // light theme is put back at the end because the provider is shared with other tests.
        ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
        PrinterBench bench;
        QVERIFY(bench.listen());
        storePrinter(QStringLiteral("LabelPrinter"), labelPrinter());
        PrintLabelPage *page = openLabels(QCoro::waitFor(PrintLabelModel::buildGoodsLabel(kTee)));
        QTRY_COMPARE(page->cards().size(), 18);
        // Used here only for its waiting: the picture is taken with the fade over and the printer
        // connected, so the button shows its final text.
        QVERIFY(labelPrintButton(page, QStringLiteral("立即\n打印")));
        QTest::qWait(50);
        const QImage shot = t.app->app->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        QVERIFY(shot.save(gallery::dir(QStringLiteral("blueprint")) + QStringLiteral("/label_page_%1.png").arg(dark ? "dark" : "light")));
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }

    // On the phone the goods card's "打印标签" opens this page with the goods' labels.
    void goodsCardOpensIt() {
        BillTab t(false);
        PrinterBench bench;
        QVERIFY(!ENV::isDesktopApp);
        // Held until the end and not waited for, so the test can go on to work the card it opens.
        auto opening = GoodsInfoPage::open({.id = kTee});
        GoodsInfoPage *card = nullptr;
        QTRY_VERIFY((card = t.app->page<GoodsInfoPage>()) && card->loaded());
        // The card must have no work outstanding before its print button is pressed.
        QTRY_COMPARE(card->pending(), 0);
        QTest::qWait(20);
        QWidget *button = card->findChild<QWidget *>(QStringLiteral("printButton"));
        QVERIFY(button);
        drive::press(button);
        PrintLabelPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = t.app->page<PrintLabelPage>()) && page->cards().size() == 18, kelvo::test::kPatienceMs);
        QCOMPARE(page->countText(), QStringLiteral("共 1 款货品 18 张标签"));
        // The label page takes the place of the goods card, which must no longer be found once the
        // labels are up.
        QVERIFY(!t.app->page<GoodsInfoPage>());
        Q_UNUSED(opening);
    }
};

} // namespace blueprint_test

using namespace blueprint_test;
// The classes carry Q_OBJECT inside a .cpp file, so the generated moc source is included after
// them, at the end, where their definitions are complete.
KELVO_TEST_CLASS(TestLabelLines);
KELVO_TEST_CLASS(TestPrintLabelPage);
#include "tst_print_label.moc"
