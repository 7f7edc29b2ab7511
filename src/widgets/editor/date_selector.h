#pragma once

#include "widgets/paint/box_decoration.h"
#include "widgets/editor/date_picker.h"
#include "util/text_style.h"

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

class ExButton;
class ExIconButton;
class SuperRichText;

struct DateSelectorArgs {
    std::optional<QDateTime> date;
    std::function<void(const QDateTime &)> onChanged; // the picked day at 00:00
    std::optional<TextStyle> style;                   // none: bold 13.6 in the primary colour
};

// One date as a button ("未选择" without one); a tap opens the date picker
// between 1900 and 2100. It shows what was picked until the parent gives
// another date.
class DateSelector : public QWidget {
    Q_OBJECT
public:
    static const QDate kFirstDate; // 1 January 1900
    static const QDate kLastDate;  // 1 January 2100

    explicit DateSelector(DateSelectorArgs args, QWidget *parent = nullptr);

    // The parent's date (its rebuild): taken when it differs from the shown one.
    void setDate(const std::optional<QDateTime> &date);
    std::optional<QDateTime> date() const { return date_; }
    ExButton *button() const { return button_; }
    QString shownText() const;

private:
    void pick();
    void refresh();

    DateSelectorArgs args_;
    std::optional<QDateTime> date_;
    ExButton *button_;
};

struct DateRangeSelectorArgs {
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    std::function<void(const DateRange &)> onChanged;
    std::function<void()> onClear;
    // Replaces the standard content; given the two dates as "yyyy-MM-dd" ("" when absent).
    std::function<QWidget *(const QString &start, const QString &end)> builder;
    std::optional<TextStyle> style; // none: size 13, line height 1.5
    QWidget *separator = nullptr;   // between the dates ("  至  ")
    bool showClear = true;
};

// A date range as "start separator end"; a tap opens the range picker from
// 2000 to a year ahead, with the last full range as its start; the clear icon
// empties it and forgets that range.
class DateRangeSelector : public QWidget {
    Q_OBJECT
public:
    static const QDate kFirstDate; // 1 January 2000

    explicit DateRangeSelector(DateRangeSelectorArgs args, QWidget *parent = nullptr);

    // The parent's rebuild: the shown range becomes the parent's.
    void setRange(const std::optional<QDateTime> &begin, const std::optional<QDateTime> &end);
    std::optional<QDateTime> begin() const { return start_; }
    std::optional<QDateTime> end() const { return end_; }
    // The range the picker opens with (none: no initial range).
    std::optional<DateRange> initialRange() const { return initial_; }
    // The last day the picker offers: a year from today.
    static QDate lastDate();

    QWidget *button() const { return button_; }
    ExIconButton *clearButton() const { return clear_; }
    // The start and end texts of the standard content (empty when absent).
    QString startText() const;
    QString endText() const;

private:
    void pick();
    void clear();
    void refresh();

    DateRangeSelectorArgs args_;
    std::optional<QDateTime> start_, end_;
    std::optional<DateRange> initial_;
    QWidget *button_;
    QWidget *content_;
    QWidget *custom_ = nullptr;
    SuperRichText *empty_;
    QWidget *filled_;
    SuperRichText *startView_;
    SuperRichText *endView_;
    ExIconButton *clear_ = nullptr;
};

struct TwoDateSelectorArgs {
    std::optional<QDateTime> begin;
    std::optional<QDateTime> end;
    double width = 95; // of each date box
    Insets padding = Insets::all(5);
    // A new start comes at 00:00:00 with the end unchanged; a new end at
    // 23:59:59 with the start unchanged.
    std::function<void(const std::optional<QDateTime> &, const std::optional<QDateTime> &)> onChanged;
};

// A start and an end date side by side.
class TwoDateSelector : public QWidget {
    Q_OBJECT
public:
    explicit TwoDateSelector(TwoDateSelectorArgs args, QWidget *parent = nullptr);

    // The parent's rebuild with another range.
    void setRange(const std::optional<QDateTime> &begin, const std::optional<QDateTime> &end);
    DateSelector *beginSelector() const { return begin_; }
    DateSelector *endSelector() const { return end_; }

private:
    TwoDateSelectorArgs args_;
    DateSelector *begin_;
    DateSelector *end_;
};
