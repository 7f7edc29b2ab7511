/*
 * Helpers for the supplier screens' tests: they pick suppliers from the sandbox, turn a request's
 * query into text, read grid cells and open a list form as a tab that has finished loading.
 */
#pragma once

#include "customers/screen_fixture.h"
#include "sandbox_partners.h"

#include <QList>

namespace spltest {

using Json = nlohmann::ordered_json;

// The suppliers of the store, those with bills or payments or those without.
inline QList<int> suppliers(TestSandbox &sb, std::optional<bool> trading = std::nullopt) {
    QList<int> out;
    SandboxPartners &p = SandboxPartners::of(sb.server());
    for (const auto &s : p.all()) {
        if (s.value("type", -1) != 0)
            continue;
        const int id = s.value("id", 0);
        const Json *a = p.account(id);
        // A supplier without an account counts as not trading. With trading unset both kinds are
        // taken.
        const bool trades = a && (a->value("bill_count", 0) > 0 || a->value("acnt_count", 0) > 0);
        if (!trading || *trading == trades)
            out.append(id);
    }
    return out;
}

inline QString queryText(const SandboxRequest &r) {
    QStringList parts;
    for (const auto &[k, v] : custtest::queryOf(r))
        parts << k + QLatin1Char('=') + v;
    return parts.join(u'&');
}

} // namespace spltest

#include "forms/base/tp/tp_list_parts.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"

namespace spltest {

// What a grid cell shows.
inline QString shown(const MosraRowPtr &row, const QString &field) {
    // A null row or an unknown field gives a marker text, so a failed comparison tells a missing
    // cell from an empty one.
    const MosraCell *cell = row ? row->cell(field) : nullptr;
    return cell ? cell->column().formattedValueForDisplay(cell) : QStringLiteral("<no cell>");
}

// Unlike shown(), this needs a row that isn't null.
inline Json rowJson(const MosraRowPtr &row, const char *key) { return gridRowMap(*row).value(key, Json()); }

// A list form opened as a tab, once its first load ended.
template <class Form>
Form *openTab(Form *form, const QString &title) {
    FormTabHost *host = FormRoutes::formTabController();
    if (!host)
        qFatal("no tab host");
    host->setCurrentIndex(host->addTab(title, form));
    // All three must hold: the controller has started, its load is over and the grid has taken the
    // rows in.
    custscreen::waitFor([form] { return form->gridController()->isInited() && !form->gridController()->isLoading()
                                        && form->formGrid()->isLoaded(); });
    return form;
}

} // namespace spltest
