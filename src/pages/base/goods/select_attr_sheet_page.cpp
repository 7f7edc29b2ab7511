/*
 * Shows the values of one attribute type as tags on a board and returns those picked. The sheet
 * first draws itself empty, then loadAttrList fills values_ and marks the ones chosen before; from
 * then on values_ holds both the tags and their marks, and redraw copies it to the board after a
 * change. With a single choice a tap or a new value closes the sheet at once; with several,
 * confirm collects the marks.
 */
#include "pages/base/goods/select_attr_sheet_page.h"

#include "model/attr_model.h"
#include "model/std_module.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/tag_board.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <algorithm>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace select_attr_sheet {
namespace {
constexpr int kCloseIcon = 58912;
constexpr int kConfirmIcon = 58906;
} // namespace
} // namespace select_attr_sheet

SelectAttrSheetPage::SelectAttrSheetPage(AttrTypeData type, Values chosen, QWidget *parent)
    : QWidget(parent), type_(std::move(type)), chosen_(std::move(chosen)),
      board_(new TagBoard({.maxTileWidth = 120, .aspect = 3})), scroll_(TagBoard::inScrollArea(board_)) {
    namespace sas = select_attr_sheet;
    // Without keyboard focus keyPressEvent would not get the paging keys.
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 10);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    auto *close = new ExIconButton({.icon = sas::kCloseIcon, .text = nullptr, .iconSize = 20});
    close->setOnPressed([this] { ModalRoute::closeOwn(this); });
    close->setObjectName(QStringLiteral("close"));
    head->addWidget(close);
    const QString name = type_.name.value_or(QString());
    head->addWidget(textView(QStringLiteral("  请选择") + (type_.multi ? QStringLiteral("一个或多个") : QString()) + name,
                             TST::title()));
    head->addStretch(1);
    if (type_.multi) {
        auto *all = new ExButton({.text = QStringLiteral("全选"), .textStyle = TST::primaryBold(),
                                  .onPressed = [this] { selectAll(); }, .padding = Insets::symmetric(8, 4)});
        all->setObjectName(QStringLiteral("selectAll"));
        head->addWidget(all);
    }
    auto *ok = new ExIconButton({.icon = sas::kConfirmIcon, .text = nullptr, .iconSize = 24, .color = RGB::primary});
    ok->setOnPressed([this] { confirm(); });
    ok->setObjectName(QStringLiteral("confirm"));
    head->addWidget(ok);
    column->addLayout(head);

    // The task of addValue is dropped, not awaited: the coroutine runs on by itself, so it has to
    // check after each wait that the page still exists.
    board_->onTap = [this](TagBoard::Hit hit) {
        if (hit.part == TagBoard::Part::tag)
            tap(hit.index);
        else if (hit.part == TagBoard::Part::add)
            (void)addValue();
    };
    column->addWidget(scroll_, 1);
    redraw();
    (void)loadAttrList();
}

QCoro::Task<std::optional<SelectAttrSheetPage::Values>> SelectAttrSheetPage::open(AttrTypeData type, Values chosen) {
    auto *page = new SelectAttrSheetPage(std::move(type), std::move(chosen));
    auto showing = showScaffoldDialog<Values>(page, {.barrierDismissible = true, .width = 600});
    co_return co_await showing;
}

QCoro::Task<> SelectAttrSheetPage::loadAttrList() {
    QPointer<SelectAttrSheetPage> self(this);
    auto loading = StdModel::loadAttrList(1, type_.id.value_or(0), {.pageSize = kPageSize});
    Values values = co_await loading;
    if (!self)
        co_return;
    // Marks come from the ids in chosen_, not from the select flag the loaded values carry.
    for (auto &v : values)
        v.select = std::any_of(chosen_.begin(), chosen_.end(), [&v](const AttrData &c) { return c.id == v.id; });
    values_ = std::move(values);
    loaded_ = true;
    redraw();
}

// Tags are added in the order of values_, so the index of a hit is also the index in values_. The
// height is fitted last because it depends on the sections just set.
void SelectAttrSheetPage::redraw() {
    TagSection s;
    for (const auto &v : values_) {
        s.tags.append(v.name.value_or(QString()));
        s.selected.append(v.select);
    }
    s.addCell = true;
    board_->setSections({std::move(s)});
    fitHeight();
}

void SelectAttrSheetPage::tap(int index) {
    if (index < 0 || index >= values_.size())
        return;
    if (!type_.multi) {
        ModalRoute::closeOwn(this, Values{values_[index]});
        return;
    }
    values_[index].select = !values_[index].select;
    redraw();
}

void SelectAttrSheetPage::selectAll() {
    for (auto &v : values_)
        v.select = !v.select;
    redraw();
}

// Returns the marked values in board order. Exactly 30 pass; with 31 a toast appears and the sheet
// stays open with its marks. With none marked the result is an empty list, while the close button
// passes no value.
void SelectAttrSheetPage::confirm() {
    Values out;
    for (const auto &v : values_)
        if (v.select)
            out.append(v);
    if (out.size() > kMaxChosen) {
        Toast::show(QStringLiteral("一个货品不支持超过30个") + type_.name.value_or(QString()));
        return;
    }
    ModalRoute::closeOwn(this, out);
}

QCoro::Task<> SelectAttrSheetPage::addValue() {
    QPointer<SelectAttrSheetPage> self(this);
    const QString typeName = type_.name.value_or(QString());
    auto asking = showInputDialog(textView(QStringLiteral("请输入") + typeName + QStringLiteral("名称"), TST::title()));
    const std::optional<QString> text = co_await asking;
    // Cancelling, an empty name or a type without an id ends here, before anything is saved.
    if (!self || !text || text->isEmpty() || !type_.id)
        co_return;
    const int typeId = *type_.id;
    auto saving = AttrModel::saveAttr(*text, typeId);
    // A value joins the board only after the save has returned its id.
    const std::optional<int> id = co_await saving;
    if (!self || !id)
        co_return;
    AttrData value;
    value.id = *id;
    value.name = *text;
    value.select = true;
    // With 5 values shown the new one gets 5, matching its place at the end of the list.
    value.sortId = int(values_.size());
    value.typeId = typeId;
    value.sys = false;
    if (!type_.multi) {
        ModalRoute::closeOwn(this, Values{value});
        co_return;
    }
    values_.append(std::move(value));
    redraw();
}

void SelectAttrSheetPage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_PageDown || e->key() == Qt::Key_PageUp) {
        QScrollBar *bar = scroll_->verticalScrollBar();
        // One press moves by a page step; the scroll bar itself keeps the value within its range.
        bar->setValue(bar->value() + (e->key() == Qt::Key_PageDown ? 1 : -1) * bar->pageStep());
        return;
    }
    QWidget::keyPressEvent(e);
}

void SelectAttrSheetPage::fitHeight() {
    // As tall as the tags need, at most 80 % of the window; the rest scrolls.
    const int width = std::max(this->width(), 600) - 40;
    const int wanted = board_->heightForWidth(width) + 70;
    const QWidget *w = window();
    const int most = w && w != this ? int(w->height() * 0.8) : 640;
    // With a window 1000 high the limit is 800: a need of 370 is used as is, 950 becomes 800 and
    // 90 becomes 160. The inner max keeps the upper bound from falling below 160 in a low window,
    // which std::clamp requires.
    setFixedHeight(std::clamp(wanted, 160, std::max(160, most)));
}
