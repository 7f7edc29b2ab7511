/*
 * Shows three tabs of categories as an indented list and returns the chosen entry from a dialog.
 * The open tree is kept flat in items_, with children inserted right behind their parent, and the
 * choice is kept in record_; redraw() rebuilds the rows and the button text from both. Changing
 * the tab clears the choice and reloads the top level, while a tap on a row selects it and may
 * load its children. A generation counter ties each answer to the load of the top level it belongs
 * to, so late answers for another tab are dropped.
 */
#include "pages/mall/view/select_category_page.h"

#include "model/attr_model.h"
#include "model/goods_class_model.h"
#include "util/firm.h"
#include "util/theme.h"
#include "util/toast.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/switch_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/tap_box.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "widgets/text/super_rich_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdlib>

namespace select_category_page {
namespace {
constexpr int kCategoryConfirmIcon = 58906;
// Added once per level: a child is indented by four spaces and its own child by eight.
const QString kIndent = QStringLiteral("    ");
} // namespace
} // namespace select_category_page

using namespace select_category_page;

// loadData() is started last because a coroutine of QCoro runs at once up to its first real wait.
// The attribute types come from memory, so redraw() can run before the constructor returns and
// needs the list and the button in place.
SelectCateGoryPage::SelectCateGoryPage(MallCategoryEntity record, QWidget *parent)
    : QWidget(parent), record_(std::move(record)) {
    setObjectName(QStringLiteral("SelectCateGoryPage"));
    setMinimumWidth(400);
    const QPointer<SelectCateGoryPage> self(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(10, 0, 10, 10);
    col->setSpacing(8);
    tabs_ = new TextTabBar({.tabs = {QStringLiteral("货品分类"), QStringLiteral("货品属性"), QStringLiteral("系统分类")},
                            .onChanged =
                                [self](int i) {
                                    if (self)
                                        (void)self->selectTab(i);
                                },
                            .initIndex = std::clamp(record_.categoryType, 0, 2)});
    col->addWidget(tabs_);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list_ = new QWidget;
    lines_ = new QVBoxLayout(list_);
    lines_->setContentsMargins(0, 0, 0, 0);
    lines_->setSpacing(0);
    // This stretch stays the last item for good. It holds the rows at the top, and redraw()
    // inserts in front of it.
    lines_->addStretch();
    scroll->setWidget(list_);
    scroll->setMinimumHeight(360);
    col->addWidget(scroll, 1);
    auto *confirm = new ExIconButton({.icon = kCategoryConfirmIcon,
                                      .text = textView(record_.name.value_or(QString()), TST::onPrimary(14.2)),
                                      .onPressed = [self] {
                                          if (self)
                                              self->confirm();
                                      },
                                      .infoStyle = ButtonInfoStyle::RIT,
                                      .color = QColor(Qt::white),
                                      .width = 240,
                                      .height = 45,
                                      .backgroundColor = RGB::primary,
                                      .borderRadius = Radii::all(22)});
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm_ = confirm;
    col->addWidget(confirm, 0, Qt::AlignHCenter);
    (void)loadData();
}

// The record is taken by value and edited as a copy, so the caller's own stays unchanged;
// confirm() passes the edited one back through the dialog.
QCoro::Task<std::optional<MallCategoryEntity>> SelectCateGoryPage::open(MallCategoryEntity record) {
    auto *page = new SelectCateGoryPage(std::move(record));
    auto showing = showScaffoldDialog<MallCategoryEntity>(page, {.barrierDismissible = true, .height = 520, .width = 420});
    co_return co_await showing;
}

QCoro::Task<> SelectCateGoryPage::loadData() {
    const QPointer<SelectCateGoryPage> self(this);
    // If tab 0 loads as generation 1 and the user switches tabs, the new load is generation 2. The
    // answer to the first then finds 1 != 2 and is thrown away, whichever arrives first.
    const int mine = ++generation_;
    auto loading = loadCategoryChild(0);
    QList<CategoryItem> top = co_await loading;
    if (!self || mine != generation_)
        co_return;
    items_ = std::move(top);
    redraw();
}

// Returns the children of one entry, or the top level for parId 0, from the source of the current
// tab. It leaves items_ alone, so the caller decides whether the answer is still wanted.
QCoro::Task<QList<CategoryItem>> SelectCateGoryPage::loadCategoryChild(int parId) {
    const QPointer<SelectCateGoryPage> self(this);
    const int type = record_.categoryType;
    QList<CategoryItem> out;
    // A counter and not a flag, because loads can overlap when several entries are opened or the
    // tab changes.
    ++loading_;
    if (type == 0) {
        auto loading = GoodsClassModel::loadList(parId);
        const QList<GoodsClassData> classes = co_await loading;
        for (const auto &c : classes)
            out << CategoryItem{.name = c.name, .id = c.id.get(), .parId = parId, .sonCount = c.sonCount};
    } else if (type == 1) {
        // Types and their values have separate ids, so types are stored negated: type 5 becomes -5
        // and can't be confused with value 5. A sonCount of 1 makes the type open on a tap, though
        // the real number of values isn't known yet.
        if (parId == 0) {
            for (const auto &t : Firm::attrTypeList)
                if (t.id)
                    out << CategoryItem{.name = t.name.value_or(QString()), .id = -*t.id, .sonCount = 1};
        } else {
            AttrListArgs args;
            args.typeId = parId;
            auto loading = AttrModel::getAttrList(args);
            const QList<AttrData> values = co_await loading;
            for (const auto &v : values)
                out << CategoryItem{.name = v.name.value_or(QString()), .id = v.id.get(), .parId = parId};
        }
    } else if (parId == 0) {
        // System categories have one level only; another parId gives an empty list.
        auto loading = Firm::loadSysClassType();
        const QList<SysGoodsClassData> classes = co_await loading;
        for (const auto &c : classes)
            out << CategoryItem{.name = c.name.value_or(QString()), .id = int(c.id.get())};
    }
    if (self)
        --loading_;
    co_return out;
}

QCoro::Task<> SelectCateGoryPage::selectTab(int tab) {
    if (tab < 0 || tab > 2)
        co_return;
    // An id from one tab has no meaning in another, so the choice is dropped. The new type must be
    // set before loadData(), which picks its source by it, and the list is emptied first so that
    // no old row can be tapped during the load.
    record_.name = QString();
    record_.categoryId = 0;
    record_.categoryType = tab;
    items_.clear();
    redraw();
    co_await loadData();
}

QCoro::Task<> SelectCateGoryPage::onSelectCategory(int index) {
    // The tap is delivered with a delay, and the list may have become shorter since the row was
    // drawn.
    if (index < 0 || index >= items_.size())
        co_return;
    const QPointer<SelectCateGoryPage> self(this);
    const int mine = generation_;
    // A copy, because items_ can be shifted or replaced while the children load.
    CategoryItem entry = items_[index];
    const bool isType = record_.categoryType == 1 && entry.id < 0;
    // An attribute type is never the choice itself: its first value is.
    if (!isType) {
        record_.categoryId = std::abs(entry.id);
        record_.name = entry.name;
    }
    if (entry.sonCount > 0 && !entry.expand) {
        // Marked before the wait, so a second tap can't load and insert the same children again.
        // Nothing folds an entry back; later taps only select it.
        items_[index].expand = true;
        auto loading = loadCategoryChild(std::abs(entry.id));
        QList<CategoryItem> children = co_await loading;
        if (!self || mine != generation_)
            co_return;
        // Another opening may have moved the entry meanwhile.
        qsizetype at = -1;
        // If opening the first entry has inserted 3 rows, an entry tapped at index 1 is now at
        // index 4. It's looked up by id and parent together, since the old index would put the
        // children under the wrong row.
        for (qsizetype i = 0; i < items_.size() && at < 0; ++i)
            if (items_[i].id == entry.id && items_[i].parId == entry.parId)
                at = i;
        if (at < 0)
            co_return;
        for (auto &c : children)
            c.space = entry.space + kIndent;
        // Counting up from at + 1 keeps the order of the answer: with the parent at 4, two
        // children land at 5 and 6.
        for (qsizetype i = 0; i < children.size(); ++i)
            items_.insert(at + 1 + i, children[i]);
    }
    if (isType) {
        // Values carry the positive id of their type as parId, so type -5 matches entries with
        // parId 5. This has to follow the insertion above. A type without values leaves the
        // earlier choice in place.
        for (const auto &c : items_)
            if (c.parId == std::abs(entry.id)) {
                record_.categoryId = c.id;
                record_.name = c.name;
                break;
            }
    }
    redraw();
}

void SelectCateGoryPage::confirm() {
    // An unset id and 0 both mean that nothing is chosen, and the dialog stays open.
    if (record_.categoryId.value_or(0) == 0) {
        Toast::show(QStringLiteral("必须选择一个分类"));
        return;
    }
    ModalRoute::closeOwn(this, record_);
}

// Relies on the object name redraw() gives each row; null when no row has that name.
QWidget *SelectCateGoryPage::line(const QString &name) const {
    return list_->findChild<QWidget *>(QStringLiteral("line:") + name);
}

void SelectCateGoryPage::redraw() {
    // The lines go after the press that asked for this has returned.
    while (lines_->count() > 1) {
        QLayoutItem *item = lines_->takeAt(0);
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QPointer<SelectCateGoryPage> self(this);
    const int chosen = record_.categoryId.value_or(0);
    for (int i = 0; i < items_.size(); ++i) {
        const CategoryItem &c = items_[i];
        // The test for 0 keeps an entry with id 0 from being ticked while nothing is chosen.
        const bool on = chosen != 0 && c.id == chosen;
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(10, 0, 10, 0);
        const TextStyle style = on ? TST::primaryBold() : TST::content();
        h->addWidget(textView(c.space + c.name, style), 1, Qt::AlignVCenter);
        auto *box = new ExCheckBox({.value = on});
        box->setAttribute(Qt::WA_TransparentForMouseEvents); // the line takes the tap
        h->addWidget(box, 0, Qt::AlignVCenter);
        // Selecting rebuilds the rows, including the one being pressed, so it's put off until the
        // press handler has returned. The index stays usable because a change to items_ is
        // followed by a redraw, and onSelectCategory() checks its range.
        auto *tap = new TapBox(row, {.onPressed = [self, i] {
                                         if (self)
                                             QTimer::singleShot(0, self, [self, i] {
                                                 if (self)
                                                     (void)self->onSelectCategory(i);
                                             });
                                     },
                                     .radius = Radii{},
                                     .height = 44});
        tap->setObjectName(QStringLiteral("line:") + c.name);
        lines_->insertWidget(i, tap);
    }
    // The button shows the name of the current choice, and goes blank after a tab change.
    if (auto *b = qobject_cast<ExIconButton *>(confirm_))
        if (auto *t = qobject_cast<SuperRichText *>(b->textWidget()))
            t->setText(record_.name.value_or(QString()));
}
