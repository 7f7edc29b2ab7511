/*
 * Offers class rows in three tabs and collects the ticked ones. The ticks live in selected_, apart
 * from the rows on show in visible_, so they outlast a tab change or a collapse. visible_ is one
 * flat list: expand inserts children right after their parent, collapse takes them out, and redraw
 * builds the row widgets from it. Those widgets remember row positions, so a change of visible_
 * needs a redraw after it. Loading runs in coroutines that check after each wait that the page
 * still exists, and compare generation_ before they replace rows.
 */
#include "pages/mall/view/selection_class_page.h"

#include "entity/base/attr_type_entity.h"
#include "model/attr_model.h"
#include "model/goods_class_model.h"
#include "network/dio_utils.h"
#include "pages/mall/mall_config_page.h"
#include "util/firm.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/ex_icon.h"
#include "widgets/list/tap_box.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

namespace selection_class_page {
const QString kChildIndent = QStringLiteral("         "); // nine blanks a level
constexpr int kExpandedIcon = 59265;
constexpr int kCollapsedIcon = 59266;
// Tab order and the kind each tab shows.
constexpr int kTabKinds[] = {0, 2, 1};

// The way back from kTabKinds: kind 2 gives tab 1 and kind 1 gives tab 2. A kind that is not in
// the table falls back to tab 0.
int tabOfKind(int kind) {
    for (int i = 0; i < 3; ++i)
        if (kTabKinds[i] == kind)
            return i;
    return 0;
}

ExIconButton *titleButton(const QString &text, const char *name, std::function<void()> pressed) {
    auto *b = new ExIconButton({.text = textView(text, TST::body().merged({.color = ThemeColor::titleText()})),
                                .onPressed = std::move(pressed),
                                .color = ThemeColor::titleText()});
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace selection_class_page


// Ticks the rows the caller already had. Two entries with the same id and kind count as one and
// the first keeps its place: ids 5, 5, 5 of kinds 0, 1, 0 leave two rows. Missing fields become an
// empty name or 0. These rows know no parent or child count, which does no harm because ticks are
// matched by id and kind alone.
SelectionClassPage::SelectionClassPage(QList<MallSelectionDataL> entries, QWidget *parent) : InfoPageState(parent) {
    setObjectName(QStringLiteral("SelectionClassPage"));
    for (const MallSelectionDataL &e : entries) {
        SelectionClassItem row{.name = e.listName.value_or(QString()),
                               .kind = e.listType.value_or(0),
                               .id = e.listId.value_or(0)};
        if (!isSelected(row))
            selected_ << row;
    }
}

QList<QWidget *> SelectionClassPage::buildHeaderActions() {
    const QPointer<SelectionClassPage> self(this);
    clear_ = selection_class_page::titleButton(QStringLiteral("清空"), "clearButton", [self] {
        // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
        // a holder.
        if (self)
            (void)self->clearAll();
    });
    save_ = selection_class_page::titleButton(QStringLiteral("保存"), "saveButton", [self] {
        if (self)
            self->save();
    });
    return {clear_, save_};
}

QWidget *SelectionClassPage::buildBody() {
    const QPointer<SelectionClassPage> self(this);
    auto *body = new QWidget;
    auto *col = new QVBoxLayout(body);
    col->setContentsMargins(10, 0, 10, 10);
    col->setSpacing(5);
    tabs_ = new TextTabBar({.tabs = {QStringLiteral("货品分类"), QStringLiteral("系统分类"), QStringLiteral("货品属性")},
                            .onChanged =
                                [self](int tab) {
                                    // The bar reports a position, which kTabKinds turns into a
                                    // kind: position 1 loads kind 2. The zero timer lets the bar's
                                    // own handler return before the switch begins.
                                    if (self && tab >= 0 && tab < 3)
                                        QTimer::singleShot(0, self, [self, tab] {
                                            if (self)
                                                (void)self->selectTab(selection_class_page::kTabKinds[tab]);
                                        });
                                },
                            .initIndex = selection_class_page::tabOfKind(kind_)});
    tabs_->setObjectName(QStringLiteral("classTabs"));
    col->addWidget(tabs_);
    auto *list = new QWidget;
    lines_ = new QVBoxLayout(list);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    // The stretch stays behind the rows and pushes them to the top; redraw inserts each row in
    // front of it.
    lines_->addStretch();
    col->addWidget(list, 1);
    // redraw does nothing while lines_ is null, so rows that were loaded before the body existed
    // get drawn here.
    redraw();
    return body;
}

QCoro::Task<> SelectionClassPage::loadData() {
    const QPointer<SelectionClassPage> self(this);
    const int mine = ++generation_;
    auto roots = loadChildren(0, 0);
    QList<SelectionClassItem> top = co_await roots;
    if (!self)
        co_return;
    auto systems = Firm::loadSysClassType();
    QList<SysGoodsClassData> sys = co_await systems;
    if (!self)
        co_return;
    // Kept for the whole life of the page, since loadChildren builds the kind 2 rows from this
    // list and not from cache_.
    sysClasses_ = std::move(sys);
    ready_ = true;
    // A tab picked during the two waits has raised generation_, and its rows must not be replaced
    // by the goods classes. The system classes are stored in either case.
    if (mine == generation_ && kind_ == 0)
        visible_ = std::move(top);
    redraw();
}

// Gives the direct children of parId within one kind; parId 0 asks for the top level. Goods
// classes and attributes are fetched once and then answered from cache_, but an empty answer
// leaves nothing there and is fetched again next time. The rows come back closed and without
// indent, which expand adds for its own place in the list.
QCoro::Task<QList<SelectionClassItem>> SelectionClassPage::loadChildren(int parId, int kind) {
    QList<SelectionClassItem> out;
    if (kind == 2) {
        // Built afresh each time from the classes loaded at opening.
        if (parId == 0)
            for (const SysGoodsClassData &c : sysClasses_)
                out << SelectionClassItem{.name = c.name.value_or(QString()),
                                          .sub = QStringLiteral("\n┋") + c.tips.value_or(QString()) + QStringLiteral("┋"),
                                          .kind = 2,
                                          .id = int(*c.id)};
        // System classes have a single level, so a parId other than 0 gives an empty list.
        co_return out;
    }
    for (const SelectionClassItem &c : cache_)
        if (c.parId == parId && c.kind == kind) {
            SelectionClassItem again = c;
            again.expand = false;
            out << again;
        }
    if (!out.isEmpty())
        co_return out;
    const QPointer<SelectionClassPage> self(this);
    // A counter and not a flag, because several rows can be loading at once; loading() turns false
    // when the last one is done.
    ++loading_;
    if (kind == 0) {
        auto loading = GoodsClassModel::loadList(parId);
        const QList<GoodsClassData> classes = co_await loading;
        for (const GoodsClassData &c : classes)
            out << SelectionClassItem{.name = c.name,
                                      .kind = 0,
                                      .id = *c.id,
                                      .parId = c.parId.value_or(parId),
                                      .sonCount = c.sonCount};
    } else if (parId == 0) {
        // Types get sonCount 1 whatever they hold, as expand treats a row with 0 as a leaf and
        // would tick it. Type 7 becomes the row with id -7 and parent 0; a type without an id is
        // left out.
        FetchArgs args{.url = QStringLiteral("base/attr/type")};
        const auto reply = co_await DioUtils::instance().fetch<AttrTypeEntity>(std::move(args));
        for (const AttrTypeData &t : reply.payload().value_or(QList<AttrTypeData>()))
            if (t.id)
                out << SelectionClassItem{.name = t.name.value_or(QString()), .kind = 1, .id = -*t.id, .sonCount = 1};
    } else {
        AttrListArgs args;
        // Undoes the negation for the request: parent -7 asks for the values of type 7. The values
        // keep -7 as their parent, which is what collapse and the cache lookup compare.
        args.typeId = std::abs(parId);
        auto loading = AttrModel::getAttrList(args);
        const QList<AttrData> values = co_await loading;
        for (const AttrData &v : values)
            out << SelectionClassItem{.name = v.name.value_or(QString()), .kind = 1, .id = *v.id, .parId = parId};
    }
    // loading_ and cache_ belong to the page, so they may not be touched once it is gone.
    if (!self)
        co_return out;
    --loading_;
    cache_ << out;
    co_return out;
}

// Takes a kind, not a tab position. With two quick picks the first holds generation 4 and the
// second 5, so the first reply is kept out of visible_ but still fills cache_. The new tab starts
// with its branches closed, while ticks stay.
QCoro::Task<> SelectionClassPage::selectTab(int kind) {
    const QPointer<SelectionClassPage> self(this);
    kind_ = kind;
    const int mine = ++generation_;
    auto loading = loadChildren(0, kind);
    QList<SelectionClassItem> rows = co_await loading;
    if (!self || mine != generation_)
        co_return;
    visible_ = std::move(rows);
    redraw();
}

bool SelectionClassPage::isSelected(const SelectionClassItem &row) const {
    for (const SelectionClassItem &s : selected_)
        if (s.same(row))
            return true;
    return false;
}

// Finds a row again by identity after a wait, when its old position may be out of date; -1 when it
// is no longer shown.
qsizetype SelectionClassPage::indexOf(const SelectionClassItem &row) const {
    for (qsizetype i = 0; i < visible_.size(); ++i)
        if (visible_[i].same(row) && visible_[i].parId == row.parId)
            return i;
    return -1;
}

// Takes the shown descendants of the row away, depth first; the row stays.
void SelectionClassPage::collapse(qsizetype index) {
    // A copy, because the removals below shift the list under a reference.
    const SelectionClassItem row = visible_[index];
    visible_[index].expand = false;
    // After a removal i stays, since the next row has slid into its place. For A, its open child
    // B, B's child C and A's child D, the inner call takes C away, then B goes, then D, now at the
    // same position. The inner call removes rows behind i only, so i stays valid.
    for (qsizetype i = index + 1; i < visible_.size();) {
        if (visible_[i].parId == row.id && visible_[i].kind == row.kind) {
            if (visible_[i].expand)
                collapse(i);
            visible_.removeAt(i);
        } else {
            ++i;
        }
    }
}

// Handles a press on the row: a leaf is ticked or unticked, an open row closes, a closed one loads
// its children and shows them.
QCoro::Task<> SelectionClassPage::expand(int index) {
    if (index < 0 || index >= visible_.size())
        co_return;
    const SelectionClassItem row = visible_[index];
    if (row.sonCount == 0) {
        co_await toggle(index);
        co_return;
    }
    if (row.expand) {
        collapse(index);
        redraw();
        co_return;
    }
    const QPointer<SelectionClassPage> self(this);
    const int mine = generation_;
    auto loading = loadChildren(row.id, kind_);
    QList<SelectionClassItem> children = co_await loading;
    // generation_ is only read here, not raised, so several rows of a tab can open side by side;
    // just a tab change or reload drops the children.
    if (!self || mine != generation_)
        co_return;
    // Another press may have moved the row meanwhile.
    const qsizetype at = indexOf(row);
    // Two quick presses both get here. The first opens the row, and the second finds it open and
    // stops, or the children would stand there twice.
    if (at < 0 || visible_[at].expand)
        co_return;
    visible_[at].expand = true;
    // Children keep their loaded order: under a row at position 3 they go to 4, 5 and so on. The
    // indent grows from the parent's, so the second level down has 18 blanks.
    for (qsizetype i = 0; i < children.size(); ++i) {
        children[i].space = row.space + selection_class_page::kChildIndent;
        visible_.insert(at + 1 + i, children[i]);
    }
    redraw();
}

// Handles the check box, and leaf rows passed on by expand. The two call each other without
// looping: expand comes here only with sonCount 0, and this calls expand only with sonCount above
// 0.
QCoro::Task<> SelectionClassPage::toggle(int index) {
    if (index < 0 || index >= visible_.size())
        co_return;
    const SelectionClassItem row = visible_[index];
    if (isSelected(row)) {
        selected_.removeIf([&row](const SelectionClassItem &s) { return s.same(row); });
        // Unticking an open class unticks its subclasses on display too.
        if (row.sonCount > 0 && row.expand)
            for (const SelectionClassItem &v : visible_)
                if (v.parId == row.id && v.kind == row.kind)
                    selected_.removeIf([&v](const SelectionClassItem &s) { return s.same(v); });
    } else if (kind_ == 1 && row.sonCount > 0) {
        // An attribute type is never an entry: it opens or closes its values.
        co_await expand(index);
        co_return;
    } else {
        // Indent and open state belong to the row's place in the list, not to the tick.
        SelectionClassItem picked = row;
        picked.space.clear();
        picked.expand = false;
        selected_ << picked;
    }
    redraw();
}

QCoro::Task<> SelectionClassPage::clearAll() {
    const QPointer<SelectionClassPage> self(this);
    auto asking = showConfirmDialog(QStringLiteral("确认清除当前所有选择的分类?"));
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return;
    // Drops the ticks of all three kinds, not just those of the tab on show.
    selected_.clear();
    redraw();
}

// Entries given at opening come first, then new ticks in the order made; a row unticked and ticked
// again moves to the end. With no ticks an empty list is handed back.
void SelectionClassPage::save() {
    QList<MallSelectionDataL> out;
    for (const SelectionClassItem &s : selected_)
        out << MallSelectionDataL{.listId = s.id, .listName = s.name, .listType = s.kind};
    ModalRoute::closeOwn(this, out);
}

// Relies on the object names that redraw sets. A negative kind matches rows of all kinds, the
// first match wins, and hidden rows are passed over.
QWidget *SelectionClassPage::line(const QString &name, int kind) const {
    for (auto *w : findChildren<TapBox *>())
        if (w->objectName().startsWith(QStringLiteral("row:")) && w->objectName().endsWith(QLatin1Char(':') + name)
            && (kind < 0 || w->objectName().startsWith(QStringLiteral("row:%1:").arg(kind))) && !w->isHidden())
            return w;
    return nullptr;
}

QWidget *SelectionClassPage::checkOf(const QString &name, int kind) const {
    QWidget *row = line(name, kind);
    return row ? row->findChild<RoundCheckBox *>() : nullptr;
}

void SelectionClassPage::redraw() {
    if (!lines_)
        return;
    mall_pages::takeRows(lines_, 1);
    const QPointer<SelectionClassPage> self(this);
    // Puts an action off until the pressed widget's handler has returned, because the action may
    // end in a redraw that replaces that very widget.
    const auto later = [self](std::function<void(SelectionClassPage *)> run) {
        return [self, run] {
            QTimer::singleShot(0, self, [self, run] {
                if (self)
                    run(self);
            });
        };
    };
    // The handlers capture i, not the row. A press that is still queued when the list shrinks is
    // caught by the range checks in toggle and expand.
    for (int i = 0; i < visible_.size(); ++i) {
        const SelectionClassItem &c = visible_[i];
        const bool on = isSelected(c);
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(10, 4, 10, 4);
        h->setSpacing(4);
        if (!c.space.isEmpty())
            h->addWidget(textView(c.space, TST::body()), 0, Qt::AlignVCenter);
        if (c.sonCount > 0)
            h->addWidget(new ExIcon(c.expand ? selection_class_page::kExpandedIcon : selection_class_page::kCollapsedIcon, {.color = KitColor::secondaryText(), .size = 18}),
                         0, Qt::AlignVCenter);
        else
            h->addSpacing(10);
        const TextStyle nameStyle = on ? TST::smallPrimaryBold() : TextStyle{.fontSize = 13, .color = ThemeColor::text()};
        // sub starts with a line break and so takes the second line, which is why two lines are
        // allowed and such rows are 56 high instead of 44.
        auto *text = new SuperRichText({{QStringLiteral("┋"), {.fontSize = 11, .fontWeight = 400, .color = KitColor::secondaryText()}}},
                                       c.name + c.sub, {.style = nameStyle, .maxLines = 2, .overflow = TextOverflow::ellipsis});
        h->addWidget(text, 1, Qt::AlignVCenter);
        // The box's own new state is ignored, as toggle decides from selected_. Pressing the box
        // ticks a goods class that has subclasses, while pressing its row opens it.
        auto *box = new RoundCheckBox(on, RGB::primary, RGB::primary, [later, i](bool) {
            later([i](SelectionClassPage *p) { (void)p->toggle(i); })();
        });
        h->addWidget(box, 0, Qt::AlignVCenter);
        auto *tap = new TapBox(row, {.onPressed = later([i](SelectionClassPage *p) { (void)p->expand(i); }),
                                     .radius = Radii{},
                                     .height = c.sub.isEmpty() ? 44 : 56});
        tap->setObjectName(QStringLiteral("row:%1:%2").arg(c.kind).arg(c.name));
        lines_->insertWidget(i, tap);
    }
}
