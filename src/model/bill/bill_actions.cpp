/*
 * Decides which actions a bill offers and carries them out: loading, entering money, writing off,
 * the checks before saving, rollback, deletion and copying. The checks tell the user what is wrong
 * by toast or dialog and report the outcome in their return value. A coroutine that needs bm again
 * after a question or a request holds a QPointer to it and stops when that has become null, since
 * bm can be destroyed during the wait.
 */
#include "model/bill/bill_actions.h"

#include "model/bill/bill_groups.h"
#include "model/bill/bill_model.h"
#include "model/bill/write_off.h"
#include "model/bill_list_model.h"
#include "util/firm.h"
#include "util/toast.h"
#include "util/ui_service.h"

#include <QPointer>
#include <QStringList>
#include <cmath>

namespace BillActions {

// A stored, editable bill of type 4 with status 0 gets print, copy, remove, draft, first and
// second, in that order. Remove and rollback exclude each other, as they need opposite states.
QList<Action> allowed(const BM &bm, bool stored) {
    const int typeId = bm.typeId;
    QList<Action> out{Action::print};
    if (stored)
        out << Action::copy;
    // A payment or receipt goes back to a draft only through the bill centre.
    if (bm.status != 0 && !BillGroup::isMoney(typeId))
        out << Action::rollback;
    else if (bm.status == 0 && stored)
        out << Action::remove;
    if (bm.editable && bm.status == 0)
        out << Action::draft << Action::first;
    if (typeId == 4 && (bm.status == 0 || bm.status == 1))
        out << Action::second;
    return out;
}

QCoro::Task<> newBill(BM &bm, int typeId, std::optional<int> tpId) { co_await bm.newBillData(typeId, tpId); }

// Subject lists are loaded first, then the bill, then its extra information. False means that bm
// is gone or that loadBillInfo failed; the outcome of the other loads is not looked at.
QCoro::Task<bool> loadBill(BM &bm, int billId, int typeId) {
    QPointer<BM> self(&bm);
    if (BillGroup::cashLines.contains(typeId)) {
        co_await bm.cash.loadSubjectList(QStringLiteral("10"));
        if (!self)
            co_return false;
    }
    if (BillGroup::isExpense(typeId)) {
        co_await bm.expenses.loadSubjectList(typeId == 16 ? QStringLiteral("6003") : QStringLiteral("6403"));
        if (!self)
            co_return false;
    }
    const bool ok = co_await bm.loadBillInfo(billId, typeId);
    if (!self || !ok)
        co_return false;
    co_await bm.loadBillExtraInfo();
    co_return bool(self);
}

QString cashTypeName(int typeId) {
    return typeId == 13 || typeId == 15 ? QStringLiteral("付款") : QStringLiteral("收款");
}

QString expenseTypeName(int typeId) { return typeId == 15 ? QStringLiteral("费用") : QStringLiteral("收入"); }

void setExpense(BM &bm, int index, std::optional<double> money) {
    if (index < 0 || index >= bm.expenses.items.size())
        return;
    bm.expenses.items[index]->money = money;
    // The order matters: the sum is made positive after refreshMoney and before refreshTotal.
    bm.expenses.refreshMoney();
    // Expense subjects count negatively in the sum; the bill books its size.
    bm.expenses.sum = std::abs(bm.expenses.sum);
    bm.refreshTotal();
}

bool autoWriteOff(BM &bm) {
    if (bm.writeOffBillList.isEmpty()) {
        Toast::show(QStringLiteral("没有需要核销的单据"));
        return false;
    }
    if (bm.cash.sum == 0) {
        // This function is not a coroutine, so it cannot wait for the dialog. A QCoro task starts
        // at once and runs on after t is dropped.
        auto t = UiService::showTips(QStringLiteral("提示"), QStringLiteral("请先输入") + cashTypeName(bm.typeId) +
                                                              QStringLiteral("金额，再自动核销"));
        Q_UNUSED(t);
        return false;
    }
    WriteOff::allocate(bm.writeOffBillList, bm.cash.sum);
    return true;
}

void setCash(BM &bm, int index, double money) {
    if (index < 0 || index >= bm.cash.items.size())
        return;
    bm.cash.setMoney(index, money);
    bm.refreshTotal();
}

// Looks at each item rather than at the sum, because 50 and -50 add up to 0 although money was
// entered. An item without an amount counts as 0.
bool anyMoney(const SubjectModel &model) {
    for (const auto &item : model.items)
        if (item->money.value_or(0) != 0)
            return true;
    return false;
}

// Three outcomes: nullopt stops the action, an empty text lets it go on without a question having
// been asked, and for status 1 the action's caption comes back once the user has confirmed.
QCoro::Task<std::optional<QString>> moneyPrepare(BM &bm, int status) {
    QPointer<BM> self(&bm);
    if (!anyMoney(bm.cash)) {
        Toast::show(QStringLiteral("没有录入") + cashTypeName(bm.typeId) +
                    (status == 0 ? QStringLiteral("金额，无法保存") : QStringLiteral("金额，无法下单")));
        co_return std::nullopt;
    }
    if (status != 1)
        co_return QString();
    const QString caption = bm.getActionName(status);
    const bool yes = co_await UiService::confirm(QStringLiteral("确认") + caption + QStringLiteral("吗？"));
    if (!self || !yes)
        co_return std::nullopt;
    co_return caption;
}

QCoro::Task<bool> expensePrepare(BM &bm) {
    const QString expense = expenseTypeName(bm.typeId);
    const QString cash = cashTypeName(bm.typeId);
    if (!anyMoney(bm.expenses)) {
        Toast::show(QStringLiteral("没有录入任何") + expense + QStringLiteral("项目的金额，无法保存"));
        co_return false;
    }
    if (!anyMoney(bm.cash)) {
        Toast::show(QStringLiteral("没有录入") + cash + QStringLiteral("金额，无法保存"));
        co_return false;
    }
    const QString a = bm.getActionName(1);
    // With expenses of 100 and cash of 80 the sums differ: without bm.tp.id the action stops with
    // an explanation, and with it the question says that the difference goes to the account of
    // bm.tp.name. Equal sums need no bm.tp.id and get the shorter question.
    const bool differ = bm.expenses.sum != bm.cash.sum;
    if (!bm.tp.id && differ) {
        co_await UiService::showTips(
            QStringLiteral("提示"),
            QStringLiteral("合计【") + expense + QStringLiteral("金额】和合计【") + cash +
                QStringLiteral("金额】不相等，不能入账！\n\n如果该笔") + expense +
                QStringLiteral("针对往来单位的，作为欠款挂应收账，请选择往来单位。"));
        co_return false;
    }
    if (differ)
        co_return co_await UiService::confirm(a + QStringLiteral("后，将更新财务收支信息，差额将计入【") +
                                              bm.tp.name.value_or(QString()) + QStringLiteral("】往来账款，\n\n确认") + a +
                                              QStringLiteral("吗?"));
    co_return co_await UiService::confirm(a + QStringLiteral("后，将更新财务收支信息\n\n确认") + a + QStringLiteral("吗?"));
}

// A missing quantity, batch code or production date ends the check at the first line that has one.
// A serial number mismatch or a missing price only asks, and the user may go on.
QCoro::Task<bool> checkLines(BM &bm) {
    QPointer<BM> self(&bm);
    const int typeId = bm.typeId;
    const bool stockIn = QList<int>{1, 5, 8, 10}.contains(typeId);
    QList<int> noPrice;
    int n = 0;
    // The loop resumes on the same iterators after a question, so cartGoodsList must stay
    // unchanged while the dialog is open.
    for (const auto &line : bm.cartGoodsList) {
        ++n;
        const QString name = QStringLiteral("第%1行【").arg(n) + line->name + QStringLiteral("】");
        double snCount = 0;
        bool priced = true;
        for (const auto &sku : line->skuList) {
            if (typeId != 10 && typeId != 12 && sku->qty() == 0) {
                Toast::show(name + QStringLiteral("没有输入数量"), {.duration = 2500});
                co_return false;
            }
            // A unit rate of 0 exempts the item from the price question. One unpriced item marks
            // its whole line, whose number is added once, after the inner loop.
            if (sku->cartPrice() == 0 && sku->unitRate != 0)
                priced = false;
            if (stockIn && (line->batchState || line->expState))
                for (const auto &batch : sku->batchs) {
                    if (line->batchState && batch->code.isEmpty()) {
                        Toast::show(name + QStringLiteral("开启了批次，请输入批次号"), {.duration = 2500});
                        co_return false;
                    }
                    if (line->expState && batch->prodDate.isEmpty()) {
                        Toast::show(name + QStringLiteral("开启了保质期，请输入生产日期"), {.duration = 2500});
                        co_return false;
                    }
                }
            snCount += double(sku->snList.size());
        }
        if (!priced)
            noPrice.append(n);
        // Serial numbers are counted over all items of the line: two items with 2 and 3 of them
        // make 5, so a line quantity of 6 asks.
        if (line->snState && snCount != line->qty) {
            const bool go = co_await UiService::confirm(
                QStringLiteral("第%1行序列号个数和货品数量不一致，确认继续吗？").arg(n));
            if (!self || !go)
                co_return false;
        }
    }
    if (!noPrice.isEmpty()) {
        QStringList first;
        // At most 20 line numbers are listed. With 25 unpriced lines the question names the first
        // 20 and then gives the total of 25; with exactly 20 it names them all and adds no total.
        for (int i = 0; i < std::min<qsizetype>(20, noPrice.size()); ++i)
            first << QString::number(noPrice[i]);
        QString question = QStringLiteral("第") + first.join(u',') + QStringLiteral("行");
        if (noPrice.size() >= 21)
            question += QStringLiteral("等%1行").arg(noPrice.size());
        question += QStringLiteral("没有输入单价，确认继续吗？");
        const bool go = co_await UiService::confirm(question);
        if (!self || !go)
            co_return false;
    }
    bm.refreshTotal();
    co_return true;
}

QCoro::Task<bool> rollback(BM &bm) {
    QPointer<BM> self(&bm);
    // isSet() has to come first, since reading a required member that was never set throws. An
    // unset permission counts as refused.
    if (!Firm::data.modifyBill.isSet() || !*Firm::data.modifyBill) {
        Toast::show(QStringLiteral("你没有权限修改为草稿"));
        co_return false;
    }
    const bool yes = co_await UiService::confirm(QStringLiteral("改为草稿后\n收支账务将进行还原!\n确认进行处理吗？"));
    if (!self || !yes)
        co_return false;
    const bool done = co_await bm.rollbackBill(bm.id);
    co_return self && done;
}

QCoro::Task<bool> remove(BM &bm, int billId) {
    QPointer<BM> self(&bm);
    const bool yes = co_await UiService::confirm(QStringLiteral("警告！单据删除后将不可恢复\n确认删除吗？"));
    if (!self || !yes)
        co_return false;
    const bool done = co_await BillListModel::deleteBill(billId);
    if (!self || !done)
        co_return false;
    // Marked only after the server has accepted the deletion and while bm still exists.
    bm.deleted = true;
    co_return true;
}

QCoro::Task<std::optional<QString>> copy(int billId) {
    // Kept in this coroutine's frame, so it outlives the copyBill call awaited below.
    BillListModel list;
    auto copying = list.copyBill(billId);
    const std::optional<nlohmann::ordered_json> made = co_await copying;
    if (!made)
        co_return std::nullopt;
    const auto code = made->find("code");
    // An empty text means that the copy was made but its reply holds no textual code; nullopt is
    // kept for failure. The is_string test matters because get<std::string> throws on another kind
    // of value.
    co_return code != made->end() && code->is_string() ? QString::fromStdString(code->get<std::string>()) : QString();
}

} // namespace BillActions
