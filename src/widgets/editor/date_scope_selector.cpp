/*
 * Two controls for choosing a span of time: by a named preset, as a free range or, in the second
 * one, with no limit at all. The combo opens a menu and shows a scrolling strip of periods or two
 * date fields; the page selector opens a sheet and moves a page view through its controller. In
 * both, the mode decides which inner view rebuild() puts in place, and a pick reaches the caller
 * through onChanged. Views get replaced from inside their own button presses, so the old one is
 * hidden at once but deleted later.
 */
#include "widgets/editor/date_scope_selector.h"

#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/list/list_sheet.h"
#include "widgets/editor/date_selector.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/offset_height.h"
#include "widgets/overlay/overlay_entry_sheet.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/text/super_rich_text.h"
#include "util/date_utils.h"
#include "util/theme.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace {
constexpr int kMenuEntryHeight = 40;
constexpr double kMenuWidth = 300;

// The text doubles as the object name, by which a button can be found; callers that need a name
// independent of the wording set another one afterwards. Vertical centring is added to whatever
// alignment is passed, so Qt::AlignLeft is enough.
ExIconButton *textButton(const QString &text, const TextStyle &style, std::function<void()> press,
                         Qt::Alignment align = Qt::AlignCenter, Insets padding = Insets::symmetric(4, 0)) {
    auto *b = new ExIconButton({.text = textView(text, style), .onPressed = std::move(press), .padding = padding,
                                .alignment = align | Qt::AlignVCenter});
    b->setObjectName(text);
    return b;
}

// Replaces what a holder shows; the old view may be the one whose press runs.
void replaceIn(QWidget *holder, QPointer<QWidget> &shown, QWidget *next) {
    // Hiding takes the old view off the screen now, while deleteLater() waits for the event loop,
    // so a lambda owned by one of its buttons can still run to its end.
    if (shown) {
        shown->hide();
        shown->deleteLater();
    }
    // A null next leaves the holder empty. Otherwise the holder must own a FlexLayout, since the
    // cast below is unchecked; both constructors give content_ one.
    shown = next;
    if (next)
        static_cast<FlexLayout *>(holder->layout())->addWidget(next, 1);
}

// The periods a preset expands to, and the position in them of the period that the preset itself
// names.
struct Strip {
    QList<DatePeriod> periods;
    int index = 0;
};

// The periods of a preset, when they hold the one it names: none for an
// unknown preset or a strip too short for it (count 1 with "上月").
std::optional<Strip> stripOf(const QString &preset, int count) {
    Strip s;
    // getDateScope() fills periods through the reference and returns the index. The range test
    // below lets callers use the index without testing it again.
    s.index = DateScopeMixin::getDateScope(preset, s.periods, count);
    if (s.index < 0 || s.index >= s.periods.size())
        return std::nullopt;
    return s;
}

// The default period: the last 30 days, whole days.
QDateTime thirtyDaysAgo() { return TimeUtils::dayStart(Clock::now().addDays(-30)); }
} // namespace

// ---- DateScopeCombo ----

QStringList DateScopeCombo::menuEntries() { return DateScopeMixin::presets() + QStringList{QStringLiteral("时间段")}; }

// Missing ends fall back to whole days: on 31 March the start is 1 March and the end is the close
// of 31 March, so today is included.
DateScopeCombo::DateScopeCombo(DateScopeComboArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), start_(args_.begin.value_or(thirtyDaysAgo())),
      end_(args_.end.value_or(TimeUtils::dayEnd(Clock::now()))), mode_(args_.timeType), menu_(new OverlayEntrySheet(this)) {
    setFixedSize(int(std::lround(args_.width)), int(std::lround(args_.height)));
    auto *row = new FlexLayout(FlexAxis::row, this);
    row->setContentsMargins(args_.padding.margins());
    content_ = new QWidget;
    new FlexLayout(FlexAxis::row, content_);
    // Ignored width keeps a long strip from asking for more room than the fixed bar has; the strip
    // scrolls inside instead.
    content_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    row->addWidget(content_, 1);
    // This compares the whole flag value, so Qt::AlignRight without Qt::AlignVCenter gets no menu
    // button.
    if (args_.alignment == (Qt::AlignRight | Qt::AlignVCenter)) {
        menuButton_ = new ExIconButton({.icon = 58928, .text = nullptr, .onPressed = [this] { openMenu(); },
                                        .padding = Insets::all(2), .iconPadding = Insets{}, .iconSize = 24,
                                        .color = ThemeColor::text()});
        menuButton_->setObjectName(QStringLiteral("dateScopeMenuButton"));
        row->addWidget(menuButton_);
    }
    rebuild();
}

// Takes values from the parent without calling report(), so a parent that passes on what it got
// from onChanged starts no loop here. The mode and the strip stay as they are; only the date
// fields, when shown, are updated.
void DateScopeCombo::setRange(const std::optional<QDateTime> &begin, const std::optional<QDateTime> &end) {
    // An absent value from the parent leaves the combo's own.
    bool changed = false;
    if (begin && *begin != start_) {
        start_ = *begin;
        changed = true;
    }
    if (end && *end != end_) {
        end_ = *end;
        changed = true;
    }
    if (changed && dates_)
        dates_->setRange(start_, end_);
}

// Finds the buttons by the names buildStrip() gives them, period0, period1 and so on, so the
// result follows the order of the periods. It is empty while no strip is shown.
QList<ExIconButton *> DateScopeCombo::stripButtons() const {
    QList<ExIconButton *> out;
    if (!stripArea_ || !stripArea_->widget())
        return out;
    for (int i = 0; i < strip_.size(); ++i)
        if (auto *b = stripArea_->widget()->findChild<ExIconButton *>(QStringLiteral("period%1").arg(i)))
            out.append(b);
    return out;
}

// Sends both current ends, so callers must have stored the new ones first.
void DateScopeCombo::report() {
    if (args_.onChanged)
        args_.onChanged(start_, end_);
}

void DateScopeCombo::rebuild() {
    // The scroll position must be read before stripArea_ is cleared below; buildStrip() gives it
    // to the new strip.
    const int keep = stripArea_ ? stripArea_->horizontalScrollBar()->value() : 0;
    // Both pointers are cleared before a view is built, so a mode that lacks one of the views
    // leaves its pointer null, which setRange() and stripButtons() test for.
    dates_ = nullptr;
    stripArea_ = nullptr;
    QWidget *next = nullptr;
    if (mode_ == TimeScopeType::scope) {
        dates_ = new TwoDateSelector({.begin = start_, .end = end_, .width = 95, .padding = Insets::all(5),
                                      .onChanged = [this](const std::optional<QDateTime> &b, const std::optional<QDateTime> &e) {
                                          // An end the selector leaves out keeps its former value,
                                          // as in setRange().
                                          if (b)
                                              start_ = *b;
                                          if (e)
                                              end_ = *e;
                                          report();
                                          // The fields are filled after the report, so if the
                                          // parent called setRange() from its callback, its values
                                          // are the ones shown.
                                          if (dates_)
                                              dates_->setRange(start_, end_);
                                      }});
        next = dates_;
    } else if (mode_ == TimeScopeType::section) {
        next = buildStrip(keep);
    }
    // In a mode that is neither scope nor section, next is still null and the content area becomes
    // empty.
    replaceIn(content_, shown_, next);
}

QWidget *DateScopeCombo::buildStrip(int scrolled) {
    auto *strip = new QWidget;
    auto *l = new FlexLayout(FlexAxis::row, strip);
    for (int i = 0; i < strip_.size(); ++i) {
        const TextStyle style = i == index_ ? TST::labelBold()
                                            : TST::tip();
        // The press captures the position, not the period, so it fits only the strip_ it was built
        // from. applyPreset() therefore rebuilds after replacing strip_.
        auto *b = textButton(strip_[i].title, style, [this, i] { selectPeriod(i); }, Qt::AlignCenter,
                             Insets::symmetric(5, 0));
        b->setObjectName(QStringLiteral("period%1").arg(i));
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        l->addWidget(b);
    }
    stripArea_ = new QScrollArea;
    stripArea_->setObjectName(QStringLiteral("dateScopeStrip"));
    stripArea_->setFrameShape(QFrame::NoFrame);
    stripArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stripArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Resizable lets the strip fill the area when there is room, and scroll when its buttons need
    // more width than that.
    stripArea_->setWidgetResizable(true);
    stripArea_->setWidget(strip);
    stripArea_->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    // A new strip keeps where the old one was scrolled to, once it is laid out.
    QPointer<QScrollArea> area = stripArea_;
    // The area is also the timer's context object, so the call is dropped if the area is deleted
    // first.
    QTimer::singleShot(0, stripArea_, [area, scrolled] {
        if (area)
            area->horizontalScrollBar()->setValue(scrolled);
    });
    return stripArea_;
}

void DateScopeCombo::openMenu() {
    auto *card = new DialogCard({}, 5);
    card->setObjectName(QStringLiteral("dateScopeMenu"));
    card->color = ThemeColor::secondaryHeader();
    auto *l = static_cast<FlexLayout *>(card->layout());
    l->setCrossAlignment(CrossAxisAlignment::start);
    const QStringList entries = menuEntries();
    for (const QString &entry : entries) {
        auto *b = textButton(entry, TST::label(), [this, entry] {
            menu_->close();
            // The last entry is not a preset and must be caught before applyPreset(). It only
            // swaps in the date fields: the current ends stay, and nothing is reported until one
            // is changed.
            if (entry == QStringLiteral("时间段")) {
                mode_ = TimeScopeType::scope;
                rebuild();
            } else {
                applyPreset(entry);
            }
        }, Qt::AlignLeft, Insets{15, 0, 10, 0});
        b->setFixedHeight(kMenuEntryHeight);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        l->addWidget(b);
    }
    // The card is exactly as high as its rows: seven entries would give 7 * 40 = 280.
    const int h = int(entries.size()) * kMenuEntryHeight;
    card->setFixedSize(int(kMenuWidth), h);
    // 10 below the bar's lower left corner.
    const QPoint anchor = mapToGlobal(QPoint(0, height() + 10));
    menu_->show(card, this, anchor, {.borderRadius = 5, .height = double(h), .width = kMenuWidth});
}

// Switches to the strip of a preset and selects the period it names. When stripOf() finds none,
// the mode, the ends and the view all stay untouched.
void DateScopeCombo::applyPreset(const QString &preset) {
    const std::optional<Strip> s = stripOf(preset, args_.count);
    if (!s)
        return;
    mode_ = TimeScopeType::section;
    strip_ = s->periods;
    index_ = s->index;
    start_ = *strip_[index_].start;
    end_ = *strip_[index_].end;
    report();
    rebuild();
    // The newest periods stand at the far end.
    QPointer<QScrollArea> area = stripArea_;
    // rebuild() has already queued a shot that restores the old scroll position; this one is
    // queued after it to move on to the far end. The maximum is read inside the shot because the
    // new strip has no final width before it is laid out.
    QTimer::singleShot(0, this, [area] {
        if (area)
            area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
    });
}

// Ignores a position outside the strip and a period that lacks an end. The rebuild moves the bold
// style to the new button and keeps the scroll position, so the strip does not jump under the
// pointer.
void DateScopeCombo::selectPeriod(int i) {
    if (i < 0 || i >= strip_.size() || !strip_[i].start || !strip_[i].end)
        return;
    index_ = i;
    start_ = *strip_[i].start;
    end_ = *strip_[i].end;
    report();
    rebuild();
}

// ---- DateScopePageSelector ----

QStringList DateScopePageSelector::sheetPresets() {
    // Reverses a copy, so the sheet lists the presets in the opposite order to the combo's menu.
    QStringList out = DateScopeMixin::presets();
    std::reverse(out.begin(), out.end());
    return out;
}

// list_ is shared with the caller when one is passed, so periods written into it are seen on both
// sides; otherwise the selector makes its own empty list.
DateScopePageSelector::DateScopePageSelector(DateScopePageSelectorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), start_(args_.begin.value_or(thirtyDaysAgo())),
      end_(args_.end.value_or(TimeUtils::dayEnd(Clock::now()))), mode_(args_.timeType),
      list_(args_.list ? args_.list : std::make_shared<QList<DatePeriod>>()) {
    // Starts on the last period: index 4 for a list of five, and 0 for an empty list.
    index_ = list_->isEmpty() ? 0 : int(list_->size()) - 1;
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const bool left = args_.alignment & Qt::AlignLeft;
    auto *row = new FlexLayout(FlexAxis::row, this);
    menuButton_ = new ExIconButton({.icon = 58928, .text = nullptr, .onPressed = [this] { openSheet(); },
                                    .padding = left ? Insets::all(8) : Insets::all(3), .iconPadding = Insets{},
                                    .iconSize = 20, .color = ThemeColor::text()});
    menuButton_->setObjectName(QStringLiteral("dateScopeMenuButton"));
    content_ = new QWidget;
    new FlexLayout(FlexAxis::row, content_);
    content_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    if (left)
        row->addWidget(menuButton_);
    row->addWidget(content_, 1);
    if (!left)
        row->addWidget(menuButton_);
    rebuild();
}

void DateScopePageSelector::rebuild() {
    // Keeps the horizontal part of the alignment and replaces the vertical part with centring.
    const Qt::Alignment align = (args_.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    const TextStyle style = TST::label();
    QWidget *next = nullptr;
    PageController *pages = args_.pageController;
    if (mode_ == TimeScopeType::section) {
        // The bar needs a controller that is already attached to a page view. Without one, the
        // name of the last preset stands there as plain text.
        if (pages && pages->isAttached()) {
            QStringList titles;
            for (const DatePeriod &p : *list_)
                titles.append(p.title);
            auto *bar = new ScrollPageBar({.controller = pages, .itemCount = int(list_->size()), .itemWidth = 40,
                                           .maxVisible = 3,
                                           .onPageSelected = [this](int page) {
                                               // Only a tap on the strip is the user's pick.
                                               if (!tapping_ || tapReported_)
                                                   return;
                                               // Set before the callback runs, so one press gives
                                               // at most one report even if the bar names several
                                               // pages during it.
                                               tapReported_ = true;
                                               if (args_.onChanged)
                                                   args_.onChanged(*list_, page, mode_);
                                           },
                                           .spacing = 20, .labels = titles});
            // The filter sees the press before the bar does, which lets eventFilter() mark the
            // page change that follows as the user's.
            bar->installEventFilter(this);
            pageBar_ = bar;
            next = bar;
        } else {
            next = new SuperRichText({}, lastPreset_, {.style = style, .textAlign = align});
        }
    } else {
        const QString text = mode_ == TimeScopeType::scope
                                 ? timeToStr(start_, QStringLiteral("yy-MM-dd")) + QStringLiteral(" ~ ") +
                                       timeToStr(end_, QStringLiteral("yy-MM-dd"))
                                 : QStringLiteral("全部时间");
        auto *b = textButton(text, style, [this] { openSheet(); }, align);
        b->setObjectName(QStringLiteral("dateScopeRange"));
        next = b;
    }
    replaceIn(content_, shown_, next);
}

bool DateScopePageSelector::eventFilter(QObject *watched, QEvent *event) {
    // The kind first: a bar being deleted sends events through here too, and the
    // QPointer's cast of it is then to a type it no longer is.
    if (event->type() == QEvent::MouseButtonPress && watched == pageBar_) {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() == Qt::LeftButton) {
            tapping_ = true;
            tapReported_ = false;
            // Only page selections made during this call count as a tap; those from swiping or
            // from jumpToPage() find tapping_ false and are not reported by the bar's callback.
            pageBar_->tapAt(e->position().x());
            tapping_ = false;
            // The press has been dealt with, so the bar must not receive it and act a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::shared_ptr<QList<DatePeriod>> DateScopePageSelector::singleEntryList(std::optional<QDateTime> start,
                                                                           std::optional<QDateTime> end) const {
    // The list has count entries, and at least one: 12 for a count of 12, 1 for a count of 0. Only
    // the first carries the span; the others stay default-made, and callers report page 0 with it.
    auto list = std::make_shared<QList<DatePeriod>>(std::max(1, args_.count));
    (*list)[0] = DatePeriod{QString(), start, end};
    return list;
}

QWidget *DateScopePageSelector::buildSheet() {
    auto *presets = new QWidget;
    auto *grid = new FlexLayout(FlexAxis::column, presets);
    grid->setContentsMargins(20, 10, 10, 10);
    const QStringList names = sheetPresets();
    // Two presets to a line: five names give lines of 2, 2 and 1, where the inner bound stops the
    // last line at its single button.
    for (int i = 0; i < names.size(); i += 2) {
        auto *line = new QWidget;
        auto *ll = new FlexLayout(FlexAxis::row, line);
        for (int k = i; k < std::min(i + 2, int(names.size())); ++k) {
            const QString name = names[k];
            auto *b = textButton(name, TST::body(), [this, name] { pickPreset(name); },
                                 Qt::AlignLeft, Insets::symmetric(8, 0));
            b->setFixedHeight(50);
            // With the text width ignored and equal stretch, two buttons on a line share it evenly
            // whatever their labels.
            b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
            if (k > i)
                ll->addSpacing(10);
            ll->addWidget(b, 1);
        }
        line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        grid->addWidget(line);
    }
    auto *range = new DateRangeSelector(
        {.begin = start_, .end = end_,
         .onChanged = [this](const DateRange &r) {
             // The selector gives plain dates; the end is moved to the close of its day so that
             // the last day counts in full.
             pickRange(TimeUtils::dayStart(r.start.startOfDay()), TimeUtils::dayEnd(r.end.startOfDay()));
         },
         .onClear = [this] {
             start_.reset();
             end_.reset();
             rebuild();
         },
         .separator = textView(QStringLiteral("  至  "), TST::body()),
         .showClear = true});
    range->setObjectName(QStringLiteral("sheetRange"));
    auto *rangeBox = new QWidget;
    auto *rl = new FlexLayout(FlexAxis::row, rangeBox);
    rl->setContentsMargins(20, 0, 10, 0);
    rl->addWidget(range, 1);
    auto *all = textButton(QStringLiteral("全部时间"), TST::body(), [this] { pickAll(); },
                           Qt::AlignLeft, Insets{20, 10, 10, 10});
    for (QWidget *w : {presets, rangeBox, static_cast<QWidget *>(all)})
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *column = new QWidget;
    auto *cl = new FlexLayout(FlexAxis::column, column);
    cl->addWidget(presets);
    cl->addWidget(rangeBox);
    cl->addWidget(all);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return column;
}

void DateScopePageSelector::openSheet() {
    // A second press while the sheet is still open must not stack another one on top.
    if (sheet_ && ModalRoute::of(sheet_) && !ModalRoute::of(sheet_)->isClosed())
        return;
    const double offset = getOffsetHeight(this, 4);
    QWidget *content = buildSheet();
    // Remembered so that closeSheet() can find the route through its content. The result of
    // showListSheet() is dropped because picks arrive through the button callbacks.
    sheet_ = content;
    (void)showListSheet({.backColor = ThemeColor::scaffoldBackground(), .children = QList<QWidget *>{content},
                        .clickRet = false, .offsetHeight = offset});
}

void DateScopePageSelector::closeSheet() {
    if (sheet_)
        ModalRoute::closeOwn(sheet_);
    // Forgetting the sheet at once lets openSheet() build a new one even if the old route has not
    // finished closing.
    sheet_.clear();
}

// Closes the sheet first, so it goes away even when the preset turns out to change nothing.
void DateScopePageSelector::pickPreset(const QString &preset) {
    closeSheet();
    PageController *pages = args_.pageController;
    // The page may be fractional during a scroll: 3.6 rounds to 4 and counts as showing index 4.
    // If the user has paged away, the same preset is applied again and brings them back.
    const bool showsIndex = pages && pages->page() && int(std::lround(*pages->page())) == index_;
    // The same period again, on a page view that still shows it: nothing to do.
    if (mode_ == TimeScopeType::section && preset == lastPreset_ && showsIndex)
        return;
    const std::optional<Strip> s = stripOf(preset, args_.count);
    if (!s)
        return;
    mode_ = TimeScopeType::section;
    lastPreset_ = preset;
    *list_ = s->periods; // the caller's list, filled in place
    index_ = s->index;
    start_ = (*list_)[index_].start;
    end_ = (*list_)[index_].end;
    rebuild();
    QPointer<DateScopePageSelector> self(this);
    // The jump and the report wait for the event loop, after the new view is in place. The jump
    // comes first, so the controller has been given the new page by the time the caller hears of
    // it.
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        if (self->args_.pageController)
            self->args_.pageController->jumpToPage(self->index_);
        if (self->args_.onChanged)
            self->args_.onChanged(*self->list_, self->index_, TimeScopeType::section);
    });
}

void DateScopePageSelector::pickRange(const QDateTime &start, const QDateTime &end) {
    start_ = start;
    end_ = end;
    mode_ = TimeScopeType::scope;
    // A new list is made instead of writing into the old one, so a list shared with the caller
    // keeps its periods.
    list_ = singleEntryList(start, end);
    if (args_.onChanged)
        args_.onChanged(*list_, 0, TimeScopeType::scope);
    rebuild();
    closeSheet();
}

void DateScopePageSelector::pickAll() {
    mode_ = TimeScopeType::all;
    // An entry without ends stands for no limit. start_ and end_ are not touched, so the sheet's
    // range field still offers the last span when it is opened again.
    list_ = singleEntryList(std::nullopt, std::nullopt);
    if (args_.onChanged)
        args_.onChanged(*list_, 0, TimeScopeType::all);
    closeSheet();
    rebuild();
}
