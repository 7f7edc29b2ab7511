// Pictures of the grid's pop-ups in the light and the dark look, written
// under the build folder for people to look at.
#include "grid_popup_fixture.h"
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
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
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
};

KELVO_TEST_CLASS(TestGridPopupScreens);

#include "tst_grid_popup_screens.moc"
