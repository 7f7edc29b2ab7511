#pragma once

#include "model/bill/bill_list_item.h"
#include "widgets/routes/routes.h"

#include <QHash>
#include <QString>
#include <functional>
#include <optional>

class FormTabHost;
class QWidget;

// What goBillForm hands to a bill editor.
struct BillFormArgs {
    int typeId = 0;
    std::optional<int> billId;
    std::optional<int> tpId;
    QList<BillListItem> nextBillList;
    // How the editor ended after a save: 1 a stored bill saved, 0 left after
    // saving a new one, 2 deleted.
    std::function<void(int)> onSavedBill;
};
using BillFormBuilder = std::function<QWidget *(const BillFormArgs &args)>;

struct NewTabArgs {
    std::optional<QString> title;
    RouteArgs arguments;
};

struct GoBillArgs {
    std::optional<int> billId;
    std::optional<int> tpId;
    QList<BillListItem> nextBillList;
    std::function<void(int)> onSavedBill;
};

// The desktop navigator: modules open as tabs of the main window's tab host,
// editors and pickers as floating in-app windows over the window.
class FormRoutes : public Routes {
public:
    static FormRoutes &inst();

    // The tab host the main window installed last, or none.
    static FormTabHost *formTabController();

    // The bill editors by screen name ("GoodsBillForm", "MoneyBillForm",
    // "ExpenseBillForm"), set at start-up beside the route table.
    static inline QHash<QString, BillFormBuilder> billFormBuilders;

    QCoro::Task<> toNamed(QString name, RouteArgs arguments = std::nullopt) override;
    static QCoro::Task<> newTab(QWidget *screen, QString name, NewTabArgs args = {});
    // Closes the selected tab (never the home tab) and selects the one before.
    static void closeTab();
    // Closes the tab that holds `own` (a screen closing itself after an
    // asynchronous save, whatever tab is selected by then); never the home tab.
    static void closeTab(const QWidget *own);

    QCoro::Task<std::any> to(QWidget *screen, ToArgs args = {}) override;
    QCoro::Task<> replace(QWidget *screen, bool opaque = false) override;
    QCoro::Task<> removeUntil(QWidget *screen) override;
    void back(std::any result = {}) override;

    // Opens the editor of a bill type (1..16) as a tab titled with the type's name.
    static QCoro::Task<> goBillForm(int typeId, GoBillArgs args = {});

    static constexpr const char *kNotFound = "模块没有找到";
    static constexpr const char *kNotOnDesktop = "桌面版不支持该调用！";
    static constexpr const char *kDiscardInput = "确认放弃输入的内容吗？";
    static constexpr const char *kLoadingBill = "正在加载单据信息...";

private:
    FormRoutes() = default;
};
