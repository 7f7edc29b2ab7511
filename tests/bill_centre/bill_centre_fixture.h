/*
 * Gives the bill centre's tests a shop whose bill list holds just the bills a test makes. Bills
 * are placed straight into the sandbox server's store, and the same sandbox answers the program's
 * requests, so a test can compare the stored bill, the stock and the recorded requests after an
 * action. The host type opens the list form in a tab, waits for its grid to settle and then drives
 * it with mouse events at computed cell positions. Put the bills before the form loads, and open
 * the form before using any helper that reads its grid.
 */
#pragma once

#include "bill_form/bill_form_fixture.h"
#include "forms/bill/bill_list_form.h"
#include "model/bill_list_model.h"
#include "sandbox_stock.h"
#include "widgets/button/ex_button.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/overlay/overlay_entry_sheet.h"

#include <QLabel>

namespace billcentre {

using Json = nlohmann::ordered_json;
using billform::waitUntil;

// The parts of a bill that tests vary; the defaults give a draft sale of two pieces. Designated
// initialisers have to follow this field order, so {.typeId = 5, .qty = 1} compiles and the
// reverse does not.
struct CentreBill {
    int typeId = 4;
    int status = 0;
    double qty = 2;
    QString summary = QStringLiteral("测试单据");
    bool named = true; // the bill keeps its warehouse's and staff's names
};

// A bill as bill/info keeps it: one plain goods line in warehouse 1; its id.
inline int putBill(TestSandbox &sb, const CentreBill &b) {
    SandboxBills &store = SandboxBills::of(sb.server());
    const Json &goods = billform::plainGoods(sb);
    const int id = store.newBillId();
    Json bill;
    bill["id"] = id;
    bill["type_id"] = b.typeId;
    bill["status"] = b.status;
    bill["settle"] = 0;
    bill["source"] = 1;
    bill["code"] = QStringLiteral("BC%1").arg(id).toStdString();
    bill["date"] = "2026-12-01";
    bill["maker_id"] = 1;
    bill["maker_name"] = "王老板";
    bill["create_time"] = "2026-12-01 09:30:00";
    // A draft (status 0) has an empty account time; any other status gets one a minute after the
    // creation time.
    bill["account_time"] = b.status ? "2026-12-01 09:31:00" : "";
    bill["tp_id"] = 2;
    bill["tp_name"] = "杭州四季青服饰批发部";
    bill["whse_id"] = 1;
    bill["owner_id"] = 1;
    // Unnamed bills lack these keys altogether, they are not empty texts, so a reader has only the
    // ids above to go by.
    if (b.named) {
        bill["whse_name"] = "总仓";
        bill["owner_name"] = "王老板";
    }
    bill["qty"] = b.qty;
    // The price is fixed at 50 a piece, so two pieces total 100. The detail line below uses the
    // same product, which keeps head and line in agreement.
    bill["total"] = b.qty * 50;
    bill["cart_total"] = b.qty * 50;
    bill["final_total"] = b.qty * 50;
    bill["cash_money"] = 0.0;
    bill["summary"] = b.summary.toStdString();
    bill["comment"] = "";
    bill["rows"] = Json::array({Json{{"goods_id", goods["id"]},
                                     {"goods_name", goods["name"]},
                                     {"details", Json::array({Json{{"spec_id", billform::firstSpec(goods)},
                                                                   {"size_id", 0},
                                                                   {"color_id", 0},
                                                                   {"qty", b.qty},
                                                                   {"unit_rate", 1.0},
                                                                   {"total", b.qty * 50}}})}}});
    store.store(std::move(bill));
    return id;
}

// A bill without a status field gives -1, which cannot be mistaken for a draft's 0.
inline int statusOf(TestSandbox &sb, int id) { return SandboxBills::of(sb.server()).find(id).value("status", -1); }

// The stock of the test line's goods in warehouse 1.
inline double lineStock(TestSandbox &sb) {
    // Goods, specification and warehouse match what putBill writes, so the difference between two
    // readings is the quantity a test's bills moved.
    const Json &goods = billform::plainGoods(sb);
    return SandboxStock::of(sb.server()).qty({.whseId = 1, .goodsId = goods["id"].get<int>(), .specId = billform::firstSpec(goods)});
}

// The requests of a path, oldest first.
inline QList<SandboxRequest> requestsTo(TestSandbox &sb, const QString &path) {
    // Holds copies, and a path has to match whole: "bill/batch" does not find "bill/batch_print".
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            out << r;
    return out;
}
inline QString queryOf(const SandboxRequest &r, const QString &key) { return r.queryValue(key); }

// The editors goBillForm opened, answered by a plain page.
struct BillOpenings {
    QList<BillFormArgs> opened;
    BillOpenings() {
        // The builder keeps this object's address, so the object must stay alive and in place for
        // as long as the route may be called.
        FormRoutes::billFormBuilders.insert(QStringLiteral("GoodsBillForm"), [this](const BillFormArgs &a) -> QWidget * {
            opened << a;
            return new QLabel(QStringLiteral("bill"));
        });
    }
};

// The signed-in garment shop with a tab host, and a bill centre opened in it.
// The bill centre's tests list only the bills they make, not the demo world's year.
inline void onlyOwnBills(TestSandbox &sb) { SandboxBills::of(sb.server()).forgetAll(); }

// The form is null until open() has run, and grid() dereferences it, so the row, click and menu
// helpers need an open form. Old bills are cleared in the constructor, before a test can put its
// own.
struct CentreHost : billform::BillFormHost {
    BillOpenings openings;
    BillListForm *form = nullptr;
    CentreHost() { onlyOwnBills(sb); }

    BillListForm *open(BillListFormArgs args = {}) {
        // A second open() replaces the pointer, and the helpers then act on the newer form.
        form = new BillListForm(std::move(args));
        QCoro::waitFor(FormRoutes::newTab(form, QStringLiteral("BillListForm")));
        waitIdle();
        return form;
    }
    FormGridController *grid() const { return form->gridController(); }
    bool waitIdle() const {
        // Runs the event loop first, so that a load still waiting to start is not taken for an
        // idle grid. The second pause lets work queued by the finished load run.
        QTest::qWait(20);
        const bool idle = waitUntil([this] { return grid()->isInited() && !grid()->isLoading(); });
        QTest::qWait(20);
        return idle;
    }
    QList<int> rowIds() const {
        QList<int> ids;
        for (const MosraRowPtr &r : grid()->rows())
            ids << r->cell(QStringLiteral("id"))->value().toInt();
        return ids;
    }
    MosraRowPtr rowOf(int id) const {
        for (const MosraRowPtr &r : grid()->rows())
            if (r->cell(QStringLiteral("id"))->value().toInt() == id)
                return r;
        return nullptr;
    }
    // Ticks a row as its check box does.
    void tick(int id, bool on = true) {
        MosraRowPtr row = rowOf(id);
        // A failed check here returns from this helper only; the calling test carries on.
        QVERIFY(row);
        form->grid()->grid()->stateManager()->setRowChecked(row, on);
        QVERIFY(waitUntil([&] { return form->model()->selectedIds().contains(id) == on; }));
    }
    // The middle of a cell of a row.
    QPoint cellCenter(int id, const QString &field) const {
        MosraGrid *view = form->grid()->grid();
        MosraGridStateManager &sm = *view->stateManager();
        // Looks for the column's present position, since the grid places cells by position and not
        // by field name. An unknown field leaves it at -1.
        int position = -1;
        for (int i = 0; i < 64 && position < 0; ++i)
            if (auto c = sm.columnAtPosition(i); c && c->field == field)
                position = i;
        const auto rect = view->cellRect(position, int(grid()->rows().indexOf(rowOf(id))));
        // QTest reads a null point as the middle of the widget, so a missing cell is reported as
        // (-1, -1) instead.
        return rect ? rect->center().toPoint() : QPoint(-1, -1);
    }
    void doubleClick(int id) {
        // A real double click starts with a full press and release, so a plain click goes first.
        QTest::mouseClick(form->grid()->grid(), Qt::LeftButton, {}, cellCenter(id, QStringLiteral("code")));
        QTest::mouseDClick(form->grid()->grid(), Qt::LeftButton, {}, cellCenter(id, QStringLiteral("code")));
        QTest::qWait(20);
    }
    void clickCell(int id, const QString &field) {
        QTest::mouseClick(form->grid()->grid(), Qt::LeftButton, {}, cellCenter(id, field));
        QTest::qWait(20);
    }
    // Right-clicks a row and presses the menu entry.
    bool menu(int id, const QString &entry) {
        MosraRowPtr row = rowOf(id);
        if (!row)
            return false;
        QTest::mouseClick(form->grid()->grid(), Qt::RightButton, {}, cellCenter(id, QStringLiteral("code")));
        if (!waitUntil([this] { return grid()->menuSheet()->isShown(); }))
            return false;
        // Entries are found by object name, not by their visible text. A missing entry gives false
        // and leaves the sheet open.
        auto *b = grid()->menuSheet()->card()->findChild<ExIconButton *>(entry);
        if (!b)
            return false;
        clickButton(b);
        return true;
    }
    // The text of the top dialog, or "".
    static QString dialogText() {
        ModalRoute *top = ModalRoute::top();
        if (!top)
            return QString();
        QStringList out;
        for (auto *t : top->findChildren<SuperRichText *>()) {
            bool inButton = false;
            // Climbs from the text towards the dialog and stops at the first button found, so a
            // text nested deep inside a button is still left out.
            for (QWidget *p = t->parentWidget(); p && p != top && !inButton; p = p->parentWidget())
                inButton = qobject_cast<ExIconButton *>(p);
            if (!inButton) // the dialog's texts, not its buttons'
                out << t->text();
        }
        return out.join(u'|');
    }
};

} // namespace billcentre
