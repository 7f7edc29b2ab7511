/*
 * Lets the user mark items in two sets of groups, own_ and std_, on one board and returns the
 * marked ones. Both sets load independently after the first drawing; the select flags in them
 * record the marks, and redraw rebuilds the board from them after a change. Board sections run
 * through the own groups, then the button for a new group, then the standard groups, and groupOf
 * turns a section number back into a group. New items are posted one by one; a new group goes
 * through SkuInfoPage and a reload of own_.
 */
#include "pages/base/goods/select_sku_sheet_page.h"

#include "model/std_module.h"
#include "pages/base/sku/sku_info_page.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/tag_board.h"
#include "widgets/paint/box_decoration.h"
#include "widgets/text/super_rich_text.h"

#include <QGridLayout>
#include <algorithm>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>

namespace select_sku_sheet {
namespace {
constexpr int kCloseIcon = 58912;
constexpr int kConfirmIcon = 58906;

// An item without an id never counts as chosen; otherwise two missing ids would compare equal.
bool chosenById(const SelectSkuSheetPage::Items &chosen, const SkuGroupDataSkuList &item) {
    return item.id && std::any_of(chosen.begin(), chosen.end(), [&](const auto &c) { return c.id == item.id; });
}
// Standard items are matched by stdId, again only when it is set.
bool chosenByStd(const SelectSkuSheetPage::Items &chosen, const SkuGroupDataSkuList &item) {
    return item.stdId
           && std::any_of(chosen.begin(), chosen.end(), [&](const auto &c) { return c.stdId == item.stdId; });
}
} // namespace
} // namespace select_sku_sheet

SelectSkuSheetPage::SelectSkuSheetPage(SkuType type, Items chosen, QWidget *parent)
    : QWidget(parent), type_(std::move(type)), chosen_(std::move(chosen)),
      board_(new TagBoard({.maxTileWidth = 90, .aspect = 90.0 / 35.0})), scroll_(TagBoard::inScrollArea(board_)) {
    namespace ss = select_sku_sheet;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 6, 10, 10);
    column->setSpacing(6);
    auto *head = new QWidget;
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *left = new QHBoxLayout;
    auto *close = new ExIconButton({.icon = ss::kCloseIcon, .text = nullptr, .iconSize = 20});
    close->setOnPressed([this] { ModalRoute::closeOwn(this); });
    close->setObjectName(QStringLiteral("close"));
    auto *clear = new ExButton({.text = QStringLiteral("全清"), .textStyle = TST::primaryBold(),
                                .onPressed = [this] { clearAll(); }, .padding = Insets::symmetric(8, 4)});
    clear->setObjectName(QStringLiteral("clearAll"));
    left->addWidget(close);
    left->addWidget(clear);
    left->addStretch(1);
    auto *ok = new ExIconButton({.icon = ss::kConfirmIcon, .text = nullptr, .iconSize = 24, .color = RGB::primary});
    ok->setOnPressed([this] { confirm(); });
    ok->setObjectName(QStringLiteral("confirm"));
    left->addWidget(ok);
    grid->addLayout(left, 0, 0);
    auto *title = textView(QStringLiteral("请选择") + type_.name, TST::title());
    // Title and buttons share one grid cell, which centres the title over the full width whatever
    // the buttons take. It lies on top of them, so clicks have to pass through it.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    grid->addWidget(title, 0, 0, Qt::AlignCenter);
    column->addWidget(head);

    board_->onTap = [this](TagBoard::Hit hit) {
        switch (hit.part) {
        case TagBoard::Part::tag: toggle(hit.section, hit.index); break;
        case TagBoard::Part::header: selectGroup(hit.section); break;
        // Only own groups have an add cell, and their section number equals their index in own_,
        // so it can be passed on unchanged.
        case TagBoard::Part::add: (void)addItems(hit.section); break;
        case TagBoard::Part::button: (void)newGroup(); break;
        case TagBoard::Part::none: break;
        }
    };
    column->addWidget(scroll_, 1);
    redraw();
    (void)loadOwn(false);
    (void)loadStd();
}

QCoro::Task<std::optional<SelectSkuSheetPage::Items>> SelectSkuSheetPage::open(SkuType type, Items chosen) {
    auto *page = new SelectSkuSheetPage(std::move(type), std::move(chosen));
    auto showing = showScaffoldDialog<Items>(page, {.barrierDismissible = true, .width = 600});
    co_return co_await showing;
}

// The page may have had no dialog window when the constructor fitted it; now window() gives the
// height the limit is taken from.
void SelectSkuSheetPage::showEvent(QShowEvent *e) {
    fitHeight();
    QWidget::showEvent(e);
}

QCoro::Task<> SelectSkuSheetPage::loadOwn(bool keepMarks) {
    QPointer<SelectSkuSheetPage> self(this);
    auto loading = SkuModel::loadGroupList(1, 100, type_.id);
    QList<SkuGroupData> groups = co_await loading;
    if (!self)
        co_return;
    // Items shown before keep the marks the user gave them; others take the
    // marks of the choice given at opening.
    QHash<int, bool> shown;
    if (keepMarks)
        for (const auto &g : own_)
            for (const auto &i : g.skuList)
                if (i.id)
                    shown.insert(*i.id, i.select);
    // Say item 12 was chosen at opening and the user has unmarked it: shown holds false for 12, so
    // it stays unmarked after a reload, though chosen_ still lists it. Without keepMarks shown is
    // empty and chosen_ alone decides.
    for (auto &g : groups)
        for (auto &i : g.skuList)
            i.select = i.id && shown.contains(*i.id) ? shown.value(*i.id)
                                                      : select_sku_sheet::chosenById(chosen_, i);
    own_ = std::move(groups);
    ownLoaded_ = true;
    redraw();
}

QCoro::Task<> SelectSkuSheetPage::loadStd() {
    QPointer<SelectSkuSheetPage> self(this);
    auto loading = StdModel::loadColorGroupList(type_.id);
    QList<SkuGroupData> groups = co_await loading;
    if (!self)
        co_return;
    for (auto &g : groups)
        for (auto &i : g.skuList)
            i.select = select_sku_sheet::chosenByStd(chosen_, i);
    std_ = std::move(groups);
    stdLoaded_ = true;
    redraw();
}

// With 3 own groups, sections 0 to 2 give own_, 3 is the button and gives null, 4 gives std_[0].
// The pointer goes stale as soon as own_ or std_ is replaced, so use it at once and don't hold it
// across a wait.
SkuGroupData *SelectSkuSheetPage::groupOf(int section) {
    if (section >= 0 && section < own_.size())
        return &own_[section];
    const int s = section - int(own_.size()) - 1;
    return s >= 0 && s < std_.size() ? &std_[s] : nullptr;
}

// The order of the appended sections must match ownSection, newGroupSection and stdSection, or
// taps would reach the wrong group.
void SelectSkuSheetPage::redraw() {
    QList<TagSection> sections;
    const auto block = [](const SkuGroupData &g, bool own) {
        TagSection s;
        s.header = QStringLiteral("全选（") + g.groupName.value_or(QString()) + QStringLiteral("）");
        for (const auto &i : g.skuList) {
            s.tags.append(i.name.value_or(QString()));
            s.selected.append(i.select);
        }
        s.addCell = own;
        return s;
    };
    for (const auto &g : own_)
        sections.append(block(g, true));
    sections.append(TagSection{.button = QStringLiteral("新增") + type_.name + QStringLiteral("组")});
    for (int i = 0; i < std_.size(); ++i) {
        TagSection s = block(std_[i], false);
        if (i == 0)
            s.band = QStringLiteral("从行业标准库中选择");
        sections.append(std::move(s));
    }
    board_->setSections(std::move(sections));
    fitHeight();
}

void SelectSkuSheetPage::toggle(int section, int index) {
    SkuGroupData *g = groupOf(section);
    if (!g || index < 0 || index >= g->skuList.size())
        return;
    g->skuList[index].select = !g->skuList[index].select;
    redraw();
}

// The first item decides for the whole group: marks on, off, off all turn off, while off, on, on
// all turn on. first() needs a list that isn't empty.
void SelectSkuSheetPage::selectGroup(int section) {
    SkuGroupData *g = groupOf(section);
    if (!g || g->skuList.isEmpty())
        return;
    const bool to = !g->skuList.first().select;
    for (auto &i : g->skuList)
        i.select = to;
    redraw();
}

// chosen_ isn't touched; own items already shown still stay clear after newGroup, because
// loadOwn(true) puts their current marks above chosen_.
void SelectSkuSheetPage::clearAll() {
    for (auto *groups : {&own_, &std_})
        for (auto &g : *groups)
            for (auto &i : g.skuList)
                i.select = false;
    redraw();
}

SelectSkuSheetPage::Items SelectSkuSheetPage::result() const {
    Items out;
    for (const auto *groups : {&own_, &std_})
        for (const auto &g : *groups)
            for (const auto &i : g.skuList)
                if (i.select)
                    out.append(i);
    return out;
}

void SelectSkuSheetPage::confirm() { ModalRoute::closeOwn(this, result()); }

QCoro::Task<> SelectSkuSheetPage::addItems(int group) {
    if (group < 0 || group >= own_.size() || !own_[group].groupId)
        co_return;
    QPointer<SelectSkuSheetPage> self(this);
    // The ids are copied before the dialog opens, since own_ may be replaced while it is awaited.
    const int groupId = *own_[group].groupId;
    const int typeId = type_.id;
    auto onOk = [self, groupId, typeId](const QString &text) {
        if (text.isEmpty())
            return;
        // Everything the coroutine needs is passed as a parameter, which lives in its frame;
        // captures would be gone with the temporary lambda once the first wait returns control.
        // The page is tested only after the post, so a name already confirmed is still posted when
        // the sheet has closed.
        [](QPointer<SelectSkuSheetPage> page, int groupId, int typeId, QString name) -> QCoro::Task<> {
            auto posting = SkuModel::postSingleSku(typeId, groupId, name);
            const std::optional<int> id = co_await posting;
            if (!page || !id)
                co_return;
            // Looks the group up again by its id, because a reload during the post may have
            // changed the list.
            for (auto &g : page->own_)
                if (g.groupId == groupId) {
                    g.skuList.append({.id = *id, .name = name, .select = true});
                    break;
                }
            page->redraw();
        }(self, groupId, typeId, text);
    };
    auto *title = textView(QStringLiteral("请输入") + own_[group].groupName.value_or(QString()) + QStringLiteral("名称"),
                           TST::title());
    InputDialogArgs args{.continueInput = true, .onOk = std::move(onOk)};
    auto asking = showInputDialog(title, std::move(args));
    co_await asking;
}

QCoro::Task<> SelectSkuSheetPage::newGroup() {
    QPointer<SelectSkuSheetPage> self(this);
    SkuGroupData group;
    group.groupName = QStringLiteral("未命名");
    auto editing = SkuInfoPage::open(std::move(group), InfoAction::ADD, type_.id, type_.name);
    // The editor's result isn't looked at: however it ended, the own groups are loaded again with
    // the marks kept.
    co_await editing;
    if (!self)
        co_return;
    auto loading = loadOwn(true);
    co_await loading;
}

void SelectSkuSheetPage::fitHeight() {
    // As tall as the tags need, at most 80 % of the window; the rest scrolls.
    const int width = std::max(this->width(), 600) - 40;
    const int wanted = board_->heightForWidth(width) + 70;
    const QWidget *w = window();
    const int most = w && w != this ? int(w->height() * 0.8) : 640;
    // A board 500 high asks for 570; in a window 600 high the limit is 480, and the rest is
    // reached by scrolling.
    setFixedHeight(std::clamp(wanted, 160, std::max(160, most)));
}
