#include "print/desktop/print_document.h"
#include "print/desktop/printing_service.h"
#include "print/preview/pdf_preview_custom.h"
#include "print_fixture.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "widgets/button/ex_icon_button.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <cmath>

using namespace printtest;

namespace {

// A document of `count` pages of a format, each with its number written big.
QByteArray pdfOf(int count, PageFormat f = PAGE_TYPES[4].getFormat()) {
    PrintDocument d;
    for (int i = 0; i < count; ++i)
        d.pages.append(pageLayoutOf(f));
    d.paintPage = [](QPainter &p, int i) {
        p.setPen(Qt::black);
        p.drawRect(QRectF(0, 0, 200, 100));
        p.drawText(QRectF(0, 0, 200, 100), Qt::AlignCenter, QString::number(i + 1));
    };
    return d.toPdf();
}

struct Shown {
    explicit Shown(PdfPreviewArgs args, QSize size = QSize(900, 700)) : win(std::make_unique<gallery::Screen>()) {
        win->resize(size);
        preview = new PdfPreviewCustom(std::move(args), win.get());
        preview->setGeometry(win->rect());
        win->show();
        (void)QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs);
    }
    std::unique_ptr<gallery::Screen> win;
    PdfPreviewCustom *preview;
};

} // namespace

class TestPdfPreview : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { resetEngine(); }
    void cleanup() { resetEngine(); }

    // Calls in quick succession give one raster, 300 ms after the last.
    void debounced() {
        UiRecorder dialogs;
        Shown s({.scale = 0.6, .pageFormat = PAGE_TYPES[4].getFormat(), .pdfBytes = pdfOf(2)});
        QTRY_COMPARE(s.preview->rasterCount(), 1); // the one it starts with
        s.preview->raster();
        QTest::qWait(100);
        s.preview->raster();
        QTest::qWait(100);
        s.preview->raster();
        QTest::qWait(200);
        QTRY_COMPARE(s.preview->rasterCount(), 1);
        QTRY_COMPARE(s.preview->rasterCount(), 2);
        QTest::qWait(350);
        QTRY_COMPARE(s.preview->rasterCount(), 2);
        QCOMPARE(s.preview->pages().size(), 2);
        QVERIFY(dialogs.loading.contains(QStringLiteral("正在渲染打印数据...")));
    }

    void dpi() {
        QCOMPARE(std::round(PdfPreviewCustom::dpiFor(1216, 1.25, 595.28) * 10) / 10, 181.4);
        QCOMPARE(PdfPreviewCustom::dpiFor(1216, 1, 0), 72.0);
    }

    // Zooming out stops below 0.3, in above 1.3; a double tap on a page
    // goes to 1.5 and back to 0.3.
    void zoom_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("in");
        QTest::addColumn<double>("once");
        QTest::newRow("out from 0.3") << 0.3 << false << 0.25;
        QTest::newRow("in from 1.3") << 1.3 << true << 1.56;
    }
    void zoom() {
        QFETCH(double, start);
        QFETCH(bool, in);
        QFETCH(double, once);
        UiRecorder dialogs;
        Shown s({.scale = start, .pageFormat = PAGE_TYPES[4].getFormat(), .pdfBytes = pdfOf(1)});
        ExIconButton *b = in ? s.preview->zoomInButton() : s.preview->zoomOutButton();
        drive::press(b);
        QCOMPARE(std::round(s.preview->zoom() * 100) / 100, once);
        drive::press(b);
        QCOMPARE(std::round(s.preview->zoom() * 100) / 100, once);
    }
    void doubleTap() {
        UiRecorder dialogs;
        Shown s({.scale = 0.6, .pageFormat = PAGE_TYPES[4].getFormat(), .pdfBytes = pdfOf(1)});
        QTRY_COMPARE(s.preview->pages().size(), 1);
        PdfPreviewPage *page = s.preview->pages().first();
        const QPoint at = page->rect().center();
        drive::click(page, Qt::LeftButton, {}, at);
        drive::click(page, Qt::LeftButton, {}, at);
        QCOMPARE(s.preview->zoom(), 1.5);
        QTest::qWait(350); // not a double tap with the last one
        page = s.preview->pages().first();
        drive::click(page, Qt::LeftButton, {}, page->rect().center());
        drive::click(page, Qt::LeftButton, {}, page->rect().center());
        QCOMPARE(s.preview->zoom(), 0.3);
        // The column is the area's height × zoom, never wider than the area.
        QCOMPARE(s.preview->column()->width(), int(700 * 0.3));
    }

    // A shorter document leaves as many pictures as it has pages; one that
    // cannot be read shows the error instead of the pages.
    void newDocuments() {
        UiRecorder dialogs;
        PdfPreviewArgs args{.scale = 0.6, .pageFormat = PAGE_TYPES[4].getFormat(), .pdfBytes = pdfOf(3)};
        Shown s(args);
        QTRY_COMPARE(s.preview->pages().size(), 3);
        args.pdfBytes = pdfOf(1);
        s.preview->setArgs(args);
        s.preview->raster();
        QTRY_COMPARE(s.preview->pages().size(), 1);
        QVERIFY(s.preview->errorText().isEmpty());
        args.pdfBytes = "not a pdf";
        s.preview->setArgs(args);
        s.preview->raster();
        QTRY_VERIFY(!s.preview->errorText().isEmpty());
        QVERIFY(drive::shows(s.preview, s.preview->errorText()));
        QVERIFY(!s.preview->scrollArea()->isVisibleTo(s.win.get()));
    }

    // A long roll is drawn in tiles as high as the screen, those in sight
    // and the next; scrolling draws the ones it reaches.
    void longRollInTiles() {
        UiRecorder dialogs;
        PageFormat roll = PAGE_TYPES[1].getFormat();
        roll.height = 16000;
        Shown s({.scale = 1.2, .pageFormat = roll, .pdfBytes = pdfOf(1, roll)});
        QTRY_COMPARE(s.preview->pages().size(), 1);
        QTest::qWait(50);
        (void)s.win->grab();
        PdfPreviewPage *page = s.preview->pages().first();
        QVERIFY(page->height() > 10 * s.win->height());
        QVERIFY2(page->tilesMade() >= 1 && page->tilesMade() <= 3, qPrintable(QString::number(page->tilesMade())));
        QScrollBar *bar = s.preview->scrollArea()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTest::qWait(50);
        (void)s.win->grab();
        QVERIFY(page->tilesMade() <= 6);
    }

    // What the preview looks like over a page, in both looks.
    void gallery_data() { gallery::addLooks(); }
    void gallery() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        UiRecorder dialogs;
        Shown s({.scale = 0.9, .pageFormat = PAGE_TYPES[4].getFormat(), .pdfBytes = pdfOf(2), .pagePadding = Insets{15, 5, 15, 5}});
        QTRY_COMPARE(s.preview->pages().size(), 2);
        QTest::qWait(50);
        const QImage img = s.win->grab().toImage();
        QVERIFY(gallery::notBlank(img));
        QVERIFY(img.save(gallery::dir(QStringLiteral("print")) + QStringLiteral("/pdf_preview_%1.png").arg(dark ? "dark" : "light")));
        gallery::useLook(false);
    }
};

KELVO_TEST_CLASS(TestPdfPreview);
#include "tst_pdf_preview.moc"
