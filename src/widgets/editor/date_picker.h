#pragma once

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QScrollArea;
class SuperRichText;

// Two whole days, the end never before the start.
struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange &) const = default;
};

// The days of one month, Monday first, under a row of weekday names. Days
// outside the bounds are greyed and take no click.
class MonthDayGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCell = 40;
    static constexpr int kHeader = 30;

    explicit MonthDayGrid(QWidget *parent = nullptr);

    void setMonth(QDate anyDay);
    QDate month() const { return month_; } // its first day
    void setBounds(QDate first, QDate last);
    bool isEnabled(QDate day) const;
    // One chosen day, or the two ends of a range (an end may be missing).
    void setChosen(std::optional<QDate> start, std::optional<QDate> end);
    // The day the keys have moved to, ringed.
    void setFocusDay(std::optional<QDate> day);

    QRect dayRect(QDate day) const; // empty for a day of another month
    std::optional<QDate> dayAt(QPoint pos) const;

    std::function<void(QDate)> onDayClicked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    int leadingBlanks() const; // cells before the 1st
    QDate month_;
    QDate first_, last_;
    std::optional<QDate> start_, end_, focus_;
};

// The years between the bounds, three to a row, for jumping far.
class YearGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    explicit YearGrid(QWidget *parent = nullptr);
    void setYears(int first, int last, int current);
    QRect yearRect(int year) const;

    std::function<void(int)> onYearClicked;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    int first_ = 2000, last_ = 2000, current_ = 2000;
};

// A month with its title and the month-to-month buttons; the title opens the
// years. In single mode a click chooses the day; in range mode the first click
// starts a range and the next one on or after it ends it. Arrow keys move a
// day or a week, Page Up/Down a month; Space chooses the day under the keys.
class CalendarView : public QWidget {
    Q_OBJECT
public:
    enum class Mode { single, range };
    CalendarView(Mode mode, QDate first, QDate last, QWidget *parent = nullptr);

    void setSelected(std::optional<QDate> day);                     // single mode
    void setRange(std::optional<QDate> start, std::optional<QDate> end); // range mode
    std::optional<QDate> selected() const { return start_; }
    std::optional<QDate> rangeStart() const { return start_; }
    std::optional<QDate> rangeEnd() const { return end_; }
    void showMonth(QDate anyDay);
    QDate shownMonth() const;
    bool showsYears() const;

    MonthDayGrid *grid() const { return grid_; }
    YearGrid *years() const { return years_; }
    ExIconButton *titleButton() const { return title_; }
    ExIconButton *prevButton() const { return prev_; }
    ExIconButton *nextButton() const { return next_; }

    std::function<void()> onChanged; // the chosen day or range changed

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void choose(QDate day);
    void moveFocus(QDate to);
    void toggleYears();
    void refresh();

    Mode mode_;
    QDate first_, last_;
    std::optional<QDate> start_, end_;
    QDate focus_;
    MonthDayGrid *grid_;
    YearGrid *years_;
    QScrollArea *yearScroll_;
    ExIconButton *title_;
    SuperRichText *titleText_;
    ExIconButton *prev_;
    ExIconButton *next_;
};

struct DatePickerArgs {
    QDate initialDate;
    QDate firstDate;
    QDate lastDate;
    QString helpText = QStringLiteral("请选择");
};

// The single-date picker: the chosen day after "确定" (or Enter), none after
// "取消", Esc or a tap beside it.
QCoro::Task<std::optional<QDate>> showDatePicker(DatePickerArgs args);

struct DateRangePickerArgs {
    QDate firstDate;
    QDate lastDate;
    std::optional<DateRange> initialDateRange;
};

// The range picker under a title bar in the primary colour: the range after
// "保存" (a start alone is a one-day range), none after the close button, Esc or
// a tap beside it. At most 400 wide and 80 % of the window high.
QCoro::Task<std::optional<DateRange>> showDateRangePicker(DateRangePickerArgs args);
