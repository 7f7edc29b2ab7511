/*
 * Checks how ModuleModel reads, orders and changes module lists, with a fresh FirmSandbox
 * answering the requests in each test. Replies set through fx.answer drive the parsing and failure
 * cases, while the last test works on the sandbox's own modules and looks at both the request
 * bodies and the list that results. QCoro::waitFor runs each coroutine to its end, so every step
 * sees the effect of the one before it.
 */
#include "firm_fixture.h"
#include "model/module_model.h"
#include "support/test_registry.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace firmtest;

class TestModuleModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listReplies_data() {
        QTest::addColumn<QString>("data"); // the reply's "data"; "-" leaves it out
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("reply order, not id order")
            << R"([{"id":9,"name":"甲","named_routes":true},{"id":3,"name":"乙","named_routes":true}])"
            << QList<int>{9, 3} << QStringList{"甲", "乙"};
        QTest::newRow("a later module of the same id replaces it in its place")
            << R"([{"id":7,"name":"旧","named_routes":true},{"id":1,"name":"一","named_routes":true},{"id":7,"name":"新","named_routes":true}])"
            << QList<int>{7, 1} << QStringList{"新", "一"};
        QTest::newRow("a module without id goes under 0")
            << R"([{"name":"无号","named_routes":true}])" << QList<int>{0} << QStringList{"无号"};
        QTest::newRow("no data") << "-" << QList<int>{} << QStringList{};
    }
    void listReplies() {
        QFETCH(QString, data);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, names);
        FirmSandbox fx;
        Json reply{{"retCode", 0}, {"msg", ""}};
        // The marker row leaves the key out altogether, which is a different reply from one whose
        // "data" is null or an empty array.
        if (data != QLatin1String("-"))
            reply["data"] = Json::parse(data.toStdString());
        fx.answer(QStringLiteral("GET"), QStringLiteral("sys/module/list"), reply);
        const auto map = QCoro::waitFor(ModuleModel::fetchModuleList());
        QVERIFY(map); // an empty list is a list
        // Compared as a list, so the map has to keep the reply's order: sorted by id, the first
        // row would give 3, 9 and fail.
        QCOMPARE(map->keys(), ids);
        QStringList got;
        for (const auto &[id, m] : *map)
            got.append(m.name.value_or(QString()));
        QCOMPARE(got, names);
    }

    // The two calls report a failure differently: loadModuleList gives an empty map and shows a
    // toast, while fetchModuleList gives no map at all, so its caller can tell a failure from an
    // empty list.
    void failedListIsEmpty() {
        FirmSandbox fx;
        fx.answer(QStringLiteral("GET"), QStringLiteral("sys/module/list"), Json{{"retCode", -1}, {"msg", "行业不存在"}});
        QVERIFY(QCoro::waitFor(ModuleModel::loadModuleList()).isEmpty());
        QCOMPARE(fx.toasts.shown.size(), 1);
        QCOMPARE(fx.toasts.shown[0].durationMs, 5000);
        fx.answer(QStringLiteral("GET"), QStringLiteral("sys/module/list"), Json{{"retCode", -1}, {"msg", "行业不存在"}});
        QVERIFY(!QCoro::waitFor(ModuleModel::fetchModuleList()));
    }

    void rolesAndOftenModules() {
        FirmSandbox fx;
        QCOMPARE(QCoro::waitFor(ModuleModel::loadRoleList()).size(), 3);

        // Reloads the list on each call, so it shows what a change left behind. Modules without a
        // sortId are skipped; the pairs sort by sortId first and by id on a tie.
        const auto often = [] {
            QList<int> ids;
            QList<std::pair<int, int>> sorted;
            for (const auto &[id, m] : QCoro::waitFor(ModuleModel::loadModuleList()))
                if (m.sortId)
                    sorted.append({*m.sortId, id});
            std::sort(sorted.begin(), sorted.end());
            for (const auto &[sort, id] : sorted)
                ids.append(id);
            return ids;
        };
        QCOMPARE(often(), (QList<int>{303, 202, 305, 609, 101}));
        QVERIFY(QCoro::waitFor(ModuleModel::moveToOften(401, true)));
        QVERIFY(QCoro::waitFor(ModuleModel::moveToOften(101, false)));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // argument.
        QVERIFY((fx.lastRequest(QStringLiteral("sys/module/to_often"))->jsonBody() == Json{{"module_id", 101}, {"often", false}}));
        // 101 has dropped out and 401 has joined at the end; the other four keep their order.
        QCOMPARE(often(), (QList<int>{303, 202, 305, 609, 401}));
        QVERIFY(QCoro::waitFor(ModuleModel::saveOftenModule({401, 303})));
        QVERIFY((fx.lastRequest(QStringLiteral("sys/module/often"))->jsonBody() == Json{{"module_id_list", {401, 303}}}));
        // Saving replaces the whole set in the order given: 202, 305 and 609 are gone, and 401
        // moves from last to first.
        QCOMPARE(often(), (QList<int>{401, 303}));
        QVERIFY(!QCoro::waitFor(ModuleModel::moveToOften(999, true)));
    }
};
KELVO_TEST_CLASS(TestModuleModel);

#include "tst_module_model.moc"
