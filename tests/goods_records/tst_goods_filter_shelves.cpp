/*
 * Drives the goods list's filter panel and the form that puts goods on shelves with simulated key
 * presses and clicks against a sandbox server, then checks what was sent and what changed. For the
 * filter, the panel writes its values into a GoodsListDrawerData when applied or cleared, the
 * list's next GET is built from that record, and the sandbox answers with the goods that match.
 * For the shelves form, ticked rows or a hand-made list of goods lead to one POST, after which the
 * store, the grid and the toasts are compared. The tests share the stack of open dialogs behind
 * ModalRoute::top(), so each dialog must be gone before the next step looks for its own page. A
 * Screen has to exist before a form or panel, and changes to the store come before the load that
 * should show them.
 */
#include "screen_fixture.h"
#include "clock/clock.h"
#include "forms/base/goods/goods_list_form.h"
#include "forms/base/goods/goods_shelves_form.h"
#include "pages/base/goods/goods_list_filter.h"
#include "sandbox_bills.h"
#include "sandbox_stock.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "util/firm.h"
#include "util/pub_function.h"
#include "util/sp_util.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/date_picker.h"
#include "widgets/editor/date_selector.h"
#include "widgets/editor/item_editor.h"
#include "widgets/editor/number_editor.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/list/list_sheet.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/widget_helpers.h"

#include <QDir>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace recordstest;
using drive::press;

namespace filtershelves {

// These two paths are matched against the requests the Screen has recorded: the first with GET for
// the list, the second with POST for putting goods on shelves.
const QString kList = QStringLiteral("base/goods/list");
const QString kShelves = QStringLiteral("base/goods/batch_edit_mall");

// The same format serves for the selectors' shown text, the min_date and max_date of the request,
// and the shelves_time the store holds, so one helper can be compared with all of them.
QString day(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// A JSON value as compact text, for comparing.
QString js(const Json &j) { return QString::fromStdString(j.dump()); }

// The goods list form of a mode, its first page loaded.
struct FilterListForm {
    // Held by reference, so the Screen must outlive this struct; tests declare it first, and
    // locals are destroyed in reverse order.
    Screen &screen;
    GoodsListForm *form;
    FilterListForm(Screen &s, int mall) : screen(s) {
        // Whatever is stored under this key is dropped before the form is built, so a form from an
        // earlier test can't shape this one.
        SpUtil::remove(QStringLiteral("goods_list_form"));
        SandboxBills::of(screen.server()).forgetAll();
        form = new GoodsListForm(mall, screen.host.win.get());
        form->resize(screen.host->size());
        form->show();
        // The wait sits in a lambda because a failing QTRY macro returns from the function around
        // it. Here that leaves the lambda alone: the test is marked as failed and the constructor
        // still runs to its end.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(!form->controller()->rows().isEmpty(), kelvo::test::kPatienceMs); }();
        QTest::qWait(20);
    }
    // The form is deleted while the window it was parented to is still alive, as the Screen is
    // destroyed later.
    ~FilterListForm() { delete form; }
    QList<MosraRowPtr> rows() const { return form->controller()->rows(); }
    QList<int> rowIds() const {
        QList<int> out;
        for (const auto &r : rows())
            out.append(r->cell(QStringLiteral("id"))->value().toInt());
        return out;
    }
    // Ticks a row without the mouse: first the grid's state is set, then the form's handler is
    // called by hand with the matching event, so that both know of the tick. The index must be one
    // of the loaded rows.
    void check(int i) {
        form->controller()->stateManager()->setRowChecked(rows().at(i), true);
        form->onRowChecked(MosraGridOnRowCheckedEvent::one(rows().at(i), true));
    }
    QString queryValue(const QString &key) {
        for (const auto &p : screen.lastQuery("GET", kList))
            if (p.first == key)
                return p.second;
        return QStringLiteral("<none>");
    }
    bool loading() const { return form->controller()->isLoading(); }
};

// Presses the form's own filter button, then waits until the panel reports itself loaded, since
// tags and ranges are looked up right afterwards. The result is null when no panel came up, so
// callers check it first.
GoodsListFilter *openFilterOf(GoodsListForm *form) {
    clickButton(form->filterButton());
    GoodsListFilter *panel = waitPage<GoodsListFilter>();
    // The lambda is needed here: a failing QTRY macro has a plain return, which would not compile
    // in a function that returns a pointer.
    if (panel)
        [&] { QTRY_VERIFY(panel->loaded()); }();
    return panel;
}

// The panel in its dialog over a record of the test's own.
GoodsListFilter *openFilterOn(GoodsListDrawerData *data, std::optional<QCoro::Task<std::optional<bool>>> &task) {
    // The task is kept in the caller's optional so that the dialog's result can be awaited after
    // the panel has been worked. The panel holds the caller's record by pointer, so that record
    // must live until the dialog is closed.
    task.emplace(showScaffoldDialog<bool>(new GoodsListFilter(data), {.width = 400}));
    GoodsListFilter *panel = waitPage<GoodsListFilter>();
    if (panel)
        [&] { QTRY_VERIFY(panel->loaded()); }();
    return panel;
}

// Replaces both bounds of a range, minimum first. Each field is selected and emptied with
// Backspace before typing, so an empty text clears a bound instead of leaving the old one. A
// missing range fails the test but returns from this helper alone, and the caller carries on.
void typeRange(GoodsListFilter *panel, const QString &title, const QString &min, const QString &max) {
    ScopeEditor *scope = panel->range(title);
    QVERIFY2(scope, qPrintable(title));
    for (auto [editor, text] : {std::pair{scope->minEditor(), min}, std::pair{scope->maxEditor(), max}}) {
        QLineEdit *line = editor->field();
        line->setFocus();
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        drive::typeText(line, text);
    }
}

// Reads the tag's "chosen" property. A tag that isn't there counts as not chosen, so a negative
// check on its own says nothing about whether the tag exists.
bool chosen(GoodsListFilter *panel, const QString &section, const QString &text) {
    ExButton *tag = panel->tag(section, text);
    return tag && tag->property("chosen").toBool();
}

// Picks a day of the month the date picker opens on, then "确定".
void pickDay(DateSelector *selector, const QDate &d) {
    QVERIFY(selector);
    clickButton(selector->button());
    // The picker opens as a dialog of its own over the filter, so from here until 确定 the top route
    // is the picker's and not the panel's.
    QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<CalendarView *>());
    QTest::qWait(40);
    CalendarView *calendar = ModalRoute::top()->findChild<CalendarView *>();
    // The month of the wanted day has to be on view before the grid is asked for its rectangle.
    // Four days before the 2nd of a month, for example, lie in the month before.
    calendar->showMonth(d);
    MonthDayGrid *grid = calendar->grid();
    drive::click(grid, Qt::LeftButton, Qt::NoModifier, grid->dayRect(d).center());
    // Confirms that the click landed on the wanted cell before 确定 is pressed; with nothing
    // selected, the message shows an empty date.
    QVERIFY2(calendar->selected() == d, qPrintable(day(calendar->selected().value_or(QDate()))));
    clickButton(ModalRoute::top()->findChild<ExButton *>(QStringLiteral("确定")));
    QTest::qWait(40);
}

// The store's first garment goods whose level prices and attributes the filters can read.
const Json *attributedGoods(SandboxGoods &store, int atLeastStock = 0) {
    Q_UNUSED(atLeastStock);
    // Goods qualify with at least two attribute entries and status 1, and goods without a status
    // count as 1. The result points at the entry itself, not at a copy.
    for (const auto &g : store.all())
        if (g.value("attr", Json::array()).size() >= 2 && g.value("status", 1) == 1)
            return &g;
    return nullptr;
}

// Adds values to an attribute type of the store until it has `count`; their ids.
QList<int> valuesOfType(SandboxGoods &store, int typeId, int count) {
    // One pass collects the type's ids and also the highest id over all types, so that new ids
    // can't clash with those of another type. With 4 values present, 11 wanted and a highest id of
    // 40, the loop adds 41 to 47 under names ending in 5 to 11. Call it before the panel opens,
    // because the panel loads its values then.
    QList<int> ids;
    int top = 0;
    for (const auto &v : store.attrValues()) {
        top = std::max(top, v.value("id", 0));
        if (v.value("type_id", 0) == typeId)
            ids.append(v.value("id", 0));
    }
    for (int i = int(ids.size()); i < count; ++i) {
        ++top;
        store.attrValues().push_back(Json{{"id", top},
                                          {"name", QStringLiteral("值%1-%2").arg(typeId).arg(i + 1).toStdString()},
                                          {"type_id", typeId},
                                          {"sort_id", 100 + i}});
        ids.append(top);
    }
    // A type that already has more values than asked for is cut to the first ones in store order.
    return ids.mid(0, count);
}

// Tags are found by their text, so tests turn a value's id into its name here. An unknown id gives
// an empty string.
QString nameOfValue(SandboxGoods &store, int id) {
    for (const auto &v : store.attrValues())
        if (v.value("id", 0) == id)
            return QString::fromStdString(v.value("name", std::string()));
    return {};
}

// Gives the first level of that type, or the second entry of the firm's list when there is none.
// With fewer than two entries QList::value returns a default-made level, and callers dereference
// its id and name, so the firm's levels must be loaded by then.
PriceLevelData levelOfType(const QString &type) {
    for (const auto &l : Firm::priceLevelList)
        if (l.type.raw() == std::optional<QString>(type))
            return l;
    return Firm::priceLevelList.value(1);
}

} // namespace filtershelves

// The goods list's filter: apply, reopen, clear, the attribute limit and the bounds,
// through the goods list form and its requests to the sandbox.
class TestGoodsListFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so a dark look set elsewhere
    // doesn't carry over.
    void init() { Screen::useLook(false); }

    // Every kind of value applied from the form narrows the list to the one goods
    // that matches them all; reopening shows them again; the close button changes nothing.
    void applyReopenAndClose() {
        using namespace filtershelves;
        Screen screen;
        SandboxGoods &store = screen.store();
        const Json *found = attributedGoods(store);
        QVERIFY(found);
        const int goodsId = found->value("id", 0);
        // The goods is looked up again by id to get a pointer it can be changed through. The edits
        // come before the list form is built, so its first page already holds them.
        Json *g = store.find(goodsId);
        const QDate made = Clock::today().addDays(-3);
        // Only this goods has a creation time, so the date bounds leave it alone.
        (*g)["create_time"] = (day(made) + " 10:00:00").toStdString();
        (*g)["on_shelves"] = true;
        const PriceLevelData retail = levelOfType("R");
        const QString retailId = QString::number(*retail.id);
        const Json *spec = nullptr;
        for (const auto &s : (*g)["specs"])
            if (s.value("id", 0) == g->value("default_spec_id", 0))
                spec = &s;
        QVERIFY(spec);
        // Prices of a spec are keyed by the level's id as text, and the default spec is the one
        // whose price the bound is built from.
        const double price = (*spec)["prices"].value(retailId.toStdString(), 0.0);
        // The minimum typed later is this price less 1, so the price must be above 1 for the bound
        // to stay positive.
        QVERIFY(price > 1);
        const int typeId = (*g)["attr"][0].value("type_id", 0);
        const int valueId = (*g)["attr"][0]["attr_list"][0].value("id", 0);
        const QString valueName = nameOfValue(store, valueId);
        QString typeName;
        for (const auto &t : store.attrTypes())
            if (t.value("id", 0) == typeId)
                typeName = QString::fromStdString(t.value("name", std::string()));

        FilterListForm f(screen, 0);
        // More than one row is needed here, or a filter that did nothing could still end with the
        // single expected goods.
        const int unfiltered = int(f.rows().size());
        QVERIFY(unfiltered > 1);
        GoodsListFilter *panel = openFilterOf(f.form);
        QVERIFY(panel);
        // Unset dates show 30 days before today.
        const QString before = day(Clock::today().addDays(-30));
        QCOMPARE(panel->fromSelector()->shownText(), before);
        QCOMPARE(panel->toSelector()->shownText(), before);
        QVERIFY(chosen(panel, "状态", "全部"));
        QVERIFY(chosen(panel, "上架商城", "全部"));

        typeRange(panel, *retail.name + "范围", doubleToStr(NumUtil::subtract(price, 1)), ""); // one bound is enough
        // Two empty texts leave the stock range without a bound, which is why min_stock is
        // expected to be missing from the request.
        typeRange(panel, "库存范围", "", "");
        press(panel->tag("状态", "启用"));
        press(panel->tag("上架商城", "已上架"));
        QVERIFY2(panel->tag(typeName, valueName), qPrintable(typeName + "/" + valueName));
        press(panel->tag(typeName, valueName));
        QVERIFY(chosen(panel, "状态", "启用"));
        QVERIFY(!chosen(panel, "状态", "全部"));
        QVERIFY(chosen(panel, typeName, valueName));
        // The range runs from the day before the creation day to the creation day itself. With
        // today the 20th, the goods was made on the 17th at 10:00 and the bounds are the 16th and
        // the 17th, so the upper bound has to take in the whole of its day.
        pickDay(panel->fromSelector(), made.addDays(-1));
        QCOMPARE(panel->fromSelector()->shownText(), day(made.addDays(-1)));
        pickDay(panel->toSelector(), made);
        // Nothing reaches the list's record before the apply.
        QVERIFY(f.form->goodsModel().filterValues.levelPriceRanges.isEmpty());
        // A choice of 2 means 全部 and is left out of the request, for the status as for the
        // shelves. 1 means 启用 or 已上架, and 0 means 未上架.
        QCOMPARE(f.form->goodsModel().filterValues.statusChoice, 2);

        // The count is taken before the press, so the wait below can tell the new request from
        // those sent when the form was loaded.
        const int sent = screen.count("GET", kList);
        press(panel->applyButton());
        QTRY_VERIFY(screen.count("GET", kList) > sent && !f.loading());
        QTRY_VERIFY(!ModalRoute::top());
        const GoodsListDrawerData &d = f.form->goodsModel().filterValues;
        QCOMPARE(d.levelPriceRanges.size(), 1);
        QCOMPARE(d.statusChoice, 1);
        QCOMPARE(d.shelvesChoice, 1);
        QCOMPARE(d.createdFrom, std::optional<QDate>(made.addDays(-1)));
        QCOMPARE(d.createdTo, std::optional<QDate>(made));
        // The request carries every value, the empty bound as "".
        const QString min = doubleToStr(NumUtil::subtract(price, 1));
        QCOMPARE(f.queryValue("page"), QString("1"));
        // Compared as text, so the order of min and max counts too. For a level with id 1 and a
        // price of 20 the expected value is {"1":{"min":"19","max":""}}.
        QCOMPARE(f.queryValue("price_list"), "{\"" + retailId + "\":{\"min\":\"" + min + "\",\"max\":\"\"}}");
        QCOMPARE(f.queryValue("min_stock"), QString("<none>"));
        QCOMPARE(f.queryValue("status"), QString("1"));
        QCOMPARE(f.queryValue("on_shelves"), QString("1"));
        const Json attrs = Json::parse(f.queryValue("attr_dict").toStdString());
        QCOMPARE(attrs.size(), store.attrTypes().size()); // one entry per type
        // Keys of attr_dict are type ids as text and the values are lists of ids. Types with
        // nothing chosen are sent as well, which the size check above relies on.
        QCOMPARE(js(attrs[std::to_string(typeId)]), js(Json::array({valueId})));
        QCOMPARE(f.queryValue("min_date"), day(made.addDays(-1)));
        QCOMPARE(f.queryValue("max_date"), day(made));
        // The sandbox answered with the one goods that matches them all.
        QTRY_COMPARE(f.rowIds(), QList<int>{goodsId});

        // Reopened: the applied values are shown again.
        panel = openFilterOf(f.form);
        QVERIFY(panel);
        QCOMPARE(panel->range(*retail.name + "范围")->minEditor()->field()->text(), min);
        QCOMPARE(panel->range(*retail.name + "范围")->maxEditor()->field()->text(), QString());
        QVERIFY(chosen(panel, "状态", "启用"));
        QVERIFY(chosen(panel, "上架商城", "已上架"));
        QVERIFY(chosen(panel, typeName, valueName));
        QCOMPARE(panel->fromSelector()->shownText(), day(made.addDays(-1)));
        QCOMPARE(panel->toSelector()->shownText(), day(made));
        // The close button: no result, the record as it was, no reload.
        press(panel->tag("状态", "停用"));
        typeRange(panel, "库存范围", "5", "9");
        const int kept = screen.count("GET", kList);
        press(panel->closeButton());
        QTRY_VERIFY(!ModalRoute::top());
        // QTRY_COMPARE is content with the first match, so it would pass at once here. This plain
        // wait gives an unwanted reload the time to show up in the count.
        QTest::qWait(50);
        QTRY_COMPARE(screen.count("GET", kList), kept);
        QCOMPARE(f.form->goodsModel().filterValues.statusChoice, 1);
        QCOMPARE(f.form->goodsModel().filterValues.stockFrom, QString());

        // "  清除筛选": every value gone, an empty list for each attribute type, the list whole again.
        panel = openFilterOf(f.form);
        QVERIFY(panel);
        QCOMPARE(panel->fromSelector()->shownText(), day(made.addDays(-1)));
        // Clearing needs no press of apply: this one button empties the record, closes the panel
        // and makes the list load again.
        press(panel->clearButton());
        QTRY_VERIFY(screen.count("GET", kList) > kept && !f.loading());
        QTRY_VERIFY(!ModalRoute::top());
        const GoodsListDrawerData &c = f.form->goodsModel().filterValues;
        QVERIFY(c.levelPriceRanges.isEmpty());
        QCOMPARE(c.stockFrom, QString());
        QCOMPARE(c.stockTo, QString());
        QCOMPARE(c.statusChoice, 2);
        QCOMPARE(c.shelvesChoice, 2);
        QCOMPARE(c.createdFrom, std::nullopt);
        QCOMPARE(c.createdTo, std::nullopt);
        // Clearing keeps one key for each attribute type with an empty list under it, rather than
        // an empty map.
        QCOMPARE(c.attrChoices.size(), qsizetype(store.attrTypes().size()));
        for (const auto &[type, ids] : c.attrChoices)
            QVERIFY2(ids.isEmpty(), qPrintable(type));
        for (const char *key : {"price_list", "min_stock", "max_stock", "status", "on_shelves", "min_date", "max_date"})
            QCOMPARE(f.queryValue(key), QString("<none>"));
        // Looks at the first entry of the request; the loop above has already gone through the
        // record type by type.
        QVERIFY(Json::parse(f.queryValue("attr_dict").toStdString()).begin()->empty());
        QTRY_COMPARE(int(f.rows().size()), unfiltered);
        // With no date picked the selectors show 30 days before today again.
        panel = openFilterOf(f.form);
        QVERIFY(panel);
        QCOMPARE(panel->fromSelector()->shownText(), before);
        // Applied without touching a selector. The day a selector shows for an unset date is
        // display alone and must not end up in the record as a bound.
        press(panel->applyButton());
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(f.form->goodsModel().filterValues.createdFrom, std::nullopt);
    }

    // Ten values of each of two types are taken, the eleventh of one refused; a
    // value unchosen makes room again; the chosen ids keep the order chosen.
    void tenValuesATypeAtMost() {
        using namespace filtershelves;
        Screen screen;
        SandboxGoods &store = screen.store();
        QVERIFY(store.attrTypes().size() >= 2);
        const int typeA = store.attrTypes()[0].value("id", 0);
        const int typeB = store.attrTypes()[1].value("id", 0);
        const QString nameA = QString::fromStdString(store.attrTypes()[0].value("name", std::string()));
        const QString nameB = QString::fromStdString(store.attrTypes()[1].value("name", std::string()));
        // Both types are filled before the panel opens, because it reads the values while loading.
        // Type A gets one more than the limit, type B exactly the limit.
        const QList<int> a = valuesOfType(store, typeA, 11);
        const QList<int> b = valuesOfType(store, typeB, 10);
        GoodsListDrawerData data;
        std::optional<QCoro::Task<std::optional<bool>>> task;
        GoodsListFilter *panel = openFilterOn(&data, task);
        QVERIFY(panel);
        for (int i = 9; i >= 0; --i) // chosen last to first
            press(panel->tag(nameA, nameOfValue(store, a[i])));
        // Twenty values are chosen after this loop and no toast has appeared, which shows that the
        // limit is counted for each type and not over all of them.
        for (int id : b)
            press(panel->tag(nameB, nameOfValue(store, id)));
        QVERIFY(screen.toasts.texts().isEmpty());
        press(panel->tag(nameA, nameOfValue(store, a[10])));
        QCOMPARE(screen.toasts.texts(), QStringList{"属性筛选项最多选择10个"});
        QVERIFY(!chosen(panel, nameA, nameOfValue(store, a[10])));
        QCOMPARE(panel->attrChoices().find(QString::number(typeA))->size(), 10);
        // One unchosen: the eleventh now fits, at the end.
        press(panel->tag(nameA, nameOfValue(store, a[4])));
        press(panel->tag(nameA, nameOfValue(store, a[10])));
        QVERIFY(chosen(panel, nameA, nameOfValue(store, a[10])));
        QCOMPARE(screen.toasts.texts().size(), 1);
        press(panel->applyButton());
        QTRY_VERIFY(task->isReady());
        QCOMPARE(QCoro::waitFor(std::move(*task)), std::optional<bool>(true));
        // The order expected is that of the presses. Indexes 9 down to 0 were pressed, 4 was taken
        // out and 10 came last, giving 9, 8, 7, 6, 5, 3, 2, 1, 0, 10, again ten values.
        QList<std::optional<int>> expectA;
        for (int i = 9; i >= 0; --i)
            if (i != 4)
                expectA.append(a[i]);
        expectA.append(a[10]);
        QCOMPARE(*data.attrChoices.find(QString::number(typeA)), expectA);
        QCOMPARE(data.attrChoices.find(QString::number(typeB))->size(), 10);
        QCOMPARE(data.attrChoices.keys().first(), QString::number(typeA)); // the server's order of types
    }

    // Attribute types that fail to load: the client's toast, no attribute section, the rest applies.
    void attributeTypesFailing() {
        using namespace filtershelves;
        Screen screen;
        // The refusal has to be set up before the panel opens, since the panel asks for the
        // attribute types while it loads.
        screen.refuseNext("GET", "base/attr/package", "属性加载失败");
        GoodsListDrawerData data;
        std::optional<QCoro::Task<std::optional<bool>>> task;
        GoodsListFilter *panel = openFilterOn(&data, task);
        QVERIFY(panel);
        QVERIFY(screen.toasts.texts().contains("属性加载失败"));
        QVERIFY(panel->attrTypes().isEmpty());
        // The name comes straight from the store, because the panel didn't receive any types to
        // take it from.
        const QString firstType = QString::fromStdString(screen.store().attrTypes()[0].value("name", std::string()));
        QVERIFY(!drive::shows(panel, firstType));
        press(panel->tag("上架商城", "未上架"));
        press(panel->applyButton());
        QTRY_VERIFY(task->isReady());
        QCOMPARE(data.shelvesChoice, 0);
        // Without types there are no keys either, unlike a panel that loaded them, which writes an
        // empty list for each type.
        QVERIFY(data.attrChoices.isEmpty());
    }

    // Each kind of value alone narrows the sandbox's answer to the goods it names.
    void eachValueNarrowsTheList_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("stock at least 50") << "minStock";
        QTest::newRow("stock at most 0") << "maxStock";
        QTest::newRow("停用") << "disabled";
        QTest::newRow("未上架") << "offShelves";
    }
    void eachValueNarrowsTheList() {
        using namespace filtershelves;
        QFETCH(QString, kind);
        Screen screen;
        SandboxGoods &store = screen.store();
        QList<int> disabled;
        // Takes the goods at index 3 and 10, as far as the store has them, and disables them. This
        // is done for every kind, but the exact ids matter to the 停用 row alone.
        for (size_t i = 3; i < store.all().size() && disabled.size() < 2; i += 7) {
            disabled.append(store.all()[i].value("id", 0));
            (*store.find(disabled.last()))["status"] = 0;
        }
        if (kind == "maxStock") {
            // One goods sold out, whatever day the world was made up to.
            SandboxStock &stock = SandboxStock::of(screen.server());
            const int soldOut = store.all().front().value("id", 0);
            // Adding the negative of each quantity brings each entry to zero: one with 12 pieces
            // gets -12. At least one goods then meets a maximum of 0.
            for (const auto &sku : stock.skus(0, soldOut))
                stock.add(sku.key, -sku.qty);
        }
        // No list form is needed here: the panel writes into the model's own filter record, and
        // loadPageData below builds its request from the same record.
        GoodsListModel model;
        std::optional<QCoro::Task<std::optional<bool>>> task;
        GoodsListFilter *panel = openFilterOn(&model.filterValues, task);
        QVERIFY(panel);
        if (kind == "minStock")
            typeRange(panel, "库存范围", "50", "");
        else if (kind == "maxStock")
            typeRange(panel, "库存范围", "", "0");
        else if (kind == "disabled")
            press(panel->tag("状态", "停用"));
        else
            press(panel->tag("上架商城", "未上架"));
        press(panel->applyButton());
        QTRY_VERIFY(task->isReady());
        auto loading = model.loadPageData(1, 500);
        const QList<GoodsListData> rows = QCoro::waitFor(std::move(loading));
        QVERIFY(!rows.isEmpty());
        QList<int> ids;
        for (const GoodsListData &row : rows) {
            ids.append(row.id.get());
            // Goods without a stock quantity count as 0, so they fail a minimum of 50 and pass a
            // maximum of 0.
            if (kind == "minStock")
                QVERIFY(row.stockQty.value_or(0) >= 50);
            else if (kind == "maxStock")
                QVERIFY(row.stockQty.value_or(0) <= 0);
            else if (kind == "offShelves")
                QVERIFY(!row.onShelves);
        }
        // Both lists are sorted because the server's order is not the order of disabling. Equality
        // also requires that no other goods in the store is disabled from the start.
        if (kind == "disabled") {
            std::sort(ids.begin(), ids.end());
            std::sort(disabled.begin(), disabled.end());
            QCOMPARE(ids, disabled);
        }
        // The answer must be smaller than the catalogue, so a filter value the request loses can't
        // pass unnoticed.
        QVERIFY(int(rows.size()) < int(store.all().size()));
    }

    // A level with one bound typed is sent with the other as ""; one with none is left out.
    void priceBounds_data() {
        QTest::addColumn<QString>("min");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("sent");
        // The %1 is replaced by the level's id at the end of the test, since the id is known only
        // once the firm's levels are loaded.
        QTest::newRow("minimum only") << "10" << "" << R"({"%1":{"min":"10","max":""}})";
        QTest::newRow("maximum only") << "" << "99.5" << R"({"%1":{"min":"","max":"99.5"}})";
        QTest::newRow("both") << "1" << "500" << R"({"%1":{"min":"1","max":"500"}})";
        QTest::newRow("neither") << "" << "" << "<none>";
    }
    void priceBounds() {
        using namespace filtershelves;
        QFETCH(QString, min);
        QFETCH(QString, max);
        QFETCH(QString, sent);
        Screen screen;
        const PriceLevelData wholesale = levelOfType("S");
        GoodsListModel model;
        std::optional<QCoro::Task<std::optional<bool>>> task;
        GoodsListFilter *panel = openFilterOn(&model.filterValues, task);
        QVERIFY(panel);
        // The panel offers one price range for each of the firm's levels, whether or not a bound
        // is typed into it.
        QCOMPARE(panel->priceRanges().size(), Firm::priceLevelList.size());
        typeRange(panel, *wholesale.name + "范围", min, max);
        press(panel->applyButton());
        QTRY_VERIFY(task->isReady());
        // A level without bounds gets no entry in the record at all, so the "neither" row expects
        // an empty map.
        QCOMPARE(model.filterValues.levelPriceRanges.size(), sent == "<none>" ? 0 : 1);
        // The list request of the model carries it, and the sandbox answers it.
        auto loading = model.loadPageData(1, 100, {.getPrice = true});
        // Prices are asked for explicitly in this request, as the loop below reads each row's
        // level prices.
        const QList<GoodsListData> rows = QCoro::waitFor(std::move(loading));
        QVERIFY(!rows.isEmpty());
        for (const GoodsListData &row : rows) {
            double price = 0;
            for (const auto &p : row.price.value_or(QList<GoodsListDataPrice>()))
                if (p.priceId == *wholesale.id)
                    price = p.price.value_or(0);
            // Both bounds are inclusive, and an empty one isn't checked. A row without a price for
            // this level counts as 0, which fails the minimum of 10 but passes a maximum of 99.5.
            QVERIFY2((min.isEmpty() || price >= min.toDouble()) && (max.isEmpty() || price <= max.toDouble()),
                     qPrintable(QString::number(price)));
        }
        QString value = "<none>";
        for (const auto &p : screen.lastQuery("GET", kList))
            if (p.first == "price_list")
                value = p.second;
        QCOMPARE(value, sent == "<none>" ? sent : sent.arg(*wholesale.id));
    }
};

// The shelves form over the mall's goods list: what it asks, what it sends and
// what the sandbox's goods then hold.
class TestGoodsShelvesForm : public QObject {
    Q_OBJECT

    static GoodsShelvesForm *shelvesOf(filtershelves::FilterListForm &f, QList<int> rows) {
        for (int i : rows)
            f.check(i);
        // The task goes out of scope when this helper returns, while the form is still open. Tests
        // that use it therefore judge the outcome by the requests, the store and the grid, not by
        // a result.
        auto opening = f.form->batchOnShelves();
        Q_UNUSED(opening);
        return waitPage<GoodsShelvesForm>();
    }

    static QString rowValue(GoodsShelvesForm *form) {
        return form->customersRow()->item()->valueText()->text();
    }

    // An entry of the "限定客户：" list, pressed once it shows.
    static void pickEntry(GoodsShelvesForm *form, const QString &entry) {
        // Pressing the row's value opens the list as a new top route, so the entry is searched for
        // there and not in the form.
        press(form->customersRow()->item()->valueArea());
        QTRY_VERIFY(drive::dialogShows(entry));
        QTest::qWait(30);
        for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
            if (t->text() == entry) {
                // Returns right after the press, because the list may close on it and the
                // remaining widgets found above would go with it.
                press(t);
                return;
            }
    }

    // Looks the sheet up afresh on each call and gives null when no dialog is open or the top one
    // has no sheet. The same call can thus wait for the sheet to appear and for it to go away.
    static BottomDataSheet *levelSheet() {
        ModalRoute *top = ModalRoute::top();
        return top ? top->page()->findChild<BottomDataSheet *>() : nullptr;
    }

private Q_SLOTS:
    void init() { Screen::useLook(false); }

    // Nothing chosen: every customer ("shelves_tp" ""), no minimum ("dst_moq" 0).
    void defaultsPutTheTickedGoodsOnShelves() {
        using namespace filtershelves;
        Screen screen;
        FilterListForm f(screen, 1);
        const QList<int> ids = f.rowIds().mid(0, 3);
        // The ticked goods start off the shelves with a minimum of 7, so the values found after
        // the post can't be left over from before.
        for (int id : ids) {
            (*screen.store().find(id))["on_shelves"] = false;
            (*screen.store().find(id))["moq"] = 7;
        }
        // The fourth goods is off the shelves too but not ticked. It must stay that way in the
        // store and in the grid.
        const int untouched = f.rowIds().at(3);
        (*screen.store().find(untouched))["on_shelves"] = false;
        // The form loaded its rows before the store was changed, so the page is loaded again and
        // the wait below holds until the grid shows the change.
        auto reloading = f.form->controller()->buildGridData(true);
        QCoro::waitFor(std::move(reloading));
        QTRY_COMPARE(f.rows().at(0)->cell("on_shelves")->value().toBool(), false);
        const QString firstName = f.rows().at(0)->cell("name")->value().toString();
        GoodsShelvesForm *form = shelvesOf(f, {0, 1, 2});
        QVERIFY(form);
        QCOMPARE(form->question()->text(), "确认【" + firstName + "】等3个商品进行上架吗？");
        QCOMPARE(rowValue(form), QString("全部客户(不限制)"));
        QVERIFY(drive::shows(form, "起订量："));
        QCOMPARE(form->moqEditor()->editor()->field()->placeholderText(), QString("不输入代表不限制"));
        press(form->confirmButton());
        press(form->confirmButton()); // while the first is sent: nothing more
        QTRY_VERIFY(!ModalRoute::top());
        // Time for a second post to arrive, as the comparison below would otherwise stop at the
        // first moment the count is 1.
        QTest::qWait(50);
        QTRY_COMPARE(screen.count("POST", kShelves), 1);
        const Json body = screen.lastBody("POST", kShelves);
        // The bodies are compared as text, where 0.0 and 0 differ, so the minimum has to be sent
        // as a floating-point number.
        QCOMPARE(QString::fromStdString(body.dump()),
                 QString::fromStdString(Json{{"edit_all", false},
                                             {"id_list", Json::array({ids[0], ids[1], ids[2]})},
                                             {"dst_shelves", true},
                                             {"dst_moq", 0.0},
                                             {"shelves_tp", ""}}
                                            .dump()));
        QCOMPARE(body["dst_moq"].get<double>(), 0.0);
        for (int id : ids) {
            const Json *g = screen.store().find(id);
            QCOMPARE(g->value("on_shelves", false), true);
            QCOMPARE((*g)["moq"].get<double>(), 0.0);
            QCOMPARE(js((*g)["shelves_tp"]), js(Json("")));
            QCOMPARE(QString::fromStdString(g->value("shelves_time", std::string())), day(Clock::today()));
        }
        QCOMPARE(screen.store().find(untouched)->value("on_shelves", true), false);
        // The grid shows them on shelves and nothing ticked.
        QTRY_COMPARE(f.rows().at(0)->cell("on_shelves")->value().toBool(), true);
        QCOMPARE(f.rows().at(3)->cell("on_shelves")->value().toBool(), false);
        // A successful post also clears the ticks, in the grid's state and in the count the model
        // keeps.
        QTRY_VERIFY(f.form->controller()->stateManager()->checkedRows().isEmpty());
        QCOMPARE(f.form->goodsModel().selectedCount, 0);
    }

    // Levels picked and a minimum typed; both spellings of 全部客户; a picker closed without a result.
    void levelsAndMinimum() {
        using namespace filtershelves;
        Screen screen;
        // One decimal for quantities, set before the form with its minimum field is opened. The
        // text typed below depends on it.
        Firm::config->decimalQty = 1;
        FilterListForm f(screen, 1);
        const QList<int> ids = f.rowIds().mid(0, 2);
        GoodsShelvesForm *form = shelvesOf(f, {0, 1});
        QVERIFY(form);
        // The list writes its parentheses full-width, the row's value half-width.
        pickEntry(form, "按报价类型选择");
        QTRY_VERIFY(levelSheet());
        QTest::qWait(30);
        // A click beside the sheet closes it without a result, and the row must then keep the
        // value it had.
        pressOutsideSheet();
        QTRY_VERIFY(!levelSheet());
        QTRY_COMPARE(rowValue(form), QString("全部客户(不限制)"));

        pickEntry(form, "按报价类型选择");
        QTRY_VERIFY(levelSheet());
        QTest::qWait(30);
        // Pressed in the reverse of their order in the sheet, to show that the row's text follows
        // the order of choosing.
        press(levelSheet()->cellWidget(2)); // VIP价
        press(levelSheet()->cellWidget(0)); // 零售价
        clickButton(levelSheet()->headerButton("sheetConfirm"));
        QTRY_COMPARE(rowValue(form), QString("VIP价,零售价"));
        QCOMPARE(form->levels().size(), 2);

        // Choosing every customer also empties the list of levels, so earlier picks can't travel
        // with the request.
        pickEntry(form, "全部客户（不限制）");
        QTRY_COMPARE(rowValue(form), QString("全部客户(不限制)"));
        QVERIFY(form->levels().isEmpty());

        pickEntry(form, "按报价类型选择");
        QTRY_VERIFY(levelSheet());
        QTest::qWait(30);
        press(levelSheet()->cellWidget(1)); // 批发价
        press(levelSheet()->cellWidget(2)); // VIP价
        clickButton(levelSheet()->headerButton("sheetConfirm"));
        QTRY_COMPARE(rowValue(form), QString("批发价,VIP价"));

        // A number with at most the firm's quantity decimals.
        QLineEdit *moq = form->moqEditor()->editor()->field();
        moq->setFocus();
        // The keys arrive one at a time: "12.5" is accepted, and the last 5 would be a second
        // decimal, so the field refuses it.
        drive::typeText(moq, "12.55");
        QCOMPARE(moq->text(), QString("12.5"));
        press(form->confirmButton());
        QTRY_VERIFY(!ModalRoute::top());
        const Json body = screen.lastBody("POST", kShelves);
        // The ids are joined with a comma in the order chosen. Cell 2 of the sheet is entry 3 of
        // the firm's list, so the two indexes are one apart.
        const QString tp = QString::number(*levelOfType("S").id) + "," + QString::number(*Firm::priceLevelList[3].id);
        QCOMPARE(js(body["shelves_tp"]), js(Json(tp.toStdString())));
        QCOMPARE(js(body["dst_moq"]), js(Json(12.5)));
        for (int id : ids) {
            QCOMPARE(js((*screen.store().find(id))["moq"]), js(Json(12.5)));
            QCOMPARE(js((*screen.store().find(id))["shelves_tp"]), js(Json(tp.toStdString())));
        }
        QTRY_COMPARE(f.rows().at(0)->cell("moq")->value().toDouble(), 12.5);
    }

    // At most 5000 goods a time: 5000 are sent and shelved, 5001 refused with nothing sent.
    void fiveThousandAtMost_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("sent");
        QTest::newRow("5000") << 5000 << true;
        QTest::newRow("5001") << 5001 << false;
    }
    void fiveThousandAtMost() {
        using namespace filtershelves;
        QFETCH(int, count);
        QFETCH(bool, sent);
        Screen screen;
        SandboxGoods &store = screen.store();
        // A copy and not a reference, because the store grows in the loop below.
        const Json model = store.all().front();
        // The sandbox's catalogue grown to hold them, all off the shelves.
        int next = store.newId();
        // Each new goods differs from the first one by its id alone. The store has to reach the
        // full count, or fewer goods than the row names would be handed to the form.
        while (int(store.all().size()) < count) {
            Json g = model;
            g["id"] = next++;
            store.put(std::move(g));
        }
        GoodsListModel list;
        QList<GoodsListData> chosenGoods;
        // The flag is changed through find() while the list is being walked. That is fine as long
        // as the loop changes values and doesn't add or remove goods.
        for (const auto &g : store.all()) {
            if (int(chosenGoods.size()) == count)
                break;
            GoodsListData d;
            d.id = g.value("id", 0);
            d.name = QString::fromStdString(g.value("name", std::string()));
            d.selected = true;
            chosenGoods.append(d);
            store.find(d.id.get())->operator[]("on_shelves") = false;
        }
        // There is no grid behind this form, so the model's loaded goods are set by hand to the
        // same list the form gets.
        list.loadedGoods = chosenGoods;
        auto opening = showScaffoldDialog<bool>(new GoodsShelvesForm(chosenGoods, &list));
        GoodsShelvesForm *form = waitPage<GoodsShelvesForm>();
        QVERIFY(form);
        QVERIFY(form->question()->text().contains(QString("等%1个商品").arg(count)));
        press(form->confirmButton());
        if (!sent) {
            // Leaves time for a post to go out before the count is expected to be 0.
            QTest::qWait(100);
            QTRY_COMPARE(screen.toasts.texts(), QStringList{"每次上架货品不能超过5000个"});
            QCOMPARE(screen.count("POST", kShelves), 0);
            QVERIFY(ModalRoute::top()); // the form stays open
            press(form->cancelButton());
            QTRY_VERIFY(opening.isReady());
            // Cancelling gives no value at all, while a successful post gives true.
            QCOMPARE(QCoro::waitFor(std::move(opening)), std::nullopt);
            return;
        }
        // Sending and storing 5000 goods may take longer than the usual wait, hence the 20
        // seconds.
        QTRY_VERIFY_WITH_TIMEOUT(opening.isReady(), 20000);
        QCOMPARE(QCoro::waitFor(std::move(opening)), std::optional<bool>(true));
        QCOMPARE(int(screen.lastBody("POST", kShelves)["id_list"].size()), 5000);
        int shelved = 0;
        for (const auto &d : chosenGoods)
            shelved += store.find(d.id.get())->value("on_shelves", false) ? 1 : 0;
        QCOMPARE(shelved, 5000);
    }

    // A refusal: the client's toast, the form closes with false, the grid unchanged.
    void refusedChangesNothing() {
        using namespace filtershelves;
        Screen screen;
        FilterListForm f(screen, 1);
        const int id = f.rowIds().at(0);
        (*screen.store().find(id))["on_shelves"] = false;
        auto reloading = f.form->controller()->buildGridData(true);
        QCoro::waitFor(std::move(reloading));
        QTRY_COMPARE(f.rows().at(0)->cell("on_shelves")->value().toBool(), false);
        GoodsShelvesForm *form = shelvesOf(f, {0});
        QVERIFY(form);
        // Set up once the form is open and just before the press, so that it meets this post.
        screen.refuseNext("POST", kShelves, "商城未开通");
        press(form->confirmButton());
        QTRY_VERIFY(!ModalRoute::top());
        QTRY_VERIFY(screen.toasts.texts().contains("商城未开通"));
        // The refusal must leave three places as they were: the grid's cell, the model's loaded
        // goods and the sandbox's store.
        QCOMPARE(f.rows().at(0)->cell("on_shelves")->value().toBool(), false);
        QCOMPARE(f.form->goodsModel().loadedGoods.at(0).onShelves, false);
        QCOMPARE(screen.store().find(id)->value("on_shelves", true), false);
    }

    // In select-all mode the form speaks of every goods the query matches.
    void selectAllCountsTheQuery() {
        using namespace filtershelves;
        Screen screen;
        FilterListForm f(screen, 1);
        f.form->controller()->stateManager()->toggleAllRowChecked(true);
        f.form->onRowChecked(MosraGridOnRowCheckedEvent::all(true));
        // The count has to exceed the loaded rows, which shows that it comes from the whole query.
        // This needs a catalogue larger than one page.
        QTRY_VERIFY(f.form->goodsModel().selectedCount > int(f.rows().size()));
        const int all = f.form->goodsModel().selectedCount;
        auto opening = f.form->batchOnShelves();
        GoodsShelvesForm *form = waitPage<GoodsShelvesForm>();
        QVERIFY(form);
        QVERIFY2(form->question()->text().contains(QString("等%1个商品").arg(all)), qPrintable(form->question()->text()));
        press(form->cancelButton());
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(screen.count("POST", kShelves), 0);
    }

private:
    static void pressOutsideSheet() {
        ModalRoute *top = ModalRoute::top();
        QVERIFY(top);
        // A point two pixels in from the page's top left corner, which the sheet must leave
        // uncovered for the click to count as outside.
        drive::click(top->page(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    }
};

// The filter and the shelves form, light and dark.
class TestGoodsFilterShelvesShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shots_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void shots() {
        using namespace filtershelves;
        QFETCH(bool, dark);
        Screen screen;
        // This class has no init() of its own, so each row sets the look itself, before the panel
        // and the forms are built.
        Screen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        // One size for both rows, set before a dialog opens, so the light and dark pictures can be
        // laid side by side.
        screen.host->resize(1280, 860);
        GoodsListDrawerData data;
        data.statusChoice = 1;
        data.createdFrom = Clock::today().addDays(-7);
        // Same shape as the panel writes it: both keys are present and the open bound is an empty
        // string.
        LinkedMap<QString, QString> bounds;
        bounds.insert("min", "10");
        bounds.insert("max", "");
        data.levelPriceRanges.insert(QString::number(*levelOfType("R").id), bounds);
        data.attrChoices.insert(QString::number(screen.store().attrTypes()[0].value("id", 0)),
                                {screen.store().attrValues()[0].value("id", 0)});
        {
            // The task lives in this inner block, so the filter dialog is closed and its task gone
            // before the list form is built.
            std::optional<QCoro::Task<std::optional<bool>>> task;
            GoodsListFilter *panel = openFilterOn(&data, task);
            QVERIFY(panel);
            QTest::qWait(300);
            shoot(ModalRoute::top(), "filter_" + look);
            QScrollBar *bar = panel->findChild<QScrollArea *>()->verticalScrollBar();
            // The panel is longer than its view, so a second picture is taken from the end of the
            // scroll area.
            bar->setValue(bar->maximum());
            shoot(ModalRoute::top(), "filter_end_" + look);
            press(panel->closeButton());
            QTRY_VERIFY(!ModalRoute::top());
        }
        FilterListForm f(screen, 1);
        for (int i : {0, 1})
            f.check(i);
        auto opening = f.form->batchOnShelves();
        GoodsShelvesForm *form = waitPage<GoodsShelvesForm>();
        QVERIFY(form);
        QList<PriceLevelData> levels{Firm::priceLevelList[1], Firm::priceLevelList[2]};
        // The levels are set directly here, as picking them through the sheet is covered by
        // levelsAndMinimum.
        form->setLevels(levels);
        QTest::qWait(300);
        shoot(ModalRoute::top(), "shelves_" + look);
        press(form->cancelButton());
        QTRY_VERIFY(!ModalRoute::top());
        // The look is shared by all screens, so the light one is put back for whatever runs next.
        Screen::useLook(false);
    }
};

// The classes are declared in this source file, so the moc output included at the end is needed
// for their meta-objects and slots.
KELVO_TEST_CLASS(TestGoodsListFilter);
KELVO_TEST_CLASS(TestGoodsShelvesForm);
KELVO_TEST_CLASS(TestGoodsFilterShelvesShots);
#include "tst_goods_filter_shelves.moc"
