/*
 * Offers to create a goods for a scanned barcode and returns it in the form a bill takes. One
 * coroutine, appendBarcodeGoodsDialog(), runs the whole course: catalogue lookup, check of the
 * firm's defaults, form, picture upload, save, and building the result. A failed lookup, missing
 * defaults, a cancelled form or a failed save ends it with nothing, while a failed upload only
 * costs the picture. The form keeps its texts in controllers and its picture in a member, and
 * hands both back as a plain value. The default unit and goods class are copied before the form
 * opens, but the price levels are read just before saving.
 */
#include "widgets/dialog/barcode_goods_dialog.h"

#include "entity/base/goods_list_entity.h"
#include "entity/bill/bill_goods_entity.h"
#include "model/common_model.h"
#include "model/goods_info_model.h"
#include "util/audio_util.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/item_editor.h"
#include "widgets/flex_layout.h"
#include "widgets/flex_list.h"
#include "widgets/media/select_image.h"
#include "widgets/text/super_rich_text.h"

#include <algorithm>

namespace {

struct FieldArgs {
    QString title;
    KeyboardType keyboard = KeyboardType::text;
    bool showClear = true;
    std::optional<TextStyle> style;
    std::optional<int> decimals;
};

SuperRichText *rowTitle(const QString &text) { return textView(text, TST::detail()); }

// Gives the form's text rows one look; callers choose only the title, keyboard, clear button, text
// style and decimals.
ItemEditor *field(TextController *controller, FieldArgs a) {
    return new ItemEditor({.title = rowTitle(a.title),
                           .titleWidth = 55,
                           .hintText = QStringLiteral("请输入"),
                           .textAlign = Qt::AlignLeft,
                           .keyboardType = a.keyboard,
                           // the field fill, darker in the dark look so that the text stays readable
                           .fillColor = ThemeColor::secondaryHeader(),
                           .height = 35,
                           .padding = Insets::symmetric(10, 5),
                           .margin = Insets{},
                           .textInputAction = TextInputAction::next,
                           .controller = controller,
                           .showClear = a.showClear,
                           .maxLines = 1,
                           .style = a.style,
                           .decimalPlaces = a.decimals});
}

std::optional<int> priceDecimals() {
    // Without a firm config no number of decimals is passed on to the price fields.
    if (Firm::config)
        return Firm::config->decimalPrice.raw();
    return std::nullopt;
}

// The title of the price field: the bill type's short name and "价".
QString priceTitle(int billTypeId) {
    // An unknown bill type or a missing short name leaves the title as "价" alone.
    const auto it = Firm::billConfigList.constFind(billTypeId);
    const QString shortName = it != Firm::billConfigList.constEnd() ? it->shortName.value_or(QString()) : QString();
    return shortName + QStringLiteral("价");
}

// Why a goods cannot be created with the firm's defaults; none when it can.
std::optional<QString> missingDefaults() {
    // The first check that fails supplies the message. A pass is what lets
    // appendBarcodeGoodsDialog() dereference both defaults and offeredGoods() read their ids.
    const auto &unit = Firm::defaultUnit;
    if (!unit || !unit->id || !unit->defaultSpecId.isSet())
        return QStringLiteral("没有设置默认计量单位，不能添加货品");
    if (!Firm::defaultGoodsClass || !Firm::defaultGoodsClass->id.isSet())
        return QStringLiteral("没有设置默认货品分类，不能添加货品");
    const int specId = unit->defaultSpecId.get();
    // The default spec id must also name an entry of the unit's own list, otherwise offeredGoods()
    // would find no name for the default spec.
    const bool hasSpec = std::any_of(unit->specList.cbegin(), unit->specList.cend(),
                                     [specId](const UnitDataSpecList &s) { return s.id.raw() == specId; });
    if (!hasSpec)
        return QStringLiteral("默认计量单位【") + unit->name.value_or(QString()) + QStringLiteral("】没有默认规格，不能添加货品");
    return std::nullopt;
}

// The partner's level takes the price; the firm's first cost level takes the
// cost. On sales bills an empty cost stays out: the sale price is no cost.
GoodsInfoModel::LevelPrices levelPrices(const BarcodeGoodsInput &in, int billTypeId, std::optional<int> priceLevelId) {
    GoodsInfoModel::LevelPrices prices;
    if (priceLevelId)
        prices.insert(QString::number(*priceLevelId), in.price);
    const auto cost = std::find_if(Firm::priceLevelList.cbegin(), Firm::priceLevelList.cend(),
                                   [](const PriceLevelData &l) { return l.type.raw() == QStringLiteral("P"); });
    // Without a cost level that has an id, only the partner's price, if there is one, is sent.
    if (cost == Firm::priceLevelList.cend() || !cost->id.isSet())
        return prices;
    // Take price 12, partner level 3 and cost level 7. A sales bill with cost 9 gives 3: 12 and 7:
    // 9, and with an empty cost just 3: 12. Other bills never ask the cost, so the price stands in
    // for it: 3: 12 and 7: 12.
    if (!in.cost.isEmpty())
        prices.insert(QString::number(cost->id.get()), in.cost);
    else if (!BarcodeGoodsForm::isSaleType(billTypeId))
        prices.insert(QString::number(cost->id.get()), in.price);
    return prices;
}

// Puts the goods together from the typed input and the copied defaults instead of reading it back
// from the service; only the id comes from the save.
BillGoodsData offeredGoods(int id, const BarcodeGoodsInput &in, const QString &photo, const UnitData &unit,
                           const GoodsClassData &goodsClass) {
    const double price = strToDouble(in.price);
    BillGoodsData g;
    g.id = id;
    g.name = in.name;
    g.barcode = in.barcode;
    g.code = in.code;
    g.price = price;
    g.defPrice = price;
    g.photo = photo;
    g.classId = goodsClass.id.get();
    g.defaultSpecId = unit.defaultSpecId.get();
    for (const UnitDataSpecList &s : unit.specList) {
        // An entry without an id is left out of the goods' specs.
        if (!s.id.isSet())
            continue;
        if (s.id.raw() == unit.defaultSpecId.raw())
            g.defaultSpecName = s.name;
        BillGoodsDataSpec spec;
        spec.id = s.id.get();
        spec.name = s.name;
        spec.unitRate = s.unitRate;
        spec.price = price;
        spec.discount = 1;
        g.spec.append(spec);
    }
    return g;
}

} // namespace

// True for 4, 5 and 6. The form shows its cost field by this test and levelPrices() treats an
// empty cost by it, so both have to keep using the same one.
bool BarcodeGoodsForm::isSaleType(int billTypeId) { return billTypeId >= 4 && billTypeId <= 6; }

BarcodeGoodsForm::BarcodeGoodsForm(const GoodsListData &cloud, int billTypeId, QWidget *parent) : QWidget(parent) {
    const QString barcode = cloud.barcode.value_or(QString());
    const double price = cloud.defPrice.value_or(0);
    // The barcode also serves as the first proposal for the goods' code; separate controllers let
    // either be edited alone.
    code_ = new TextController(barcode, this);
    barcode_ = new TextController(barcode, this);
    name_ = new TextController(cloud.name.value_or(QString()), this);
    // Made for each bill type, though only sales bills give it an editor.
    cost_ = new TextController(QString(), this);
    // A catalogue price that is missing or 0 leaves the field empty instead of showing a zero.
    price_ = new TextController(price != 0 ? doubleToStr(price) : QString(), this);
    // The catalogue's picture is shown from its address; it names no object of
    // the firm, so a picture picked over it replaces nothing in the store.
    if (!cloud.photo.isEmpty())
        image_ = ImgData{.source = ImgSource::net, .path = cloud.photo};
    else
        image_ = ImgData{.source = ImgSource::file};

    // The picture widget gets the address of image_, so that member has to be filled before this
    // line; input() later reads the same member.
    picture_ = new SelectImage(&image_, {.title = rowTitle(QStringLiteral("图片")), .titleWidth = 60, .width = 80,
                                         .height = 80, .showChange = false});
    codeEditor_ = field(code_, {.title = QStringLiteral("货号"), .keyboard = KeyboardType::number});
    barcodeEditor_ = field(barcode_, {.title = QStringLiteral("条码"), .keyboard = KeyboardType::number});
    nameEditor_ = field(name_, {.title = QStringLiteral("名称"), .style = TST::miniPrimaryBold()});
    priceEditor_ = field(price_, {.title = priceTitle(billTypeId), .keyboard = KeyboardType::decimal,
                                  .showClear = false, .decimals = priceDecimals()});
    QList<QWidget *> prices;
    if (isSaleType(billTypeId)) {
        costEditor_ = field(cost_, {.title = QStringLiteral("成本价"), .keyboard = KeyboardType::decimal,
                                    .showClear = false, .decimals = priceDecimals()});
        prices.append(costEditor_);
    }
    prices.append(priceEditor_);
    // An ignored horizontal policy tells the layout to disregard the editors' own width hints, so
    // that one or two price fields fit into the row.
    for (QWidget *w : prices)
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
    auto *priceRow = new FlexList(prices, {.axis = FlexAxis::row, .flexes = {1}});

    // Cancelling closes the dialog without a value, which the waiting coroutine sees as no input;
    // save() closes it with one.
    buttons_ = new SaveAndCancel({.onCancel = [this] { ModalRoute::closeOwn(this); },
                                  .onSave = [this] { save(); },
                                  .skipTraversal = false});

    auto *question = textView(QStringLiteral("  当前货品资料无此货品，是否立即添加？"),
                              TST::title());
    // Indented like the fields' rows, so that every title starts at one line.
    auto *pictureRow = new FlexList({picture_}, {.axis = FlexAxis::row, .padding = Insets::symmetric(10, 0)});
    auto *card = new FlexList({sizedBox(1, 20), question, sizedBox(1, 20), pictureRow, sizedBox(1, 15), codeEditor_,
                               sizedBox(1, 15), barcodeEditor_, sizedBox(1, 10), nameEditor_, sizedBox(1, 10),
                               priceRow, buttons_},
                              {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start, .margin = Insets::all(10),
                               .color = ThemeColor::card(), .borderRadius = Radii::all(10)});
    // The card aligns its children to the start, so the rows meant to span its width ask for it
    // through their size policy.
    for (QWidget *w : QList<QWidget *>{priceRow, buttons_, pictureRow, picture_})
        w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
    auto *l = new FlexLayout(FlexAxis::column, this);
    l->addWidget(card);
}

// Copies everything out by value, so the result stays usable once the form is gone.
BarcodeGoodsInput BarcodeGoodsForm::input() const {
    return {.code = code_->text(),
            .barcode = barcode_->text(),
            .name = name_->text(),
            .cost = costEditor_ ? cost_->text() : QString(),
            .price = price_->text(),
            .picture = image_};
}

// Only the name is required. An empty one keeps the form open with all that was typed, while empty
// codes and prices go through.
void BarcodeGoodsForm::save() {
    if (name_->text().isEmpty()) {
        Toast::show(QStringLiteral("货品名称不能为空"));
        return;
    }
    ModalRoute::closeOwn(this, input());
}

// The parameters are taken by value because the body goes on after suspensions, when references
// into the caller might no longer hold.
QCoro::Task<std::optional<BillGoodsData>> appendBarcodeGoodsDialog(QString barcode, int billTypeId,
                                                                   std::optional<int> priceLevelId) {
    AudioUtil::playAssetSound(QStringLiteral("error.wav"));
    auto lookup = CommonModel::getCloudGoods(barcode, true);
    const std::optional<GoodsListData> cloud = co_await lookup;
    if (!cloud) {
        Toast::show(QStringLiteral("无条码【") + barcode + QStringLiteral("】的货品！"), {.duration = 4000});
        co_return std::nullopt;
    }
    // Checked before the form opens, so that nobody fills in a goods that could not be created.
    if (const auto refusal = missingDefaults()) {
        Toast::show(*refusal, {.duration = 4000});
        co_return std::nullopt;
    }
    // What the goods is made of, as it stood when the form opened.
    const UnitData unit = *Firm::defaultUnit;
    // Other code can run during the awaits below and change the firm's defaults; the copies keep
    // the offered goods on the values just checked.
    const GoodsClassData goodsClass = *Firm::defaultGoodsClass;

    auto *form = new BarcodeGoodsForm(*cloud, billTypeId);
    auto dialog = showScaffoldDialog<BarcodeGoodsInput>(form);
    // From here on only the returned input is used, never the form itself.
    const std::optional<BarcodeGoodsInput> input = co_await dialog;
    if (!input)
        co_return std::nullopt;

    // A picture picked here is stored before the goods names it; the
    // catalogue's own (or none, once taken away) goes as its address.
    QString photo = input->picture.source == ImgSource::net ? input->picture.path : QString();
    // A failed upload does not stop the save: the goods goes out with an empty photo. The flag
    // holds the news back until the save has succeeded, since the message says that the goods was
    // saved.
    bool pictureLost = false;
    if (input->picture.source == ImgSource::file && !input->picture.path.isEmpty()) {
        const ImgData picked = input->picture;
        const QString folder = QStringLiteral("goods");
        auto uploading = ImageUtils::upLoadImage(picked, folder);
        const std::optional<QString> stored = co_await uploading;
        photo = stored.value_or(QString());
        pictureLost = !stored;
    }

    // The typed price travels twice: as text under the price levels and, below, as a number for
    // the goods itself.
    const GoodsInfoModel::LevelPrices prices = levelPrices(*input, billTypeId, priceLevelId);
    const double price = strToDouble(input->price);
    auto saving = GoodsInfoModel::saveBarcodeGoods(input->barcode, input->code, price, input->name, photo, prices);
    const std::optional<int> id = co_await saving;
    if (!id)
        co_return std::nullopt;
    if (pictureLost)
        Toast::show(QStringLiteral("图片上传失败，货品已保存，但没有保存图片"), {.duration = 4000});
    // The photo is the value that was saved, so a lost picture is missing from the bill's goods as
    // well.
    co_return offeredGoods(*id, *input, photo, unit, goodsClass);
}
