/*
 * Checks how a route name and its arguments are matched to a module and how that decides access,
 * using a small module list installed by hand instead of a server. A second class checks rules
 * that need no loaded data: the bill type sets and the reading of id texts. The module list is
 * static and shared, so it is rebuilt before each test, and the expected ids in the rows depend on
 * the order and the maps of those modules.
 */
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/firm.h"

#include <QTest>
#include <qcoro/qcorotask.h>

// Lets an optional Json be used as a column type in the data tables and be read back with QFETCH.
Q_DECLARE_METATYPE(std::optional<Json>)

namespace {
// The modules as the server lists them, in this order (ids not sorted).
const char *const kModuleRows = R"([
  {"id": 9, "name": "销售单", "form_names": "GoodsBillForm,MoneyBillForm", "page_names": "GoodsBillPage",
   "arguments": {"typeId": 4, "mall": 0}, "formArguments": {"typeId": 4}, "named_routes": true, "power": true},
  {"id": 3, "name": "进货单", "form_names": "GoodsBillForm", "page_names": "GoodsBillPage",
   "arguments": {"typeId": 1}, "formArguments": {"typeId": 1}, "named_routes": true, "power": false},
  {"id": 5, "name": "销售报表", "form_names": "SaleReportForm", "page_names": "SaleReportPage",
   "formArguments": {"typeId": 4}, "named_routes": true, "power": true},
  {"id": 6, "name": "员工资料", "form_names": "OwnerListForm", "page_names": "OwnerListPage",
   "named_routes": true},
  {"id": 7, "name": "商城直播", "form_names": "", "page_names": "", "named_routes": false, "power": true}
])";

// Clears first because the list is static and may hold modules of another test. The rows go in as
// 9, 3, 5, 6, 7, and the lookups rely on that order being kept.
void installModules() {
    Firm::moduleList.clear();
    for (const auto &m : Json::parse(kModuleRows))
        Firm::moduleList.insert(m.value("id", 0), ModuleData::fromJson(m));
}

// Separates two cases: a null pointer gives no arguments at all, while the text "null" gives an
// optional that holds a JSON null.
std::optional<Json> args(const char *json) {
    if (!json)
        return std::nullopt;
    return Json::parse(json);
}
} // namespace

class TestFirmModules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so a test may empty the list
    // without harming the next one.
    void init() { installModules(); }

    // A name must equal one whole piece of the comma-separated form or page names. Given arguments
    // must all be present with equal values in the module's map, which may hold more keys. Form
    // names are checked against formArguments, page names against arguments. The first module that
    // fits wins.
    void findModule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<Json>>("arguments");
        QTest::addColumn<int>("id"); // -1: an empty module without id

        QTest::newRow("first of two form names") << "GoodsBillForm" << args(nullptr) << 9;
        QTest::newRow("second of two form names") << "MoneyBillForm" << args(nullptr) << 9;
        QTest::newRow("part of a form name") << "GoodsBill" << args(nullptr) << -1;
        QTest::newRow("tail of a form name") << "BillForm" << args(nullptr) << -1;
        // This is exactly the text stored in module 9, yet it must not match, because the names
        // are compared after splitting.
        QTest::newRow("two names joined") << "GoodsBillForm,MoneyBillForm" << args(nullptr) << -1;
        QTest::newRow("page name") << "OwnerListPage" << args(nullptr) << 6;
        QTest::newRow("unknown name") << "NoSuchForm" << args(nullptr) << -1;
        // Module 7 has empty form and page names, so an unguarded comparison would find it.
        QTest::newRow("empty name never matches empty names") << "" << args(nullptr) << -1;
        // Modules 9 and 3 both have this page. Module 9 was inserted first and is found, although
        // 3 is the smaller id.
        QTest::newRow("map order, not id order") << "GoodsBillPage" << args(nullptr) << 9;
        QTest::newRow("page arguments with a further key") << "GoodsBillPage" << args(R"({"typeId": 4})") << 9;
        // Module 9 has the page too, but its typeId is 4. The search must go on past it to module
        // 3.
        QTest::newRow("page arguments choose the later module") << "GoodsBillPage" << args(R"({"typeId": 1})") << 3;
        QTest::newRow("form arguments for a form name") << "GoodsBillForm" << args(R"({"typeId": 1})") << 3;
        QTest::newRow("page name reads arguments, not formArguments")
            << "GoodsBillPage" << args(R"({"mall": 0})") << 9;
        QTest::newRow("form name reads formArguments, not arguments")
            << "GoodsBillForm" << args(R"({"mall": 0})") << -1;
        // Module 5 has typeId 4 in formArguments only. A page name must not fall back to that map.
        QTest::newRow("page without arguments map, formArguments would match")
            << "SaleReportPage" << args(R"({"typeId": 4})") << -1;
        QTest::newRow("form with formArguments") << "SaleReportForm" << args(R"({"typeId": 4})") << 5;
        QTest::newRow("page without map, no arguments asked") << "SaleReportPage" << args(nullptr) << 5;
        QTest::newRow("unequal value") << "SaleReportForm" << args(R"({"typeId": 5})") << -1;
        // The number 4 and the text "4" are different JSON values, and no conversion is made.
        QTest::newRow("value of another kind") << "SaleReportForm" << args(R"({"typeId": "4"})") << -1;
        QTest::newRow("key missing from the module") << "SaleReportForm" << args(R"({"typeId": 4, "x": 1})") << -1;
        // Empty arguments ask for no key but still count as given. Module 6 has neither map and is
        // passed over, while module 5 in the next row has formArguments and fits.
        QTest::newRow("empty arguments need a map") << "OwnerListForm" << args("{}") << -1;
        QTest::newRow("empty arguments with a map") << "SaleReportForm" << args("{}") << 5;
        QTest::newRow("null arguments count as none") << "OwnerListForm" << args("null") << 6;
    }
    void findModule() {
        QFETCH(QString, name);
        QFETCH(std::optional<Json>, arguments);
        QFETCH(int, id);
        const ModuleData found = Firm::findModule(name, arguments);
        QCOMPARE(found.id.value_or(-1), id);
        // A miss has to return a wholly empty module, not one that lacks only its id.
        if (id < 0)
            QCOMPARE(found, ModuleData());
    }

    void findModuleInEmptyList() {
        Firm::moduleList.clear();
        QVERIFY(!Firm::findModule(QStringLiteral("GoodsBillForm")).id);
    }

    // Access is refused only when a module is found and its power is not true. A route that no
    // module lists is open.
    void modulePower_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<Json>>("arguments");
        QTest::addColumn<bool>("allowed");

        QTest::newRow("no module lists the route") << "NoSuchForm" << args(nullptr) << true;
        // No module has typeId 12, so the lookup finds nothing and the route counts as unlisted,
        // even though its name is known.
        QTest::newRow("arguments no module carries") << "GoodsBillForm" << args(R"({"typeId": 12})") << true;
        QTest::newRow("power true") << "GoodsBillForm" << args(R"({"typeId": 4})") << true;
        QTest::newRow("power false") << "GoodsBillForm" << args(R"({"typeId": 1})") << false;
        // Module 6 is found but has no power member, which counts as refused.
        QTest::newRow("power absent") << "OwnerListForm" << args(nullptr) << false;
        // Module 9 comes first and has power true, so the refusal stored in module 3 for the same
        // page plays no part.
        QTest::newRow("first module decides") << "GoodsBillPage" << args(nullptr) << true;
    }
    void modulePower() {
        QFETCH(QString, name);
        QFETCH(std::optional<Json>, arguments);
        QFETCH(bool, allowed);
        // Made anew for each row, so the toast of a refused row cannot be counted in the next.
        ToastRecorder toasts;
        QCOMPARE(QCoro::waitFor(Firm::modulePower(name, arguments)), allowed);
        QCOMPARE(toasts.texts(), allowed ? QStringList() : QStringList{QStringLiteral("你没有权限进入此模块！")});
    }
};
KELVO_TEST_CLASS(TestFirmModules);

class TestFirmRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void billTypes_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<bool>("inStockOut"); // inStockType with inSide false
        QTest::addColumn<bool>("inStockIn");  // with inSide true
        QTest::addColumn<bool>("costPrice");

        // The types that are in stock whatever inSide says. Type 11 joins them only when inSide is
        // true.
        const QList<int> inStock{1, 5, 8, 10};
        // Each id from 0 to 17 gets a row, so a type wrongly added to a rule fails just like a
        // missing one. Type 10 gives true in all three columns, type 11 only in the second and
        // type 7 only in the third.
        for (int t = 0; t <= 17; ++t) {
            const bool in = inStock.contains(t);
            QTest::addRow("type %d", t) << t << in << (in || t == 11) << (t == 7 || t == 10);
        }
    }
    void billTypes() {
        QFETCH(int, typeId);
        QFETCH(bool, inStockOut);
        QFETCH(bool, inStockIn);
        QFETCH(bool, costPrice);
        QCOMPARE(BT::inStockType(typeId, false), inStockOut);
        QCOMPARE(BT::inStockType(typeId, true), inStockIn);
        QCOMPARE(BT::costPriceType(typeId), costPrice);
    }

    void idList_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("ids");

        QTest::newRow("three ids") << "1,2,3" << QList<int>{1, 2, 3};
        QTest::newRow("one id") << "2" << QList<int>{2};
        QTest::newRow("zero") << "0" << QList<int>{0};
        QTest::newRow("empty text") << "" << QList<int>{};
        QTest::newRow("empty piece") << "1,,3" << QList<int>{1, 3};
        QTest::newRow("trailing comma") << "1,2," << QList<int>{1, 2};
        QTest::newRow("only a comma") << "," << QList<int>{};
        QTest::newRow("non-numeric piece") << "1,a,3" << QList<int>{1, 3};
        // "2.5" is not a whole number and is dropped; it is not cut down to 2.
        QTest::newRow("real piece") << "1,2.5" << QList<int>{1};
        // Spaces around a piece are ignored, so " 4 " still gives 4.
        QTest::newRow("spaces around") << " 4 , 5" << QList<int>{4, 5};
    }
    // Calls the conversion directly, without a reply around it, so a failure here points to the
    // parsing and not to a load.
    void idList() {
        QFETCH(QString, text);
        QFETCH(QList<int>, ids);
        QCOMPARE(Firm::idList(text), ids);
    }
};
KELVO_TEST_CLASS(TestFirmRules);

#include "tst_firm_modules.moc"
