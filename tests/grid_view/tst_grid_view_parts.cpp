// The parts of the grid: frozen parts against the scrolling body, the filter
// row, the sum footer, the extra last row, image cells and repainting only
// what changed.
#include "grid_view_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

using namespace gridview;

namespace {
QImage grabPart(MosraGrid &g, MosraStackName n) { return g.grab(g.partRect(n).toAlignedRect()).toImage(); }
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
        QTest::mouseClick(g.grid.get(), Qt::LeftButton, {}, field);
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
        QTest::mouseClick(g.grid->filterEditor(), Qt::LeftButton, {},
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
        QTest::mouseClick(g.grid.get(), Qt::LeftButton, {}, g.grid->closeFilterButtonRect()->center().toPoint());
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
        QTest::mouseClick(g.grid.get(), Qt::LeftButton, {}, g.grid->addRowButtonRect()->center().toPoint());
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
        g.sm().scroll()->vertical->jumpTo(400 * g.sm().rowTotalHeight());
        g.grid->repaint();
        QVERIFY(asked.contains(MosraGrid::imageCellUrl(QStringLiteral("goods/400.png"))));
    }
};

KELVO_TEST_CLASS(TestGridViewParts);

#include "tst_grid_view_parts.moc"
