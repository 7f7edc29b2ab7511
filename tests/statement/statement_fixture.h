/*
 * Gives statement tests a signed-in host with the modules they need and helpers to open, read and
 * operate the statement grids. StatementHost adds its modules and price levels to the shared Firm
 * data on top of the bill fixture; openList and openStatement then bring up a form and wait for
 * its grid to settle. The free functions look at the other two sides: the requests the sandbox
 * logged and the text the grid displays.
 */
#pragma once

#include "bill_form/bill_form_fixture.h"
#include "forms/bill/money_bill_form.h"
#include "forms/form_routes_list.h"
#include "forms/report/statement/statement_detail_form.h"
#include "forms/report/statement/statement_list_form.h"
#include "model/statement_list_model.h"
#include "model/statement_model.h"
#include "network/dio_utils.h"
#include "pages/report/statement/statement_filter.h"
#include "sandbox_partners.h"
#include "sandbox_values.h"
#include "sandbox_world.h"
#include "widgets/button/preset_buttons.h"
#include "support/drive.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

namespace stmt {

using Json = nlohmann::ordered_json;
using billform::waitUntil;

inline const QString kList = QStringLiteral("report/statement/list");
inline const QString kDetail = QStringLiteral("report/statement/detail");
constexpr int kSiJiQing = 2; // 杭州四季青服饰批发部

// Copies the matching requests in the order they were logged. Only the path is compared, so
// different methods on one path come back together.
inline QList<SandboxRequest> requestsOf(TestSandbox &sb, const QString &path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            out << r;
    return out;
}

// "key=value" in the order sent, without the signature.
inline QString queryOf(const SandboxRequest &r) {
    // Both skipped keys belong to the signing and not to what a test asked for. Pairs a=1, sign=x,
    // b=2 give "a=1&b=2". Values are joined as they are, without URL encoding.
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "sign" && k != "timestamp")
            out << k + u'=' + v;
    return out.join(u'&');
}
// The same filter as queryOf but names only, for checking which parameters travel and in what
// order when their values do not matter.
inline QStringList keysOf(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k != "sign" && k != "timestamp")
            out << k;
    return out;
}

// A signed GET over HTTP: the reply's data.
inline Json get(const QString &path, const QueryParams &q) {
    // Blocks until the reply is in. A reply without data gives a null Json, so callers can tell it
    // from an empty list or object.
    FetchArgs args{.url = path, .getParam = q, .limitTimeOut = false};
    const auto r = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
    const Json *d = replyData(r);
    return d ? *d : Json();
}

// Returns the text as the column formats it, not the raw cell value. A row past the end gives "<no
// row>" and an unknown field an empty string, so a failed comparison shows which of the two
// happened.
inline QString cellText(FormGridController *c, int row, const QString &field) {
    const QList<MosraRowPtr> rows = c->rows();
    if (row >= rows.size())
        return QStringLiteral("<no row>");
    const MosraCell *cell = rows[row]->cell(field);
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col->formattedValueForDisplay(cell);
    return QString();
}
// Null when no column has the field, so a test can also use it to check that a column is absent.
inline MosraColumnPtr columnOf(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col;
    return nullptr;
}

// The signed-in garment shop with the two statement modules, the money bill
// modules and a tab host.
struct StatementHost : billform::BillFormHost {
    StatementHost() {
        // The loop makes module 500 for bill type 13 and 501 for type 14. Both open MoneyBillForm,
        // and only the typeId argument tells them apart.
        int id = 500;
        for (int type = 13; type <= 14; ++type) {
            const Json m{{"id", id++}, {"name", Firm::billConfigList.value(type).typeName.value_or(QString()).toStdString()},
                         {"form_names", "MoneyBillForm"}, {"formArguments", {{"typeId", type}}}, {"power", true},
                         {"named_routes", true}};
            Firm::moduleList.insert(m["id"].get<int>(), ModuleData::fromJson(m));
        }
        // Both statement modules name the same two forms; tpType decides the kind, 1 for customers
        // and 0 for suppliers.
        const Json customers{{"id", 900}, {"name", "客户对账"}, {"form_names", "StatementListForm,StatementDetailForm"},
                             {"formArguments", {{"tpType", 1}}}, {"power", true}, {"named_routes", true}};
        const Json suppliers{{"id", 901}, {"name", "供应商对账"}, {"form_names", "StatementListForm,StatementDetailForm"},
                             {"formArguments", {{"tpType", 0}}}, {"power", true}, {"named_routes", true}};
        Firm::moduleList.insert(900, ModuleData::fromJson(customers));
        Firm::moduleList.insert(901, ModuleData::fromJson(suppliers));
        // The list is shared and outlives a host, so it is emptied first; otherwise each new host
        // would append the same levels again.
        Firm::priceLevelList.clear();
        for (const Json &l : SandboxWorld::of(sb.server()).priceLevels)
            Firm::priceLevelList.append(PriceLevelData::fromJson(l));
    }
    // The firm's price level of an id.
    static QString levelName(int id) {
        // An id that is not in the list gives an empty string.
        for (const auto &l : Firm::priceLevelList)
            if (l.id.get() == id)
                return l.name.get();
        return QString();
    }
    // The form maker is set on the class, not on a button, so one installed by a test would
    // otherwise still be in place for the next.
    ~StatementHost() { PrintReportButton::setFormMaker({}); }

    QWidget *currentTab() const { return tabs->page(tabs->currentIndex()); }

    static bool waitIdle(FormGridController *grid) {
        // Lets a load that was just triggered begin; without this the grid could still look idle
        // from before. The pause at the end lets follow-up work run. The result is false if the
        // grid never became idle in time.
        QTest::qWait(20);
        const bool idle = waitUntil([grid] { return grid->isInited() && !grid->isLoading(); });
        QTest::qWait(20);
        return idle;
    }
    // The statement list of a kind as the left menu opens it.
    StatementListForm *openList(int tpType) {
        // Returns null when the current tab is not a statement list, so callers should check the
        // pointer before using it.
        const Json args{{"tpType", tpType}};
        QCoro::waitFor(FormRoutes::inst().toNamed(QStringLiteral("StatementListForm"), args));
        auto *form = qobject_cast<StatementListForm *>(currentTab());
        if (form)
            waitIdle(form->gridController());
        return form;
    }
    StatementDetailForm *openStatement(int id, const QString &name, int type) {
        // Opens a statement without going through the list, filling in only the id, name and type.
        StatementListData d;
        d.id = id;
        d.name = name;
        d.type = type;
        QCoro::waitFor(StatementDetailForm::open(d));
        auto *form = qobject_cast<StatementDetailForm *>(currentTab());
        if (form)
            waitIdle(form->gridController());
        return form;
    }

    static QPoint cellCenter(FormGrid *g, int row, const QString &field) {
        MosraGrid *view = g->grid();
        MosraGridStateManager &sm = *view->stateManager();
        // cellRect wants a column's position, not its field, so the first 80 positions are
        // searched for it. The result is (-1, -1) when the view has no rectangle for the cell, and
        // doubleClick tests x for that.
        int position = -1;
        for (int i = 0; i < 80 && position < 0; ++i)
            if (auto c = sm.columnAtPosition(i); c && c->field == field)
                position = i;
        const auto rect = view->cellRect(position, row);
        return rect ? rect->center().toPoint() : QPoint(-1, -1);
    }
    static void doubleClick(FormGrid *g, int row, const QString &field) {
        const QPoint at = cellCenter(g, row, field);
        // A failure here returns from this helper only; the calling test is marked as failed but
        // runs on to its next line.
        QVERIFY2(at.x() >= 0, qPrintable(field));
        QTest::mouseClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::qWait(30);
    }
    // Scrolls the grid to its end until no more pages come.
    static void loadEveryPage(FormGrid *g) {
        FormGridController *c = g->controller();
        // One wheel notch is 120 units, so -120000 equals 1000 notches down, meant to reach the
        // end of the loaded rows in a single event.
        QWheelEvent wheel(QPointF(200, 200), g->grid()->mapToGlobal(QPointF(200, 200)), QPoint(), QPoint(0, -120000),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Each round scrolls once and may bring in another page; the limit of 60 ends the loop
        // even if rows keep coming.
        for (int i = 0; i < 60; ++i) {
            const qsizetype before = c->rows().size();
            QCoreApplication::sendEvent(g->grid(), &wheel);
            QTest::qWait(40);
            waitIdle(c);
            // An unchanged count may only mean that the next page is late, so it is checked again
            // after 60 ms. If rows have arrived by then, the loop scrolls on.
            if (c->rows().size() == before) {
                QTest::qWait(60);
                if (c->rows().size() == before)
                    return;
            }
        }
    }
};

} // namespace stmt
