#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class SubjectModel;

// What the bill screens of both layouts do to a bill beyond editing it:
// reading a stored one, the checks and questions before a save, rolling back
// and deleting, and which of these the bill's state allows.
namespace BillActions {

enum class Action { print, copy, rollback, remove, draft, first, second };

// The actions a bill's state allows, in the order their buttons stand;
// `stored` when the bill is on the service.
QList<Action> allowed(const BM &bm, bool stored);

// A new bill of the type (for the partner when given).
QCoro::Task<> newBill(BM &bm, int typeId, std::optional<int> tpId = {});
// Reads a stored bill with the subjects its money lines need and its extras;
// false when it could not be read (the model then stays as it was).
QCoro::Task<bool> loadBill(BM &bm, int billId, int typeId);

// "付款" or "收款"; "费用" or "收入".
QString cashTypeName(int typeId);
QString expenseTypeName(int typeId);
// An amount typed for an expense or income subject (none: emptied); the bill's sums follow.
void setExpense(BM &bm, int index, std::optional<double> money);
// An amount typed for a settlement account; the bill's sums follow.
void setCash(BM &bm, int index, double money);
// "自动核销": the bill's money spread over the partner's open bills; false
// (after saying why) when there is none to settle or no money to spread.
bool autoWriteOff(BM &bm);
// Some item of the money lines holds an amount.
bool anyMoney(const SubjectModel &model);

// The check and question before saving a payment or receipt with the status;
// the caption to save with (empty for none) when the save may go on.
QCoro::Task<std::optional<QString>> moneyPrepare(BM &bm, int status);
// The checks and the question before any save of an expense or income bill.
QCoro::Task<bool> expensePrepare(BM &bm);
// The checks of a goods bill's lines before a save (quantities, prices,
// batches, serial numbers); true when each passed or the user accepted each question.
QCoro::Task<bool> checkLines(BM &bm);

// "改为草稿": the right, the question and the service's rollback; true when done.
QCoro::Task<bool> rollback(BM &bm);
// "删除单据": the question and the service's delete; true (the bill marked
// deleted) when done.
QCoro::Task<bool> remove(BM &bm, int billId);
// "复制": a new draft of the bill on the service; its code, none when refused.
QCoro::Task<std::optional<QString>> copy(int billId);

} // namespace BillActions
