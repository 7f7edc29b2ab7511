// Pictures of a full grid (frozen parts on both sides, a column group, the
// filter row and the footer) in the light and the dark look, checked at the
// places that show whether the parts stand where they should.
#include "grid_view_fixture.h"
#include "support/gallery.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/theme.h"

#include <QDir>
#include <QTest>

using namespace gridview;

namespace {
MosraGridStyleConfig darkStyle() {
    const bool was = ENV::isDark;
    ENV::isDark = true;
    MosraGridStyleConfig s;
    s.gridBackgroundColor = ThemeColor::background();
    s.rowColor = ThemeColor::background();
    s.columnTitleColor = ThemeColor::card();
    s.borderColor = QColor::fromRgba(0xFF3A3A3A);
    s.gridBorderColor = QColor::fromRgba(0xFF555555);
    s.activatedColor = QColor::fromRgba(0xFF2F3B52);
    s.cellColorInEditState = ThemeColor::secondaryContainer();
    s.cellColorInReadOnlyState = QColor::fromRgba(0xFF4A4A4A);
    s.iconColor = QColor::fromRgba(0x8AFFFFFF);
    s.columnTextStyle.color = ThemeColor::text();
    s.cellTextStyle.color = ThemeColor::text();
    ENV::isDark = was;
    return s;
}
} // namespace

class TestGridViewScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picture_data() {
        gallery::addLooks();
    }
    void picture() {
        QFETCH(bool, dark);
        Spec s;
        s.groups = true;
        s.size = {1100, 460};
        s.rows = 8;
        ViewGrid g(s);
        g.column("c11")->title = QStringLiteral("操作");
        g.sm().toggleFrozenColumn(g.column("c11"), MosraColumnFrozen::end);
        MosraGridConfiguration config = g.sm().configuration();
        if (dark)
            config.style = darkStyle();
        g.grid->setConfiguration(config);
        g.sm().setShowColumnFilter(true);
        g.settle();
        const QPoint field = g.grid->filterFieldRect(*g.column("code"))->center().toPoint();
        drive::click(g.grid.get(), Qt::LeftButton, {}, field);
        QTest::keyClicks(g.grid->filterEditor(), QStringLiteral("G00"));
        QTest::qWait(350);
        g.settle();
        QTest::keyClick(g.grid->filterEditor(), Qt::Key_Down);
        g.settle();
        g.click("qty", 2);
        g.key(Qt::Key_Escape);
        drive::click(g.grid.get(), Qt::LeftButton, {}, g.titleCenter("amount"));
        g.settle();
        const QImage img = g.grid->grab().toImage();
        const QString path = QDir(QDir::tempPath()).filePath(dark ? "grid_view_dark.png" : "grid_view_light.png");
        QVERIFY(img.save(path));
        qInfo().noquote() << "picture:" << path;

        const MosraGridStyleConfig &st = g.sm().style();
        // the start-frozen divider covers the frozen part's last pixel column
        const QRectF left = g.grid->partRect(MosraStackName::leftFrozenRows);
        QCOMPARE(img.pixelColor(int(left.right()) - 1, int(left.bottom()) - 3), st.borderColor);
        // the end-frozen part is shown with its divider
        const QRectF rightDivider = g.grid->partRect(MosraStackName::rightFrozenDivider);
        QVERIFY(!rightDivider.isEmpty());
        QCOMPARE(img.pixelColor(int(rightDivider.left()), int(rightDivider.bottom()) - 3), st.gridBorderColor);
        // the rows start under the title band, its group row and its filter row
        QCOMPARE(g.grid->partRect(MosraStackName::bodyColumns).height(),
                 st.columnHeight * 2 + st.columnFilterHeight);
        // the footer carries the label over the frozen part
        QVERIFY(g.grid->hasPart(MosraStackName::footer));
        QCOMPARE(g.grid->partRect(MosraStackName::sumTotalText).width(), 100.0);
        // the page background is the look's
        QCOMPARE(img.pixelColor(int(g.grid->partRect(MosraStackName::bodyRows).center().x()),
                                int(g.grid->partRect(MosraStackName::bodyRows).bottom()) - 5),
                 st.gridBackgroundColor);
    }
};

KELVO_TEST_CLASS(TestGridViewScreens);

#include "tst_grid_view_screens.moc"
