/*
 * Drives navigation through FormRoutes and checks what the user would see: the row of tabs, the
 * toasts, and the floating windows with the values they return. Each test builds its own MainHost,
 * so tabs do not carry over from one test to the next. A navigation that ends by itself is run out
 * with QCoro::waitFor; one that needs an answer or a back() first is kept as a task, the window is
 * driven, and then the result is read. FormRoutes::billFormBuilders is static, so the tests that
 * change it fill it again before their first check.
 */
#include "nav_fixture.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/routes/floating_window.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/widget_helpers.h"

#include <QPointer>
#include <QTabBar>
#include <QTest>

using namespace navtest;

namespace {
// Drops the value toNamed returns, so waitFor has nothing to hand back. The name is held by
// reference while the coroutine is suspended, so the caller's string has to live until the task
// ends; the calls here wait within the same expression.
QCoro::Task<> openNamed(const QString &name, RouteArgs args = std::nullopt) {
    co_await FormRoutes::inst().toNamed(name, std::move(args));
}

// Empty text means no arguments at all, which is not the same as "{}", an object without keys.
// Malformed text makes the parser throw.
RouteArgs parse(const QString &json) {
    if (json.isEmpty())
        return std::nullopt;
    return ordered_json::parse(json.toStdString());
}

// A detail screen that may hold unsaved input.
class Editor : public QLabel, public UnsavedInput {
public:
    explicit Editor(bool dirty) : QLabel(QStringLiteral("编辑中")), dirty_(dirty) {}
    // Decides whether newTab may replace the tab holding this screen at once (false) or has to ask
    // the user first (true).
    bool hasUnsavedInput() const override { return dirty_; }

private:
    bool dirty_;
};

// The loading notice sits among the host's toasts, so it is told apart by its class, not by its
// text.
bool hasLoadingNotice(ToastHost *host) {
    for (QWidget *t : host->toasts())
        if (qobject_cast<LoadingDialog *>(t))
            return true;
    return false;
}

// Null when the tab holds another kind of screen, so callers check the result before reading from
// it.
PreparingPage *pageOf(const MainHost &h, int index) { return qobject_cast<PreparingPage *>(h.tabs->page(index)); }
} // namespace

class TestNavigation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Opening by name: the route table, the module that lists the name, the right.
    void opensByName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        // The whole row of tabs after the call, home first; home alone means nothing was opened.
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<QStringList>("toasts");
        const QString home = FormTabHost::kHomeTitle;
        QTest::newRow("module with its arguments") << "GoodsListForm" << R"({"mall":0})"
                                                   << QStringList{home, "商品列表"} << QStringList{};
        // Answered with the same toast as a name the table does not hold.
        QTest::newRow("second of two form names") << "StockDetailForm" << ""
                                                  << QStringList{home} << QStringList{"模块没有找到"};
        QTest::newRow("name not in the table") << "NoSuchForm" << "" << QStringList{home}
                                               << QStringList{"模块没有找到"};
        // The table's own keys begin with "/", but callers pass the bare name, so a name that
        // already has the slash is not found.
        QTest::newRow("bare name only") << "/GoodsListForm" << R"({"mall":0})" << QStringList{home}
                                        << QStringList{"模块没有找到"};
        // Unlike an unknown name, this one is refused without a toast.
        QTest::newRow("listed by no module") << "SupplierListForm" << "" << QStringList{home} << QStringList{};
        // The module is matched by its arguments as well as by name: mall 0 opens the goods list
        // in the first row, mall 1 opens nothing.
        QTest::newRow("arguments no module carries") << "GoodsListForm" << R"({"mall":1})" << QStringList{home}
                                                     << QStringList{};
        QTest::newRow("without the right") << "WarehouseListForm" << "" << QStringList{home}
                                           << QStringList{"你没有权限进入此模块！"};
        // The goods list needs its "mall" argument; without it no screen is built, no tab is added
        // and no toast is shown.
        QTest::newRow("builder refuses") << "GoodsListForm" << "" << QStringList{home} << QStringList{};
        QTest::newRow("no-argument screen") << "CustomerListForm" << "" << QStringList{home, "客户管理"}
                                            << QStringList{};
    }
    void opensByName() {
        QFETCH(QString, name);
        QFETCH(QString, args);
        QFETCH(QStringList, tabs);
        QFETCH(QStringList, toasts);
        MainHost h;
        ToastRecorder rec;
        QCoro::waitFor(openNamed(name, parse(args)));
        QCOMPARE(h.texts(), tabs);
        QCOMPARE(rec.texts(), toasts);
        // A newly opened screen is the selected one: index 1 with two tabs, index 0 when only home
        // is left.
        QCOMPARE(h.tabs->currentIndex(), tabs.size() - 1);
    }

    // A tab of the same text is replaced by a fresh screen at the end of the row.
    void sameTextReplacesTheTab() {
        MainHost h;
        QCoro::waitFor(openNamed("GoodsListForm", ordered_json{{"mall", 0}}));
        // A QPointer turns null when its widget is deleted, which is how the end of the old screen
        // is seen below.
        QPointer<QWidget> first = h.tabs->page(1);
        QCoro::waitFor(openNamed("CustomerListForm"));
        QCoro::waitFor(openNamed("GoodsListForm", ordered_json{{"mall", 0}}));
        // The goods list stood at 1 and the customers at 2; replacing removes the former and
        // appends its successor, so the customers move to 1 and the fresh list gets 2.
        QCOMPARE(h.texts(), (QStringList{FormTabHost::kHomeTitle, "客户管理", "商品列表"}));
        QCOMPARE(h.tabs->currentIndex(), 2);
        QVERIFY(h.tabs->page(2) != first);
        // Retried because the old screen may be deleted only in a later turn of the event loop.
        QTRY_VERIFY(first.isNull());
    }

    // newTab: the module's name unless a title is given; same title, one tab.
    void newTabTexts() {
        MainHost h;
        QCoro::waitFor(openNamed("CustomerListForm"));
        // The label's own text plays no part: without a title the tab is called after the module,
        // 客户管理, and so replaces the tab opened just before.
        QCoro::waitFor(FormRoutes::newTab(new QLabel("客户详情"), "CustomerListForm"));
        QCOMPARE(h.texts(), (QStringList{FormTabHost::kHomeTitle, "客户管理"}));
        QCoro::waitFor(FormRoutes::newTab(new QLabel("a"), "StockQueryForm", {.title = QString("库存详情")}));
        QCoro::waitFor(FormRoutes::newTab(new QLabel("b"), "StockQueryForm", {.title = QString("库存详情")}));
        QCOMPARE(h.texts(), (QStringList{FormTabHost::kHomeTitle, "客户管理", "库存详情"}));
        ToastRecorder rec;
        // newTab owns the widget from the call on, also when it refuses. The guard shows that the
        // refused label is already deleted when the wait returns.
        QPointer<QLabel> refused = new QLabel("c");
        QCoro::waitFor(FormRoutes::newTab(refused, "WarehouseListForm", {.title = QString("仓库详情")}));
        QCOMPARE(rec.texts(), QStringList{"你没有权限进入此模块！"});
        QCOMPARE(h.tabs->count(), 3);
        QVERIFY(refused.isNull());
    }

    // Replacing a tab whose screen holds unsaved input asks first.
    void unsavedInputIsNotDiscardedSilently_data() {
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QString>("answer"); // "" when no question is expected
        QTest::addColumn<bool>("replaced");
        QTest::newRow("no input: replaced at once") << false << "" << true;
        QTest::newRow("discard confirmed") << true << "确定" << true;
        QTest::newRow("discard refused") << true << "放弃" << false;
    }
    void unsavedInputIsNotDiscardedSilently() {
        QFETCH(bool, dirty);
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        MainHost h;
        // No tab is called 销售单 yet, so this first call asks nothing even when the editor is dirty.
        QCoro::waitFor(FormRoutes::newTab(new Editor(dirty), "GoodsBillForm",
                                          {.title = QString("销售单"), .arguments = ordered_json{{"typeId", 4}}}));
        QPointer<QWidget> before = h.tabs->page(1);
        auto *next = new QLabel("新的销售单");
        QPointer<QWidget> nextGuard = next;
        // Kept as a task, not waited for: with a dirty editor it stays suspended until the
        // question is answered, and that happens further down in this same function.
        auto task = FormRoutes::newTab(next, "GoodsBillForm",
                                       {.title = QString("销售单"), .arguments = ordered_json{{"typeId", 4}}});
        if (!answer.isEmpty()) {
            // With no other window open, a top modal route can only be the question.
            QTRY_VERIFY(ModalRoute::top());
            auto *title = ModalRoute::top()->findChild<SuperRichText *>();
            QVERIFY(title);
            QCOMPARE(title->text(), QString("确认放弃输入的内容吗？"));
            clickButton(buttonWithText(ModalRoute::top(), answer));
        }
        QTRY_VERIFY(task.isReady());
        QCOMPARE(h.tabs->count(), 2);
        // Only the address of next is compared, because after a refusal the widget itself is gone.
        QCOMPARE(h.tabs->page(1) == next, replaced);
        // A refusal keeps the very same old screen and deletes the new one, which nobody else
        // owns.
        if (!replaced) {
            QCOMPARE(h.tabs->page(1), before.data());
            QVERIFY(nextGuard.isNull());
        }
    }

    // closeTab selects the tab before; the home tab stays; a screen closes its own tab.
    void closeTabSelection() {
        MainHost h;
        for (const char *n : {"CustomerListForm", "StockQueryForm"})
            QCoro::waitFor(openNamed(n));
        QCoro::waitFor(openNamed("GoodsListForm", ordered_json{{"mall", 0}}));
        QCOMPARE(h.tabs->count(), 4);
        // The row is now home 0, 客户管理 1, 库存查询 2, 商品列表 3. Closing without an argument takes the
        // selected tab, so 3 goes and 2 is selected.
        h.tabs->setCurrentIndex(3);
        FormRoutes::closeTab();
        QCOMPARE(h.texts(), (QStringList{FormTabHost::kHomeTitle, "客户管理", "库存查询"}));
        QCOMPARE(h.tabs->currentIndex(), 2);

        // An editor saved asynchronously while the user moved to another tab.
        QWidget *own = h.tabs->page(1);
        // Any widget inside a screen names its tab. This one lies in tab 1 while tab 2 is
        // selected, so closeTab must go by the widget and not by the selection.
        auto *inside = new QLabel("保存按钮", own);
        h.tabs->setCurrentIndex(2);
        FormRoutes::closeTab(inside);
        QCOMPARE(h.texts(), (QStringList{FormTabHost::kHomeTitle, "库存查询"}));
        // Compared by text, since the selected tab slides from index 2 to 1 when the one before it
        // is removed.
        QCOMPARE(h.tabs->tabText(h.tabs->currentIndex()), QString("库存查询"));

        // The home tab is never closed, by either call.
        h.tabs->setCurrentIndex(0);
        FormRoutes::closeTab();
        FormRoutes::closeTab(h.home);
        QCOMPARE(h.tabs->count(), 2);
        QCOMPARE(h.tabs->tabText(0), QString(FormTabHost::kHomeTitle));

        // The strip's own close button does the same as closeTab.
        h.tabs->setCurrentIndex(1);
        // The signal is emitted by hand with the index of the last tab besides home; closing it
        // selects home.
        Q_EMIT h.tabs->tabBar()->tabCloseRequested(1);
        QCOMPARE(h.tabs->count(), 1);
        QCOMPARE(h.tabs->currentIndex(), 0);
    }

    // A floating window: its default geometry, its barrier, its value.
    void floatingWindowReturnsItsValue() {
        MainHost h;
        auto *screen = new QLabel("选择客户");
        // The task ends only when the window closes, so waiting here would block the test.
        auto task = FormRoutes::inst().to(screen);
        QTRY_VERIFY(screen->isVisible());
        auto *frame = qobject_cast<FloatingWindow *>(screen->parentWidget());
        QVERIFY(frame);
        // The default size of 400 by 720 is centred in a host of 1000 by 800: (1000 - 400) / 2 =
        // 300 and (800 - 720) / 2 = 40.
        QCOMPARE(frame->geometry(), QRect(300, 40, 400, 720));
        QVERIFY(!frame->mask().isEmpty()); // rounded corners
        // A press on the barrier is ignored unless the window allows it.
        QTest::mouseClick(ModalRoute::top(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!task.isReady());
        Routes::inst().back(QString("张三"));
        QTRY_VERIFY(task.isReady());
        // The value given to back() travels as a std::any; anyAs takes it out as the named type.
        QCOMPARE(anyAs<QString>(QCoro::waitFor(task)), std::optional<QString>("张三"));

        auto full = FormRoutes::inst().to(new QLabel("全屏"), {.maxWindow = true});
        // Read without waiting, so the route has to be on top by the time to() first suspends.
        auto *fullFrame = qobject_cast<FloatingWindow *>(ModalRoute::top()->page());
        QCOMPARE(fullFrame->geometry(), QRect(0, 0, 1000, 800));
        QVERIFY(fullFrame->mask().isEmpty());
        // Opened above the full window, so the press at (5, 5) reaches this window's barrier and
        // must leave the one below open.
        auto dismissible = FormRoutes::inst().to(new QLabel("可关闭"), {.barrierDismissible = true, .width = 300.0});
        QCOMPARE(ModalRoute::top()->page()->geometry().width(), 300);
        QTest::mouseClick(ModalRoute::top(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(dismissible.isReady());
        // Closing by the barrier gives an empty std::any, which callers can tell from a value
        // chosen.
        QVERIFY(!QCoro::waitFor(dismissible).has_value());
        QVERIFY(!full.isReady());
        Routes::inst().back();
        QTRY_VERIFY(full.isReady());

        // The dialog kit's floating windows go the same way.
        auto viaKit = DialogHost::openFloating(new QLabel("对话框"), {.height = 200.0});
        QVERIFY(qobject_cast<FloatingWindow *>(ModalRoute::top()->page()));
        // The given height is centred while the width keeps its default: (800 - 200) / 2 = 300 for
        // the top, (1000 - 400) / 2 = 300 for the left.
        QCOMPARE(ModalRoute::top()->page()->geometry(), QRect(300, 300, 400, 200));
        Routes::inst().back(7);
        QCOMPARE(anyAs<int>(QCoro::waitFor(viaKit)), std::optional<int>(7));
    }

    // goBillForm: the editor by type, titled with the type's name, checked
    // before its loading notice, which never stays behind.
    void goBillFormByType_data() {
        QTest::addColumn<int>("typeId");
        QTest::addColumn<QString>("title"); // "" when nothing opens
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("read");
        QTest::addColumn<QStringList>("toasts");
        // Every row is called with billId 9 and tpId 3; this column holds what reaches the screen.
        // A sale loses tpId, the receipt below keeps it.
        QTest::newRow("sale") << 4 << "销售单" << "GoodsBillForm" << R"({"typeId":4,"billId":9})" << QStringList{};
        QTest::newRow("receipt keeps its partner") << 14 << "收款单" << "MoneyBillForm"
                                                   << R"({"typeId":14,"billId":9,"tpId":3})" << QStringList{};
        QTest::newRow("expense") << 15 << "费用单" << "ExpenseBillForm" << R"({"typeId":15,"billId":9})"
                                 << QStringList{};
        // Only a refused right is told to the user; the types below that open nothing stay silent.
        QTest::newRow("purchase without the right") << 1 << "" << "" << "" << QStringList{"你没有权限进入此模块！"};
        QTest::newRow("no module for the type") << 9 << "" << "" << "" << QStringList{};
        QTest::newRow("type 17") << 17 << "" << "" << "" << QStringList{};
        QTest::newRow("type 0") << 0 << "" << "" << "" << QStringList{};
    }
    void goBillFormByType() {
        QFETCH(int, typeId);
        QFETCH(QString, title);
        QFETCH(QString, screen);
        QFETCH(QString, read);
        QFETCH(QStringList, toasts);
        MainHost h;
        ToastRecorder rec;
        // The stand-in of each editor: the real goods bill form is tested apart.
        FormRoutes::billFormBuilders.clear();
        QCoro::waitFor(FormRoutes::goBillForm(typeId, {.billId = 9, .tpId = 3}));
        // Filled again before the first QCOMPARE, because a failing check returns from the
        // function at once and would leave the table empty for later tests.
        FormRoutes::billFormBuilders = FormRouteList::billForms();
        QCOMPARE(rec.texts(), toasts);
        QVERIFY(!hasLoadingNotice(h.toastHost));
        if (title.isEmpty()) {
            QCOMPARE(h.tabs->count(), 1);
            return;
        }
        QCOMPARE(h.texts(), (QStringList{FormTabHost::kHomeTitle, title}));
        PreparingPage *page = pageOf(h, 1);
        QVERIFY(page);
        QCOMPARE(page->screenName(), screen);
        // Both sides go through dump(), so spaces do not matter, but ordered_json keeps the order
        // of keys, so that has to agree.
        QCOMPARE(QString::fromStdString(page->arguments().dump()),
                 QString::fromStdString(ordered_json::parse(read.toStdString()).dump()));
    }

    // A second editor of the same type replaces the first; the right asked is
    // that of the module carrying the type, and the notice shows meanwhile.
    void goBillFormReplacesSameType() {
        MainHost h;
        ToastRecorder rec;
        // With no builder the first bill opens as a PreparingPage, enough to hold the tab that the
        // second call replaces.
        FormRoutes::billFormBuilders.clear();
        QCoro::waitFor(FormRoutes::goBillForm(4));
        QCoro::waitFor(openNamed("CustomerListForm"));
        BillFormArgs seen;
        // The builder refers to a local of this function, so it must be out of the table before
        // the test ends.
        FormRoutes::billFormBuilders.insert("GoodsBillForm", [&](const BillFormArgs &a) -> QWidget * {
            seen = a;
            // The real editor ends the notice itself once its bill has loaded.
            return new QLabel("销售单编辑");
        });
        int saved = 0;
        const QList<BillListItem> list{{.id = 7, .typeId = 4}, {.id = 9, .typeId = 4}};
        QCoro::waitFor(FormRoutes::goBillForm(4, {.billId = 9, .tpId = 3, .nextBillList = list,
                                                  .onSavedBill = [&](int code) { saved += code; }}));
        FormRoutes::billFormBuilders = FormRouteList::billForms();
        // The first 销售单 stood before the customers; the second is appended after them.
        QCOMPARE(h.texts(), (QStringList{FormTabHost::kHomeTitle, "客户管理", "销售单"}));
        QCOMPARE(seen.typeId, 4);
        QCOMPARE(seen.billId, std::optional<int>(9));
        QVERIFY(!seen.tpId); // goods bills take no partner from goBillForm
        QCOMPARE(seen.nextBillList, list);
        // The callback travels with the arguments to the editor; calling it there with 2 adds 2 to
        // the caller's counter.
        seen.onSavedBill(2);
        QCOMPARE(saved, 2);
        // goBillForm leaves the notice to an editor it has built. The label above never ends it,
        // so it is still up and is cleared by hand.
        QVERIFY(hasLoadingNotice(h.toastHost));
        Toast::cancelToast();
        h.toastHost->cancelAll();
        QVERIFY(rec.texts().isEmpty());
    }

    void replaceIsNotForTheDesktop() {
        MainHost h;
        ToastRecorder rec;
        QPointer<QLabel> w = new QLabel("x");
        // Refused with a toast, yet the widget is still taken over and deleted, as with a refused
        // newTab.
        QCoro::waitFor(FormRoutes::inst().replace(w));
        QCOMPARE(rec.texts(), QStringList{"桌面版不支持该调用！"});
        QCOMPARE(h.tabs->count(), 1);
        QVERIFY(w.isNull());
    }
};

KELVO_TEST_CLASS(TestNavigation);
#include "tst_navigation.moc"
