#include "forms/home/block/block_guide.h"
#include "phone/signed_in_phone.h"
#include "forms/home/block/block_often.h"
#include "forms/home/home_search_page.h"
#include "model/home_model.h"
#include "network/dio_utils.h"
#include "pages/home/home_report_page.h"
#include "pages/home/page_view/home_page_views.h"
#include "pages/mall/mall_desktop_page.h"
#include "phone/phone_fixture.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "widgets/layout/page_view.h"
#include "widgets/layout/side_drawer_host.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/tap_box.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/tabBar/scroll_page_bar.h"
#include "widgets/vanto/module_icon.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace phonetest;
using Json = nlohmann::ordered_json;

namespace {

// The screens no layout has: their modules keep the stand-in, and the README
// names exactly these.
const QStringList kNotBuilt{QStringLiteral("MallBillListPage")};
// The modules of the desktop only (no phone page): their icons open nothing on the phone.
const QStringList kDesktopOnly{QStringLiteral("货品导入"), QStringLiteral("供应商导入"), QStringLiteral("客户导入")};

// The names in backquotes of the README's bullet on modules without a screen.
QStringList readmeNotBuilt() {
    QFile f(qEnvironmentVariable("KELVO_SOURCE_DIR") + QStringLiteral("/README.md"));
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("(no README)")};
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
    QString bullet;
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("- ")) && line.contains(QStringLiteral("no screen in either layout"))) {
            bullet = line;
            continue;
        }
        if (!bullet.isEmpty()) {
            if (!line.startsWith(QStringLiteral("  ")))
                break;
            bullet += line;
        }
    }
    QStringList names;
    static const QRegularExpression quoted(QStringLiteral("`([A-Za-z]+)`"));
    for (auto it = quoted.globalMatch(bullet); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

ModalRoute *openTop() { return ModalRoute::top() && !ModalRoute::top()->isClosed() ? ModalRoute::top() : nullptr; }

// A text the user reads in the top bar of a screen: its title.
QString titleOf(QWidget *page) {
    for (QWidget *w : page->findChildren<QWidget *>()) {
        if (!w->isVisible() || w->mapTo(page, QPoint(0, 0)).y() >= 56)
            continue;
        QString text;
        if (auto *t = qobject_cast<SuperRichText *>(w))
            text = t->text();
        else if (auto *l = qobject_cast<QLabel *>(w))
            text = l->text();
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    return QString();
}

// Brings a widget into the sight of the scroll areas around it.
void bringIntoSight(QWidget *w) {
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(p); area && area->widget() && area->widget()->isAncestorOf(w))
            area->ensureWidgetVisible(w, 0, 20);
}

// One icon of the phone, as the user meets it: found again before each tap,
// since a screen may build its icons anew while another is open.
struct Icon {
    QString label;                  // where it is and what it says
    std::function<QWidget *()> find; // what the finger presses
};

Icon fixed(const QString &label, QWidget *w) {
    QPointer<QWidget> kept(w);
    return {label, [kept] { return kept.data(); }};
}

// Presses an icon, checks the screen it opens and closes it with `key`; what
// went wrong, empty when nothing did. `opened` gets the screen's class or the
// stand-in's screen name.
QString tapOnce(const Icon &icon, Qt::Key key, QString *opened) {
    QPointer<QWidget> pressable;
    if (!QTest::qWaitFor([&] { return (pressable = icon.find()) != nullptr; }, 5000))
        return icon.label + QStringLiteral(": the icon went away");
    ModalRoute *before = openTop();
    bringIntoSight(pressable);
    if (!QTest::qWaitFor([&] { return pressable && pressable->isVisible(); }, 5000))
        return icon.label + QStringLiteral(": not on screen");
    drive::press(pressable);
    ModalRoute *route = nullptr;
    if (!QTest::qWaitFor([&] { return (route = openTop()) && route != before && route->page() && route->page()->isVisible(); },
                         20000))
        return icon.label + QStringLiteral(": opens nothing");
    QPointer<ModalRoute> guard(route);
    QWidget *page = route->page();
    QString failure;
    if (auto *standIn = qobject_cast<PreparingPage *>(page)) {
        *opened = standIn->screenName();
        if (!kNotBuilt.contains(standIn->screenName()))
            failure = icon.label + QStringLiteral(": stand-in of ") + standIn->screenName();
        else if (!standIn->backButton() || !standIn->backButton()->isVisible())
            failure = icon.label + QStringLiteral(": stand-in without a back button");
    } else {
        *opened = QString::fromLatin1(page->metaObject()->className());
    }
    QString title;
    QTest::qWaitFor([&] { return !guard || !(title = titleOf(page)).isEmpty(); }, 5000);
    if (failure.isEmpty() && title.isEmpty())
        failure = icon.label + QStringLiteral(" → ") + *opened + QStringLiteral(": no title");
    if (guard) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus && route->isAncestorOf(focus) ? focus : static_cast<QWidget *>(route), key);
    }
    if (!QTest::qWaitFor([&] { return !guard || guard->isClosed(); }, 10000)) {
        if (failure.isEmpty())
            failure = icon.label + QStringLiteral(" → ") + *opened
                      + (key == Qt::Key_Escape ? QStringLiteral(": Esc does not close it")
                                               : QStringLiteral(": the back key does not close it"));
        // Out of the way of the next icon.
        for (ModalRoute *r : ModalRoute::stack())
            if (r != before && !r->isClosed())
                r->close();
    }
    QTest::qWaitFor([&] { return openTop() == before; }, 10000);
    return failure;
}

// Each icon twice: closed once with Esc and once with the phone's back key.
QStringList tapAll(const QList<Icon> &icons, QStringList *opened = nullptr) {
    QStringList failures;
    for (const Icon &icon : icons) {
        QString screen;
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Back}) {
            const QString failure = tapOnce(icon, key, &screen);
            if (!failure.isEmpty()) {
                failures << failure;
                break;
            }
        }
        if (opened)
            opened->append(screen);
    }
    return failures;
}

QString nameOf(const ModuleIcon *icon) {
    for (auto *t : icon->findChildren<SuperRichText *>())
        if (!t->text().isEmpty())
            return t->text();
    return QStringLiteral("?");
}

QList<Icon> moduleIcons(QWidget *root, const QString &where) {
    QList<Icon> icons;
    QPointer<QWidget> kept(root);
    for (ModuleIcon *m : root->findChildren<ModuleIcon *>())
        if (m->button() && !kDesktopOnly.contains(nameOf(m))) {
            const QString name = nameOf(m);
            icons.append({where + QLatin1Char(' ') + name, [kept, name]() -> QWidget * {
                              for (ModuleIcon *again : kept ? kept->findChildren<ModuleIcon *>() : QList<ModuleIcon *>())
                                  if (again->button() && nameOf(again) == name)
                                      return again->button();
                              return nullptr;
                          }});
        }
    for (ModuleHorzIcon *m : root->findChildren<ModuleHorzIcon *>())
        if (m->button()) {
            const QString name = m->button()->findChild<SuperRichText *>()->text();
            icons.append({where + QLatin1Char(' ') + name, [kept, name]() -> QWidget * {
                              for (auto *again : kept ? kept->findChildren<ModuleHorzIcon *>() : QList<ModuleHorzIcon *>())
                                  if (again->button() && again->button()->findChild<SuperRichText *>()->text() == name)
                                      return again->button();
                              return nullptr;
                          }});
        }
    return icons;
}

// Every failure on a line of its own (a test message is cut short), then their count.
QString report(const QStringList &failures) {
    for (const QString &f : failures)
        qWarning("%s", qPrintable(f));
    return QStringLiteral("%1 icons failed (listed above)").arg(failures.size());
}

} // namespace

// Every icon the phone shows, tapped through the window: none opens a
// stand-in but the modules no layout has, and every screen it opens has its
// title and closes with Esc and with the back key.
class TestPhoneEveryIcon : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    HomeNavigator *home() const { return app->home(); }

    void toTab(int index) {
        press(home()->tabButton(index));
        QTRY_COMPARE(home()->tabView()->currentPage(), index);
    }

    // Presses the label of home view `index` in the strip over the views.
    void toView(int index) {
        auto *strip = home()->homePage()->findChild<ScrollPageBar *>(QStringLiteral("homeLabelStrip"));
        QVERIFY(strip);
        const QRectF area = strip->paintedRect();
        const double slot = area.width() / HomePage::labels().size();
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(int(area.left() + slot * (index + 0.5)), int(area.center().y())));
        QTRY_COMPARE(home()->homePage()->pageView()->currentPage(), index);
        QTest::qWait(0);
    }

private Q_SLOTS:
    void initTestCase() {
        ImageUtils::setUrlOpenerForTest([](const QUrl &) { return true; });
    }
    void init() {
        QVERIFY(start());
        QTRY_VERIFY(home()->homePage()->findChild<TopPageView *>()
                    && !home()->homePage()->findChild<TopPageView *>()->shownBlocks().isEmpty());
    }
    void cleanup() { stop(); }

    // The names the test lets through are the README's; the desktop-only
    // modules are those of the firm's list without a phone page.
    void notBuiltAsTheReadmeSays() {
        QCOMPARE(readmeNotBuilt(), kNotBuilt);
        QStringList desktopOnly;
        for (const auto &[id, m] : Firm::moduleList)
            if (m.pageNames.trimmed().isEmpty())
                desktopOnly << m.name.value_or(QString());
        QCOMPARE(desktopOnly, kDesktopOnly);
    }

    // The imports are desktop forms only: the phone shows no icon of them,
    // neither in the home views nor among the modules its search finds.
    void desktopOnlyModulesNotShown() {
        QStringList shown;
        for (int i = 1; i < HomePage::labels().size(); ++i) {
            toView(i);
            for (ModuleIcon *m : home()->homePage()->pageView()->page(i)->findChildren<ModuleIcon *>())
                if (m->button() && kDesktopOnly.contains(nameOf(m)))
                    shown << nameOf(m);
        }
        QCOMPARE(shown, QStringList());

        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("searchButton")));
        HomeSearchPage *page = waitForPage<HomeSearchPage>(*app);
        QVERIFY(page);
        const qsizetype before = requestsTo(*sb, QStringLiteral("home/search/list")).size();
        typeInto(page->field(), QStringLiteral("导入"));
        QTRY_VERIFY(requestsTo(*sb, QStringLiteral("home/search/list")).size() > before);
        QTRY_COMPARE(DioUtils::pendingCalls(), 0);
        // The service finds them; the phone lists none.
        const std::optional<Json> found = QCoro::waitFor(HomeModel::homeSearch(QStringLiteral("导入")));
        QVERIFY(found && found->contains("功能模块") && (*found)["功能模块"].size() >= size_t(kDesktopOnly.size()));
        QVERIFY(!page->groupNames().contains(QStringLiteral("功能模块")));
    }

    // The window is as wide as the phone, and the label strip shows its six labels whole.
    void phoneWidth() {
        QCOMPARE(app->app->size(), QSize(390, 844));
        auto *strip = home()->homePage()->findChild<ScrollPageBar *>(QStringLiteral("homeLabelStrip"));
        QVERIFY(strip);
        QCOMPARE(strip->width(), 390);
        QVERIFY(strip->paintedRect().right() <= strip->width());
    }

    // The five module views: the big button and every module of the chart.
    void homeViews() {
        QStringList failures;
        PageView *views = home()->homePage()->pageView();
        const QStringList labels = HomePage::labels();
        for (int i = 1; i < labels.size(); ++i) {
            toView(i);
            QWidget *view = views->page(i);
            QList<Icon> icons;
            for (auto *b : view->findChildren<ExIconButton *>())
                if (b->objectName() == QStringLiteral("viewAction") || b->objectName() == QStringLiteral("cashTile"))
                    icons.append(fixed(labels[i] + QStringLiteral(" button"), b));
            icons += moduleIcons(view, labels[i]);
            QVERIFY2(icons.size() > 1, qPrintable(labels[i]));
            failures += tapAll(icons);
        }
        QVERIFY2(failures.isEmpty(), qPrintable(report(failures)));
    }

    // The first view: the often-used modules in both tabs of their block, the
    // modules of the start steps, unfolded.
    void oftenAndStartModules() {
        toView(0);
        auto *top = home()->homePage()->findChild<TopPageView *>();
        BlockOften *often = nullptr;
        QTRY_VERIFY((often = top->findChild<BlockOften *>()));
        QVERIFY(!often->oftenList().isEmpty());
        QStringList failures = tapAll(moduleIcons(often, QStringLiteral("常用功能")));
        press(often->findChild<ExIconButton *>(QStringLiteral("flowTab")));
        QTRY_COMPARE(often->tab(), 1);
        QTest::qWait(0);
        const QList<Icon> flow = moduleIcons(often, QStringLiteral("主流业务"));
        QVERIFY(!flow.isEmpty());
        failures += tapAll(flow);
        if (auto *start = top->findChild<BlockStart *>()) {
            auto *more = start->findChild<ExIconButton *>(QStringLiteral("startMore"));
            bringIntoSight(more);
            press(more);
            QTRY_VERIFY(start->expanded());
            failures += tapAll(moduleIcons(start, QStringLiteral("软件使用步骤")));
        }
        QVERIFY2(failures.isEmpty(), qPrintable(report(failures)));
    }

    void statisticsTab() {
        toTab(3);
        auto *page = qobject_cast<HomeReportPage *>(home()->tabView()->page(3));
        QVERIFY(page);
        const QList<Icon> icons = moduleIcons(page, QStringLiteral("统计"));
        QCOMPARE(icons.size(), 24);
        const QStringList failures = tapAll(icons);
        QVERIFY2(failures.isEmpty(), qPrintable(report(failures)));
    }

    void mallTab() {
        toTab(2);
        auto *page = qobject_cast<MallDesktopPage *>(home()->tabView()->page(2));
        QVERIFY(page);
        QList<Icon> icons;
        QTRY_VERIFY(!(icons = moduleIcons(page, QStringLiteral("商城"))).isEmpty());
        const QStringList failures = tapAll(icons);
        QVERIFY2(failures.isEmpty(), qPrintable(report(failures)));
    }

    // The drawer's entries; "微信客服" leaves for an outside address and has no screen.
    void drawer() {
        QStringList failures;
        for (const QString &entry : {QStringLiteral("系统设置"), QStringLiteral("员工管理"), QStringLiteral("帮助中心"),
                                     QStringLiteral("意见反馈"), QStringLiteral("关于我们")}) {
            if (!home()->drawerHost()->isOpen())
                press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("drawerButton")));
            QTRY_COMPARE(home()->drawerHost()->progress(), 1.0);
            ExIconButton *b = home()->drawer()->entry(entry);
            QVERIFY2(b, qPrintable(entry));
            failures += tapAll({fixed(QStringLiteral("抽屉 ") + entry, b)});
        }
        QVERIFY2(failures.isEmpty(), qPrintable(report(failures)));
    }

    // Every module found by its name, and the first hit of every other kind.
    void searchHits() {
        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("searchButton")));
        HomeSearchPage *page = waitForPage<HomeSearchPage>(*app);
        QVERIFY(page);
        const auto search = [&](const QString &text) {
            const qsizetype before = requestsTo(*sb, QStringLiteral("home/search/list")).size();
            clearEditor(page->field());
            typeInto(page->field(), text);
            QTRY_VERIFY(requestsTo(*sb, QStringLiteral("home/search/list")).size() > before);
            QTRY_COMPARE(DioUtils::pendingCalls(), 0);
            QTest::qWait(0);
        };
        // The hit's row, the list scrolled down to it as the user would.
        const auto rowOf = [&](const QString &group, int index) -> QWidget * {
            QScrollBar *bar = page->list()->verticalScrollBar();
            bar->setValue(0);
            for (;;) {
                QTest::qWait(0);
                for (int r : page->list()->builtRows())
                    if (auto *t = qobject_cast<TapBox *>(page->list()->rowWidget(r));
                        t && t->property("group").toString() == group && t->property("index").toInt() == index) {
                        page->list()->ensureWidgetVisible(t, 0, 10);
                        return t;
                    }
                if (bar->value() >= bar->maximum())
                    return nullptr;
                bar->setValue(bar->value() + page->list()->viewport()->height() / 2);
            }
        };
        QStringList failures;
        int modules = 0;
        for (const auto &[id, m] : Firm::moduleList) {
            const QString name = m.name.value_or(QString());
            if (m.pageNames.isEmpty() || !m.power || name.isEmpty())
                continue;
            search(name);
            const Json hits = page->result().value("功能模块", Json::array());
            int index = -1;
            for (size_t i = 0; i < hits.size(); ++i)
                if (QString::fromStdString(hits[i].value("name", std::string())) == name)
                    index = int(i);
            QVERIFY2(index >= 0, qPrintable(name));
            QWidget *row = nullptr;
            QTRY_VERIFY2((row = rowOf(QStringLiteral("功能模块"), index)), qPrintable(name));
            failures += tapAll({{QStringLiteral("查找 ") + name,
                                 [&, index] { return rowOf(QStringLiteral("功能模块"), index); }}});
            ++modules;
        }
        QVERIFY(modules > 70);

        SandboxWorld &w = SandboxWorld::of(sb->server());
        const QString goods = QString::fromStdString(w.goods().all().front().value("name", std::string()));
        const QString goodsClass = QString::fromStdString(w.goodsClasses.front().value("name", std::string()));
        QStringList kinds;
        for (const QString &text : {QStringLiteral("XS"), goods, goodsClass, QStringLiteral("杭州四季青"),
                                    QStringLiteral("总"), QStringLiteral("现金"), QStringLiteral("件")}) {
            search(text);
            for (const QString &group : page->groupNames()) {
                if (group == QStringLiteral("功能模块") || group == QStringLiteral("帮助文档") || kinds.contains(group))
                    continue;
                QWidget *row = nullptr;
                QTRY_VERIFY2((row = rowOf(group, 0)), qPrintable(group));
                failures += tapAll(
                    {{QStringLiteral("查找 ") + group + QStringLiteral(" ") + text, [&, group] { return rowOf(group, 0); }}});
                kinds << group;
            }
        }
        for (const char *kind : {"单据", "库存", "货品", "货品分类", "往来单位", "仓库", "科目", "店铺"})
            QVERIFY2(kinds.contains(QString::fromUtf8(kind)), kind);
        QVERIFY2(failures.isEmpty(), qPrintable(report(failures)));
    }

    // A module no layout has: the stand-in under the module's name, its back button closes it.
    void standInHasTitleAndBack() {
        press(home()->homePage()->findChild<ExIconButton *>(QStringLiteral("searchButton")));
        HomeSearchPage *search = waitForPage<HomeSearchPage>(*app);
        QVERIFY(search);
        typeInto(search->field(), QStringLiteral("商城订单"));
        TapBox *row = nullptr;
        QTRY_VERIFY([&] {
            for (int r : search->list()->builtRows())
                if (auto *t = qobject_cast<TapBox *>(search->list()->rowWidget(r));
                    t && t->property("group").toString() == QStringLiteral("功能模块"))
                    row = t;
            return row != nullptr;
        }());
        ModalRoute *under = openTop();
        press(row);
        PreparingPage *standIn = nullptr;
        QTRY_VERIFY((standIn = app->page<PreparingPage>()) && standIn->isVisible());
        QCOMPARE(standIn->screenName(), QStringLiteral("MallBillListPage"));
        QCOMPARE(standIn->titleText(), QStringLiteral("商城订单"));
        QCOMPARE(titleOf(standIn), QStringLiteral("商城订单"));
        QVERIFY(drive::shows(standIn, QString::fromUtf8(PreparingPage::kText)));
        QVERIFY(standIn->backButton()->isVisible());
        QPointer<ModalRoute> route(ModalRoute::of(standIn));
        press(standIn->backButton());
        QTRY_VERIFY(!route || route->isClosed());
        QTRY_COMPARE(openTop(), under);
    }
};

KELVO_TEST_CLASS(TestPhoneEveryIcon);
#include "tst_phone_icons.moc"
