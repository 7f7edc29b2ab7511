/*
 * Gives navigation tests a small main window with tabs, toasts and dialogs, plus a fixed set of
 * modules and bill types. Building a MainHost installs the routes, fills the Firm lists through
 * useDemoFirm and shows the window. Those lists, the desktop flag and the dialog window are static
 * state that outlives the host, so the lists are refilled each time and the dialog window is reset
 * at the end.
 */
#pragma once

#include "forms/form_routes_list.h"
#include "util/env.h"
#include "util/firm.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/routes/form_routes.h"
#include "widgets/routes/form_tab_host.h"
#include "widgets/shell/toast_host.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using nlohmann::ordered_json;

namespace navtest {

// The demo firm's modules as the module list delivers them.
inline QList<ModuleData> demoModules() {
    // The rows cover the cases a lookup has to tell apart: power on and off, one form name or two
    // joined by a comma, and GoodsBillForm listed twice with only typeId (4 or 1) to separate the
    // entries.
    const char *json = R"([
      {"id": 1, "name": "商品列表", "form_names": "GoodsListForm", "formArguments": {"mall": 0}, "power": true, "named_routes": true},
      {"id": 2, "name": "仓库管理", "form_names": "WarehouseListForm", "power": false, "named_routes": true},
      {"id": 3, "name": "销售单", "form_names": "GoodsBillForm", "formArguments": {"typeId": 4}, "power": true, "named_routes": true},
      {"id": 4, "name": "进货单", "form_names": "GoodsBillForm", "formArguments": {"typeId": 1}, "power": false, "named_routes": true},
      {"id": 5, "name": "收款单", "form_names": "MoneyBillForm", "formArguments": {"typeId": 14}, "power": true, "named_routes": true},
      {"id": 6, "name": "库存查询", "form_names": "StockQueryForm,StockDetailForm", "power": true, "named_routes": true},
      {"id": 7, "name": "客户管理", "form_names": "CustomerListForm", "power": true, "named_routes": true},
      {"id": 8, "name": "费用单", "form_names": "ExpenseBillForm", "formArguments": {"typeId": 15}, "power": true, "named_routes": true}
    ])";
    QList<ModuleData> out;
    for (const auto &m : ordered_json::parse(json))
        out.append(ModuleData::fromJson(m));
    return out;
}

// Clears both lists before filling them, so entries from an earlier test do not remain. The id is
// dereferenced as the key, so each module in the JSON needs one.
inline void useDemoFirm() {
    Firm::moduleList.clear();
    for (const ModuleData &m : demoModules())
        Firm::moduleList.insert(*m.id, m);
    Firm::billConfigList.clear();
    for (auto [type, name] : {std::pair{1, "进货单"}, std::pair{4, "销售单"}, std::pair{14, "收款单"},
                              std::pair{15, "费用单"}}) {
        BillConfigData c = BillConfigData::fromJson(ordered_json{{"type_id", type}, {"type_name", name}});
        Firm::billConfigList.insert(type, c);
    }
}

// A main window stand-in: a shown top-level window holding a tab host with
// its home tab, the toast layer over it, and the route table installed.
class MainHost {
public:
    // The flag, routes and firm data are in place before the tab host is created, so whatever it
    // reads from them is ready.
    MainHost() : win(std::make_unique<QWidget>()) {
        ENV::isDesktopApp = true;
        FormRouteList::install();
        (void)FormRoutes::inst();
        useDemoFirm();
        win->resize(1000, 800);
        auto *l = new QVBoxLayout(win.get());
        l->setContentsMargins(0, 0, 0, 0);
        home = new QLabel(QStringLiteral("首页"));
        tabs = new FormTabHost(home);
        l->addWidget(tabs);
        // Created after the tabs as another child of the window; Qt stacks later siblings on top,
        // which puts the toasts over the tabs.
        toastHost = new ToastHost(win.get());
        DialogHost::setWindow(win.get());
        win->show();
        (void)QTest::qWaitForWindowExposed(win.get(), kelvo::test::kPatienceMs);
    }
    // Runs while the window still exists, since members are destroyed after the destructor body.
    // Open modals go first, then DialogHost lets go of the window before win deletes it.
    ~MainHost() {
        for (ModalRoute *r : ModalRoute::stack())
            delete r;
        DialogHost::setWindow(nullptr);
    }
    QStringList texts() const {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out.append(tabs->tabText(i));
        return out;
    }

    // The only owning member. The tab and toast hosts are children of this window and are deleted
    // with it, so the plain pointers must not be used or deleted afterwards.
    std::unique_ptr<QWidget> win;
    QWidget *home;
    FormTabHost *tabs;
    ToastHost *toastHost;
};

} // namespace navtest
