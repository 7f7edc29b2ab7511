#pragma once

#include "widgets/paint/box_decoration.h"
#include "util/date_scope.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ExIconButton;
class OverlayEntrySheet;
class PageController;
class QScrollArea;
class ScrollPageBar;
class TwoDateSelector;

struct DateScopeComboArgs {
    Insets padding = Insets::symmetric(10, 0);
    std::optional<QDateTime> begin; // none: 30 days ago
    std::optional<QDateTime> end;   // none: now
    Qt::Alignment alignment = Qt::AlignRight | Qt::AlignVCenter; // the menu button only with this one
    int count = 12;
    double height = 40;
    double width = 275;
    TimeScopeType timeType = TimeScopeType::scope;
    std::function<void(const QDateTime &start, const QDateTime &end)> onChanged;
};

// The date filter of desktop report forms: two date boxes, or a strip of the
// periods of a preset to step through, chosen from the menu button's list.
// It reports each range the user chooses, nothing on its own.
class DateScopeCombo : public QWidget, public DateScopeMixin {
    Q_OBJECT
public:
    explicit DateScopeCombo(DateScopeComboArgs args, QWidget *parent = nullptr);

    // The parent's rebuild: a range that differs from the current one is taken
    // over without a report.
    void setRange(const std::optional<QDateTime> &begin, const std::optional<QDateTime> &end);

    QDateTime start() const { return start_; }
    QDateTime end() const { return end_; }
    TimeScopeType mode() const { return mode_; }
    const QList<DatePeriod> &strip() const { return strip_; }
    int selectedIndex() const { return index_; }

    ExIconButton *menuButton() const { return menuButton_; }
    OverlayEntrySheet *menu() const { return menu_; }
    // The date boxes (scope mode) and the strip's scroll area (section mode).
    TwoDateSelector *dateBoxes() const { return dates_; }
    QScrollArea *stripArea() const { return stripArea_; }
    // The strip's title buttons, oldest first.
    QList<ExIconButton *> stripButtons() const;

    // The menu's entries: the presets, then "时间段".
    static QStringList menuEntries();
    // The periods' menu under the bar, as its button opens it (a caption beside it may too).
    void openMenu();

private:
    void applyPreset(const QString &preset);
    void selectPeriod(int i);
    void report();
    void rebuild();
    QWidget *buildStrip(int scrolled);

    DateScopeComboArgs args_;
    QDateTime start_, end_;
    TimeScopeType mode_;
    QList<DatePeriod> strip_;
    int index_ = 0;
    // A child: the menu goes with the combo, so no entry can reach a combo that is gone.
    OverlayEntrySheet *menu_;
    ExIconButton *menuButton_ = nullptr;
    QWidget *content_;
    QPointer<QWidget> shown_;
    TwoDateSelector *dates_ = nullptr;
    QScrollArea *stripArea_ = nullptr;
};

struct DateScopePageSelectorArgs {
    PageController *pageController = nullptr; // the report's page view, one page a period
    std::optional<QDateTime> begin;            // none: 30 days ago
    std::optional<QDateTime> end;              // none: now
    std::function<void(const QList<DatePeriod> &, int index, TimeScopeType)> onChanged;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter; // side of the menu button
    int count = 12;
    TimeScopeType timeType = TimeScopeType::all;
    std::shared_ptr<QList<DatePeriod>> list; // shared with the caller; none: a new empty one
};

// The date filter of phone-layout report pages: a bar whose period strip
// follows the report's page view, and a sheet of presets, a range and "全部时间".
class DateScopePageSelector : public QWidget, public DateScopeMixin {
    Q_OBJECT
public:
    explicit DateScopePageSelector(DateScopePageSelectorArgs args, QWidget *parent = nullptr);

    std::optional<QDateTime> start() const { return start_; }
    std::optional<QDateTime> end() const { return end_; }
    TimeScopeType mode() const { return mode_; }
    std::shared_ptr<QList<DatePeriod>> list() const { return list_; }
    int selectedIndex() const { return index_; }

    ExIconButton *menuButton() const { return menuButton_; }
    // The bar's content: the page strip, the preset text or the range button.
    QWidget *content() const { return shown_; }
    // The open sheet's card, none while closed.
    QWidget *sheet() const { return sheet_; }

    // The presets in the sheet's order.
    static QStringList sheetPresets();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void openSheet();
    void closeSheet();
    void pickPreset(const QString &preset);
    void pickRange(const QDateTime &start, const QDateTime &end);
    void pickAll();
    void rebuild();
    QWidget *buildSheet();
    // A new list of `count` entries, the first holding the range.
    std::shared_ptr<QList<DatePeriod>> singleEntryList(std::optional<QDateTime> start, std::optional<QDateTime> end) const;

    DateScopePageSelectorArgs args_;
    std::optional<QDateTime> start_, end_;
    TimeScopeType mode_;
    QString lastPreset_;
    std::shared_ptr<QList<DatePeriod>> list_;
    int index_ = 0;
    ExIconButton *menuButton_ = nullptr;
    QWidget *content_;
    QPointer<QWidget> shown_;
    QPointer<ScrollPageBar> pageBar_;
    QPointer<QWidget> sheet_;
    bool tapping_ = false;
    bool tapReported_ = false;
};
