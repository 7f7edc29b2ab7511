/*
 * Shows the goods in a paged grid beside a tree of goods classes, with search, filter, row menu
 * and bulk actions. Choosing a class, searching or filtering stores the condition in goodsModel_
 * and then rebuilds the grid, which asks loadPage for its rows. goodsModel_.loadedGoods runs
 * alongside the grid rows and holds the selection marks that the bulk actions use. Dialogs and
 * service calls are coroutines, so each checks a QPointer to its widget after waiting. The class
 * panel reports back through onClassChosen.
 */
#include "forms/base/goods/goods_list_form.h"
#include "util/state_notify.h"
#include "forms/report/stock/stock_query_info_form.h"

#include "forms/base/goods/goods_shelves_form.h"
#include "forms/base/list_form_parts.h"
#include "model/goods_class_model.h"
#include "pages/base/goods/batch_edit_frame.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/base/goods/goods_info_page.h"
#include "pages/base/goods/goods_list_filter.h"
#include "util/firm.h"
#include "util/sp_util.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/editor/search_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/helper/linked_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column_type.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/list_sheet.h"
#include "widgets/mouse_keyboard_control.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "forms/report/price/price_track_form.h"
#include "widgets/routes/form_routes.h"
#include "print/print_label_form.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace goods_list_form {
namespace {

// The item role that holds the class id as decimal text. makeNode writes it, and the delegate, the
// clicks, the menu and node() read it; it is the one link between a tree item and its class.
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kSelectedMarker = 58906; // a check mark beside the chosen class
constexpr int kExpandAllIcon = 59266;  // every class collapsed: expand them
constexpr int kCollapseAllIcon = 59265;
constexpr int kClearIcon = 59136;
const QString kClassTitle = QStringLiteral("请输入分类名称");

// Shows a class label; the chosen class in the primary bold style on a tinted rounded ground.
class ClassNodeDelegate : public QStyledItemDelegate {
public:
    // The cast is there just to make the panel the delegate's QObject parent. That also bounds its
    // life: the delegate is deleted with the panel, so panel_ stays valid while it paints.
    explicit ClassNodeDelegate(const GoodsListClassPanel *panel) : QStyledItemDelegate(const_cast<GoodsListClassPanel *>(panel)), panel_(panel) {}
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The mark follows the panel's classKey_, not the view's selection, which is switched off.
        // An empty key matches no item, because each item carries an id as text.
        const bool chosen = index.data(kKeyRole).toString() == panel_->classKey();
        const TextStyle style = chosen ? TST::normalPrimaryBold() : TST::label();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // Two pixels off the top and bottom turn the 30 pixel row into a 26 pixel box, leaving a
        // gap between neighbouring rows.
        QRectF box = QRectF(option.rect).adjusted(0, 2, -4, -2);
        if (chosen) {
            QPainterPath path;
            path.addRoundedRect(box, 4, 4);
            QColor tint = RGB::lightPrimary;
            tint.setAlpha(110);
            p->fillPath(path, tint);
        }
        QFont f = option.font;
        // Style sizes are pixels while the font wants points: the fallback 13.6 * 72 / 96 gives
        // 10.2 pt.
        f.setPointSizeF(style.fontSize.value_or(13.6) * 72 / 96);
        f.setBold(chosen);
        p->setFont(f);
        p->setPen(style.color.value_or(ThemeColor::text()));
        const QString label = index.data(Qt::DisplayRole).toString();
        // The chosen row gives up 20 pixels on the right: its mark starts 18 pixels before the box
        // edge and is 14 wide, so the shortened label cannot run into it.
        const QRectF textBox = box.adjusted(4, 0, chosen ? -20 : -4, 0);
        p->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(label, Qt::ElideRight, int(textBox.width())));
        if (chosen)
            ExIcon::paint(*p, QRectF(box.right() - 18, box.center().y() - 7, 14, 14), kSelectedMarker, RGB::primary, 14);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(30);
        return s;
    }

private:
    const GoodsListClassPanel *panel_;
};

// A missing cell and a value that is not a number both give 0, so callers cannot tell either from
// a real 0.
int intCell(const MosraRow &row, const QString &field) {
    const MosraCell *c = row.cell(field);
    return c ? c->value().toInt() : 0;
}

QString textCell(const MosraRow &row, const QString &field) {
    const MosraCell *c = row.cell(field);
    return c ? c->value().toString() : QString();
}

// Decides whether the batch and shelf-life columns start visible. buildColumns passes 0 when no
// trade id is set, so including 0 shows them in that case.
bool isTrackingTrade(int tradeId) { return tradeId == 4 || tradeId == 5 || tradeId == 8 || tradeId == 0; }

MosraColumnPtr timeColumn(const QString &title, const QString &field, double width) {
    auto c = list_form_parts::column(title, field, width);
    c->formatter = [](const MosraCell &cell) -> QVariant {
        // Texts of up to 16 characters pass unchanged, so an empty time stays empty; a
        // 19-character one loses its last three, the colon and seconds.
        const QString t = cell.value().toString();
        // "yyyy-MM-dd HH:mm:ss…" shown to the minute
        return t.size() > 16 ? t.left(16) : t;
    };
    return c;
}

MosraColumnPtr markColumn(const QString &title, const QString &field, double width, bool hidden) {
    auto c = list_form_parts::column(title, field, width, hidden);
    c->print = false;
    c->formatter = [](const MosraCell &cell) -> QVariant {
        const QVariant v = cell.value();
        // The flag may arrive as a bool or as a number. A bool counts by its value; anything else
        // must convert to exactly 1, so null, 0 and 2 all leave the cell blank.
        return (v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() == 1) ? QStringLiteral("√") : QString();
    };
    return c;
}

MosraColumnPtr numberColumn(const QString &title, const QString &field, double width, int decimals) {
    return MosraColumn::make({.title = title,
                              .field = field,
                              .type = MosraColumnType::decimal({.decimalPoint = decimals, .emptyZero = true}),
                              .width = width,
                              .textAlign = MosraColumnTextAlign::end});
}

// Draws the shelf state itself, bold and coloured when on. The two words also stand in the
// column's formatter in buildColumns, so change both together.
void paintShelves(QPainter &p, const QRectF &box, const MosraColumnRendererContext &ctx) {
    // A context without a cell is drawn as not on the shelves.
    const bool on = ctx.cell && ctx.cell->value().toBool();
    QFont f = p.font();
    f.setPointSizeF(13 * 72.0 / 96);
    f.setBold(on);
    p.setFont(f);
    p.setPen(on ? KitColor::positive() : ThemeColor::hint());
    p.drawText(box.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
               on ? QStringLiteral("已上架") : QStringLiteral("未上架"));
}

} // namespace
} // namespace goods_list_form

// ---------------------------------------------------------------- class panel

GoodsListClassPanel::GoodsListClassPanel(QWidget *parent)
    : QWidget(parent), classWidth_(SpUtil::getDouble(kWidthKey, kDefaultWidth)), items_(new QStandardItemModel(this)) {
    namespace glf = goods_list_form;
    setObjectName(QStringLiteral("goodsClassPanel"));
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(6, 8, 6, 6);
    box->setSpacing(4);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(4, 0, 0, 0);
    head->addWidget(textView(QStringLiteral("货品分类"), TST::body()));
    head->addStretch(1);
    // The two buttons share one widget so that applyWidth can hide them together when the panel
    // gets too narrow.
    tools_ = new QWidget(this);
    auto *tools = new QHBoxLayout(tools_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    toggle_ = makeToggle();
    clear_ = new ExIconButton({.icon = glf::kClearIcon, .text = nullptr, .onPressed = [this] { clearClass(); },
                               .iconSize = 16, .color = ThemeColor::hint(),
                               .tooltip = QStringLiteral("取消分类选择，列出全部货品")});
    clear_->setObjectName(QStringLiteral("clearClass"));
    tools->addWidget(toggle_);
    tools->addWidget(clear_);
    head->addWidget(tools_);
    box->addLayout(head);
    box->addWidget(lineBox(Qt::Horizontal, ThemeColor::divider()));

    tree_ = new QTreeView(this);
    tree_->setObjectName(QStringLiteral("classTree"));
    tree_->setModel(items_);
    tree_->setHeaderHidden(true);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Clicks still arrive, but the view keeps no selection; classKey_ is the single record of the
    // chosen class and the delegate draws it.
    tree_->setSelectionMode(QAbstractItemView::NoSelection);
    tree_->setFocusPolicy(Qt::StrongFocus); // Page Up and Page Down scroll it
    tree_->setIndentation(16);
    tree_->setItemDelegate(new glf::ClassNodeDelegate(this));
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    QPalette tp = tree_->palette();
    tp.setColor(QPalette::Base, ThemeColor::card());
    tp.setColor(QPalette::Text, ThemeColor::text());
    tree_->setPalette(tp);
    connect(tree_, &QTreeView::clicked, this,
            [this](const QModelIndex &index) { chooseClass(index.data(glf::kKeyRole).toString()); });
    connect(tree_, &QTreeView::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = tree_->indexAt(at);
        if (index.isValid()) {
            // The task is not awaited: this handler returns at once and the menu coroutine goes on
            // when the user has chosen.
            auto menu = nodeMenu(index.data(glf::kKeyRole).toString());
            Q_UNUSED(menu);
        }
    });
    box->addWidget(tree_, 1);
    // Comes last because it shows or hides tools_ and tree_, which must both exist by now. The
    // tree starts hidden, as it has no rows until loadClassList has run.
    applyWidth();
}

// Draws the rounded card behind the children. At a width of 0 or 1, when the panel is dragged
// shut, nothing is drawn, so no stray outline remains.
void GoodsListClassPanel::paintEvent(QPaintEvent *) {
    if (width() <= 1)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The half-pixel inset centres the one-pixel pen on whole pixels and keeps the outline inside
    // the widget.
    box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(box, ThemeColor::card());
    p.setPen(QPen(ThemeColor::outline(), 1));
    p.drawPath(box);
}

GoodsListClassPanel::~GoodsListClassPanel() = default;

QSize GoodsListClassPanel::sizeHint() const { return {int(classWidth_), 400}; }

// Makes a fresh button whose icon depends on allCollapsed_ at the time of the call. The
// constructor and toggleAll use it; the caller puts the button into the layout.
ExIconButton *GoodsListClassPanel::makeToggle() {
    namespace glf = goods_list_form;
    auto *b = new ExIconButton({.icon = allCollapsed_ ? glf::kExpandAllIcon : glf::kCollapseAllIcon,
                                .text = nullptr,
                                .onPressed = [this] { toggleAll(); },
                                .iconSize = 16,
                                .color = ThemeColor::hint(),
                                .tooltip = QStringLiteral("展开/收缩全部分类")});
    b->setObjectName(QStringLiteral("toggleAll"));
    return b;
}

// Turns classWidth_ into the real widget width and decides what fits. The tree also needs at least
// one row, so this has to run again after rows were loaded or removed, as loadClassList and
// deleteClass do.
void GoodsListClassPanel::applyWidth() {
    setFixedWidth(int(classWidth_));
    const bool wide = classWidth_ > kShowsTree;
    tools_->setVisible(wide);
    tree_->setVisible(wide && items_->rowCount() > 0);
}

// Moves the panel's edge by dx and keeps it between 0 and what the form can spare. A dx of 0
// merely applies the limit again, which resizeEvent relies on. The limited value replaces
// classWidth_, so widening the form later does not bring back the former width.
void GoodsListClassPanel::dragBy(double dx, double formWidth) {
    // qBound needs min <= max: a form narrower than the grid's share keeps the panel at 0.
    classWidth_ = std::clamp(classWidth_ + dx, 0.0, std::max(0.0, formWidth - kGridKeeps));
    applyWidth();
}

// Called from the form's destructor, so the width is stored once when the form goes and not on
// every drag step.
void GoodsListClassPanel::saveWidth() const { SpUtil::putDouble(kWidthKey, classWidth_); }

// The id is stored as text, 12 as "12", and turned back with toInt() where the model needs a
// number. The returned item has no owner until it is put into a row.
QStandardItem *GoodsListClassPanel::makeNode(const GoodsClassData &c) const {
    auto *item = new QStandardItem(c.name);
    item->setData(QString::number(c.id.get()), goods_list_form::kKeyRole);
    item->setEditable(false);
    return item;
}

// Builds the tree depth first by scanning classList_ once per node, so siblings keep the list's
// order. With 1 under 0, 2 under 1 and 3 under 0, the call for 0 adds 1, descends to add 2, then
// adds 3. A class without a parent id counts as top level, one that names itself as parent is
// skipped, and one whose parent is not in the list does not appear.
void GoodsListClassPanel::recursiveChild(QStandardItem *parent, int parId, int depth) {
    if (depth > 32) // a cycle in the service's data must not hang the panel
        return;
    for (const GoodsClassData &c : classList_)
        if (c.parId.value_or(0) == parId && c.id.get() != parId) {
            QStandardItem *node = makeNode(c);
            parent->appendRow(node);
            recursiveChild(node, c.id.get(), depth + 1);
        }
}

// Fetches the classes and rebuilds the whole tree, which deletes every old item: an item pointer
// taken before this call must not be used after it. classKey_ is left alone, so the chosen class
// is marked again if it is still in the list.
QCoro::Task<> GoodsListClassPanel::loadClassList() {
    QPointer<GoodsListClassPanel> self(this);
    auto loading = GoodsClassModel::loadList();
    QList<GoodsClassData> list = co_await loading;
    if (!self)
        co_return;
    // Has to come before recursiveChild, which reads classList_ and takes no list of its own.
    classList_ = std::move(list);
    items_->clear();
    recursiveChild(items_->invisibleRootItem(), 0, 0);
    tree_->collapseAll();
    applyWidth();
    tree_->viewport()->update();
}

// Finds an item by its class id text at any depth, or gives null when there is none. Coroutines
// call it again after waiting instead of keeping the pointer, because the tree may have been
// rebuilt in between.
QStandardItem *GoodsListClassPanel::node(const QString &key) const {
    const QModelIndexList found = items_->match(items_->index(0, 0), goods_list_form::kKeyRole, key, 1,
                                                Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : items_->itemFromIndex(found.first());
}

// The labels in tree order, indented by two spaces per level. Children of a collapsed item are
// left out, so a collapsed tree yields its top level alone.
QStringList GoodsListClassPanel::shownLabels() const {
    QStringList out;
    std::function<void(const QModelIndex &, int)> walk = [&](const QModelIndex &parent, int depth) {
        for (int i = 0; i < items_->rowCount(parent); ++i) {
            const QModelIndex idx = items_->index(i, 0, parent);
            out.append(QString(depth * 2, QLatin1Char(' ')) + idx.data().toString());
            if (tree_->isExpanded(idx))
                walk(idx, depth + 1);
        }
    };
    walk({}, 0);
    return out;
}

// A repaint is enough, since the delegate compares each item with classKey_ while drawing.
void GoodsListClassPanel::markSelected() { tree_->viewport()->update(); }

// Choosing the current class again does nothing, which spares a reload. The key is stored before
// the callback runs, so code reached from it already sees the new class.
void GoodsListClassPanel::chooseClass(const QString &key) {
    if (key == classKey_)
        return;
    classKey_ = key;
    markSelected();
    if (onClassChosen)
        onClassChosen(key.toInt());
}

// Reports class 0, with which the form lists goods of every class. Unlike chooseClass it does not
// compare first, so pressing it with nothing chosen still calls back.
void GoodsListClassPanel::clearClass() {
    classKey_.clear();
    markSelected();
    if (onClassChosen)
        onClassChosen(0);
}

void GoodsListClassPanel::toggleAll() {
    allCollapsed_ = !allCollapsed_;
    if (allCollapsed_)
        tree_->collapseAll();
    else
        tree_->expandAll();
    // the icon shows the state: the button is made again
    ExIconButton *next = makeToggle();
    delete tools_->layout()->replaceWidget(toggle_, next); // the old item is ours to free
    // Deleted later rather than at once, because this method normally runs from that very button's
    // press handler.
    toggle_->deleteLater();
    toggle_ = next;
}

// Shows the class menu and runs the chosen action. The key is taken by value, so it lives in the
// coroutine while the sheet is open and names the class even if its tree item is replaced.
QCoro::Task<> GoodsListClassPanel::nodeMenu(QString key) {
    QPointer<GoodsListClassPanel> self(this);
    // The switch below goes by position in this list, so a new or moved entry needs its case
    // changed as well.
    const QStringList entries{QStringLiteral("新增子类"), QStringLiteral("添加同级分类"), QStringLiteral("删除分类"),
                              QStringLiteral("修改名称")};
    ListSheetArgs sheet{
        .builder =
            [entries](int i) {
                auto *w = textView(entries.at(i), TST::label());
                w->setObjectName(entries.at(i));
                w->setFixedSize(120, 40);
                return w;
            },
        .itemCount = int(entries.size()),
        .padding = Insets::all(0),
    };
    auto choosing = showListSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // No value means that the sheet was closed without a choice.
    if (!self || !chosen)
        co_return;
    switch (*chosen) {
    case 0: co_await addNewClass(key, true); break;
    case 1: co_await addNewClass(key, false); break;
    case 2: co_await deleteClass(key); break;
    case 3: co_await renameClass(key); break;
    default: break;
    }
}

// Adds one class either below the class of key or beside it, then brings the tree and classList_
// up to date without a full reload where it can. A child is appended under its parent's node. A
// sibling first needs the parent id, which is read from the service and not from the local list.
QCoro::Task<> GoodsListClassPanel::addOneClass(QString key, bool child, QString name) {
    QPointer<GoodsListClassPanel> self(this);
    const int classId = key.toInt();
    if (child) {
        auto making = GoodsClassModel::addClass(classId, name);
        const auto made = co_await making;
        if (!self || !made)
            co_return;
        // The parent's item may have gone during the wait; the new class is still recorded in
        // classList_, it just gets no node.
        if (QStandardItem *parent = node(key))
            parent->appendRow(makeNode(*made));
        classList_.append(*made);
        co_return;
    }
    auto reading = GoodsClassModel::getClass(classId);
    const auto current = co_await reading;
    if (!self)
        co_return;
    if (!current) {
        Toast::show(QStringLiteral("分类新增失败"));
        co_return;
    }
    const int parId = current->parId.value_or(0);
    // Passes the clicked class along with the parent, and its node is also the one the new node is
    // placed behind below.
    auto making = GoodsClassModel::addClass(parId, name, classId);
    const auto made = co_await making;
    if (!self || !made)
        co_return;
    if (parId == 0) {
        // a new top-level class: the service's order
        co_await loadClassList();
        co_return;
    }
    classList_.append(*made);
    QStandardItem *at = node(key);
    // Directly below the clicked class: beside row 1 the new node becomes row 2 and later rows
    // move down. Looked up after the wait, and left out when the item is gone or has no parent
    // item.
    if (at && at->parent())
        at->parent()->insertRow(at->row() + 1, makeNode(*made));
}

// Adds the waiting names one after another. addingNames_ lets a single run work at a time: a call
// made while one is waiting returns at once, and the running loop picks up the name it queued.
// Without the flag two requests could overlap and finish out of order.
QCoro::Task<> GoodsListClassPanel::drainNames() {
    QPointer<GoodsListClassPanel> self(this);
    if (addingNames_)
        co_return;
    addingNames_ = true;
    while (self && !pendingNames_.isEmpty()) {
        // Taken out of the list as a copy before the wait, because further names may be appended
        // to pendingNames_ meanwhile.
        const PendingName next = pendingNames_.takeFirst();
        co_await addOneClass(next.key, next.child, next.name);
    }
    if (self)
        addingNames_ = false;
}

QCoro::Task<> GoodsListClassPanel::addNewClass(QString key, bool child) {
    QPointer<GoodsListClassPanel> self(this);
    // Names arrive while the dialog stays open; each is added in the order typed.
    auto onInput = [self, key, child](const QString &name) {
        // Names of nothing but spaces are dropped here; others are passed on as typed, outer
        // spaces included.
        if (!self || name.trimmed().isEmpty())
            return;
        self->pendingNames_.append({key, child, name});
        auto draining = self->drainNames();
        Q_UNUSED(draining);
    };
    auto asking = showInputDialogContinue(onInput, textView(goods_list_form::kClassTitle, TST::primary()),
                                          {.maxLength = 100, .textAlign = Qt::AlignLeft});
    // "新增" hands its name to onInput too before closing with it.
    co_await asking;
}

// Asks once, or twice when there are sub-classes, then deletes through the model and removes the
// branch from the tree. If the chosen class was in that branch, the filter is cleared, which also
// makes the form reload.
QCoro::Task<> GoodsListClassPanel::deleteClass(QString key) {
    QPointer<GoodsListClassPanel> self(this);
    QStandardItem *item = node(key);
    if (!item)
        co_return;
    const QString label = item->text();
    // Its sub-classes go with it: say so first.
    if (item->rowCount() > 0) {
        auto warning = showConfirmDialog(QStringLiteral("分类含有下级分类，是否一并删除？"));
        if (!co_await warning || !self)
            co_return;
    }
    auto asking = showConfirmDialog(QStringLiteral("确认删除当前分类") + label + QStringLiteral("？"));
    if (!co_await asking || !self)
        co_return;
    // The answer is a text: empty means deleted, anything else is the reason for the refusal and
    // is shown while the tree stays as it was.
    auto deleting = GoodsClassModel::delClass(key.toInt());
    const QString refused = co_await deleting;
    if (!self)
        co_return;
    if (!refused.isEmpty()) {
        auto tips = showTipsDialog({.content = refused});
        co_await tips;
        co_return;
    }
    // The first pointer may be stale after the dialogs and the service call, so the item is looked
    // up again.
    item = node(key);
    if (!item)
        co_return;
    // The chosen class or one above it gone: its filter goes too.
    bool wasFilter = false;
    // Walks the item and everything below it. This must happen before removeRow, which deletes
    // them.
    std::function<void(QStandardItem *)> scan = [&](QStandardItem *n) {
        if (n->data(goods_list_form::kKeyRole).toString() == classKey_)
            wasFilter = true;
        for (int i = 0; i < n->rowCount(); ++i)
            scan(n->child(i));
    };
    scan(item);
    // parent() is null for a top-level item, whose rows hang on the model's invisible root.
    QStandardItem *parent = item->parent() ? item->parent() : items_->invisibleRootItem();
    parent->removeRow(item->row());
    applyWidth();
    if (wasFilter && !classKey_.isEmpty())
        clearClass();
}

// Offers the present label for editing and changes the shown text only after the service has
// accepted the name. A cancelled or blank entry leaves everything as it was.
QCoro::Task<> GoodsListClassPanel::renameClass(QString key) {
    QPointer<GoodsListClassPanel> self(this);
    QStandardItem *item = node(key);
    if (!item)
        co_return;
    auto asking = showInputDialog(textView(goods_list_form::kClassTitle, TST::primary()),
                                  {.autoSelection = false, .crossAxisAlignment = CrossAxisAlignment::start,
                                   .iniValue = item->text(), .maxLength = 20, .textAlign = Qt::AlignLeft});
    const std::optional<QString> name = co_await asking;
    if (!self || !name || name->trimmed().isEmpty())
        co_return;
    auto saving = GoodsClassModel::editClass(key.toInt(), *name);
    const bool saved = co_await saving;
    if (!self || !saved)
        co_return;
    if (QStandardItem *again = node(key))
        again->setText(*name);
    // Keeps the local list in step with the tree, since recursiveChild takes its labels from
    // there.
    for (GoodsClassData &c : classList_)
        if (c.id.get() == key.toInt())
            c.name = *name;
}

// ---------------------------------------------------------------- goods list form

GoodsListForm::GoodsListForm(int mallMode, QWidget *parent)
    : QWidget(parent), mallMode_(mallMode), tabCols_(buildColumns(mallMode)), gridCtrl_(new FormGridController(this)) {
    namespace lfp = list_form_parts;
    setAutoFillBackground(true);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
    setPalette(ground);
    // Each entry is title, subtitle and page name. batchEdit shows the first two and openBatchPage
    // passes the third to BatchEditFrame::create, so that text has to be one it knows.
    batchItems_ = {
        {QStringLiteral("名称"), QStringLiteral("批量修改货品名称、编号、备注"), QStringLiteral("BatchEditName")},
        {QStringLiteral("启/停/删"), QStringLiteral("批量启用|停用|删除货品"), QStringLiteral("BatchEditStatus")},
        {QStringLiteral("分类"), QStringLiteral("批量修改货品分类"), QStringLiteral("BatchEditClass")},
        {QStringLiteral("属性"), QStringLiteral("批量修改货品属性"), QStringLiteral("BatchEditAttr")},
        {QStringLiteral("价格"), QStringLiteral("批量修改货品价格"), QStringLiteral("BatchEditPrice")},
        {QStringLiteral("业务状态"), QStringLiteral("批量启用库存预警、批次、保质期、序列号等"),
         QStringLiteral("BatchEditTradeState")},
    };
    // The page is reached through a function object, so it can be replaced without touching
    // batchEdit. The lambda is a coroutine, and its captured this lives in the function object,
    // not in the coroutine: anything read through it after the wait needs openBatchPage to be
    // still in place.
    openBatchPage = [this](BatchItem item) -> QCoro::Task<bool> {
        auto opening = BatchEditFrame::open(BatchEditFrame::create(item.page, &goodsModel_));
        co_return co_await opening;
    };
    openShelvesForm = [this](QList<GoodsListData> selected) -> QCoro::Task<bool> {
        auto opening = showScaffoldDialog<bool>(new GoodsShelvesForm(std::move(selected), &goodsModel_));
        const std::optional<bool> result = co_await opening;
        // Closing the dialog without a result counts as nothing done.
        co_return result.value_or(false);
    };

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 0);
    column->setSpacing(10);
    // The callbacks below hold this pointer instead of this and do nothing once the form is gone.
    QPointer<GoodsListForm> self(this);
    add_ = new AddBaseButton([self] {
        if (self)
            (void)self->addGoods();
    });
    QHBoxLayout *top =
        lfp::head(mallMode_ == 1 ? QStringLiteral("商城商品管理") : QStringLiteral("货品资料"),
                  mallMode_ == 1 ? QStringLiteral("用于管理微信商城商品相关上下架等业务")
                                 : QStringLiteral("用于维护你所有货品资料，拖拽滚动、双击修改、列头排序、右键更多等。"),
                  gridCtrl_, QStringLiteral("货品资料"), add_);
    search_ = new SearchEditor({.onSearch =
                                    [self](const QString &text) {
                                        if (!self)
                                            return;
                                        self->goodsModel_.searchWord = text;
                                        self->reload();
                                    },
                                .width = 260,
                                .hint = QStringLiteral("输入货号、名称、条码等查找")});
    filter_ = new ExButton({.text = QStringLiteral("筛选"),
                            .textStyle = {.fontSize = 13.6, .color = RGB::primary},
                            .borderColor = RGB::primary,
                            .onPressed = [self] {
                                if (self)
                                    (void)self->openFilter();
                            },
                            .width = 70,
                            .height = 32});
    // After the titles, before the print button: the head row is titles, print, room, "新增".
    top->insertWidget(1, search_);
    // The indices count the items just inserted: titles 0, search 1, gap 2, filter 3, gap 4, so
    // the print button ends up at 5. Changing the order of these calls changes the row.
    top->insertSpacing(2, 10);
    top->insertWidget(3, filter_);
    top->insertSpacing(4, 10);
    column->addLayout(top);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    panel_ = new GoodsListClassPanel(this);
    // The class stays in goodsModel_ next to the search word and the filter values, so choosing
    // one does not reset the others. A classId of 0 comes from clearClass.
    panel_->onClassChosen = [self](int classId) {
        if (!self)
            return;
        self->goodsModel_.filterClassId = classId;
        self->reload();
    };
    handle_ = new MouseResizeWidget([self](const DragUpdate &d) {
        if (self)
            self->panel_->dragBy(d.delta.x(), self->width());
    });
    body->addWidget(panel_);
    body->addWidget(handle_);

    grid_ = new FormGrid(
        {.columns = tabCols_,
         .mode = MosraGridMode::select,
         .controller = gridCtrl_,
         .loadData = [self](int page, int pageSize) -> QCoro::Task<QList<FormRecord>> {
             if (!self)
                 co_return QList<FormRecord>();
             co_return co_await self->loadPage(page, pageSize);
         },
         .pageSize = 100,
         .actions = {ActionColumn::number, ActionColumn::del, ActionColumn::modify, ActionColumn::check},
         .saveConfigKey = QStringLiteral("goods_list_form"),
         .rowMenuBuilder = [self](const MosraRowPtr &row) { return self ? self->rowMenu(row) : QList<QWidget *>(); },
         .onRowChecked = [self](const MosraGridOnRowCheckedEvent &e) {
             if (self)
                 self->onRowChecked(e);
         },
         .onRowDoubleTap = [self](const MosraRowPtr &row, int, const MosraColumnPtr &) {
             if (self)
                 (void)self->openCard(row);
         },
         .onModify = [self](const MosraRowPtr &row, int) {
             if (self)
                 (void)self->editGoods(row);
         },
         .onDelete = [self](const MosraRowPtr &row) {
             if (self)
                 (void)self->deleteOne(row);
         },
         .onRefresh = [self] {
             if (!self)
                 return;
             // On a refresh the grid starts again from its first page. loadPage appends to the
             // loaded goods, so they and the selection are emptied first; otherwise the old
             // entries would stay in front of the new.
             self->goodsModel_.loadedGoods.clear();
             self->goodsModel_.clearSelect();
         }},
        this);
    body->addWidget(grid_, 1);
    column->addLayout(body, 1);

    (void)panel_->loadClassList();
    // A posted bill changes the stock the list shows (and prints).
    StateNotify::inst().listen(kRefreshHomeBlock, this, [this](const QVariant &) { reload(); });
    // Opened before the sign-in's defaults arrived: the title follows them.
    if (!Firm::defaultWarehouse)
        (void)titleStockColumn();
}

// Names the stock column after the default warehouse once that is known. buildColumns ran before
// it was loaded and gave the column the bare word for stock. If the load brings no warehouse, the
// title stays.
QCoro::Task<> GoodsListForm::titleStockColumn() {
    QPointer<GoodsListForm> self(this);
    auto loading = Firm::loadBillDefaultInfo();
    co_await loading;
    if (!self || !Firm::defaultWarehouse)
        co_return;
    const QString title = Firm::defaultWarehouse->name.value_or(QString()) + QStringLiteral("库存");
    // The grid's own columns are copies of the form's list once a layout applies.
    QList<MosraColumnPtr> columns = *self->tabCols_;
    // Both lists get the title: the form's own and the one the grid is showing. A column present
    // in both is simply set twice.
    columns += self->gridCtrl_->columns();
    for (const MosraColumnPtr &c : columns)
        if (c->field == QLatin1String("stock_qty"))
            c->title = title;
    // The titles were changed behind the grid's back, so it has to be told before it redraws them.
    if (MosraGridStateManager *sm = self->gridCtrl_->stateManager())
        sm->notifyListeners();
}

// The listener is removed first so that no refresh reaches a form being destroyed. panel_ can
// still be used here, because child widgets are deleted later, in the QWidget destructor.
GoodsListForm::~GoodsListForm() {
    StateNotify::inst().cancel(kRefreshHomeBlock, this);
    panel_->saveWidth();
}

void GoodsListForm::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // a narrower form takes the room back from the panel first
    panel_->dragBy(0, width());
}

// Builds the columns for the normal list or, with mallMode 1, for the mall list. The constructor
// calls it from its initialiser list, before the grid and controller exist, so it must work from
// its argument and the Firm data alone.
FormGridColumns GoodsListForm::buildColumns(int mallMode) {
    namespace glf = goods_list_form;
    namespace lfp = list_form_parts;
    auto cols = std::make_shared<QList<MosraColumnPtr>>();
    const bool mall = mallMode == 1;
    // Without a loaded configuration, prices show 2 decimals and quantities none.
    const int priceDecimals = Firm::config ? Firm::config->decimalPrice.get() : 2;
    const int qtyDecimals = Firm::config ? Firm::config->decimalQty.get() : 0;
    cols->append(MosraColumn::make({.title = QStringLiteral("图"), .field = QStringLiteral("photo"),
                                    .type = MosraColumnType::image(), .width = 35, .minWidth = 35,
                                    .enableSorting = false, .enableDropToResize = false, .print = false}));
    cols->append(lfp::column(QStringLiteral("货号"), QStringLiteral("code"), 110));
    cols->append(lfp::column(QStringLiteral("名称"), QStringLiteral("name"), 220));
    cols->append(lfp::column(QStringLiteral("单位"), QStringLiteral("unit_name"), 40));
    cols->append(lfp::column(QStringLiteral("分类"), QStringLiteral("class_name"), 100));
    if (!mall)
        cols->append(lfp::column(QStringLiteral("条码"), QStringLiteral("barcode"), 120));
    // The mall list swaps the barcode, creation time and comment for shelf state, shelf time and
    // minimum order. showShelves later updates these three cells by the same field names.
    if (mall) {
        auto shelves = lfp::column(QStringLiteral("上下架"), QStringLiteral("on_shelves"), 120);
        shelves->cellPainter = glf::paintShelves;
        shelves->formatter = [](const MosraCell &c) -> QVariant {
            return c.value().toBool() ? QStringLiteral("已上架") : QStringLiteral("未上架");
        };
        cols->append(shelves);
        cols->append(glf::timeColumn(QStringLiteral("上架时间"), QStringLiteral("shelves_time"), 130));
        cols->append(glf::numberColumn(QStringLiteral("起订量"), QStringLiteral("moq"), 80, 0));
    }
    // One column per price level of the firm. The field is built from the level's id, so level 3
    // reads the cell "lvl_3"; the row record has to use the same key.
    for (const PriceLevelData &level : Firm::priceLevelList)
        cols->append(glf::numberColumn(level.name.get(), QStringLiteral("lvl_") + QString::number(level.id.get()), 70,
                                       priceDecimals));
    const QString whse = Firm::defaultWarehouse ? Firm::defaultWarehouse->name.value_or(QString()) : QString();
    cols->append(glf::numberColumn(whse + QStringLiteral("库存"), QStringLiteral("stock_qty"), 100, qtyDecimals));
    auto status = lfp::column(QStringLiteral("状态"), QStringLiteral("status"), 40);
    status->print = false;
    status->formatter = [](const MosraCell &c) -> QVariant {
        return c.value().toInt() == 1 ? QStringLiteral("启用") : QStringLiteral("停用");
    };
    cols->append(status);
    cols->append(glf::markColumn(QStringLiteral("库存预警"), QStringLiteral("stock_warn"), 80, false));
    // The three columns on batches and shelf life exist only when the firm has batches switched
    // on. For trades outside isTrackingTrade they are still created, but start hidden.
    if (Firm::config && Firm::config->openBatch.get()) {
        const bool hidden = !glf::isTrackingTrade(Firm::data.tradeId.isSet() ? Firm::data.tradeId.get() : 0);
        cols->append(glf::markColumn(QStringLiteral("启用批次"), QStringLiteral("batch_state"), 80, hidden));
        cols->append(glf::markColumn(QStringLiteral("保质期"), QStringLiteral("exp_state"), 80, hidden));
        auto days = lfp::column(QStringLiteral("提前预警"), QStringLiteral("exp_days"), 80, hidden);
        days->print = false;
        days->formatter = [](const MosraCell &c) -> QVariant {
            // No value stays blank instead of turning into a bare unit; 30 is shown as 30天.
            return c.value().isNull() ? QString() : c.value().toString() + QStringLiteral("天");
        };
        cols->append(days);
    }
    if (!mall) {
        cols->append(glf::timeColumn(QStringLiteral("创建时间"), QStringLiteral("create_time"), 126));
        cols->append(lfp::column(QStringLiteral("备注"), QStringLiteral("comment"), 110));
    }
    return cols;
}

FormRecord GoodsListForm::rowOf(const GoodsListData &goods) { return GoodsListModel::gridRow(goods); }

// Loads one page with prices and class names under the conditions held in goodsModel_, then hands
// it to appendLoaded, whose records become the grid rows. That keeps loadedGoods and the grid
// filled from the same page.
QCoro::Task<QList<FormRecord>> GoodsListForm::loadPage(int page, int pageSize) {
    QPointer<GoodsListForm> self(this);
    auto loading = goodsModel_.loadPageData(page, pageSize, {.getPrice = true, .showClass = true});
    const QList<GoodsListData> goods = co_await loading;
    // goodsModel_ is a member, so with the form gone it must not be touched; an empty page is
    // returned instead.
    if (!self)
        co_return QList<FormRecord>();
    co_return goodsModel_.appendLoaded(goods);
}

// Starts rebuilding the grid and returns without waiting. Code that has to act on the new rows
// awaits buildGridData itself, as addGoods does.
void GoodsListForm::reload() {
    auto reloading = gridCtrl_->buildGridData(true);
    Q_UNUSED(reloading);
}

// The dialog works on goodsModel_.filterValues through a pointer, so its values are in place when
// the reload asks for rows. Closing it without a result causes no reload.
QCoro::Task<> GoodsListForm::openFilter() {
    QPointer<GoodsListForm> self(this);
    auto opening = showScaffoldDialog<bool>(new GoodsListFilter(&goodsModel_.filterValues), {.width = 400});
    const std::optional<bool> applied = co_await opening;
    if (self && applied)
        reload();
}

// Opens an empty card, preset to the chosen class if there is one. After saving, the grid is
// rebuilt and scrolled to the top.
QCoro::Task<> GoodsListForm::addGoods() {
    QPointer<GoodsListForm> self(this);
    std::optional<int> classId;
    if (!panel_->classKey().isEmpty())
        classId = panel_->classKey().toInt();
    auto editing = GoodsEditPage::open({.classId = classId});
    const auto saved = co_await editing;
    if (!self || !saved)
        co_return;
    // Awaited, because the jump below is meant for the rebuilt rows. self is then tested again,
    // since the form may have closed during the reload.
    auto reloading = gridCtrl_->buildGridData(true);
    co_await reloading;
    if (self && gridCtrl_->stateManager())
        gridCtrl_->stateManager()->scroll()->vertical->jumpTo(0);
}

// Searches the loaded rows from the top and returns a null pointer when the goods is not among
// them, so callers have to test the result.
MosraRowPtr GoodsListForm::rowOfGoods(int goodsId) const {
    const QString idField = QStringLiteral("id");
    for (const MosraRowPtr &r : gridCtrl_->rows())
        if (goods_list_form::intCell(*r, idField) == goodsId)
            return r;
    return {};
}

// Puts a saved goods into both places that hold it: its entry in loadedGoods, if there is one, and
// the given grid row. The row keeps its position.
void GoodsListForm::refreshRow(const GoodsListData &goods, const MosraRowPtr &row) {
    if (auto at = goodsModel_.positionOf(goods.id.get())) {
        // The new record brings its own selected flag. The old one is carried over so that saving
        // a ticked goods does not drop it from a later bulk action.
        const bool selected = goodsModel_.loadedGoods[*at].selected;
        goodsModel_.loadedGoods[*at] = goods;
        goodsModel_.loadedGoods[*at].selected = selected;
    }
    // only the cells the record carries
    FormRecord cells = FormRecord::object();
    const FormRecord full = rowOf(goods);
    // Null values are left out so that they do not blank cells already filled. A saved record
    // without a stock figure, for example, leaves the row's stock as it was.
    for (auto it = full.begin(); it != full.end(); ++it)
        if (!it->is_null())
            cells[it.key()] = *it;
    gridCtrl_->updateRow(cells, row);
}

// Shows a goods at the top of the grid and scrolls there, so the user sees it without a reload.
void GoodsListForm::insertFirst(const GoodsListData &goods) {
    gridCtrl_->insertRows({rowOf(goods)}, 0);
    if (gridCtrl_->stateManager())
        gridCtrl_->stateManager()->scroll()->vertical->jumpTo(0);
}

// Opens the goods card with the ids of all loaded goods and the row's stock figure, then applies
// what the card returns to the row. The stock is passed only if the cell has a value, so an
// unknown stock is not presented as 0.
QCoro::Task<> GoodsListForm::openCard(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<GoodsListForm> self(this);
    QList<int> ids;
    ids.reserve(goodsModel_.loadedGoods.size());
    for (const auto &g : goodsModel_.loadedGoods)
        ids.append(g.id.get());
    const int id = goods_list_form::intCell(*row, QStringLiteral("id"));
    const MosraCell *stock = row->cell(QStringLiteral("stock_qty"));
    GoodsInfoArgs args{.id = id, .idList = ids};
    if (stock && !stock->value().isNull())
        args.stockQty = stock->value().toDouble();
    auto showing = GoodsInfoPage::open(std::move(args), true);
    const auto back = co_await showing;
    if (!self || !back)
        co_return;
    // The returned id tells what happened: -1 means that the goods was deleted, the id that was
    // opened means it was edited, and any other id is a different goods, shown as a new first row.
    // No record at all leaves the list alone.
    if (back->id.get() == -1) {
        gridCtrl_->deleteRow({row});
        if (auto at = goodsModel_.positionOf(id))
            goodsModel_.loadedGoods.removeAt(*at);
    } else if (back->id.get() == id) {
        refreshRow(*back, row);
    } else {
        insertFirst(*back);
    }
}

// Edits the goods and refreshes just its row from the saved record, so the scroll position and the
// other rows stay as they are.
QCoro::Task<> GoodsListForm::editGoods(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<GoodsListForm> self(this);
    auto editing = GoodsEditPage::open({.goodsId = goods_list_form::intCell(*row, QStringLiteral("id"))});
    const auto saved = co_await editing;
    if (self && saved)
        refreshRow(*saved, row);
}

// Opens the edit page on the same goods with isCopy set. The saved record is shown as a new first
// row, and the source row is not changed.
QCoro::Task<> GoodsListForm::copyGoods(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<GoodsListForm> self(this);
    auto editing = GoodsEditPage::open({.goodsId = goods_list_form::intCell(*row, QStringLiteral("id")), .isCopy = true});
    const auto saved = co_await editing;
    if (self && saved)
        insertFirst(*saved);
}

// Deletes a single goods after asking by name. The id is read before the first wait, and the row
// is removed only after the model reports success.
QCoro::Task<> GoodsListForm::deleteOne(MosraRowPtr row) {
    if (!row)
        co_return;
    QPointer<GoodsListForm> self(this);
    const int id = goods_list_form::intCell(*row, QStringLiteral("id"));
    auto asking = showConfirmDialog(QStringLiteral("确认删除货品【") + goods_list_form::textCell(*row, QStringLiteral("name"))
                                    + QStringLiteral("】"));
    if (!co_await asking || !self)
        co_return;
    auto deleting = GoodsListModel::deleteGoods({id});
    const bool deleted = co_await deleting;
    if (!self || !deleted)
        co_return;
    // The grid row and the loadedGoods entry go together; leaving the entry behind would let later
    // bulk actions still find the goods.
    gridCtrl_->deleteRow({row});
    if (auto at = goodsModel_.positionOf(id))
        goodsModel_.loadedGoods.removeAt(*at);
}

// The controller may have no state manager, in which case nothing counts as ticked.
QList<MosraRowPtr> GoodsListForm::checkedRows() const {
    return gridCtrl_->stateManager() ? gridCtrl_->stateManager()->checkedRows() : QList<MosraRowPtr>();
}

// Clears the ticks in the grid and the marks in the model, then makes the grid redraw. The shelf
// actions call it after showShelves, which still needs the marks.
void GoodsListForm::uncheckAll() {
    gridCtrl_->clearSelected();
    goodsModel_.clearSelect();
    if (gridCtrl_->stateManager())
        gridCtrl_->stateManager()->notifyListeners();
}

// The menu's version of clearing: the model is asked through setSelect, whose task is not awaited,
// and the grid ticks are cleared directly.
void GoodsListForm::clearSelection() {
    gridCtrl_->clearSelected();
    auto clearing = goodsModel_.setSelect({.select = false});
    Q_UNUSED(clearing);
    if (gridCtrl_->stateManager())
        gridCtrl_->stateManager()->notifyListeners();
}

// Carries a tick in the grid over to goodsModel_, whose marks drive the bulk actions. An event for
// all rows, or one without a row, sets or clears the whole selection; otherwise the row is found
// by its id and only its entry changes.
void GoodsListForm::onRowChecked(const MosraGridOnRowCheckedEvent &event) {
    if (event.isAll || !event.row) {
        auto selecting = goodsModel_.setSelect({.select = event.isChecked});
        Q_UNUSED(selecting);
        return;
    }
    // In select-all mode a row's box leaves that mode with the other loaded rows still marked,
    // so a bulk edit never changes a row the user unchecked.
    const auto at = goodsModel_.positionOf(goods_list_form::intCell(*event.row, QStringLiteral("id")));
    // A row without an entry in loadedGoods has no mark to change, so its event is ignored.
    if (!at)
        return;
    auto selecting = goodsModel_.setSelect({.index = *at, .select = event.isChecked});
    Q_UNUSED(selecting);
}

// The sentence above the bulk menu. The ┋ signs enclose the parts that batchEdit has drawn in the
// bold primary style, so they must stay in pairs.
QString GoodsListForm::batchTitle() const {
    if (goodsModel_.allSelected)
        return QStringLiteral("你选择了满足筛选条件的 ┋所有┋ 货品进行批量修改...");
    const QList<MosraRowPtr> rows = checkedRows();
    if (rows.isEmpty())
        return {};
    const QString first = goods_list_form::textCell(*rows.first(), QStringLiteral("name"));
    // With one row only its name is given. With three, the first name is followed by 等 ┋3┋ 款货品.
    const QString more = rows.size() == 1 ? QStringLiteral(" ")
                                          : QStringLiteral(" 等 ┋") + QString::number(rows.size()) + QStringLiteral("┋ 款货品");
    return QStringLiteral("你选择了 ┋") + first + QStringLiteral("┋") + more + QStringLiteral("进行批量修改...");
}

// Offers the bulk pages for the ticked goods and reloads if the chosen page reports a change.
// allSelected is tested as well as the ticks, because it stands for every goods that meets the
// filter.
QCoro::Task<> GoodsListForm::batchEdit() {
    QPointer<GoodsListForm> self(this);
    if (checkedRows().isEmpty() && !goodsModel_.allSelected) {
        Toast::show(QStringLiteral("请在左边方框列先勾选货品再批量处理"), {.duration = 2000});
        co_return;
    }
    auto *title = new SuperRichText({{QStringLiteral("┋"), TST::miniPrimaryBold()}}, batchTitle(),
                                    {.style = TextStyle{.fontSize = 12, .color = ThemeColor::text()}});
    title->setObjectName(QStringLiteral("batchTitle"));
    // A copy that the builder keeps by value, so the entries drawn and the one picked afterwards
    // come from the same list.
    const QList<BatchItem> items = batchItems_;
    ListSheetArgs sheet{
        .builder =
            [items](int i) {
                auto *row = new QWidget;
                row->setObjectName(items.at(i).title);
                auto *h = new QHBoxLayout(row);
                h->setContentsMargins(10, 6, 10, 6);
                auto *texts = new QVBoxLayout;
                texts->setSpacing(2);
                texts->addWidget(textView(items.at(i).title, TST::contentBold()));
                texts->addWidget(textView(items.at(i).subTitle, TST::caption()));
                h->addLayout(texts, 1);
                h->addWidget(textView(QStringLiteral("›"), TST::hintLarge()));
                return row;
            },
        .itemCount = int(items.size()),
        .offsetHeight = 70,
        .position = SheetPosition::bottom,
        .titleWidget = title,
    };
    auto choosing = showListSheet(std::move(sheet));
    const std::optional<int> chosen = co_await choosing;
    // The index is checked against the list before at(), which does not accept one outside it.
    if (!self || !chosen || *chosen < 0 || *chosen >= items.size())
        co_return;
    auto opening = openBatchPage(items.at(*chosen));
    const bool changed = co_await opening;
    if (self && changed)
        reload();
}

// Deletes every selected goods after asking with their number. The ids are collected first, since
// a selection of everything can be larger than the loaded rows, and a successful delete ends in a
// reload.
QCoro::Task<> GoodsListForm::batchDelete() {
    QPointer<GoodsListForm> self(this);
    if (goodsModel_.selectedCount <= 0)
        co_return;
    // Every goods the selection stands for, select-all included, and asked with their number.
    auto collecting = goodsModel_.getSelectGoodsId();
    const QList<int> ids = co_await collecting;
    if (!self || ids.isEmpty())
        co_return;
    auto asking = showConfirmDialog(QStringLiteral("确认删除") + QString::number(ids.size()) + QStringLiteral("个货品吗?"));
    if (!co_await asking || !self)
        co_return;
    auto deleting = GoodsListModel::deleteGoods(ids);
    const bool deleted = co_await deleting;
    if (self && deleted)
        reload();
}

// Copies the shelf state of the selected goods into their grid rows. With blankOff it writes off,
// no time and 0; otherwise it takes the values now held in loadedGoods. It finds its rows by the
// selected marks, so it must run before they are cleared.
void GoodsListForm::showShelves(bool blankOff) {
    QList<std::pair<FormRecord, MosraRowPtr>> updates;
    for (const GoodsListData &g : goodsModel_.loadedGoods) {
        if (!g.selected)
            continue;
        // A goods that is loaded but has no row in the grid is passed over.
        const MosraRowPtr row = rowOfGoods(g.id.get());
        if (!row)
            continue;
        FormRecord cells = FormRecord::object();
        cells["id"] = g.id.get();
        cells["on_shelves"] = blankOff ? false : g.onShelves;
        cells["shelves_time"] = blankOff ? std::string() : g.shelvesTime.value_or(QString()).toStdString();
        cells["moq"] = blankOff ? 0.0 : g.moq.value_or(0);
        updates.append({cells, row});
    }
    // The changes are gathered first and handed to the grid in one call.
    gridCtrl_->updateRows(updates);
}

// Takes the selected goods off the shelves after asking. When the model reports failure, the rows
// and ticks stay, so the user can try again.
QCoro::Task<> GoodsListForm::batchOffShelves() {
    QPointer<GoodsListForm> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认将选择的所有货品全部下架？"));
    if (!co_await asking || !self)
        co_return;
    auto editing = goodsModel_.batchEditShelves(false);
    const bool done = co_await editing;
    if (!self || !done)
        co_return;
    // Must come before uncheckAll, which clears the marks that showShelves looks for.
    showShelves(true);
    uncheckAll();
}

// Collects copies of the marked goods among the loaded ones and opens the shelves form with them.
// Only when the form reports success are the rows refreshed and the ticks cleared, in that order.
QCoro::Task<> GoodsListForm::batchOnShelves() {
    QPointer<GoodsListForm> self(this);
    QList<GoodsListData> selected;
    for (const GoodsListData &g : goodsModel_.loadedGoods)
        if (g.selected)
            selected.append(g);
    if (selected.isEmpty()) {
        Toast::show(QStringLiteral("请先勾选需要上架的货品"));
        co_return;
    }
    auto opening = openShelvesForm(selected);
    const bool done = co_await opening;
    if (!self || !done)
        co_return;
    showShelves(false);
    uncheckAll();
}

void GoodsListForm::printLabel(MosraRowPtr row) {
    if (!row)
        return;
    // A row among the ticked ones prints them all, in the list's order.
    const QList<MosraRowPtr> checked = checkedRows();
    QList<int> ids;
    // The ticks count only if the clicked row is one of them. With rows 1 and 2 ticked, a click on
    // row 2 prints both and a click on row 5 prints row 5 alone.
    if (checked.contains(row))
        for (const MosraRowPtr &r : checked)
            ids.append(goods_list_form::intCell(*r, QStringLiteral("id")));
    else
        ids.append(goods_list_form::intCell(*row, QStringLiteral("id")));
    auto t = PrintLabelForm::openForGoods(std::move(ids));
    Q_UNUSED(t);
}

// Opens the stock details of the row's goods in the default warehouse.
void GoodsListForm::openStock(MosraRowPtr row) {
    if (!row)
        return;
    const MosraCell *stock = row->cell(QStringLiteral("stock_qty"));
    // An empty figure is treated like zero and gives the message. A negative stock passes, so its
    // details can be opened.
    if (!stock || stock->value().isNull() || stock->value().toDouble() == 0) {
        Toast::show(QStringLiteral("当前货品在默认仓库没有库存"));
        return;
    }
    // Without a loaded configuration the warehouse id is 0.
    const int whse = Firm::config ? Firm::config->defaultWhseId.get() : 0;
    auto t = StockQueryInfoForm::open(goods_list_form::intCell(*row, QStringLiteral("id")), whse,
                                      QStringLiteral("库存详情"));
    Q_UNUSED(t);
}

void GoodsListForm::openPriceTrack(MosraRowPtr row) {
    if (!row)
        return;
    // Built here and opened without arguments: no module's own arguments name
    // a goods, so a named route carrying one would find no module.
    auto *form = new PriceTrackForm(goods_list_form::intCell(*row, QStringLiteral("id")));
    auto t = FormRoutes::newTab(form, QStringLiteral("PriceTrackForm"));
    Q_UNUSED(t);
}

// The menu entries in display order, fewer for the mall list. Each text doubles as the key into
// the actions in rowMenu, so a new or changed title needs the same text there.
QStringList GoodsListForm::menuTitles() const {
    if (mallMode_ == 1)
        return {QStringLiteral("库存详情"), QStringLiteral("复制新增"), QStringLiteral("清空选择"),
                QStringLiteral("批量下架"), QStringLiteral("批量上架")};
    return {QStringLiteral("打印标签"), QStringLiteral("库存详情"), QStringLiteral("价格跟踪"), QStringLiteral("复制新增"),
            QStringLiteral("批量修改"), QStringLiteral("批量删除"), QStringLiteral("清空选择")};
}

// Builds one entry per title of menuTitles. The actions receive the form as an argument when
// pressed, and those for a single goods also hold the row pointer, which keeps the row alive while
// the menu is open.
QList<QWidget *> GoodsListForm::rowMenu(const MosraRowPtr &row) {
    QPointer<GoodsListForm> self(this);
    // Closing the menu destroys the pressed entry: each copies what it needs first.
    const auto entry = [self](const QString &text, std::function<void(GoodsListForm *)> action) {
        return FormGridController::menuEntry(text, [self, action = std::move(action)] {
            const QPointer<GoodsListForm> form = self;
            const auto run = action;
            if (!form)
                return;
            // Closed before the action runs, so a dialog the action opens does not share the
            // screen with the menu.
            form->gridCtrl_->menuSheet()->close();
            run(form);
        });
    };
    QHash<QString, std::function<void(GoodsListForm *)>> actions{
        {QStringLiteral("打印标签"), [row](GoodsListForm *f) { f->printLabel(row); }},
        {QStringLiteral("库存详情"), [row](GoodsListForm *f) { f->openStock(row); }},
        {QStringLiteral("价格跟踪"), [row](GoodsListForm *f) { f->openPriceTrack(row); }},
        {QStringLiteral("复制新增"), [row](GoodsListForm *f) { (void)f->copyGoods(row); }},
        {QStringLiteral("批量修改"), [](GoodsListForm *f) { (void)f->batchEdit(); }},
        {QStringLiteral("批量删除"), [](GoodsListForm *f) { (void)f->batchDelete(); }},
        {QStringLiteral("清空选择"), [](GoodsListForm *f) { f->clearSelection(); }},
        {QStringLiteral("批量下架"), [](GoodsListForm *f) { (void)f->batchOffShelves(); }},
        {QStringLiteral("批量上架"), [](GoodsListForm *f) { (void)f->batchOnShelves(); }},
    };
    QList<QWidget *> out;
    // The order comes from menuTitles, because a QHash keeps none. Actions whose title is not
    // listed for the current mode are left unused.
    for (const QString &title : menuTitles())
        out.append(entry(title, actions.value(title)));
    return out;
}
