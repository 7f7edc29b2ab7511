/*
 * Lets the user pick a customer's labels from chips arranged in one card per label group, and add,
 * rename or delete labels on the way. groupList holds what can be chosen and selectList what is
 * chosen; loadData fills the first, the constructor the second, and the handlers change one or
 * both and then call rebuild, which draws the chips anew. Changes to the labels themselves go
 * through CustLabelModel first and reach the lists only after its reply. onSaveInfo closes with
 * selectList.
 */
#include "pages/base/customer/info_label_page.h"

#include "pages/base/tp/tp_page_parts.h"
#include "model/cust_label_model.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/list_sheet.h"
#include "widgets/routes/form_routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/layout/wrap_layout.h"

#include <QVBoxLayout>

namespace info_label_page {
namespace {

constexpr int kPlusIcon = 58914;

QWidget *dialogTitle(const QString &text) {
    return textView(text, {.fontSize = 15, .fontWeight = 700, .color = ThemeColor::text()});
}

} // namespace
} // namespace info_label_page

InfoLabelPage::InfoLabelPage(QList<CustomerLabelData> labelList, QWidget *parent)
    : InfoPageState(parent), labelList_(std::move(labelList)) {
    setObjectName(QStringLiteral("InfoLabelPage"));
    // The customer's labels are chosen from the start, so an early save keeps them.
    for (const auto &l : labelList_)
        selectList.append(PubSelectItem(l.id.value_or(0), l.name.value_or(QString())));
}

// buildBody may run before or after the groups arrive: rebuild does nothing while rows_ is null,
// and buildBody calls it again itself once the layout exists.
QCoro::Task<> InfoLabelPage::loadData() {
    QPointer<InfoLabelPage> self(this);
    auto groups = co_await CustLabelModel::loadLabelGroupList();
    if (!self)
        co_return;
    groupList = std::move(groups);
    loaded_ = true;
    rebuild();
}

bool InfoLabelPage::chosen(int labelId) const {
    return std::any_of(selectList.begin(), selectList.end(), [labelId](const auto &i) { return i.id == labelId; });
}

void InfoLabelPage::toggle(int labelId, const QString &name) {
    if (chosen(labelId))
        selectList.removeIf([labelId](const auto &i) { return i.id == labelId; });
    else
        selectList.append(PubSelectItem(labelId, name));
    rebuild();
}

// The returned pointer and group lead into groupList and hold only until that list or a label list
// in it changes. group may be null and is written only on a match. A label without an id never
// matches.
LabelGroupDataLabelList *InfoLabelPage::label(int labelId, LabelGroupData **group) {
    for (auto &g : groupList)
        if (g.labelList)
            for (auto &l : *g.labelList)
                if (l.id == labelId) {
                    if (group)
                        *group = &g;
                    return &l;
                }
    return nullptr;
}

ExButton *InfoLabelPage::chip(const QString &name) const {
    return body_ ? body_->findChild<ExButton *>(QStringLiteral("chip:") + name) : nullptr;
}

QWidget *InfoLabelPage::addChip(const QString &group) const {
    return body_ ? body_->findChild<QWidget *>(QStringLiteral("add:") + group) : nullptr;
}

QWidget *InfoLabelPage::buildBody() {
    body_ = new QWidget;
    tp_pages::fillWith(body_, ThemeColor::scaffoldBackground());
    rows_ = new QVBoxLayout(body_);
    rows_->setContentsMargins(10, 10, 10, 10);
    rows_->setSpacing(10);
    rebuild();
    return body_;
}

// The cards, the chips and the addGroup_ button are created anew each time, so a pointer to one
// from before a rebuild must not be kept.
void InfoLabelPage::rebuild() {
    if (!rows_)
        return;
    tp_pages::clearRows(rows_);
    auto *note = textView(QStringLiteral("    客户属性（标签）可按你的需求任意设置，例如根据客户的个性，地域，消费特点进行设置，一个客户可选择多个属性."),
                          {.fontSize = 12, .color = ThemeColor::hint()});
    rows_->addWidget(note);
    for (const auto &g : std::as_const(groupList)) {
        const QString group = g.typeName.value_or(QString());
        auto *card = new QWidget;
        card->setObjectName(QStringLiteral("group:") + group);
        tp_pages::fillWith(card, ThemeColor::card());
        auto *col = new QVBoxLayout(card);
        col->setContentsMargins(10, 8, 10, 8);
        col->addWidget(textView(group, {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()}));
        auto *chips = new QWidget;
        auto *wrap = new WrapLayout(8, 8, chips);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const auto &l : g.labelList.value_or(QList<LabelGroupDataLabelList>())) {
            // Id and name are copied for the handlers, which run after this loop and its temporary
            // list are gone.
            const int id = l.id.value_or(0);
            const QString name = l.name.value_or(QString());
            // The chip gets its colours from the selection here and keeps them until the next
            // rebuild, which is why toggle ends with one.
            const bool on = chosen(id);
            auto *button = new ExButton({.text = name,
                                         .radius = 14,
                                         .textStyle = TextStyle{.fontSize = 13, .color = on ? RGB::primary : ThemeColor::hint()},
                                         .borderColor = on ? RGB::primary : ThemeColor::outline(),
                                         .onPressed = [this, id, name] { toggle(id, name); },
                                         .onLongPress = [this, id] { labelMenu(id); },
                                         .padding = Insets::symmetric(12, 4)});
            button->setObjectName(QStringLiteral("chip:") + name);
            wrap->addWidget(button);
        }
        // The handler keeps the group's name, not a reference, since groupList may have changed by
        // the time it is pressed; addLabel finds the group by that name.
        auto *plus = new ExIconButton({.icon = info_label_page::kPlusIcon,
                                       .text = nullptr,
                                       .onPressed = [this, group] { addLabels(group); },
                                       .iconSize = 16,
                                       .color = ThemeColor::hint(),
                                       .outlineColor = ThemeColor::outline(),
                                       .borderRadius = Radii::all(14)});
        plus->setObjectName(QStringLiteral("add:") + group);
        wrap->addWidget(plus);
        col->addWidget(chips);
        rows_->addWidget(card);
    }
    addGroup_ = new ExIconButton({.icon = info_label_page::kPlusIcon,
                                  .text = textView(QStringLiteral("新增属性类型"), {.fontSize = 13.6, .color = RGB::primary}),
                                  .onPressed = [this] { addGroup(); },
                                  .color = RGB::primary,
                                  .height = 36,
                                  .outlineColor = RGB::primary,
                                  .borderRadius = Radii::all(6)});
    addGroup_->setObjectName(QStringLiteral("addGroup"));
    rows_->addWidget(addGroup_);
    rows_->addStretch();
}

QCoro::Task<> InfoLabelPage::labelMenu(int labelId) {
    QPointer<InfoLabelPage> self(this);
    // The position in this list is the value tested below: 0 deletes, 1 renames. Reordering the
    // texts means changing those tests too.
    const QStringList actions{QStringLiteral("删除分类"), QStringLiteral("修改名称")};
    ListSheetArgs args{.builder = [actions](int i) -> QWidget * {
                           auto *t = new SuperRichText({}, actions[i],
                                                       {.style = TextStyle{.fontSize = 14.2, .color = ThemeColor::text()},
                                                        .textAlign = Qt::AlignCenter});
                           t->setFixedHeight(44);
                           return t;
                       },
                       .itemCount = int(actions.size()),
                       .position = SheetPosition::bottom};
    const auto picked = co_await showListSheet(std::move(args));
    if (!self || !picked)
        co_return;
    if (*picked == 0)
        co_await deleteLabel(labelId);
    else if (*picked == 1)
        co_await renameLabel(labelId);
}

QCoro::Task<> InfoLabelPage::deleteLabel(int labelId) {
    QPointer<InfoLabelPage> self(this);
    // The chip changes only once the service agreed.
    const bool removed = co_await CustLabelModel::deleteLabel(labelId);
    if (!self || !removed)
        co_return;
    for (qsizetype g = 0; g < groupList.size(); ++g) {
        auto &list = groupList[g].labelList;
        if (!list)
            continue;
        // A group goes only when this removal took its last label: deleting 7 from a group with 7
        // and 8 leaves 8, deleting it from a group with 7 alone removes the group. The loop stops
        // there, because removeAt has shifted the indexes and ended the reference to the list.
        if (list->removeIf([labelId](const auto &l) { return l.id == labelId; }) && list->isEmpty()) {
            groupList.removeAt(g);
            break;
        }
    }
    // Without this a deleted label would still be in the result of a later save.
    selectList.removeIf([labelId](const auto &i) { return i.id == labelId; });
    rebuild();
}

QCoro::Task<> InfoLabelPage::renameLabel(int labelId) {
    QPointer<InfoLabelPage> self(this);
    LabelGroupData *group = nullptr;
    const LabelGroupDataLabelList *l = label(labelId, &group);
    if (!l)
        co_return;
    InputDialogArgs args{.iniValue = l->name.value_or(QString()), .maxLength = 20};
    const auto text = co_await showInputDialog(info_label_page::dialogTitle(QStringLiteral("请输入新的名称")), std::move(args));
    if (!self || !text)
        co_return;
    const QString typeName = group ? group->typeName.value_or(QString()) : QString();
    const auto reply = co_await CustLabelModel::postLabel(*text, typeName, labelId);
    if (!self || !reply)
        co_return;
    // The label is searched again because groupList may have changed while the request ran; if it
    // is gone, only the selection is updated.
    if (LabelGroupDataLabelList *now = label(labelId))
        now->name = *text;
    // selectList has its own copy of the name, and saving would otherwise hand back the old one.
    for (auto &i : selectList)
        if (i.id == labelId)
            i.name = *text;
    rebuild();
}

// group and name are taken by value because the coroutine goes on after its caller's strings may
// be gone, as with the text that onInput receives by reference. An empty name is dropped without a
// request.
QCoro::Task<> InfoLabelPage::addLabel(QString group, QString name) {
    QPointer<InfoLabelPage> self(this);
    if (name.isEmpty())
        co_return;
    const auto reply = co_await CustLabelModel::postLabel(name, group);
    if (!self)
        co_return;
    if (reply && reply->data && reply->data->id) {
        for (auto &g : groupList) {
            // The first group with this name takes the label, which is also chosen at once; if
            // none has the name any more, neither list changes.
            if (g.typeName.value_or(QString()) != group)
                continue;
            LabelGroupDataLabelList l;
            l.id = reply->data->id;
            l.name = name;
            l.typeName = group;
            if (!g.labelList)
                g.labelList = QList<LabelGroupDataLabelList>();
            g.labelList->append(l);
            selectList.append(PubSelectItem(*reply->data->id, name));
            break;
        }
    }
    rebuild();
}

QCoro::Task<> InfoLabelPage::addLabels(QString group) {
    QPointer<InfoLabelPage> self(this);
    // onInput checks self in case it is called after the page is gone. It starts addLabel without
    // waiting, whereas the name the dialog itself returns is awaited below.
    auto onInput = [self, group](const QString &text) {
        if (self)
            self->addLabel(group, text);
    };
    const auto last = co_await showInputDialogContinue(onInput, info_label_page::dialogTitle(QStringLiteral("请输入分类名称")));
    if (!self || !last)
        co_return;
    co_await addLabel(group, *last);
}

QCoro::Task<> InfoLabelPage::addGroup() {
    QPointer<InfoLabelPage> self(this);
    InputDialogArgs args{.maxLength = 20};
    const auto text = co_await showInputDialog(info_label_page::dialogTitle(QStringLiteral("输入属性类型")), std::move(args));
    if (!self || !text || text->isEmpty())
        co_return;
    // A group is created by posting a label that carries the group's own name: entering 地域 gives
    // the group 地域 with one label 地域, already chosen. If the reply has no id, the lists stay as
    // they were.
    const auto reply = co_await CustLabelModel::postLabel(*text, *text);
    if (!self)
        co_return;
    if (reply && reply->data && reply->data->id) {
        LabelGroupDataLabelList l;
        l.id = reply->data->id;
        l.name = *text;
        l.typeName = *text;
        LabelGroupData g;
        g.typeName = *text;
        g.labelList = QList<LabelGroupDataLabelList>{l};
        groupList.append(g);
        selectList.append(PubSelectItem(*reply->data->id, *text));
    }
    rebuild();
}

// Refuses to save until loadData has finished; the page then stays open with the selection kept.
void InfoLabelPage::onSaveInfo() {
    if (!loaded_) {
        Toast::show(QStringLiteral("客户属性还在加载，请稍后保存"));
        return;
    }
    if (ModalRoute::of(this))
        ModalRoute::closeOwn(this, selectList);
    else
        Routes::inst().back(selectList);
}
