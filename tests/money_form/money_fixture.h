#pragma once

#include "bill_form/bill_form_fixture.h"
#include "clock/clock.h"
#include "forms/bill/money_bill_form.h"
#include "sandbox_money.h"
#include "sandbox_partners.h"
#include "support/drive.h"
#include "widgets/editor/date_selector.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>

namespace moneyform {

using namespace billform;

// The bill form host with the money and expense bills as modules the user may open.
class MoneyHost : public BillFormHost {
public:
    MoneyHost() {
        int id = 700;
        for (int type = 13; type <= 16; ++type) {
            const Json m{{"id", id}, {"name", Firm::billConfigList.value(type).typeName.value_or(QString()).toStdString()},
                         {"form_names", type <= 14 ? "MoneyBillForm" : "ExpenseBillForm"},
                         {"formArguments", {{"typeId", type}}}, {"power", true}, {"named_routes", true}};
            Firm::moduleList.insert(id++, ModuleData::fromJson(m));
        }
    }

    // Opens a bill form through the navigator and waits until both grids hold the bill.
    template <class F = MoneyBillForm>
    F *openForm(int typeId, GoBillArgs args = {}) {
        QCoro::waitFor(FormRoutes::goBillForm(typeId, std::move(args)));
        QPointer<F> f(qobject_cast<F *>(tabs->page(tabs->currentIndex())));
        if (!f)
            return nullptr;
        (void)waitUntil([&] { return !f || (f->loadCount() > 0 && f->gridController->isInited() &&
                                             f->gridController2->isInited()); });
        QTest::qWait(30);
        return f;
    }

    SandboxPartners &partners() { return SandboxPartners::of(sb.server()); }
    SandboxMoney &money() { return SandboxMoney::of(sb.server()); }

    // A partner of its own (a customer, or a supplier) with posted bills of
    // these open amounts, oldest first; a negative amount is a return.
    int partnerWithOpen(const QList<double> &amounts, bool customer = true) {
        Json p;
        for (const Json &x : partners().all())
            if ((x.value("type", 0) == 1) == customer) {
                p = x;
                break;
            }
        const int id = partners().newPartnerId();
        p["id"] = id;
        p["name"] = (customer ? QStringLiteral("核销客户%1") : QStringLiteral("核销供应商%1")).arg(id).toStdString();
        p["debt"] = 0.0;
        partners().add(p, 0);
        const QDate first = Clock::today().addDays(-int(amounts.size()) - 5);
        for (int i = 0; i < amounts.size(); ++i) {
            const double a = amounts[i];
            const int type = customer ? (a < 0 ? 5 : 4) : (a < 0 ? 2 : 1);
            const int billId = bills().newBillId();
            Json bill{{"id", billId}, {"type_id", type}, {"status", 1}, {"tp_id", id},
                      {"code", QStringLiteral("HX%1").arg(billId).toStdString()},
                      {"date", first.addDays(i).toString(QStringLiteral("yyyy-MM-dd")).toStdString()},
                      {"final_total", std::abs(a)}, {"cash_money", 0.0}, {"goods", Json::array()},
                      {"subject", Json::array()}, {"write_off", Json::array()}};
            bills().store(std::move(bill));
        }
        return id;
    }
    // The open amounts the service lists for a partner now, oldest first.
    QList<double> openAmounts(int tpId) {
        QList<double> out;
        for (const Json &b : partners().openBills())
            if (b.value("tp_id", 0) == tpId) {
                const double open = b.value("final_total", 0.0) - b.value("cash_money", 0.0);
                if (std::round(open * 100) != 0)
                    out << open;
            }
        return out;
    }
    double debtOf(int tpId) { return partners().partner(tpId)->value("debt", 0.0); }
};

inline void settleEvents() {
    QCoreApplication::processEvents();
    QTest::qWait(5);
    QCoreApplication::processEvents();
}

inline int columnAt(FormGrid *g, const QString &field) {
    MosraGridStateManager *sm = g->controller()->stateManager();
    for (int i = 0; i < 64; ++i)
        if (auto c = sm->columnAtPosition(i); c && c->field == field)
            return i;
    return -1;
}

inline void clickCell(FormGrid *g, const QString &field, int row) {
    const auto r = g->grid()->cellRect(columnAt(g, field), row);
    QVERIFY2(r.has_value(), qPrintable(field));
    QTest::mouseClick(g->grid(), Qt::LeftButton, {}, r->center().toPoint());
    settleEvents();
}

// A cell's text replaced (pasted, so that a leading minus passes the number
// filter as it does for a user), then submitted with Tab.
inline void editCell(FormGrid *g, const QString &field, int row, const QString &text) {
    // From the cell before it, as a press on the current cell edits nothing.
    if (const auto before = g->grid()->cellRect(columnAt(g, field) - 1, row))
        QTest::mouseClick(g->grid(), Qt::LeftButton, {}, before->center().toPoint());
    clickCell(g, field, row);
    QTest::qWait(30); // the editor opens on the next frame
    if (QLineEdit *open = g->grid()->cellLineEdit(); open && open->isVisible() && !open->hasFocus()) {
        open->setFocus();
        settleEvents();
    }
    if (!text.startsWith(u'-')) {
        // Typing starts the editing with the typed text in place of the value.
        if (auto *edit = qobject_cast<QLineEdit *>(QApplication::focusWidget()))
            edit->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), text);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QApplication::clipboard()->setText(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
    settleEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settleEvents();
}

inline QVariant cellAt(FormGridController *c, int row, const char *field) {
    const QList<MosraRowPtr> rows = c->rows();
    if (row < 0 || row >= rows.size())
        return {};
    const MosraCell *x = rows[row]->cell(QString::fromLatin1(field));
    return x ? x->value() : QVariant();
}
inline QList<double> column(FormGridController *c, const char *field) {
    QList<double> out;
    for (int i = 0; i < c->rows().size(); ++i)
        out << cellAt(c, i, field).toDouble();
    return out;
}
inline QList<bool> ticks(FormGridController *c) {
    QList<bool> out;
    for (int i = 0; i < c->rows().size(); ++i)
        out << cellAt(c, i, "select").toBool();
    return out;
}

// The index of the account row of this code.
inline int accountRow(MoneyBillForm *f, const char *code) {
    for (int i = 0; i < f->gridController->rows().size(); ++i)
        if (cellAt(f->gridController, i, "code").toString() == QLatin1String(code))
            return i;
    return -1;
}

} // namespace moneyform
