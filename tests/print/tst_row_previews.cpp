/*
 * Checks the drawn side of template lines through pixels, cell rectangles and widget state. line
 * builds a row directly, without the text layout; painted draws it on a white image, and inked and
 * inkBox tell where dark pixels landed, to be held against the rectangles from
 * PrintRowWidget::cellRects. The later tests build real widgets for selection and for image rows.
 * The expected numbers rest on a normal line height of 12 pixels and on the preview width set in
 * init.
 */
#include "print/print_widgets.h"
#include "print_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/media/load_image.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace printtest;

namespace {

// A laid-out line of cells with these texts (and double widths, heights).
PrintRowPtr line(const QString &type, const QStringList &texts, QList<qint64> widths = {}, QList<qint64> heights = {}) {
    // The cells share the field objects of the template row, which is what lets the selection test
    // compare pointers. widths and heights may be shorter than texts; the entries they lack count
    // as 0.
    auto r = std::make_shared<PrintRow>();
    QList<F> fields;
    for (int i = 0; i < texts.size(); ++i)
        fields << F{.value = texts[i], .width = widths.value(i, 0)};
    r->templateRow = row(type, fields);
    for (int i = 0; i < texts.size(); ++i) {
        r->templateRow->fields[i]->height = heights.value(i, 0);
        r->cells << PrintCell(texts[i], r->templateRow->fields[i]);
    }
    return r;
}

QImage painted(const PrintRow &r, int width) {
    // A row without cells has height 0, and QPainter cannot draw on an image without pixels, so at
    // least one pixel row is made.
    QImage img(width, int(std::max(1.0, PrintRowWidget::lineHeight(r))), QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    PrintRowWidget::paintLine(p, r, width);
    return img;
}

// A grey below 200 of 255 counts as ink, which leaves the faintest edge smoothing out. The point
// must lie inside the image.
bool inked(const QImage &img, int x, int y) { return qGray(img.pixel(x, y)) < 200; }

// The columns and rows that carry ink inside a rectangle.
QRect inkBox(const QImage &img, QRect within = {}) {
    if (within.isNull())
        within = img.rect();
    // Uniting a null rectangle with a pixel gives that pixel, so the box grows from nothing and
    // stays null where there is no ink. The right and bottom of a QRect are the last pixels inside
    // it, hence the <= in the loops.
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (inked(img, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

QStringList pieceKinds(const QString &value) {
    QStringList out;
    for (const auto &p : PreviewCellText::pieces(value))
        out << (p.box ? "box:" : "text:") + p.text;
    return out;
}

} // namespace

// The painted previews of template lines.
class TestRowPreviews : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        PrintModel::instance().previewWidth = 226;
    }
    void cleanup() { resetEngine(); }

    // Box characters are split out as they stand; every other character,
    // "§" included, is text.
    void pieces_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("kinds");
        // Two equal rules give two pieces, one a character, while a run of text such as ab stays
        // in one piece.
        QTest::newRow("corners and rules") << "┏━━┓" << QStringList{"box:┏", "box:━", "box:━", "box:┓"};
        QTest::newRow("rules around text") << "┃ab┃" << QStringList{"box:┃", "text:ab", "box:┃"};
        QTest::newRow("section mark stays") << "a§b" << QStringList{"text:a§b"};
        // The double line ═ is not split out like the heavy rules above; it stays in one text run
        // with the dashes.
        QTest::newRow("other lines are text") << "--═" << QStringList{"text:--═"};
    }
    void pieces() {
        QFETCH(QString, value);
        QFETCH(QStringList, kinds);
        QCOMPARE(pieceKinds(value), kinds);
    }

    // "┏━━┓" paints four joined boxes: one rule across, the corners going down only.
    void boxesJoin() {
        // Four boxes of 12 pixels make the 48 pixel cell that starts at x = 6. The corners have
        // their centres at 6 + 6 = 12 and 54 - 6 = 48, and the rule runs between those at half
        // height, y = 6.
        const PrintRowPtr r = line("table", {QStringLiteral("┏━━┓")});
        const QImage img = painted(*r, 60);
        QCOMPARE(PrintRowWidget::cellRects(*r, 60).first(), QRectF(6, 0, 48, 12));
        for (int x = 13; x <= 47; ++x)
            QVERIFY2(inked(img, x, 6), qPrintable(QString::number(x)));
        QVERIFY(!inked(img, 8, 6) && !inked(img, 52, 6)); // nothing beyond the corners
        QVERIFY(inked(img, 12, 10) && inked(img, 48, 10));
        // Above the rule there is no ink, at the corner or in the middle; below it just the legs
        // of the corners are drawn.
        QVERIFY(!inked(img, 12, 2) && !inked(img, 30, 2) && !inked(img, 30, 10));
    }

    // A double-width cell is drawn twice as wide about its centre and keeps its place in the line.
    void doubleWidth() {
        const PrintRowPtr plain = line("text", {QStringLiteral("ab"), QStringLiteral("HH")});
        const PrintRowPtr wide = line("text", {QStringLiteral("ab"), QStringLiteral("HH")}, {0, 1});
        // Equal rectangles show that doubling changes the painting alone and moves no cell.
        QCOMPARE(PrintRowWidget::cellRects(*plain, 100), PrintRowWidget::cellRects(*wide, 100));
        const QRectF cell = PrintRowWidget::cellRects(*wide, 100).at(1);
        const QRect a = inkBox(painted(*plain, 100), QRect(0, 0, 100, 12));
        const QRect b = inkBox(painted(*wide, 100), QRect(0, 0, 100, 12));
        QVERIFY(a.right() <= cell.right());
        QVERIFY2(b.right() > cell.right() + 3, qPrintable(QStringLiteral("%1 %2").arg(b.right()).arg(cell.right())));
        // HH is in the last cell, so a.right() is its right edge. Its left edge is searched inside
        // the cell to leave ab out. The plain text sits within 2 pixels of the cell's centre, the
        // point about which the wide one is stretched.
        const double centreA = (inkBox(painted(*plain, 100), cell.toRect()).left() + a.right()) / 2.0;
        QVERIFY(std::abs(centreA - cell.center().x()) <= 2);
    }

    // Line heights; a table row of double height draws every cell taller,
    // a text row only its tall cells.
    void heights() {
        QCOMPARE(PrintRowWidget::lineHeight(*line("text", {})), 0.0);
        QCOMPARE(PrintRowWidget::lineHeight(*line("text", {"x"})), 12.0);
        QCOMPARE(PrintRowWidget::lineHeight(*line("text", {"x", "y"}, {}, {0, 1})), 24.0);
        const PrintRowPtr table = line("table", {QStringLiteral("国"), QStringLiteral("国")});
        // This is the double height of the whole row, in contrast to the heights given to line,
        // which belong to single cells.
        table->rowHeight = 1;
        QCOMPARE(PrintRowWidget::lineHeight(*table), 24.0);
        const QImage t = painted(*table, 60);
        // A tall 国 has more than 14 pixels of ink in the 24 pixel line, a normal one at most 12.
        QVERIFY(inkBox(t, PrintRowWidget::cellRects(*table, 60)[0].toRect()).height() > 14);
        const PrintRowPtr text = line("text", {QStringLiteral("国"), QStringLiteral("国")}, {}, {0, 1});
        const QImage x = painted(*text, 60);
        const QList<QRectF> cells = PrintRowWidget::cellRects(*text, 60);
        QVERIFY(inkBox(x, cells[0].toRect()).height() <= 12);
        QVERIFY(inkBox(x, cells[1].toRect()).height() > 14);
    }

    // Selectable: a press selects the cell's column, the model tells every
    // view, and the highlight is orange in exactly that cell.
    void selecting() {
        const PrintRowPtr r = line("table", {QStringLiteral("名称"), QStringLiteral("数量")});
        PrintRowWidget w(r, true);
        w.show();
        // The spy starts after show, so the one signal counted below comes from the press.
        QSignalSpy told(&PrintModel::instance(), &PrintModel::changed);
        const QList<QRectF> cells = PrintRowWidget::cellRects(*r, w.width());
        drive::click(&w, Qt::LeftButton, {}, cells[1].center().toPoint());
        QCOMPARE(r->templateRow->selectField, r->cells[1].field);
        QCOMPARE(told.count(), 1);
        const QImage img = w.grab().toImage();
        // Orange is taken as much red, some green and little blue: white fails on blue and black
        // on red. The scan stops before the cell's right edge, so a neighbour's highlight is not
        // counted.
        auto orange = [&](const QRectF &c) {
            for (int y = 0; y < img.height(); ++y)
                for (int x = int(c.left()); x < int(c.right()); ++x) {
                    const QColor px = img.pixelColor(x, y);
                    if (px.red() > 200 && px.blue() < 120 && px.green() > 100)
                        return true;
                }
            return false;
        };
        QVERIFY(orange(cells[1]));
        QVERIFY(!orange(cells[0]));
        // Not selectable: presses do nothing.
        PrintRowWidget still(r, false);
        still.show();
        // The press goes to cell 0 while cell 1 is selected; had it been handled, selectField
        // would have changed.
        drive::click(&still, Qt::LeftButton, {}, cells[0].center().toPoint());
        QCOMPARE(r->templateRow->selectField, r->cells[1].field);
    }

    // Image rows: the placeholder, the lost-picture text, a stored picture as a thumbnail.
    void images() {
        auto r = std::make_shared<PrintRow>();
        // One row goes through three states here, and a new widget is built after each change of
        // its picture.
        r->templateRow->data.rowType = QStringLiteral("image");
        PrintRowWidget none(r, false);
        QVERIFY(none.image() && none.image()->image());
        QCOMPARE(none.image()->image()->args().source, ImgSource::asset);
        QCOMPARE(none.image()->width(), 226);

        r->templateRow->data.rowImage = QStringLiteral("http/nowhere/gone.png");
        PrintRowWidget lost(r, false);
        auto *note = lost.findChild<SuperRichText *>(QStringLiteral("lostPicture"));
        QVERIFY(note);
        QCOMPARE(note->text(), QString::fromUtf8(PrtTemplateImage::kLostText));

        r->templateRow->data.rowImage = QStringLiteral("sys/template/0/logo.png");
        PrintRowWidget stored(r, false);
        QVERIFY(stored.image()->image());
        // Just the end of the path is compared, so whatever stands before the stored name is left
        // open. The suffix asks for a thumbnail instead of the full picture.
        QVERIFY(stored.image()->image()->args().path.endsWith(QStringLiteral("sys/template/0/logo.png?imageMogr2/thumbnail/480x")));
    }
};

KELVO_TEST_CLASS(TestRowPreviews);
#include "tst_row_previews.moc"
