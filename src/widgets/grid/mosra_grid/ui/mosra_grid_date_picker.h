#pragma once

#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_configuration.h"
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class ModalRoute;
class MosraGridStateManager;
class QPainter;
class QRectF;
class QWidget;
struct MosraKeyManagerEvent;

struct MosraGridDatePickerArgs {
    QWidget *context = nullptr;
    std::optional<QDate> initialDate{};
    QString dateFormat = QStringLiteral("yyyy-MM-dd");
    QString headerDateFormat = QStringLiteral("yyyy-MM");
    std::function<void(const MosraGridOnSelectedEvent &)> onSelected{};
    double rowExtent = 31; // one calendar row
    MosraGridConfiguration configuration{}; // the calling grid's
    std::function<void()> onClosed{};
};

// A month calendar as a grid of seven weekday columns (Sunday first) under
// a month header, in a modal dialog. The chosen cell holds the day in
// `dateFormat`, or the empty text of a blank slot. Opening it shows it; it
// lives until its dialog closes.
//
// Keys: Left and Right move by day (into the month before or after at its
// first and last day), Up and Down by week (into the month before or after
// from the first and last row), Page Up and Page Down by month keeping the
// day, Enter chooses, Esc closes.
class MosraGridDatePicker : public QObject {
    Q_OBJECT
public:
    static MosraGridDatePicker *open(MosraGridDatePickerArgs args);
    ~MosraGridDatePicker() override;

    ModalRoute *route() const;
    MosraGridStateManager *stateManager() const { return datePickerStateManager_; }
    int currentYear() const { return currentYear_; }
    int currentMonth() const { return currentMonth_; }

    // Shows the month `offset` months on (±1, ±12) and places the current
    // cell as the header's buttons do: a year back on the last column, a
    // year on on the first, a month back on the last row, a month on on the
    // first, each in the old row or column where it has one.
    void updateRows(int offset);

    // The weekday columns' fields, Sunday first.
    static const QStringList &weekdayFields();
    // The rows of one month: a week a row, blank slots before the first and
    // after the last day.
    static QList<MosraRowPtr> buildRows(int year, int month, const QString &dateFormat);

private:
    explicit MosraGridDatePicker(MosraGridDatePickerArgs args);

    QList<MosraColumnPtr> buildColumns();
    void onLoaded(const MosraGridOnLoadedEvent &event);
    void onSelected(const MosraGridOnSelectedEvent &event);
    void keyboardListener(const MosraGridEventPtr &event);
    bool onKeyPressed(const MosraKeyManagerEvent &event);
    void showMonth(int year, int month);
    QDate firstOfMonth() const { return QDate(currentYear_, currentMonth_, 1); }
    // The day a slot stands for; blank slots stand for days of the months around.
    QDate dateOfSlot(int columnIdx, int rowIdx) const;
    QDate currentSlotDate() const;
    void setCurrentDay(const QDate &day, bool notify);
    void moveByDay(int step);
    void moveByMonth(int step);
    void paintCell(QPainter &p, const QRectF &box, const MosraColumnRendererContext &context) const;
    QString dateFormatter(const QVariant &value) const;

    MosraGridDatePickerArgs args_;
    QPointer<ModalRoute> route_;
    MosraGridStateManager *datePickerStateManager_ = nullptr;
    QMetaObject::Connection keyboardStream_;
    int currentYear_ = 0;
    int currentMonth_ = 0;
};
