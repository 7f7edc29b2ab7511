/*
 * Checks the unit and attribute models against the fixture's shop, by the requests they send and
 * by what they give back. Each test builds its own Shop, runs a model coroutine to its end with
 * QCoro::waitFor, then reads the logged query or body, the toasts and the result. Bodies are
 * compared as dumped JSON text, so key order counts, and so does the difference between a number
 * and a text. Later steps of a test use ids made by earlier ones, so the steps can't be reordered
 * freely.
 */
#include "records_fixture.h"
#include "model/attr_model.h"
#include "model/unit_model.h"
#include "support/test_registry.h"

#include <QTest>

using namespace recordstest;

namespace {

const QString kUnits = QStringLiteral("base/unit/list");

// A missing id becomes JSON null, while an id of 0 stays 0. The rate is taken as Json so that it
// reaches the dump in the form given: 1.0 stays a number and "12" keeps its quotes.
Json entry(std::optional<int> id, const char *name, Json rate) {
    return Json{{"id", id ? Json(*id) : Json()}, {"name", name}, {"rate", std::move(rate)}};
}

// Copies the names out, so that a list taken before a change can be compared with the cache after
// it. A type without a name still takes its place, as an empty string.
QStringList typeNames() {
    QStringList out;
    for (const auto &t : Firm::attrTypeList)
        out.append(t.name.value_or(QString()));
    return out;
}

} // namespace

class TestUnitModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadList() {
        Shop shop;
        const auto all = QCoro::waitFor(UnitModel::loadList(1));
        QCOMPARE(shop.lastQuery("GET", kUnits), (Query{{"page", "1"}, {"page_size", "30"}}));
        QCOMPARE(all.size(), qsizetype(std::min<size_t>(30, shop.store().units().size())));
        const int id = *all.first().id;
        const auto one = QCoro::waitFor(UnitModel::loadList(1, {.unitId = id}));
        QCOMPARE(shop.lastQuery("GET", kUnits), (Query{{"page", "1"}, {"page_size", "30"}, {"id", QString::number(id)}}));
        QCOMPARE(one.size(), 1);
        // A q that is set is sent even when its string is null: the query gets q="" here, and has
        // no q at all in the calls above.
        QCoro::waitFor(UnitModel::loadList(2, {.pageSize = 50, .q = QString()}));
        QCOMPARE(shop.lastQuery("GET", kUnits), (Query{{"page", "2"}, {"page_size", "50"}, {"q", ""}}));
        // A refused load gives an empty list, so the caller learns the reason from the toast
        // alone, which is shown for 5000 ms.
        shop.refuseNext("GET", kUnits, QStringLiteral("单位读取失败"));
        QVERIFY(QCoro::waitFor(UnitModel::loadList(1)).isEmpty());
        QCOMPARE(shop.toasts.shown.last().durationMs, 5000);
        QCOMPARE(UnitModel::typeName(5), QString());
        QCOMPARE(UnitModel::typeName(3), QString("多包装"));
    }

    void saveAppendDelete() {
        Shop shop;
        // The empty name is stopped before any request: the toast shows and no POST is counted.
        QVERIFY(!QCoro::waitFor(UnitModel::saveUnit(InfoAction::ADD, std::nullopt, QString(), Json::array(), 0)));
        QCOMPARE(shop.toasts.texts(), QStringList{"必须输入单位名称"});
        QCOMPARE(shop.count("POST", kUnits), 0);

        const auto made = QCoro::waitFor(UnitModel::saveUnit(
            InfoAction::ADD, std::nullopt, QStringLiteral("盘"),
            Json::array({entry(0, "盘", 1.0), entry(std::nullopt, "箱", "12")}), 3));
        QVERIFY(made);
        QCOMPARE(shop.lastBody("POST", kUnits).dump(),
                 std::string(R"({"base_unit_name":"盘","base_unit_id":null,"unit_type":3,"spec_list":[{"id":0,"name":"盘","rate":1.0},{"id":null,"name":"箱","rate":"12"}]})"));
        QCOMPARE(shop.toasts.texts().last(), QString(" 单位保存成功！"));
        // The base comes first and a package carries its rate in base units, so 箱 with a rate of
        // 12 reads 箱(12盘).
        QCOMPARE(made->specNames, std::optional<QString>("盘,箱(12盘)"));
        QCOMPARE(made->defaultSpecId.get(), made->specList.first().id.get());

        const auto spec = QCoro::waitFor(UnitModel::appendSpec(*made->id, QStringLiteral("大箱"), 10));
        QVERIFY(spec);
        // The rate given as the int 10 goes out as 10.0, unlike the rates of saveUnit, which keep
        // the form they were given in.
        QCOMPARE(shop.lastBody("POST", "base/unit/append_spec").dump(),
                 QStringLiteral(R"({"spec_name":"大箱","spec_rate":10.0,"unit_id":%1})").arg(*made->id).toStdString());
        QVERIFY(!QCoro::waitFor(UnitModel::appendSpec(*made->id, QStringLiteral("大箱"), 10)));
        QCOMPARE(shop.toasts.texts().last(), QString("规格【大箱】已存在"));

        // A refused save: its message, no unit.
        QVERIFY(!QCoro::waitFor(UnitModel::saveUnit(InfoAction::ADD, std::nullopt, QStringLiteral("盘"),
                                                    Json::array({entry(0, "盘", 1)}), 0)));
        QCOMPARE(shop.toasts.texts().last(), QString("单位【盘】已存在"));

        // A unit that goods use stays.
        const int used = *Firm::defaultUnit->id;
        QCoro::waitFor(UnitModel::deleteUnit(used));
        QCOMPARE(shop.lastBody("DELETE", kUnits).dump(), QStringLiteral(R"({"id":%1})").arg(used).toStdString());
        // Goods must hold the unit before its delete can be refused for that reason, so the
        // message is checked only when they were made.
        if (shop.createPlain(QStringLiteral("用单位款"), "DW-1")) {
            QCoro::waitFor(UnitModel::deleteUnit(used));
            QVERIFY(shop.toasts.texts().last().contains("已被货品使用"));
        }
        QCoro::waitFor(UnitModel::deleteUnit(*made->id));
        QCOMPARE(QCoro::waitFor(UnitModel::loadList(1, {.unitId = *made->id})).size(), 0);
    }
};

class TestAttrModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void queries() {
        Shop shop;
        QCoro::waitFor(AttrModel::getAttrList());
        QCOMPARE(shop.lastQuery("GET", "base/attr/list"), (Query{{"page", "1"}, {"page_size", "50"}}));
        // As with a unit's q, an empty id list that is set is sent as id_list="", while one left
        // out adds no key.
        QCoro::waitFor(AttrModel::getAttrList({.typeId = 31, .idList = QList<int>{}}));
        QCOMPARE(shop.lastQuery("GET", "base/attr/list"),
                 (Query{{"page", "1"}, {"page_size", "50"}, {"type_id", "31"}, {"id_list", ""}}));
        QCoro::waitFor(AttrModel::loadAttrType(1, 50));
        QCOMPARE(shop.lastQuery("GET", "base/attr/type"), (Query{{"page", "1"}, {"page_size", "50"}}));
        const auto one = QCoro::waitFor(AttrModel::loadAttrType(1, 1, Firm::attrTypeList.first().id));
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().id, Firm::attrTypeList.first().id);
        const auto packages = QCoro::waitFor(AttrModel::getAttrPackage());
        QCOMPARE(packages.size(), Firm::attrTypeList.size());
    }

    // Firm::attrTypeList follows the types created, renamed and deleted.
    void cacheFollowsChanges() {
        Shop shop;
        const QStringList before = typeNames();
        // The first argument goes out as "multi". A missing id makes a new type, and the call
        // gives back the id that the rest of the test works with.
        const auto made = QCoro::waitFor(AttrModel::updateAttrType(true, std::nullopt, QStringLiteral("产地")));
        QVERIFY(made);
        QCOMPARE(shop.lastBody("POST", "base/attr/type").dump(), std::string(R"({"type_id":null,"type_name":"产地","multi":true})"));
        QCOMPARE(typeNames(), before + QStringList{"产地"});
        QVERIFY(Firm::attrTypeList.last().multi);

        // With an id the same call changes the type: the cached entry gets the new name and flag
        // in its place, and the list does not grow.
        QCOMPARE(QCoro::waitFor(AttrModel::updateAttrType(false, *made, QStringLiteral("原产地"))), made);
        QCOMPARE(typeNames(), before + QStringList{"原产地"});
        QVERIFY(!Firm::attrTypeList.last().multi);

        // A value in use: -2 without a word, then forced.
        const auto value = QCoro::waitFor(AttrModel::saveAttr(QStringLiteral("云南"), *made));
        QVERIFY(value);
        QCOMPARE(shop.lastBody("POST", "base/attr/list").dump(),
                 QStringLiteral(R"({"id":null,"name":"云南","type_id":%1})").arg(*made).toStdString());
        // An id as the third argument turns the save into a PUT, and the same id comes back.
        QCOMPARE(QCoro::waitFor(AttrModel::saveAttr(QStringLiteral("云南省"), *made, value)), value);
        QCOMPARE(shop.count("PUT", "base/attr/list"), 1);
        QVERIFY(shop.createGoods(Json{{"name", "产地款"}, {"code", "CD-1"}, {"unit_id", *Firm::defaultUnit->id},
                                      {"class_id", Firm::defaultGoodsClass->id.get()}, {"class_par_id", 0},
                                      {"status", 1}, {"attr_list", Json::array({Json{{"id", *value}}})}}));
        // Taken before the delete, so that an equal count afterwards shows that -2 came without a
        // toast.
        const int toasts = int(shop.toasts.shown.size());
        QCOMPARE(QCoro::waitFor(AttrModel::deleteAttrType(*made)), -2);
        QCOMPARE(shop.lastBody("DELETE", "base/attr/type").dump(), QStringLiteral(R"({"id":%1})").arg(*made).toStdString());
        QCOMPARE(int(shop.toasts.shown.size()), toasts);
        QCOMPARE(typeNames(), before + QStringList{"原产地"});
        QVERIFY(!QCoro::waitFor(AttrModel::deleteAttr(*value)));
        // The "force" key is sent only when asked for; the plain delete above sent the id alone.
        // Forcing removes the type although goods still hold its value.
        const int forced = QCoro::waitFor(AttrModel::deleteAttrType(*made, true));
        QCOMPARE(forced, 0);
        QCOMPARE(shop.lastBody("DELETE", "base/attr/type").dump(),
                 QStringLiteral(R"({"id":%1,"force":true})").arg(*made).toStdString());
        QCOMPARE(typeNames(), before);
    }

    void topAndDelete() {
        Shop shop;
        const int type = Firm::attrTypeList.first().id.value_or(0);
        // A value no goods holds, so that it can go.
        QVERIFY(QCoro::waitFor(AttrModel::saveAttr(QStringLiteral("临时品牌"), type)));
        auto values = QCoro::waitFor(AttrModel::getAttrList({.typeId = type}));
        // With a single value, the last would also be the first, and the check after topAttr would
        // pass without any move.
        QVERIFY(values.size() >= 2);
        const int last = values.last().id.get();
        QCoro::waitFor(AttrModel::topAttr(last, type));
        QCOMPARE(shop.lastBody("POST", "base/attr/top").dump(),
                 QStringLiteral(R"({"id":%1,"type_id":%2})").arg(last).arg(type).toStdString());
        QCOMPARE(QCoro::waitFor(AttrModel::getAttrList({.typeId = type})).first().id.get(), last);
        QVERIFY(QCoro::waitFor(AttrModel::deleteAttr(last)));
        // The list in values was read before the move and the delete, so its size still counts the
        // value that is now gone.
        QCOMPARE(QCoro::waitFor(AttrModel::getAttrList({.typeId = type})).size(), values.size() - 1);
    }
};

KELVO_TEST_CLASS(TestUnitModel);
KELVO_TEST_CLASS(TestAttrModel);
#include "tst_unit_attr_models.moc"
