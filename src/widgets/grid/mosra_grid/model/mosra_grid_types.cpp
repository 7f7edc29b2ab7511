/*
 * Turns grid modes and events into readable text. The enum texts come from tables read by the
 * enum's number, and the event texts are put together from the event's own fields, with a missing
 * value written as null.
 */
#include "widgets/grid/mosra_grid/model/mosra_grid_types.h"

#include "widgets/grid/mosra_grid/helper/mosra_value.h"

QString mosraEnumText(MosraGridMode mode) {
    // In the order of the enum: popup is 3 and gives "MosraGridMode.popup".
    static const char *names[] = {"normal", "select", "selectWithOneTap", "popup"};
    return QStringLiteral("MosraGridMode.") + QLatin1String(names[int(mode)]);
}

QString mosraEnumText(MosraGridSelectingMode mode) {
    static const char *names[] = {"cell", "row", "horizontal", "none"};
    return QStringLiteral("MosraGridSelectingMode.") + QLatin1String(names[int(mode)]);
}

QString MosraGridOnChangedEvent::toString() const {
    // The two values go in with one arg call, so an old value that contains "%4" stays as it is
    // and is not taken for the place of the new one.
    return QStringLiteral("[MosraOnChangedEvent] ColumnIndex : %1, RowIndex : %2\n::: oldValue : %3\n::: newValue : %4")
        .arg(columnIdx)
        .arg(rowIdx)
        .arg(MosraValue::isNone(oldValue) ? QStringLiteral("null") : MosraValue::text(oldValue),
             MosraValue::isNone(value) ? QStringLiteral("null") : MosraValue::text(value));
}

QString MosraGridOnRowCheckedEvent::toString() const {
    // Checking one row reads "checked" after the prefix, the check-all box "All rows checked".
    return QStringLiteral("[MosraGridOnRowCheckedEvent] ") + (isAll ? QStringLiteral("All rows ") : QString()) +
           (isChecked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
}
