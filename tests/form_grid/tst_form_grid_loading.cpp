#include "form_grid_fixture.h"
#include "support/test_registry.h"
#include "widgets/grid/mosra_grid/helper/filter_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_number_text.h"

#include <QSet>
#include <array>
#include <qcoro/qcorosignal.h>

using namespace formgrid;

namespace loading_lists {

// The rows of the long test list: each whole in its own place, numbered, in
// order from firstOrder, linked, with keys of its own.
void compareLongList(const QList<MosraRowPtr> &rows, int count, int firstOrder, int loads) {
    QCOMPARE(rows.size(), count);
    QSet<quint64> keys;
    QSet<const MosraRowFields *> fieldLists;
    for (int i = 0; i < count; ++i) {
        const MosraRow &row = *rows[i];
        QCOMPARE(row.cell(kFormGridRowNumberField)->value().toInt(), i + 1);
        QCOMPARE(text(rows[i], "code"), QStringLiteral("G%1").arg(i));
        QCOMPARE(text(rows[i], "name"), QStringLiteral("商品"));
        QCOMPARE(row.cell(QStringLiteral("price"))->value().toDouble(), MosraNumberText::roundTo(i * 0.001, 2));
        QCOMPARE(row.cell(QStringLiteral("qty"))->value().toInt(), i % 7);
        QCOMPARE(row.sortIdx.value_or(-1), firstOrder + i);
        QVERIFY(row.cell(QStringLiteral("price"))->hasColumn());
        // the same columns for every row, and one field list for each load's
        // rows, whichever thread made them
        for (int c = 0; c < row.cellCount(); ++c)
            QCOMPARE(row.columnOfCell(c), rows.first()->columnOfCell(c));
        fieldLists.insert(row.fields().get());
        keys.insert(row.key());
        for (int c = 0; c < row.cellCount(); ++c)
            keys.insert(row.cellAt(c).key());
    }
    QCOMPARE(keys.size(), qsizetype(count) * (rows.first()->cellCount() + 1));
    QCOMPARE(fieldLists.size(), qsizetype(loads));
}

// Opens a load that waits on it.
class LoadGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void opened();
};

// Counts the copies of a loader alive, without the loader reading its own captures.
int liveLoaders = 0;
struct LoaderWitness {
    LoaderWitness() { ++liveLoaders; }
    LoaderWitness(const LoaderWitness &) { ++liveLoaders; }
    ~LoaderWitness() { --liveLoaders; }
};

} // namespace loading_lists
using loading_lists::compareLongList;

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

    // Rows repeating a text share it: each row still shows its own record's
    // text, an edit of one row's text leaves the rows that shared it, and the
    // texts read stay after the rows go.
    void repeatedTextsStayEachRowsOwn_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("kind");
        for (const int count : {300, 40'000}) {
            const QByteArray n = QByteArray::number(count);
            QTest::newRow("three names in turn " + n) << count << 0;
            QTest::newRow("equal lengths, one unit apart " + n) << count << 1;
            QTest::newRow("unique, then repeating " + n) << count << 2;
            QTest::newRow("keys in changing order, empty texts " + n) << count << 3;
        }
    }
    void repeatedTextsStayEachRowsOwn() {
        QFETCH(int, count);
        QFETCH(int, kind);
        auto columns = goodsColumns();
        FormGridController controller;
        controller.init({.columns = columns, .pageSize = 0});
        const auto nameOf = [&](int i) -> std::string {
            switch (kind) {
            case 0: return std::array{"螺丝", "面粉", "可乐"}[size_t(i % 3)];
            case 1: return "A" + std::to_string(i % 10);
            case 2: return i < 400 ? "唯一" + std::to_string(i) : "同" + std::to_string(i % 2);
            default: return i % 4 == 0 ? std::string() : "毛巾" + std::to_string(i % 5);
            }
        };
        QList<FormRecord> records;
        for (int i = 0; i < count; ++i)
            records.append(kind == 3 && i % 2 ? Json{{"name", nameOf(i)}, {"code", nameOf(i + 1)}}
                                              : Json{{"code", nameOf(i + 1)}, {"name", nameOf(i)}});
        QList<MosraRowPtr> rows = MosraGridStateManager::initializeRows(*columns, controller.buildRows(records));
        QCOMPARE(rows.size(), qsizetype(count));
        for (int i = 0; i < count; ++i) {
            QCOMPARE(text(rows[i], "name"), QString::fromStdString(nameOf(i)));
            QCOMPARE(text(rows[i], "code"), QString::fromStdString(nameOf(i + 1)));
        }
        const int edited = std::min(count - 1, 123);
        rows[edited]->cell(QStringLiteral("name"))->setValue(QStringLiteral("改过"));
        QStringList names;
        for (int i = 0; i < count; ++i)
            names << text(rows[i], "name");
        rows.clear();
        for (int i = 0; i < count; ++i)
            QCOMPARE(names[i], i == edited ? QStringLiteral("改过") : QString::fromStdString(nameOf(i)));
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
        compareLongList(rows, kCount, 0, 1);
    }

    // Pages of a long list loaded into the grid: each row is made and readied
    // A screen closed while its grid loads: the loader's captures (its screen's
    // guard among them) stay alive until the load ends, instead of going with the
    // grid and being read freed when the reply comes.
    void aLoadOutlivesTheClosedScreen() {
        using namespace loading_lists;
        static LoadGate gate;
        static int aliveOnReply;
        aliveOnReply = -1;
        auto columns = goodsColumns();
        auto grid = std::make_unique<MosraGrid>(MosraGridArgs{.columns = *columns});
        auto controller = std::make_unique<FormGridController>();
        controller->init({.columns = columns,
                          .loadData = [witness = LoaderWitness()](int, int) -> QCoro::Task<QList<FormRecord>> {
                              co_await qCoro(&gate, &LoadGate::opened);
                              aliveOnReply = liveLoaders;
                              co_return QList<FormRecord>{};
                          },
                          .pageSize = 50,
                          .stateManager = grid->stateManager()});
        QCoro::Task<> load = controller->buildGridData(true);
        controller.reset();
        grid.reset();
        Q_EMIT gate.opened();
        QCoro::waitFor(std::move(load));
        QVERIFY(aliveOnReply > 0);
    }

    // in one slice, the first page going in as a refresh, the next appended.
    void longPagesLoadedIntoTheGridComeOutWholeInOrder() {
        auto columns = goodsColumns();
        columns->prepend(MosraColumn::make({.title = "序号", .field = kFormGridRowNumberField}));
        constexpr int kCount = 50'000, kPage = 30'000;
        QList<FormRecord> records;
        records.reserve(kCount);
        for (int i = 0; i < kCount; ++i)
            records.append(Json{{"code", "G" + std::to_string(i)}, {"name", "商品"}, {"price", i * 0.001}, {"qty", i % 7}});
        MosraGrid grid({.columns = *columns});
        FormGridController controller;
        controller.init({.columns = columns,
                         .loadData = [&records](int page, int size) -> QCoro::Task<QList<FormRecord>> {
                             QList<FormRecord> reply = records.mid((page - 1) * size, size);
                             co_return reply;
                         },
                         .pageSize = kPage,
                         .stateManager = grid.stateManager()});
        QCoro::waitFor(controller.buildGridData(true));
        QCOMPARE(grid.stateManager()->refRows().originalLength(), kPage);
        QCoro::waitFor(controller.buildGridData(false));
        QVERIFY(controller.isLastPage());
        const QList<MosraRowPtr> &rows = grid.stateManager()->refRows().originalRef();
        // the first page went in as a refresh: its order numbers come before the next page's
        compareLongList(rows, kCount, -kPage, 2);
        if (QTest::currentTestFailed())
            return;
        // a row kept after the grid let go of the rest stays whole
        const MosraRowPtr kept = rows[kCount - 7];
        grid.stateManager()->removeAllRows();
        grid.stateManager()->clearRows();
        QCOMPARE(text(kept, "code"), QStringLiteral("G%1").arg(kCount - 7));
        kept->cell(QStringLiteral("name"))->setValue(QStringLiteral("留下"));
        QCOMPARE(text(kept, "name"), QStringLiteral("留下"));
    }
};

KELVO_TEST_CLASS(TestFormGridLoading);
#include "tst_form_grid_loading.moc"
