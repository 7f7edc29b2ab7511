/*
 * Runs a one-line field whose drop-down list picks a record from pages that a loader delivers.
 * Typing passes through a delay timer, while the button, arrow-down and an emptied field go
 * straight to showComboList, which loads page 1 and then builds the list in an overlay. Later
 * pages are added by loadPage as the list reaches its end. generation_, loading_ and the QPointer
 * checks keep late replies from touching a newer state or a destroyed widget. One event filter
 * handles the keys for the field, the box and the rows, and choose ends a selection by closing the
 * list and calling the owner.
 */
#include "widgets/editor/combo_selector.h"

#include "util/env.h"
#include "util/theme.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/paint/decorated_box.h"
#include "widgets/editor/text_editor.h"
#include "widgets/ex_icon.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/flex_list.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/record_text.h"
#include "widgets/list/tap_box.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/text/super_rich_text.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <utility>

namespace {
using Map = nlohmann::ordered_json;

// The texts are wrapped in this character and the MarkerText in buildRow is given the same one, so
// both sides have to use the one constant.
const QString kMark = QStringLiteral("‡");

// Every occurrence of the search text enclosed in markers.
QString marked(QString text, const QString &search) {
    // "abc" searched for "b" becomes "a‡b‡c". An empty search would match between all characters,
    // hence the guard. The comparison is case-sensitive, so a row the loader found in another
    // letter case is listed without marks.
    if (!search.isEmpty())
        text.replace(search, kMark + search + kMark);
    return text;
}

// The drop-down's focus scope: the list inside its padding.
class DropDownBox : public QWidget {
public:
    explicit DropDownBox(LazyList *list) : list_(list) {
        setObjectName(QStringLiteral("comboDropDown"));
        // The box itself can hold the focus, so that its keys reach the event filter even when no
        // row is focused or built.
        setFocusPolicy(Qt::StrongFocus);
        list->setParent(this);
    }

protected:
    // Leaves 5 pixels free on both sides: a box 200 wide gives a list 190 wide. The lower limit of
    // 0 avoids a negative width while the box is very narrow.
    void resizeEvent(QResizeEvent *) override { list_->setGeometry(5, 0, std::max(0, width() - 10), height()); }

private:
    LazyList *list_;
};
} // namespace

ComboSelector::ComboSelector(ComboSelectorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), overlay_(new OverlayEntrySheet(this)) {
    setObjectName(QStringLiteral("comboSelector"));
    connect(&searchDelay_, &DelayTimer::timeout, this, [this] {
        // A field the keyboard has left since opens nothing over the next one.
        if (!typedText_.isEmpty() && editor_->input()->hasFocus()) {
            // The search text is taken over only when the wait ends, so a load already running and
            // the marks in its rows keep the text they started with.
            searchText_ = typedText_;
            (void)showComboList();
        }
    });
    controller_ = new TextController(args_.value.value_or(QString()), this);
    editor_ = new TextEditor({.autoSelection = true,
                              .showClear = false,
                              .height = 32,
                              .controller = controller_,
                              .textInputAction = TextInputAction::next,
                              .onChanged = [this](const QString &t) { typed(t); },
                              .borderRadius = Radii{},
                              .contentPadding = Insets{5, 0, 0, 0},
                              .hintText = QStringLiteral("请输入"),
                              .style = TST::normalPrimary(),
                              .textAlign = Qt::AlignLeft});
    editor_->setObjectName(QStringLiteral("comboEditor"));
    // Lets eventFilter see Enter, arrow-down and the loss of focus before the line edit handles
    // them.
    editor_->input()->installEventFilter(this);
    button_ = new ExIconButton({.icon = 59266,
                                .text = nullptr,
                                .onPressed =
                                    [this] {
                                        // The button lists everything, whatever the field holds;
                                        // without a search text nothing is marked and no row is
                                        // highlighted for Enter.
                                        searchText_.clear();
                                        (void)showComboList();
                                    },
                                .padding = Insets::all(3),
                                .iconSize = 20,
                                .iconColor = ThemeColor::text(),
                                .skipTraversal = true});
    button_->setObjectName(QStringLiteral("comboButton"));
    button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The bordered box around the field and its drop-down button.
    fieldRow_ = new DecoratedBox(nullptr, {.decoration = {.border = BorderSide{ThemeColor::outline(), 1}, .radius = Radii::all(5)},
                                           .margin = Insets::all(0.5),
                                           .takesPresses = false});
    auto *fl = new FlexLayout(FlexAxis::row, fieldRow_);
    // One pixel on each side keeps the children inside the border; with the editor's 32 this makes
    // up the fixed height of 34 set below.
    fl->setContentsMargins(1, 1, 1, 1);
    fl->addWidget(editor_, 1);
    fl->addWidget(button_);

    auto *row = new FlexLayout(FlexAxis::row, this);
    if (args_.title)
        row->addWidget(args_.title);
    fieldRow_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(fieldRow_, 1);
    row->addWidget(sizedBox(3, 0));
    setFixedSize(int(ENV::comboWidth), 34);
}

// The open list holds callbacks that capture this object, so it must not outlive it.
ComboSelector::~ComboSelector() { overlay_->close(); }

void ComboSelector::setValue(std::optional<QString> value) {
    const QString text = value.value_or(QString());
    if (text != controller_->text())
        controller_->setText(text);
}

// Counts one row more than the items, which is the height of the footer, plus 20 pixels. Three
// items need (3 + 1) × 40 + 20 = 180, and with only 100 left below the field the list gets 100 and
// scrolls. Negative room gives 0.
int ComboSelector::listHeight(int items, int room) {
    return std::max(0, std::min(room, (items + 1) * kRowHeight + 20));
}

// Both tests are needed: dropDown_ is a QPointer and turns null as soon as the box is deleted,
// whatever the overlay reports.
bool ComboSelector::isListShown() const { return overlay_->isShown() && dropDown_; }

QWidget *ComboSelector::dropDown() const { return isListShown() ? dropDown_.data() : nullptr; }

void ComboSelector::closeList() { overlay_->close(); }

LazyList *ComboSelector::list() const { return list_.data(); }

// A reset may start while another load runs, whereas a following page may not: it is refused when
// the last page is in or a load is under way. Returning true means only that this load was not
// overtaken; it is also the answer after a failure, so the list can still open empty.
QCoro::Task<bool> ComboSelector::loadPage(bool reset) {
    if (reset) {
        // The newest load wins; an older one still running is stale.
        ++generation_;
        page_ = 1;
        isLastPage_ = false;
        loading_ = false;
        items_.clear();
        if (list_)
            list_->reset(0);
    } else if (isLastPage_ || loading_) {
        co_return false;
    }
    // Both numbers are copied before the wait, because a reset during it changes the members; the
    // copy of the generation is what reveals that afterwards.
    const int generation = generation_;
    const int page = page_;
    loading_ = true;
    QPointer<ComboSelector> self(this);
    std::optional<QList<Map>> rows;
    bool failed = false;
    if (args_.loader) {
        // The loader is copied into the coroutine's frame, so the function object and its captures
        // live until the await ends even if this widget is destroyed meanwhile.
        const auto load = args_.loader;
        const QString search = searchText_;
        try {
            auto task = load(page, kPageSize, search);
            rows = co_await task;
        } catch (...) {
            failed = true;
        }
    }
    // self has to be tested first, as generation_ may not be read from a destroyed object. An
    // overtaken load leaves loading_ alone, since the flag now belongs to the newer one.
    if (!self || generation != self->generation_)
        co_return false;
    loading_ = false;
    // After a failure page_ and isLastPage_ stay as they were, so the next time the list reaches
    // its end the same page is asked for again.
    if (!failed) {
        if (!rows) {
            isLastPage_ = true;
        } else {
            // A short page ends the list: 39 rows are the last page, 40 are not. A total of
            // exactly 40 therefore costs one more load, which brings no rows.
            isLastPage_ = rows->size() < kPageSize;
            ++page_;
            items_.append(*rows);
        }
    }
    if (list_) {
        list_->setRowCount(int(items_.size()));
        // A list built without onNotFound is given no ListFooter, so the cast may yield null.
        if (auto *footer = qobject_cast<ListFooter *>(list_->footer()))
            footer->setState(isLastPage_, loading_, int(items_.size()));
    }
    co_return true;
}

QCoro::Task<> ComboSelector::showComboList() {
    QPointer<ComboSelector> self(this);
    auto loading = loadPage(true);
    const bool fresh = co_await loading;
    // During the wait the widget may have been destroyed or hidden, or a newer load may have
    // started, which will open the list itself.
    if (!self || !fresh || !isVisible())
        co_return;
    QWidget *win = window();
    const QPoint topLeft = fieldRow_->mapTo(win, QPoint(0, fieldRow_->height())) + QPoint(0, 5);
    keyboardInset_ = 0; // no on-screen keyboard on the desktop
    // The previous drop-down goes before list_ and dropDown_ are pointed at the new one.
    closeList();

    auto *list = new LazyList([this](int row) { return buildRow(row); }, {.rowHeight = kRowHeight});
    list->setObjectName(QStringLiteral("comboList"));
    if (args_.onNotFound) {
        auto *caption = new QWidget;
        auto *cl = new FlexLayout(FlexAxis::row, caption);
        cl->addWidget(textView(QStringLiteral("没找到？ "), TST::body()));
        cl->addWidget(new ExIcon(58914, {.color = ThemeColor::text(), .size = 16}));
        auto *button = new TapBox(caption, {.onPressed = [this] { (void)notFound(); },
                                            .padding = Insets{2, 0, 2, 0},
                                            .margin = Insets{0, 0, 0, 5},
                                            .height = 35,
                                            .alignment = Qt::AlignCenter,
                                            .fill = false,
                                            .focusable = true});
        button->setObjectName(QStringLiteral("comboNotFound"));
        button->installEventFilter(this);
        list->setFooter(new ListFooter({.noMore = isLastPage_,
                                        .loading = false,
                                        .length = int(items_.size()),
                                        .showCount = true,
                                        .child = button,
                                        .height = kRowHeight}));
    }
    connect(list, &LazyList::reachedEnd, this, [this] {
        if (!isLastPage_)
            (void)loadPage(false);
    });
    auto *box = new DropDownBox(list);
    box->installEventFilter(this);
    // Kept as QPointers, because the overlay's content can be deleted while this field lives on.
    list_ = list;
    dropDown_ = box;
    // A typed search offers its first match to Enter.
    highlighted_ = !searchText_.isEmpty() && !items_.isEmpty() ? 0 : -1;
    // The rows may be built from here on, and buildRow reads highlighted_ for the colour, so it
    // has to be set before.
    list->setRowCount(int(items_.size()));

    const int w = fieldRow_->width();
    const int h = listHeight(int(items_.size()), win->height() - keyboardInset_ - topLeft.y());
    overlay_->show(box, this, win->mapToGlobal(topLeft), {.duration = 0, .height = h, .width = w});
    // The wish to choose is used up even when there is no match; otherwise an Enter for a search
    // without results would pick a row from a later opening. choose closes the list again, so
    // nothing may follow it here.
    if (std::exchange(chooseOnOpen_, false) && highlighted_ >= 0) {
        choose(highlighted_);
        co_return;
    }
    if (focusOnOpen_) {
        focusOnOpen_ = false;
        focusDropDown(false);
    }
}

// Builds the widget for one row, with the search matches marked in both lines. The second line
// appears only if subField is set and the record has text for it.
QWidget *ComboSelector::buildRow(int index) {
    const Map &item = items_[index];
    auto *name = new SuperRichText({MarkerText{kMark, TST::amountBold()}},
                                   marked(recordText(item, QStringLiteral("name")), searchText_),
                                   {.style = TST::smallPrimaryBold(), .maxLines = 1, .overflow = TextOverflow::ellipsis,
                                    .softWrap = false});
    QList<QWidget *> lines{name};
    const QString sub = args_.subField.isEmpty() ? QString() : recordText(item, args_.subField);
    if (!sub.isEmpty())
        lines.append(new SuperRichText({MarkerText{kMark, TST::amountBold(12)}},
                                       marked(sub, searchText_),
                                       {.style = TST::note(),
                                        .maxLines = 1, .overflow = TextOverflow::ellipsis, .softWrap = false}));
    auto *column = new FlexList(lines, {.axis = FlexAxis::column, .mainAlignment = MainAxisAlignment::center,
                                        .crossAlignment = CrossAxisAlignment::start});
    auto *row = new TapBox(column, {.onPressed = [this, index] { choose(index); }, .padding = Insets{5, 0, 5, 0},
                                    .color = index == highlighted_ ? std::optional<QColor>(ThemeColor::selectedRow())
                                                                   : std::nullopt,
                                    .focusable = true});
    row->setObjectName(QStringLiteral("comboRow%1").arg(index));
    // moveFocus reads this property from the focused widget to learn which row it starts from.
    row->setProperty("comboRow", index);
    row->installEventFilter(this);
    return row;
}

void ComboSelector::choose(int index) {
    if (index < 0 || index >= items_.size())
        return;
    // A copy, because the callback below may start a reset load, which clears items_.
    const Map item = items_[index];
    closeList();
    if (QWidget *f = QApplication::focusWidget())
        f->clearFocus();
    controller_->setText(recordText(item, QStringLiteral("name")));
    if (args_.onSelected)
        args_.onSelected(item);
}

// Reads the field's text before closing the list, then hands it to the owner. The handler is
// copied for the same reason as the loader in loadPage: its captures must last through the await.
QCoro::Task<> ComboSelector::notFound() {
    const QString text = controller_->text();
    closeList();
    if (!args_.onNotFound)
        co_return;
    QPointer<ComboSelector> self(this);
    const auto handler = args_.onNotFound;
    auto task = handler(text);
    co_await task;
    if (self)
        self->update();
}

// Typing "a" and, 200 ms later, "b" leads to one load for "ab", 300 ms after the second key.
// Emptying the field does not wait: it reports onClear and lists everything at once, and the timer
// finds an empty typedText_ and does nothing.
void ComboSelector::typed(const QString &text) {
    // Every change starts the wait again, so a search typed before the field was emptied never fires.
    chooseOnOpen_ = false;
    typedText_ = text;
    searchDelay_.start();
    if (text.isEmpty()) {
        searchText_.clear();
        if (args_.onClear)
            args_.onClear();
        (void)showComboList();
    }
}

void ComboSelector::focusDropDown(bool firstRow) {
    if (!dropDown_)
        return;
    // The first row has a widget only while it is built; if it is not, the box takes the focus,
    // and the next arrow key goes to row 0 from there.
    if (firstRow && list_ && list_->rowWidget(0)) {
        list_->verticalScrollBar()->setValue(0);
        list_->rowWidget(0)->setFocus(Qt::TabFocusReason);
        return;
    }
    dropDown_->setFocus(Qt::OtherFocusReason);
}

void ComboSelector::moveFocus(int step) {
    if (!list_)
        return;
    QWidget *focus = QApplication::focusWidget();
    const QVariant at = focus ? focus->property("comboRow") : QVariant();
    const int count = list_->rowCount();
    if (count == 0)
        return;
    // From the box or the footer button, which carry no row number, either arrow goes to row 0. At
    // the ends the clamp keeps the focus where it is.
    const int next = at.isValid() ? std::clamp(at.toInt() + step, 0, count - 1) : 0;
    // Bring the row into sight first: only rows in sight are built.
    QScrollBar *bar = list_->verticalScrollBar();
    // Scrolls just as far as needed. With row 5 at 200, a viewport 180 high and the bar at 0, the
    // row's bottom edge at 240 is out of sight, so the bar moves to 60.
    const int top = list_->rowTop(next);
    if (top < bar->value())
        bar->setValue(top);
    else if (top + kRowHeight > bar->value() + list_->viewport()->height())
        bar->setValue(top + kRowHeight - list_->viewport()->height());
    if (QWidget *row = list_->rowWidget(next))
        row->setFocus(Qt::TabFocusReason);
}

bool ComboSelector::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::FocusOut && watched == editor_->input()) {
        // The keyboard went on to another field: the list goes with it.
        QWidget *to = QApplication::focusWidget();
        // Without a new focus widget, as when the focus is merely cleared, the list stays open; it
        // also stays when the focus moves into the drop-down.
        if (to && to != editor_->input() && !(dropDown_ && dropDown_->isAncestorOf(to)))
            closeList();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == editor_->input()) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the highlighted match, or the first one of a search still on its way.
            if (isListShown() && highlighted_ >= 0 && !searchDelay_.isActive() && !loading_) {
                choose(highlighted_);
                return true;
            }
            // The matches are not here yet, so the Enter is remembered for showComboList; typing
            // again withdraws it. A load without search text does not hold Enter back, as its list
            // highlights no row.
            if (searchDelay_.isActive() || (loading_ && !searchText_.isEmpty())) {
                chooseOnOpen_ = true;
                return true;
            }
            // Not consumed, so the line edit handles this Enter in its usual way.
            return false;
        }
        if (key != Qt::Key_Down)
            return false;
        if (isListShown()) {
            focusDropDown(true);
        } else {
            (void)showComboList();
            // The list takes the focus 300 ms on, or when it opens if its page comes later.
            QTimer::singleShot(300, this, [this] {
                if (isListShown())
                    focusDropDown(false);
                else
                    focusOnOpen_ = true;
            });
        }
        return true;
    }
    // Inside the drop-down: up and down move along the rows, Esc goes back to the field.
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        moveFocus(key == Qt::Key_Down ? 1 : -1);
        return true;
    }
    if (key == Qt::Key_Escape) {
        closeList();
        editor_->input()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // Other keys, Enter among them, go on to the focused row or button itself.
    return QWidget::eventFilter(watched, event);
}
