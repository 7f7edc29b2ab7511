#include "form_grid_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"

#include <QSet>

using namespace formgrid;

class TestFormGridLoading : public QObject {
    Q_OBJECT
private slots:
    void pagesUntilShortPage() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        QCOMPARE(f.loaded, 1);
        f.scrollToEnd();
        QVERIFY(f.waitRows(100));
        QVERIFY(!f.controller->isLastPage());
        f.scrollToEnd();
        QVERIFY(f.waitRows(kTopsCount));
        QVERIFY(f.controller->isLastPage());
        QVERIFY(f.sm().lastPage());
        QCOMPARE(s.goodsRequests(), 3);
        // rows numbered 1–120 in grid order, the sandbox's goods of the class in its order
        const auto rows = f.controller->rows();
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i]->cell(kFormGridRowNumberField)->value().toInt(), i + 1);
        QCOMPARE(text(rows.last(), "code"), s.codeAt(kTopsClass, kTopsCount - 1));
        QCOMPARE(text(rows.first(), "code"), s.codeAt(kTopsClass, 0));
        // after the last page scrolling loads nothing more
        f.scrollToEnd();
        QVERIFY(f.waitIdle());
        QCOMPARE(s.goodsRequests(), 3);
        QCOMPARE(f.rowCount(), kTopsCount);
    }

    void exactMultipleKeepsAskingWithoutLastPage() {
        Sandbox s;
        Form f({.classId = kBottomsClass});
        QVERIFY(f.waitRows(50));
        f.scrollToEnd();
        QVERIFY(f.waitRows(100));
        f.scrollToEnd();
        QVERIFY(f.waitIdle());
        QCOMPARE(s.goodsRequests(), 3); // the third answers nothing
        QCOMPARE(f.rowCount(), kBottomsCount);
        QVERIFY(!f.controller->isLastPage());
        QCOMPARE(f.controller->page(), 3);
    }

    void noPagingLoadsOnce() {
        Sandbox s;
        Form f({.classId = 1, .pageSize = 0});
        QVERIFY(f.waitIdle());
        QCOMPARE(s.goodsRequests(), 1);
        f.scrollToEnd();
        QVERIFY(f.waitIdle());
        QCOMPARE(s.goodsRequests(), 1);
    }

    void recordFieldsBecomeHiddenColumnsOnce() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        // id, unit_name and remark come with every record and no column declares them
        QStringList sys;
        for (const auto &c : *f.columns)
            if (c->sys && c->hide)
                sys.append(c->field);
        QCOMPARE(sys, (QStringList{"id", "unit_name", "remark"}));
        f.scrollToEnd();
        QVERIFY(f.waitRows(100));
        QCOMPARE(int(f.columns->size()), 3 + 4 + 3);
        const Json back = gridRowMap(*f.controller->rows()[2]);
        const Json third = s.rows(kTopsClass)[2];
        QVERIFY(back["id"] == third["id"] && back["code"] == third["code"] && back["remark"] == third["remark"]);
        QVERIFY(back["price"].is_number_float());
    }

    // A refresh clears every row, also those the filter hides, so nothing comes back twice.
    void refreshUnderFilterClearsEveryRow() {
        Sandbox s;
        Form f({.classId = 1});
        QVERIFY(f.waitRows(50));
        f.sm().setFilterWithFilterRows({FilterHelper::createFilterRow({.columnField = "name", .filterValue = "衬衫"})});
        f.settle();
        const int shirts = s.namedAmongFirst(kTopsClass, 50, QStringLiteral("衬衫"));
        QVERIFY(shirts > 0 && shirts < 50);
        QCOMPARE(f.rowCount(), shirts);
        int before = -1, after = -1;
        f.controller->init({.onRefreshed = [&] { after = f.rowCount(); },
                            .onRefresh = [&] { before = f.rowCount(); },
                            .columns = f.columns, .context = f.grid, .loadData = goodsLoader(1), .pageSize = 50,
                            .saveConfigKey = "goods_list_form", .stateManager = &f.sm()});
        QCoro::waitFor(f.controller->buildGridData(true));
        f.settle();
        QCOMPARE(before, shirts);
        QVERIFY(after > 0);
        QCOMPARE(int(f.sm().refRows().originalLength()), 50); // nothing came back twice
        QSet<QString> codes;
        for (const auto &r : f.sm().refRows().originalRef())
            codes.insert(text(r, "code"));
        QCOMPARE(codes.size(), 50);
        QCOMPARE(f.controller->rows().first()->cell(kFormGridRowNumberField)->value().toInt(), 1);
    }

    void rowOperationsRenumber() {
        Sandbox s;
        Form f({.classId = 1, .pageSize = 0});
        QVERIFY(f.waitRows(kTopsCount));
        f.controller->deleteRow(f.controller->rows().mid(115));
        f.settle();
        QCOMPARE(f.rowCount(), 115);
        f.controller->deleteRow({f.controller->rows()[1]});
        QCOMPARE(f.controller->rows()[1]->cell(kFormGridRowNumberField)->value().toInt(), 2);
        QCOMPARE(text(f.controller->rows()[1], "code"), s.codeAt(kTopsClass, 2));
        f.controller->appendRows({Json{{"code", "SY9001"}, {"name", "新衬衫"}}});
        QCOMPARE(f.controller->rows().last()->cell(kFormGridRowNumberField)->value().toInt(), 115);
        f.controller->insertRows({Json{{"code", "SY9000"}}}, 0);
        QCOMPARE(text(f.controller->rows()[0], "code"), QStringLiteral("SY9000"));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(f.controller->rows()[i]->cell(kFormGridRowNumberField)->value().toInt(), i + 1);
        // a record lacking a field leaves that cell as it was
        const MosraRowPtr row = f.controller->rows()[3];
        const QString name = text(row, "name");
        f.controller->updateRow(Json{{"code", "SY7777"}}, row);
        QCOMPARE(text(row, "code"), QStringLiteral("SY7777"));
        QCOMPARE(text(row, "name"), name);
        QCOMPARE(f.controller->buildEmptyRow(Json{{"name", "空"}})->cell(kFormGridRowNumberField)->value().toInt(),
                 f.rowCount() + 1);
    }

    // A long list is made and readied in slices on several threads: every row
    // comes out whole in its own place, numbered, with keys of its own and its
    // numbers in the columns' shape.
    void longListRowsComeOutWholeInOrder() {
        auto columns = goodsColumns();
        columns->prepend(MosraColumn::make({.title = "序号", .field = kFormGridRowNumberField}));
        FormGridController controller;
        controller.init({.columns = columns, .pageSize = 0});
        constexpr int kCount = 50'000;
        QList<FormRecord> records;
        records.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
            records.append(Json{{"code", "G" + std::to_string(i)}, {"name", "商品"}, {"price", i * 0.001}, {"qty", i % 7}});
        const QList<MosraRowPtr> rows = MosraGridStateManager::initializeRows(*columns, controller.buildRows(records));
        QCOMPARE(rows.size(), kCount);
        QSet<quint64> keys;
        for (int i = 0; i < kCount; ++i) {
            const MosraRow &row = *rows[i];
            QCOMPARE(row.cell(kFormGridRowNumberField)->value().toInt(), i + 1);
            QCOMPARE(text(rows[i], "code"), QStringLiteral("G%1").arg(i));
            QCOMPARE(text(rows[i], "name"), QStringLiteral("商品"));
            QCOMPARE(row.cell(QStringLiteral("price"))->value().toDouble(), MosraNumberText::roundTo(i * 0.001, 2));
            QCOMPARE(row.cell(QStringLiteral("qty"))->value().toInt(), i % 7);
            QCOMPARE(row.sortIdx.value_or(-1), i);
            QVERIFY(row.cell(QStringLiteral("price"))->hasColumn());
            keys.insert(row.key());
            for (int c = 0; c < row.cellCount(); ++c)
                keys.insert(row.cellAt(c).key());
        }
        QCOMPARE(keys.size(), qsizetype(kCount) * (rows.first()->cellCount() + 1));
    }
};

KELVO_TEST_CLASS(TestFormGridLoading);
#include "tst_form_grid_loading.moc"
