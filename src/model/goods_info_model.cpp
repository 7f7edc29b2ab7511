#include "model/goods_info_model.h"

#include "entity/base/id_entity.h"
#include "model/attr_model.h"
#include "model/goods_class_model.h"
#include "model/request_entity.h"
#include "model/unit_model.h"
#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/tencent_cos.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <cmath>

namespace goods_info_model {
namespace {

using Map = nlohmann::ordered_json;

constexpr double kMaxLimit = 9999999;
constexpr int kMaxPhotos = 20;
constexpr int kMaxSkuItems = 100;
constexpr int kMaxAttrValues = 500;
const QString kGoodsFolder = QStringLiteral("goods");
const QString kGoodsInfo = QStringLiteral("base/goods/info");

std::string text(const QString &s) { return s.toStdString(); }

GoodsInfoModel::UnitEditor &editorSlot() {
    static GoodsInfoModel::UnitEditor editor;
    return editor;
}

// A whole number as typed; "" reads 0, none for any other text that is none.
std::optional<qint64> wholeNumber(const QString &typed) {
    const QString t = typed.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

std::optional<double> realNumber(const QString &typed) {
    try {
        return strToDouble(typed.trimmed());
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString joinNames(const QList<SkuGroupDataSkuList> &items) {
    QStringList names;
    for (const auto &i : items)
        names.append(i.name.value_or(QString()));
    return names.join(QLatin1Char(','));
}

QString joinNames(const QList<AttrData> &values) {
    QStringList names;
    for (const auto &v : values)
        names.append(v.name.value_or(QString()));
    return names.join(QLatin1Char(','));
}

// "个,盒(10个),箱(120个)": a spec holding more than one base unit shows its rate.
QString specNames(const UnitData &unit) {
    QStringList parts;
    for (const auto &s : unit.specList) {
        const double rate = s.unitRate.value_or(0);
        parts.append(rate > 1 ? s.name + QLatin1Char('(') + QString::number(qint64(rate)) + unit.name.value_or(QString())
                                    + QLatin1Char(')')
                              : s.name);
    }
    return parts.join(QLatin1Char(','));
}

// The quick creations: the new goods id of any success that names one.
QCoro::Task<std::optional<int>> createGoods(Map body) {
    auto creating = requestId(Method::POST, kGoodsInfo, std::move(body));
    co_return co_await creating;
}

// A picture just stored: from now on it is the stored object of its name.
void markStored(ImgData &img) {
    if (img.name.isEmpty() || img.source == ImgSource::net)
        return;
    img = ImgData::fromName(img.name);
}

} // namespace
} // namespace goods_info_model

namespace gim = goods_info_model;

GoodsInfoModel::GoodsInfoModel() {
    skuSelectMap.insert(kColor, {});
    skuSelectMap.insert(kSize, {});
}

void GoodsInfoModel::setUnitEditor(UnitEditor editor) { gim::editorSlot() = std::move(editor); }
const GoodsInfoModel::UnitEditor &GoodsInfoModel::unitEditor() { return gim::editorSlot(); }

GoodsClassData &GoodsInfoModel::goodsClass() {
    if (!goodsClassValue)
        goodsClassValue = Firm::defaultGoodsClass.value_or(GoodsClassData{});
    return *goodsClassValue;
}

UnitData &GoodsInfoModel::selectUnit() {
    if (!selectUnitValue)
        selectUnitValue = Firm::defaultUnit.value_or(UnitData{});
    return *selectUnitValue;
}

QCoro::Task<> GoodsInfoModel::initGoodsInfo() {
    for (const auto &type : Firm::attrTypeList)
        attrOptionMap.insert(type.id.value_or(0), {});
    if (!Firm::data.attrIdList.isEmpty()) {
        auto loading = AttrModel::getAttrList({.idList = Firm::data.attrIdList});
        const QList<AttrData> values = co_await loading;
        if (!values.isEmpty()) {
            const AttrData &first = values.first();
            setGoodsAttr(first.typeId.value_or(0), {first});
            presetAttr_.insert(first.typeId.value_or(0), {first});
        }
    }
    skuTypeList.clear();
    if (Firm::config) {
        skuTypeList.append({kSize, Firm::config->sizeTypeName.get()});
        skuTypeList.append({kColor, Firm::config->colorTypeName.get()});
    }
}

QCoro::Task<> GoodsInfoModel::loadGoodsInfo(int id) {
    std::optional<GoodsInfoData> loaded;
    RequestArgs<GoodsInfoEntity> args{
        .url = gim::kGoodsInfo,
        .getParam = QueryParams{{QStringLiteral("id"), id}},
        .onSuccess =
            [&loaded](std::optional<GoodsInfoEntity> reply, int) {
                if (reply && reply->data && !reply->data->isEmpty())
                    loaded = reply->data->first();
            },
    };
    co_await DioUtils::instance().requestNetwork<GoodsInfoEntity>(std::move(args));
    if (!loaded)
        co_return;
    goodsInfo = *loaded;
    const GoodsInfoData &g = goodsInfo;
    nameCtrl = g.name.value_or(QString());
    codeCtrl = g.code.value_or(QString());
    barcodeCtrl = g.barcode.value_or(QString());
    commentCtrl = g.comment.value_or(QString());
    price = g.defPrice;
    status = g.status.value_or(1);
    batchState = g.batchState.value_or(false);
    expState = g.expState.value_or(false);
    snState = g.snState.value_or(false);
    const auto intText = [](const std::optional<int> &v) { return v ? QString::number(*v) : QString(); };
    expDaysCtrl = intText(g.expDays);
    warnDaysCtrl = intText(g.warnDays);
    onShelves = g.onShelves.value_or(false);
    stockWarn = g.stockWarn.value_or(false);
    lowerLimitCtrl = intText(g.lowerLimit);
    upperLimitCtrl = intText(g.upperLimit);
    shelvesTpNames = g.shelvesTpNames.value_or(QString());

    GoodsClassData cls;
    cls.id = g.classId.value_or(0);
    cls.name = g.className.value_or(QString());
    cls.parId = g.classParId.value_or(0);
    goodsClassValue = std::move(cls);

    UnitData unit;
    unit.id = g.unitId;
    unit.name = g.unitName;
    unit.unitType = g.unitType;
    if (g.unitDefaultSpecId.isSet())
        unit.defaultSpecId = g.unitDefaultSpecId.get();
    for (const auto &s : g.spec) {
        UnitDataSpecList spec;
        spec.id = s.id.get();
        spec.name = s.name;
        spec.unitRate = s.unitRate;
        unit.specList.append(std::move(spec));
    }
    unit.specNames = gim::specNames(unit);
    selectUnitValue = std::move(unit);

    photo = ImgData::fromName(g.photo);
    video = VideoData{.source = ImgSource::net, .path = g.video, .video = g.video,
                      .thumbPath = g.videoThumbnail, .videoThumbnail = g.videoThumbnail};
    // Everything of the goods shown before goes: a model may be loaded again
    // with another goods, which must not inherit its images or choices.
    photoList.clear();
    removedPhotos_.clear();
    for (const auto &name : g.photoList.value_or(QList<QString>()))
        photoList.append(ImgData::fromName(name));
    moqCtrl = roundToQty(g.moq);

    QList<SkuGroupDataSkuList> colors, sizes;
    for (const auto &c : g.color)
        colors.append({.id = c.id.get(), .name = c.name});
    for (const auto &s : g.size)
        sizes.append({.id = s.id.get(), .name = s.name});
    setGoodsSku(kColor, colors);
    setGoodsSku(kSize, sizes);

    attrSelectMap = presetAttr_;
    attrNameMap.clear();
    for (const auto &[typeId, values] : presetAttr_)
        attrNameMap.insert(typeId, gim::joinNames(values));
    for (const auto &a : g.attr) {
        QList<AttrData> values;
        for (const auto &v : a.attrList.value_or(QList<GoodsInfoDataAttrAttrList>())) {
            AttrData value;
            value.id = v.id.value_or(0);
            value.name = v.name;
            values.append(std::move(value));
        }
        setGoodsAttr(a.typeId.value_or(0), values);
    }
}

void GoodsInfoModel::setGoodsSku(int skuTypeId, QList<SkuGroupDataSkuList> items) {
    skuNameMap.insert(skuTypeId, gim::joinNames(items));
    skuSelectMap.insert(skuTypeId, std::move(items));
}

void GoodsInfoModel::setGoodsAttr(int typeId, QList<AttrData> values) {
    attrNameMap.insert(typeId, gim::joinNames(values));
    attrSelectMap.insert(typeId, std::move(values));
}

QCoro::Task<QList<UnitData>> GoodsInfoModel::specAction(std::optional<UnitData> unit, InfoAction action) {
    if (!unitEditor())
        co_return QList<UnitData>{};
    const std::optional<int> editedId = unit ? unit->id : std::nullopt;
    auto editing = unitEditor()(action, std::move(unit));
    const std::optional<UnitData> saved = co_await editing;
    if (!saved)
        co_return QList<UnitData>{};
    LoadUnitArgs args;
    if (action == InfoAction::EDIT)
        args.unitId = saved->id ? saved->id : editedId;
    auto loading = UnitModel::loadList(1, std::move(args));
    co_return co_await loading;
}

QCoro::Task<> GoodsInfoModel::appendUnitSpec() {
    AskTextArgs askName{.title = QStringLiteral("请输入追加的规格名称")};
    auto askingName = UiService::askText(std::move(askName));
    const QString name = (co_await askingName).value_or(QString());
    double rate = 1;
    if (selectUnit().unitType == 3) {
        AskTextArgs askRate{.title = QStringLiteral("请输入相对基本单位的换算倍数"), .maxLength = 6, .digitsOnly = true};
        auto askingRate = UiService::askText(std::move(askRate));
        const QString typed = (co_await askingRate).value_or(QString());
        const auto whole = gim::wholeNumber(typed);
        if (!whole || *whole == 0) {
            Toast::show(QStringLiteral("必须输入换算倍数"));
            co_return;
        }
        rate = double(*whole);
    }
    if (name.isEmpty() || !selectUnit().id)
        co_return;
    auto appending = UnitModel::appendSpec(*selectUnit().id, name, rate);
    const std::optional<int> id = co_await appending;
    if (!id)
        co_return;
    UnitDataSpecList spec;
    spec.id = *id;
    spec.name = name;
    spec.unitRate = rate;
    selectUnit().specList.append(std::move(spec));
}

void GoodsInfoModel::removePhoto(const ImgData &img) {
    const qsizetype at = photoList.indexOf(img);
    if (at < 0)
        return;
    // A stored image goes from the store only after the next accepted save.
    if (photoList[at].source == ImgSource::net && !photoList[at].name.isEmpty())
        removedPhotos_.append(photoList[at].name);
    photoList.removeAt(at);
}

QCoro::Task<bool> GoodsInfoModel::getGoodsClass() {
    if (!classList.isEmpty() || classLoading)
        co_return false;
    classLoading = true;
    try {
        auto loading = GoodsClassModel::loadList();
        classList = co_await loading;
    } catch (...) {
        classLoading = false;
        throw;
    }
    classLoading = false;
    co_return true;
}

QCoro::Task<std::optional<GoodsClassData>> GoodsInfoModel::saveClass(QString name, GoodsClassData parent) {
    if (name.isEmpty())
        co_return std::nullopt;
    const int parentId = parent.id.isSet() ? parent.id.get() : 0;
    auto adding = GoodsClassModel::addClass(parentId, name);
    std::optional<GoodsClassData> made = co_await adding;
    if (!made)
        co_return made;
    classList.append(*made);
    for (auto &c : classList)
        if (c.id.isSet() && c.id.get() == parentId) {
            ++c.sonCount;
            break;
        }
    co_return made;
}

QCoro::Task<std::optional<gim::Map>> GoodsInfoModel::checkDuplicate(std::optional<int> id) {
    std::optional<gim::Map> result;
    RequestArgs<> args{
        .url = QStringLiteral("base/goods/duplicate_check"),
        .getParam = QueryParams{{QStringLiteral("id"), id},
                                {QStringLiteral("name"), nameCtrl.trimmed()},
                                {QStringLiteral("code"), codeCtrl.trimmed()},
                                {QStringLiteral("barcode"), barcodeCtrl.trimmed()}},
        .onSuccess =
            [&result](std::optional<gim::Map> reply, int) {
                result = gim::Map::object();
                if (reply && reply->contains("data") && (*reply)["data"].is_object())
                    result = (*reply)["data"];
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    co_return result;
}

QCoro::Task<bool> GoodsInfoModel::submitVerify(std::optional<int> id) {
    bool ok = true;
    const auto fail = [&ok](const QString &message) {
        Toast::show(message);
        ok = false;
    };
    const int unitType = selectUnit().unitType.value_or(0);
    const bool batchOrExp = batchState || expState;
    if (nameCtrl.trimmed().isEmpty())
        fail(QStringLiteral("货品名称不能为空！"));
    const QChar marker(0x250B);
    if (codeCtrl.contains(marker) || nameCtrl.contains(marker))
        fail(QStringLiteral("货品编号或名称不能包含 | 字符!"));
    if (snState && unitType == 3)
        fail(QStringLiteral("序列号不能和带换算的多单位同时开启！"));
    if (snState && (batchState || expState))
        fail(QStringLiteral("序列号不能和批次保质期同时开启！"));
    if (batchOrExp && unitType == 3)
        fail(QStringLiteral("批次保质期功不能同时开启带换算的多单位！"));
    if (batchOrExp && unitType == 1)
        fail(QStringLiteral("批次保质期功不支持主副单位！"));
    if (batchOrExp && skuSelectMap.value(kColor).size() + skuSelectMap.value(kSize).size() > 0)
        fail(QStringLiteral("批次保质期货品不能同时开启颜色尺码！"));
    // Texts that are no whole number are refused here, before anything is sent.
    const auto expDays = gim::wholeNumber(expDaysCtrl);
    if (!expDays)
        fail(QStringLiteral("保质期天数必须是整数"));
    else if (expState && *expDays < 1)
        fail(QStringLiteral("保质期天数输入不正确"));
    if (!gim::wholeNumber(warnDaysCtrl))
        fail(QStringLiteral("预警天数必须是整数"));
    if (stockWarn) {
        const auto lower = gim::wholeNumber(lowerLimitCtrl), upper = gim::wholeNumber(upperLimitCtrl);
        if (lowerLimitCtrl.trimmed().isEmpty() && upperLimitCtrl.trimmed().isEmpty())
            fail(QStringLiteral("开启了库存预警\n则请输入库存上下限数量"));
        if (!upper)
            fail(QStringLiteral("库存上限必须是整数"));
        if (!lower)
            fail(QStringLiteral("库存下限必须是整数"));
        // An upper limit of 0 means no limit.
        if (upper && lower && *upper > 0 && *upper < *lower)
            fail(QStringLiteral("库存下限不能大于上限"));
        if (upper && std::abs(double(*upper)) > gim::kMaxLimit)
            fail(QStringLiteral("库存上限输入过大，可以输入0，就代表不限制"));
        if (lower && std::abs(double(*lower)) > gim::kMaxLimit)
            fail(QStringLiteral("库存下限输入过大，可以输入0，就代表不限制"));
    }
    if (photoList.size() > gim::kMaxPhotos)
        fail(QStringLiteral("详情图片不能超过20张"));
    const auto moq = gim::realNumber(moqCtrl);
    if (!moq)
        fail(QStringLiteral("起订量必须是数字"));
    else if (*moq > gim::kMaxLimit)
        fail(QStringLiteral("起订量输入过大，可以输入0，就代表不限制"));
    // The question would clear the toasts of failed checks: it comes only after all passed.
    if (!ok)
        co_return false;

    auto checking = checkDuplicate(id);
    const std::optional<gim::Map> duplicate = co_await checking;
    if (!duplicate)
        co_return false;
    if (duplicate->empty())
        co_return true;
    const QString type = QString::fromStdString(duplicate->value("type", std::string()));
    const QString name = QString::fromStdString(duplicate->value("name", std::string()));
    auto asking = UiService::confirm(QStringLiteral("当前录入的") + type + QStringLiteral("与【") + name + QStringLiteral("】的")
                                     + type + QStringLiteral("重复，确认继续保存吗？"));
    co_return co_await asking;
}

QCoro::Task<std::optional<GoodsListData>> GoodsInfoModel::saveGoodsInfo(std::optional<int> id, PriceMap priceMap) {
    auto verifying = submitVerify(id);
    if (!co_await verifying)
        co_return std::nullopt;
    Toast::show(QStringLiteral("正在保存货品信息..."));

    // Names go on copies: a refused save leaves the model's media as they were,
    // so a retry neither lists never-stored names for deletion nor forgets what
    // the new pictures replace.
    QStringList obsolete;
    CosUploadMap uploads;
    ImgData newPhoto = photo;
    VideoData newVideo = video;
    QList<ImgData> newList = photoList;
    ImageUtils::getCosData(obsolete, newPhoto, gim::kGoodsFolder, uploads);
    ImageUtils::getCosVideoData(obsolete, uploads, newVideo);
    const QStringList listNames = ImageUtils::getCosListData(obsolete, gim::kGoodsFolder, newList, uploads);
    obsolete += removedPhotos_;

    gim::Map ownSizes = gim::Map::array(), stdSizes = gim::Map::array(), ownColors = gim::Map::array(), stdColors = gim::Map::array();
    for (const auto &item : skuSelectMap.value(kSize)) {
        if (item.id)
            ownSizes.push_back(*item.id);
        if (item.stdId)
            stdSizes.push_back(*item.stdId);
    }
    for (const auto &item : skuSelectMap.value(kColor)) {
        if (item.id)
            ownColors.push_back(*item.id);
        if (item.stdId)
            stdColors.push_back(*item.stdId);
    }
    if (ownSizes.size() + stdSizes.size() > gim::kMaxSkuItems || ownColors.size() + stdColors.size() > gim::kMaxSkuItems) {
        Toast::show(QStringLiteral("货品选择的颜色尺码太多，请减少后保存。"));
        co_return std::nullopt;
    }
    gim::Map attrs = gim::Map::array();
    for (const auto &[typeId, values] : attrSelectMap)
        for (const auto &v : values)
            attrs.push_back(v.toJson());
    if (attrs.size() > gim::kMaxAttrValues) {
        Toast::show(QStringLiteral("货品选择的辅助属性明细太多，请减少后保存。"));
        co_return std::nullopt;
    }

    const UnitData &unit = selectUnit();
    if (Firm::config && unit.defaultSpecId.isSet())
        if (const auto *levels = priceMap.find(QString::number(unit.defaultSpecId.get())))
            if (const auto *typed = levels->find(QString::number(Firm::config->defaultPriceLevelId.get())))
                price = gim::realNumber(*typed).value_or(0);

    // Only the prices of the chosen unit's specs: the table keeps what was typed
    // for another unit's specs, which this goods no longer has.
    gim::Map prices = gim::Map::object();
    for (const auto &spec : unit.specList) {
        const QString specKey = QString::number(spec.id.get());
        if (const auto *levels = priceMap.find(specKey)) {
            gim::Map row = gim::Map::object();
            for (const auto &[level, value] : *levels)
                row[gim::text(level)] = gim::text(value);
            prices[gim::text(specKey)] = std::move(row);
        }
    }
    gim::Map photos = gim::Map::array();
    for (const auto &n : listNames)
        photos.push_back(gim::text(n));
    const bool warn = stockWarn;

    gim::Map body = gim::Map::object();
    body["id"] = id ? gim::Map(*id) : gim::Map();
    body["name"] = gim::text(nameCtrl.trimmed());
    body["code"] = gim::text(codeCtrl.trimmed());
    body["unit_id"] = unit.id ? gim::Map(*unit.id) : gim::Map();
    body["class_id"] = goodsClass().id.isSet() ? gim::Map(goodsClass().id.get()) : gim::Map();
    body["class_par_id"] = goodsClass().parId ? gim::Map(*goodsClass().parId) : gim::Map();
    body["price"] = price ? gim::Map(*price) : gim::Map();
    body["barcode"] = gim::text(barcodeCtrl.trimmed());
    body["photo"] = gim::text(newPhoto.name);
    body["comment"] = gim::text(commentCtrl.trimmed());
    body["attr_list"] = std::move(attrs);
    body["photo_list"] = std::move(photos);
    body["price_list"] = std::move(prices);
    body["color_list"] = std::move(ownColors);
    body["size_list"] = std::move(ownSizes);
    body["std_color_list"] = std::move(stdColors);
    body["std_size_list"] = std::move(stdSizes);
    body["status"] = status;
    body["batch_state"] = batchState;
    body["exp_state"] = expState;
    body["sn_state"] = snState;
    body["exp_days"] = *gim::wholeNumber(expDaysCtrl);
    body["warn_days"] = *gim::wholeNumber(warnDaysCtrl);
    body["stock_warn"] = warn;
    body["upper_limit"] = warn ? gim::Map(*gim::wholeNumber(upperLimitCtrl)) : gim::Map();
    body["lower_limit"] = warn ? gim::Map(*gim::wholeNumber(lowerLimitCtrl)) : gim::Map();
    body["shelves"] = onShelves;
    body["moq"] = *gim::realNumber(moqCtrl);
    body["video"] = gim::text(newVideo.video);
    body["video_thumbnail"] = gim::text(newVideo.videoThumbnail);

    std::optional<GoodsListData> saved;
    RequestArgs<> args{
        .method = id ? Method::PUT : Method::POST,
        .url = gim::kGoodsInfo,
        .postParam = std::move(body),
        .onSuccess =
            [&saved](std::optional<gim::Map> reply, int) {
                Toast::cancelToast();
                gim::Map data = reply && reply->contains("data") && (*reply)["data"].is_object() ? (*reply)["data"] : gim::Map::object();
                saved = GoodsListData::fromJson(data);
            },
        .onErr =
            [](std::optional<int>, std::optional<QString> msg) {
                auto tips = UiService::showTips(QStringLiteral("提示"), msg.value_or(QString()));
                Q_UNUSED(tips);
            },
    };
    co_await DioUtils::instance().requestNetwork<>(std::move(args));
    if (!saved)
        co_return std::nullopt;

    // The new objects are stored before the replaced ones go.
    auto syncing = TencentCos::instance().sync(std::move(uploads), std::move(obsolete));
    if (!co_await syncing) {
        Toast::show(QStringLiteral("图片上传失败，货品已保存，但没有保存图片"), {.duration = 4000});
        co_return saved;
    }
    // Accepted and stored: the model now holds the record's names.
    gim::markStored(newPhoto);
    for (auto &img : newList)
        gim::markStored(img);
    if (newVideo.source != ImgSource::net && !newVideo.video.isEmpty())
        newVideo = VideoData{.source = ImgSource::net, .path = newVideo.video, .video = newVideo.video,
                             .thumbPath = newVideo.videoThumbnail, .videoThumbnail = newVideo.videoThumbnail};
    photo = std::move(newPhoto);
    video = std::move(newVideo);
    photoList = std::move(newList);
    removedPhotos_.clear();
    co_return saved;
}

QCoro::Task<std::optional<int>> GoodsInfoModel::saveBarcodeGoods(QString barcode, QString code, double price,
                                                                 QString name, QString photo, LevelPrices prices) {
    const auto &unit = Firm::defaultUnit;
    const auto &goodsClass = Firm::defaultGoodsClass;
    if (!unit || !unit->id || !unit->defaultSpecId.isSet() || !goodsClass || !goodsClass->id.isSet())
        co_return std::nullopt;
    gim::Map levels = gim::Map::object();
    for (const auto &[level, value] : prices)
        levels[gim::text(level)] = gim::text(value);
    gim::Map priceList = gim::Map::object();
    priceList[std::to_string(unit->defaultSpecId.get())] = std::move(levels);

    gim::Map body = gim::Map::object();
    body["name"] = gim::text(name);
    body["code"] = gim::text(code);
    body["unit_id"] = *unit->id;
    body["class_id"] = goodsClass->id.get();
    body["class_par_id"] = 0;
    body["price"] = price;
    body["barcode"] = gim::text(barcode);
    body["photo"] = gim::text(photo);
    body["price_list"] = std::move(priceList);
    auto creating = gim::createGoods(std::move(body));
    co_return co_await creating;
}

QCoro::Task<std::optional<int>> GoodsInfoModel::saveBillNewGoods(std::optional<QString> code, QString name,
                                                                 int unitId) {
    const auto &goodsClass = Firm::defaultGoodsClass;
    if (!goodsClass || !goodsClass->id.isSet())
        co_return std::nullopt;
    gim::Map body = gim::Map::object();
    body["name"] = gim::text(name);
    body["code"] = gim::text(code.value_or(QString()));
    body["unit_id"] = unitId;
    body["class_id"] = goodsClass->id.get();
    body["class_par_id"] = 0;
    auto creating = gim::createGoods(std::move(body));
    co_return co_await creating;
}
