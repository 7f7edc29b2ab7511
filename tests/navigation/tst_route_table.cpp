/*
 * Checks the table that maps a route to the builder of its screen, without a main window or tabs.
 * A builder is called directly with its arguments, and the outcome is judged by the class of the
 * widget and, for a PreparingPage, by the name and arguments it was given. The editors of bills
 * are looked up in the static FormRoutes::billFormBuilders, which one test fills with plain
 * widgets for the length of a single build and then puts back.
 */
#include "forms/report/stock/batch_exp_query_form.h"
#include "forms/form_routes_list.h"
#include "pages/unknown_page.h"
#include "support/test_registry.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/preparing_page.h"

#include <QTest>
#include <memory>

using nlohmann::ordered_json;

namespace {
// Builds a route as the navigator does: the screen, or none when the builder refused.
std::unique_ptr<QWidget> build(const QString &route, const RouteArgs &args) {
    // An unknown route and a refusing builder both come back as null, so a mistyped route in a row
    // that expects no screen would pass unnoticed.
    const auto &table = FormRouteList::pageRoutes();
    auto it = table.constFind(route);
    if (it == table.constEnd())
        return nullptr;
    // Only RouteArgumentError counts as a refusal. Any other exception, such as one from the JSON
    // library, goes on to the caller and is not taken for a refused argument.
    try {
        // The screen has no parent, so the pointer owns it and deletes it when the test function
        // ends.
        return std::unique_ptr<QWidget>((*it)(args));
    } catch (const RouteArgumentError &) {
        return nullptr;
    }
}

// "" gives no map at all and "{}" an empty one; the rows below use both, since a builder has to
// refuse either when it needs a key.
RouteArgs routeArgs(const QString &json) {
    if (json.isEmpty())
        return std::nullopt;
    return ordered_json::parse(json.toStdString());
}
} // namespace

class TestRouteTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void holdsEveryScreenByName() {
        const auto &table = FormRouteList::pageRoutes();
        // The exact number catches a route lost or added by accident; it has to change together
        // with the table.
        QCOMPARE(table.size(), 54);
        for (auto it = table.begin(); it != table.end(); ++it) {
            QVERIFY2(it.key().startsWith('/'), qPrintable(it.key()));
            // An entry may not hold an empty builder, as calling it would fail only when a user
            // opens that screen.
            QVERIFY(it.value());
        }
        // Names are exact and case-sensitive; lookups always carry the "/".
        QVERIFY(table.contains("/GoodsListForm"));
        QVERIFY(!table.contains("GoodsListForm"));
        QVERIFY(!table.contains("/goodslistform"));
        // This route is an entry of its own, not a fallback: build() gives null for a route the
        // table does not hold. The temporary pointer keeps the page alive until the check is done.
        QVERIFY(qobject_cast<UnknownPage *>(build("/notfound", std::nullopt).get()));
    }

    // What each builder reads: required keys of their type, optional keys that
    // may be missing; a builder of a screen without arguments ignores any map.
    void argumentRules_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("built");
        QTest::addColumn<QString>("read"); // what the screen receives

        // An optional key that was not given is left out of what the screen receives, not passed
        // on as null.
        QTest::newRow("sale bill, new") << "/GoodsBillForm" << R"({"typeId":4})" << true << R"({"typeId":4})";
        QTest::newRow("sale bill 17") << "/GoodsBillForm" << R"({"typeId":4,"billId":17})" << true
                                      << R"({"typeId":4,"billId":17})";
        // Keys the builder does not know are dropped without a refusal.
        QTest::newRow("bill with partner") << "/GoodsBillForm" << R"({"typeId":1,"tpId":8,"extra":"x"})" << true
                                           << R"({"typeId":1,"tpId":8})";
        QTest::newRow("bill without args") << "/GoodsBillForm" << "" << false << "";
        // Text is not converted: "4" is refused where 4 is accepted.
        QTest::newRow("bill with text type") << "/GoodsBillForm" << R"({"typeId":"4"})" << false << "";
        // The parser stores 4.0 as a floating-point number, so it is no whole number even though
        // its value is one.
        QTest::newRow("bill with real type") << "/GoodsBillForm" << R"({"typeId":4.0})" << false << "";
        // An optional key may be absent, but when present it must have its type; a wrong one
        // refuses the whole screen.
        QTest::newRow("bill with text id") << "/GoodsBillForm" << R"({"typeId":4,"billId":"17"})" << false << "";
        // Without the editors installed: the stand-in with what it would get.
        QTest::newRow("money bill") << "/MoneyBillForm" << R"({"typeId":14,"tpId":3})" << true
                                    << R"({"typeId":14,"tpId":3})";
        QTest::newRow("expense bill drops tpId") << "/ExpenseBillForm" << R"({"typeId":15,"tpId":3})" << true
                                                 << R"({"typeId":15})";
        QTest::newRow("sku groups without args") << "/SkuListForm" << "" << false << "";
        QTest::newRow("bill totals as text") << "/BillTotalForm" << R"({"typeId":"4"})" << false << "";
        QTest::newRow("statements with text kind") << "/StatementListForm" << R"({"tpType":"1"})" << false << "";
        // Here the map exists and only the key is absent, which is refused just like no map.
        QTest::newRow("statements without args") << "/StatementListForm" << "{}" << false << "";
        QTest::newRow("goods list as text") << "/GoodsListForm" << R"({"mall":"1"})" << false << "";
        QTest::newRow("goods list without args") << "/GoodsListForm" << "" << false << "";
        QTest::newRow("finance without title") << "/FinanceForm" << "{}" << false << "";
        QTest::newRow("finance with number title") << "/FinanceForm" << R"({"title":3})" << false << "";
        QTest::newRow("goods totals without type") << "/GoodsTotalListForm" << "{}" << false << "";
        // parCode alone is not enough; the title is required.
        QTest::newRow("subjects without title") << "/SubjectListForm" << R"({"parCode":"1002"})" << false << "";
    }
    // With the editors installed each bill route builds its editor, for the
    // types it serves and with the arguments it reads; another type gets the stand-in.
    void billRoutesBuildTheirEditors_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("editor"); // "" the stand-in
        // An argument that was not given leaves its place empty, so "13,," is type 13 with neither
        // bill nor partner.
        QTest::addColumn<QString>("given");  // typeId, billId, tpId the editor gets
        QTest::newRow("sale") << "/GoodsBillForm" << R"({"typeId":4,"billId":17,"tpId":8})" << "GoodsBillForm" << "4,17,8";
        QTest::newRow("payment") << "/MoneyBillForm" << R"({"typeId":13})" << "MoneyBillForm" << "13,,";
        QTest::newRow("receipt of a customer") << "/MoneyBillForm" << R"({"typeId":14,"billId":5,"tpId":3})"
                                               << "MoneyBillForm" << "14,5,3";
        QTest::newRow("expense drops tpId") << "/ExpenseBillForm" << R"({"typeId":15,"tpId":3})" << "ExpenseBillForm"
                                            << "15,,";
        QTest::newRow("other income") << "/ExpenseBillForm" << R"({"typeId":16,"billId":2})" << "ExpenseBillForm" << "16,2,";
        // The money editor is installed here too, yet type 4 is none of its types, so the route
        // builds a PreparingPage, not an editor for the wrong bill.
        QTest::newRow("money route, goods type") << "/MoneyBillForm" << R"({"typeId":4})" << "" << "";
        QTest::newRow("expense route, money type") << "/ExpenseBillForm" << R"({"typeId":14})" << "" << "";
    }
    void billRoutesBuildTheirEditors() {
        QFETCH(QString, route);
        QFETCH(QString, args);
        QFETCH(QString, editor);
        QFETCH(QString, given);
        // A copy of the whole table, so that the test puts back exactly what it found, whether or
        // not editors were installed.
        const auto installed = FormRoutes::billFormBuilders;
        for (const char *name : {"GoodsBillForm", "MoneyBillForm", "ExpenseBillForm"})
            FormRoutes::billFormBuilders.insert(QString::fromLatin1(name), [name](const BillFormArgs &a) -> QWidget * {
                // A bare widget records which builder ran in its object name and what it received
                // in a property, so no real editor is needed.
                auto *w = new QWidget;
                w->setObjectName(QString::fromLatin1(name));
                const auto text = [](const std::optional<int> &v) { return v ? QString::number(*v) : QString(); };
                // The first arg() fills %1 and the second fills %2 and %3 together: type 14, bill
                // 5 and partner 3 give "14,5,3".
                w->setProperty("given", QStringLiteral("%1,%2,%3").arg(a.typeId).arg(text(a.billId), text(a.tpId)));
                return w;
            });
        auto screen = build(route, routeArgs(args));
        // Put back right after the build and before the first check, since a failing check leaves
        // the function.
        FormRoutes::billFormBuilders = installed;
        QVERIFY(screen);
        if (editor.isEmpty()) {
            QVERIFY(qobject_cast<PreparingPage *>(screen.get()));
            return;
        }
        QVERIFY(!qobject_cast<PreparingPage *>(screen.get()));
        QCOMPARE(screen->objectName(), editor);
        QCOMPARE(screen->property("given").toString(), given);
    }

    // The batch expiry form takes its one whole number at 0, whatever the call gives.
    void batchExpiryAtZero() {
        // The warehouse number is a key this form does not read; it neither refuses the screen nor
        // changes the state.
        auto screen = build("/BatchExpQueryForm", routeArgs(R"({"warehouseId":5})"));
        auto *form = qobject_cast<BatchExpQueryForm *>(screen.get());
        QVERIFY(form);
        QCOMPARE(form->expState(), 0);
    }
    void argumentRules() {
        QFETCH(QString, route);
        QFETCH(QString, args);
        QFETCH(bool, built);
        QFETCH(QString, read);
        auto screen = build(route, routeArgs(args));
        QCOMPARE(bool(screen), built);
        // A refused screen has nothing more to compare. The rows that do build are bill routes,
        // whose PreparingPage keeps its arguments for the checks below.
        if (!built)
            return;
        auto *page = qobject_cast<PreparingPage *>(screen.get());
        QVERIFY(page);
        // The screen's name is the route without its slash: "/GoodsBillForm" becomes
        // "GoodsBillForm".
        QCOMPARE(page->screenName(), route.mid(1));
        // The expected text is parsed and dumped again to even out spacing; the order of keys
        // still counts.
        QCOMPARE(QString::fromStdString(page->arguments().dump()), QString::fromStdString(ordered_json::parse(read.toStdString()).dump()));
    }
};

KELVO_TEST_CLASS(TestRouteTable);
#include "tst_route_table.moc"
