// Pictures of the grid's pop-ups in the light and the dark look, written
// under the build folder for people to look at.
#include "grid_popup_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/theme.h"

#include <QDir>

using namespace popuptest;

namespace {

QString pictureDir() {
    const QString dir = QCoreApplication::applicationDirPath() + "/../gallery/grid_popups";
    QDir().mkpath(dir);
    return dir;
}

// The look of the whole program for one picture.
struct Look {
    explicit Look(bool dark) : was_(ENV::isDark) { set(dark); }
    ~Look() { set(was_); }
    static void set(bool dark) {
        ENV::isDark = dark;
        RGB::apply(0, dark);
    }
    bool was_;
};

// The dialog box with a rim of the barrier around it.
QImage shot(ModalRoute *route) {
    QWidget *page = route->page();
    const QRect r = page->geometry().adjusted(-12, -12, 12, 12);
    return route->grab(r).toImage();
}

// How much of `r` is painted exactly in `color`.
double share(const QImage &img, const QRect &r, const QColor &color) {
    int hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            hits += img.pixelColor(x, y) == color;
    return double(hits) / (r.width() * r.height());
}

// Where a widget inside the route stands in the shot of `shot`.
QRect inShot(ModalRoute *route, QWidget *w, const QRect &r) {
    return QRect(w->mapTo(route, r.topLeft()), r.size()).translated(-route->page()->geometry().topLeft() + QPoint(12, 12));
}

void save(const QImage &img, const QString &name, bool dark) {
    const QString path = pictureDir() + "/" + name + (dark ? "_dark.png" : "_light.png");
    QVERIFY(img.save(path));
    qInfo().noquote() << "picture:" << path;
}

} // namespace

class TestGridPopupScreens : public QObject {
    Q_OBJECT
    static void looks() {
        gallery::addLooks();
    }

private Q_SLOTS:

    void calendar_data() { looks(); }
    void calendar() {
        QFETCH(bool, dark);
        Look look(dark);
        Calendar c(QDate(2024, 5, 15));
        QTest::qWait(200); // the fade-in
        settle();
        const QImage img = shot(c.picker->route());
        save(img, "calendar", dark);
        // the current day's circle is in the calling grid's deep primary, the others are not
        const QColor mark = FormGrid::configuration(false).style.activatedBorderColor;
        const auto cell = [&](int column, int row) {
            return inShot(c.picker->route(), c.grid(), c.grid()->cellRect(column, row)->toAlignedRect());
        };
        QVERIFY(share(img, cell(3, 2), mark) > 0.1);
        QCOMPARE(share(img, cell(4, 2), mark), 0.0);
    }

    void selectList_data() { looks(); }
    void selectList() {
        QFETCH(bool, dark);
        Look look(dark);
        EditGrid g;
        MosraPopupCell *editor = g.edit("level", 0);
        QVERIFY(editor);
        // the edited cell with its drop-down button, as the grid shows it
        save(g.grid->grab().toImage(), "select_cell", dark);
        key(Qt::Key_F2);
        QTest::qWait(200);
        settle();
        MosraGrid *list = popupGrid();
        const QImage img = shot(topRoute());
        save(img, "select_list", dark);
        // the current item's row is in the activated colour, the others in the row colour
        const MosraGridStyleConfig &st = list->stateManager()->style();
        const QRect current = inShot(topRoute(), list, list->cellRect(0, 1)->toAlignedRect().adjusted(3, 3, -3, -3));
        const QRect other = inShot(topRoute(), list, list->cellRect(0, 2)->toAlignedRect().adjusted(3, 3, -3, -3));
        QVERIFY(share(img, current, st.activatedColor) > 0.5);
        QVERIFY(share(img, other, st.rowColor) > 0.5);
    }

    // The time cell's hour and minute lists, the hours holding the focus.
    void timeLists_data() { looks(); }
    void timeLists() {
        QFETCH(bool, dark);
        Look look(dark);
        EditGrid g;
        g.edit("time", 0);
        key(Qt::Key_F2);
        QTest::qWait(200);
        settle();
        MosraDualGrid *dual = MosraDualGridPopup::dualGridOf(topRoute());
        QVERIFY(dual);
        const QImage img = shot(topRoute());
        save(img, "time_lists", dark);
        const MosraGridStyleConfig &st = g.sm().style();
        const auto entry = [&](MosraGrid *list) {
            const int row = list->stateManager()->currentCellPosition()->rowIdx;
            return inShot(topRoute(), list, list->cellRect(0, row)->toAlignedRect());
        };
        // the focused list's entry is filled, the other one only ringed
        const double filled = share(img, entry(dual->gridA()), st.activatedBorderColor);
        const double ring = share(img, entry(dual->gridB()), st.activatedBorderColor);
        QVERIFY2(filled > 0.03 && ring > 0 && ring < filled / 3, qPrintable(QString("%1 %2").arg(filled).arg(ring)));
    }

    // A dual grid with its divider, dragged to a third of the width.
    void dualGridWithDivider_data() { looks(); }
    void dualGridWithDivider() {
        QFETCH(bool, dark);
        Look look(dark);
        HostWindow host;
        const MosraGridConfiguration config = FormGrid::configuration(false);
        const auto side = [&](const QString &title, const QString &prefix) {
            const MosraColumnPtr c = MosraColumn::make({.title = title, .field = "v", .readOnly = true, .width = 180});
            QList<MosraRowPtr> rows;
            for (int i = 1; i <= 6; ++i)
                rows.append(MosraRow::create({{"v", prefix + QString::number(i)}}));
            return MosraDualGridProps{.columns = {c}, .rows = rows, .configuration = config};
        };
        auto *dual = new MosraDualGrid({.propsA = side("仓库", "仓库"), .propsB = side("货位", "A-0"),
                                        .display = std::make_shared<MosraDualGridDisplayRatio>(
                                            MosraDualGridDisplayRatio{.ratio = 0.5, .dragOffset = 140.0})},
                                       host.win.get());
        dual->setGeometry(10, 10, 420, 240);
        dual->show();
        settle();
        const QImage img = dual->grab().toImage();
        save(img, "dual_grid", dark);
        QCOMPARE(dual->divider()->geometry(), QRect(135, 0, 10, 240));
        QCOMPARE(img.pixelColor(140, 235), QColor::fromRgba(0xFFFFFFFF)); // the bar
    }

    // Two filter rows over a list: a name and, in every column, a code.
    void compositeFilter_data() { looks(); }
    void compositeFilter() {
        QFETCH(bool, dark);
        Look look(dark);
        FilterGrid g;
        g.filterBy(1, "商品1");
        key(Qt::Key_F3);
        FilterGrid::press("filterAdd");
        FilterGrid::editPopupCell(2, 1);
        QTest::keyClicks(QApplication::focusWidget(), "G01");
        settle();
        QTest::qWait(200);
        settle();
        const QImage img = shot(topRoute());
        save(img, "composite_filter", dark);
        MosraGrid *popup = popupGrid();
        // the header's add, remove and clear marks above the titles
        QVERIFY(popup->header());
        QCOMPARE(popup->partRect(MosraStackName::header).top(), 0.0);
        // the row being edited stands in the selected-row colour of row mode
        const MosraGridStyleConfig &st = popup->stateManager()->style();
        const QRect firstRow = inShot(topRoute(), popup, popup->cellRect(0, 0)->toAlignedRect().adjusted(3, 3, -3, -3));
        QVERIFY(share(img, firstRow, st.rowColor) > 0.5);
        QCOMPARE(g.shownRows(), 10);
    }
};

KELVO_TEST_CLASS(TestGridPopupScreens);

#include "tst_grid_popup_screens.moc"
