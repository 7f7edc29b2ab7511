/*
 * Drives the action columns of a FormGrid with real mouse events and checks what reaches the
 * form's callbacks. Apart from the column order test, which works on a bare column list, each test
 * builds a Sandbox and then a Form over it, and waits for the first page of 50 rows before
 * touching a cell. Form records taps, double taps, modifies and deletes in lists, and the expected
 * codes come from the sandbox's own rows at the same index.
 */
#include "form_grid_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"

#include <QDir>

using namespace formgrid;

class TestFormGridActions : public QObject {
    Q_OBJECT
private slots:
    void actionColumnOrder_data() {
        QTest::addColumn<QList<ActionColumn>>("actions");
        QTest::addColumn<QStringList>("front");
        using A = ActionColumn;
        // The order asked for does not matter: del is given first, yet modify still stands in
        // front of it.
        QTest::newRow("del and modify") << QList<A>{A::del, A::modify}
                                        << QStringList{kFormGridModifyField, kFormGridDelField, "code"};
        QTest::newRow("number modify del check") << QList<A>{A::check, A::del, A::number, A::modify}
                                                 << QStringList{kFormGridRowNumberField, kFormGridModifyField,
                                                                kFormGridDelField, kFormGridCheckField, "code"};
        QTest::newRow("number alone") << QList<A>{A::number} << QStringList{kFormGridRowNumberField, "code"};
        QTest::newRow("none") << QList<A>{} << QStringList{"code"};
    }
    void actionColumnOrder() {
        QFETCH(QList<ActionColumn>, actions);
        QFETCH(QStringList, front);
        auto columns = goodsColumns();
        FormGrid::insertActionColumns(*columns, actions);
        FormGrid::insertActionColumns(*columns, actions); // the form rebuilt over the same list
        QStringList got;
        for (const auto &c : *columns)
            got.append(c->field);
        QCOMPARE(got.mid(0, front.size()), front);
        // goodsColumns makes four columns and front already counts "code", so three remain: name,
        // price and qty. With no actions that is 1 + 3 = 4. Action columns inserted twice would
        // raise the count.
        QCOMPARE(int(columns->size()), int(front.size()) + 3);
        for (const auto &c : *columns)
            if (c->field.startsWith("grid_form_column_")) {
                QVERIFY(c->sys);
                QVERIFY(!c->print);
                QCOMPARE(c->frozen, MosraColumnFrozen::start);
            }
        QCOMPARE(actionColumnText(ActionColumn::del), QStringLiteral("ActionColumn.del"));
    }

    // The modify column hands over the row of the tap itself, not the row that was current.
    void modifyPassesTappedRow() {
        // Declared before the form because the form's grid loads its goods from it; being
        // destroyed in reverse order, the form also goes first.
        Sandbox s;
        Form f({.classId = 1});
        // The class holds 120 goods, so 50 rows means that exactly the first page is in and no
        // load is running.
        QVERIFY(f.waitRows(50));
        f.click(kFormGridModifyField, 2); // no current cell yet: still its own row
        QCOMPARE(f.modifies.size(), 1);
        QCOMPARE(f.modifies[0].second, 2);
        QCOMPARE(text(f.modifies[0].first, "code"), s.codeAt(kTopsClass, 2));
        // A tap on an action column is still reported as an ordinary cell tap as well.
        QCOMPARE(f.taps, QList<int>{2});
        // Makes row 0 current, so that the next tap on row 4 would show a handler that passes the
        // current row.
        f.click("name", 0);
        f.click(kFormGridModifyField, 4);
        QCOMPARE(f.modifies.size(), 2);
        QCOMPARE(f.modifies[1].second, 4);
        QCOMPARE(text(f.modifies[1].first, "code"), s.codeAt(kTopsClass, 4));
    }

    void deleteHandsOverTheRow() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        f.click(kFormGridDelField, 3);
        QCOMPARE(f.deletes.size(), 1);
        // The delete callback gets only the row and no index, so the row is recognised by its
        // code.
        QCOMPARE(text(f.deletes[0], "code"), s.codeAt(kTopsClass, 3));
    }

    void doubleTapSkipsActionColumns() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        // Form::click sends single clicks only, so the double click goes through drive directly
        // and settle has to be called by hand.
        drive::doubleClick(f.view(), Qt::LeftButton, {}, f.cellCenter(kFormGridRowNumberField, 1));
        f.settle();
        QVERIFY(f.doubleTaps.isEmpty());
        drive::click(f.view(), Qt::LeftButton, {}, f.cellCenter("name", 6));
        drive::doubleClick(f.view(), Qt::LeftButton, {}, f.cellCenter("name", 6));
        f.settle();
        // Exactly one entry: the plain click before it adds none, and neither did the double click
        // on the row number.
        QCOMPARE(f.doubleTaps.size(), 1);
        QCOMPARE(f.doubleTaps[0].second, 6);
        QCOMPARE(text(f.doubleTaps[0].first, "code"), s.codeAt(kTopsClass, 6));
    }

    // The action cells show their icons and the row-number title its button;
    // the picture is written for people to look at.
    void actionColumnsShowTheirIcons() {
        Sandbox s;
        Form f({.classId = 1, .actions = {ActionColumn::number, ActionColumn::modify, ActionColumn::del, ActionColumn::check}});
        QVERIFY(f.waitRows(50));
        const QImage img = f.view()->grab().toImage();
        const QString path = QDir(QDir::tempPath()).filePath("form_grid_actions.png");
        QVERIFY(img.save(path));
        qInfo().noquote() << "picture:" << path;
        // pixels of another colour than the box's corner, in the middle of the box
        const auto ink = [&img](const QRectF &box) {
            const QColor bg = img.pixelColor(box.toAlignedRect().topLeft() + QPoint(2, 2));
            // A square of 16 by 16 pixels about the centre: a centre at (50, 20) gives x 42 to 57
            // and y 12 to 27. QRect's right and bottom are inclusive, hence the <= in the loops.
            const QRect mid(box.center().toPoint() - QPoint(8, 8), QSize(16, 16));
            int n = 0;
            for (int y = mid.top(); y <= mid.bottom(); ++y)
                for (int x = mid.left(); x <= mid.right(); ++x)
                    n += img.pixelColor(x, y) != bg;
            return n;
        };
        for (int row = 0; row < 5; ++row)
            for (const QString &field : {kFormGridModifyField, kFormGridDelField}) {
                const QRectF cell = *f.view()->cellRect(f.pos(field), row);
                // More than 10 of the 256 pixels must differ from the background. The field name
                // goes into the message because the loop covers two columns.
                QVERIFY2(ink(cell) > 10, qPrintable(field));
            }
        // Both boxes are taken from row 0, so a difference in row colour cannot pass for a
        // difference in icons.
        const QRect modify = f.view()->cellRect(f.pos(kFormGridModifyField), 0)->toAlignedRect();
        const QRect del = f.view()->cellRect(f.pos(kFormGridDelField), 0)->toAlignedRect();
        QVERIFY(img.copy(modify) != img.copy(del)); // two icons
        const QRectF title = *f.view()->titleRect(*f.column(kFormGridRowNumberField));
        // The box is cut to columnHeight, so the sampled square is centred in that height,
        // whatever the height of the title's rectangle.
        QVERIFY(ink(QRectF(title.left(), title.top(), title.width(), f.sm().columnHeight())) > 10);
    }

    void modeFollowsTheForm() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        // The form starts in select mode, the default of Spec, and without arguments for a sum.
        // Finding both changed in the state manager shows that updateArgs reaches the grid already
        // on screen.
        f.grid->updateArgs({.mode = MosraGridMode::normal, .pageSize = 50, .showSum = true});
        QCOMPARE(f.sm().mode(), MosraGridMode::normal);
        QVERIFY(f.sm().configuration().showSum);
        QCOMPARE(f.view()->sumLabelText(), QStringLiteral("合计："));
    }
};

KELVO_TEST_CLASS(TestFormGridActions);
#include "tst_form_grid_actions.moc"
