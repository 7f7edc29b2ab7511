#pragma once

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

// Chooses several bill types among the firm's bill-type settings: the chosen
// ids after "保存" (the caller's order, new ones appended), none after "放弃"
// or a press outside. Ids the firm does not hold stay in the list.
QCoro::Task<std::optional<QList<int>>> showSelectBillTypeDialog(QList<int> selectedTypes);
