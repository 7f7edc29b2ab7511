// The limited-time, reduction and special-price editors over the garment shop,
// driven through the window, and their routes over HTTP.
#include "staff/staff_fixture.h"
#include "clock/clock.h"

#include "forms/mall/promote_list_form.h"
#include "model/mall_model.h"
#include "pages/base/goods/goods_info_page.h"
#include "model/price_level_model.h"
#include "pages/mall/multi_select_goods_page.h"
#include "pages/mall/promote/limit_info_page.h"
#include "pages/mall/promote/promote_rules.h"
#include "pages/mall/promote/reach_info_page.h"
#include "pages/mall/promote/special_info_page.h"
#include "sandbox_mall.h"
#include "support/test_registry.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/lazy_list.h"

#include <QApplication>
#include <QScrollBar>
#include <memory>

namespace promo_edit_test {

using Json = nlohmann::ordered_json;
using Kind = SandboxMall::Kind;
using custscreen::waitFor;

// An editor opened as its callers open it, its result kept.
template <class Page>
struct EditorHost : custscreen::Host {
    // Set by open() and not cleared when the editor closes; valid only while that editor is open.
    Page *page = nullptr;
    // Shared with the opener, which resumes when the window goes, maybe after the host.
    std::shared_ptr<std::optional<std::any>> closed = std::make_shared<std::optional<std::any>>();

    EditorHost() { main.win->resize(1280, 800); }
    SandboxWorld &world() { return SandboxWorld::of(sb.server()); }
    SandboxMall &mall() { return world().mall(); }

    // Without an id the editor starts a new scheme; with one it loads the stored scheme.
    void open(std::optional<qint64> id = std::nullopt) {
        sb.server().clearRequests();
        // One host can open several editors in turn, all writing to this one slot. Before opening
        // the next, wait until the last one has closed, or its late value would be taken for the
        // new one's. shots() leaves editors open, but reads no result.
        closed->reset();
        auto *p = new Page(id);
        // Nothing is captured, because the closure is destroyed at the end of the statement; the
        // parameters live on in the coroutine's frame.
        [](std::shared_ptr<std::optional<std::any>> into, QWidget *screen) -> QCoro::Task<> {
            auto opening = FormRoutes::inst().to(screen);
            *into = co_await std::move(opening);
        }(closed, p);
        page = stafftest::topPage<Page>();
        settle();
    }
    // Looks only at the pending calls and not at `page`, so it does not touch an editor that has
    // already closed. The pause before it lets a queued request start.
    void settle() {
        QTest::qWait(20);
        waitFor([] { return DioUtils::pendingCalls() == 0; });
        QTest::qWait(30);
    }
    // True after any closing, saved or not; result() tells the two apart.
    bool isClosed() const { return closed->has_value(); }
    // Empty while the editor is open, and also when it closed with a value of another type or with
    // none.
    template <class R>
    std::optional<R> result() const {
        if (!*closed)
            return std::nullopt;
        const R *r = std::any_cast<R>(&**closed);
        return r ? std::optional<R>(*r) : std::nullopt;
    }
    QList<Json> bodies(const QString &method, const QString &path) { return stafftest::bodies(sb, method, path); }
    // Counts both methods, so a refusal test notices a save whether the scheme is new or stored.
    int saves(const QString &path) { return int(bodies("POST", path).size() + bodies("PUT", path).size()); }
    // `page` depends on the template parameter, so the compiler needs the word `template` to read
    // findChild<...> as a template call.
    QWidget *row(const QString &name) const { return page->template findChild<QWidget *>(name); }
    void typeName(const QString &name) {
        QWidget *field = stafftest::input(page, QStringLiteral("活动名称"));
        // QVERIFY in a helper returns from the helper only: the test is marked as failed, but the
        // caller runs on.
        QVERIFY(field);
        stafftest::typeInto(field, name);
    }
    // Shelved goods of the firm, in catalogue order.
    QList<int> worldGoods(int count) {
        // Skips goods without "on_shelves" set, and gives fewer than `count` when there are not
        // enough.
        QList<int> out;
        for (const Json &g : world().goods().all())
            if (out.size() < count && g.value("on_shelves", false))
                out << g.value("id", 0);
        return out;
    }
};

// Counted from the program's own Clock, so the expected dates of a new scheme do not depend on the
// day of the run.
QString day(int fromToday) { return Clock::today().addDays(fromToday).toString(QStringLiteral("yyyy-MM-dd")); }

// Strings come without quotes, everything else as compact JSON: null gives "null", an empty array
// "[]". A number 1 and a string "1" read the same here, so a check of the type needs its own test,
// such as is_null().
QString text(const Json &v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString::fromStdString(v.dump()); }

// The field of an editor row under `root` found by its object name.
QLineEdit *fieldOf(QWidget *root, const QString &name) {
    // Null when there is no such row; deletedLevel relies on that to see that a level is not
    // shown.
    auto *row = root->findChild<ItemEditor *>(name);
    return row ? row->editor()->field() : nullptr;
}

// Erases with a key press, as a user would. QLineEdit::setText does not emit textEdited, so code
// that listens for edits would not notice it.
void clearField(QLineEdit *field) {
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
}

// Opens a choice row's sheet and presses item `index`.
void choose(ClickSelectItem *row, int index) {
    // The sheet opens on a route of its own, so its entry is looked for under the top route and
    // not under the editor.
    drive::click(row->item()->valueArea());
    QWidget *entry = nullptr;
    QVERIFY(waitFor([&] {
        return ModalRoute::top() && (entry = ModalRoute::top()->findChild<QWidget *>(QString("listSheetEntry%1").arg(index)));
    }));
    drive::press(entry);
    // Leaves time for the day sheet that may follow, or for the row to show its new value.
    QTest::qWait(40);
}

BottomDataSheet *openSheet() {
    BottomDataSheet *sheet = nullptr;
    waitFor([&] { return ModalRoute::top() && (sheet = ModalRoute::top()->findChild<BottomDataSheet *>()); });
    return sheet;
}

// The days ticked in the day sheet on top.
QList<int> tickedDays() {
    // Covers the loaded entries, in the sheet's order. An empty list means either that nothing is
    // ticked or that no sheet came up. The entries must hold int, since any_cast by value throws
    // for another type.
    QList<int> out;
    if (BottomDataSheet *sheet = openSheet())
        for (int i = 0; i < sheet->loadedCount(); ++i)
            if (sheet->isChosen(i))
                out << std::any_cast<int>(sheet->itemAt(i));
    return out;
}

// A stored special-price scheme of these goods, its id.
int storeSpecial(SandboxMall &mall, const QList<int> &goods, const QString &repeatType = QStringLiteral("每天"),
                 const QString &repeatDays = QString()) {
    // Writes straight into the sandbox's list, so no request is sent and the service's checks are
    // not applied. Tests use this to store ids that no goods has.
    Json ids = Json::array();
    for (int g : goods)
        ids.push_back(g);
    Json &list = mall.schemes(Kind::special);
    // One above the highest id in the list, so it is never taken: with ids 1 and 4 the new one is
    // 5, and with an empty list it is 1.
    int id = 0;
    for (const Json &s : list)
        id = std::max(id, s.value("id", 0));
    ++id;
    list.push_back({{"begin_date", "2026-06-01 00:00:00"}, {"create_time", "2026-05-30 12:00:00"},
                    {"day_begin_time", "00:00:00"}, {"day_end_time", "23:59:59"}, {"end_date", "2026-06-30 23:59:59"},
                    {"firm_id", 10001}, {"goods_id_list", ids}, {"id", id}, {"name", "测试特价"},
                    {"repeat_days", repeatDays.toStdString()}, {"repeat_type", repeatType.toStdString()}, {"status", 1},
                    {"tp_list", ""}, {"user_id", 20001}});
    return id;
}

// Whether a text on the route on top contains `text`.
bool topShows(const QString &text) {
    if (!ModalRoute::top())
        return false;
    // Matches a part of a text, so a long message can be checked by its fixed words.
    for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
        if (t->text().contains(text))
            return true;
    return false;
}

// The picker on top, loaded.
MultiSelectGoodsPage *picker() {
    // Waits for more than two rows, as the tests read and tick the first ones.
    MultiSelectGoodsPage *p = nullptr;
    waitFor([&] {
        return ModalRoute::top() && (p = ModalRoute::top()->findChild<MultiSelectGoodsPage *>()) && p->rowCount() > 2 &&
               !p->isLoading;
    });
    QTest::qWait(50);
    return p;
}


// ---- the limited-time discount editor ----

class TestLimitInfoPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // From the list: a new scheme, named and one discount typed, goes by POST
    // with the all-day window and no repeat; the list reloads and takes the
    // focus; the row opens again with 8, and a level typed 10 is not sent.
    void mainRoad() {
        // Uses the whole firm window and not EditorHost, because the list form behind the editor
        // is part of what is tested.
        stafftest::FirmHost h;
        // The editor draws one discount row for each price level, so the levels are loaded before
        // it opens.
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        h.main.win->resize(1280, 800);
        auto *form = stafftest::openForm<PromoteListForm>(h, "LimitListForm");
        // Drops the requests of the form's own opening; the single list request expected below is
        // then the reload after the save.
        h.sb.server().clearRequests();
        drive::press(form->addButton());
        auto *page = stafftest::topPage<LimitInfoPage>();
        QVERIFY(page);
        QVERIFY(drive::shows(page, QStringLiteral("限时折扣")));
        QVERIFY(drive::shows(page, QStringLiteral("说明：不输入代表不打折，输入8代表8折, 输入7.5代表75折")));
        // Gathers the level names of the visible rows from their object names: "discount:" is 9
        // characters long, so mid(9) leaves the name.
        QStringList lines;
        for (auto *row : page->findChildren<ItemEditor *>())
            if (row->objectName().startsWith(QLatin1String("discount:")) && row->isVisibleTo(page))
                lines << row->objectName().mid(9);
        QCOMPARE(lines, (QStringList{"零售价", "批发价", "VIP价"}));

        stafftest::typeInto(stafftest::input(page, QStringLiteral("活动名称")), QStringLiteral("双十二限时折扣"));
        stafftest::typeInto(fieldOf(page, "discount:批发价"), QStringLiteral("8"));
        drive::press(page->saveButton());
        QVERIFY(waitFor([&] { return !stafftest::bodies(h.sb, "POST", "mall/limit/info").isEmpty(); }));
        const Json body = stafftest::bodies(h.sb, "POST", "mall/limit/info").first();
        // A null id goes with the POST of a new scheme.
        QVERIFY(body["id"].is_null());
        const Json &limit = body["limit"];
        QCOMPARE(text(limit["name"]), QStringLiteral("双十二限时折扣"));
        QCOMPARE(text(limit["day_begin_time"]), QStringLiteral("00:00:00"));
        QCOMPARE(text(limit["day_end_time"]), QStringLiteral("23:59:59"));
        // No repeat is sent as null for the type, but as an empty string for the days.
        QVERIFY(limit["repeat_type"].is_null());
        QCOMPARE(text(limit["repeat_days"]), QString());
        QCOMPARE(text(limit["begin_date"]), day(0) + " 00:00:00");
        // A new scheme of this kind runs for ten days from today by default, up to the last second
        // of the last day.
        QCOMPARE(text(limit["end_date"]), day(10) + " 23:59:59");
        QCOMPARE(text(limit["status"]), QStringLiteral("1"));
        QCOMPARE(text(limit["select_goods_type"]), QStringLiteral("0"));
        // The typed 8 is sent as 8 / 10 = 0.8, and the two levels left empty are not in the list.
        // Json is ordered_json here, so the text also fixes the order of the keys.
        QCOMPARE(text(limit["discount"]), QStringLiteral(R"([{"discount":0.8,"level_id":3,"level_name":"批发价"}])"));
        QCOMPARE(text(body["goods_id_list"]), QStringLiteral("[]"));

        QVERIFY(waitFor([&] { return h.toasted(QStringLiteral("保存成功！")); }));
        QVERIFY(waitFor([&] { return !stafftest::topPage<LimitInfoPage>(100); }));
        QVERIFY(waitFor([&] { return custtest::sent(h.sb, "GET", "mall/limit/list").size() == 1; }));
        // The rows are read only after the reload has finished and brought at least one.
        QVERIFY(waitFor([&] { return !form->controller()->isLoading() && form->controller()->rows().size() > 0; }));
        // isAncestorOf gives false while no widget has the focus, so the wait simply goes on until
        // the focus lies in the grid.
        QVERIFY(waitFor([&] { return form->grid()->isAncestorOf(QApplication::focusWidget()); }));
        QCOMPARE(stafftest::cell(form->controller()->rows().first(), "name"), QStringLiteral("双十二限时折扣"));

        // Opened again: 8 is shown; 零售价 typed 10 is the whole price and not sent; the PUT keeps the id.
        const int id = stafftest::cell(form->controller()->rows().first(), "id").toInt();
        // Opened directly and not from the list, so that the test itself receives the value the
        // editor closes with.
        auto *again = new LimitInfoPage(id);
        std::shared_ptr<std::optional<std::any>> closed = std::make_shared<std::optional<std::any>>();
        [](std::shared_ptr<std::optional<std::any>> into, QWidget *screen) -> QCoro::Task<> {
            auto opening = FormRoutes::inst().to(screen);
            *into = co_await std::move(opening);
        }(closed, again);
        QVERIFY(waitFor([&] { return again->loaded(); }));
        // The way back: 0.8 is shown as 8, and a level without a discount as an empty field.
        QCOMPARE(fieldOf(again, "discount:批发价")->text(), QStringLiteral("8"));
        QCOMPARE(fieldOf(again, "discount:零售价")->text(), QString());
        // 10 / 10 = 1 is the full price, which counts as no discount.
        stafftest::typeInto(fieldOf(again, "discount:零售价"), QStringLiteral("10"));
        drive::press(again->saveButton());
        QVERIFY(waitFor([&] { return closed->has_value(); }));
        const Json put = stafftest::bodies(h.sb, "PUT", "mall/limit/info").first();
        QCOMPARE(text(put["id"]), QString::number(id));
        QCOMPARE(text(put["limit"]["discount"]), QStringLiteral(R"([{"discount":0.8,"level_id":3,"level_name":"批发价"}])"));
        // The pointer form gives null if the editor closed with another type, which the next check
        // reports.
        const auto *saved = std::any_cast<LimitInfoData>(&**closed);
        QVERIFY(saved);
        QCOMPARE(saved->id, std::optional<qint64>(id)); // the PUT answered no id
    }

    // Refusals in their order; nothing is sent.
    void checks_data() {
        // The scope is written to select_goods_type: 0 stands for all goods, 1 for the listed
        // goods, 2 for all but the listed ones.
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("discount"); // typed for 零售价
        QTest::addColumn<QString>("toast");
        // Lacks both goods and a name, and expects the message about goods: this check comes
        // before the one on the name.
        QTest::newRow("listed goods, none, no name") << 1 << 0 << "" << "" << "货品不能为空！";
        QTest::newRow("no name") << 0 << 0 << "" << "" << "活动名称不能为空!";
        // Spaces alone count as no name here, while the special-price editor takes them.
        QTest::newRow("blank name") << 0 << 0 << "   " << "" << "活动名称不能为空!";
        QTest::newRow("1000 goods") << 2 << 1000 << "清仓" << "" << "货品不能超过999个";
        QTest::newRow("above 10") << 0 << 0 << "清仓" << "15" << "【零售价】折扣必须大于0，不能超过10";
        QTest::newRow("free") << 0 << 0 << "清仓" << "0" << "【零售价】折扣必须大于0，不能超过10";
    }
    void checks() {
        QFETCH(int, scope);
        QFETCH(int, goods);
        QFETCH(QString, name);
        QFETCH(QString, discount);
        QFETCH(QString, toast);
        EditorHost<LimitInfoPage> h;
        h.open();
        *h.page->rules()->fields().selectGoodsType = scope;
        // The ids go straight into the rules, since only their number matters: 100000 to 100999
        // for 1000 goods.
        for (int i = 0; i < goods; ++i)
            h.page->rules()->goodsList << 100000 + i;
        if (!name.isEmpty())
            h.typeName(name);
        if (!discount.isEmpty())
            stafftest::typeInto(fieldOf(h.page, "discount:零售价"), discount);
        drive::press(h.page->saveButton());
        // Leaves time for a request that should not be sent to show up before it is counted.
        QTest::qWait(50);
        // On failure the toasts that did appear are printed, joined by a bar.
        QTRY_VERIFY2(h.toasted(toast), qPrintable(h.toasts.texts().join('|')));
        QCOMPARE(h.saves("mall/limit/info"), 0);
        QVERIFY(!h.isClosed());
    }

    // Emptying one field leaves that level without discount and the others as typed.
    void emptiedField() {
        EditorHost<LimitInfoPage> h;
        h.open();
        h.typeName(QStringLiteral("会员日"));
        stafftest::typeInto(fieldOf(h.page, "discount:零售价"), QStringLiteral("8"));
        stafftest::typeInto(fieldOf(h.page, "discount:VIP价"), QStringLiteral("7.5"));
        clearField(fieldOf(h.page, "discount:零售价"));
        // The positions follow the order of the rows: 0 is 零售价, 1 is 批发价, 2 is VIP价. An emptied
        // field becomes 1.0, the full price, and not an empty value; the typed 7.5 is held as
        // 0.75.
        QCOMPARE(h.page->discounts().value(0).discount, std::optional<double>(1.0));
        QCOMPARE(h.page->discounts().value(2).discount, std::optional<double>(0.75));
        drive::press(h.page->saveButton());
        QVERIFY(waitFor([&] { return h.isClosed(); }));
        // 零售价 stands at 1.0 and is therefore not sent, the same as if it had never been typed.
        QCOMPARE(text(h.bodies("POST", "mall/limit/info").first()["limit"]["discount"]),
                 QStringLiteral(R"([{"discount":0.75,"level_id":4,"level_name":"VIP价"}])"));
        // For a new scheme the id comes from the service's answer, so it must equal that of the
        // scheme stored last.
        QCOMPARE(h.result<LimitInfoData>()->id, std::optional<qint64>(h.mall().schemes(Kind::limit).back()["id"].get<int>()));
    }

    // A level deleted since the save: it is not shown, and saving again drops it.
    void deletedLevel() {
        EditorHost<LimitInfoPage> h;
        Json &levels = h.world().priceLevels;
        // erase() makes the iterator unusable, so the loop ends right after it.
        for (auto it = levels.begin(); it != levels.end(); ++it)
            if (it->value("id", 0) == 4) {
                levels.erase(it);
                break;
            }
        // Loads the levels again after the deletion and before the editor opens, because the
        // editor takes its rows from the loaded levels.
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        h.open(3); // 周末限时购: 零售价 0.8, VIP价 0.75
        QVERIFY(h.page->loaded());
        QVERIFY(!fieldOf(h.page, "discount:VIP价"));
        QCOMPARE(fieldOf(h.page, "discount:零售价")->text(), QStringLiteral("8"));
        QCOMPARE(h.page->ruleRows()->repeatRow()->item()->valueText()->text(), QStringLiteral("每周6,7"));
        drive::press(h.page->saveButton());
        QVERIFY(waitFor([&] { return h.isClosed(); }));
        const Json put = h.bodies("PUT", "mall/limit/info").first();
        // The scheme held two discounts. The one whose level is gone is left out, and the other is
        // sent as it was loaded.
        QCOMPARE(text(put["limit"]["discount"]), QStringLiteral(R"([{"discount":0.8,"level_id":2,"level_name":"零售价"}])"));
        // A daily window that nobody touched goes back as stored, not as the all-day default of a
        // new scheme.
        QCOMPARE(text(put["limit"]["day_begin_time"]), QStringLiteral("10:00:00"));
        QCOMPARE(text(h.mall().scheme(Kind::limit, 3)->value("discount", Json())), text(put["limit"]["discount"]));
    }
};

// ---- the full-reduction editor ----

QWidget *tierPart(ReachInfoPage *page, int tier, const char *name) {
    // The parts have the same object names in every tier, so the search must stay within one
    // tier's block. Null when the tier or the part does not exist.
    QWidget *block = page->tierBlock(tier);
    return block ? block->findChild<QWidget *>(QString::fromUtf8(name)) : nullptr;
}

QLineEdit *tierField(ReachInfoPage *page, int tier, const char *name) {
    auto *row = qobject_cast<ItemEditor *>(tierPart(page, tier, name));
    return row ? row->editor()->field() : nullptr;
}

// Joins all texts of the row, so callers check with contains() and not for equality. The result is
// empty if the row does not exist.
QString tierLabel(ReachInfoPage *page, int tier, const char *name) {
    auto *row = tierPart(page, tier, name);
    QStringList out;
    if (row)
        for (auto *t : row->findChildren<SuperRichText *>())
            out << t->text();
    return out.join(u'|');
}

// Presses choice `index` of a tier's box list ("前提条件" or "优惠方式").
void tierChoice(ReachInfoPage *page, int tier, const char *title, int index) {
    auto *list = qobject_cast<CheckBoxList *>(tierPart(page, tier, (std::string("choice:") + title).c_str()));
    QVERIFY(list);
    // `index` must be one the list has: value() gives a null pointer beyond the end.
    drive::press(list->boxes().value(index)->button());
    // The labels of the tier change after the choice, so they get a moment before being read.
    QTest::qWait(30);
}

void addTiers(ReachInfoPage *page, int n) {
    for (int i = 0; i < n; ++i)
        drive::press(page->addTierButton());
}

class TestReachInfoPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // Refusals in their order; nothing is sent.
    void checks_data() {
        // In a tier, y as the third part means an amount off and d a discount: "100:10:y" is 10
        // off from 100, "3:12:d" a discount typed as 12.
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QStringList>("tiers"); // threshold:benefit:type per tier ("-" erased after typing)
        QTest::addColumn<QString>("toast");
        QTest::newRow("1000 left out") << 2 << 1000 << QStringList{"100:10:y"} << "货品不能超过999个";
        QTest::newRow("no tier") << 0 << 0 << QStringList{} << "没有设置任何满减方式，不能保存";
        // The second part is empty here. split() keeps empty parts, so there are still three.
        QTest::newRow("second without benefit") << 0 << 0 << QStringList{"100:10:y", "200::y"}
                                                << "第2种满减方式输入不完整！\n不能保存";
        // A threshold typed and then erased must count as not given, and not as 0, which is a
        // valid threshold.
        QTest::newRow("threshold erased") << 0 << 0 << QStringList{"-:10:y"} << "第1种满减方式输入不完整！\n不能保存";
        QTest::newRow("discount above 10") << 0 << 0 << QStringList{"3:12:d"} << "第1种满减方式折扣必须大于0，不能超过10";
        QTest::newRow("discount 0") << 0 << 0 << QStringList{"100:10:y", "3:0:d"} << "第2种满减方式折扣必须大于0，不能超过10";
        // The first tier has a bad discount and the second is incomplete, yet the message is about
        // the second: all tiers are checked for completeness before any discount is.
        QTest::newRow("incomplete before a bad discount") << 0 << 0 << QStringList{"3:12:d", "200::y"}
                                                          << "第2种满减方式输入不完整！\n不能保存";
    }
    void checks() {
        QFETCH(int, scope);
        QFETCH(int, goods);
        QFETCH(QStringList, tiers);
        QFETCH(QString, toast);
        EditorHost<ReachInfoPage> h;
        h.open();
        *h.page->rules()->fields().selectGoodsType = scope;
        for (int i = 0; i < goods; ++i)
            h.page->rules()->goodsList << 100000 + i;
        addTiers(h.page, int(tiers.size()));
        for (int i = 0; i < tiers.size(); ++i) {
            const QStringList parts = tiers[i].split(':');
            // Tiers start as an amount off, so only a discount tier needs its choice changed.
            if (parts[2] == "d")
                tierChoice(h.page, i, "优惠方式", 1);
            if (parts[0] == "-") {
                stafftest::typeInto(tierField(h.page, i, "reach"), "5");
                clearField(tierField(h.page, i, "reach"));
            } else {
                stafftest::typeInto(tierField(h.page, i, "reach"), parts[0]);
            }
            // An empty benefit is left untouched and not typed.
            if (!parts[1].isEmpty())
                stafftest::typeInto(tierField(h.page, i, "reduce"), parts[1]);
        }
        drive::press(h.page->saveButton());
        QTest::qWait(50);
        QTRY_VERIFY2(h.toasted(toast), qPrintable(h.toasts.texts().join('|')));
        QCOMPARE(h.saves("mall/reach/info"), 0);
    }

    // Tiers: labels follow the choices and keep the values; a delete asks and
    // keeps the order; "促销叠加" and a threshold of 0 are sent; an empty name saves.
    void tiers() {
        // Three tiers get the thresholds 0, 100, 200 and the benefits 7, 8, 9; the different
        // numbers show later which tier is which.
        EditorHost<ReachInfoPage> h;
        h.open();
        addTiers(h.page, 3);
        QVERIFY(h.page->tierBlock(2));
        for (int i = 0; i < 3; ++i) {
            stafftest::typeInto(tierField(h.page, i, "reach"), QString::number(i * 100));
            stafftest::typeInto(tierField(h.page, i, "reduce"), QString::number(i + 7));
        }
        QVERIFY(tierLabel(h.page, 1, "reach").contains("满多少元"));
        tierChoice(h.page, 1, "前提条件", 1);
        QVERIFY(tierLabel(h.page, 1, "reach").contains("满多少件"));
        QVERIFY(tierLabel(h.page, 1, "reduce").contains("立减(元)"));
        QCOMPARE(tierField(h.page, 1, "reduce")->placeholderText(), QStringLiteral("输入金额"));
        tierChoice(h.page, 1, "优惠方式", 1);
        QVERIFY(tierLabel(h.page, 1, "reduce").contains("打几折"));
        QCOMPARE(tierField(h.page, 1, "reduce")->placeholderText(), QStringLiteral("示例：输入8代表8折"));
        // The 8 stays while its meaning changes, from 8 yuan off to a price of 80 percent.
        QCOMPARE(tierField(h.page, 1, "reduce")->text(), QStringLiteral("8"));
        QCOMPARE(tierField(h.page, 1, "reach")->text(), QStringLiteral("100"));

        // the first of three: declined, then confirmed
        drive::press(tierPart(h.page, 0, "removeTier"));
        QString question;
        QVERIFY(custscreen::answer(false, &question));
        QVERIFY(question.contains("确认删除当前满减方式吗？"));
        QTest::qWait(30);
        // Declining leaves all three tiers.
        QTRY_COMPARE(h.page->record().reach.size(), 3);
        drive::press(tierPart(h.page, 0, "removeTier"));
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&] { return h.page->record().reach.size() == 2; }));
        QTest::qWait(30);
        // The tiers move up: the block at 0 is now the former second one with 100, and the block
        // at 1 the former third with 200.
        QTRY_COMPARE(tierField(h.page, 0, "reach")->text(), QStringLiteral("100"));
        QCOMPARE(tierField(h.page, 1, "reach")->text(), QStringLiteral("200"));
        // a threshold of 0 is a value
        clearField(tierField(h.page, 1, "reach"));
        stafftest::typeInto(tierField(h.page, 1, "reach"), "0");

        drive::press(h.page->stackBox()->box());
        // The box writes to the record at once, before the save.
        QCOMPARE(h.page->record().repeatOtherPromote, std::optional<bool>(true));
        // Saves by keyboard, the same as the button does.
        custscreen::altS(h.page);
        QVERIFY(waitFor([&] { return h.isClosed(); }));
        const Json body = h.bodies("POST", "mall/reach/info").first();
        // The discount is sent as typed, 8.0 and not 0.8 as in the limited-time editor. "j" goes
        // with the tier set to pieces, "y" with an amount of money, "d" with a discount; the other
        // tier kept both defaults.
        QCOMPARE(text(body["reach"]["reach"]),
                 QStringLiteral(R"([{"reach":100.0,"reach_type":"j","reduce":8.0,"reduce_type":"d"},{"reach":0.0,"reach_type":"y","reduce":9.0,"reduce_type":"y"}])"));
        QCOMPARE(text(body["reach"]["repeat_other_promote"]), QStringLiteral("true"));
        // Unlike the other two editors, this one accepts a scheme without a name.
        QCOMPARE(text(body["reach"]["name"]), QString());
        // The default length is 30 days here, against ten in the limited-time editor.
        QCOMPARE(text(body["reach"]["end_date"]), day(30) + " 23:59:59");
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
        const auto saved = h.result<ReachInfoData>();
        QVERIFY(saved && saved->id);
        QVERIFY(h.mall().scheme(Kind::reach, int(*saved->id)));
    }

    // A stored scheme opens with its tiers, customers and goods; unticking
    // "促销叠加" writes false; Alt+S twice sends one PUT, which keeps the id.
    void stored() {
        EditorHost<ReachInfoPage> h;
        // Holds the answer for 300 ms, so the second Alt+S and the press on the button arrive
        // while the first save is still running.
        h.sb.server().delayNext("PUT", "mall/reach/info", 300);
        h.open(2); // 下装满3件8折
        QVERIFY(h.page->loaded());
        QVERIFY(tierLabel(h.page, 0, "reach").contains("满多少件"));
        QCOMPARE(tierField(h.page, 0, "reach")->text(), QStringLiteral("3"));
        QCOMPARE(tierField(h.page, 1, "reduce")->text(), QStringLiteral("7"));
        QVERIFY(drive::shows(h.page, QStringLiteral("零售价,  批发价")));
        QVERIFY(drive::shows(h.page, QStringLiteral("添加参与货品，已选8款")));
        QVERIFY(h.page->stackBox()->value());
        drive::press(h.page->stackBox()->box());
        // Unticking must store false and not leave the value empty.
        QCOMPARE(h.page->record().repeatOtherPromote, std::optional<bool>(false));
        custscreen::altS(h.page);
        custscreen::altS(h.page);
        drive::press(h.page->saveButton());
        QVERIFY(waitFor([&] { return h.isClosed(); }));
        // Three attempts to save, one request.
        QCOMPARE(h.saves("mall/reach/info"), 1);
        const Json put = h.bodies("PUT", "mall/reach/info").first();
        QCOMPARE(put["goods_id_list"].size(), size_t(8));
        // The id is the one the scheme was opened with.
        QCOMPARE(h.result<ReachInfoData>()->id, std::optional<qint64>(2));
    }
};

// ---- the special-price editor ----

using SpecialHost = EditorHost<SpecialInfoPage>;

QList<int> askedIds(const Json &body) {
    QList<int> out;
    for (const auto &id : body["goods_id_list"])
        out << id.get<int>();
    return out;
}

// Only the loaded rows; record().goodsIdList holds the ids the scheme has, loaded or not.
QList<qint64> rowIds(SpecialInfoPage *page) {
    QList<qint64> out;
    for (const auto &g : page->dataList)
        out << g.id.value_or(0);
    return out;
}

// The range of the bar grows with each page, so its end is read anew in every round. Twenty rounds
// at most, so a list that never ends cannot hang the test.
void scrollToEnd(SpecialHost &h) {
    for (int i = 0; i < 20 && !h.page->noMore; ++i) {
        QScrollBar *bar = h.page->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTest::qWait(30);
        h.settle();
    }
}

// The special-price field of a spec, once its row is on screen.
QLineEdit *specialField(SpecialInfoPage *page, qint64 goods, qint64 spec) {
    // The field is looked up by its goods and spec together, as one goods has a field for each
    // spec. Rows appear with the list, hence the wait; the result is null if no such field turned
    // up.
    TextEditor *editor = nullptr;
    waitFor([&] {
        return (editor = page->findChild<TextEditor *>(QStringLiteral("special:") + SpecialInfoPage::inputKey(goods, spec))) &&
               editor->isVisible();
    });
    return editor ? editor->field() : nullptr;
}

// The spec ids of a world goods, default first.
QList<int> specsOf(SandboxWorld &world, int goods) {
    // The default spec is also among "specs" and is skipped there, so it comes once. For unknown
    // goods the list is empty, so callers that take first() need goods the firm has.
    QList<int> out;
    const Json *g = world.goods().find(goods);
    if (!g)
        return out;
    out << g->value("default_spec_id", 0);
    for (const Json &s : g->value("specs", Json::array()))
        if (s.value("id", 0) != out.first())
            out << s.value("id", 0);
    return out;
}

class TestSpecialInfoPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // 45 goods load 20, 20 and 5 at the default level for the scheme; an id the
    // service lacks is left out of the rows, kept in the list.
    void pagesOfTwenty() {
        SpecialHost h;
        QList<int> goods = h.worldGoods(44);
        std::reverse(goods.begin(), goods.end());
        // Index 5 is in the first page, so a short answer to that page must not shift the next
        // one.
        goods.insert(5, 987654);
        const int id = storeSpecial(h.mall(), goods);
        h.open(id);
        QVERIFY(h.page->loaded());
        // a goods of the first page removed: the next page still starts at the 21st id
        QWidget *row = nullptr;
        // Each row carries its goods id in its object name, so this is surely the row of goods[0].
        QVERIFY(waitFor([&] { return (row = h.page->findChild<QWidget *>(QStringLiteral("specialRow:%1").arg(goods[0]))) && row->isVisible(); }));
        drive::press(row->findChild<QWidget *>("specialRemove"));
        QTest::qWait(30);
        scrollToEnd(h);
        const QList<Json> asked = h.bodies("POST", "mall/special/raw_goods_list");
        QCOMPARE(asked.size(), 3);
        QCOMPARE(askedIds(asked[0]), goods.mid(0, 20));
        // With goods[0] removed from the list, a page cut at index 20 of the shortened list would
        // start at goods[21] and skip one goods.
        QCOMPARE(askedIds(asked[1]), goods.mid(20, 20));
        QCOMPARE(askedIds(asked[2]), goods.mid(40, 5));
        for (const Json &b : asked) {
            // Level 2 is 零售价; every page must ask for the same level and name the scheme, from
            // which its special prices are answered.
            QCOMPARE(text(b["price_level_id"]), QStringLiteral("2"));
            QCOMPARE(text(b["promote_id"]), QString::number(id));
        }
        // Of the 45 ids, the removed one and the unknown one have no row, which leaves 43. The
        // record below still has 44, since the unknown id stays in it.
        QList<qint64> expected;
        for (int g : goods.mid(1))
            if (g != 987654)
                expected << g;
        QCOMPARE(rowIds(h.page), expected);
        QCOMPARE(h.page->record().goodsIdList.size(), 44);
    }

    // A card: each spec with the default level's price; code and name open the goods card.
    void card() {
        SpecialHost h;
        h.open(storeSpecial(h.mall(), {2051}));
        // Waits until the row is on screen, so that the texts gathered next exist.
        QVERIFY(specialField(h.page, 2051, 1));
        QStringList specs, prices;
        for (auto *t : h.page->findChildren<SuperRichText *>()) {
            if (t->objectName() == "specName")
                specs << t->text();
            if (t->objectName() == "specPrice")
                prices << t->text();
        }
        QCOMPARE(specs, (QStringList{"规格：件", "规格：箱"}));
        QCOMPARE(prices, (QStringList{"零售价：79.0", "零售价：1500.0"}));
        QCOMPARE(h.page->findChild<SuperRichText *>("goodsName")->text(), QStringLiteral("T2401男士纯棉圆领T恤"));
        QVERIFY(h.page->clearButton()->isVisible());
        // The large add mark belongs to the empty page and gives way once there are goods.
        QVERIFY(!h.page->addMark()->isVisibleTo(h.page));
        drive::press(h.page->findChild<QWidget *>("goodsCaption"));
        auto *card = stafftest::topPage<GoodsInfoPage>();
        QVERIFY(card);
        QCOMPARE(card->goodsId(), 2051);
        ModalRoute::closeOwn(card);
        QVERIFY(waitFor([] { return !stafftest::topPage<GoodsInfoPage>(200); }));
        QCOMPARE(stafftest::topPage<SpecialInfoPage>(), h.page);
    }

    // Picked goods go first, each once; what was typed stays through the reload;
    // a removal drops only that goods' prices and asks nothing again.
    void pickAndRemove() {
        // The first opening only finds out which goods the picker lists in its first two rows; the
        // scheme for the real run is then built around them.
        SpecialHost h;
        h.open();
        QVERIFY(h.page->addMark()->isVisibleTo(h.page));
        drive::press(h.page->addMark());
        MultiSelectGoodsPage *p = picker();
        QVERIFY(p);
        const int seven = p->rows()[0].id.get(), three = p->rows()[1].id.get();
        ModalRoute::closeOwn(p);
        QVERIFY(waitFor([&] { return !ModalRoute::top()->findChild<MultiSelectGoodsPage *>(); }));
        // Two goods that are neither of the picker's first two, so that the picks overlap the list
        // in exactly one goods.
        QList<int> others;
        for (int g : h.worldGoods(40))
            if (g != seven && g != three && others.size() < 2)
                others << g;
        const int five = others[0], nine = others[1];
        ModalRoute::closeOwn(h.page);
        // The first editor must have delivered its result before open() resets the shared slot.
        QVERIFY(waitFor([&] { return h.isClosed(); }));

        h.open(storeSpecial(h.mall(), {three, five, nine}));
        const int spec3 = specsOf(h.world(), three).first(), spec5 = specsOf(h.world(), five).first();
        stafftest::typeInto(specialField(h.page, three, spec3), QStringLiteral("12.5"));
        stafftest::typeInto(specialField(h.page, five, spec5), QStringLiteral("20"));
        drive::press(h.page->addButton());
        p = picker();
        QVERIFY(p);
        // Picks `seven`, which is new, and `three`, which is already in the list.
        for (int i : {0, 1})
            drive::press(p->listView()->rowWidget(i)->findChild<ExCheckBox *>(QStringLiteral("goodsCheck"))->box());
        drive::press(p->saveButton());
        QVERIFY(waitFor([&] { return !ModalRoute::top()->findChild<MultiSelectGoodsPage *>(); }));
        h.settle();
        // The picks `seven`, `three` come before `three`, `five`, `nine`; the second `three` is
        // dropped, so `three` keeps one place, behind `seven`.
        QCOMPARE(h.page->record().goodsIdList, (QList<qint64>{seven, three, five, nine}));
        QCOMPARE(rowIds(h.page), (QList<qint64>{seven, three, five, nine}));
        // Adding goods loads the list again, and the service knows nothing of the unsaved 12.5, so
        // the editor must have kept it.
        QCOMPARE(specialField(h.page, three, spec3)->text(), QStringLiteral("12.5"));

        // Counted just before the removal, to show that the removal asks for nothing.
        const int asked = int(h.bodies("POST", "mall/special/raw_goods_list").size());
        drive::press(h.page->findChild<QWidget *>(QStringLiteral("specialRow:%1").arg(three))->findChild<QWidget *>("specialRemove"));
        QTest::qWait(30);
        QTRY_COMPARE(rowIds(h.page), (QList<qint64>{seven, five, nine}));
        QCOMPARE(h.page->record().goodsIdList, (QList<qint64>{seven, five, nine}));
        QVERIFY(!h.page->priceInput(three, spec3));
        QCOMPARE(h.page->priceInput(five, spec5)->text(), QStringLiteral("20"));
        // The keys have the form goods-spec. The dash is needed in the comparison, or goods 12
        // would also match a key of goods 123.
        for (const auto &[key, input] : h.page->priceInputs())
            QVERIFY(!key.startsWith(QString::number(three) + "-"));
        QCOMPARE(int(h.bodies("POST", "mall/special/raw_goods_list").size()), asked);

        // cleared after the question: the add mark again
        drive::press(h.page->clearButton());
        QVERIFY(custscreen::answer(true));
        h.settle();
        QVERIFY(h.page->record().goodsIdList.isEmpty());
        // The typed prices go with the goods; otherwise they would come back if the same goods
        // were added again.
        QVERIFY(h.page->priceInputs().isEmpty());
        QVERIFY(waitFor([&] { return h.page->addMark()->isVisibleTo(h.page); }));
    }

    // Saving: the default spec needs its price; other empty specs ask first;
    // prices go as typed; the service then answers them as the scheme's.
    void prices() {
        SpecialHost h;
        const QList<int> specs = specsOf(h.world(), 2051); // 件, 箱
        h.open(storeSpecial(h.mall(), {2051}));
        drive::press(h.page->saveButton());
        // Only the default spec is mandatory, and the message names the goods and the spec.
        QVERIFY(waitFor([] { return drive::dialogShows(QStringLiteral("输入信息不完整...\n提示：货品【男士纯棉圆领T恤】的【件】规格必须输入特价")); }));
        ModalRoute::closeOwn(ModalRoute::top());
        QTest::qWait(30);
        QCOMPARE(h.saves("mall/special/info"), 0);

        // the price takes the firm's two places, and goes as typed
        stafftest::typeInto(specialField(h.page, 2051, specs[0]), QStringLiteral("9.9x05"));
        // The x is refused, the 0 makes 9.90, and the 5 is refused as a third decimal place.
        QCOMPARE(specialField(h.page, 2051, specs[0])->text(), QStringLiteral("9.90"));
        // only 箱 empty: asked; declined, nothing sent
        drive::press(h.page->saveButton());
        QString question;
        QVERIFY(custscreen::answer(false, &question));
        QVERIFY(question.contains("有些货品规格没有输入特价，继续保存吗?"));
        // Time for a save to go out in spite of the refusal, before the requests are counted.
        QTest::qWait(30);
        QCOMPARE(h.saves("mall/special/info"), 0);
        drive::press(h.page->saveButton());
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&] { return h.isClosed(); }));
        const Json put = h.bodies("PUT", "mall/special/info").first();
        // The price is sent as the typed text, with its last zero, and 箱 is left out of the list
        // because it has no price.
        QCOMPARE(text(put["goods_list"]), QStringLiteral(R"([{"id":2051,"spec_id":%1,"price":"9.90"}])").arg(specs[0]));
        QCOMPARE(text(put["special"]["goods_id_list"]), QStringLiteral("[2051]"));

        const int id = h.result<SpecialInfoData>()->id.value_or(0);
        h.open(id);
        // The stored price comes back as a number, so 9.90 is now shown as 9.9.
        QCOMPARE(specialField(h.page, 2051, specs[0])->text(), QStringLiteral("9.9"));
        QCOMPARE(specialField(h.page, 2051, specs[1])->text(), QString());
    }

    // Refusals in their order (the name is not trimmed); nothing is sent.
    void checks_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("goods");
        QTest::addColumn<QString>("toast");
        QTest::newRow("no name") << "" << 1 << "活动名称不能为空";
        // Two spaces pass as a name, so the next check, on the goods, is the one that answers.
        QTest::newRow("no goods") << "  " << 0 << "货品不能为空！";
        QTest::newRow("1000 goods") << "特价" << 1000 << "货品不能超过999个";
    }
    void checks() {
        QFETCH(QString, name);
        QFETCH(int, goods);
        QFETCH(QString, toast);
        SpecialHost h;
        QList<int> ids;
        for (int i = 0; i < goods; ++i)
            ids << 100000 + i;
        // An existing scheme is opened, so even the rows with 0 or 1000 goods need no picking.
        h.open(storeSpecial(h.mall(), ids));
        // The stored scheme has a name, which must go before the one under test is typed.
        clearField(qobject_cast<QLineEdit *>(stafftest::input(h.page, QStringLiteral("活动名称"))));
        if (!name.isEmpty())
            h.typeName(name);
        h.sb.server().clearRequests();
        drive::press(h.page->saveButton());
        QTest::qWait(50);
        QTRY_VERIFY2(h.toasted(toast), qPrintable(h.toasts.texts().join('|')));
        QCOMPARE(h.saves("mall/special/info"), 0);
    }

    // 999 goods pass the count: the pages never loaded are loaded before the
    // price checks (here the first goods lacks its price).
    void pagesLoadedBeforeSaving() {
        SpecialHost h;
        QList<int> ids = h.worldGoods(60);
        // Fills the list up to exactly 999, the highest number allowed, with ids outside the
        // shop's range of real goods.
        for (int i = 0; ids.size() < 999; ++i)
            ids << 900000 + i;
        h.open(storeSpecial(h.mall(), ids));
        // Opening loads one page only; the other pages are left for the save.
        QCOMPARE(h.bodies("POST", "mall/special/raw_goods_list").size(), 1);
        drive::press(h.page->saveButton());
        // The save first works through the remaining pages one after another, hence the long limit
        // of 20 seconds.
        QVERIFY(waitFor([] { return topShows(QStringLiteral("规格必须输入特价")); }, 20000));
        QVERIFY(waitFor([&] { return h.page->noMore; }, 20000));
        // 999 ids make 49 full pages of 20 and a last one of 19, so 50 requests with the first.
        QCOMPARE(h.bodies("POST", "mall/special/raw_goods_list").size(), 50);
        QVERIFY(!h.toasted(QStringLiteral("货品不能超过999个")));
        QCOMPARE(h.saves("mall/special/info"), 0);
    }

    // Repeat: the stored days start ticked; a dismissed sheet changes nothing;
    // a month's days carry over to the week where it has them.
    void repeat() {
        SpecialHost h;
        h.open(storeSpecial(h.mall(), {2051}, QStringLiteral("每周"), QStringLiteral("1,3")));
        // Reads the row again at every call, so it can be used in the repeated checks.
        const auto shown = [&] { return h.page->repeatRow()->item()->valueText()->text(); };
        QCOMPARE(shown(), QStringLiteral("每周1,3"));
        // The entries are 0 for 每天, 1 for 每周 and 2 for 每月; the last two open a second sheet with
        // the days.
        choose(h.page->repeatRow(), 1);
        QCOMPARE(tickedDays(), (QList<int>{1, 3}));
        // Ticks nothing and dismisses the sheet.
        QVERIFY(stafftest::chooseInSheet({}, false));
        QTest::qWait(40);
        QTRY_COMPARE(shown(), QStringLiteral("每周1,3"));

        // the week's days carry over to the month: 1 off, 15 on
        choose(h.page->repeatRow(), 2);
        QCOMPARE(tickedDays(), (QList<int>{1, 3}));
        // The numbers are positions from 0, and a press switches the entry: 0 takes day 1 off and
        // 14 puts day 15 on, so 1,3 becomes 3,15.
        QVERIFY(stafftest::chooseInSheet({0, 14}));
        QTest::qWait(40);
        QTRY_COMPARE(shown(), QStringLiteral("每月3,15"));
        // a dismissed week sheet keeps the month
        choose(h.page->repeatRow(), 1);
        QVERIFY(stafftest::chooseInSheet({}, false));
        QTest::qWait(40);
        QTRY_COMPARE(shown(), QStringLiteral("每月3,15"));
        // The record is checked besides the label: choosing 每周 must not change the type until its
        // sheet is confirmed.
        QCOMPARE(h.page->record().repeatType, std::optional<QString>(QStringLiteral("每月")));

        // 每月 "3,15", then 每周 confirmed unchanged: "3"
        choose(h.page->repeatRow(), 1);
        // Of 3 and 15 a week has only 3.
        QCOMPARE(tickedDays(), (QList<int>{3}));
        QVERIFY(stafftest::chooseInSheet({}));
        QTest::qWait(40);
        QTRY_COMPARE(shown(), QStringLiteral("每周3"));
        choose(h.page->repeatRow(), 1);
        // Pressed in the order 5, 2 and added to the ticked 3; the result is in ascending order
        // all the same.
        QVERIFY(stafftest::chooseInSheet({4, 1})); // 5, then 2
        QTest::qWait(40);
        QTRY_COMPARE(shown(), QStringLiteral("每周2,3,5"));
        choose(h.page->repeatRow(), 0);
        QCOMPARE(shown(), QStringLiteral("每天"));
        // 每天 needs no days, so the old ones are replaced by an empty string.
        QCOMPARE(h.page->record().repeatDays, std::optional<QString>(QString()));
    }
};

// ---- what the three editors share ----

class TestSchemeEditors : public QObject {
    Q_OBJECT

    template <class Page>
    void failedLoadRun(const QString &path) {
        // 4040 is an id that no scheme has, so the service answers with an error.
        EditorHost<Page> h;
        h.open(4040);
        QVERIFY(h.toasted(QStringLiteral("活动不存在")));
        QVERIFY(!h.page->loaded());
        drive::press(h.page->saveButton());
        QTest::qWait(50);
        // The save button still responds, but with a message of its own instead of a request.
        QTRY_VERIFY(h.toasted(QString::fromUtf8(promote_info::kNotLoaded)));
        QCOMPARE(h.saves(path), 0);
        QVERIFY(!h.isClosed());
    }

    // `prepare` gives the scheme to open (0: a new one), `fill` makes it savable.
    template <class Page, class Record>
    void oneAtATimeRun(const QString &path, const std::function<int(EditorHost<Page> &)> &prepare,
                       const std::function<void(EditorHost<Page> &)> &fill) {
        // Shows for one editor that a second save cannot start before the first has ended. The
        // held answer keeps the first one open for as long as the test needs.
        EditorHost<Page> h;
        // Runs before the editor opens, because it may have to store the scheme that is opened.
        const int id = prepare(h);
        // A stored scheme is saved by PUT and a new one by POST, so the held method depends on the
        // id.
        h.sb.server().holdNext(id ? "PUT" : "POST", path);
        h.open(id ? std::optional<qint64>(id) : std::nullopt);
        QVERIFY(h.page->loaded());
        fill(h);
        drive::press(h.page->saveButton());
        QTest::qWait(20);
        drive::press(h.page->saveButton());
        custscreen::altS(h.page);
        h.sb.server().releaseHeld(); // the first save answers only now
        QVERIFY(waitFor([&] { return h.isClosed(); }));
        // A second save that was only put off would go out after the first, so it gets time to
        // appear.
        QTest::qWait(100);
        QCOMPARE(h.saves(path), 1);
        const auto saved = h.template result<Record>();
        QVERIFY(saved);
        if (id)
            QCOMPARE(saved->id, std::optional<qint64>(id)); // a PUT answers no id
        else
            QVERIFY(saved->id && *saved->id > 0);
    }

private Q_SLOTS:
    // A scheme that did not load stays read-only and saves nothing.
    void failedLoad() {
        failedLoadRun<LimitInfoPage>(QStringLiteral("mall/limit/info"));
        failedLoadRun<ReachInfoPage>(QStringLiteral("mall/reach/info"));
        failedLoadRun<SpecialInfoPage>(QStringLiteral("mall/special/info"));
    }

    // Presses (and Alt+S) while a save is under way send nothing more.
    void oneSaveAtATime() {
        // A new scheme needs a name to pass the checks; the stored one in the next run can be
        // saved as it is.
        oneAtATimeRun<LimitInfoPage, LimitInfoData>(
            QStringLiteral("mall/limit/info"), [](auto &) { return 0; },
            [](EditorHost<LimitInfoPage> &h) { h.typeName(QStringLiteral("快闪")); });
        oneAtATimeRun<LimitInfoPage, LimitInfoData>(QStringLiteral("mall/limit/info"), [](auto &) { return 1; }, [](auto &) {});
        oneAtATimeRun<ReachInfoPage, ReachInfoData>(QStringLiteral("mall/reach/info"), [](auto &) { return 1; }, [](auto &) {});
        oneAtATimeRun<SpecialInfoPage, SpecialInfoData>(
            QStringLiteral("mall/special/info"), [](EditorHost<SpecialInfoPage> &h) { return storeSpecial(h.mall(), {2051}); },
            [](EditorHost<SpecialInfoPage> &h) {
                // Both specs get a price. An empty default spec would stop the save, and another
                // empty spec would bring up a question, so the presses would not reach the
                // service.
                stafftest::typeInto(specialField(h.page, 2051, 1), "50");
                stafftest::typeInto(specialField(h.page, 2051, 2), "900");
            });
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        const QString dir = gallery::dir("promote");
        {
            EditorHost<LimitInfoPage> h;
            h.open();
            custscreen::shot(h.page, "limit_info_new_" + look, dir);
            // Opens a second editor over the first in the same window; the picture shows the one
            // on top.
            h.open(3);
            custscreen::shot(h.page, "limit_info_loaded_" + look, dir);
        }
        {
            EditorHost<ReachInfoPage> h;
            h.open();
            custscreen::shot(h.page, "reach_info_new_" + look, dir);
            h.open(2);
            custscreen::shot(h.page, "reach_info_loaded_" + look, dir);
        }
        EditorHost<SpecialInfoPage> h;
        h.open();
        custscreen::shot(h.page, "special_info_new_" + look, dir);
        h.open(storeSpecial(h.mall(), h.worldGoods(6), QStringLiteral("每周"), QStringLiteral("6,7")));
        // The first of the six goods, so its price field is on screen without scrolling.
        const int first = h.worldGoods(1).value(0);
        stafftest::typeInto(specialField(h.page, first, specsOf(h.world(), first).value(0)), "59");
        custscreen::shot(h.page, "special_info_loaded_" + look, dir);
    }
};

// ---- the routes over HTTP ----

Fetched<Json> call(Method method, const QString &path, Json body) {
    // Sends a request without any editor and waits for the answer while the event loop runs. The
    // body goes in postParam for PUT too.
    FetchArgs args{.method = method, .url = path, .postParam = std::move(body), .getParam = QueryParams{}};
    return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args)));
}

Json limitRecord(const Json &discount) {
    // A complete record in which only the discounts vary, so that a refusal can be traced to the
    // part a test has changed. The scope 1 makes the goods list count.
    return {{"begin_date", "2026-12-01 00:00:00"}, {"day_begin_time", "00:00:00"}, {"day_end_time", "23:59:59"},
            {"discount", discount}, {"end_date", "2026-12-31 23:59:59"}, {"id", nullptr}, {"name", "年终折扣"},
            {"repeat_days", ""}, {"repeat_type", nullptr}, {"select_goods_type", 1}, {"status", 1}};
}

class TestSchemeRoutes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What the service refuses, and what it stores and lists.
    void refusals_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("refusal");
        // A valid discount for the first row, so that the unknown goods are the only reason to
        // refuse it.
        const Json okDiscount = Json::array({{{"discount", 0.8}, {"level_id", 2}, {"level_name", "零售价"}}});
        // 2051 exists, and the message names only the id that does not.
        QTest::newRow("goods the firm lacks")
            << "mall/limit/info" << QString::fromStdString(Json{{"id", nullptr}, {"limit", limitRecord(okDiscount)}, {"goods_id_list", Json::array({2051, 987654})}}.dump())
            << "货品不存在：987654";
        // The level is looked up by its id, but the message uses the name sent with it.
        QTest::newRow("a level the firm lacks")
            << "mall/limit/info"
            << QString::fromStdString(Json{{"id", nullptr}, {"limit", limitRecord(Json::array({{{"discount", 0.8}, {"level_id", 99}, {"level_name", "批发二"}}}))}, {"goods_id_list", Json::array({2051})}}.dump())
            << "报价类型不存在：批发二";
        const Json special{{"goods_id_list", Json::array({2051})}, {"name", "特价"}, {"status", 1}};
        QTest::newRow("a spec the goods lacks")
            << "mall/special/info"
            << QString::fromStdString(Json{{"id", nullptr}, {"special", special}, {"goods_list", Json::array({{{"id", 2051}, {"spec_id", 77}, {"price", "9"}}})}}.dump())
            << "货品【男士纯棉圆领T恤】没有这个规格";
        // One row for each kind of bad price: zero, not a number, and below zero. Each row is
        // named after its price.
        for (const char *price : {"0", "abc", "-3"})
            QTest::newRow(price) << "mall/special/info"
                                 << QString::fromStdString(Json{{"id", nullptr}, {"special", special}, {"goods_list", Json::array({{{"id", 2051}, {"spec_id", 1}, {"price", price}}})}}.dump())
                                 << "货品【男士纯棉圆领T恤】的特价必须是大于0的数字";
    }
    void refusals() {
        QFETCH(QString, path);
        QFETCH(QString, body);
        QFETCH(QString, refusal);
        // Serves only for its sandbox and server; no editor is opened.
        EditorHost<LimitInfoPage> h;
        const size_t before = h.mall().schemes(path.contains("limit") ? Kind::limit : Kind::special).size();
        const auto reply = call(Method::POST, path, Json::parse(body.toStdString()));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.failureText(), refusal);
        // A refused request must leave nothing behind, so the number of stored schemes is compared
        // as well as the message.
        QCOMPARE(h.mall().schemes(path.contains("limit") ? Kind::limit : Kind::special).size(), before);
    }

    // POST stores a new scheme under a new id (the list shows it first); PUT
    // answers no id and replaces it; a special scheme's prices come back with its goods.
    void storesAndLists() {
        EditorHost<LimitInfoPage> h;
        const Json discount = Json::array({{{"discount", 0.8}, {"level_id", 2}, {"level_name", "零售价"}}});
        const auto posted = call(Method::POST, "mall/limit/info", {{"id", nullptr}, {"limit", limitRecord(discount)}, {"goods_id_list", Json::array({2051, 2052})}});
        QVERIFY(posted.ok());
        const Json *newId = replyData(posted);
        // The answer to a POST is just the new id, as a whole number.
        QVERIFY(newId && newId->is_number_integer());
        const int id = newId->get<int>();
        QCOMPARE(h.mall().schemeGoods(Kind::limit, id), (QList<int>{2051, 2052}));
        const auto list = QCoro::waitFor(MallModel::getLimitList(1, 50));
        QCOMPARE(list.value(0).name, std::optional<QString>(QStringLiteral("年终折扣")));
        Json changed = limitRecord(discount);
        changed["name"] = "年终折扣二";
        // Changes the scope to all goods, while the request below still sends one id; the service
        // must not keep it.
        changed["select_goods_type"] = 0;
        const auto put = call(Method::PUT, "mall/limit/info", {{"id", id}, {"limit", changed}, {"goods_id_list", Json::array({2051})}});
        QVERIFY(put.ok());
        // replyData gives null for an answer without data, which is what a PUT returns.
        QVERIFY(!replyData(put));
        QCOMPARE(text(h.mall().scheme(Kind::limit, id)->value("name", Json())), QStringLiteral("年终折扣二"));
        QVERIFY(h.mall().schemeGoods(Kind::limit, id).isEmpty()); // all goods: none listed

        // a special scheme: its prices as the goods' special_price; a level without a price has none
        const auto sp = call(Method::POST, "mall/special/info",
                             {{"id", nullptr}, {"special", {{"goods_id_list", Json::array({2051, 2052})}, {"name", "特价"}}},
                              {"goods_list", Json::array({{{"id", 2051}, {"spec_id", 2}, {"price", "1299.50"}}})}});
        QVERIFY(sp.ok());
        // The id is needed below to ask for the goods with this scheme's prices.
        const int spId = replyData(sp)->get<int>();
        const auto got = call(Method::POST, "mall/special/raw_goods_list",
                              {{"price_level_id", 2}, {"goods_id_list", Json::array({987654, 2051})}, {"promote_id", spId}});
        // Two ids were asked for, one of them unknown: that is no error, and the answer has one
        // row.
        QVERIFY(got.ok());
        const Json rows = *replyData(got);
        QCOMPARE(rows.size(), size_t(1));
        // Only the spec that was given a price has "special_price". The text "1299.50" has become
        // the number 1299.5.
        QCOMPARE(text(rows[0]["price_list"]),
                 QStringLiteral(R"([{"price":79.0,"spec_id":1,"spec_name":"件"},{"price":1500.0,"spec_id":2,"spec_name":"箱","special_price":1299.5}])"));
        QCOMPARE(text(rows[0]["default_spec_id"]), QStringLiteral("1"));
        QCOMPARE(text(rows[0]["code"]), QStringLiteral("T2401"));
        const auto noLevel = call(Method::POST, "mall/special/raw_goods_list", {{"price_level_id", 9}, {"goods_id_list", Json::array({2051})}, {"promote_id", nullptr}});
        // The firm has no level 9, so the specs are listed without any price, and the request
        // still succeeds.
        QCOMPARE(text((*replyData(noLevel))[0]["price_list"]),
                 QStringLiteral(R"([{"spec_id":1,"spec_name":"件"},{"spec_id":2,"spec_name":"箱"}])"));
        FetchArgs info{.url = QStringLiteral("mall/special/info"), .getParam = QueryParams{{QStringLiteral("id"), spId}}};
        const auto stored = QCoro::waitFor(DioUtils::instance().fetch<>(std::move(info)));
        // The prices are not part of the stored scheme's own answer; an editor gets them with the
        // goods from raw_goods_list.
        QVERIFY(!replyData(stored)->contains("goods_list"));
    }
};

KELVO_TEST_CLASS(TestLimitInfoPage);
KELVO_TEST_CLASS(TestReachInfoPage);
KELVO_TEST_CLASS(TestSpecialInfoPage);
KELVO_TEST_CLASS(TestSchemeEditors);
KELVO_TEST_CLASS(TestSchemeRoutes);

} // namespace promo_edit_test

#include "tst_promote_info_pages.moc"
