/*
 * Clicks through MenuButton, TextTabBar and ExTab and reads back labels, reported indexes and
 * sizes. A menu opens as a ModalRoute whose entries are found by object name; choosing one closes
 * the route and passes its index to onSelected. That call may arrive after the click has returned,
 * so the checks that follow a choice poll with the QTRY macros. The menu cases create a HostWindow
 * first and give it to the button as parent, while the tab widgets stand without one.
 */
#include "support/drive.h"
#include "support/test_registry.h"
#include "widget_helpers.h"
#include "widgets/tabBar/text_tab_bar.h"
#include "util/theme.h"

#include <QTest>

namespace {
// Entries are named menuEntry0, menuEntry1 and so on, by their place in the menu. A failed check
// returns from this helper only; the calling case runs on and has to notice through its own
// checks.
void clickEntry(int i) {
    QTRY_VERIFY(ModalRoute::top());
    auto *entry = ModalRoute::top()->findChild<ExIconButton *>(QString("menuEntry%1").arg(i));
    QVERIFY(entry);
    clickButton(entry);
}
} // namespace

class TestMenuAndTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuShowsTheChoice() {
        HostWindow host;
        QList<int> chosen;
        int taps = 0;
        auto *menu = new MenuButton({.texts = {"加", "减"}, .selectIndex = 5,
                                     .onSelected = [&](int i) { chosen << i; }, .onTap = [&] { ++taps; }},
                                    host.win.get());
        menu->show();
        QCOMPARE(menu->labelText(), QString()); // index beyond the texts: no label
        clickButton(menu->button());
        QCOMPARE(taps, 1);
        // Opens at the button's lower-left corner.
        QTRY_VERIFY(ModalRoute::top());
        QWidget *card = ModalRoute::top()->page();
        // Card and button have different parents, so both points are mapped to the host window
        // before they are compared.
        QCOMPARE(card->mapTo(host.win.get(), QPoint(0, 0)),
                 menu->button()->mapTo(host.win.get(), QPoint(0, menu->button()->height())));
        clickEntry(1);
        QTRY_COMPARE(chosen, QList<int>{1}); // the awaited choice arrives queued
        QCOMPARE(menu->labelText(), QString("减"));
        QTRY_VERIFY(!ModalRoute::top());
        QTRY_VERIFY(buttonWithText(menu, "减"));
    }

    void dismissedMenuChangesNothing() {
        HostWindow host;
        QList<int> chosen;
        auto *menu = new MenuButton({.texts = {"全部仓库", "总仓"}, .onSelected = [&](int i) { chosen << i; }},
                                    host.win.get());
        menu->show();
        QCOMPARE(menu->labelText(), QString("全部仓库"));
        clickButton(menu->button());
        QTRY_VERIFY(ModalRoute::top());
        // A point well away from the card, so the click meets the barrier and not an entry.
        drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(900, 700));
        QTRY_VERIFY(!ModalRoute::top());
        // The list is still empty here and the next check would pass at once; the pause lets a
        // wrongly queued choice arrive first.
        QTest::qWait(20);
        QTRY_VERIFY(chosen.isEmpty());
        QCOMPARE(menu->labelText(), QString("全部仓库"));
    }

    void emptyMenuShowsAPlaceholder() {
        HostWindow host;
        auto *menu = new MenuButton({.onSelected = [](int) {}}, host.win.get());
        menu->show();
        QCOMPARE(menu->labelText(), QString("请选择"));
        clickButton(menu->button());
        QTRY_VERIFY(ModalRoute::top());
        // With neither texts nor items the menu still opens, but has no entry to click, so the
        // case has to dismiss the route itself.
        QVERIFY(ModalRoute::top()->findChildren<ExIconButton *>().isEmpty());
        ModalRoute::top()->dismiss();
    }

    void menuWithoutShowingTheChoice() {
        HostWindow host;
        QList<int> chosen;
        auto *menu = new MenuButton({.icon = 59189, .texts = {"按时间", "按金额"}, .onSelected = [&](int i) { chosen << i; },
                                     .showSelected = false},
                                    host.win.get());
        menu->show();
        clickButton(menu->button());
        clickEntry(0);
        QTRY_COMPARE(chosen, QList<int>{0});
        // The choice is reported through onSelected as usual; with showSelected off, only the
        // label stays empty.
        QCOMPARE(menu->labelText(), QString());
        QTRY_VERIFY(!buttonWithText(menu, "按时间"));
    }

    void menuOfViews() {
        HostWindow host;
        QList<int> chosen;
        // A widget can have only one parent, so items are functions that build a fresh view on
        // each call, which lets the same item appear in the button and in the menu.
        auto make = [](QString t) { return [t] { return static_cast<QWidget *>(textView(t)); }; };
        auto *menu = new MenuButton({.items = {make("零售价"), make("批发价")}, .selectIndex = 1,
                                     .onSelected = [&](int i) { chosen << i; }},
                                    host.win.get());
        menu->show();
        QVERIFY(menu->findChild<SuperRichText *>()->text() == "批发价");
        clickButton(menu->button());
        clickEntry(0);
        QTRY_COMPARE(chosen, QList<int>{0});
        QTRY_VERIFY(buttonWithText(menu, "零售价"));
    }

    void tabBarReportsEveryTap() {
        QList<int> reports;
        TextTabBar bar({.tabs = {"积压", "缺货"}, .onChanged = [&](int i) { reports << i; }, .initIndex = 1});
        bar.show();
        QCOMPARE(bar.selectedIndex(), 1);
        QCOMPARE(bar.tabStyle(1), TST::primaryBold());
        clickButton(bar.tabButtons()[1]);
        // Lets pending events run between the two taps.
        QTest::qWait(0);
        clickButton(bar.tabButtons()[0]);
        // The leading 1 is the tap on the tab that was already selected; building the bar with
        // initIndex reported nothing.
        QCOMPARE(reports, (QList<int>{1, 0}));
        QCOMPARE(bar.selectedIndex(), 0);
        QCOMPARE(bar.tabStyle(1).color, std::optional<QColor>(QColor::fromRgba(0xFF999999)));
    }

    void tabsKeepOneHeightWithOrWithoutUnderline() {
        TextTabBar plain({.tabs = {"今日", "本月"}});
        TextTabBar lined({.tabs = {"今日", "本月"}, .underline = true});
        QVERIFY(!plain.underlined(0));
        QVERIFY(lined.underlined(0));
        QVERIFY(!lined.underlined(1));
        // Compared across the two bars and then within the lined one, where only tab 0 has the
        // line: if the underline added height, the tabs would no longer match.
        QCOMPARE(plain.tabButtons()[0]->sizeHint().height(), lined.tabButtons()[0]->sizeHint().height());
        QCOMPARE(lined.tabButtons()[0]->sizeHint().height(), lined.tabButtons()[1]->sizeHint().height());
    }

    void tabLabelFadesWhenTooLong() {
        ExTab tab("已通过的客户申请");
        QCOMPARE(tab.sizeHint().height(), 40);
        tab.resize(tab.sizeHint());
        QVERIFY(!tab.fades());
        // Eight characters do not fit into 40 pixels, while at the width of its own size hint the
        // label is shown whole.
        tab.resize(40, 40);
        QVERIFY(tab.fades());
        // Grabbing paints the widget, so the drawing of the faded label is run too.
        QVERIFY(!tab.grab().isNull());
    }
};

KELVO_TEST_CLASS(TestMenuAndTabs);
#include "tst_menus_tabs.moc"
