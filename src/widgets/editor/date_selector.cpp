/*
 * Lets the user choose one date, a date range, or a start and an end date side by side. A tap
 * starts a coroutine that awaits the picker dialog; its answer goes to a lambda that stores the
 * days at midnight, redraws the texts and then calls the caller's callback. The setters take the
 * parent's dates and redraw without a callback, so a parent can answer a report with them. The
 * side-by-side pair reports a change in one box together with the other bound as the parent last
 * set it.
 */
#include "widgets/editor/date_selector.h"

#include "widgets/button/ex_button.h"
#include "widgets/list/tap_box.h"
#include "widgets/layout/flex_layout.h"
#include "widgets/layout/flex_list.h"
#include "widgets/text/super_rich_text.h"
#include "util/date_utils.h"
#include "util/theme.h"

#include <QPointer>
#include <cmath>

const QDate DateSelector::kFirstDate(1900, 1, 1);
const QDate DateSelector::kLastDate(2100, 1, 1);
const QDate DateRangeSelector::kFirstDate(2000, 1, 1);

// ---- DateSelector ----

DateSelector::DateSelector(DateSelectorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), date_(args_.date) {
    const TextStyle style = args_.style.value_or(TextStyle{.fontSize = 13.6, .fontWeight = 700, .color = RGB::primary});
    button_ = new ExButton({.text = shownText(), .radius = 6, .textStyle = style, .color = QColor(Qt::transparent),
                            .borderColor = Qt::transparent, .onPressed = [this] { pick(); }, .padding = Insets{},
                            .height = 36, .alignment = Qt::AlignCenter});
    button_->setObjectName(QStringLiteral("dateSelectorButton"));
    auto *l = new FlexLayout(FlexAxis::row, this);
    l->addWidget(button_, 1);
}

QString DateSelector::shownText() const {
    return date_ ? TimeUtils::formatDate(date_) : QStringLiteral("未选择");
}

void DateSelector::setDate(const std::optional<QDateTime> &date) {
    // Two absent dates compare equal as well, so a parent that rebuilds with the same state causes
    // no redraw.
    if (date == date_)
        return;
    date_ = date;
    refresh();
}

void DateSelector::refresh() { button_->caption()->setText(shownText()); }

namespace {
// The parameters are taken by value because the coroutine outlives the call that started it: its
// frame must keep its own copies while the dialog is open.
QCoro::Task<> pickDay(QPointer<DateSelector> self, QDate initial, std::function<void(QDate)> done) {
    auto picker = showDatePicker({.initialDate = initial, .firstDate = DateSelector::kFirstDate,
                                  .lastDate = DateSelector::kLastDate, .helpText = QStringLiteral("请选择")});
    const std::optional<QDate> day = co_await picker;
    // The selector may be deleted while the dialog is open, and done holds its bare this pointer,
    // so done may run only while self is still set. A dismissed dialog gives no day and changes
    // nothing.
    if (self && day)
        done(*day);
}
} // namespace

void DateSelector::pick() {
    const QDate initial = date_ ? date_->date() : Clock::today();
    (void)pickDay(QPointer<DateSelector>(this), initial, [this](QDate day) {
        // The date is stored and drawn before the callback runs, so a callback that reads date()
        // already gets the new day.
        date_ = day.startOfDay();
        refresh();
        if (args_.onChanged)
            args_.onChanged(*date_);
    });
}

// ---- DateRangeSelector ----

DateRangeSelector::DateRangeSelector(DateRangeSelectorArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)), start_(args_.begin), end_(args_.end) {
    auto *buttonContent = new QWidget;
    // The whole content is one tap target that opens the picker; the clear icon inside it handles
    // its own press.
    button_ = new TapBox(buttonContent, {.onPressed = [this] { pick(); }});
    button_->setObjectName(QStringLiteral("dateRangeButton"));
    auto *bl = new FlexLayout(FlexAxis::row, buttonContent);
    bl->setContentsMargins(4, 2, 4, 2);

    content_ = new QWidget;
    content_->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    auto *cl = new FlexLayout(FlexAxis::row, content_);
    bl->addWidget(content_, 1);

    empty_ = new SuperRichText({}, QStringLiteral("请选择日期范围"),
                               {.style = TST::hint()});
    empty_->setContentsMargins(3, 3, 3, 3);
    empty_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Lets a press on the hint fall through to the tap box beneath it.
    empty_->setAttribute(Qt::WA_TransparentForMouseEvents);
    cl->addWidget(empty_, 1);

    TextStyle style = args_.style.value_or(TextStyle{.fontSize = 13, .height = 1.5});
    if (!style.color)
        style.color = ThemeColor::text();
    filled_ = new QWidget;
    auto *fl = new FlexLayout(FlexAxis::row, filled_);
    startView_ = textView(QString(), style);
    startView_->setObjectName(QStringLiteral("rangeStartText"));
    endView_ = textView(QString(), style);
    endView_->setObjectName(QStringLiteral("rangeEndText"));
    // The texts must let presses through to the tap box as well. The clear icon is left out of
    // this, since it has to receive its own clicks.
    for (QWidget *w : {static_cast<QWidget *>(startView_), static_cast<QWidget *>(endView_)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
    fl->addWidget(startView_);
    if (args_.separator) {
        args_.separator->setAttribute(Qt::WA_TransparentForMouseEvents);
        fl->addWidget(args_.separator);
    }
    fl->addWidget(endView_);
    // An empty stretching widget takes the spare width, which keeps the dates together at the
    // start and pushes the clear icon to the far end.
    fl->addWidget(new QWidget, 1);
    if (args_.showClear) {
        clear_ = new ExIconButton({.icon = 59136, .text = nullptr, .onPressed = [this] { clear(); },
                                   .padding = Insets::all(3), .iconPadding = Insets{}, .iconSize = 20,
                                   .color = ThemeColor::hint()});
        clear_->setObjectName(QStringLiteral("rangeClear"));
        fl->addWidget(clear_);
    }
    // The hint and the filled row share one layout; refresh() shows one of them at a time, or
    // hides both when a builder supplies the content.
    cl->addWidget(filled_, 1);

    auto *l = new FlexLayout(FlexAxis::row, this);
    l->addWidget(button_, 1);
    refresh();
}

// Worked out on each call because it moves with today. It counts 365 days, not a calendar year:
// from 10 January 2024 it gives 9 January 2025, as 29 February lies between.
QDate DateRangeSelector::lastDate() { return Clock::today().addDays(365); }

QString DateRangeSelector::startText() const { return TimeUtils::formatDate(start_); }

QString DateRangeSelector::endText() const { return TimeUtils::formatDate(end_); }

// The picker's remembered range is left alone here: after the parent sets an empty range, the
// picker still opens with the last full one.
void DateRangeSelector::setRange(const std::optional<QDateTime> &begin, const std::optional<QDateTime> &end) {
    start_ = begin;
    end_ = end;
    refresh();
}

void DateRangeSelector::refresh() {
    if (args_.builder) {
        // The old view is hidden at once because deleteLater() removes it only when control is
        // back in the event loop; until then it would show beside the new one.
        if (custom_) {
            custom_->hide();
            custom_->deleteLater();
        }
        custom_ = args_.builder(startText(), endText());
        empty_->hide();
        filled_->hide();
        // A builder may return null, which leaves the content empty until the next refresh.
        if (custom_) {
            custom_->setAttribute(Qt::WA_TransparentForMouseEvents);
            static_cast<FlexLayout *>(content_->layout())->addWidget(custom_, 1);
            custom_->show(); // added after the selector was shown: it would stay hidden
        }
        return;
    }
    // The start alone decides which view is shown: a range with just an end shows the hint, one
    // with just a start shows that date and an empty end text.
    empty_->setVisible(!start_);
    filled_->setVisible(start_.has_value());
    startView_->setText(startText());
    endView_->setText(endText());
}

namespace {
// Works like pickDay above: copies kept in the coroutine's frame, and done called only if the
// selector still exists and a range was chosen.
QCoro::Task<> pickRange(QPointer<DateRangeSelector> self, std::optional<DateRange> initial,
                        std::function<void(DateRange)> done) {
    auto picker = showDateRangePicker({.firstDate = DateRangeSelector::kFirstDate,
                                       .lastDate = DateRangeSelector::lastDate(), .initialDateRange = initial});
    const std::optional<DateRange> range = co_await picker;
    if (self && range)
        done(*range);
}
} // namespace

void DateRangeSelector::pick() {
    // Only a whole range is worth opening with; otherwise the last one stays.
    if (start_ && end_)
        initial_ = DateRange{start_->date(), end_->date()};
    (void)pickRange(QPointer<DateRangeSelector>(this), initial_, [this](DateRange range) {
        start_ = range.start.startOfDay();
        // The end is the midnight that begins the last day: after picking 1 to 3 May, end() is 3
        // May 00:00. Code that filters by time has to extend it to cover that day.
        end_ = range.end.startOfDay();
        refresh();
        if (args_.onChanged)
            args_.onChanged(range);
    });
}

void DateRangeSelector::clear() {
    // Without this reset the next tap would open the picker with the range just cleared, since
    // pick() keeps the old one when no full range is set. Clearing is reported through onClear,
    // not onChanged.
    initial_.reset();
    start_.reset();
    end_.reset();
    refresh();
    if (args_.onClear)
        args_.onClear();
}

// ---- TwoDateSelector ----

TwoDateSelector::TwoDateSelector(TwoDateSelectorArgs args, QWidget *parent) : QWidget(parent), args_(std::move(args)) {
    const TextStyle style = TST::labelBold();
    // The other bound is read from args_ at the time of the pick, and a pick does not write its
    // own bound there. The parent therefore has to hand the reported range back through
    // setRange(), or a later pick in the other box reports the old bound.
    begin_ = new DateSelector({.date = args_.begin, .onChanged = [this](const QDateTime &d) {
                                   if (args_.onChanged)
                                       args_.onChanged(d.date().startOfDay(), args_.end);
                               },
                               .style = style});
    begin_->setObjectName(QStringLiteral("beginDate"));
    // The box itself holds midnight of the picked day; the report moves it to the day's last
    // second, so a pick of 9 May covers all of 9 May.
    end_ = new DateSelector({.date = args_.end, .onChanged = [this](const QDateTime &d) {
                                 if (args_.onChanged)
                                     args_.onChanged(args_.begin, TimeUtils::dayEnd(d));
                             },
                             .style = style});
    end_->setObjectName(QStringLiteral("endDate"));
    auto box = [this](QWidget *child) {
        return new FlexList({child}, {.width = args_.width, .height = 30, .color = ThemeColor::scaffoldBackground(),
                                      .borderRadius = Radii::all(8), .flexes = {1}});
    };
    auto *tilde = new SuperRichText({}, QStringLiteral("~ "),
                                    {.style = TextStyle{.color = ThemeColor::text()}, .textAlign = Qt::AlignCenter});
    auto *row = new FlexLayout(FlexAxis::row, this);
    row->setContentsMargins(args_.padding.margins());
    row->addWidget(box(begin_));
    row->addWidget(tilde);
    row->addWidget(box(end_));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void TwoDateSelector::setRange(const std::optional<QDateTime> &begin, const std::optional<QDateTime> &end) {
    // Kept in args_ as well as in the boxes, because the callbacks set in the constructor take the
    // opposite bound from there.
    args_.begin = begin;
    args_.end = end;
    begin_->setDate(begin);
    end_->setDate(end);
}
