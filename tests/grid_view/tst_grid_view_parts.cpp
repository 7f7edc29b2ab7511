// The parts of the grid: frozen parts against the scrolling body, the filter
// row, the sum footer, the extra last row, image cells and repainting only
// what changed.
#include "grid_view_fixture.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/text_recorder.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QApplication>
#include <QLabel>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QScopeGuard>
#include <QPainter>
#include <QTextItem>
#include <QTest>

using namespace gridview;

namespace {
QImage grabPart(MosraGrid &g, MosraStackName n) { return g.grab(g.partRect(n).toAlignedRect()).toImage(); }

// One part painted straight into an image, as a paint event does, without the event loop.
QImage paintedPart(MosraGrid &g, MosraStackName n) {
    QImage img(g.partRect(n).size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    g.paintPart(p, n);
    return img;
}

// Changes to what the cells show, made after the grid has painted them.
using Change = std::function<void(ViewGrid &)>;
} // namespace

class TestGridViewParts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frozenColumnsStayWhileTheBodyScrolls() {
        ViewGrid g;
        QVERIFY(g.grid->hasPart(MosraStackName::leftFrozenRows));
        const QRectF frozen = *g.grid->cellRect(g.pos("code"), 0);
        const QRectF body = *g.grid->cellRect(g.pos("name"), 0);
        const QImage frozenBefore = grabPart(*g.grid, MosraStackName::leftFrozenRows);
        const QImage bodyBefore = grabPart(*g.grid, MosraStackName::bodyRows);
        const QPoint at = g.cellCenter("name", 1);
        QWheelEvent right(at, g.grid->mapToGlobal(at), {}, QPoint(-240, 0), Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.grid.get(), &right);
        g.settle();
        QCOMPARE(g.sm().scroll()->horizontalOffset(), 120.0);
        QCOMPARE(*g.grid->cellRect(g.pos("code"), 0), frozen);
        QCOMPARE(g.grid->cellRect(g.pos("name"), 0)->left(), body.left() - 120);
        QCOMPARE(grabPart(*g.grid, MosraStackName::leftFrozenRows), frozenBefore);
        QVERIFY(grabPart(*g.grid, MosraStackName::bodyRows) != bodyBefore);
        // the titles and the footer moved with the body
        QCOMPARE(g.grid->titleRect(*g.column("name"))->left(), body.left() - 120);
    }

    // Texts are drawn straight the first time and from kept pictures later:
    // both give the same pixels, on plain rows, the current row, the current
    // cell, right-aligned numbers and cut long texts.
    void keptTextsPaintTheSamePixels() {
        ViewGrid g;
        g.click("name", 2);
        g.key(Qt::Key_Escape);
        for (int row = 0; row < 12; ++row) {
            // texts never painted before
            g.sm().refRows()[row]->cell("name")->setValue(row % 3 ? QStringLiteral("新名称%1").arg(row)
                                                                  : QStringLiteral("很长很长的商品名称，一列放不下%1").arg(row));
            g.sm().refRows()[row]->cell("qty")->setValue(1000 + row);
            g.sm().refRows()[row]->cell("price")->setValue(row + 0.375);
            g.sm().refRows()[row]->cell("code")->setValue(QStringLiteral("N%1").arg(row));
        }
        for (const auto part : {MosraStackName::bodyRows, MosraStackName::leftFrozenRows}) {
            const QImage first = paintedPart(*g.grid, part);
            const QImage second = paintedPart(*g.grid, part);
            QCOMPARE(second, first);
            QCOMPARE(paintedPart(*g.grid, part), first);
        }
    }

    // Texts laid out from kept glyphs and drawn a row at a time show what
    // the same texts drawn one by one as plain text show: digits and Han,
    // Latin letters, cut texts, the current cell, a selection, right to
    // left, half pixels; painted fresh, again and from pictures.
    void cellTextsPaintAsPlainTexts_data() {
        QTest::addColumn<Change>("setup");
        QTest::newRow("as made") << Change([](ViewGrid &) {});
        QTest::newRow("cut texts") << Change([](ViewGrid &g) {
            for (int row = 0; row < 14; ++row) {
                g.sm().refRows()[row]->cell("name")->setValue(
                    row % 2 ? QStringLiteral("很长很长的商品名称，一列放不下%1").arg(row)
                            : QStringLiteral("2024-05-%1 12:30 (%2%)／编号#%3").arg(row).arg(row * 7).arg(row * 1234567));
                g.sm().refRows()[row]->cell("code")->setValue(QStringLiteral("%1").arg(row * 98765432109ll));
                g.sm().refRows()[row]->cell("c0")->setValue(QStringLiteral("Apple Juice 1L, Type-C 线 %1 WAVE AVA").arg(row));
            }
        });
        QTest::newRow("latin") << Change([](ViewGrid &g) {
            for (int row = 0; row < 14; ++row) {
                g.sm().refRows()[row]->cell("name")->setValue(QStringLiteral("WAVE Toffee %1").arg(row));
                g.sm().refRows()[row]->cell("c1")->setValue(QStringLiteral("ff fi AV To %1").arg(row));
                g.sm().refRows()[row]->cell("qty")->setValue(row * 1111);
            }
        });
        QTest::newRow("current cell and selection") << Change([](ViewGrid &g) {
            g.click("name", 2);
            g.key(Qt::Key_Right, Qt::ShiftModifier);
            g.key(Qt::Key_Down, Qt::ShiftModifier);
            g.key(Qt::Key_Down, Qt::ShiftModifier);
        });
        QTest::newRow("current cell") << Change([](ViewGrid &g) {
            g.click("price", 3);
            g.key(Qt::Key_Escape);
        });
        QTest::newRow("right to left") << Change([](ViewGrid &g) {
            g.grid->setLayoutDirection(Qt::RightToLeft);
            g.grid->setConfiguration(g.sm().configuration()); // laid out again
        });
        QTest::newRow("half pixels") << Change([](ViewGrid &g) {
            g.sm().scroll()->bodyRowsVertical->position()->setPixels(15.5);
        });
    }
    void cellTextsPaintAsPlainTexts() {
        QFETCH(Change, setup);
        ViewGrid g;
        setup(g);
        g.settle();
        const QList<MosraStackName> parts{MosraStackName::bodyRows, MosraStackName::leftFrozenRows};
        QList<QImage> kept;
        for (const auto part : parts)
            for (int k = 0; k < 3; ++k)
                kept.append(paintedPart(*g.grid, part));
        MosraGrid::drawTextsPlainForTest(true);
        g.grid->setConfiguration(g.sm().configuration()); // forgets every text
        g.settle();
        QList<QImage> plain;
        for (const auto part : parts)
            for (int k = 0; k < 3; ++k)
                plain.append(paintedPart(*g.grid, part));
        MosraGrid::drawTextsPlainForTest(false);
        for (qsizetype i = 0; i < kept.size(); ++i)
            QCOMPARE(kept[i], plain[i]);
    }

    // Pages of rows never shown, reached as a page key and a drag of the
    // scroll bar reach them (on whole and on part pixels, moved sideways by
    // part pixels too), with the current row among them, in the light and
    // the dark look of form grids: texts whose glyphs are copied from tiles
    // show what the same texts drawn one by one as plain text show, painted
    // into an image and through the window's own paint.
    void newPagesPaintAsPlainTexts_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("step");
        QTest::addColumn<double>("sideways");
        QTest::addColumn<bool>("current");
        for (const bool dark : {false, true}) {
            const char *look = dark ? "dark" : "light";
            QTest::addRow("%s, pages", look) << dark << 31.0 * 9 << 0.0 << false;
            QTest::addRow("%s, part pixels", look) << dark << 31.0 * 9 + 7.37 << 0.0 << false;
            QTest::addRow("%s, sideways", look) << dark << 31.0 * 9 + 0.5 << 23.25 << false;
            QTest::addRow("%s, current row", look) << dark << 31.0 * 9 + 3.81 << 0.0 << true;
        }
    }
    void newPagesPaintAsPlainTexts() {
        QFETCH(bool, dark);
        QFETCH(double, step);
        QFETCH(double, sideways);
        QFETCH(bool, current);
        gallery::useLook(dark);
        const auto restore = qScopeGuard([] { gallery::useLook(false); MosraGrid::drawTextsPlainForTest(false); });
        // each grid alone, so that a click of one never lands in the other's editor
        const auto pages = [&](bool plainTexts) {
            ViewGrid g({.rows = 400});
            for (int row = 0; row < 400; ++row) {
                // digits, Han and punctuation, cut and whole
                g.sm().refRows()[row]->cell("c0")->setValue(QStringLiteral("%1-%2.5").arg(row * 7919).arg(row % 13));
                g.sm().refRows()[row]->cell("c1")->setValue(QStringLiteral("很长很长的商品名称一列放不下%1").arg(row));
                g.sm().refRows()[row]->cell("qty")->setValue(row * 37 - 900);
            }
            g.grid->setConfiguration(FormGrid::configuration(true));
            g.sm().scroll()->bodyRowsHorizontal->position()->setPixels(sideways);
            g.settle();
            QList<QImage> shown;
            double offset = 0;
            for (int page = 0; page < 10; ++page) {
                offset += step;
                g.sm().scroll()->bodyRowsVertical->position()->setPixels(offset);
                if (current) { // shown, not edited
                    g.click("price", int(offset / 31) + 3);
                    g.key(Qt::Key_Escape);
                }
                MosraGrid::drawTextsPlainForTest(plainTexts);
                for (const auto part : {MosraStackName::bodyRows, MosraStackName::leftFrozenRows})
                    // the window's paint, less the scroll bars (they fade as time goes)
                    shown << paintedPart(*g.grid, part)
                          << g.grid->grab(g.grid->partRect(part).toAlignedRect().adjusted(0, 0, -16, -16)).toImage();
                MosraGrid::drawTextsPlainForTest(false);
            }
            return shown;
        };
        const QList<QImage> shown = pages(false), expected = pages(true);
        QCOMPARE(shown.size(), expected.size());
        for (qsizetype i = 0; i < shown.size(); ++i)
            QVERIFY2(shown[i] == expected[i], qPrintable(QStringLiteral("page %1, paint %2").arg(i / 4).arg(i % 4)));
    }

    // The page a scroll heads to is readied at idle (texts fitted, shaped and
    // drawn as pictures); painting it shows what a grid that readied nothing
    // shows, going down and up, on whole and on half pixels, after a cell of
    // the readied page changed.
    void readiedPagesPaintTheSamePixels_data() {
        QTest::addColumn<double>("step");
        QTest::newRow("whole pixels") << 31.0 * 5;
        QTest::newRow("half pixels") << 31.0 * 5 + 0.5;
    }
    void readiedPagesPaintTheSamePixels() {
        QFETCH(double, step);
        ViewGrid readied({.rows = 200}), cold({.rows = 200});
        for (ViewGrid *g : {&readied, &cold})
            g->settle();
        double offset = 0;
        for (int k = 0; k < 8; ++k) {
            offset += k < 5 ? step : -step;
            if (k == 2) // a cell of the page readied last changes before it is shown
                for (ViewGrid *g : {&readied, &cold})
                    g->sm().refRows()[12]->cell("name")->setValue(QStringLiteral("刚改的名称"));
            for (const auto part : {MosraStackName::bodyRows, MosraStackName::leftFrozenRows}) {
                readied.sm().scroll()->bodyRowsVertical->position()->setPixels(offset);
                const QImage shown = paintedPart(*readied.grid, part);
                readied.settle(); // the idle turn readies the next page
                cold.sm().scroll()->bodyRowsVertical->position()->setPixels(offset);
                cold.grid->setConfiguration(cold.sm().configuration()); // forgets every text
                QCOMPARE(shown, paintedPart(*cold.grid, part));
            }
        }
    }

    // A grid that painted its cells shows, after they changed, what a grid
    // that forgot every painted text shows.
    void shownTextsFollowTheirCells_data() {
        QTest::addColumn<Change>("before");
        QTest::addColumn<Change>("after");
        const Change nothing = [](ViewGrid &) {};
        QTest::newRow("value") << nothing
                               << Change([](ViewGrid &g) { g.sm().refRows()[1]->cell("price")->setValue(77.125); });
        QTest::newRow("equal number of another kind")
            << Change([](ViewGrid &g) { g.sm().refRows()[1]->cell("c0")->setValue(3); })
            << Change([](ViewGrid &g) { g.sm().refRows()[1]->cell("c0")->setValue(3.0); });
        QTest::newRow("type") << nothing << Change([](ViewGrid &g) {
            g.column("price")->type = MosraColumnType::decimal({.decimalPoint = 3});
        });
        QTest::newRow("formatter") << nothing << Change([](ViewGrid &g) {
            g.column("qty")->formatter = [](const MosraCell &c) { return QVariant(c.value().toInt() * 2); };
        });
        QTest::newRow("trailing zeros") << nothing << Change([](ViewGrid &) { gridtest::useDecimals(2, 2, 2, true); });
        QTest::newRow("width") << nothing << Change([](ViewGrid &g) { g.sm().resizeColumn(g.column("name"), -80); });
    }
    void shownTextsFollowTheirCells() {
        QFETCH(Change, before);
        QFETCH(Change, after);
        ViewGrid shown, forgot;
        for (ViewGrid *g : {&shown, &forgot}) {
            before(*g);
            paintedPart(*g->grid, MosraStackName::bodyRows);
            paintedPart(*g->grid, MosraStackName::bodyRows);
            after(*g);
            g->settle();
        }
        forgot.grid->setConfiguration(forgot.sm().configuration());
        forgot.settle();
        const QImage expected = paintedPart(*forgot.grid, MosraStackName::bodyRows);
        QCOMPARE(paintedPart(*shown.grid, MosraStackName::bodyRows), expected);
        QCOMPARE(paintedPart(*shown.grid, MosraStackName::bodyRows), expected);
        gridtest::useDecimals(2, 2, 2, false);
    }

    void verticalScrollMovesFrozenRowsToo() {
        ViewGrid g;
        const double y = g.grid->cellRect(g.pos("code"), 5)->top();
        g.sm().scroll()->bodyRowsVertical->position()->setPixels(37);
        g.settle();
        QCOMPARE(g.grid->cellRect(g.pos("code"), 5)->top(), y - 37);
        for (auto *c : g.sm().scroll()->vertical->attachedControllers())
            QCOMPARE(c->offset(), 37.0);
    }

    void tooNarrowGridShowsNoFrozenParts() {
        ViewGrid g;
        g.grid->resize(100 + 202, 300); // exactly the limit
        g.settle();
        QVERIFY(!g.grid->hasPart(MosraStackName::leftFrozenRows));
        QCOMPARE(g.grid->cellRect(g.pos("code"), 0)->left(), g.grid->partRect(MosraStackName::bodyRows).left());
        g.grid->resize(900, 300);
        g.settle();
        QVERIFY(g.grid->hasPart(MosraStackName::leftFrozenRows));
    }

    void filterRowFiltersAfter300ms() {
        ViewGrid g;
        g.sm().setShowColumnFilter(true);
        g.settle();
        QVERIFY(g.grid->closeFilterButtonRect());
        const QPoint field = g.grid->filterFieldRect(*g.column("name"))->center().toPoint();
        drive::click(g.grid.get(), Qt::LeftButton, {}, field);
        g.settle();
        QVERIFY(g.grid->filterEditor());
        QVERIFY(g.grid->filterEditor()->hasFocus());
        QTest::keyClicks(g.grid->filterEditor(), QStringLiteral("12"));
        g.settle();
        QCOMPARE(g.sm().refRows().length(), 30); // not yet
        QTest::qWait(350);
        g.settle();
        QCOMPARE(g.sm().refRows().length(), 1); // 商品12
        QCOMPARE(g.grid->footerTotal(*g.column("qty")), 6.0);
        // the clear button empties the field and sends the empty text
        const QRectF f = *g.grid->filterFieldRect(*g.column("name"));
        drive::click(g.grid->filterEditor(), Qt::LeftButton, {},
                          QPoint(g.grid->filterEditor()->width() - 8, g.grid->filterEditor()->height() / 2));
        QCOMPARE(g.grid->filterEditor()->text(), QString());
        QTest::qWait(350);
        g.settle();
        QCOMPARE(g.sm().refRows().length(), 30);
        QTest::keyClicks(g.grid->filterEditor(), QStringLiteral("12"));
        QTest::qWait(350);
        g.settle();
        QCOMPARE(g.sm().refRows().length(), 1);
        Q_UNUSED(f);
        // Down goes back to the first row of the same column
        QTest::keyClick(g.grid->filterEditor(), Qt::Key_Down);
        g.settle();
        QVERIFY(!g.grid->filterEditor());
        QCOMPARE(g.current(), (MosraGridCellPosition{g.pos("name"), 0}));
        // the close button hides the row and clears every filter
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.grid->closeFilterButtonRect()->center().toPoint());
        g.settle();
        QVERIFY(!g.sm().showColumnFilter());
        QCOMPARE(g.sm().refRows().length(), 30);
    }

    void upOnTheFirstRowEntersTheFilterField() {
        ViewGrid g;
        g.sm().setShowColumnFilter(true);
        g.click("qty", 0);
        g.key(Qt::Key_Escape);
        g.key(Qt::Key_Up);
        QVERIFY(g.grid->filterEditor());
        QCOMPARE(g.grid->filterEditor()->placeholderText(), MosraFilterType(MosraFilterType::Contains).title());
        QVERIFY(!g.current());
        QVERIFY(g.grid->filterFieldRect(*g.column("qty"))->intersects(QRectF(g.grid->filterEditor()->geometry())));
        QTest::keyClick(g.grid->filterEditor(), Qt::Key_Tab);
        g.settle();
        QVERIFY(g.grid->filterEditor());
        QVERIFY(g.grid->filterFieldRect(*g.column("price"))->intersects(QRectF(g.grid->filterEditor()->geometry())));
    }

    void footerTotalsFollowEditsAndFilters() {
        ViewGrid g;
        double qty = 0, amount = 0;
        for (const auto &r : g.rows) {
            qty += r->cell("qty")->value().toInt();
            amount += r->cell("amount")->value().toDouble();
        }
        QCOMPARE(g.grid->footerTotal(*g.column("qty")), qty);
        QCOMPARE(g.grid->footerText(*g.column("amount")), MosraNumberText::roundToStr(amount, 2, false, false));
        QCOMPARE(g.grid->footerText(*g.column("price")), QString()); // no total
        QCOMPARE(g.grid->sumLabelText(), QStringLiteral("合计："));
        const double q0 = g.value("qty", 0).toInt();
        g.click("qty", 0);
        g.type("9");
        QCOMPARE(g.grid->footerTotal(*g.column("qty")), qty - q0 + 9);
        QCOMPARE(g.grid->footerText(*g.column("qty")), QString::number(int(qty - q0 + 9)));
    }

    // A sum is drawn whole inside its column, however narrow the column:
    // never cut at an edge, never spilling into its neighbour.
    void footerFiguresAreDrawnWhole_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("width");
        QTest::addColumn<double>("sum");
        QTest::newRow("room to spare") << "amount" << 120 << 1234.5;
        QTest::newRow("a sum wider than its column") << "amount" << 60 << 678257.14;
        QTest::newRow("a negative sum in a narrow column") << "amount" << 50 << -98765.43;
        QTest::newRow("an integer column") << "qty" << 40 << 12345678.0;
    }
    void footerFiguresAreDrawnWhole() {
        QFETCH(QString, field);
        QFETCH(int, width);
        QFETCH(double, sum);
        ViewGrid g;
        g.column(field)->minWidth = 10;
        g.sm().resizeColumn(g.column(field), width - g.column(field)->width);
        QCOMPARE(g.column(field)->width, double(width));
        for (int i = 0; i < g.rows.size(); ++i)
            g.rows[i]->cell(field)->replaceValue(i == 0 ? QVariant(sum) : QVariant(0));
        g.sm().notifyListeners();
        g.settle();
        const QString text = g.grid->footerText(*g.column(field));
        QVERIFY(!text.isEmpty());
        TextRecorder rec(g.grid->size());
        {
            QPainter p(&rec);
            g.grid->paintPart(p, MosraStackName::footer);
        }
        const auto run = std::find_if(rec.runs.begin(), rec.runs.end(), [&](const auto &r) { return r.text == text; });
        QVERIFY2(run != rec.runs.end(), qPrintable(text));
        QCOMPARE(run->visible, run->extent); // the whole text shows
        const QRectF column = *g.grid->titleRect(*g.column(field));
        QVERIFY2(run->extent.left() >= column.left() && run->extent.right() <= column.right(),
                 qPrintable(QStringLiteral("%1…%2 in %3…%4").arg(run->extent.left()).arg(run->extent.right())
                                .arg(column.left()).arg(column.right())));
    }

    void totalsOfTextCellsAddNumbersOnly() {
        ViewGrid g;
        g.rows[0]->cell("amount")->replaceValue(QStringLiteral("12.5"));
        g.rows[1]->cell("amount")->replaceValue(QStringLiteral("-"));
        g.rows[2]->cell("amount")->replaceValue(QStringLiteral("很多"));
        g.sm().notifyListeners();
        g.settle();
        double expected = 12.5;
        for (int i = 3; i < g.rows.size(); ++i)
            expected += g.rows[i]->cell("amount")->value().toDouble();
        QCOMPARE(g.grid->footerTotal(*g.column("amount")), expected);
    }

    // Sums stay exact (thirty times 0.1 is 3) through appended rows, a value
    // changed in a row counted before and a row taken away.
    void footerTotalsAreExactAndFollowEveryChange() {
        ViewGrid g;
        const MosraColumn &amount = *g.column("amount");
        const auto shows = [&](double want) {
            g.settle();
            const double total = g.grid->footerTotal(amount);
            return total == want ? QString() : QString::number(total, 'g', 17) + " shown, " + QString::number(want) + " wanted";
        };
        for (const MosraRowPtr &r : g.rows)
            r->cell("amount")->replaceValue(0.1);
        g.sm().notifyListeners();
        QString fault = shows(3.0);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QList<MosraRowPtr> more;
        for (int i = 0; i < 10; ++i)
            more.append(MosraRow::create(g.rows[0]->fields(), {QStringLiteral("N%1").arg(i), QStringLiteral("新%1").arg(i), 1, 0.1, 0.1}));
        g.sm().appendRows(more);
        fault = shows(4.0);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        int qty = 0;
        for (const MosraRowPtr &r : g.sm().refRows())
            qty += r->cell("qty")->value().toInt();
        QCOMPARE(g.grid->footerTotal(*g.column("qty")), double(qty));
        g.rows[0]->cell("amount")->setValue(0.2);
        g.sm().notifyListeners();
        fault = shows(4.1);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        g.sm().removeRows({g.rows[1]});
        fault = shows(4.0);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(g.grid->footerText(amount), QStringLiteral("4")); // the firm keeps no end zeros here
    }

    void lastRowShowsLoadingCountOrTheEmptyView() {
        Spec s;
        s.rows = 0;
        ViewGrid g(s);
        auto *empty = new QLabel(QStringLiteral("暂无数据"));
        g.grid->setEmptyView(empty);
        g.settle();
        QVERIFY(empty->isVisible());
        QCOMPARE(g.grid->footerText(*g.column("qty")), QStringLiteral("0"));
        QCOMPARE(g.grid->footerText(*g.column("amount")), QStringLiteral("0"));
        g.sm().setShowLoading(true);
        g.settle();
        QCOMPARE(g.grid->lastRowText(), QStringLiteral("加载中..."));
        QVERIFY(!empty->isVisible());
        g.sm().setLastPage(true);
        g.settle();
        QCOMPARE(g.grid->lastRowText(), QString());
    }

    void selectModeShowsTheRowCountAndTakesFocus() {
        Spec s;
        s.mode = MosraGridMode::select;
        s.rows = 4;
        ViewGrid g(s);
        QCOMPARE(g.grid->lastRowText(), QStringLiteral("  共4条数据"));
        QCOMPARE(g.current(), (MosraGridCellPosition{0, 0}));
        QVERIFY(g.grid->hasFocus());
    }

    void anEventThatChangesNothingRepaintsNothing() {
        ViewGrid g;
        const int rows = g.grid->changeRepaints(MosraStackName::bodyRows);
        const int titles = g.grid->changeRepaints(MosraStackName::bodyColumns);
        g.sm().notifyListeners();
        g.settle();
        QCOMPARE(g.grid->changeRepaints(MosraStackName::bodyRows), rows);
        QCOMPARE(g.grid->changeRepaints(MosraStackName::bodyColumns), titles);
        g.click("name", 0);
        QVERIFY(g.grid->changeRepaints(MosraStackName::bodyRows) > rows);
        QCOMPARE(g.grid->changeRepaints(MosraStackName::bodyColumns), titles);
    }

    // Rows put in below the view repaint the footer only; once the end is in
    // view, rows put in there repaint the rows too.
    void rowsOutOfSightRepaintNoRows() {
        ViewGrid g;
        const auto page = [&g] {
            QList<MosraRowPtr> more;
            for (int i = 0; i < 5; ++i)
                more.append(MosraRow::create(g.rows[0]->fields(), {QStringLiteral("N%1").arg(i), QStringLiteral("新%1").arg(i), 1, 1.0, 1.0}));
            return more;
        };
        const int rows = g.grid->changeRepaints(MosraStackName::bodyRows);
        const int footer = g.grid->changeRepaints(MosraStackName::footer);
        g.sm().appendRows(page());
        g.settle();
        QCOMPARE(g.grid->changeRepaints(MosraStackName::bodyRows), rows);
        QVERIFY(g.grid->changeRepaints(MosraStackName::footer) > footer);
        g.sm().scroll()->vertical->jumpTo(g.sm().scroll()->maxScrollVertical());
        g.settle();
        const int atTheEnd = g.grid->changeRepaints(MosraStackName::bodyRows);
        g.sm().appendRows(page());
        g.settle();
        QVERIFY(g.grid->changeRepaints(MosraStackName::bodyRows) > atTheEnd);
    }

    void headerTakesAtMost40PercentAndTheAddRowButtonAdds() {
        Spec s;
        s.rows = 3;
        s.addRow = true;
        struct TallHeader : QLabel {
            TallHeader() : QLabel(QStringLiteral("表头")) {}
            QSize sizeHint() const override { return {300, 500}; }
        };
        s.header = [](MosraGridStateManager &) -> QWidget * { return new TallHeader; };
        ViewGrid g(s);
        QCOMPARE(g.grid->partRect(MosraStackName::header).height(), 420 * 0.4);
        QCOMPARE(g.grid->partRect(MosraStackName::bodyColumns).top(), 420 * 0.4);
        QCOMPARE(g.grid->header()->geometry().height(), 168);
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.grid->addRowButtonRect()->center().toPoint());
        g.settle();
        QCOMPARE(g.addRows, 1);
        QCOMPARE(g.grid->addRowButtonRect()->width(), 100.0); // the first frozen column
    }

    void withoutHeaderTheTitlesStartAtTheTop() {
        ViewGrid g;
        QVERIFY(!g.grid->hasPart(MosraStackName::header));
        QVERIFY(!g.grid->hasPart(MosraStackName::headerDivider));
        QCOMPARE(g.grid->partRect(MosraStackName::bodyColumns).top(), 0.0);
        QVERIFY(!g.grid->addRowButtonRect());
    }

    void severalChangesInOneTurnCostOneRepaint() {
        ViewGrid g;
        const int rows = g.grid->changeRepaints(MosraStackName::bodyRows);
        g.sm().setCurrentCell(g.rows[1]->cell("qty"), 1);
        g.sm().setKeepFocus(true);
        g.sm().setEditing(true);
        g.settle();
        QCOMPARE(g.grid->changeRepaints(MosraStackName::bodyRows), rows + 1);
        QVERIFY(g.grid->cellEditor()); // the one frame also placed the editor
    }

    void columnGroupsTakeARowAboveTheirTitles() {
        Spec s;
        s.groups = true;
        ViewGrid g(s);
        const QRectF price = *g.grid->titleRect(*g.column("price"));
        const QRectF name = *g.grid->titleRect(*g.column("name"));
        QCOMPARE(price.top() - name.top(), g.sm().columnHeight()); // under the group title
        QCOMPARE(name.height(), 2 * g.sm().columnHeight());         // a lone column spans both rows
        QCOMPARE(g.grid->partRect(MosraStackName::bodyColumns).height(), 2 * g.sm().columnHeight());
    }

    void imageCellsLoadOnlyForVisibleRows() {
        Spec s;
        s.rows = 500;
        ViewGrid g(s);
        g.column("c0")->type = MosraColumnType::image();
        QSet<QString> asked;
        g.grid->setImageProvider([&](const QString &url, QSize, std::function<void()>) -> const QPixmap * {
            asked.insert(url);
            return nullptr;
        });
        for (int i = 0; i < g.rows.size(); ++i)
            g.rows[i]->cell("c0")->replaceValue(i == 1 ? QString() : QStringLiteral("goods/%1.png").arg(i));
        // bring the image column into view
        g.sm().scroll()->horizontal->jumpTo(g.column("c0")->startPosition);
        g.grid->repaint();
        const int visible = int(g.grid->partRect(MosraStackName::bodyRows).height() / g.sm().rowTotalHeight()) + 2;
        QVERIFY(!asked.isEmpty());
        QVERIFY(asked.size() <= visible);
        QVERIFY(asked.contains(MosraGrid::imageCellUrl(QStringLiteral("goods/0.png"))));
        QVERIFY(!asked.contains(MosraGrid::imageCellUrl(QString()))); // an empty text shows nothing
        QVERIFY(!asked.contains(MosraGrid::imageCellUrl(QStringLiteral("goods/400.png"))));
        // hovering a picture shows its preview beside the cell; another cell takes it away
        QTest::mouseMove(g.grid.get(), g.cellCenter("c0", 0));
        g.settle();
        QVERIFY(SysOverlay::overlay().isShown());
        QTest::mouseMove(g.grid.get(), g.cellCenter("c0", 1)); // an empty picture has none
        g.settle();
        QVERIFY(!SysOverlay::overlay().isShown());

        g.sm().scroll()->vertical->jumpTo(400 * g.sm().rowTotalHeight());
        g.grid->repaint();
        QVERIFY(asked.contains(MosraGrid::imageCellUrl(QStringLiteral("goods/400.png"))));
    }
};

KELVO_TEST_CLASS(TestGridViewParts);

#include "tst_grid_view_parts.moc"
