/*
 * Turns goods or cart lines into printable labels and fills them from a label template fetched
 * from the server. The builder coroutines each return a list of labels holding goods data, a price
 * and a copy count, but no template fields yet. loadTemplate supplies the template, and
 * buildPrintData then joins the two: it writes each label's fields from its own data and loads the
 * template's pictures into a cache shared by all the labels. Labels must therefore be built and a
 * template loaded before buildPrintData runs, and a changed template means running it again.
 */
#include "model/print_label_model.h"

#include "model/bill/cart_goods.h"
#include "model/goods_list_model.h"
#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/format_exception.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "util/toast.h"

#include <cmath>

using Json = nlohmann::ordered_json;

// Setting that holds the id of the template loaded last; loadTemplate both reads and writes it.
const QString PrintLabelModel::kTemplateKey = QStringLiteral("LabelTemplateId");

namespace print_label_model {
namespace {
const QString kLabelListUrl = QStringLiteral("other/template/label/list");

// An absent value becomes JSON null rather than a missing key, so fieldValue finds the key and
// prints the title with nothing after it.
Json labelOptText(const std::optional<QString> &v) { return v ? Json(v->toStdString()) : Json(nullptr); }

// Without an id the request has no filter. A reply with no payload comes back as an empty list, so
// callers can't tell a failure from no match.
QCoro::Task<QList<LabelTemplateData>> fetchLabelTemplates(std::optional<qint64> id) {
    FetchArgs call{.url = kLabelListUrl};
    if (id)
        call.getParam = QueryParams{{QStringLiteral("id"), *id}};
    const auto reply = co_await DioUtils::instance().fetch<LabelTemplateEntity>(std::move(call));
    co_return reply.payload().value_or(QList<LabelTemplateData>());
}

// Copies cut toward zero; a line never prints fewer than none.
qint64 labelCopiesOf(double qty) { return qty > 0 ? qint64(std::trunc(qty)) : 0; }

// The attribute type an "attr" element names; text that is no number names none.
qint64 labelAttrTypeOf(const LabelTemplateDataFields &element) {
    try {
        return strToInt(element.exValue);
    } catch (const FormatException &) {
        return -1;
    }
}
} // namespace
} // namespace print_label_model
using namespace print_label_model;

// The keys here are the names a template element's entity is matched against in fieldValue.
// Renaming one makes elements that use the old name print their title alone.
Json LabelGoods::toJson() const {
    Json attrs = Json::array();
    for (const BillGoodsAttrData &a : attr)
        attrs.push_back(a.toJson());
    return Json{{"id", id},
                {"name", name.toStdString()},
                {"code", code.toStdString()},
                {"photo", labelOptText(photo)},
                {"attr", std::move(attrs)},
                {"unit_name", unitName.toStdString()},
                {"barcode", labelOptText(barcode)},
                {"batch_code", labelOptText(batchCode)},
                {"prod_date", labelOptText(prodDate)},
                {"exp_days", expDays ? Json(*expDays) : Json(nullptr)},
                {"exp_date", labelOptText(expDate)},
                {"comment", labelOptText(comment)},
                {"spec_name", specName.toStdString()},
                {"color_name", colorName.toStdString()},
                {"size_name", sizeName.toStdString()},
                {"price", price},
                {"cart_price", cartPrice},
                {"qty", qty}};
}

QCoro::Task<std::optional<LabelTemplateData>> PrintLabelModel::loadTemplate() {
    const std::optional<qint64> stored = SpUtil::getInt(kTemplateKey);
    auto first = fetchLabelTemplates(stored);
    QList<LabelTemplateData> list = co_await first;
    if (list.isEmpty()) {
        // The stored template is gone: any of the firm's.
        auto all = fetchLabelTemplates(std::nullopt);
        list = co_await all;
    }
    if (list.isEmpty()) {
        Toast::show(QStringLiteral("标签模板加载失败！，请在上部更多模板选择其他模板"));
        co_return std::nullopt;
    }
    LabelTemplateData t = list.first();
    // Remembered after the fallback too, so the next load asks for this template directly instead
    // of the one that was gone.
    if (t.id)
        SpUtil::putInt(kTemplateKey, *t.id);
    Toast::cancelToast();
    co_return t;
}

// Gives the text one element prints on one label. A barcode is returned bare, a "field" element
// puts its title before the value, and other types keep the template's own value. With title
// "Size: ", entity "size_name" and a label whose size is XL, the result is "Size: XL".
QString PrintLabelModel::fieldValue(const LabelGoods &label, const LabelTemplateDataFields &element) {
    const QString type = element.type.value_or(QString());
    if (type == QLatin1String("barcode"))
        return label.barcode.value_or(QString());
    if (type != QLatin1String("field"))
        return element.value;
    const QString entity = element.entity.value_or(QString());
    if (entity == QLatin1String("attr")) {
        const qint64 typeId = labelAttrTypeOf(element);
        for (const BillGoodsAttrData &a : label.attr)
            if (a.typeId && *a.typeId == typeId)
                return element.title + a.names.value_or(QString());
        return element.title;
    }
    const Json map = label.toJson();
    const std::string key = entity.toStdString();
    // The map is const, and indexing a const JSON object with a missing key is undefined, so this
    // check has to come before the lookup.
    if (!map.contains(key))
        return element.title;
    const Json &v = map[key];
    QString text;
    if (v.is_string())
        text = QString::fromStdString(v.get<std::string>());
    else if (v.is_number_integer())
        text = doubleToStr(NumOrText(v.get<qint64>()));
    else if (v.is_number())
        text = doubleToStr(NumOrText(v.get<double>()));
    return element.title + text;
}

// Works on copies, so the template stays unchanged for the next label. Clearing first lets a label
// be filled again without doubling its fields.
void PrintLabelModel::fillLabel(LabelGoods &label, const LabelTemplateData &labelTemplate) {
    label.fields.clear();
    label.fields.reserve(labelTemplate.fields.size());
    for (const LabelTemplateDataFields &element : labelTemplate.fields) {
        LabelTemplateDataFields copy = element;
        copy.value = fieldValue(label, element);
        label.fields.append(std::move(copy));
    }
}

// Texts are filled before the first suspension, and also when no cache is given. The list and
// template are taken by value and so outlive the waits; the cache is a bare pointer that the
// caller must keep alive until the task ends.
QCoro::Task<> PrintLabelModel::buildPrintData(LabelImageCache *imageCache, QList<LabelGoodsPtr> labels,
                                               LabelTemplateData labelTemplate) {
    for (const LabelGoodsPtr &label : labels)
        if (label)
            fillLabel(*label, labelTemplate);
    if (!imageCache)
        co_return;
    for (const LabelTemplateDataFields &element : labelTemplate.fields) {
        // The cache is keyed by the element's value, so a picture already loaded, by this template
        // or an earlier one, is not requested again.
        if (element.type.value_or(QString()) != QLatin1String("image") || element.value.isEmpty()
            || imageCache->contains(element.value))
            continue;
        auto loading = ImageUtils::loadImageBytes(ImageUtils::deliveryBase() + QLatin1Char('/') + element.value);
        const std::optional<QByteArray> bytes = co_await loading;
        // A picture that cannot be fetched leaves its element empty (the loader has said so).
        if (bytes && !bytes->isEmpty())
            imageCache->insert(element.value, *bytes);
    }
}

// Makes one label for every combination of spec, colour and size: 2 specs, 3 colours and 2 sizes
// give 12. Goods that can't be loaded, or that have no spec, give an empty list.
QCoro::Task<QList<LabelGoodsPtr>> PrintLabelModel::buildGoodsLabel(int goodsId) {
    QList<LabelGoodsPtr> out;
    auto info = GoodsListModel::getGoodsInfo(goodsId);
    const std::optional<GoodsInfoData> goods = co_await info;
    if (!goods)
        co_return out;
    auto attrs = GoodsListModel::getGoodsAttr(QString::number(goodsId));
    const QList<BillGoodsAttrData> attr = co_await attrs;

    QStringList colours, sizes;
    for (const GoodsInfoDataColor &c : goods->color)
        colours.append(c.name.value_or(QString()));
    for (const GoodsInfoDataSize &s : goods->size)
        sizes.append(s.name.value_or(QString()));
    // One blank name keeps the loops below running once for goods without colours; an empty list
    // would yield no labels at all. Sizes work the same way.
    if (goods->colorCount == 0)
        colours.append(QString());
    if (goods->sizeCount == 0)
        sizes.append(QString());
    const std::optional<int> level = Firm::defaultPriceLevel ? std::optional<int>(Firm::defaultPriceLevel->id.get()) : std::nullopt;

    for (const GoodsInfoDataSpec &spec : goods->spec) {
        double price = 0;
        // The price depends on the spec and the default price level only, so all colours and sizes
        // of a spec share it. It stays 0 when no level is set or no entry matches.
        for (const GoodsInfoDataPrice &p : goods->price)
            if (level && p.priceLevelId == level && p.specId == spec.id.get()) {
                price = p.price;
                break;
            }
        for (const QString &colour : colours)
            for (const QString &size : sizes) {
                auto l = std::make_shared<LabelGoods>();
                l->id = goods->id.value_or(goodsId);
                l->name = goods->name.value_or(QString());
                l->code = goods->code.value_or(QString());
                l->photo = goods->photo;
                l->unitName = goods->unitName.value_or(QString());
                l->barcode = goods->barcode;
                l->comment = goods->comment;
                l->attr = attr;
                l->specName = spec.name;
                l->colorName = colour;
                l->sizeName = size;
                l->qty = 1;
                l->price = l->cartPrice = price;
                out.append(std::move(l));
            }
    }
    co_return out;
}

// Goods are loaded one after another, so labels keep the order of the ids, and a repeated id
// repeats its labels.
QCoro::Task<QList<LabelGoodsPtr>> PrintLabelModel::buildGoodsLabels(QList<int> goodsIds) {
    QList<LabelGoodsPtr> out;
    for (int id : goodsIds) {
        auto building = buildGoodsLabel(id);
        out += co_await building;
    }
    co_return out;
}

// Builds labels from cart lines, one per SKU or one per batch. Attributes of all the lines are
// fetched in a single request and then shared out by goods id.
QCoro::Task<QList<LabelGoodsPtr>> PrintLabelModel::buildGoodsLabelList(QList<std::shared_ptr<CartGoods>> lines) {
    QList<LabelGoodsPtr> out;
    QStringList ids;
    for (const auto &line : lines)
        if (line)
            ids.append(QString::number(line->id));
    QList<BillGoodsAttrData> attrs;
    if (!ids.isEmpty()) {
        auto loading = GoodsListModel::getGoodsAttr(ids.join(QLatin1Char(',')));
        attrs = co_await loading;
    }
    for (const auto &line : lines) {
        if (!line)
            continue;
        QList<BillGoodsAttrData> own;
        for (const BillGoodsAttrData &a : attrs)
            if (a.goodsId && *a.goodsId == line->id)
                own.append(a);
        // Captures the current line and its attributes by reference, so it is only valid within
        // this pass of the loop. The quantity is passed in because it may be the SKU's or a
        // batch's; 2.7 gives 2 copies, and a label with 0 copies is still added to the list.
        const auto make = [&](const GoodsSku &sku, double qty) {
            auto l = std::make_shared<LabelGoods>();
            l->id = line->id;
            l->name = line->name;
            l->code = line->code;
            l->photo = line->photo;
            l->unitName = line->unitName;
            l->barcode = line->barcode.isEmpty() ? std::nullopt : std::optional<QString>(line->barcode);
            l->comment = line->comment;
            l->attr = own;
            l->specName = sku.names[SkuKey::spec];
            l->sizeName = sku.names[SkuKey::size];
            l->colorName = sku.names[SkuKey::color];
            l->price = sku.price;
            l->cartPrice = sku.cartPrice();
            l->qty = labelCopiesOf(qty);
            return l;
        };
        for (const auto &sku : line->skuList) {
            if (!sku)
                continue;
            // Batches replace the SKU's own label: a SKU with batches of 5 and 3 gives two labels
            // with those copies, not one of 8.
            if (!line->batchState || sku->batchs.isEmpty()) {
                out.append(make(*sku, sku->qty()));
                continue;
            }
            for (const auto &batch : sku->batchs) {
                LabelGoodsPtr l = make(*sku, batch->qty());
                l->batchCode = batch->code;
                l->prodDate = batch->prodDate;
                l->expDays = line->expDays;
                // The expiry date is worked out only when a production date is known; otherwise it
                // is left empty.
                l->expDate = batch->prodDate.isEmpty() ? QString() : batch->expDate();
                out.append(std::move(l));
            }
        }
    }
    co_return out;
}
