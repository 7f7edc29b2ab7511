/*
 * Lets a time cell be edited by picking an hour and a minute from two lists. Opening the pop-up
 * parses the cell's value into two-digit texts that serve as marks: once loaded, each list looks
 * for its own mark and makes that row current. A selection comes back as one cell per list, is
 * joined with a colon and goes to choose() of the base class. The callbacks run later than the
 * call that opens the pop-up, so they reach the cell widget through a guarded pointer.
 */
#include "widgets/grid/mosra_grid/ui/mosra_time_cell.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_dual_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_glyphs.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid_popup.h"

#include <QPainter>
#include <QPointer>

MosraTimeCell::MosraTimeCell(MosraGrid *grid, MosraGridStateManager &sm, MosraCell *cell, MosraColumnPtr column,
                             MosraRowPtr row)
    : MosraPopupCell(grid, sm, cell, std::move(column), std::move(row), MosraGlyph::clock) {}

std::optional<std::pair<QString, QString>> MosraTimeCell::hourAndMinute(const QVariant &value) {
    const QString text = MosraValue::text(value);
    if (text.isEmpty())
        return std::pair{QStringLiteral("00"), QStringLiteral("00")};
    // split at the colon, not by position: one-digit hours are stored too
    const QStringList parts = text.split(QLatin1Char(':'));
    // The hour may have one or two characters but the minute must have two: "7:05" goes on, while
    // "7:5" and "07:05:00" give none.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].size() != 2)
        return std::nullopt;
    bool hourOk = false, minuteOk = false;
    const int hour = parts[0].toInt(&hourOk), minute = parts[1].toInt(&minuteOk);
    // A failed toInt() answers 0, which would pass as an hour or a minute, so the ok flags are
    // tested besides the ranges.
    if (!hourOk || !minuteOk || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    // Padding to two digits makes the texts equal to the list entries, which timeList() compares
    // as strings.
    return std::pair{QStringLiteral("%1").arg(hour, 2, 10, QChar('0')), QStringLiteral("%1").arg(minute, 2, 10, QChar('0'))};
}

namespace {

// Hours or minutes as two-digit entries, each in a circle.
MosraDualGridProps timeList(const QString &field, const QString &title, int count, const MosraGridStyleConfig &look,
                            const MosraGridConfiguration &configuration, std::optional<QString> mark) {
    const MosraColumnPtr column = mosraPickerColumn(
        title, field, 134,
        [look](QPainter &p, const QRectF &box, const MosraColumnRendererContext &c) {
            // The current entry is a filled circle while its list has the focus and only an
            // outlined one while it has not, so the two lists show which of them takes the keys.
            const bool current = c.stateManager && c.stateManager->isCurrentCell(c.cell);
            const bool focused = current && c.stateManager->hasFocus();
            const QRectF circle = mosraEntryCircle(box);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(current && !focused ? QPen(look.activatedBorderColor, 1) : QPen(Qt::NoPen));
            p.setBrush(focused ? look.activatedBorderColor : look.gridBackgroundColor);
            p.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
            p.setPen(focused ? look.gridBackgroundColor : look.cellTextStyle.color);
            p.drawText(box, Qt::AlignCenter, c.cell ? MosraValue::text(c.cell->value()) : QString());
        });
    const MosraRowFieldsPtr fields = MosraRowFields::of({field});
    QList<MosraRowPtr> rows;
    for (int i = 0; i < count; ++i)
        rows.append(MosraRow::create(fields, {QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}));
    return {.columns = {column},
            .rows = rows,
            .onLoaded =
                [field, rows, mark](const MosraGridOnLoadedEvent &e) {
                    MosraGridStateManager &list = *e.stateManager;
                    list.setSelectingMode(MosraGridSelectingMode::none);
                    // Without a mark this handler makes no entry current; that happens when the
                    // cell holds something that is no time.
                    if (!mark)
                        return;
                    for (int i = 0; i < rows.size(); ++i)
                        if (MosraCell *entry = rows[i]->cell(field); MosraValue::text(entry->value()) == *mark) {
                            list.setCurrentCell(entry, i);
                            list.moveScrollByRow(MosraMoveDirection::up, i + 1);
                            return;
                        }
                },
            .configuration = configuration};
}

} // namespace

void MosraTimeCell::showPopup() {
    const MosraGridConfiguration &parent = sm_.configuration();
    const MosraGridStyleConfig &st = parent.style;
    const MosraGridConfiguration lists = mosraPickerConfiguration(parent);
    // A value of "7:05" marks 07 and 05, and an empty cell marks 00 in both lists.
    const auto marked = hourAndMinute(cell_->value());
    QPointer<MosraTimeCell> self(this);
    MosraDualGridPopup::open({
        .context = this,
        .propsA = timeList(QStringLiteral("hour"), parent.localeText.hour, 24, st, lists,
                           marked ? std::optional(marked->first) : std::nullopt),
        .propsB = timeList(QStringLiteral("minute"), parent.localeText.minute, 60, st, lists,
                           marked ? std::optional(marked->second) : std::nullopt),
        .onSelected =
            [self](const MosraDualOnSelectedEvent &e) {
                if (!self)
                    return;
                const MosraCell *hour = e.gridA ? e.gridA->cell : nullptr;
                const MosraCell *minute = e.gridB ? e.gridB->cell : nullptr;
                // Both halves are needed; with one missing, nothing is stored.
                if (!hour || !minute) {
                    self->choose(std::nullopt);
                    return;
                }
                // Picking 07 and 05 gives "07:05", which hourAndMinute() reads back as the same
                // pair.
                self->choose(MosraValue::text(hour->value()) + QLatin1Char(':') + MosraValue::text(minute->value()));
            },
        .onClosed = [self] { if (self) self->popupClosed(); },
    });
}
