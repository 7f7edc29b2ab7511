/*
 * Calls the class model against a sandbox server and compares the request as sent, the value
 * returned and the tree read back afterwards. Each run of a test function signs in to a fresh
 * sandbox, so edits in one don't reach another. lastQuery() looks at the newest request of any
 * kind, so it has to directly follow the call it checks. Failures reach the user by different
 * ways: a toast for reads, renames and moves, a tips dialog for adds, and a returned text for
 * deletions.
 */
#include "class_fixture.h"
#include "model/goods_class_model.h"
#include "panel_helpers.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"

#include <QTest>

namespace {


// Reading, adding, renaming and deleting share this path and differ in the HTTP method, so
// refuseNext and bodies need both.
const QString kList = QStringLiteral("base/goods_class/list");
const QString kTop = QStringLiteral("base/goods_class/top");

} // namespace

class TestGoodsClassModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheTree() {
        classtest::SignedIn fx;
        const auto all = QCoro::waitFor(GoodsClassModel::loadList());
        QCOMPARE(fx.lastQuery(), classtest::Query{}); // no "par_id" at all, not a null one
        QCOMPARE(all.size(), 36);
        // Tree order: each class followed by its subtree.
        QCOMPARE(names(all.mid(0, 6)), (QStringList{"上装", "T恤", "短袖T恤", "长袖T恤", "Polo衫", "衬衫"}));
        QCOMPARE(all[1].parId, std::optional<int>(1));
        // The three children are the entries right after it in the list: 短袖T恤, 长袖T恤 and Polo衫.
        QCOMPARE(all[1].sonCount, 3);

        const auto coats = QCoro::waitFor(GoodsClassModel::loadList(17));
        QCOMPARE(fx.lastQuery(), (classtest::Query{{"par_id", "17"}}));
        QCOMPARE(names(coats), (QStringList{"夹克", "羽绒服", "风衣"}));

        // Parent 0 stands for the root, so this yields the top level classes, while leaving the
        // parameter out, as in the first call, yields the whole tree.
        const auto tops = QCoro::waitFor(GoodsClassModel::loadItemList(0));
        QCOMPARE(fx.lastQuery(), (classtest::Query{{"par_id", "0"}}));
        QCOMPARE(names(tops), (QStringList{"上装", "下装", "鞋靴", "童装", "配饰"}));

        const auto one = QCoro::waitFor(GoodsClassModel::getClass(172));
        QCOMPARE(fx.lastQuery(), (classtest::Query{{"id", "172"}}));
        QVERIFY(one);
        QCOMPARE(one->name, QString("羽绒服"));
        QCOMPARE(one->parId, std::optional<int>(17));
        // An unknown id gives an empty optional, not a class with default values.
        QVERIFY(!QCoro::waitFor(GoodsClassModel::getClass(9999)));
    }

    // Reading calls fall back to their default after the five-second toast.
    void readingFailures() {
        classtest::SignedIn fx;
        ToastRecorder toasts;
        // The refusal is prepared anew before each of the three calls, and each call must add one
        // toast.
        fx.refuseNext("GET", kList, "分类数据异常");
        QVERIFY(QCoro::waitFor(GoodsClassModel::loadList()).isEmpty());
        fx.refuseNext("GET", kList, "分类数据异常");
        QVERIFY(QCoro::waitFor(GoodsClassModel::loadItemList(1)).isEmpty());
        fx.refuseNext("GET", kList, "分类数据异常");
        QVERIFY(!QCoro::waitFor(GoodsClassModel::getClass(1)));
        QCOMPARE(toasts.texts(), QStringList(3, "分类数据异常"));
        QCOMPARE(toasts.shown.last().durationMs, 5000);
    }

    void addPlacesTheClassAndSendsANullSibling() {
        classtest::SignedIn fx;
        const auto vest = QCoro::waitFor(GoodsClassModel::addClass(17, "马甲"));
        // The body is compared as text, so the order of the keys and the explicit null for curr_id
        // count as well.
        QCOMPARE(fx.bodies("POST", kList).last(), QString(R"({"par_id":17,"curr_id":null,"name":"马甲","ret_value":true})"));
        QVERIFY(vest);
        QVERIFY(*vest->id > 173);
        QCOMPARE(vest->parId, std::optional<int>(17));
        QCOMPARE(vest->sonCount, 0);
        // Without a sibling the new class goes to the end of its parent's children.
        QCOMPARE(names(QCoro::waitFor(GoodsClassModel::loadList(17))), (QStringList{"夹克", "羽绒服", "风衣", "马甲"}));
        QCOMPARE(QCoro::waitFor(GoodsClassModel::getClass(17))->sonCount, 4);

        // Beside a given sibling.
        const auto cape = QCoro::waitFor(GoodsClassModel::addClass(17, "斗篷", 171));
        QCOMPARE(fx.bodies("POST", kList).last(), QString(R"({"par_id":17,"curr_id":171,"name":"斗篷","ret_value":true})"));
        QVERIFY(cape && cape->id != vest->id);
        // 171 is 夹克, and the new class lands right behind it instead of at the end.
        QCOMPARE(names(QCoro::waitFor(GoodsClassModel::loadList(17))),
                 (QStringList{"夹克", "斗篷", "羽绒服", "风衣", "马甲"}));
    }

    // A refused add shows the service's message in a tips dialog, not a toast.
    void refusedAdd() {
        classtest::SignedIn fx;
        ToastRecorder toasts;
        UiRecorder ui{false};
        // 外套 (17) already has a child named 夹克, so the name is a duplicate. In the next call 171
        // is itself on the third level, 上装 > 外套 > 夹克, so a child of it would be on the fourth.
        QVERIFY(!QCoro::waitFor(GoodsClassModel::addClass(17, "夹克")));
        QVERIFY(!QCoro::waitFor(GoodsClassModel::addClass(171, "短款"))); // a fourth level
        QTRY_COMPARE(ui.tips, (QStringList{"|分类名称【夹克】已存在", "|分类最多只能有三级"}));
        QVERIFY(toasts.shown.isEmpty());
        // Neither refused call may leave a trace in the tree.
        QCOMPARE(names(QCoro::waitFor(GoodsClassModel::loadList(17))), (QStringList{"夹克", "羽绒服", "风衣"}));
    }

    void renameAndMoveToTop() {
        classtest::SignedIn fx;
        QCoro::waitFor(GoodsClassModel::editClass(173, "长款风衣"));
        QCOMPARE(fx.bodies("PUT", kList).last(), QString(R"({"id":173,"name":"长款风衣"})"));
        QCOMPARE(QCoro::waitFor(GoodsClassModel::getClass(173))->name, QString("长款风衣"));

        QCoro::waitFor(GoodsClassModel::topClass(173, 17));
        QCOMPARE(fx.bodies("POST", kTop).last(), QString(R"({"id":173,"par_id":17})"));
        // 173 was the last of three children and moves to the front under its new name; the other
        // two keep their order.
        QCOMPARE(names(QCoro::waitFor(GoodsClassModel::loadItemList(17))), (QStringList{"长款风衣", "夹克", "羽绒服"}));
        QCoro::waitFor(GoodsClassModel::topClass(5, 0));
        QCOMPARE(names(QCoro::waitFor(GoodsClassModel::loadItemList(0))),
                 (QStringList{"童装", "上装", "下装", "鞋靴", "配饰"}));

        // Their refusals reach the user only through the toast.
        ToastRecorder toasts;
        // 夹克 is a sibling of 173, so this rename is refused as a duplicate. Neither call's result
        // is looked at here, just the toasts.
        QCoro::waitFor(GoodsClassModel::editClass(173, "夹克"));
        QCoro::waitFor(GoodsClassModel::topClass(9999, 0));
        QCOMPARE(toasts.texts(), (QStringList{"分类名称【夹克】已存在", "分类不存在"}));
    }

    void deletion_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("refusal"); // "-": the sandbox answers itself
        QTest::addColumn<QString>("result");
        QTest::newRow("accepted") << 17 << "-" << "";
        QTest::newRow("a class whose subtree has goods") << 11 << "-" << "该分类或其下级分类已有货品，不能删除";
        // An empty result means deleted, so a refusal with an empty text must not be passed on as
        // it is; the model returns a text of its own instead.
        QTest::newRow("refused without a message") << 17 << "" << "删除失败！";
        QTest::newRow("unknown class") << 9999 << "-" << "分类不存在";
    }
    void deletion() {
        QFETCH(int, id);
        QFETCH(QString, refusal);
        QFETCH(QString, result);
        classtest::SignedIn fx;
        ToastRecorder toasts;
        if (refusal != "-")
            fx.refuseNext("DELETE", kList, refusal);
        QCOMPARE(QCoro::waitFor(GoodsClassModel::delClass(id)), result);
        QCOMPARE(fx.bodies("DELETE", kList).last(), QString(R"({"id":%1})").arg(id));
        QVERIFY(toasts.shown.isEmpty()); // the caller shows the text
        // In the rows for 11 and 9999 class 17 is not the target, so it has to be there still,
        // just as when its own deletion is refused.
        const bool gone = result.isEmpty();
        QCOMPARE(!QCoro::waitFor(GoodsClassModel::getClass(17)), gone);
        // The whole subtree goes with it, and the parent counts one child less.
        QCOMPARE(!QCoro::waitFor(GoodsClassModel::getClass(172)), gone);
        // 上装 starts with four children, T恤, 衬衫, 卫衣 and 外套; the last is 17, so deleting it leaves
        // three.
        QCOMPARE(QCoro::waitFor(GoodsClassModel::getClass(1))->sonCount, gone ? 3 : 4);
    }
};

KELVO_TEST_CLASS(TestGoodsClassModel);

#include "tst_goods_class_model.moc"
