#pragma once

#include "bill_form/bill_form_fixture.h"
#include "forms/bill/bill_list_form.h"
#include "forms/form_routes_list.h"
#include "forms/report/bill/bill_total_filter_page.h"
#include "forms/report/bill/bill_total_form.h"
#include "forms/report/bill/overall_total_form.h"
#include "model/bill_list_model.h"
#include "model/report_model.h"
#include "support/drive.h"
#include "widgets/button/switch_button.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

namespace reportc {

inline const QString kBill = QStringLiteral("report/center/bill");
inline const QString kOverall = QStringLiteral("report/center/overall");

using Json = nlohmann::ordered_json;
using billform::waitUntil;

// The requests of a path, oldest first.
inline QList<SandboxRequest> reportRequests(TestSandbox &sb, const QString &path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == path)
            out << r;
    return out;
}

// A request's query as "key=value" items in the order sent.
inline QStringList queryItems(const SandboxRequest &r) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        out << k + u'=' + v;
    return out;
}

// The keys of a query that start with `prefix`.
inline QStringList keysWith(const SandboxRequest &r, const QString &prefix) {
    QStringList out;
    for (const auto &[k, v] : r.query)
        if (k.startsWith(prefix))
            out << k;
    return out;
}

// Whether a column of the grid shows.
inline bool shown(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return !col->hide;
    return false;
}
inline QString titleOf(FormGridController *c, const QString &field) {
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col->title;
    return QString();
}
// The fields shown, in order, leaving out the row numbers.
inline QStringList shownFields(FormGridController *c) {
    QStringList out;
    for (const MosraColumnPtr &col : c->columns())
        if (!col->hide && !col->sys && col->field != kFormGridRowNumberField)
            out << col->field;
    return out;
}

inline QString cellText(FormGridController *c, int row, const QString &field) {
    const QList<MosraRowPtr> rows = c->rows();
    if (row >= rows.size())
        return QStringLiteral("<no row>");
    const MosraCell *cell = rows[row]->cell(field);
    for (const MosraColumnPtr &col : c->columns())
        if (col->field == field)
            return col->formattedValueForDisplay(cell);
    return cell ? cell->value().toString() : QString();
}

// Ticks or unticks the box of a check-box list as its user does.
inline void tick(CheckBoxList *list, int index) {
    ExCheckBox *box = list->boxes().value(index);
    QVERIFY(box);
    drive::press(box->button() ? static_cast<QWidget *>(box->button()) : box);
}

// The signed-in garment shop with a tab host; the report forms open in it.
struct ReportHost : billform::BillFormHost {
    ReportHost() {
        // The left menu's report modules beside the bill modules.
        int id = 100;
        for (int type = 1; type <= 16; ++type) {
            const QString name = Firm::billConfigList.value(type).shortName.value_or(QString()) + QStringLiteral("统计");
            const Json m{{"id", id}, {"name", name.toStdString()}, {"form_names", "BillTotalForm"},
                         {"formArguments", {{"typeId", type}}}, {"power", true}, {"named_routes", true}};
            Firm::moduleList.insert(id++, ModuleData::fromJson(m));
        }
        const Json overall{{"id", id}, {"name", "经营概况"}, {"form_names", "OverallTotalForm"}, {"power", true},
                           {"named_routes", true}};
        Firm::moduleList.insert(id, ModuleData::fromJson(overall));
        QCoro::waitFor(Firm::initAttrType());
    }

    // A form of the route table opened as its tab.
    template <class Form>
    Form *open(const QString &route, const Json &args = Json()) {
        QWidget *screen = FormRouteList::pageRoutes().value(route)(args);
        auto *form = qobject_cast<Form *>(screen);
        if (!form) {
            delete screen;
            return nullptr;
        }
        NewTabArgs tab;
        if (!args.is_null())
            tab.arguments = args;
        QCoro::waitFor(FormRoutes::newTab(form, route.mid(1), std::move(tab)));
        waitIdle(form->gridController());
        return form;
    }
    static bool waitIdle(FormGridController *grid) {
        QTest::qWait(20);
        const bool idle = waitUntil([grid] { return grid->isInited() && !grid->isLoading(); });
        QTest::qWait(20);
        return idle;
    }
    // The bill centre tab on top, if that is what shows.
    BillListForm *billCentre() const { return qobject_cast<BillListForm *>(tabs->page(tabs->currentIndex())); }

    // The middle of a cell of a grid row.
    static QPoint cellCenter(FormGrid *g, int row, const QString &field) {
        MosraGrid *view = g->grid();
        MosraGridStateManager &sm = *view->stateManager();
        int position = -1;
        for (int i = 0; i < 80 && position < 0; ++i)
            if (auto c = sm.columnAtPosition(i); c && c->field == field)
                position = i;
        const auto rect = view->cellRect(position, row);
        return rect ? rect->center().toPoint() : QPoint(-1, -1);
    }
    static void doubleClick(FormGrid *g, int row, const QString &field) {
        const QPoint at = cellCenter(g, row, field);
        QVERIFY2(at.x() >= 0, qPrintable(field));
        QTest::mouseClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(g->grid(), Qt::LeftButton, {}, at);
        QTest::qWait(30);
    }
};

// Opens a form's filter window by its button; the page once its attributes loaded.
inline BillTotalFilterPage *openFilterPage(QWidget *filterButton) {
    drive::press(filterButton);
    BillTotalFilterPage *page = nullptr;
    waitUntil([&page] {
        for (ModalRoute *r : ModalRoute::stack())
            if (auto *p = r->findChild<BillTotalFilterPage *>())
                page = p;
        return page && page->isLoaded();
    });
    return page;
}

} // namespace reportc
