/*
 * Shows one month as rows of seven slots in a pop-up grid and converts between dates and slot
 * positions, so that keys and header buttons can move through time. open() picks the start month
 * and hands its rows and callbacks to the pop-up; onLoaded() then stores the state manager that
 * the movement code works on. currentYear_ and currentMonth_ must match the rows in the grid,
 * because the slot arithmetic starts from the first of that month; showMonth() changes both
 * together. The header keeps no link to those fields and reads its month back from the rows.
 */
#include "widgets/grid/mosra_grid/ui/mosra_grid_date_picker.h"
#include "clock/clock.h"

#include "widgets/dialog/modal_route.h"
#include "widgets/grid/mosra_grid/helper/mosra_date_time_helper.h"
#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_grid_event_manager.h"
#include "widgets/grid/mosra_grid/manager/event/mosra_key_manager_event.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_scroll_controller.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <algorithm>

namespace {

// The month header: year and month buttons around the month shown. It
// follows the calendar grid and scrolls with its columns.
class DateCellHeader : public QWidget {
public:
    // onShift receives a number of months. updateState() comes last because it writes to month_,
    // which has to exist by then.
    DateCellHeader(MosraGridStateManager &sm, QString dateFormat, QString headerDateFormat,
                   std::function<void(int)> onShift)
        : sm_(sm), dateFormat_(std::move(dateFormat)), headerDateFormat_(std::move(headerDateFormat)) {
        const MosraGridStyleConfig &st = sm.style();
        // The buttons and the label sit in a child of their own, so that place() can slide them
        // sideways while the header itself stays where its parent put it.
        content_ = new QWidget(this);
        auto *row = new QHBoxLayout(content_);
        row->setContentsMargins(6, 0, 6, 0);
        row->setSpacing(0);
        const auto button = [&](char16_t glyph, double degrees, int offset) {
            auto *b = new MosraGlyphButton({.glyph = glyph, .color = st.iconColor, .size = st.iconSize,
                                            .degrees = degrees, .onPressed = [onShift, offset] { onShift(offset); }});
            // The offset is part of the object name, so the year-back button is "dateShift-12" and
            // the month-on button "dateShift1".
            b->setObjectName(QStringLiteral("dateShift%1").arg(offset));
            return b;
        };
        row->addStretch();
        row->addWidget(button(MosraGlyph::chevronLeft, 0, -12));
        row->addWidget(button(MosraGlyph::chevronRight, 0, 12));
        row->addSpacing(10);
        month_ = new QLabel(content_);
        month_->setObjectName(QStringLiteral("dateHeaderMonth"));
        month_->setAlignment(Qt::AlignCenter);
        month_->setFont(mosraTextFont(font(), st.columnTextStyle));
        QPalette pal = month_->palette();
        pal.setColor(QPalette::WindowText, st.columnTextStyle.color);
        month_->setPalette(pal);
        row->addWidget(month_);
        row->addSpacing(10);
        // up and down: the right and the left chevron turned a quarter to the left
        row->addWidget(button(MosraGlyph::chevronRight, -90, -1));
        row->addWidget(button(MosraGlyph::chevronLeft, -90, 1));
        row->addStretch();
        connect(&sm, &MosraChangeNotifier::streamNotified, this, [this] { updateState(); });
        // The grid may have no scroll controller; place() then works with an offset of 0.
        if (MosraGridScrollController *scroll = sm.scroll())
            connect(scroll->horizontal, &LinkedScrollControllerGroup::offsetChanged, this, [this] { place(); });
        updateState();
    }

    QSize sizeHint() const override { return {content_->sizeHint().width(), int(sm_.rowHeight() + 1)}; }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    // Moves the content left by the grid's horizontal offset, so it stays above its columns. An
    // offset of 10.7 gives x = -10, since the cast drops the fraction.
    void place() {
        const double offset = sm_.scroll() ? sm_.scroll()->horizontalOffset() : 0;
        content_->setGeometry(QRect(int(-offset), 0, width(), height()));
    }

    // Finds the month from the Sunday slot of the second row. That slot is inside the month
    // whichever weekday the month starts on: it holds the 2nd if the 1st is a Saturday, and the
    // 8th if the 1st is a Sunday. While the rows are being exchanged there may be no second row,
    // and the month shown before is kept.
    void updateState() {
        if (sm_.disposed())
            return;
        MosraCell *cell = sm_.currentCell();
        int year = shownYear_, month = shownMonth_;
        if (sm_.refRows().length() > 1)
            if (const MosraCell *sunday = sm_.refRows()[1]->cell(QStringLiteral("7")))
                if (const auto d = QDate::fromString(MosraValue::text(sunday->value()), dateFormat_); d.isValid()) {
                    year = d.year();
                    month = d.month();
                }
        // The empty-text test lets the first call through, when all the remembered values still
        // equal their defaults.
        if (cell == shownCell_ && year == shownYear_ && month == shownMonth_ && !month_->text().isEmpty())
            return;
        // The cell pointer is kept for comparison and never dereferenced here, as its row may have
        // been removed since.
        shownCell_ = cell;
        shownYear_ = year;
        shownMonth_ = month;
        // Year 0 means that no date has been read yet, and the label stays empty.
        month_->setText(shownYear_ > 0 ? QDate(shownYear_, shownMonth_, 1).toString(headerDateFormat_) : QString());
    }

    MosraGridStateManager &sm_;
    QString dateFormat_;
    QString headerDateFormat_;
    QWidget *content_ = nullptr;
    QLabel *month_ = nullptr;
    MosraCell *shownCell_ = nullptr;
    int shownYear_ = 0;
    int shownMonth_ = 0;
};

} // namespace

// The fields are QDate::dayOfWeek() numbers, Monday 1 to Sunday 7, with Sunday moved to the front.
// A column's index is therefore dayOfWeek() % 7, which dateOfSlot() and setCurrentDay() rely on.
const QStringList &MosraGridDatePicker::weekdayFields() {
    static const QStringList fields{"7", "1", "2", "3", "4", "5", "6"};
    return fields;
}

// Walks the days once and lays them out under their weekdays. If the 1st is a Wednesday, the
// fields "7", "1" and "2" get blanks and the 1st lands under "3". Every weekday occurs among the
// fields, so each row takes at least one day and the loop ends.
QList<MosraRowPtr> MosraGridDatePicker::buildRows(int year, int month, const QString &dateFormat) {
    static const MosraRowFieldsPtr fields = MosraRowFields::of(weekdayFields());
    const QDate first(year, month, 1);
    const QList<QDateTime> days =
        MosraDateTimeHelper::getDaysInBetween(first.startOfDay(), QDate(year, month, first.daysInMonth()).startOfDay());
    QList<MosraRowPtr> rows;
    qsizetype next = 0;
    while (next < days.size()) {
        QVariantList values;
        for (const QString &field : weekdayFields()) {
            // The size test comes first because the days can run out in the middle of a week; the
            // rest of that row is filled with blanks, so each row has seven values.
            if (next < days.size() && QString::number(days[next].date().dayOfWeek()) == field)
                values.append(days[next++].date().toString(dateFormat));
            else
                values.append(QString());
        }
        rows.append(MosraRow::create(fields, values));
    }
    return rows;
}

MosraGridDatePicker::MosraGridDatePicker(MosraGridDatePickerArgs args) : args_(std::move(args)) {}

// The connection may never have been made, or may already be cut by onSelected(); disconnecting it
// again does no harm.
MosraGridDatePicker::~MosraGridDatePicker() { QObject::disconnect(keyboardStream_); }

ModalRoute *MosraGridDatePicker::route() const { return route_; }

MosraGridDatePicker *MosraGridDatePicker::open(MosraGridDatePickerArgs args) {
    auto *picker = new MosraGridDatePicker(std::move(args));
    const QDate start = picker->args_.initialDate.value_or(Clock::today());
    // Year and month are set before the pop-up opens, because onLoaded() compares the initial date
    // with them.
    picker->currentYear_ = start.year();
    picker->currentMonth_ = start.month();
    QList<MosraColumnPtr> columns = picker->buildColumns();
    double width = 1;
    for (const MosraColumnPtr &c : columns)
        width += c->width;
    // Six weeks are the most a month can need: 31 days starting on a Saturday take 6 + 31 = 37
    // slots, more than five rows hold. With the default extent of 31 the height is 62 + 186 + 4 =
    // 252.
    const double extent = picker->args_.rowExtent;
    // The callbacks hold a guarded pointer, since the pop-up's grid may still call them after the
    // picker has been deleted.
    QPointer<MosraGridDatePicker> self(picker);
    picker->route_ = MosraGridPopup::open({
        .context = picker->args_.context,
        .columns = columns,
        .rows = buildRows(start.year(), start.month(), picker->args_.dateFormat),
        .mode = MosraGridMode::select,
        .onLoaded = [self](const MosraGridOnLoadedEvent &e) { if (self) self->onLoaded(e); },
        .onSelected = [self](const MosraGridOnSelectedEvent &e) { if (self) self->onSelected(e); },
        .createHeader = [self](MosraGridStateManager &sm) -> QWidget * {
            if (!self)
                return nullptr;
            return new DateCellHeader(sm, self->args_.dateFormat, self->args_.headerDateFormat,
                                      [self](int offset) { if (self) self->updateRows(offset); });
        },
        .configuration = mosraPickerConfiguration(picker->args_.configuration),
        .width = width,
        // the month header, the weekday titles and six weeks
        .height = 2 * extent + 6 * extent + 2 + 2,
        .onClosed = picker->args_.onClosed,
        .enterSelects = true,
        .onKeyPressed = [self](const MosraKeyManagerEvent &e) { return !self || self->onKeyPressed(e); },
    });
    // From here the dialog's page owns the picker and deletes it along with itself, so callers
    // must not delete it or keep the pointer beyond the dialog.
    picker->setParent(picker->route_->page());
    return picker;
}

QList<MosraColumnPtr> MosraGridDatePicker::buildColumns() {
    const MosraGridLocaleText &t = args_.configuration.localeText;
    // Titles and weekdayFields() are paired by index, so both lists have to keep the same
    // Sunday-first order.
    const QStringList titles{t.sunday, t.monday, t.tuesday, t.wednesday, t.thursday, t.friday, t.saturday};
    QList<MosraColumnPtr> columns;
    QPointer<MosraGridDatePicker> self(this);
    for (int i = 0; i < 7; ++i)
        columns.append(mosraPickerColumn(titles[i], weekdayFields()[i], 45,
                                         [self](QPainter &p, const QRectF &box, const MosraColumnRendererContext &c) {
                                             if (self)
                                                 self->paintCell(p, box, c);
                                         }));
    return columns;
}

// Until this has run there is no state manager, and updateRows(), moveByMonth() and
// keyboardListener() return without doing anything.
void MosraGridDatePicker::onLoaded(const MosraGridOnLoadedEvent &event) {
    datePickerStateManager_ = event.stateManager;
    MosraGridStateManager &sm = *datePickerStateManager_;
    sm.setSelectingMode(MosraGridSelectingMode::none, false);
    if (MosraGridEventManager *events = sm.eventManager()) {
        QPointer<MosraGridDatePicker> self(this);
        keyboardStream_ = events->listener([self](const MosraGridEventPtr &e) {
            if (self)
                self->keyboardListener(e);
        });
    }
    // Without an initial date no cell is made current here; currentSlotDate() then counts from the
    // first of the month.
    if (args_.initialDate && args_.initialDate->year() == currentYear_ && args_.initialDate->month() == currentMonth_)
        setCurrentDay(*args_.initialDate, true);
}

// Stops listening before the caller is told, so later grid events no longer move the calendar
// while the choice is being handled.
void MosraGridDatePicker::onSelected(const MosraGridOnSelectedEvent &event) {
    QObject::disconnect(keyboardStream_);
    if (args_.onSelected)
        args_.onSelected(event);
}

// Steps inside the grid are left to the grid; this acts when it reports that the current cell
// cannot go further. Left from the first column thus goes on to the day before, one row up in the
// last column, and Up from the first row goes to the last row of the month before.
void MosraGridDatePicker::keyboardListener(const MosraGridEventPtr &event) {
    const auto *cannot = dynamic_cast<const MosraGridCannotMoveCurrentCellEvent *>(event.get());
    if (!cannot || !datePickerStateManager_)
        return;
    switch (cannot->direction) {
    case MosraMoveDirection::left: moveByDay(-1); break;
    case MosraMoveDirection::right: moveByDay(1); break;
    case MosraMoveDirection::up: updateRows(-1); break;
    case MosraMoveDirection::down: updateRows(1); break;
    }
}

// Page Up and Page Down return false on press and on release, other keys true. The move is skipped
// on release, or one keystroke would go two months.
bool MosraGridDatePicker::onKeyPressed(const MosraKeyManagerEvent &event) {
    if (!event.isPageUp() && !event.isPageDown())
        return true;
    if (!event.isKeyUpEvent())
        moveByMonth(event.isPageUp() ? -1 : 1);
    return false;
}

// Needs a loaded state manager. The rows and the current cell's position are replaced, so callers
// read the old position first, and set the new cell and notify afterwards.
void MosraGridDatePicker::showMonth(int year, int month) {
    MosraGridStateManager &sm = *datePickerStateManager_;
    currentYear_ = year;
    currentMonth_ = month;
    sm.removeAllRows();
    sm.insertRows(0, buildRows(year, month, args_.dateFormat), false);
}

void MosraGridDatePicker::updateRows(int offset) {
    if (!datePickerStateManager_)
        return;
    MosraGridStateManager &sm = *datePickerStateManager_;
    // Counts months from January of year 0, so that year ends need no special case. January 2024
    // with offset -1 gives 24287, which is year 2023 and month 24287 - 24276 + 1 = 12.
    const int total = currentYear_ * 12 + (currentMonth_ - 1) + offset;
    // Integer division rounds towards zero, so negative totals are shifted to round down: -1 gives
    // year -1 and month 12, not year 0 and month 0.
    const int year = total >= 0 ? total / 12 : (total - 11) / 12;
    const int month = total - year * 12 + 1;
    // Taken as a copy, because showMonth() removes the rows this position refers to.
    const std::optional<MosraGridCellPosition> old = sm.currentCellPosition();
    const int oldRow = old ? old->rowIdx : 0;
    const int oldColumn = old ? old->columnIdx.value_or(0) : 0;
    showMonth(year, month);
    const int rowCount = int(sm.refRows().length());
    // The new month may have fewer weeks: row 5 of a six-week month becomes row 4 in one of five
    // weeks.
    int row = std::min(oldRow, rowCount - 1), column = oldColumn;
    if (offset <= -12)
        column = 6;
    else if (offset >= 12)
        column = 0;
    else
        row = offset < 0 ? rowCount - 1 : 0;
    if (const MosraColumnPtr c = sm.columnAtPosition(column))
        sm.setCurrentCell(sm.refRows()[row]->cell(c->field), row, false);
    // Listeners are told once the rows and the current cell both belong to the new month.
    sm.notifyListeners();
}

// The reverse of setCurrentDay(). If the 1st is a Wednesday, lead is 3: row 1, column 0 is 7 - 3 =
// 4 days after the 1st, the 5th, while row 0, column 0 is three days before it.
QDate MosraGridDatePicker::dateOfSlot(int columnIdx, int rowIdx) const {
    const QDate first = firstOfMonth();
    const int lead = first.dayOfWeek() % 7;
    return first.addDays(rowIdx * 7 + columnIdx - lead);
}

QDate MosraGridDatePicker::currentSlotDate() const {
    const auto &pos = datePickerStateManager_->currentCellPosition();
    if (!pos || !pos->columnIdx)
        return firstOfMonth();
    return dateOfSlot(*pos->columnIdx, pos->rowIdx);
}

// Expects a day of the month shown, as the row is counted from that month's first day. With a lead
// of 3 the 5th goes to row (4 + 3) / 7 = 1. If that row is not there, the current cell stays as it
// is.
void MosraGridDatePicker::setCurrentDay(const QDate &day, bool notify) {
    MosraGridStateManager &sm = *datePickerStateManager_;
    const int lead = firstOfMonth().dayOfWeek() % 7;
    const int row = (day.day() - 1 + lead) / 7;
    const int column = day.dayOfWeek() % 7;
    if (row >= sm.refRows().length())
        return;
    if (const MosraColumnPtr c = sm.columnAtPosition(column))
        sm.setCurrentCell(sm.refRows()[row]->cell(c->field), row, notify);
}

// By day through the month; the month before or after only past its first
// or last day. A blank slot steps into the month, or out of it.
void MosraGridDatePicker::moveByDay(int step) {
    const QDate first = firstOfMonth();
    const QDate last(currentYear_, currentMonth_, first.daysInMonth());
    const QDate slot = currentSlotDate();
    QDate target;
    // A blank slot can be several days outside the month, so a plain step could end on another
    // blank. With a lead of 3, one day on from the first slot would still be in the month before;
    // the 1st is taken instead.
    if (slot < first)
        target = step > 0 ? first : first.addDays(-1);
    else if (slot > last)
        target = step < 0 ? last : last.addDays(1);
    else
        target = slot.addDays(step);
    // Has to come before setCurrentDay(), which counts its row from the month being shown.
    if (target.year() != currentYear_ || target.month() != currentMonth_)
        showMonth(target.year(), target.month());
    setCurrentDay(target, false);
    datePickerStateManager_->notifyListeners();
}

// A month on or back, on the same day where the month has it (else its last).
void MosraGridDatePicker::moveByMonth(int step) {
    if (!datePickerStateManager_)
        return;
    const QDate first = firstOfMonth();
    // A blank slot counts as the nearest day of the month, the first or the last.
    const QDate slot = std::clamp(currentSlotDate(), first, QDate(currentYear_, currentMonth_, first.daysInMonth()));
    // Adding months to the 1st never has to shorten the day; that is left to the min() below. From
    // 31 January, Page Down gives 28 or 29 February, and the next one the same day in March, as
    // the 31st is not remembered.
    const QDate month = first.addMonths(step);
    showMonth(month.year(), month.month());
    setCurrentDay(QDate(month.year(), month.month(), std::min(slot.day(), month.daysInMonth())), false);
    datePickerStateManager_->notifyListeners();
}

// Turns a cell's text back into its day number, "2024-03-05" into "5" with the default format.
// Blank or unreadable text gives an empty string, which paintCell() takes as a slot without a day.
QString MosraGridDatePicker::dateFormatter(const QVariant &value) const {
    const QString text = MosraValue::text(value);
    if (text.isEmpty())
        return {};
    const QDate d = QDate::fromString(text, args_.dateFormat);
    return d.isValid() ? QString::number(d.day()) : QString();
}

// The day's number in a circle; colours of the calling grid's style.
void MosraGridDatePicker::paintCell(QPainter &p, const QRectF &box, const MosraColumnRendererContext &c) const {
    const MosraGridStyleConfig &st = args_.configuration.style;
    const QString text = dateFormatter(c.cell ? c.cell->value() : QVariant());
    const bool day = !text.isEmpty();
    const bool current = c.stateManager && c.stateManager->isCurrentCell(c.cell);
    const QRectF circle = mosraEntryCircle(box);
    QColor fill = st.gridBackgroundColor, ink = day ? st.cellTextStyle.color : st.cellColorInReadOnlyState;
    // A blank slot can be current too. It gets the read-only colour as its fill, so the keyboard
    // position stays visible without a number.
    if (current) {
        fill = day ? st.activatedBorderColor : st.cellColorInReadOnlyState;
        ink = st.gridBackgroundColor;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    if (!day)
        return;
    p.setPen(ink);
    p.drawText(box, Qt::AlignCenter, text);
}
