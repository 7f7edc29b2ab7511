/*
 * Sorts the chosen bills into goods, cash or expense, and offers the bill types that kind can be
 * turned into. The constructor decides once, in prepare, whether there is a refusal or a list of
 * offers, and build then draws either the refusal text or the question with its tags. Pressing a
 * tag stores the choice and builds the content again, so the widgets reflect chosen_ and are not
 * updated one by one. The choice leaves the page only as the closing result of "确定".
 */
#include "pages/bill/list/bill_batch_merge_page.h"

#include "util/bill_list_theme.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QSet>
#include <QVBoxLayout>

namespace bill_batch_merge_page {
namespace {

// These groups drive both the check for mixed kinds and the offers, and the targets' order is the
// order of the tags. Type 12 stands only among the sources: such a bill can be merged into another
// goods type but cannot be the result.
const QList<int> kGoodsSources{4, 5, 6, 1, 2, 3, 8, 9, 10, 12, 7, 11};
const QList<int> kGoodsTargets{4, 5, 6, 1, 2, 3, 8, 9, 10, 7, 11};
const QList<int> kCashTypes{14, 13};
const QList<int> kExpenseTypes{16, 15};

// A type without a configuration entry, or with an entry that has no name, gives an empty text
// instead of failing.
QString typeName(int typeId) {
    const auto it = Firm::billConfigList.constFind(typeId);
    return it == Firm::billConfigList.constEnd() ? QString() : it->typeName.value_or(QString());
}

} // namespace
} // namespace bill_batch_merge_page

BillBatchMergePage::BillBatchMergePage(QList<int> typeIds, QWidget *parent) : QWidget(parent), typeIds_(std::move(typeIds)) {
    setMinimumSize(500, 360); // the 520 × 400 dialog frame around it
    // prepare must run first, because build reads refusal_, offered_ and chosen_ to decide what to
    // draw.
    prepare();
    build();
}

// The cash and expense groups serve as their own targets, so each of their types can become itself
// or its partner. A type in none of the groups gets an empty list.
QList<int> BillBatchMergePage::targetsOf(int typeId) {
    using namespace bill_batch_merge_page;
    if (kGoodsSources.contains(typeId))
        return kGoodsTargets;
    if (kCashTypes.contains(typeId))
        return kCashTypes;
    if (kExpenseTypes.contains(typeId))
        return kExpenseTypes;
    return {};
}

void BillBatchMergePage::prepare() {
    using namespace bill_batch_merge_page;
    if (typeIds_.isEmpty()) {
        refusal_ = QStringLiteral("你没有选择任何单据，无法进行合并转换");
        return;
    }
    QSet<QString> kinds;
    // Each recognised bill records its kind in the set, so repeats of one kind count once. A type
    // outside the groups is skipped and neither causes a refusal nor changes the offers: 4, 99, 6
    // counts as goods alone. For a single kind it does not matter which bill set offered_ last, as
    // the targets are the same for the whole group.
    for (int type : typeIds_) {
        if (kGoodsSources.contains(type))
            kinds.insert(QStringLiteral("goods"));
        else if (kCashTypes.contains(type))
            kinds.insert(QStringLiteral("cash"));
        else if (kExpenseTypes.contains(type))
            kinds.insert(QStringLiteral("exp"));
        else
            continue;
        offered_ = targetsOf(type);
    }
    // Goods 4 together with cash 14 gives two kinds and ends here, before anything is preselected.
    if (kinds.size() > 1) {
        refusal_ = QStringLiteral("你选择多张不同种类的单据，无法进行数据合并转换");
        return;
    }
    // Only an offered type is preselected; without one "确定" waits for a choice.
    if (offered_.contains(typeIds_.first()))
        chosen_ = typeIds_.first();
}

void BillBatchMergePage::build() {
    // build runs again after each choice, while a widget can have only one layout, so the outer
    // layout is made the first time and kept.
    if (!layout()) {
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
    }
    const FlexListArgs panelArgs{.axis = FlexAxis::column,
                                 .mainSize = MainAxisSize::max,
                                 .crossAlignment = CrossAxisAlignment::start,
                                 .padding = Insets::all(10),
                                 .color = ThemeColor::card(),
                                 .borderRadius = Radii::all(10)};
    // The old buttons go away with the old content, so the pointers to them are dropped first.
    // After a refusal they stay empty, since that branch makes no buttons.
    tags_.clear();
    ok_ = cancel_ = nullptr;
    QList<QWidget *> column;
    if (!refusal_.isEmpty()) {
        auto *text = textView(refusal_, {.fontSize = 14.2, .color = ThemeColor::text()});
        auto *box = new FlexList({text}, FlexListArgs{.axis = FlexAxis::column,
                                                      .mainAlignment = MainAxisAlignment::center,
                                                      .crossAlignment = CrossAxisAlignment::center,
                                                      .padding = Insets::all(10),
                                                      .margin = Insets::all(10),
                                                      .height = 200,
                                                      .color = ThemeColor::background()});
        column << box;
    } else {
        auto *question = new SuperRichText(
            {MarkerText{QStringLiteral("┋"), {.fontWeight = 700, .color = BillListColor::orange()}}},
            QStringLiteral("您已选择了 ┋%1┋ 张单据，您希望生成那一种单据?").arg(typeIds_.size()),
            {.style = TextStyle{.fontSize = 14.2, .color = ThemeColor::text()}});
        column << new MouseMovedTitle(question, Insets{10, 0, 10, 0});
        auto *tagBox = new QWidget;
        auto *wrap = new WrapLayout(10, 10, tagBox);
        // The column lays out by size hints: room for every row of tags.
        tagBox->setMinimumSize(480, int((offered_.size() + 4) / 5) * 45);
        for (int type : offered_) {
            ExButton *tag = selectButton({.text = bill_batch_merge_page::typeName(type),
                                          .selected = chosen_ == type,
                                          .onPressed = [this, type] { choose(type); }});
            tags_ << tag;
            wrap->addWidget(tag);
        }
        column << tagBox << sizedBox(0, 10);
        column << (notice_ = textView(QStringLiteral("注意\n1、生成的单据为一张草稿，可以在单据流水中查看\n2、将按照货品数量金额求和进行合并，其他数据不参与生成\n3、如果选择的多张单据，存在不同的往来单位、仓库等，将默认选择第一个\n"),
                           {.fontSize = 11, .color = ThemeColor::hint()}));
        notice_->setMinimumSize(480, 75);
        cancel_ = new ExButton({.text = QStringLiteral("放弃"),
                                .textStyle = {.fontSize = 14.2, .color = ThemeColor::text()},
                                .color = ThemeColor::secondaryHeader(),
                                .onPressed = [this] { ModalRoute::closeOwn(this); },
                                .width = 120,
                                .height = 36});
        ok_ = new ExButton({.text = QStringLiteral("确定"),
                            .textStyle = {.fontSize = 14.2, .color = QColor(Qt::white)},
                            .color = RGB::deepPrimary,
                            .onPressed =
                                [this] {
                                    // Nothing chosen yet: "确定" waits for a tag.
                                    if (chosen_)
                                        ModalRoute::closeOwn(this, *chosen_);
                                },
                            .width = 120,
                            .height = 36});
        // With a first bill of type 12 nothing is preselected, so the button starts disabled and
        // becomes usable in the build that follows the first tag press.
        ok_->setEnabled(chosen_.has_value());
        column << new FlexList({cancel_, sizedBox(15, 0), ok_},
                               FlexListArgs{.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::center});
    }
    if (content_) { // a tag of it may be the one being pressed
        content_->hide();
        layout()->removeWidget(content_);
        // choose() gets here from inside the press handler of a tag in this very widget, so
        // deleting it at once would destroy the button while its handler still runs. It is hidden
        // above because it lives on until the event loop deletes it.
        content_->deleteLater();
    }
    content_ = new FlexList(column, panelArgs);
    layout()->addWidget(content_);
}

void BillBatchMergePage::choose(int typeId) {
    chosen_ = typeId;
    build(); // the tags draw their state from their arguments
}
