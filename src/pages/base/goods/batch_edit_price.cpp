/*
 * Changes goods prices by one operation and one value for each price level, and previews the
 * effect for the level in use. Operations and typed texts are kept in two lists that run parallel
 * to Firm::priceLevelList, so one index means the same level in all three. Prices loaded at the
 * start serve the preview alone. Focusing a field or tapping its menu chooses the previewed level,
 * and edits rebuild the lines. A save sends the operations of the levels that hold a number, not
 * the computed prices.
 */
#include "pages/base/goods/batch_edit_price.h"

#include "network/dio_utils.h"
#include "util/firm.h"
#include "util/num_util.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/editor/text_editor.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

namespace batch_edit_price {
namespace {
// Two places are assumed while no firm configuration is loaded.
int priceDecimals() { return Firm::config ? Firm::config->decimalPrice.get() : 2; }

// A typed value: none while the text holds no digit (an emptied field is untouched).
std::optional<double> valueOf(const QString &text) {
    // An empty text or a lone point counts as no value, while 0 is a value. This difference
    // decides which levels are sent.
    if (!std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    return strToDouble(text);
}

QWidget *row3(QWidget *a, QWidget *b, QWidget *c) {
    auto *line = new QWidget;
    auto *h = new QHBoxLayout(line);
    h->setContentsMargins(12, 4, 12, 4);
    // The name gets half of the width and each price a quarter. The Ignored policy below keeps
    // long texts from changing these shares, so the title row and the goods lines stay aligned.
    const int flexes[] = {2, 1, 1};
    int i = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{a, b, c}) {
        w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(w, flexes[i++]);
    }
    return line;
}
} // namespace
} // namespace batch_edit_price

namespace bep = batch_edit_price;

// The limit is 500 here, so the slow wording starts at 501 goods.
BatchEditPrice::BatchEditPrice(GoodsListModel *model, QWidget *parent)
    : BatchEditFrame(model,
                     {.path = QStringLiteral("base/goods/batch_edit_price"),
                      .limit = 500,
                      .shortNoun = QStringLiteral("个货品, "),
                      .longNoun = QStringLiteral("个货品, 可能执行比较慢, "),
                      .toast = QStringLiteral("货品价格批量修改成功！")},
                     parent) {
    // One entry for each price level, made before any field exists, since the field handlers write
    // by index without growing the lists. Operation 0, which adds, is the starting choice.
    for (qsizetype i = 0; i < Firm::priceLevelList.size(); ++i) {
        calcTypeList_.append(0);
        calcTexts_.append(QString());
    }
}

// Keeps one entry for each level, with none for untouched ones, so that callers can go on using
// the level's index.
QList<std::optional<double>> BatchEditPrice::calcValueList() const {
    QList<std::optional<double>> out;
    for (const QString &t : calcTexts_)
        out.append(bep::valueOf(t));
    return out;
}

QCoro::Task<> BatchEditPrice::loadData() {
    QPointer<BatchEditPrice> self(this);
    QStringList ids;
    // Prices are fetched just for the goods the preview can show, at most kPreviewCount of them.
    for (const GoodsListData &g : previewGoods())
        ids.append(QString::number(g.id.get()));
    if (ids.isEmpty())
        co_return;
    // The reply lands in a local and moves into the page after the test of self, so the callback
    // never touches a page that has gone. Without a usable reply it stays empty and the preview
    // has no lines.
    QList<PriceListData> loaded;
    RequestArgs<PriceListEntity> args{
        .url = QStringLiteral("base/price/list"),
        .getParam = QueryParams{{QStringLiteral("id_list"), ids.join(QLatin1Char(','))}},
        .onSuccess = [&loaded](std::optional<PriceListEntity> reply, int) {
            if (reply && reply->data)
                loaded = *reply->data;
        },
    };
    co_await DioUtils::instance().requestNetwork<PriceListEntity>(std::move(args));
    if (!self)
        co_return;
    prices_ = std::move(loaded);
}

void BatchEditPrice::setPreviewLevel(int index) {
    // The same level again is ignored, so returning to a field does not rebuild the preview. While
    // no level is chosen the comparison is false, and the first choice gets through, index 0
    // included.
    if (index < 0 || index >= calcTypeList_.size() || previewLevel_ == index)
        return;
    previewLevel_ = index;
    refresh();
}

void BatchEditPrice::setCalcType(int level, int type) {
    // Both indexes are checked because level goes into the parallel lists and type must be one of
    // the offered operations.
    if (level < 0 || level >= calcTypeList_.size() || type < 0 || type >= kOperations.size())
        return;
    calcTypeList_[level] = type;
    refresh();
}

QWidget *BatchEditPrice::buildContent() {
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(band(QStringLiteral("修改内容")));

    auto *cardBody = new QWidget;
    auto *cl = new QVBoxLayout(cardBody);
    cl->setContentsMargins(12, 4, 12, 4);
    cl->setSpacing(4);
    for (int i = 0; i < int(Firm::priceLevelList.size()); ++i) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("level%1").arg(i));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto *name = textView(Firm::priceLevelList[i].name.get(), TST::content());
        name->setMinimumWidth(80);
        h->addWidget(name, 1, Qt::AlignVCenter);
        // The handlers run long after this loop and so capture i by value. Focus alone selects the
        // level for the preview, before anything is typed.
        auto *field = new TextEditor({.autoSelection = true,
                                      .onFocus = [this, i] { setPreviewLevel(i); },
                                      .textInputAction = TextInputAction::done,
                                      .onChanged =
                                          [this, i](const QString &text) {
                                              // The raw text is stored and turned into a number
                                              // when needed, so an emptied field can be told from
                                              // a typed 0.
                                              calcTexts_[i] = text;
                                              refresh();
                                          },
                                      .decimalPlaces = bep::priceDecimals(),
                                      .enableMinus = false,
                                      .hintText = QStringLiteral("请输入"),
                                      .keyboardType = KeyboardType::decimal,
                                      .textAlign = Qt::AlignCenter});
        field->setObjectName(QStringLiteral("value%1").arg(i));
        field->setFixedWidth(160);
        nodeList_.append(field);
        // The menu's handler holds the field through a guarded pointer, since it may run when the
        // field is already deleted.
        QPointer<TextEditor> focusTo(field);
        auto *op = new MenuButton({.texts = kOperations,
                                   .selectIndex = calcTypeList_[i],
                                   .onSelected = [this, i](int type) { setCalcType(i, type); },
                                   .onTap =
                                       [this, i, focusTo] {
                                           // Tapping the menu previews this row and puts the
                                           // cursor into its value field, so the number can be
                                           // typed right after choosing the operation.
                                           setPreviewLevel(i);
                                           if (focusTo)
                                               focusTo->input()->setFocus();
                                       }});
        op->setObjectName(QStringLiteral("operation%1").arg(i));
        h->addWidget(op);
        h->addWidget(field);
        cl->addWidget(row);
    }
    l->addWidget(new DecoratedBox(cardBody, {.decoration = {.color = ThemeColor::card()}, .takesPresses = false}));

    auto *example = new SuperRichText(
        {MarkerText{QStringLiteral("┋"), TextStyle{.fontWeight = 700, .color = newValueColor()}}},
        QStringLiteral("示例：\n\n1、┋涨价10元┋, 则在上面对应报价类型选择┋加┋，后面输入┋10┋ \n2、┋下调20%┋。这在对应类型选择┋乘┋，后面输入┋0.8┋\n3、变价后, 会按系统设置中的小数位数进行收位和抹零"),
        {.style = TST::caption()});
    l->addWidget(padded(example, {12, 8, 12, 4}));
    wasTitle_ = textView(QString(), TST::hint());
    wasTitle_->setObjectName(QStringLiteral("wasTitle"));
    willTitle_ = textView(QString(), TST::hint());
    willTitle_->setObjectName(QStringLiteral("willTitle"));
    // row3 already has side margins of 12, the same as the goods lines, so just the space above
    // and below is added here.
    l->addWidget(padded(bep::row3(textView(QStringLiteral("部分已选货品效果预览"), TST::hint()), wasTitle_, willTitle_),
                        {0, 6, 0, 2}));
    preview_ = linesBox(QStringLiteral("preview"));
    l->addWidget(preview_);
    return box;
}

// Returns the present and the new price of one goods at the previewed level. Nothing is stored, so
// it can be called for each line on each refresh.
std::pair<double, double> BatchEditPrice::previewOf(const PriceListData &goods) const {
    if (!previewLevel_)
        return {0, 0};
    const int at = *previewLevel_;
    const int levelId = Firm::priceLevelList[at].id.get();
    // The default price stands in when the goods has no entry for this level. An entry without a
    // price counts as 0 instead, and the first matching entry wins.
    double current = goods.defPrice.value_or(0);
    for (const PriceListDataPrice &p : goods.price)
        if (p.priceLevelId == levelId) {
            current = p.price.value_or(0);
            break;
        }
    // A field without a number counts as 0 for the preview; requestBody leaves such a level out.
    const double v = bep::valueOf(calcTexts_[at]).value_or(0);
    const int places = bep::priceDecimals();
    switch (calcTypeList_[at]) {
    case 0: return {current, NumUtil::add(current, v)};
    // Never falls below zero: 10 less 12 shows 0, not -2.
    case 1: return {current, std::max(NumUtil::subtract(current, v), 0.0)};
    // Rounded to the price decimals: 10 times 0.8 gives 8, a cut of 20 %.
    case 2: return {current, NumUtil::multiplyDec(current, v).rounded(places).toDouble()};
    // A divisor of 0 shows 0 instead of dividing, since this also runs while the user is still
    // typing 0.8. With two places, 10 divided by 3 shows 3.33.
    case 3: return {current, v == 0 ? 0.0 : roundTo(current / v, places)};
    // The remaining operation sets the price to the typed value, whatever it was before.
    default: return {current, v};
    }
}

void BatchEditPrice::refresh() {
    const QString level = previewLevel_ ? Firm::priceLevelList[*previewLevel_].name.get() : QString();
    // Both titles are made together in buildContent, so testing one covers the other.
    if (wasTitle_) {
        wasTitle_->setText(previewLevel_ ? QStringLiteral("原") + level : QString());
        willTitle_->setText(previewLevel_ ? QStringLiteral("新") + level : QString());
    }
    QList<QWidget *> lines;
    for (const PriceListData &g : prices_) {
        auto *name = new SuperRichText({}, g.name.value_or(QString()),
                                       {.style = TST::hint(), .maxLines = 1, .overflow = TextOverflow::ellipsis});
        // With no level chosen there are no prices to compare, so the goods name takes the whole
        // line.
        if (!previewLevel_) {
            auto *line = new QWidget;
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(12, 4, 12, 4);
            h->addWidget(name);
            lines.append(line);
            continue;
        }
        const auto [was, will] = previewOf(g);
        auto *wasText = textView(roundToPrice(was), TST::hint());
        wasText->setObjectName(QStringLiteral("was"));
        auto *willText = textView(roundToPrice(will), {.fontSize = 13, .color = newValueColor()});
        willText->setObjectName(QStringLiteral("will"));
        lines.append(bep::row3(name, wasText, willText));
    }
    setLines(preview_, lines);
}

bool BatchEditPrice::checkBeforeAsk() {
    const QList<std::optional<double>> values = calcValueList();
    // One level with a number is enough to go on. A typed 0 counts, so setting prices to 0 passes
    // this check.
    if (std::none_of(values.cbegin(), values.cend(), [](const auto &v) { return v.has_value(); })) {
        Toast::show(QStringLiteral("没有对价格做任何修改!"), {.position = ToastPosition::center()});
        return false;
    }
    // Dividing by 0 would wipe the prices: said here instead of sent.
    for (qsizetype i = 0; i < values.size(); ++i)
        if (values[i] && calcTypeList_[i] == 3 && *values[i] == 0) {
            Toast::show(Firm::priceLevelList[i].name.get() + QStringLiteral("不能除以0"));
            return false;
        }
    return true;
}

nlohmann::ordered_json BatchEditPrice::requestBody() const {
    using Json = nlohmann::ordered_json;
    // Starts as an array so that it is sent as a list whatever the number of entries. With two
    // levels, the first left empty and the second set to multiply by 0.8, it holds one entry, with
    // calc_type 2 and calc_value 0.8.
    Json data = Json::array();
    const QList<std::optional<double>> values = calcValueList();
    // Both bounds are tested because the values follow the level count at construction, while the
    // level list is shared and read anew here.
    for (qsizetype i = 0; i < values.size() && i < Firm::priceLevelList.size(); ++i)
        if (values[i])
            data.push_back(Json{{"level_id", Firm::priceLevelList[i].id.get()},
                                {"calc_type", calcTypeList_[i]},
                                {"calc_value", *values[i]}});
    // Without a firm configuration the default level goes out as 0.
    return Json{{"id_list", idList()},
                {"edit_all", editAll()},
                {"default_price_level", Firm::config ? Firm::config->defaultPriceLevelId.get() : 0},
                {"price_data", std::move(data)}};
}
