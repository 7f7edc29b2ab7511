// The columns' own views in the grid: a renderer's view in every cell of its
// column and a title view in place of the title, drawn from pictures with no
// widget per cell, and the one under the pointer live: hovered, pressed and
// asked for its tooltip.
#include "grid_view_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/ex_icon_button.h"

#include <QHelpEvent>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QToolTip>

using namespace gridview;

namespace {

// A plain view: filled with a colour of its value, a half-pixel black stripe
// at its start (one device pixel at ratio 2).
class Swatch : public QWidget {
public:
    explicit Swatch(QColor color) : color_(color) {}
    QSize sizeHint() const override { return {40, 20}; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(rect(), color_);
        p.fillRect(QRectF(0, 0, 0.5, height()), Qt::black);
    }

private:
    QColor color_;
};

QColor colorOf(int qty) { return QColor(QColor::fromHsv((qty * 50) % 360, 200, 220).rgb()); }

// The qty column shows swatches; counts the views built.
struct SwatchGrid {
    explicit SwatchGrid(Spec spec = {}) : g(spec) {
        g.column("qty")->renderer = [this](const MosraColumnRendererContext &ctx) -> QWidget * {
            ++built;
            return new Swatch(colorOf(ctx.cell->value().toInt()));
        };
        g.grid->update();
        g.settle();
    }
    QRectF cell(int row) const { return *g.grid->cellRect(g.pos("qty"), row); }
    ViewGrid g;
    int built = 0;
};

QImage region(const QImage &img, const QRectF &r) { return img.copy(r.toAlignedRect().adjusted(1, 1, -2, -2)); }

} // namespace

class TestGridViewViews : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each cell shows its value's view, built once per value, not once per cell or paint.
    void rendererCellsShowPicturesOfTheirViews() {
        SwatchGrid s;
        const QImage img = s.g.grid->grab().toImage();
        QSet<int> values;
        for (int row = 0; row < 8; ++row) {
            const int qty = s.g.value("qty", row).toInt();
            values.insert(qty);
            const QPoint centre = s.cell(row).center().toPoint();
            QCOMPARE(img.pixelColor(centre), colorOf(qty));
        }
        // the view stands in the padded box, centred at its own height
        const QRectF c = s.cell(1);
        const double pad = s.g.sm().style().defaultCellPadding.left();
        QCOMPARE(img.pixelColor(QPoint(int(c.left() + pad + 3), int(c.center().y()) - 8)), colorOf(s.g.value("qty", 1).toInt()));
        QVERIFY(img.pixelColor(QPoint(int(c.left() + pad + 3), int(c.top()) + 2)) != colorOf(s.g.value("qty", 1).toInt()));
        const int afterFirst = s.built;
        QVERIFY(afterFirst <= 7); // qty takes seven values
        QVERIFY(afterFirst >= values.size());
        s.g.grid->grab();
        s.g.sm().scroll()->vertical->jumpTo(5 * s.g.sm().rowTotalHeight());
        s.g.settle();
        s.g.grid->grab();
        QCOMPARE(s.built, afterFirst);
        // a changed value shows its own view
        s.g.sm().refRows()[6]->cell("qty")->setValue(100);
        s.g.sm().notifyListeners();
        s.g.settle();
        QCOMPARE(s.g.grid->grab().toImage().pixelColor(s.cell(6).center().toPoint()), colorOf(100));
    }

    // Pictures are made at the painter's pixel ratio, not blown up from one pixel in two.
    void picturesFollowThePixelRatio() {
        SwatchGrid s;
        const QRectF body = s.g.grid->partRect(MosraStackName::bodyRows);
        QImage img(body.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(2);
        {
            QPainter p(&img);
            s.g.grid->paintPart(p, MosraStackName::bodyRows);
        }
        const QRectF c = s.cell(1).translated(-body.topLeft());
        const double pad = s.g.sm().style().defaultCellPadding.left();
        const int x = int((c.left() + pad) * 2), y = int(c.center().y() * 2);
        QCOMPARE(img.pixelColor(x, y), QColor(Qt::black));
        QCOMPARE(img.pixelColor(x + 1, y), colorOf(s.g.value("qty", 1).toInt()));
    }

    // The view under the pointer is its own: hovering one cell leaves the
    // others of the same value as they were; a click runs its action for its
    // row and the grid's cell tap still comes.
    void viewUnderThePointerIsLive() {
        ViewGrid g;
        QList<int> pressed;
        g.column("qty")->renderer = [&pressed](const MosraColumnRendererContext &ctx) -> QWidget * {
            const int row = ctx.rowIdx;
            return new ExIconButton({.icon = 0xE6F3, .text = nullptr, .onPressed = [&pressed, row] { pressed.append(row); },
                                     .iconSize = 16});
        };
        g.grid->update();
        g.settle();
        const auto cell = [&](int row) { return *g.grid->cellRect(g.pos("qty"), row); };
        QCOMPARE(g.value("qty", 2), g.value("qty", 9)); // same value, same picture
        QImage img = g.grid->grab().toImage();
        QCOMPARE(region(img, cell(2)), region(img, cell(9)));
        QTest::mouseMove(g.grid.get(), cell(2).center().toPoint());
        g.settle();
        img = g.grid->grab().toImage();
        QVERIFY(region(img, cell(2)) != region(img, cell(9)));
        QTest::mouseMove(g.grid.get(), g.cellCenter("name", 2));
        g.settle();
        img = g.grid->grab().toImage();
        QCOMPARE(region(img, cell(2)), region(img, cell(9)));

        drive::click(g.grid.get(), Qt::LeftButton, {}, cell(4).center().toPoint());
        g.settle();
        QCOMPARE(pressed, QList<int>{4});
        QCOMPARE(g.calls.taps.size(), 1);
        QCOMPARE(g.calls.taps.first().rowIdx, 4);
        // a press that leaves the view before the release does nothing
        QTest::mousePress(g.grid.get(), Qt::LeftButton, {}, cell(5).center().toPoint());
        QTest::mouseMove(g.grid.get(), g.cellCenter("name", 5));
        drive::release(g.grid.get(), Qt::LeftButton, {}, g.cellCenter("name", 5));
        g.settle();
        QCOMPARE(pressed, QList<int>{4});
    }

    // A title view replaces the title text; it is pressed and gives its tooltip.
    void titleViewTakesTheTitlesPlace() {
        ViewGrid g;
        int pressed = 0;
        const MosraColumnPtr name = g.column("name");
        const QImage before = g.grid->grab(g.grid->titleRect(*name)->toAlignedRect()).toImage();
        name->enableSorting = false;
        name->titleWidget = [&pressed](const MosraColumn &) -> QWidget * {
            return new ExIconButton({.icon = 0xE7AD, .text = nullptr, .onPressed = [&pressed] { ++pressed; },
                                     .padding = Insets::all(0), .iconSize = 18, .tooltip = QStringLiteral("列配置")});
        };
        g.grid->update();
        g.settle();
        QVERIFY(g.grid->grab(g.grid->titleRect(*name)->toAlignedRect()).toImage() != before);
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.titleCenter("name"));
        g.settle();
        QCOMPARE(pressed, 1);
        QHelpEvent help(QEvent::ToolTip, g.titleCenter("name"), g.grid->mapToGlobal(g.titleCenter("name")));
        QCoreApplication::sendEvent(g.grid.get(), &help);
        QCOMPARE(QToolTip::text(), QStringLiteral("列配置"));
        // the filter band below stays the filter field's
        g.sm().setShowColumnFilter(true);
        g.settle();
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.grid->filterFieldRect(*name)->center().toPoint());
        g.settle();
        QCOMPARE(pressed, 1);
        QVERIFY(g.grid->filterEditor());
    }
};

KELVO_TEST_CLASS(TestGridViewViews);

#include "tst_grid_view_views.moc"
