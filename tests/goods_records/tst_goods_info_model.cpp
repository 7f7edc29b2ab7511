#include "records_fixture.h"
#include "model/goods_info_model.h"
#include "model/goods_list_model.h"
#include "support/test_registry.h"
#include "util/image_utils.h"

#include <QTest>
#include <QUuid>

using namespace recordstest;

namespace {

const QString kInfo = QStringLiteral("base/goods/info");

// A detail picture just chosen, as the pickers make one: its bytes and a name of its own.
ImgData chosen(QColor colour) {
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return ImgData{.source = ImgSource::bytes, .path = QStringLiteral("chosen.png"), .name = uuid + ".png",
                   .bytes = mediatest::png(colour), .ext = QStringLiteral("png")};
}

// A main photo just chosen for a goods that had none.
ImgData chosenPhoto(QColor colour) {
    ImgData img = chosen(colour);
    img.name.clear();
    return img;
}

// A model of a new goods named `name`, ready to save.
void fill(GoodsInfoModel &m, const QString &name) {
    QCoro::waitFor(m.initGoodsInfo());
    m.nameCtrl = name;
    m.codeCtrl = QString();
}

QStringList keys(const Json &j) {
    QStringList out;
    for (const auto &[k, v] : j.items())
        out.append(QString::fromStdString(k));
    return out;
}

// The values chosen for an attribute type, and their names.
qsizetype chosenCount(const GoodsInfoModel &m, int typeId) {
    const auto *values = m.attrSelectMap.find(typeId);
    return values ? values->size() : 0;
}
QString chosenNames(const GoodsInfoModel &m, int typeId) {
    const auto *names = m.attrNameMap.find(typeId);
    return names ? *names : QString();
}

QList<SkuGroupDataSkuList> ownItems(int n, int first = 1) {
    QList<SkuGroupDataSkuList> out;
    for (int i = 0; i < n; ++i)
        out.append({.id = first + i, .name = QStringLiteral("项%1").arg(i)});
    return out;
}

} // namespace

class TestGoodsInfoModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A goods of 件/箱(20件) with prices, colours, sizes, a brand, limits and
    // pictures, saved, read back and its pictures served.
    void newGoodsWithEverything() {
        Shop shop;
        AnswerUi ui;
        const Json *unitJson = shop.unitNamed(QStringLiteral("件"));
        QVERIFY(unitJson);
        const UnitData unit = UnitData::fromJson(*unitJson);
        QCOMPARE(unit.unitType, std::optional<int>(3));
        int boxSpec = 0;
        for (const auto &s : unit.specList)
            if (s.unitRate.value_or(0) == 20)
                boxSpec = s.id.get();
        QVERIFY(boxSpec);
        int brandType = 0, brandValue = 0;
        for (const auto &t : shop.store().attrTypes())
            if (t.value("name", std::string()) == "品牌")
                brandType = t.value("id", 0);
        for (const auto &v : shop.store().attrValues())
            if (v.value("type_id", 0) == brandType && !brandValue)
                brandValue = v.value("id", 0);
        QVERIFY(brandType && brandValue);

        GoodsInfoModel m;
        fill(m, QStringLiteral("  全棉套头卫衣  "));
        m.codeCtrl = QStringLiteral("WY-2601");
        m.barcodeCtrl = QStringLiteral("6922222222225");
        m.selectUnitValue = unit;
        m.setGoodsSku(GoodsInfoModel::kColor, {{.id = 11, .name = "黑色"}, {.stdId = 25, .name = "雾霾蓝"}});
        m.setGoodsSku(GoodsInfoModel::kSize, {{.id = 21, .name = "M"}, {.id = 22, .name = "L"}});
        AttrData brand;
        brand.id = brandValue;
        brand.name = QStringLiteral("品牌值");
        m.setGoodsAttr(brandType, {brand});
        m.stockWarn = true;
        m.upperLimitCtrl = "500";
        m.lowerLimitCtrl = "20";
        m.photo = chosenPhoto(Qt::red);
        m.photoList = {chosen(Qt::green), chosen(Qt::blue)};
        GoodsInfoModel::PriceMap prices;
        const QString base = QString::number(unit.defaultSpecId.get());
        prices[base].insert("2", "59");
        prices[QString::number(boxSpec)].insert("2", "1180");
        prices["99999"].insert("2", "7"); // typed for another unit's spec

        const auto saved = QCoro::waitFor(m.saveGoodsInfo(std::nullopt, prices));
        QVERIFY(saved);
        const int id = saved->id.get();
        const Json body = shop.lastBody("POST", kInfo);
        QCOMPARE(keys(body), (QStringList{"id", "name", "code", "unit_id", "class_id", "class_par_id", "price", "barcode",
                                          "photo", "comment", "attr_list", "photo_list", "price_list", "color_list",
                                          "size_list", "std_color_list", "std_size_list", "status", "batch_state",
                                          "exp_state", "sn_state", "exp_days", "warn_days", "stock_warn", "upper_limit",
                                          "lower_limit", "shelves", "moq", "video", "video_thumbnail"}));
        QVERIFY(body["id"].is_null());
        QVERIFY(body["name"] == Json("全棉套头卫衣"));
        QVERIFY(body["unit_id"] == Json(*unit.id));
        QCOMPARE(body["price"].dump(), std::string("59.0")); // the default level's price of the default spec
        QCOMPARE(body["price_list"].dump(),
                 QStringLiteral(R"({"%1":{"2":"59"},"%2":{"2":"1180"}})").arg(base).arg(boxSpec).toStdString());
        QCOMPARE(body["color_list"].dump(), std::string("[11]"));
        QCOMPARE(body["std_color_list"].dump(), std::string("[25]"));
        QCOMPARE(body["size_list"].dump(), std::string("[21,22]"));
        QCOMPARE(body["attr_list"].dump(),
                 QStringLiteral(R"([{"id":%1,"name":"品牌值","sort_id":null,"sys":null,"type_id":null,"std":null,"select":false}])")
                     .arg(brandValue).toStdString());
        QVERIFY(body["upper_limit"] == Json(500));
        QVERIFY(body["lower_limit"] == Json(20));
        QVERIFY(body["exp_days"] == Json(0));
        QCOMPARE(body["moq"].dump(), std::string("0.0"));
        const QString photo = QString::fromStdString(body["photo"].get<std::string>());
        QVERIFY(photo.startsWith("goods/10001/"));
        QCOMPARE(body["photo_list"].size(), size_t(2));
        QVERIFY(body["video"] == Json(""));

        // Read back.
        const auto info = QCoro::waitFor(GoodsListModel::getGoodsInfo(id));
        QVERIFY(info);
        QCOMPARE(info->name, std::optional<QString>("全棉套头卫衣"));
        QCOMPARE(info->upperLimit, std::optional<int>(500));
        QCOMPARE(info->lowerLimit, std::optional<int>(20));
        QCOMPARE(info->stockWarn, std::optional<bool>(true));
        QCOMPARE(info->color.size(), 2);
        QCOMPARE(info->size.size(), 2);
        QCOMPARE(info->attr.size(), 1);
        QCOMPARE(info->priceOf(2, boxSpec), std::optional<double>(1180));
        QCOMPARE(info->photo, photo);
        QCOMPARE(info->photoList->size(), 2);
        // The pictures are in the store and served by the delivery host.
        for (const QString &name : QStringList{photo} + *info->photoList) {
            QVERIFY2(shop.cos().contains(name), qPrintable(name));
            QCOMPARE(mediatest::fetch(ImageUtils::imageUrl(name)).status, 200);
        }
        QCOMPARE(shop.count("DELETE", "other/cos/delete"), 0);
        // The model now holds the stored names.
        QCOMPARE(m.photo.source, ImgSource::net);
        QCOMPARE(m.photo.name, photo);
        QCOMPARE(m.photoList[1].name, info->photoList->at(1));
    }

    // A changed detail image: the new object is stored before the old one goes.
    void replacingADetailImage() {
        Shop shop;
        AnswerUi ui;
        GoodsInfoModel first;
        fill(first, QStringLiteral("换图款"));
        first.photoList = {chosen(Qt::green), chosen(Qt::blue)};
        const auto saved = QCoro::waitFor(first.saveGoodsInfo(std::nullopt, {}));
        QVERIFY(saved);
        const int id = saved->id.get();

        GoodsInfoModel m;
        QCoro::waitFor(m.initGoodsInfo());
        QCoro::waitFor(m.loadGoodsInfo(id));
        QCOMPARE(m.photoList.size(), 2);
        const QString old = m.photoList[0].name;
        m.removePhoto(m.photoList[0]);
        m.photoList.insert(0, chosen(Qt::yellow));
        shop.cos().clearRequests();
        QVERIFY(QCoro::waitFor(m.saveGoodsInfo(id, {})));
        QCOMPARE(shop.count("PUT", kInfo), 1);
        QVERIFY(shop.lastBody("PUT", kInfo)["id"] == Json(id));
        const QString added = m.photoList[0].name;
        QVERIFY(shop.cos().contains(added));
        QVERIFY(!shop.cos().contains(old));
        QCOMPARE(shop.lastBody("DELETE", "other/cos/delete")["cos_name_list"].dump(),
                 Json::array({old.toStdString()}).dump());
        // The PUT of the new picture came before the deletion was asked for.
        const auto &cosRequests = shop.cos().requests();
        QVERIFY(!cosRequests.isEmpty() && cosRequests.first().startsWith("PUT /" + added));
        int deleteAt = -1, infoAt = -1;
        const auto &all = shop.server().requests();
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].path == "other/cos/delete")
                deleteAt = i;
            if (all[i].path == "other/cos/sign_list")
                infoAt = i;
        }
        QVERIFY(infoAt >= 0 && deleteAt > infoAt);

        // A stored image taken out goes only after the next accepted save.
        const ImgData second = m.photoList[1];
        m.removePhoto(second);
        QCOMPARE(m.removedPhotos(), QStringList{second.name});
        QVERIFY(shop.cos().contains(second.name));
        QVERIFY(QCoro::waitFor(m.saveGoodsInfo(id, {})));
        QVERIFY(!shop.cos().contains(second.name));
        QVERIFY(m.removedPhotos().isEmpty());
    }

    // A refused save keeps the model as typed and uploads nothing; the retry
    // stores each picture once and deletes nothing that was never stored.
    void refusedSaveThenRetry() {
        Shop shop;
        AnswerUi ui;
        GoodsInfoModel m;
        fill(m, QStringLiteral("重试款"));
        m.photo = chosenPhoto(Qt::red);
        m.photoList = {chosen(Qt::green), chosen(Qt::blue)};
        const ImgData photo = m.photo;
        const QList<ImgData> list = m.photoList;
        const qsizetype stored = shop.cos().names().size();
        shop.refuseNext("POST", kInfo, QStringLiteral("货品数量已达上限"));
        QVERIFY(!QCoro::waitFor(m.saveGoodsInfo(std::nullopt, {})));
        QCOMPARE(ui.tips, QStringList{"提示|货品数量已达上限"});
        QCOMPARE(m.photo, photo);
        QCOMPARE(m.photoList, list);
        QCOMPARE(m.nameCtrl, QString("重试款"));
        QCOMPARE(shop.cos().names().size(), stored);
        QCOMPARE(shop.count("POST", "other/cos/sign_list"), 0);

        QVERIFY(QCoro::waitFor(m.saveGoodsInfo(std::nullopt, {})));
        QCOMPARE(shop.cos().names().size(), stored + 3);
        QCOMPARE(shop.count("DELETE", "other/cos/delete"), 0);
        const Json body = shop.lastBody("POST", kInfo);
        QVERIFY(shop.cos().contains(QString::fromStdString(body["photo"].get<std::string>())));
    }

    // An upload that fails after the service took the record is told; the next
    // save uploads the pictures again and removes nothing that was never stored.
    void failedUploadIsReported() {
        Shop shop;
        AnswerUi ui;
        GoodsInfoModel m;
        fill(m, QStringLiteral("传图款"));
        m.photoList = {chosen(Qt::green)};
        const QList<ImgData> list = m.photoList;
        shop.refuseNext("GET", "other/cos/sign_list", QStringLiteral("签名服务暂不可用"));
        const auto saved = QCoro::waitFor(m.saveGoodsInfo(std::nullopt, {}));
        QVERIFY(saved);
        QCOMPARE(shop.toasts.texts().last(), QString("图片上传失败，货品已保存，但没有保存图片"));
        QCOMPARE(m.photoList, list);
        QVERIFY(QCoro::waitFor(m.saveGoodsInfo(saved->id.get(), {})));
        const QString name = QString::fromStdString(shop.lastBody("PUT", kInfo)["photo_list"][0].get<std::string>());
        QVERIFY(shop.cos().contains(name));
        QCOMPARE(shop.count("DELETE", "other/cos/delete"), 0);
    }

    // The checks run in turn, each with its toast; nothing is saved after a failure.
    void checks_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("toasts");
        QTest::addColumn<bool>("passes");
        const QStringList none;
        QTest::newRow("blank name") << "name=   " << QStringList{"货品名称不能为空！"} << false;
        QTest::newRow("marker in code") << "code=A┋1" << QStringList{"货品编号或名称不能包含 | 字符!"} << false;
        QTest::newRow("ascii bar passes") << "code=A|1" << none << true;
        QTest::newRow("serial, batch, packages")
            << "sn;batch;unit3"
            << QStringList{"序列号不能和带换算的多单位同时开启！", "序列号不能和批次保质期同时开启！",
                           "批次保质期功不能同时开启带换算的多单位！"}
            << false;
        QTest::newRow("batch with main and aux") << "batch;unit1" << QStringList{"批次保质期功不支持主副单位！"} << false;
        QTest::newRow("batch with colours") << "batch;unit0;colors=1"
                                            << QStringList{"批次保质期货品不能同时开启颜色尺码！"} << false;
        QTest::newRow("expiry without days") << "exp;unit0;days=0" << QStringList{"保质期天数输入不正确"} << false;
        QTest::newRow("expiry 30 days") << "exp;unit0;days=30" << none << true;
        QTest::newRow("days not a number") << "days=abc" << QStringList{"保质期天数必须是整数"} << false;
        QTest::newRow("warn days 2.5") << "warn=2.5" << QStringList{"预警天数必须是整数"} << false;
        QTest::newRow("limits empty") << "stock;upper=;lower=" << QStringList{"开启了库存预警\n则请输入库存上下限数量"} << false;
        QTest::newRow("lower above upper") << "stock;upper=5;lower=10" << QStringList{"库存下限不能大于上限"} << false;
        QTest::newRow("upper 0 is no limit") << "stock;upper=0;lower=10" << none << true;
        QTest::newRow("upper 10000000") << "stock;upper=10000000;lower=1"
                                        << QStringList{"库存上限输入过大，可以输入0，就代表不限制"} << false;
        QTest::newRow("upper 9999999") << "stock;upper=9999999;lower=1" << none << true;
        QTest::newRow("lower -10000000") << "stock;upper=0;lower=-10000000"
                                         << QStringList{"库存下限输入过大，可以输入0，就代表不限制"} << false;
        QTest::newRow("limit 2.5") << "stock;upper=2.5;lower=1" << QStringList{"库存上限必须是整数"} << false;
        QTest::newRow("limit abc") << "stock;upper=9;lower=abc" << QStringList{"库存下限必须是整数"} << false;
        QTest::newRow("limits ignored when off") << "upper=abc;lower=5" << none << true;
        QTest::newRow("20 images") << "images=20" << none << true;
        QTest::newRow("21 images") << "images=21" << QStringList{"详情图片不能超过20张"} << false;
        QTest::newRow("moq 9999999") << "moq=9999999" << none << true;
        QTest::newRow("moq 9999999.5") << "moq=9999999.5"
                                       << QStringList{"起订量输入过大，可以输入0，就代表不限制"} << false;
        QTest::newRow("moq abc") << "moq=abc" << QStringList{"起订量必须是数字"} << false;
    }
    void checks() {
        QFETCH(QString, setup);
        QFETCH(QStringList, toasts);
        QFETCH(bool, passes);
        Shop shop;
        AnswerUi ui;
        GoodsInfoModel m;
        fill(m, QStringLiteral("检查款") + QUuid::createUuid().toString(QUuid::Id128).left(8));
        for (const QString &part : setup.split(';', Qt::SkipEmptyParts)) {
            const QString key = part.section('=', 0, 0), value = part.section('=', 1);
            if (key == "name") m.nameCtrl = value;
            if (key == "code") m.codeCtrl = value;
            if (key == "sn") m.snState = true;
            if (key == "batch") m.batchState = true;
            if (key == "exp") m.expState = true;
            if (key.startsWith("unit")) m.selectUnit().unitType = key.mid(4).toInt();
            if (key == "colors") m.setGoodsSku(GoodsInfoModel::kColor, ownItems(value.toInt()));
            if (key == "days") m.expDaysCtrl = value;
            if (key == "warn") m.warnDaysCtrl = value;
            if (key == "stock") m.stockWarn = true;
            if (key == "upper") m.upperLimitCtrl = value;
            if (key == "lower") m.lowerLimitCtrl = value;
            if (key == "moq") m.moqCtrl = value;
            if (key == "images")
                for (int i = 0; i < value.toInt(); ++i)
                    m.photoList.append(ImgData::fromName(QStringLiteral("goods/10001/p%1.jpg").arg(i)));
        }
        QCOMPARE(QCoro::waitFor(m.submitVerify(std::nullopt)), passes);
        QCOMPARE(shop.toasts.texts(), toasts);
        // The duplicate question is asked only when the checks passed.
        QCOMPARE(shop.count("GET", "base/goods/duplicate_check"), passes ? 1 : 0);
        QVERIFY(ui.confirms.isEmpty());
        QCOMPARE(shop.count("POST", kInfo), 0);
    }

    // A duplicate is saved only when the user agrees.
    void duplicates() {
        Shop shop;
        AnswerUi ui;
        QVERIFY(shop.createPlain(QStringLiteral("重名款"), "CM-1"));
        GoodsInfoModel m;
        fill(m, QStringLiteral("重名款"));
        QVERIFY(!QCoro::waitFor(m.saveGoodsInfo(std::nullopt, {})));
        QCOMPARE(ui.confirms, QStringList{"当前录入的名称与【重名款】的名称重复，确认继续保存吗？"});
        QCOMPARE(shop.count("POST", kInfo), 1); // the goods made above only
        QCOMPARE(shop.lastQuery("GET", "base/goods/duplicate_check"),
                 (Query{{"id", QString()}, {"name", "重名款"}, {"code", ""}, {"barcode", ""}}));
        QCOMPARE(shop.sent("GET", "base/goods/duplicate_check").last().query.at(0), (QPair<QString, QString>("id", "")));
        ui.confirmAnswer = true;
        QVERIFY(QCoro::waitFor(m.saveGoodsInfo(std::nullopt, {})));
        // A failed duplicate check stops the save after its toast.
        shop.refuseNext("GET", "base/goods/duplicate_check", QStringLiteral("查重失败"));
        QVERIFY(!QCoro::waitFor(m.submitVerify(std::nullopt)));
        QCOMPARE(shop.toasts.texts().last(), QString("查重失败"));
    }

    // Colours and sizes up to 100 each and attribute values up to 500 are sent.
    void itemLimits_data() {
        QTest::addColumn<int>("own");
        QTest::addColumn<int>("standard");
        QTest::addColumn<int>("attrs");
        QTest::addColumn<QString>("toast");
        QTest::newRow("100 sizes") << 100 << 0 << 0 << "";
        QTest::newRow("60 own and 41 standard") << 60 << 41 << 0 << "货品选择的颜色尺码太多，请减少后保存。";
        QTest::newRow("500 values") << 0 << 0 << 500 << "";
        QTest::newRow("501 values") << 0 << 0 << 501 << "货品选择的辅助属性明细太多，请减少后保存。";
    }
    void itemLimits() {
        QFETCH(int, own);
        QFETCH(int, standard);
        QFETCH(int, attrs);
        QFETCH(QString, toast);
        Shop shop;
        AnswerUi ui;
        GoodsInfoModel m;
        fill(m, QStringLiteral("明细款"));
        auto sizes = ownItems(own);
        for (int i = 0; i < standard; ++i)
            sizes.append({.stdId = 500 + i, .name = QStringLiteral("标准%1").arg(i)});
        m.setGoodsSku(GoodsInfoModel::kSize, sizes);
        m.setGoodsSku(GoodsInfoModel::kColor, ownItems(own ? 100 : 0, 1000));
        QList<AttrData> values;
        for (int i = 0; i < attrs; ++i) {
            AttrData v;
            v.id = i + 1;
            values.append(v);
        }
        m.setGoodsAttr(31, values);
        QCoro::waitFor(m.saveGoodsInfo(std::nullopt, {}));
        QCOMPARE(shop.count("POST", kInfo), toast.isEmpty() ? 1 : 0);
        if (!toast.isEmpty())
            QCOMPARE(shop.toasts.texts().last(), toast);
    }

    // Loading a goods replaces everything of the goods shown before.
    void loadingResetsTheGoods() {
        Shop shop;
        AnswerUi ui;
        GoodsInfoModel a;
        fill(a, QStringLiteral("甲款"));
        a.photoList = {chosen(Qt::green)};
        AttrData v;
        v.id = shop.store().attrValues().front().value("id", 0);
        v.name = QStringLiteral("值");
        const int typeId = shop.store().attrValues().front().value("type_id", 0);
        a.setGoodsAttr(typeId, {v});
        const int first = QCoro::waitFor(a.saveGoodsInfo(std::nullopt, {}))->id.get();
        const int second = shop.createPlain(QStringLiteral("乙款"), "YK-1");

        GoodsInfoModel card;
        QCoro::waitFor(card.initGoodsInfo());
        QCoro::waitFor(card.loadGoodsInfo(first));
        QCOMPARE(card.photoList.size(), 1);
        QCOMPARE(chosenCount(card, typeId), 1);
        card.removePhoto(card.photoList[0]);
        QCOMPARE(card.removedPhotos().size(), 1);
        QCoro::waitFor(card.loadGoodsInfo(second));
        QCOMPARE(card.nameCtrl, QString("乙款"));
        QVERIFY(card.photoList.isEmpty());
        QVERIFY(card.removedPhotos().isEmpty());
        QCOMPARE(chosenCount(card, typeId), 0);
        QVERIFY(chosenNames(card, typeId).isEmpty());
        QVERIFY(card.skuSelectMap.value(GoodsInfoModel::kColor).isEmpty());
        QCOMPARE(card.skuNameMap.value(GoodsInfoModel::kSize), QString());
        QCOMPARE(card.status, 1);
        QCOMPARE(card.price, std::optional<double>(10));
    }

    // What a record without some keys loads as; the spec text of a unit.
    void loadedValues() {
        Shop shop;
        shop.server().answerNext(
            "GET", kInfo,
            SandboxReply::ok(Json::array({Json{{"id", 5}, {"name", "盒装"}, {"unit_id", 9}, {"unit_name", "个"},
                                               {"unit_type", 3}, {"unit_default_spec_id", 1}, {"exp_days", 0},
                                               {"spec", Json::array({Json{{"id", 1}, {"name", "个"}, {"unit_rate", 1}},
                                                                     Json{{"id", 2}, {"name", "盒"}, {"unit_rate", 10}},
                                                                     Json{{"id", 3}, {"name", "箱"}, {"unit_rate", 120.5}}})}}})));
        GoodsInfoModel m;
        QCoro::waitFor(m.loadGoodsInfo(5));
        QCOMPARE(m.status, 1);
        QCOMPARE(m.expDaysCtrl, QString("0"));
        QCOMPARE(m.warnDaysCtrl, QString());
        QCOMPARE(m.selectUnit().specNames, std::optional<QString>("个,盒(10个),箱(120个)"));
        QCOMPARE(m.price, std::nullopt);
        QCOMPARE(m.goodsClass().id.get(), 0);
    }

    void appendUnitSpec() {
        Shop shop;
        AnswerUi ui;
        GoodsInfoModel m;
        UnitData packs = UnitData::fromJson(*shop.unitNamed(QStringLiteral("件")));
        m.selectUnitValue = packs;
        ui.answers = {QString("大箱"), QString("0")};
        QCoro::waitFor(m.appendUnitSpec());
        ui.answers = {QString("大箱"), std::nullopt};
        QCoro::waitFor(m.appendUnitSpec());
        QCOMPARE(shop.toasts.texts(), QStringList(2, "必须输入换算倍数"));
        QVERIFY(ui.asked.last().digitsOnly);
        QCOMPARE(ui.asked.last().maxLength, 6);
        ui.answers = {std::nullopt, QString("5")};
        QCoro::waitFor(m.appendUnitSpec());
        QCOMPARE(shop.count("POST", "base/unit/append_spec"), 0);
        ui.answers = {QString("大箱"), QString("40")};
        QCoro::waitFor(m.appendUnitSpec());
        QCOMPARE(shop.lastBody("POST", "base/unit/append_spec").dump(),
                 QStringLiteral(R"({"spec_name":"大箱","spec_rate":40.0,"unit_id":%1})").arg(*packs.id).toStdString());
        QCOMPARE(m.selectUnit().specList.size(), packs.specList.size() + 1);
        QCOMPARE(m.selectUnit().specList.last().unitRate, std::optional<double>(40));
    }

    void classes() {
        Shop shop;
        GoodsInfoModel m;
        auto firstLoad = m.getGoodsClass();
        QVERIFY(!QCoro::waitFor(m.getGoodsClass()));
        QVERIFY(QCoro::waitFor(firstLoad));
        QCOMPARE(shop.count("GET", "base/goods_class/list"), 1);
        QVERIFY(!m.classList.isEmpty());
        QVERIFY(!QCoro::waitFor(m.getGoodsClass()));
        GoodsClassData stranger;
        stranger.id = 424242;
        QVERIFY(!QCoro::waitFor(m.saveClass(QString(), stranger)));
        const qsizetype before = m.classList.size();
        GoodsClassData parent = m.classList.first();
        const int sons = parent.sonCount;
        const auto made = QCoro::waitFor(m.saveClass(QStringLiteral("新分类"), parent));
        QVERIFY(made);
        QCOMPARE(m.classList.size(), before + 1);
        QCOMPARE(m.classList.first().sonCount, sons + 1);
    }

    // Quick creations: any success that names the new goods gives it.
    void quickCreation_data() {
        QTest::addColumn<int>("retCode");
        QTest::addColumn<bool>("created");
        QTest::newRow("code 0") << 0 << true;
        QTest::newRow("code 1") << 1 << true;
        QTest::newRow("refused") << -1 << false;
    }
    void quickCreation() {
        QFETCH(int, retCode);
        QFETCH(bool, created);
        Shop shop;
        for (int round = 0; round < 2; ++round) {
            shop.server().answerNext("POST", kInfo,
                                     SandboxReply::json(Json{{"retCode", retCode}, {"msg", "已提交"}, {"data", {{"id", 77}}}}));
            const auto id = round == 0 ? QCoro::waitFor(GoodsInfoModel::saveBillNewGoods(std::nullopt, "新货", 1))
                                       : QCoro::waitFor(GoodsInfoModel::saveBarcodeGoods("", "", 1, "新货", "", {}));
            QCOMPARE(id, created ? std::optional<int>(77) : std::nullopt);
        }
        const Json body = shop.sent("POST", kInfo).first().jsonBody();
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral(R"({"name":"新货","code":"","unit_id":1,"class_id":%1,"class_par_id":0})")
                     .arg(Firm::defaultGoodsClass->id.get()));
    }
};

KELVO_TEST_CLASS(TestGoodsInfoModel);
#include "tst_goods_info_model.moc"
