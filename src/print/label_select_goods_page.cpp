/*
 * Lets the user change how many copies of each label are printed, for a single variant or for all
 * variants of a goods at once. The editors write straight into the caller's label objects; each
 * change then recounts the total in refreshGoodsCount(), and redraw() puts the new numbers back
 * into the summary and all registered editors. Saving therefore only closes the page with true,
 * while open() remembers the starting quantities and puts them back after any other way of
 * closing.
 */
#include "print/label_select_goods_page.h"

#include "util/format_exception.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/number_editor.h"
#include "widgets/media/load_image.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QSet>
#include <QVBoxLayout>
#include <cmath>

namespace label_select_goods {
namespace {
const QColor kLabelSummaryGrey = QColor::fromRgba(0xFF999999);

// Typed copies: a whole number, "" and "-" as none; a fraction is cut.
qint64 typedLabelCopies(const QString &text) {
    // "3.7" gives 3, while "0.5" and "-2" give 0. Text that strToDouble() rejects with a
    // FormatException also counts as no copies.
    try {
        const double v = strToDouble(text);
        return v > 0 ? qint64(std::trunc(v)) : 0;
    } catch (const FormatException &) {
        return 0;
    }
}

// Empty colour and size are left out along with their slash: spec "A" without a colour in size
// "XL" reads "A/XL".
QString labelVariantText(const LabelGoods &l) {
    QString s = l.specName;
    if (!l.colorName.isEmpty())
        s += QLatin1Char('/') + l.colorName;
    if (!l.sizeName.isEmpty())
        s += QLatin1Char('/') + l.sizeName;
    return s;
}

// The ┋ sign is the marker that carries the bold, coloured style; redraw() puts one on each side
// of a number.
SuperRichText *labelSummaryText(const QString &text) {
    return new SuperRichText({MarkerText{QStringLiteral("┋"), {.fontSize = 14.2, .fontWeight = 700, .color = KitColor::positive()}}},
                             text, {.style = TextStyle{.fontSize = 14.2, .color = kLabelSummaryGrey}});
}
} // namespace
} // namespace label_select_goods
using namespace label_select_goods;

LabelSelectGoodsWidget::LabelSelectGoodsWidget(QList<LabelGoodsPtr> labelList, QWidget *parent)
    : InfoPageState(parent), labelList_(std::move(labelList)) {
    setObjectName(QStringLiteral("LabelSelectGoodsWidget"));
    // buildBody() has not run yet, so this only sets the counts; redraw() finds no summary and no
    // editors.
    initGoodsCount();
}

// The list is taken by value so that it lives in the coroutine until the page closes. The page
// gets a copy of the list, but its pointers lead to the same labels, which is why cancelling has
// to undo the edits.
QCoro::Task<bool> LabelSelectGoodsWidget::open(QList<LabelGoodsPtr> labelList) {
    QList<qint64> before;
    // A null label still gets an entry, so that before[i] belongs to labelList[i] when the
    // quantities are put back.
    for (const LabelGoodsPtr &l : labelList)
        before.append(l ? l->qty : 0);
    auto *page = new LabelSelectGoodsWidget(labelList);
    QWidget *top = QApplication::activeWindow();
    // Four fifths of the active window's height; with no active window 900 is assumed, which gives
    // 720.
    const double height = (top ? top->height() : 900) * 0.8;
    auto opening = Routes::inst().to(page, ToArgs{.barrierDismissible = true, .width = 480, .height = height});
    const std::any result = co_await opening;
    // The pointer form of any_cast gives null instead of throwing when the result is empty or not
    // a bool, so closing without a result counts as not saved.
    const bool *saved = std::any_cast<bool>(&result);
    if (saved && *saved)
        co_return true;
    // Not saved: the caller's preview still shows these copies.
    for (int i = 0; i < labelList.size(); ++i)
        if (labelList[i])
            labelList[i]->qty = before[i];
    co_return false;
}

// Several variants share one goods id, so ids 5, 5 and 8 count as two goods. Editing quantities
// does not change this number, and the editors call only refreshGoodsCount().
void LabelSelectGoodsWidget::initGoodsCount() {
    QSet<qint64> ids;
    for (const LabelGoodsPtr &l : labelList_)
        if (l)
            ids.insert(l->id);
    goodsCount_ = int(ids.size());
    refreshGoodsCount();
}

// Must run after every change of a quantity. It sums all labels afresh instead of adjusting the
// old total, so no caller has to work out a difference.
void LabelSelectGoodsWidget::refreshGoodsCount() {
    labelCount_ = 0;
    for (const LabelGoodsPtr &l : labelList_)
        if (l)
            labelCount_ += double(l->qty);
    redraw();
}

void LabelSelectGoodsWidget::redraw() {
    // buildBody() creates both summary texts before it calls redraw(), so checking one covers the
    // other.
    if (summaryGoods_) {
        summaryGoods_->setText(QStringLiteral("共 ┋%1┋ 款货品").arg(goodsCount_));
        summaryLabels_->setText(QStringLiteral("合计 ┋") + roundToQty(labelCount_) + QStringLiteral("┋ 张标签"));
    }
    for (const auto &[label, editor] : std::as_const(labelEditors_))
        editor->setValue(double(label->qty));
    // A batch editor shows the quantity of the first label with its goods id: variants with 3 and
    // 5 copies show 3. Changing only the second variant leaves the batch number as it was.
    for (const auto &[id, editor] : std::as_const(batchEditors_))
        for (const LabelGoodsPtr &l : labelList_)
            if (l && l->id == id) {
                editor->setValue(double(l->qty));
                break;
            }
}

QList<QWidget *> LabelSelectGoodsWidget::buildHeaderActions() {
    auto *save = new ExIconButton({.icon = kSaveIcon, .text = nullptr, .onPressed = [this] { onSaveInfo(); }, .iconSize = 24});
    save->setObjectName(QStringLiteral("labelGoodsSave"));
    return {save};
}

// The quantities are already in the labels, so nothing is written here. The true is what open()
// reads as saved.
void LabelSelectGoodsWidget::onSaveInfo() { Routes::inst().back(true); }

// The change is applied to each variant's own quantity, with 0 as the floor. Adding one to 2 and 5
// gives 3 and 6, and taking one from 0 and 3 gives 0 and 2. The recount waits until the whole
// goods is done.
void LabelSelectGoodsWidget::setAll(qint64 goodsId, const std::function<qint64(qint64)> &change) {
    for (const LabelGoodsPtr &l : labelList_)
        if (l && l->id == goodsId)
            l->qty = std::max<qint64>(0, change(l->qty));
    refreshGoodsCount();
}

QWidget *LabelSelectGoodsWidget::header(const LabelGoodsPtr &label) {
    auto *photo = new LoadImage({.path = label->photo.value_or(QString()), .width = 70, .height = 70, .fit = BoxFit::contain,
                                 .style = QStringLiteral("?imageMogr2/crop/200x200/gravity/center"), .radius = 5});
    auto *name = new SuperRichText({MarkerText{QStringLiteral("┋"), TST::content()}},
                                   QStringLiteral("┋") + label->code + QStringLiteral("┋") + label->name,
                                   {.style = TST::content(), .maxLines = 3, .overflow = TextOverflow::ellipsis});
    // With the width hint ignored, a long name does not widen the row; it wraps in the space left
    // between photo and editor.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The callbacks run long after this call, so they keep a copy of the id instead of the
    // reference parameter.
    const qint64 id = label->id;
    auto *batch = new QtyEditor({.onAdd = [this, id] { setAll(id, [](qint64 q) { return q + 1; }); },
                                 .onMinus = [this, id] { setAll(id, [](qint64 q) { return q - 1; }); },
                                 .onInput = [this, id](const QString &t) {
                                     const qint64 n = typedLabelCopies(t);
                                     // Unlike plus and minus, a typed number replaces the old
                                     // quantities, so all variants of the goods end up equal.
                                     setAll(id, [n](qint64) { return n; });
                                 },
                                 .width = 80,
                                 .value = double(label->qty),
                                 .iconSize = 30,
                                 .zeroText = QStringLiteral("批量输入")});
    batch->setObjectName(QStringLiteral("labelBatchQty"));
    // Kept with the goods id so that redraw() can find the quantity this editor has to show.
    batchEditors_.append({id, batch});
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(photo);
    l->addWidget(name, 1, Qt::AlignTop);
    l->addWidget(batch);
    auto *card = new DecoratedBox(row, {.decoration = {.color = ThemeColor::listItem(), .radius = Radii{10, 10, 0, 0}},
                                        .padding = Insets{10, 10, 10, 6},
                                        .margin = Insets{0, 8, 0, 0}});
    card->setObjectName(QStringLiteral("labelGoodsHeader"));
    return card;
}

QWidget *LabelSelectGoodsWidget::item(const LabelGoodsPtr &label, GroupPosition position) {
    auto *text = textView(labelVariantText(*label), TST::content());
    text->setObjectName(QStringLiteral("labelVariant"));
    // The callbacks hold their own copy of the pointer and change the label it leads to, which is
    // the caller's object. Each one refreshes afterwards, so the total and the batch editor
    // follow.
    auto *editor = new QtyEditor({.onAdd = [this, label] {
                                      ++label->qty;
                                      refreshGoodsCount();
                                  },
                                  .onMinus = [this, label] {
                                      // Minus at 0 stays at 0, since a quantity must not become
                                      // negative.
                                      label->qty = std::max<qint64>(0, label->qty - 1);
                                      refreshGoodsCount();
                                  },
                                  .onInput = [this, label](const QString &t) {
                                      label->qty = typedLabelCopies(t);
                                      refreshGoodsCount();
                                  },
                                  .width = 80,
                                  .value = double(label->qty),
                                  .iconSize = 30});
    editor->setObjectName(QStringLiteral("labelQty"));
    labelEditors_.append({label, editor});
    auto *row = new QWidget;
    auto *l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(text, 1, Qt::AlignVCenter);
    l->addWidget(editor);
    // BOTTOM ends a group of several rows and ALL is a group's only row. Just these get round
    // lower corners, to match the round upper corners of the goods header.
    const bool last = position == GroupPosition::BOTTOM || position == GroupPosition::ALL;
    const double r = last ? 10 : 0;
    auto *card = new DecoratedBox(row, {.decoration = {.color = ThemeColor::listItem(), .radius = Radii{0, 0, r, r}},
                                        .padding = Insets{10, 4, 10, 4}});
    card->setObjectName(QStringLiteral("labelRow"));
    return card;
}

QWidget *LabelSelectGoodsWidget::buildBody() {
    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(10, 8, 10, 10);
    l->setSpacing(8);
    auto *summary = new QWidget;
    auto *sl = new QHBoxLayout(summary);
    sl->setContentsMargins(0, 0, 0, 0);
    // Both texts start empty and are filled by the redraw() at the end of this method.
    summaryGoods_ = labelSummaryText(QString());
    summaryGoods_->setObjectName(QStringLiteral("labelSummaryGoods"));
    summaryLabels_ = labelSummaryText(QString());
    summaryLabels_->setObjectName(QStringLiteral("labelSummaryLabels"));
    sl->addWidget(summaryGoods_);
    sl->addStretch();
    sl->addWidget(summaryLabels_);
    l->addWidget(summary);
    // Groups are keyed by the same goods id that setAll() and redraw() compare, so a batch editor
    // acts on the rows of its own group. The editors register themselves whenever the list calls
    // header() or item().
    auto *list = new GroupListView<LabelGoodsPtr, qint64>(
        labelList_, [this](const LabelGoodsPtr &g) { return header(g); }, [](const LabelGoodsPtr &g) { return g->id; },
        [this](const LabelGoodsPtr &g, int, GroupPosition pos) { return item(g, pos); },
        {.separator = [] {
             // The gap has no height, so the header and rows of one goods touch and look like a
             // single card.
             auto *gap = new QWidget;
             gap->setFixedHeight(0);
             return gap;
         }});
    list->setObjectName(QStringLiteral("labelGoodsList"));
    l->addWidget(list, 1);
    redraw();
    return body;
}

// One editor for each call of item(), in the order of those calls.
QList<QtyEditor *> LabelSelectGoodsWidget::labelEditors() const {
    QList<QtyEditor *> out;
    for (const auto &p : labelEditors_)
        out.append(p.second);
    return out;
}

// One editor for each call of header(), in the order of those calls.
QList<QtyEditor *> LabelSelectGoodsWidget::batchEditors() const {
    QList<QtyEditor *> out;
    for (const auto &p : batchEditors_)
        out.append(p.second);
    return out;
}
