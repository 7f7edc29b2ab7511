/*
 * Lets the user pick a day or a range of days in a modal card. CalendarView owns the choice and
 * the keyboard day, MonthDayGrid and YearGrid draw and report clicks through callbacks, and
 * refresh passes the state from the view to the day grid. Clicks and keys meet in choose, which
 * calls onChanged so that the dialog can renew its text. The two coroutines at the end build the
 * card, open it and wait until it is closed with a value or without one. An invalid first or last
 * date means that side has no limit.
 */
#include "widgets/editor/date_picker.h"
#include "clock/clock.h"

#include "widgets/button/ex_button.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/env.h"
#include "util/theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

namespace {
// Monday comes first, in step with leadingBlanks; changing the order here alone would put the days
// under the wrong names.
const QString kWeekdays[] = {QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"), QStringLiteral("四"),
                             QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("日")};

QFont sizedFont(QFont f, double px, int weight = 400) {
    return fontFor(TextStyle{.fontSize = px, .fontWeight = weight}, std::move(f));
}

// Brings a day into the limits, both inclusive: with 10 to 20 March, 5 March becomes the 10th and
// 25 March the 20th. An invalid limit is skipped.
QDate clampDay(QDate d, QDate first, QDate last) {
    if (first.isValid() && d < first)
        return first;
    if (last.isValid() && d > last)
        return last;
    return d;
}

QDate firstOfMonth(QDate d) { return QDate(d.year(), d.month(), 1); }

QString longDate(QDate d) { return QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day()); }

// The colour of the bars of the pickers: deep primary in the dark look.
QColor barColor() { return ENV::isDark ? RGB::deepPrimary : RGB::primary; }
} // namespace

// ---- MonthDayGrid ----

MonthDayGrid::MonthDayGrid(QWidget *parent) : QWidget(parent), month_(firstOfMonth(Clock::today())) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// month_ is kept as the first day of its month; leadingBlanks and the month comparisons in
// CalendarView depend on that.
void MonthDayGrid::setMonth(QDate anyDay) {
    month_ = firstOfMonth(anyDay);
    update();
}

void MonthDayGrid::setBounds(QDate first, QDate last) {
    first_ = first;
    last_ = last;
    update();
}

// Both limits count as enabled, and an invalid limit leaves its side open.
bool MonthDayGrid::isEnabled(QDate day) const {
    return day.isValid() && (!first_.isValid() || day >= first_) && (!last_.isValid() || day <= last_);
}

void MonthDayGrid::setChosen(std::optional<QDate> start, std::optional<QDate> end) {
    start_ = start;
    end_ = end;
    update();
}

void MonthDayGrid::setFocusDay(std::optional<QDate> day) {
    focus_ = day;
    update();
}

// Qt numbers Monday 1 and Sunday 7, so a month that starts on a Thursday has 4 − 1 = 3 empty cells
// before day 1.
int MonthDayGrid::leadingBlanks() const { return month_.dayOfWeek() - 1; }

// Has room for six weeks whatever the month: 31 days starting on a Sunday need 6 + 31 = 37 cells,
// more than five rows hold. The height thus stays the same from month to month.
QSize MonthDayGrid::sizeHint() const { return QSize(7 * kCell, kHeader + 6 * kCell); }

QRect MonthDayGrid::dayRect(QDate day) const {
    if (!day.isValid() || day.year() != month_.year() || day.month() != month_.month())
        return QRect();
    // With 3 blanks, day 12 has index 3 + 12 − 1 = 14, which is row 2, column 0. Days of another
    // month get an empty rectangle above.
    const int idx = leadingBlanks() + day.day() - 1;
    const int x0 = (width() - 7 * kCell) / 2;
    return QRect(x0 + idx % 7 * kCell, kHeader + idx / 7 * kCell, kCell, kCell);
}

// The reverse of dayRect, and it has to use the same x0 and cell size, or clicks would miss the
// painted days.
std::optional<QDate> MonthDayGrid::dayAt(QPoint pos) const {
    const int x0 = (width() - 7 * kCell) / 2;
    // Checked before dividing, because integer division rounds towards zero: a point slightly left
    // of the grid would otherwise count as column 0.
    if (pos.y() < kHeader || pos.x() < x0 || pos.x() >= x0 + 7 * kCell)
        return std::nullopt;
    // Row 2, column 0 gives index 14 and, with 3 blanks, day 14 − 3 + 1 = 12. Blank cells come out
    // below 1 or above the length of the month and yield no day.
    const int idx = (pos.y() - kHeader) / kCell * 7 + (pos.x() - x0) / kCell;
    const int day = idx - leadingBlanks() + 1;
    if (day < 1 || day > month_.daysInMonth())
        return std::nullopt;
    return QDate(month_.year(), month_.month(), day);
}

void MonthDayGrid::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int x0 = (width() - 7 * kCell) / 2;
    p.setFont(sizedFont(font(), 12));
    p.setPen(ThemeColor::hint());
    for (int c = 0; c < 7; ++c)
        p.drawText(QRect(x0 + c * kCell, 0, kCell, kHeader), Qt::AlignCenter, kWeekdays[c]);

    const QDate today = Clock::today();
    // A range of a single day gets no band, just the dot, as both of its ends are the same cell.
    const bool range = start_ && end_ && *end_ > *start_;
    const QFont dayFont = sizedFont(font(), 13);
    for (int d = 1; d <= month_.daysInMonth(); ++d) {
        const QDate day(month_.year(), month_.month(), d);
        const QRectF cell = dayRect(day);
        const bool isStart = start_ && day == *start_;
        const bool isEnd = end_ && day == *end_;
        // The band is painted before the dot of the same cell, so the end dots lie on top of it.
        // At each end it starts or stops at the middle of the cell and so disappears under the
        // dot.
        if (range && day >= *start_ && day <= *end_) {
            // The band between the ends, half a cell wide at each end.
            QRectF band = cell.adjusted(0, 4, 0, -4);
            if (isStart)
                band.setLeft(cell.center().x());
            if (isEnd)
                band.setRight(cell.center().x());
            p.fillRect(band, ThemeColor::selectedRow());
        }
        const QRectF dot = cell.adjusted(3, 3, -3, -3);
        const bool chosen = isStart || isEnd;
        if (chosen) {
            p.setPen(Qt::NoPen);
            p.setBrush(RGB::primary);
            p.drawEllipse(dot);
        } else if (day == today) {
            p.setPen(QPen(RGB::primary, 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(dot);
        }
        // The dotted ring marks the day the keyboard stands on; on a chosen day it is left out,
        // since the filled dot already covers that place.
        if (focus_ && day == *focus_ && !chosen) {
            p.setPen(QPen(ThemeColor::hint(), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
        QColor ink = chosen ? ThemeColor::highlight() : ThemeColor::text();
        // This overrides the ink of a chosen day too. QColor::lighter darkens for factors below
        // 100, so the hint colour gets darker in the dark look and lighter in the other.
        if (!isEnabled(day))
            ink = ThemeColor::hint().lighter(ENV::isDark ? 80 : 130);
        p.setFont(dayFont);
        p.setPen(ink);
        p.drawText(cell, Qt::AlignCenter, QString::number(d));
    }
}

void MonthDayGrid::mousePressEvent(QMouseEvent *e) {
    // Accepted for every button and for blank cells as well, so that a press on the grid does not
    // travel on to the parent widgets.
    e->accept();
    if (e->button() != Qt::LeftButton)
        return;
    const std::optional<QDate> day = dayAt(e->position().toPoint());
    if (day && isEnabled(*day) && onDayClicked)
        onDayClicked(*day);
}

// ---- YearGrid ----

YearGrid::YearGrid(QWidget *parent) : QWidget(parent) {}

// A last year before the first is raised to it, so the grid has at least one year. The height
// depends on the number of years, hence updateGeometry.
void YearGrid::setYears(int first, int last, int current) {
    first_ = first;
    last_ = std::max(first, last);
    current_ = current;
    updateGeometry();
    update();
}

// Three years to a row, rounded up: 100 years need 99 / 3 + 1 = 34 rows, 201 years need 67.
QSize YearGrid::sizeHint() const { return QSize(7 * MonthDayGrid::kCell, ((last_ - first_) / 3 + 1) * kRowHeight); }

QRect YearGrid::yearRect(int year) const {
    if (year < first_ || year > last_)
        return QRect();
    // With 1925 as the first year, 2025 has index 100 and stands in row 33, column 1.
    const int idx = year - first_;
    const int w = width() / 3;
    return QRect(idx % 3 * w, idx / 3 * kRowHeight, w, kRowHeight);
}

void YearGrid::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(sizedFont(font(), 14));
    for (int y = first_; y <= last_; ++y) {
        const QRect r = yearRect(y);
        // The grid can be far taller than the part scrolled into view, so years outside the area
        // to repaint are skipped.
        if (!r.intersects(e->rect()))
            continue;
        const QRectF pill = QRectF(r).adjusted(8, 6, -8, -6);
        if (y == current_) {
            p.setPen(Qt::NoPen);
            p.setBrush(RGB::primary);
            p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        }
        p.setPen(y == current_ ? ThemeColor::highlight() : ThemeColor::text());
        p.drawText(r, Qt::AlignCenter, QString::number(y));
    }
}

void YearGrid::mousePressEvent(QMouseEvent *e) {
    e->accept();
    const QPoint at = e->position().toPoint();
    // Tests against yearRect, the same rectangles the painting uses, so the two cannot drift
    // apart.
    for (int y = first_; y <= last_; ++y)
        if (yearRect(y).contains(at)) {
            if (onYearClicked)
                onYearClicked(y);
            return;
        }
}

// ---- CalendarView ----

CalendarView::CalendarView(Mode mode, QDate first, QDate last, QWidget *parent)
    : QWidget(parent), mode_(mode), first_(first), last_(last) {
    // The arrow keys arrive in this widget, not in the grids, so it has to be able to take the
    // focus.
    setFocusPolicy(Qt::StrongFocus);
    focus_ = clampDay(Clock::today(), first_, last_);

    titleText_ = textView(QString(), TST::contentBold());
    title_ = new ExIconButton({.icon = 59266, .text = titleText_, .onPressed = [this] { toggleYears(); },
                               .padding = Insets{6, 4, 2, 4}, .iconSize = 20, .color = ThemeColor::text(),
                               .alignment = Qt::AlignLeft | Qt::AlignVCenter});
    title_->setObjectName(QStringLiteral("calendarTitle"));
    title_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    prev_ = new ExIconButton({.icon = 59312, .text = nullptr, .onPressed = [this] { showMonth(shownMonth().addMonths(-1)); },
                              .iconSize = 24, .color = ThemeColor::text()});
    prev_->setObjectName(QStringLiteral("calendarPrev"));
    next_ = new ExIconButton({.icon = 59313, .text = nullptr, .onPressed = [this] { showMonth(shownMonth().addMonths(1)); },
                              .iconSize = 24, .color = ThemeColor::text()});
    next_->setObjectName(QStringLiteral("calendarNext"));
    auto *nav = new QWidget;
    auto *nl = new FlexLayout(FlexAxis::row, nav);
    nl->addWidget(title_);
    nl->addSpacing(0);
    auto *gap = new QWidget;
    nl->addWidget(gap, 1);
    nl->addWidget(prev_);
    nl->addWidget(next_);
    nav->setFixedHeight(44);

    grid_ = new MonthDayGrid;
    grid_->setBounds(first_, last_);
    grid_->onDayClicked = [this](QDate d) {
        // The keyboard day follows the mouse, so the arrow keys carry on from the day just
        // clicked.
        focus_ = d;
        choose(d);
    };
    years_ = new YearGrid;
    years_->onYearClicked = [this](int y) {
        // The month is kept when the year changes, and showMonth brings it into the limits: with a
        // last date in March 2025, going from August 2024 to 2025 shows March 2025.
        const QDate m = shownMonth();
        toggleYears();
        showMonth(QDate(y, m.month(), 1));
    };
    yearScroll_ = new QScrollArea;
    yearScroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area does not size the year grid itself; toggleYears does so each time it opens
    // the years.
    yearScroll_->setWidgetResizable(false);
    yearScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    yearScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    yearScroll_->setWidget(years_);
    yearScroll_->viewport()->setAutoFillBackground(false);
    years_->setAutoFillBackground(false); // set by the scroll area; the dialog's colour shows through
    // As high as the day grid, so switching between days and years keeps the height; the extra 16
    // pixels of width are for the scroll bar.
    yearScroll_->setFixedSize(grid_->sizeHint() + QSize(16, 0));
    yearScroll_->hide();

    auto *l = new FlexLayout(FlexAxis::column, this);
    l->setContentsMargins(12, 0, 12, 8);
    l->setCrossAlignment(CrossAxisAlignment::center);
    nav->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    l->addWidget(nav);
    l->addWidget(grid_);
    l->addWidget(yearScroll_);
    grid_->setFixedSize(grid_->sizeHint());
    // Has to come last, because it runs refresh, which uses the title, both arrows and the grid.
    showMonth(focus_);
}

// The month is stored in the grid alone, so view and grid cannot disagree about it.
QDate CalendarView::shownMonth() const { return grid_->month(); }

// isHidden looks at this widget's own flag, so the answer also holds while the dialog around it is
// not on screen yet.
bool CalendarView::showsYears() const { return yearScroll_->isVisible() || !yearScroll_->isHidden(); }

// The choice is stored as given; just the keyboard day and the shown month are brought into the
// limits. Without a day both stay where they were.
void CalendarView::setSelected(std::optional<QDate> day) {
    start_ = day;
    end_.reset();
    if (day) {
        focus_ = clampDay(*day, first_, last_);
        showMonth(focus_);
    }
    refresh();
}

void CalendarView::setRange(std::optional<QDate> start, std::optional<QDate> end) {
    start_ = start;
    // An end without a start, or before it, is dropped, so wherever end_ is set it is not before
    // start_.
    end_ = start && end && *end >= *start ? end : std::nullopt;
    if (start) {
        focus_ = clampDay(*start, first_, last_);
        showMonth(focus_);
    }
    refresh();
}

// Compares whole months, so a first date of 10 March still lets March be shown while February
// turns into March.
void CalendarView::showMonth(QDate anyDay) {
    QDate m = firstOfMonth(anyDay);
    if (first_.isValid() && m < firstOfMonth(first_))
        m = firstOfMonth(first_);
    if (last_.isValid() && m > firstOfMonth(last_))
        m = firstOfMonth(last_);
    grid_->setMonth(m);
    refresh();
}

// Brings the title, the arrows and the day grid in line with the state. Whoever changes start_,
// end_ or focus_ has to call it afterwards, directly or through showMonth.
void CalendarView::refresh() {
    const QDate m = shownMonth();
    titleText_->setText(QStringLiteral("%1年%2月").arg(m.year()).arg(m.month()));
    prev_->setEnabled(!first_.isValid() || m > firstOfMonth(first_));
    next_->setEnabled(!last_.isValid() || m < firstOfMonth(last_));
    // In single mode the one day is passed as both ends, which makes the grid draw a dot without a
    // band.
    grid_->setChosen(start_, mode_ == Mode::single ? start_ : end_);
    grid_->setFocusDay(mode_ == Mode::range && hasFocus() ? std::optional<QDate>(focus_) : std::nullopt);
    title_->updateGeometry();
}

void CalendarView::choose(QDate day) {
    if (!grid_->isEnabled(day))
        return;
    // In range mode 5 then 9 gives 5 to 9; a third press on 12 starts over at 12 with no end. A
    // press before the start moves the start, and a second press on the start itself makes a range
    // of one day.
    if (mode_ == Mode::single || !start_ || end_ || day < *start_) {
        start_ = day;
        end_.reset();
    } else {
        end_ = day;
    }
    refresh();
    // Called after the state is complete, because the listeners read the selection back from this
    // view.
    if (onChanged)
        onChanged();
}

// In single mode moving already selects the day; in range mode just the ring moves, and Space sets
// an end, so passing over days leaves the range alone.
void CalendarView::moveFocus(QDate to) {
    focus_ = clampDay(to, first_, last_);
    if (firstOfMonth(focus_) != shownMonth())
        showMonth(focus_);
    if (mode_ == Mode::single)
        choose(focus_);
    else
        refresh();
}

void CalendarView::toggleYears() {
    const bool toYears = yearScroll_->isHidden();
    yearScroll_->setVisible(toYears);
    grid_->setVisible(!toYears);
    if (toYears) {
        const int current = shownMonth().year();
        // A missing limit is replaced by 100 years on either side of the shown one, so without
        // limits 201 years are offered.
        years_->setYears(first_.isValid() ? first_.year() : current - 100, last_.isValid() ? last_.year() : current + 100,
                         current);
        // The size must be set before yearRect is asked, as the column width derives from it, and
        // before scrolling, as the scroll range depends on the height.
        years_->resize(yearScroll_->width() - yearScroll_->verticalScrollBar()->sizeHint().width(),
                       years_->sizeHint().height());
        // The shown year in the middle.
        const QRect r = years_->yearRect(current);
        yearScroll_->verticalScrollBar()->setValue(std::max(0, r.center().y() - yearScroll_->height() / 2));
    }
}

void CalendarView::keyPressEvent(QKeyEvent *e) {
    switch (e->key()) {
    case Qt::Key_Left: moveFocus(focus_.addDays(-1)); break;
    case Qt::Key_Right: moveFocus(focus_.addDays(1)); break;
    case Qt::Key_Up: moveFocus(focus_.addDays(-7)); break;
    case Qt::Key_Down: moveFocus(focus_.addDays(7)); break;
    // addMonths keeps to the length of the target month: one month back from 31 March is the last
    // day of February.
    case Qt::Key_PageUp: moveFocus(focus_.addMonths(-1)); break;
    case Qt::Key_PageDown: moveFocus(focus_.addMonths(1)); break;
    case Qt::Key_Space: choose(focus_); break;
    // Ignored keys travel up to the parent, which is how Enter reaches PickerPage while the
    // calendar has the focus.
    default: e->ignore(); return;
    }
    e->accept();
}

// ---- the dialogs ----

namespace {
TextStyle onBar(double size, int weight = 400) {
    return {.fontSize = size, .fontWeight = weight, .color = ThemeColor::highlight()};
}

// A dialog card that answers Enter with its confirm action.
class PickerPage : public DialogCard {
public:
    PickerPage() : DialogCard({}, 10) {}
    std::function<void()> onEnter;

protected:
    void keyPressEvent(QKeyEvent *e) override {
        // Without an onEnter the key takes the normal way of the dialog card.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && onEnter) {
            e->accept();
            onEnter();
            return;
        }
        DialogCard::keyPressEvent(e);
    }
};

ExButton *barButton(const QString &text, TextStyle style, std::function<void()> press) {
    auto *b = new ExButton({.text = text, .textStyle = std::move(style), .onPressed = std::move(press),
                            .padding = Insets{12, 6, 12, 6}});
    b->setObjectName(text);
    b->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    return b;
}
} // namespace

QCoro::Task<std::optional<QDate>> showDatePicker(DatePickerArgs args) {
    auto *page = new PickerPage;
    page->setObjectName(QStringLiteral("datePicker"));
    auto *calendar = new CalendarView(CalendarView::Mode::single, args.firstDate, args.lastDate);
    // An invalid initial date stands for today, and either is brought into the limits, so the
    // dialog opens with a selectable day.
    calendar->setSelected(clampDay(args.initialDate.isValid() ? args.initialDate : Clock::today(), args.firstDate,
                                   args.lastDate));

    auto *help = textView(args.helpText, onBar(12));
    auto *chosen = textView(longDate(*calendar->selected()), onBar(22, 700));
    chosen->setObjectName(QStringLiteral("datePickerChosen"));
    auto *head = new FlexList({help, sizedBox(1, 8), chosen},
                              {.axis = FlexAxis::column, .mainSize = MainAxisSize::min,
                               .crossAlignment = CrossAxisAlignment::start, .padding = Insets{20, 14, 20, 14},
                               .color = barColor(), .borderRadius = Radii{10, 10, 0, 0}});
    calendar->onChanged = [calendar, chosen] {
        if (calendar->selected())
            chosen->setText(longDate(*calendar->selected()));
    };
    // The selection can be read without a test: one is set above, and in single mode choose
    // replaces it but never clears it.
    auto confirm = [page, calendar] { ModalRoute::closeOwn(page, *calendar->selected()); };
    page->onEnter = confirm;
    const TextStyle action{.fontSize = 14.2, .fontWeight = 700, .color = RGB::primary};
    auto *cancel = barButton(QStringLiteral("取消"), action, [page] { ModalRoute::closeOwn(page); });
    auto *ok = barButton(QStringLiteral("确定"), action, confirm);
    auto *foot = new FlexList({cancel, ok}, {.axis = FlexAxis::row, .mainAlignment = MainAxisAlignment::end,
                                             .padding = Insets{8, 0, 8, 8}});

    // The cast is unchecked and relies on DialogCard using a FlexLayout; with another kind of
    // layout the calls below would be undefined.
    auto *l = static_cast<FlexLayout *>(page->layout());
    head->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    l->addWidget(head);
    l->addWidget(calendar);
    l->addWidget(foot);
    ModalRoute *route = ModalRoute::open(page, {.barrierDismissible = true});
    // The calendar gets the keyboard at once, so the arrow keys change the day without a click
    // first.
    calendar->setFocus(Qt::OtherFocusReason);
    auto result = route->result();
    const std::any r = co_await result;
    // The type asked for must be the one that confirm hands to closeOwn, since a std::any gives
    // its value back only as the type stored.
    co_return anyAs<QDate>(r);
}

QCoro::Task<std::optional<DateRange>> showDateRangePicker(DateRangePickerArgs args) {
    auto *page = new PickerPage;
    page->setObjectName(QStringLiteral("dateRangePicker"));
    auto *calendar = new CalendarView(CalendarView::Mode::range, args.firstDate, args.lastDate);
    // Without an initial range nothing is chosen, and the calendar opens on today's month, or the
    // nearest one within the limits.
    if (args.initialDateRange)
        calendar->setRange(args.initialDateRange->start, args.initialDateRange->end);

    auto save = [page, calendar] {
        // Nothing happens until a start is chosen: both the save button and Enter run this, and
        // the dialog stays open.
        if (!calendar->rangeStart())
            return;
        const QDate start = *calendar->rangeStart();
        // A start without an end is returned as a range of one day, with both ends equal.
        ModalRoute::closeOwn(page, DateRange{start, calendar->rangeEnd().value_or(start)});
    };
    auto *close = new ExIconButton({.icon = 59322, .text = nullptr, .onPressed = [page] { ModalRoute::closeOwn(page); },
                                    .padding = Insets::all(6), .iconSize = 22, .color = ThemeColor::highlight()});
    close->setObjectName(QStringLiteral("rangeClose"));
    auto *title = textView(QStringLiteral("选择日期范围"), onBar(16, 700));
    auto *saveButton = barButton(QStringLiteral("保存"), onBar(14.2, 700), save);
    // The flexes go by position: the third entry, an empty widget, takes all the spare width and
    // pushes the save button to the right edge.
    auto *bar = new FlexList({close, title, new QWidget, saveButton},
                             {.axis = FlexAxis::row, .padding = Insets{6, 0, 6, 0}, .height = 56, .color = barColor(),
                              .borderRadius = Radii{10, 10, 0, 0}, .flexes = {0, 0, 1, 0}});
    bar->setObjectName(QStringLiteral("rangeBar"));

    auto *span = textView(QString(), TST::title());
    span->setObjectName(QStringLiteral("rangeSpan"));
    auto showSpan = [calendar, span] {
        const auto s = calendar->rangeStart();
        const auto e = calendar->rangeEnd();
        span->setText((s ? longDate(*s) : QStringLiteral("开始日期")) + QStringLiteral(" – ") +
                      (e ? longDate(*e) : QStringLiteral("结束日期")));
    };
    // Called once by hand, because setRange ran before onChanged was connected and its dates would
    // not show otherwise.
    showSpan();
    calendar->onChanged = showSpan;
    auto *spanRow = new FlexList({span}, {.axis = FlexAxis::row, .padding = Insets{20, 12, 20, 8}});
    page->onEnter = save;

    auto *l = static_cast<FlexLayout *>(page->layout());
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    l->addWidget(bar);
    l->addWidget(spanRow);
    l->addWidget(calendar);

    ModalRouteArgs ra{.barrierDismissible = true};
    ra.placement = [](const QRect &area, QWidget *p) {
        const QSize hint = p->sizeHint();
        // The width lies between 340 and 400 unless the area is narrower: a hint of 300 gives 340,
        // one of 500 gives 400, and an area of 320 gives 320. The height stops at 80 percent of
        // the area, so 600 allows 480.
        const int w = std::min({400, std::max(hint.width(), 340), area.width()});
        const int h = std::min(hint.height(), int(area.height() * 0.8));
        return QRect(area.x() + (area.width() - w) / 2, area.y() + (area.height() - h) / 2, w, h);
    };
    ModalRoute *route = ModalRoute::open(page, std::move(ra));
    calendar->setFocus(Qt::OtherFocusReason);
    auto result = route->result();
    const std::any r = co_await result;
    // DateRange is the type that save stores, and the two have to stay the same.
    co_return anyAs<DateRange>(r);
}
