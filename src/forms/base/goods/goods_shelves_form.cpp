/*
 * Shows a card that asks to confirm putting goods on the shelves, then sends the edit through the
 * list's model. The chosen price levels in `levels_` are the form's main state: `setLevels`
 * replaces them and rebuilds the customer row, and `confirm` turns them into an id list. `confirm`
 * hands that list and the minimum quantity to the model, waits, and closes the dialog with the
 * outcome. From the start of sending, `sending_` blocks both a second confirm and the cancel
 * button. Coroutines look at a guarded pointer after each wait, as the form may be gone by then.
 */
#include "forms/base/goods/goods_shelves_form.h"

#include "model/goods_list_model.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/state_page/frame_parts.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/dialog/price_level_dialog.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/text_editor.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"

#include <QPointer>
#include <QVBoxLayout>

GoodsShelvesForm::GoodsShelvesForm(QList<GoodsListData> goods, GoodsListModel *model, QWidget *parent)
    : QWidget(parent), goods_(std::move(goods)), model_(model), moq_(new TextController(QString(), this)) {
    fillBackground(this, ThemeColor::scaffoldBackground());
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 10, 0, 0);
    const QString first = goods_.isEmpty() ? QString() : goods_.first().name.value_or(QString());
    // Names the first goods alone and lets the count speak for the rest; the text is built once,
    // so the number is the one at opening.
    question_ = textView(QStringLiteral("确认【") + first + QStringLiteral("】等") + QString::number(goodsCount())
                             + QStringLiteral("个商品进行上架吗？"),
                         {.fontSize = 15, .fontWeight = 700, .color = ThemeColor::text()});
    question_->setObjectName(QStringLiteral("shelvesQuestion"));

    // No firm settings, or settings without a quantity precision, mean whole numbers.
    const int decimals = Firm::config ? Firm::config->decimalQty.raw().value_or(0) : 0;
    moqEditor_ = new ItemEditor({.title = textView(QStringLiteral("起订量："), {.fontSize = 14.2, .color = ThemeColor::text()}),
                                 .titleWidth = 80,
                                 .hintText = QStringLiteral("不输入代表不限制"),
                                 .keyboardType = KeyboardType::decimal,
                                 .padding = Insets::symmetric(0, 5),
                                 .controller = moq_,
                                 .maxLength = 20,
                                 .decimalPlaces = decimals});
    moqEditor_->editor()->setObjectName(QStringLiteral("shelvesMoq"));

    // Giving up does nothing while an edit is under way, so the form stays open to close with that
    // edit's result.
    cancel_ = new ExButton({.text = QStringLiteral("放弃"),
                            .textStyle = {.fontSize = 14.2, .color = ThemeColor::text()},
                            .color = ThemeColor::secondaryHeader(),
                            .onPressed = [this] {
                                if (!sending_)
                                    ModalRoute::closeOwn(this);
                            },
                            .height = 35});
    confirm_ = new ExButton({.text = QStringLiteral("确认上架"),
                             .textStyle = {.fontSize = 14.2, .color = QColor(Qt::white)},
                             .color = RGB::deepPrimary,
                             .onPressed = [this] { (void)confirm(); },
                             .height = 35});
    // An ignored width hint keeps the button texts out of the sharing: the flexes 1, 0, 1 below
    // give both buttons equal room around the 15 gap.
    for (ExButton *b : {cancel_, confirm_})
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *buttons = new FlexList({cancel_, sizedBox(15, 0), confirm_},
                                 FlexListArgs{.axis = FlexAxis::row, .padding = Insets{0, 15, 0, 0}, .flexes = {1, 0, 1}});

    // A box of its own holds the customer row's place in the card, so the row can be swapped
    // without disturbing the order around it. Its layout must exist before `rebuildCustomers` runs
    // at the end.
    customersBox_ = new QWidget;
    auto *customers = new QVBoxLayout(customersBox_);
    customers->setContentsMargins(0, 0, 0, 0);
    auto *card = new CardContainer({question_, sizedBox(0, 10), customersBox_, moqEditor_, buttons},
                                   {.margin = Insets{10, 0, 10, 10}, .padding = Insets::all(15),
                                    .crossAlignment = CrossAxisAlignment::start});
    for (QWidget *w : {customersBox_, static_cast<QWidget *>(moqEditor_), static_cast<QWidget *>(buttons)})
        w->setSizePolicy(QSizePolicy::Expanding, w->sizePolicy().verticalPolicy());
    root->addWidget(card);
    root->addStretch(1);
    rebuildCustomers();
    setMinimumWidth(420);
}

// The larger number wins: under select-all, 1200 matches with 50 loaded count as 1200, while a
// match count below the loaded ones gives way to them.
int GoodsShelvesForm::goodsCount() const {
    // Select-all stands for every goods the list's query matches, not only the loaded ones.
    if (model_ && model_->allSelected)
        return std::max(model_->selectedCount, int(goods_.size()));
    return int(goods_.size());
}

// Levels named A and B show as "A,B"; a level without a name leaves an empty part between the
// commas.
QString GoodsShelvesForm::customersText() const {
    if (levels_.isEmpty())
        return kAllCustomers;
    QStringList names;
    for (const PriceLevelData &level : levels_)
        names << level.name.raw().value_or(QString());
    return names.join(QLatin1Char(','));
}

void GoodsShelvesForm::setLevels(QList<PriceLevelData> levels) {
    levels_ = std::move(levels);
    rebuildCustomers();
}

// The row takes its value when it is built, so a change of levels makes a new row and retires the
// old one.
void GoodsShelvesForm::rebuildCustomers() {
    QPointer<GoodsShelvesForm> self(this);
    auto *row = new ClickSelectItem(ClickSelectItemArgs<QString>{
        .onSelected =
            [self](int index) {
                if (self)
                    (void)self->chooseCustomers(index);
            },
        .title = QStringLiteral("限定客户："),
        .titleStyle = TextStyle{.fontSize = 14.2},
        .titleWidth = 80,
        .items = {kAllCustomersItem, kByLevel},
        .value = customersText(),
        .itemBuilder = [](const QString &text, int) -> QWidget * {
            return textView(text, {.fontSize = 14.2, .color = ThemeColor::text()});
        },
    });
    row->setObjectName(QStringLiteral("shelvesCustomers"));
    if (customers_) {
        // The row is still in its sheet's handler: it goes later.
        customers_->hide();
        customers_->deleteLater();
    }
    customersBox_->layout()->addWidget(row);
    customers_ = row;
}

// Entry 0 drops the levels at once; another index opens the picker with the present levels.
QCoro::Task<> GoodsShelvesForm::chooseCustomers(int index) {
    QPointer<GoodsShelvesForm> self(this);
    if (index == 0) {
        setLevels({});
        co_return;
    }
    auto picking = selectPriceLevel(levels_);
    const std::optional<QList<PriceLevelData>> chosen = co_await picking;
    if (!self)
        co_return;
    // No list and an empty list both come out as no restriction.
    setLevels(chosen.value_or(QList<PriceLevelData>()));
}

// Without a model there is nothing to send to, and the limit is checked before anything is marked
// as sending, so a refused try leaves the form usable.
QCoro::Task<> GoodsShelvesForm::confirm() {
    if (sending_ || !model_)
        co_return;
    if (goodsCount() > kMaxGoods) {
        Toast::show(QStringLiteral("每次上架货品不能超过5000个"));
        co_return;
    }
    QPointer<GoodsShelvesForm> self(this);
    const double moq = strToDouble(moq_->text());
    QStringList ids;
    // Levels 3 and 7 go out as "3,7".
    for (const PriceLevelData &level : levels_)
        ids << QString::number(level.id.raw().value_or(0));
    // Stays set for good: the form closes with either result, so there is no second try to allow.
    sending_ = true;
    auto editing = model_->batchEditShelves(true, {.levelIdList = ids.join(QLatin1Char(',')), .moq = moq});
    const bool done = co_await editing;
    if (!self)
        co_return;
    ModalRoute::closeOwn(this, done);
}
