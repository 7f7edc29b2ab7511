/*
 * Drives the unit editor, the unit list and the goods' unit picker with clicks and keys, then
 * checks the requests, the toasts and what the widgets show. Each test builds a Screen first,
 * because its host window carries the widgets and its store answers their requests. Small helper
 * structs open a widget and find its parts by object name or key. Pages and answers arrive through
 * the event loop, so waits and QTRY checks stand between an action and its result. The last class
 * takes pictures of the same widgets in both looks.
 */
#include "screen_fixture.h"
#include "support/gallery.h"
#include "forms/base/sku/unit_list_form.h"
#include "model/goods_info_model.h"
#include "pages/base/goods/select_unit_widget.h"
#include "pages/base/unit/unit_info_page.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/ex_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/manager/mosra_grid_state_manager.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"
#include "widgets/grid/price_grid/grid_editor.h"
#include "widgets/list/data_list_sheet.h"

#include <QTest>

using namespace recordstest;

namespace {

const QString kUnitListPath = QStringLiteral("base/unit/list");

// The unit editor opened as its callers open it; the page once it shows.
struct Editor {
    std::optional<QCoro::Task<std::optional<UnitData>>> task;
    UnitInfoPage *page = nullptr;
    Editor(InfoAction action, std::optional<UnitData> unit = std::nullopt) {
        task.emplace(UnitInfoPage::open(action, std::move(unit)));
        page = waitPage<UnitInfoPage>();
    }
    // A failed QVERIFY in a helper returns from the helper alone: the test is marked as failed but
    // runs on. The short wait lets the page follow the new type before the caller looks at its
    // rows.
    void clickType(int type) {
        auto *b = page->findChild<ExIconButton *>(QStringLiteral("unitType%1").arg(type));
        QVERIFY(b);
        clickButton(b);
        QTest::qWait(10);
    }
    void click(const QString &name) {
        auto *b = page->findChild<QWidget *>(name);
        QVERIFY2(b, qPrintable(name));
        if (auto *d = qobject_cast<DashedButton *>(b))
            clickButton(d->button());
        else
            clickButton(b);
        QTest::qWait(10);
    }
    // What the editor gave back; nothing (and the test fails) when it is still open.
    std::optional<UnitData> finish() {
        // When it fails, QTRY_VERIFY leaves with a bare return, which a function with a result
        // cannot have. It therefore sits in a lambda, and the state is asked again after it.
        [&] { QTRY_VERIFY(task->isReady()); }();
        if (!task->isReady())
            return std::nullopt; // waitFor would wait for ever
        return QCoro::waitFor(*task);
    }
};

Json unitJson(const UnitData &u) { return u.toJson(); }

} // namespace

class TestUnitEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What each unit type sends for a new unit, as typed on the page.
    void newUnits_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("typing"); // field=text
        QTest::addColumn<QString>("specs");      // the spec_list sent; "" when nothing is
        QTest::addColumn<QString>("toast");
        // The base goes out with id 0 and rate 1, but with rate 1.0 in the package unit below. The
        // dumps are compared as text, so the two forms are not interchangeable here.
        QTest::newRow("basic") << 0 << QStringList{"baseName=个"} << R"([{"id":0,"name":"个","rate":1}])" << "";
        // The page asks for no rate between the two units: the aux unit is sent with a null id and
        // rate 0.
        QTest::newRow("main and aux") << 1 << QStringList{"baseName=米", "auxName=匹"}
                                      << R"([{"id":0,"name":"米","rate":1},{"id":null,"name":"匹","rate":0}])" << "";
        QTest::newRow("aux missing") << 1 << QStringList{"baseName=米"} << "" << "副单位不能为空！";
        // Unlike the other types, this one sends no entry for the base name. Of its four rows the
        // two filled ones go out and the empty ones are dropped.
        QTest::newRow("specs, two of four") << 2 << QStringList{"baseName=罐", "specName0=300ml", "specName2=600ml"}
                                            << R"([{"id":null,"name":"300ml","rate":1},{"id":null,"name":"600ml","rate":1}])"
                                            << "";
        // The text "[]" is not an empty string, so newUnits() expects a POST here, followed by the
        // service's refusal.
        QTest::newRow("specs, none") << 2 << QStringList{"baseName=罐"} << "[]" << "";
        // The second package has a name but no quantity, so it is left out. The first one's rate
        // is sent as the typed text "10", beside the base's number 1.0.
        QTest::newRow("packages") << 3 << QStringList{"baseName=盒", "packName0=条", "packQty0=10", "packName1=箱"}
                                  << R"([{"id":0,"name":"盒","rate":1.0},{"id":null,"name":"条","rate":"10"}])" << "";
        // A quantity of 0 counts as none: the package is dropped and the unit is saved with its
        // base alone.
        QTest::newRow("package of 0") << 3 << QStringList{"baseName=盒", "packName0=条", "packQty0=0"}
                                      << R"([{"id":0,"name":"盒","rate":1.0}])" << "";
        QTest::newRow("no base name") << 0 << QStringList{} << "" << "基本单位不能为空！";
    }
    void newUnits() {
        QFETCH(int, type);
        QFETCH(QStringList, typing);
        QFETCH(QString, specs);
        QFETCH(QString, toast);
        Screen screen;
        Editor ed(InfoAction::ADD);
        QVERIFY(ed.page);
        QCOMPARE(ed.page->unitType(), 0);
        if (type != 0)
            ed.clickType(type);
        QCOMPARE(ed.page->unitType(), type);
        // Splits at the first "=" alone: "packQty0=10" gives the field packQty0 and the text 10,
        // and a further "=" would stay in the text.
        for (const QString &t : typing)
            typeInto(ed.page, t.section('=', 0, 0), t.section('=', 1));
        altS(ed.page);
        // The toast is waited for first. Once it is there, a POST count of 0 shows that the page
        // itself stopped the save.
        if (specs.isEmpty()) {
            QTRY_VERIFY(!screen.toasts.shown.isEmpty());
            QCOMPARE(screen.count("POST", kUnitListPath), 0);
            QCOMPARE(screen.toasts.texts().last(), toast);
            QVERIFY(topPage<UnitInfoPage>()); // still open with what was typed
            return;
        }
        QTRY_COMPARE(screen.count("POST", kUnitListPath), 1);
        const Json body = screen.lastBody("POST", kUnitListPath);
        QCOMPARE(QString::fromStdString(body["spec_list"].dump()), specs);
        QVERIFY(body["base_unit_id"].is_null());
        QVERIFY(body["unit_type"] == Json(type));
        if (specs == "[]") {
            // The service wants a spec: its message, and the page stays.
            QTRY_COMPARE(screen.toasts.texts().value(0), QString("单位至少要有一个规格"));
            QVERIFY(topPage<UnitInfoPage>());
            return;
        }
        const auto saved = ed.finish();
        QVERIFY(saved);
        QCOMPARE(saved->unitType, std::optional<int>(type));
    }

    // An edited unit: its specs fill the page and go back with their ids.
    void editedUnits() {
        Screen screen;
        const UnitData packs = UnitData::fromJson(*screen.unitNamed(QStringLiteral("件"), QStringLiteral("箱")));
        {
            Editor ed(InfoAction::EDIT, packs);
            // The base spec has its own line on the page, so there is one package row fewer than
            // there are specs.
            QCOMPARE(ed.page->packRows().size(), packs.specList.size() - 1);
            QCOMPARE(lineOf(ed.page, "packQty0")->text(), QString("20")); // no decimal part
            QCOMPARE(lineOf(ed.page, "baseName")->text(), QString("件"));
            // Saved untouched, so the request shows what the page makes of a loaded unit: the ids
            // are kept, the base rate is the number 1.0 and the package rate goes out as text.
            altS(ed.page);
            QVERIFY(ed.finish());
            QCOMPARE(screen.lastBody("PUT", kUnitListPath).dump(),
                     QStringLiteral(R"({"base_unit_name":"件","base_unit_id":%1,"unit_type":3,"spec_list":[{"id":%2,"name":"件","rate":1.0},{"id":%3,"name":"箱","rate":"20"}]})")
                         .arg(*packs.id).arg(packs.defaultSpecId.get()).arg(packs.specList[1].id.get()).toStdString());
        }
        // A unit the service lists package first: its base is the default spec.
        screen.store().units().push_back(Json::parse(
            R"({"id":77,"name":"听","unit_type":3,"default_spec_id":772,"sys":false,"spec_names":"箱(24听),听",
                "spec_list":[{"id":771,"name":"箱","sort_id":0,"unit_rate":24.0},{"id":772,"name":"听","sort_id":1,"unit_rate":1.0}]})"));
        {
            // The default spec 772 is the second entry, so the page must show 箱 as the only
            // package. Saving then sends 772 first and 771 after it, with the rate "24".
            const UnitData cans = UnitData::fromJson(screen.store().units().back());
            Editor ed(InfoAction::EDIT, cans);
            QCOMPARE(ed.page->packRows().size(), 1);
            QCOMPARE(lineOf(ed.page, "packName0")->text(), QString("箱"));
            altS(ed.page);
            QVERIFY(ed.finish());
            QCOMPARE(QString::fromStdString(screen.lastBody("PUT", kUnitListPath)["spec_list"].dump()),
                     QString(R"([{"id":772,"name":"听","rate":1.0},{"id":771,"name":"箱","rate":"24"}])"));
        }
        // Several specs turned into a basic unit: the base spec's id alone. A unit
        // of its own: the service refuses to drop the specs of a unit goods use.
        screen.store().units().push_back(Json::parse(
            R"({"id":78,"name":"罐","unit_type":2,"default_spec_id":781,"sys":false,"spec_names":"罐,300ml,600ml",
                "spec_list":[{"id":781,"name":"罐","sort_id":0,"unit_rate":1.0},{"id":782,"name":"300ml","sort_id":1,"unit_rate":1.0},
                             {"id":783,"name":"600ml","sort_id":2,"unit_rate":1.0}]})"));
        {
            const UnitData specs = UnitData::fromJson(screen.store().units().back());
            Editor ed(InfoAction::EDIT, specs);
            // This type gives the base spec a row too, unlike packages, so three specs fill three
            // rows.
            QCOMPARE(ed.page->specRows().size(), 3);
            ed.clickType(0);
            altS(ed.page);
            QVERIFY(ed.finish());
            QCOMPARE(QString::fromStdString(screen.lastBody("PUT", kUnitListPath)["spec_list"].dump()),
                     QString(R"([{"id":781,"name":"罐","rate":1}])"));
        }
        // The same for a unit goods use: the service's message, and the page stays.
        const Json *used = nullptr;
        for (const auto &u : screen.store().units())
            if (u.value("unit_type", 0) == 2 && u.value("spec_list", Json::array()).size() > 1)
                for (const auto &g : screen.store().all())
                    if (!used && g.value("unit_id", 0) == u.value("id", 0))
                        used = &u;
        QVERIFY(used);
        {
            Editor ed(InfoAction::EDIT, UnitData::fromJson(*used));
            ed.clickType(0);
            altS(ed.page);
            // The toast list may still be empty on the first tries. Index -1 then gives an empty
            // string through value(), where last() would need an entry.
            QTRY_COMPARE(screen.toasts.texts().value(screen.toasts.texts().size() - 1),
                         QString("单位已被货品使用，不能删除其规格"));
            QVERIFY(topPage<UnitInfoPage>());
            // The editor stays open with no result, so finish() would run into its timeout and
            // fail the test here.
            QVERIFY(!ed.task->isReady());
        }
    }

    // Rows come and go; Enter in the last rows adds one; the base name shows beside packages.
    void rows() {
        Screen screen;
        Editor ed(InfoAction::ADD);
        ed.clickType(2);
        // Choosing this type gives four rows. Enter in row 0 adds none, while Enter in row 2, the
        // last but one, adds the fifth.
        QCOMPARE(ed.page->specRows().size(), 4);
        lineOf(ed.page, "specName0")->setFocus();
        QTest::keyClick(lineOf(ed.page, "specName0"), Qt::Key_Return);
        QCOMPARE(ed.page->specRows().size(), 4);
        lineOf(ed.page, "specName2")->setFocus();
        QTest::keyClick(lineOf(ed.page, "specName2"), Qt::Key_Return);
        QTest::qWait(10);
        QTRY_COMPARE(ed.page->specRows().size(), 5);
        // A spec row goes at once, from five to four, without the question that deleting a package
        // row asks further down.
        ed.click("specDel0");
        QCOMPARE(ed.page->specRows().size(), 4);
        ed.click("specAdd");
        QCOMPARE(ed.page->specRows().size(), 5);

        ed.clickType(3);
        QCOMPARE(ed.page->packRows().size(), 2);
        ed.click("packAdd");
        QCOMPARE(ed.page->packRows().size(), 3);
        typeInto(ed.page, "baseName", "包");
        QTest::keyClick(lineOf(ed.page, "baseName"), Qt::Key_Return);
        QTest::qWait(10);
        auto *shown = ed.page->findChild<SuperRichText *>("packBase0");
        QVERIFY(shown);
        QCOMPARE(shown->text(), QString("包"));
        typeInto(ed.page, "packQty0", "12a");
        QCOMPARE(lineOf(ed.page, "packQty0")->text(), QString("12"));
        // The delete button asks first.
        ed.click("packDel0");
        auto *yes = buttonWithText(ModalRoute::top(), "确定");
        QVERIFY(yes);
        clickButton(yes);
        QTRY_COMPARE(ed.page->packRows().size(), 2);
        // The rows of another type stay as they were.
        ed.clickType(2);
        QCOMPARE(ed.page->specRows().size(), 5);
    }
};

class TestUnitListForm : public QObject {
    Q_OBJECT

    struct Form {
        // The host window is the form's parent and so deletes it; the Screen must therefore be
        // built first and outlive the use of this pointer.
        UnitListForm *form;
        explicit Form(Screen &screen) {
            // Removed before the form is built, so that nothing stored under this key by an
            // earlier form can shape this one.
            SpUtil::remove(QStringLiteral("unit_list_form"));
            form = new UnitListForm(screen.host.win.get());
            form->resize(screen.host->size());
            form->show();
            const int expected = int(std::min<size_t>(50, screen.store().units().size()));
            // In a lambda, so that a failed check leaves only the lambda and settle() still runs.
            [&] { QTRY_COMPARE(int(form->controller()->rows().size()), expected); }();
            settle();
        }
        MosraGrid *view() const { return form->grid()->grid(); }
        // Each round flushes the grid's changes and gives the event loop 2 ms. Four rounds catch
        // work that one round leaves for the next.
        void settle() const {
            for (int i = 0; i < 4; ++i) {
                view()->flushChanges();
                QTest::qWait(2);
            }
        }
        // The cell's value as JSON text; "" while the row is not there.
        QString cell(int row, const QString &field) const {
            const auto rows = form->controller()->rows();
            if (row >= rows.size())
                return {};
            // A text keeps its JSON quotes, so an empty name would come back as two quote
            // characters and can't be taken for a missing row.
            return gridRowMap(*rows.at(row))[field.toStdString()].dump().c_str();
        }
        // Gives the column's place as displayed, or -1 when it is not among the first 64. Clicks
        // go by place, so looking it up by field keeps them right when columns move.
        int pos(const QString &field) const {
            for (int i = 0; i < 64; ++i)
                if (auto c = view()->stateManager()->columnAtPosition(i); c && c->field == field)
                    return i;
            return -1;
        }
        void click(const QString &field, int row) const {
            const auto rect = view()->cellRect(pos(field), row);
            QVERIFY(rect);
            drive::click(view(), Qt::LeftButton, {}, rect->center().toPoint());
            settle();
        }
    };

private Q_SLOTS:
    void addEditDelete() {
        Screen screen;
        Form f(screen);
        QCOMPARE(screen.lastQuery("GET", kUnitListPath), (Query{{"page", "1"}, {"page_size", "50"}, {"q", ""}}));
        // Add: the editor opens; the saved unit comes first.
        clickButton(f.form->addButton());
        auto *page = waitPage<UnitInfoPage>();
        QVERIFY(page);
        typeInto(page, "baseName", "桶");
        // The type is switched after the base name is typed, and the name must outlast the switch:
        // spec_names below is built from it.
        clickButton(page->findChild<ExIconButton *>("unitType3"));
        QTest::qWait(10);
        typeInto(page, "packName0", "箱");
        typeInto(page, "packQty0", "6");
        altS(page);
        QTRY_COMPARE(f.cell(0, "name"), QString("\"桶\""));
        f.settle();
        QCOMPARE(f.cell(0, "spec_names"), QString("\"桶,箱(6桶)\""));

        // Changed at once with "改": the editor gets its specs.
        f.click("name", 0);
        f.click(kFormGridModifyField, 0);
        page = waitPage<UnitInfoPage>();
        QVERIFY(page);
        QCOMPARE(page->packRows().size(), 1);
        QCOMPARE(lineOf(page, "packQty0")->text(), QString("6"));
        // The typed text replaces what the field holds: 6 becomes 8 and not 68, as the new
        // spec_names shows.
        typeInto(page, "packQty0", "8");
        altS(page);
        QTRY_COMPARE(f.cell(0, "spec_names"), QString("\"桶,箱(8桶)\""));
        QCOMPARE(screen.count("PUT", kUnitListPath), 1);

        // Delete asks; declining sends nothing.
        const int units = int(screen.store().units().size());
        f.click("name", 0);
        f.click(kFormGridDelField, 0);
        QTRY_VERIFY(ModalRoute::top());
        QTest::qWait(30);
        auto *no = buttonWithText(ModalRoute::top(), "放弃");
        QVERIFY(no);
        clickButton(no);
        // The check for 0 can pass at its first look, so this wait is what gives a wrongly sent
        // DELETE the time to be counted.
        QTest::qWait(50);
        QTRY_COMPARE(screen.count("DELETE", kUnitListPath), 0);
        f.click(kFormGridDelField, 0);
        QTRY_VERIFY(ModalRoute::top());
        QTest::qWait(30);
        clickButton(buttonWithText(ModalRoute::top(), "确定"));
        QTRY_COMPARE(int(screen.store().units().size()), units - 1);
        QTRY_VERIFY(f.cell(0, "name") != QString("\"桶\""));
    }

    void searchAndTypes() {
        Screen screen;
        Form f(screen);
        auto *line = f.form->searchEditor()->editor()->field();
        line->setFocus();
        typeText(line, QStringLiteral("件"));
        // No Enter is pressed: typing alone starts the search, and the check waits until the query
        // has gone out.
        QTRY_COMPARE(screen.lastQuery("GET", kUnitListPath), (Query{{"page", "1"}, {"page_size", "50"}, {"q", "件"}}));
        // The service has the query; its answer may come later.
        QTRY_VERIFY(!f.form->controller()->rows().isEmpty());
        f.settle();
        // The type column shows the type's name; an unknown type shows nothing.
        auto type = f.form->controller()->columns();
        for (const auto &c : type)
            if (c->field == "unit_type") {
                QCOMPARE(c->formattedValueForDisplay(nullptr), QString());
                MosraCell three(3), five(5);
                QCOMPARE(c->formattedValueForDisplay(&three), QString("多包装"));
                QCOMPARE(c->formattedValueForDisplay(&five), QString());
            }
    }
};

class TestUnitPicker : public QObject {
    Q_OBJECT

    struct Picker {
        // The widget works on the model and the prices by pointer, so the tests read what was
        // typed straight from prices.data.
        GoodsInfoModel model;
        PriceGridController prices;
        SelectUnitWidget *widget = nullptr;
        Picker(Screen &screen, const QString &unitName) {
            // An empty name stands for no unit chosen yet; addSpecRefusals() needs that state.
            if (!unitName.isEmpty())
                model.selectUnitValue = UnitData::fromJson(*screen.unitNamed(unitName));
            else
                model.selectUnitValue = UnitData{};
            widget = new SelectUnitWidget(&model, &prices, 560, screen.host.win.get());
            widget->move(10, 10);
            widget->resize(580, 260);
            widget->show();
            QTest::qWait(20);
        }
        // Columns are found by the key of their price level, and rows below by the spec id as
        // text, so the tests do not depend on their order. -1 means not there.
        int column(const QString &levelId) const {
            for (int i = 0; i < prices.columns.size(); ++i)
                if (prices.columns[i].key == levelId)
                    return i;
            return -1;
        }
        int row(int specId) const {
            for (int i = 0; i < prices.rows.size(); ++i)
                if (prices.rows[i].key == QString::number(specId))
                    return i;
            return -1;
        }
        // The click brings up the cell editor, so the editor is asked for only afterwards. The old
        // text is selected and deleted before typing, so passing "" leaves the cell empty.
        void type(int row, int column, const QString &text) {
            QWidget *cell = widget->gridEditor()->cell(row, column);
            QVERIFY(cell);
            drive::click(cell, Qt::LeftButton, {}, cell->rect().center());
            QTest::qWait(10);
            TextEditor *editor = widget->gridEditor()->cellEditor();
            QVERIFY(editor);
            editor->field()->selectAll();
            QTest::keyClick(editor->field(), Qt::Key_Backspace);
            typeText(editor->field(), text);
            QTest::qWait(10);
        }
    };

private Q_SLOTS:
    // Prices typed for the base unit give the packages' prices; the cell typed keeps its text.
    void packagePrices() {
        Screen screen;
        Picker p(screen, QStringLiteral("件"));
        const UnitData &unit = p.model.selectUnit();
        const int base = unit.defaultSpecId.get();
        int box = 0;
        for (const auto &s : unit.specList)
            if (s.id.get() != base)
                box = s.id.get();
        const int retail = p.column("2");
        // An index of -1 would mean not found, and row 0 belongs to no spec, so found places must
        // lie above 0.
        QVERIFY(retail > 0 && p.row(base) > 0 && p.row(box) > 0);
        // One 箱 holds 20 件, so 59 gives 59 × 20 = 1180, in the map and in the shown cell alike.
        p.type(p.row(base), retail, "59");
        QCOMPARE(p.prices.data[QString::number(box)]["2"], QString("1180"));
        QCOMPARE(p.widget->gridEditor()->shownText(p.row(box), retail), QString("1180"));
        // The half-typed number counts as 5, so the box gets 5 × 20 = 100. The editor must keep
        // the dot all the same, or nobody could go on to type 5.5.
        p.type(p.row(base), retail, "5.");
        QCOMPARE(p.widget->gridEditor()->cellEditor()->field()->text(), QString("5."));
        QCOMPARE(p.prices.data[QString::number(box)]["2"], QString("100"));
        // An emptied base price counts as 0: the package's entry becomes "0" and is not removed.
        p.type(p.row(base), retail, "");
        QCOMPARE(p.prices.data[QString::number(box)]["2"], QString("0"));
        // Typing in a package's row changes that cell alone.
        p.type(p.row(base), retail, "2.5");
        // The 2.5 has just set the box to 50. The 45 typed over it must not be worked back into a
        // new base price.
        p.type(p.row(box), retail, "45");
        QCOMPARE(p.prices.data[QString::number(base)]["2"], QString("2.5"));
        QCOMPARE(p.prices.data[QString::number(box)]["2"], QString("45"));
    }

    // The prices typed in the picker are the ones the goods is saved with, the
    // chosen unit's only.
    void savedWithTypedPrices() {
        Screen screen;
        AnswerUi ui;
        Picker p(screen, QStringLiteral("件"));
        const UnitData unit = p.model.selectUnit();
        const int base = unit.defaultSpecId.get();
        p.type(p.row(base), p.column("2"), "59");
        p.prices.data["424242"].insert("2", "8"); // left from another unit
        // The unit picked before must outlast this call, since the saved prices are narrowed down
        // to its specs.
        QCoro::waitFor(p.model.initGoodsInfo());
        p.model.nameCtrl = QStringLiteral("选价款");
        const auto saved = QCoro::waitFor(p.model.saveGoodsInfo(std::nullopt, p.prices.data));
        QVERIFY(saved);
        int box = 0;
        for (const auto &s : unit.specList)
            if (s.id.get() != base)
                box = s.id.get();
        const Json body = screen.lastBody("POST", "base/goods/info");
        // Prices stay texts, keyed by spec id and then by price level. The entry 424242 is gone,
        // because the chosen unit has no such spec.
        QCOMPARE(QString::fromStdString(body["price_list"].dump()),
                 QStringLiteral(R"({"%1":{"2":"59"},"%2":{"2":"1180"}})").arg(base).arg(box));
        QCOMPARE(QString::fromStdString(body["price"].dump()), QString("59.0"));
    }

    // The base row is the default spec's even when the unit lists a package first.
    void packageFirstUnit() {
        Screen screen;
        screen.store().units().push_back(Json::parse(
            R"({"id":78,"name":"听","unit_type":3,"default_spec_id":782,"sys":false,"spec_names":"箱(24听),听",
                "spec_list":[{"id":781,"name":"箱","sort_id":0,"unit_rate":24.0},{"id":782,"name":"听","sort_id":1,"unit_rate":1.0}]})"));
        Picker p(screen, QStringLiteral("听"));
        // Rows follow the order of the unit's list, so 箱 stands first, in row 1. The base is told
        // by default_spec_id and not by its place.
        QCOMPARE(p.row(781), 1);
        // The price 3 gives 3 × 24 = 72 for the box, though its row stands above the base. The 70
        // typed next must leave the base at 3.
        p.type(p.row(782), p.column("2"), "3");
        QCOMPARE(p.prices.data["781"]["2"], QString("72"));
        p.type(p.row(781), p.column("2"), "70");
        QCOMPARE(p.prices.data["782"]["2"], QString("3"));
    }

    // Choosing another unit: its rows, the prices typed before stay in the map.
    void chooseAnotherUnit() {
        Screen screen;
        Picker p(screen, QStringLiteral("件"));
        p.type(1, p.column("2"), "10");
        clickButton(p.widget->unitItem()->valueArea());
        auto *sheet = waitPage<BottomDataSheet>();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->loadedCount() > 0);
        QTRY_VERIFY(screen.count("GET", kUnitListPath) > 0);
        QCOMPARE(screen.lastQuery("GET", kUnitListPath), (Query{{"page", "1"}, {"page_size", "30"}, {"q", ""}}));
        // The loop does not stop at a match, so the last basic unit loaded is taken. any_cast
        // throws when an item holds another type, so the sheet must carry UnitData itself.
        int basic = -1;
        for (int i = 0; i < sheet->loadedCount(); ++i)
            if (std::any_cast<UnitData>(sheet->itemAt(i)).unitType == 0)
                basic = i;
        QVERIFY(basic >= 0);
        const UnitData chosen = std::any_cast<UnitData>(sheet->itemAt(basic));
        QWidget *cell = nullptr;
        // The assignment inside the check asks for the cell again on each try, until the sheet has
        // a widget for it.
        QTRY_VERIFY((cell = sheet->cellWidget(basic)));
        clickButton(cell);
        QTRY_COMPARE(p.model.selectUnit().id, chosen.id);
        QCOMPARE(p.prices.rows.size(), 2);
        QVERIFY(!p.prices.data.isEmpty()); // the former unit's prices stay, unseen
    }

    void addSpecRefusals() {
        Screen screen;
        {
            Picker p(screen, QString());
            clickButton(p.widget->corner()->bottomLeftButton());
            QTRY_VERIFY(screen.toasts.texts().contains(QString("请在上面先选择一个单位，再添加规格")));
        }
        for (const auto &u : screen.store().units()) {
            if (u.value("unit_type", 0) != 1)
                continue;
            Picker p(screen, QString::fromStdString(u.value("name", std::string())));
            QCOMPARE(p.prices.rows.size(), 2); // the aux unit has no price row
            clickButton(p.widget->corner()->bottomLeftButton());
            QTRY_VERIFY(ModalRoute::top());
            QTest::qWait(30);
            QTRY_VERIFY(buttonWithText(ModalRoute::top(), "确定"));
            // Closed here, or the next case would find this dialog when it asks for
            // ModalRoute::top().
            ModalRoute::top()->close();
            QTest::qWait(30);
            break;
        }
        for (const auto &u : screen.store().units()) {
            if (u.value("unit_type", 0) != 0)
                continue;
            Picker p(screen, QString::fromStdString(u.value("name", std::string())));
            clickButton(p.widget->corner()->bottomLeftButton());
            // There may be no dialog yet on the first tries, so top() is tested before it is
            // searched for the button.
            QTRY_VERIFY(ModalRoute::top() && ModalRoute::top()->findChild<ExButton *>("chooseOtherUnit"));
            QTest::qWait(30);
            clickButton(ModalRoute::top()->findChild<ExButton *>("chooseOtherUnit"));
            QVERIFY(waitPage<BottomDataSheet>()); // the chooser follows
            ModalRoute::top()->close();
            QTest::qWait(30);
            break;
        }
        QCOMPARE(screen.count("POST", "base/unit/append_spec"), 0);
    }

    // A spec appended to a package unit, and a cancelled new price level: the table follows.
    void appendAndLevel() {
        Screen screen;
        AnswerUi ui;
        Picker p(screen, QStringLiteral("件"));
        const auto rows = p.prices.rows.size();
        const auto columns = p.prices.columns.size();
        // Answers are used in the order of the questions: the spec's name first, then its rate.
        ui.answers = {QString("大箱"), QString("40")};
        clickButton(p.widget->corner()->bottomLeftButton());
        QTRY_COMPARE(p.prices.rows.size(), rows + 1);
        QCOMPARE(p.prices.rows.last().title, QString("大箱"));
        ui.answers = {std::nullopt};
        clickButton(p.widget->corner()->topRightButton());
        // Two questions for the spec and the cancelled one for the level make three. An equal
        // column count would pass at once, so the wait after this gives an unwanted column time to
        // appear.
        QTRY_COMPARE(ui.asked.size(), 3);
        QTest::qWait(20);
        QTRY_COMPARE(p.prices.columns.size(), columns);
        ui.answers = {QString("团购价")};
        clickButton(p.widget->corner()->topRightButton());
        QTRY_COMPARE(p.prices.columns.size(), columns + 1);
    }
};

// The unit screens in both looks, for people to look at.
class TestUnitShots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The look is set by a static call and not for one Screen, so dark would carry over to test
    // classes run later in the same process. Qt calls this after the last test, even when one
    // failed.
    void cleanupTestCase() { Screen::useLook(false); }
    void shots_data() {
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        Screen screen;
        Screen::useLook(dark);
        {
            auto *form = new UnitListForm(screen.host.win.get());
            form->resize(screen.host->size());
            form->show();
            QTRY_VERIFY(!form->controller()->rows().isEmpty());
            shoot(screen.host.win.get(), "unit_list_" + look);
            // Deleted so that the list does not show in the pictures taken of the same window
            // next.
            delete form;
        }
        for (int type : {1, 3}) {
            Editor ed(InfoAction::ADD);
            QVERIFY(ed.page);
            ed.clickType(type);
            typeInto(ed.page, "baseName", type == 1 ? "米" : "包");
            if (type == 1)
                typeInto(ed.page, "auxName", "匹");
            else {
                typeInto(ed.page, "packName0", "条");
                typeInto(ed.page, "packQty0", "10");
            }
            shoot(screen.host.win.get(), QStringLiteral("unit_editor_type%1_").arg(type) + look);
            ModalRoute::top()->close();
            QTest::qWait(50);
        }
        {
            GoodsInfoModel model;
            model.selectUnitValue = UnitData::fromJson(*screen.unitNamed(QStringLiteral("件")));
            PriceGridController prices;
            auto *box = new QWidget(screen.host.win.get());
            // The picker is pictured alone in this box, so the box has to paint its own
            // background. Without the auto fill, the Window colour set below would not be drawn.
            box->setAutoFillBackground(true);
            QPalette pal = box->palette();
            pal.setColor(QPalette::Window, ThemeColor::card());
            box->setPalette(pal);
            box->setGeometry(0, 0, 600, 300);
            auto *w = new SelectUnitWidget(&model, &prices, 580, box);
            w->setGeometry(10, 10, 580, 280);
            box->show();
            QTest::qWait(20);
            QWidget *cell = w->gridEditor()->cell(1, 2);
            drive::click(cell, Qt::LeftButton, {}, cell->rect().center());
            typeText(w->gridEditor()->cellEditor()->field(), "59");
            shoot(box, "unit_picker_" + look);
            clickButton(w->unitItem()->valueArea());
            auto *sheet = waitPage<BottomDataSheet>();
            QVERIFY(sheet);
            QTRY_VERIFY(sheet->loadedCount() > 0);
            QTest::qWait(60);
            shoot(screen.host.win.get(), "unit_chooser_" + look);
            ModalRoute::top()->close();
            QTest::qWait(50);
            // Deleted before the block ends, because the picker inside the box holds pointers to
            // model and prices, which go out of scope here.
            delete box;
        }
    }
};

// Classes with Q_OBJECT in a .cpp file need their generated .moc included in that same file, after
// the classes are defined.
KELVO_TEST_CLASS(TestUnitEditor);
KELVO_TEST_CLASS(TestUnitListForm);
KELVO_TEST_CLASS(TestUnitPicker);
KELVO_TEST_CLASS(TestUnitShots);
#include "tst_unit_screens.moc"
