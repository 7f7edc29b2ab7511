/*
 * Works the screens for colour and size groups and for goods attributes as a user would, with
 * taps, keys and dialogs, and checks what reaches the sandbox service and what its store holds
 * afterwards. A test opens a page, which gives a task that is ready only when the page closes; it
 * then waits for the page, acts on it, and reads the task's result last. Answers arrive later than
 * the taps that cause them, so the QTRY checks both wait and verify, and they have to come before
 * steps that rely on an answer. The small helpers turn groups, values and items into strings so
 * that one comparison covers names and order.
 */
#include "edit_fixture.h"
#include "forms/base/attr/attr_list_form.h"
#include "forms/base/sku/sku_list_form.h"
#include "model/sku_model.h"
#include "model/std_module.h"
#include "sandbox_values.h"
#include "pages/base/attribute/attr_info_page.h"
#include "pages/base/goods/select_attr_sheet_page.h"
#include "pages/base/goods/select_sku_sheet_page.h"
#include "pages/base/sku/sku_info_page.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/grid/form_grid/form_grid.h"
#include "widgets/grid/mosra_grid/ui/mosra_grid.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace recordstest;
using namespace edittest;

namespace skuattr_test {

// The store's groups of a kind, each as "name:item,item".
QStringList storeGroups(Screen &screen, int typeId) {
    // Gives for example "秋冬色:砖红,雾粉". Groups and items keep the order of the store, which is why
    // tests can look at the first or last entry or at the end of a string.
    QStringList out;
    for (const auto &g : screen.store().skuGroups())
        if (g.value("type_id", 0) == typeId) {
            QStringList items;
            for (const auto &i : g["sku_list"])
                items.append(QString::fromStdString(i.value("name", std::string())));
            out.append(QString::fromStdString(g.value("group_name", std::string())) + ':' + items.join(','));
        }
    return out;
}

// The pointer leads into the store's own list and is null when no group has the id. The tests look
// the group up again after each change instead of keeping it.
const Json *storeGroup(Screen &screen, int groupId) {
    for (const auto &g : screen.store().skuGroups())
        if (g.value("group_id", 0) == groupId)
            return &g;
    return nullptr;
}

// A group with a name and nothing else, which is what the editor is given for a new group; it is
// later sent with group_id 0.
SkuGroupData namedGroup(const QString &name) {
    SkuGroupData g;
    g.groupName = name;
    return g;
}

// Searches the firm's list of types as it stands at the moment and returns a copy. A type that is
// not there gives an empty value without an id, which is how a test can tell that it was deleted.
AttrTypeData firmType(int id) {
    for (const auto &t : Firm::attrTypeList)
        if (t.id == id)
            return t;
    return {};
}

// A value without a name becomes an empty string, so the result has as many entries as the input.
QStringList valueNames(const QList<AttrData> &values) {
    QStringList out;
    for (const auto &v : values)
        out.append(v.name.value_or(QString()));
    return out;
}

// Marks the origin of an item: "#own" when it has an id of the firm, otherwise "#std". An own and
// a standard item of the same name can thus be told apart.
QStringList itemNames(const QList<SkuGroupDataSkuList> &items) {
    QStringList out;
    for (const auto &i : items)
        out.append(i.name.value_or(QString()) + (i.id ? "#own" : "#std"));
    return out;
}

} // namespace skuattr_test

namespace sat = skuattr_test;

// Covers the editor of a group, the list form and the call for a single item. Colours are kind 2
// and sizes kind 1, and group ids written as numbers refer to the sandbox's starting data.
class TestSkuGroups : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new group: four rows, the focus in the first; taps and Enter near the
    // end add rows; the save sends the named rows as typed.
    void newGroup() {
        Screen screen;
        const QString kind = SkuType::nameOf(SkuModel::kColor);
        // The task is kept because it carries the result of the page; it must not be ready as long
        // as the page is open.
        auto task = SkuInfoPage::open(sat::namedGroup("未命名"), InfoAction::ADD, SkuModel::kColor, kind);
        auto *page = waitPage<SkuInfoPage>();
        QVERIFY(page);
        QCOMPARE(page->rows().size(), 4);
        QTRY_VERIFY(page->rowEditor(0)->field()->hasFocus());
        QTest::keyClick(page->rowEditor(0)->field(), Qt::Key_Return); // not near the end
        QCOMPARE(page->rows().size(), 4);
        QTRY_VERIFY(page->rowEditor(1)->field()->hasFocus());
        // Enter in the third of four rows is near enough to the end to add a fifth, and the focus
        // still moves just one row on.
        page->rowEditor(2)->field()->setFocus();
        QTest::keyClick(page->rowEditor(2)->field(), Qt::Key_Return);
        QCOMPARE(page->rows().size(), 5);
        QTRY_VERIFY(page->rowEditor(3)->field()->hasFocus());
        // A tap adds a row only near the end: the first row leaves the five as they are, the last
        // one makes them six.
        drive::click(page->rowEditor(0)->field());
        QCOMPARE(page->rows().size(), 5);
        drive::click(page->rowEditor(4)->field()); // the last row
        QCOMPARE(page->rows().size(), 6);
        // The button adds two rows at once, 6 to 8, and puts the focus in the first of the new
        // ones, row 6.
        tapWhenReady(page->findChild<DashedButton *>("addRows")->button());
        QCOMPARE(page->rows().size(), 8);
        QTRY_VERIFY(page->rowEditor(6)->field()->hasFocus());

        // Rows 0, 3 and 5 get text and the others stay empty. Empty rows are left out of the body,
        // but the two blanks in row 3 are text and are sent.
        typeInto(page, "row0", "砖红");
        typeInto(page, "row3", "  ");
        typeInto(page, "row5", "雾粉");
        altS(page);
        // A row of blanks goes as typed, and the service refuses it.
        QTRY_COMPARE(screen.count("POST", "base/sku/list"), 1);
        QCOMPARE(screen.lastBody("POST", "base/sku/list").dump(),
                 (R"({"type_id":2,"type_name":")" + kind.toStdString()
                  + R"(","group_id":0,"group_name":"未命名","sku_list":[{"id":null,"name":"砖红"},{"id":null,"name":"  "},{"id":null,"name":"雾粉"}]})"));
        QTRY_COMPARE(screen.toasts.texts().value(0), QString("明细名称不能为空"));
        // After the refusal the page is still open with its rows, so the entry can be corrected
        // and saved again.
        QVERIFY(!task.isReady());
        // Emptying the row takes it out of the next save, and the group's name is now set too. The
        // stored group then has two items.
        typeInto(page, "row3", "");
        typeInto(page, "groupName", "秋冬色");
        altS(page);
        QCOMPARE(finished(task), std::optional<bool>(true));
        QCOMPARE(sat::storeGroups(screen, 2).last(), QString("秋冬色:砖红,雾粉"));
    }

    // An edited group: "置顶" goes to the service at once, "删除" empties the row,
    // the save replaces the group with the named rows and their ids.
    void editedGroup() {
        Screen screen;
        // Asks for page 1 with one row, limited to group 2, so exactly one group can come back.
        auto groups = QCoro::waitFor(SkuModel::loadGroupList(1, 1, SkuModel::kColor, 2));
        QCOMPARE(groups.size(), 1);
        QCOMPARE(screen.lastQuery("GET", "base/sku/list"),
                 (Query{{"page", "1"}, {"page_size", "1"}, {"type_id", "2"}, {"group_id", "2"}}));
        // A copy from before the changes. Its order stays as loaded, so the ids below can be
        // compared with the original positions after the page has moved its rows.
        const SkuGroupData group = groups.first();
        QCOMPARE(group.skuList.size(), 4);
        auto task = SkuInfoPage::open(group, InfoAction::EDIT, 2, SkuType::nameOf(2), 640);
        auto *page = waitPage<SkuInfoPage>();
        QCOMPARE(page->rows().size(), 4);
        // Unlike a new group, an edited one does not put the focus into its first row.
        QVERIFY(!page->rowEditor(0)->field()->hasFocus());
        tapWhenReady(page->findChild<ExIconButton *>("rowMenu2"));
        QVERIFY(asks("你选择了：" + group.skuList[2].name.value()));
        chooseMenu(1); // 置顶
        QTRY_COMPARE(screen.count("POST", "base/sku/top"), 1);
        // The request names the item, the kind and the group. The store already has the new order
        // here, before the group itself is saved.
        QVERIFY(screen.lastBody("POST", "base/sku/top") == (Json{{"id", *group.skuList[2].id}, {"type_id", 2}, {"group_id", 2}}));
        QCOMPARE(page->rows().first().id, group.skuList[2].id);
        QVERIFY(sat::storeGroup(screen, 2)->at("sku_list")[0]["id"] == Json(*group.skuList[2].id));
        // Moving row 2 to the top turns the order 0, 1, 2, 3 into 2, 0, 1, 3, so row 3 is still
        // the item that was loaded there.
        tapWhenReady(page->findChild<ExIconButton *>("rowMenu3"));
        chooseMenu(0); // 删除
        // Deleting clears the text but keeps the row, so the page still has four. Only the save
        // leaves the empty row out, which gives three items.
        QCOMPARE(page->rows()[3].name->text(), QString());
        QCOMPARE(page->rows().size(), 4);
        altS(page);
        QCOMPARE(finished(task), std::optional<bool>(true));
        const Json sent = screen.lastBody("PUT", "base/sku/list");
        QVERIFY(sent["group_id"] == Json(2));
        QCOMPARE(sent["sku_list"].size(), size_t(3));
        // The moved item is sent first and with its id, so the save keeps the new order and does
        // not create the item anew.
        QVERIFY(sent["sku_list"][0]["id"] == Json(*group.skuList[2].id));
        QCOMPARE(sat::storeGroup(screen, 2)->at("sku_list").size(), size_t(3));
    }

    // A row without an id, or a group not yet saved: "置顶" sends nothing.
    void topNeedsSavedItems() {
        Screen screen;
        auto task = SkuInfoPage::open(sat::namedGroup("未命名"), InfoAction::ADD, 1, SkuType::nameOf(1));
        auto *page = waitPage<SkuInfoPage>();
        // The typed row has a name but no id yet, so there is nothing the service could move. The
        // row stays in its place too.
        typeInto(page, "row1", "S");
        tapWhenReady(page->findChild<ExIconButton *>("rowMenu1"));
        chooseMenu(1);
        QCOMPARE(page->rows()[1].name->text(), QString("S"));
        QCOMPARE(screen.count("POST", "base/sku/top"), 0);
        // Closing the page without saving ends the task with false, not with an empty result.
        ModalRoute::top()->close();
        QCOMPARE(finished(task), std::optional<bool>(false));
    }

    // The list form: the groups of its kind; a deletion asks, then reloads.
    void listForm() {
        Screen screen;
        auto *form = new SkuListForm(SkuModel::kSize, screen.host.win.get());
        form->resize(screen.host->size());
        form->show();
        // The number is taken from the store, so the check after the deletion can ask for one less
        // whatever the sandbox starts with.
        const int sizes = int(sat::storeGroups(screen, 1).size());
        QTRY_COMPARE(int(form->controller()->rows().size()), sizes);
        QVERIFY(drive::shows(form, SkuType::nameOf(1) + "管理"));
        const MosraRowPtr first = form->controller()->rows().first();
        QVERIFY(gridRowMap(*first)["sku_str"] == Json("S,M,L,XL,XXL"));
        // The call runs on while its question is open. The question has to be answered before the
        // task can become ready.
        auto deleting = form->deleteGroup(first);
        QVERIFY(asks("确认删除【字母码】及其所有的明细"));
        answerQuestion(true);
        QTRY_VERIFY(deleting.isReady());
        QVERIFY(screen.lastBody("DELETE", "base/sku/list") == (Json{{"type_id", 1}, {"group_id", 3}}));
        // The rows come from a reload after the deletion, so they change later than the task may
        // become ready; hence the waiting check.
        QTRY_COMPARE(int(form->controller()->rows().size()), sizes - 1);
        delete form;
    }

    // One item into a group; a refusal gives none after its toast.
    void singleItem() {
        Screen screen;
        // The arguments are the kind, the group and the name. The id in the body is null because
        // the item is new, and the answer gives the id it was stored under.
        const auto id = QCoro::waitFor(SkuModel::postSingleSku(2, 1, "珊瑚橙"));
        QVERIFY(id);
        QCOMPARE(screen.lastBody("POST", "base/sku").dump(), R"({"type_id":2,"group_id":1,"id":null,"name":"珊瑚橙"})");
        QVERIFY(sat::storeGroups(screen, 2).first().endsWith(",珊瑚橙"));
        // The same name in the same group is refused. The caller gets no id and the reason is
        // shown only in the toast.
        QCOMPARE(QCoro::waitFor(SkuModel::postSingleSku(2, 1, "珊瑚橙")), std::nullopt);
        QCOMPARE(screen.toasts.texts(), QStringList{"【珊瑚橙】已存在"});
        // The standard library answers by kind, with standard ids only.
        const auto colours = QCoro::waitFor(StdModel::loadColorGroupList(2));
        const auto sizes = QCoro::waitFor(StdModel::loadColorGroupList(1));
        QVERIFY(!colours.isEmpty() && !sizes.isEmpty());
        QCOMPARE(colours.first().skuList.first().name, std::optional<QString>("黑色"));
        QCOMPARE(sizes.first().skuList.first().name, std::optional<QString>("XS"));
        // Standard items have a stdId and no id, and the picker relies on this difference when it
        // marks and lists items.
        QVERIFY(!colours.first().skuList.first().id && colours.first().skuList.first().stdId);
    }
};

// The picker shows the firm's groups and the standard library as sections of one board. Sections
// are asked from the page by kind and number, since their place on the board shifts when a group
// is added.
class TestSkuPicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Marks from the choice given; taps, 全选 and 全清; items added on the spot;
    // a new group keeps the marks; the result lists own items, then standard.
    void picking() {
        Screen screen;
        const SkuType colours{2, SkuType::nameOf(2)};
        // The earlier choice names the two items in different ways: 黑色 by its own id, 雾霾蓝 by its
        // standard id. Each must be marked in its own part of the board.
        auto task = SelectSkuSheetPage::open(colours, {{.id = 11, .name = "黑色"}, {.stdId = 25, .name = "雾霾蓝"}});
        auto *page = waitPage<SelectSkuSheetPage>();
        QVERIFY(page);
        QTRY_VERIFY(page->loaded());
        TagBoard *board = page->board();
        QCOMPARE(marked(board, page->ownSection(0)), QStringList{"黑色"});
        QCOMPARE(marked(board, page->stdSection(1)), QStringList{"雾霾蓝"});
        QCOMPARE(board->sections().at(page->stdSection(0)).band, QString("从行业标准库中选择"));
        QCOMPARE(board->sections().at(page->newGroupSection()).button, "新增" + colours.name + "组");

        tap(board, TagBoard::Part::tag, page->ownSection(0), 1); // 白色
        QCOMPARE(marked(board, page->ownSection(0)), (QStringList{"黑色", "白色"}));
        // A tap on the header marks the whole group, and a second tap, with all of it marked,
        // clears it again.
        tap(board, TagBoard::Part::header, page->ownSection(1));
        QCOMPARE(marked(board, page->ownSection(1)).size(), page->ownGroups()[1].skuList.size());
        tap(board, TagBoard::Part::header, page->ownSection(1));
        QVERIFY(marked(board, page->ownSection(1)).isEmpty());
        // Clearing covers the firm's items and the standard ones, so the result is empty although
        // marks had been set in both.
        tapWhenReady(page->findChild<ExButton *>("clearAll"));
        QVERIFY(page->result().isEmpty());

        tap(board, TagBoard::Part::tag, page->ownSection(0), 1); // 白色 again
        // Items can be added one after another in the same dialog. Three requests follow, but the
        // repeated 砖红 is refused, so just two items are new.
        tap(board, TagBoard::Part::add, page->ownSection(0));
        TextEditor *editor = inputDialog();
        QVERIFY(editor);
        typeText(editor->field(), "砖红");
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QTRY_COMPARE(screen.count("POST", "base/sku"), 1);
        answerInput("砖红"); // refused: already there, the dialog stays
        QTRY_COMPARE(screen.count("POST", "base/sku"), 2);
        answerInput("雾粉");
        QTRY_COMPARE(screen.count("POST", "base/sku"), 3);
        closeInput();
        // The new items are marked on arrival, after 白色, which was marked before the dialog
        // opened.
        QTRY_COMPARE(marked(board, page->ownSection(0)), (QStringList{"白色", "砖红", "雾粉"}));

        // A new group from the picker: the marks given here stay.
        tap(board, TagBoard::Part::button, page->newGroupSection());
        auto *editorPage = waitPage<SkuInfoPage>();
        QVERIFY(editorPage);
        typeInto(editorPage, "row0", "荧光绿");
        altS(editorPage);
        // The board is built again with the third group, and the earlier marks must be carried
        // over to it. The section numbers are therefore asked from the page again below.
        QTRY_COMPARE(page->ownGroups().size(), 3);
        QTRY_COMPARE(marked(board, page->ownSection(0)), (QStringList{"白色", "砖红", "雾粉"}));
        QVERIFY(marked(board, page->stdSection(1)).isEmpty());
        // The standard item is tapped before the firm's own one, yet it comes last in the result:
        // the order follows the origin and not the taps.
        tap(board, TagBoard::Part::tag, page->stdSection(0), 0); // standard 黑色
        tap(board, TagBoard::Part::tag, page->ownSection(2), 0); // 荧光绿
        tapWhenReady(page->findChild<ExIconButton *>("confirm"));
        const auto got = finished(task);
        QVERIFY(got && *got);
        QCOMPARE(sat::itemNames(**got), (QStringList{"白色#own", "砖红#own", "雾粉#own", "荧光绿#own", "黑色#std"}));
    }

    // Closing gives nothing; confirming nothing gives an empty list.
    void closing() {
        Screen screen;
        auto closed = SelectSkuSheetPage::open({1, SkuType::nameOf(1)}, {{.id = 28, .name = "S"}});
        auto *page = waitPage<SelectSkuSheetPage>();
        QTRY_VERIFY(page->loaded());
        QCOMPARE(marked(page->board(), 0), QStringList{"S"});
        tapWhenReady(page->findChild<ExIconButton *>("close"));
        // The result has two layers: the outer one tells that the page has finished, the inner one
        // whether a choice was made. After closing the inner one is empty.
        const auto none = finished(closed);
        QVERIFY(none && !*none);
        // Here the inner layer is set and holds an empty list. A caller can thus tell "choose
        // nothing" from "leave things as they were".
        auto empty = SelectSkuSheetPage::open({1, SkuType::nameOf(1)}, {});
        page = waitPage<SelectSkuSheetPage>();
        QTRY_VERIFY(page->loaded());
        tapWhenReady(page->findChild<ExIconButton *>("confirm"));
        const auto got = finished(empty);
        QVERIFY(got && *got && (*got)->isEmpty());
    }
};

// Covers the sheet that picks values, the editor of a type and the list of types. Type 32 allows
// several values and type 31 only one; type 33 is emptied and refilled where a test needs an exact
// number.
class TestAttrScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A multiple-choice type: its own values with their ids, the goods' marked;
    // a value added shows marked; more than 30 are refused.
    void valueSheet() {
        Screen screen;
        const AttrTypeData fabric = sat::firmType(32);
        QVERIFY(fabric.multi);
        // Only the id is given. The name 纯棉 that shows up as marked comes from the loaded values,
        // so marks are matched by id.
        AttrData cotton;
        cotton.id = 311;
        auto task = SelectAttrSheetPage::open(fabric, {cotton});
        auto *page = waitPage<SelectAttrSheetPage>();
        QTRY_VERIFY(page->loaded());
        QCOMPARE(screen.lastQuery("GET", "base/std/attr"),
                 (Query{{"type_id", "32"}, {"page", "1"}, {"page_size", "1000"}, {"trade_id", "2"}}));
        QCOMPARE(marked(page->board(), 0), QStringList{"纯棉"});
        tap(page->board(), TagBoard::Part::add, 0);
        QVERIFY(asks("请输入" + fabric.name.value() + "名称"));
        answerInput("天丝");
        QTRY_COMPARE(marked(page->board(), 0), (QStringList{"纯棉", "天丝"}));
        QCOMPARE(screen.lastBody("POST", "base/attr/list").dump(), R"({"id":null,"name":"天丝","type_id":32})");
        // Kept for the end of the test, where the confirmed value must carry the id that the
        // service gave it.
        const int added = page->values().last().id.get();
        // With two values marked out of N, turning every mark round leaves N - 2. Pressing the
        // button a second time brings the first two back, so they can be confirmed.
        tapWhenReady(page->findChild<ExButton *>("selectAll")); // toggles every mark
        QCOMPARE(marked(page->board(), 0).size(), page->values().size() - 2);
        tapWhenReady(page->findChild<ExButton *>("selectAll"));
        tapWhenReady(page->findChild<ExIconButton *>("confirm"));
        const auto got = finished(task);
        QVERIFY(got && *got);
        QCOMPARE(sat::valueNames(**got), (QStringList{"纯棉", "天丝"}));
        QCOMPARE((**got).last().id.get(), added);

        // 31 values marked: refused with the type's name.
        for (int i = 0; i < 29; ++i)
            screen.store().attrValues().push_back({{"id", 9000 + i}, {"name", "料" + std::to_string(i)}, {"sort_id", 100 + i},
                                                   {"sys", false}, {"type_id", 32}, {"std", false}});
        auto many = SelectAttrSheetPage::open(fabric, {});
        page = waitPage<SelectAttrSheetPage>();
        QTRY_VERIFY(page->loaded());
        QVERIFY(page->values().size() >= 31);
        tapWhenReady(page->findChild<ExButton *>("selectAll"));
        // All values are marked now. The taps take the marks off from index 30 up to the last but
        // one, so 0 to 29 and the last one remain: 31. With 35 values these are indexes 30 to 33.
        for (int i = 30; i < page->values().size() - 1; ++i)
            page->tap(i);
        QCOMPARE(marked(page->board(), 0).size(), 31);
        tapWhenReady(page->findChild<ExIconButton *>("confirm"));
        QTRY_COMPARE(screen.toasts.texts().last(), "一个货品不支持超过30个" + fabric.name.value());
        // The sheet stays open after the refusal. One tap takes off the first mark, and the
        // remaining 30 are just within the limit.
        QVERIFY(!many.isReady());
        tap(page->board(), TagBoard::Part::tag, 0, 0);
        tapWhenReady(page->findChild<ExIconButton *>("confirm"));
        const auto thirty = finished(many);
        QVERIFY(thirty && *thirty);
        QCOMPARE((**thirty).size(), 30);
    }

    // A single-choice type: a tap closes with that value; a value added closes with it alone.
    void singleChoice() {
        Screen screen;
        const AttrTypeData brand = sat::firmType(31);
        QVERIFY(!brand.multi);
        auto tapped = SelectAttrSheetPage::open(brand, {});
        auto *page = waitPage<SelectAttrSheetPage>();
        QTRY_VERIFY(page->loaded());
        // With a single choice there is nothing to mark together, so the button is not created at
        // all.
        QVERIFY(!page->findChild<ExButton *>("selectAll"));
        const qsizetype shown = page->values().size(); // the page is gone once the tap closed it
        tap(page->board(), TagBoard::Part::tag, 0, 1);
        const auto got = finished(tapped);
        QCOMPARE(sat::valueNames(got.value().value()), QStringList{shown > 1 ? "以纯" : ""});
        auto added = SelectAttrSheetPage::open(brand, {});
        page = waitPage<SelectAttrSheetPage>();
        QTRY_VERIFY(page->loaded());
        tap(page->board(), TagBoard::Part::add, 0);
        // No confirmation follows here: the service's answer to the new value closes the sheet.
        answerInput("李宁");
        const auto made = finished(added);
        QCOMPARE(sat::valueNames(made.value().value()), QStringList{"李宁"});
    }

    // A new type: the name dialog at once; a refused name keeps the type
    // unnamed without an id; values added (48 characters) and renamed (20) in
    // the same editor; the switch one request at a time, back on a refusal.
    void newType() {
        Screen screen;
        // An empty type is passed in, so the page has to get a name before values can belong to
        // it.
        auto task = AttrInfoPage::open(InfoAction::ADD, AttrTypeData{}, 600);
        QVERIFY(asks("请输入类型名称"));
        // Giving up the name dialog leaves the page itself open, and the name can still be entered
        // through its button.
        closeInput();
        auto *page = topPage<AttrInfoPage>();
        QVERIFY(page);
        // The switch does not exist before the type has been saved, so its presence also tells
        // that the service accepted the name.
        QVERIFY(!page->multiSwitch());
        tapWhenReady(page->findChild<ExButton *>("typeName"));
        screen.refuseNext("POST", "base/attr/type", "属性类型名称重复");
        answerInput("产地");
        QTRY_COMPARE(screen.toasts.texts().value(0), QString("属性类型名称重复"));
        // The refused name must not stay on the page, or the type would look saved while it has no
        // id.
        QVERIFY(!page->type().id);
        QVERIFY(!page->type().name || page->type().name->isEmpty());
        QVERIFY(!page->multiSwitch());
        tapWhenReady(page->findChild<ExButton *>("typeName"));
        answerInput("产地");
        QTRY_VERIFY(page->multiSwitch());
        QCOMPARE(screen.lastBody("POST", "base/attr/type").dump(), R"({"type_id":null,"type_name":"产地","multi":false})");
        const int typeId = page->type().id.value();

        tapWhenReady(page->findChild<DashedButton *>("addValue")->button());
        TextEditor *editor = inputDialog();
        QVERIFY(editor);
        const QString longName(50, QChar(u'长'));
        typeText(editor->field(), longName);
        // The editor cuts the 50 characters off at its own limit while they are typed, before
        // anything is sent.
        QCOMPARE(editor->field()->text().size(), AttrInfoPage::kAddMax);
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QTRY_COMPARE(screen.count("POST", "base/attr/list"), 1);
        // The dialog stays open after the refused name and takes the next one. Of the two names
        // sent only 北京 becomes a value, so the list has one entry.
        answerInput("北京");
        closeInput();
        // The service keeps names of 20: the long one is refused.
        QTRY_COMPARE(page->values().size(), 1);
        QCOMPARE(page->values().first().name, std::optional<QString>("北京"));

        // Renaming works here too; a refused name is not shown.
        tapWhenReady(page->findChild<ExButton *>("value0"));
        editor = inputDialog();
        QVERIFY(editor);
        QCOMPARE(editor->field()->text(), QString("北京"));
        screen.refuseNext("PUT", "base/attr/list", "属性名称重复");
        // The 25 characters are cut to 20 for a renaming, as the body sent shows. This limit is
        // lower than the one for adding.
        answerInput(QString(25, QChar(u'上')));
        QTRY_COMPARE(screen.count("PUT", "base/attr/list"), 1);
        QVERIFY(screen.lastBody("PUT", "base/attr/list")["name"] == Json(std::string(QString(20, QChar(u'上')).toStdString())));
        QTRY_COMPARE(screen.toasts.texts().last(), QString("属性名称重复"));
        // The old name is still shown after the refusal; the list changes only with an accepted
        // answer.
        QCOMPARE(page->values().first().name, std::optional<QString>("北京"));
        tapWhenReady(page->findChild<ExButton *>("value0"));
        answerInput("上海");
        QTRY_COMPARE(page->values().first().name, std::optional<QString>("上海"));

        // The switch: refused, it goes back; a change while one runs waits its turn.
        SandboxReply busy = SandboxReply::refusal("网络繁忙");
        busy.delayMs = 300;
        screen.server().answerNext("POST", "base/attr/type", busy);
        tapWhenReady(page->multiSwitch()->switchView());
        // The page takes over the new value at once, before the answer, so a refusal has something
        // to undo.
        QVERIFY(page->type().multi);
        tapWhenReady(page->multiSwitch()->switchView()); // while the first runs
        QTRY_COMPARE(screen.toasts.texts().last(), QString("网络繁忙"));
        QTRY_VERIFY(!page->multiSwitch()->value());
        QVERIFY(!page->type().multi);
        // The three requests are the refused name, the accepted name and the first tap on the
        // switch. The second tap had asked for the value that the refusal restored, and no request
        // has gone out for it.
        QCOMPARE(screen.count("POST", "base/attr/type"), 3);
        tapWhenReady(page->multiSwitch()->switchView());
        QTRY_COMPARE(screen.count("POST", "base/attr/type"), 4);
        // The firm's shared list of types must follow the accepted change too, not only the open
        // page.
        QTRY_VERIFY(sat::firmType(typeId).multi); // answered
        QVERIFY(page->type().multi);
        QVERIFY(page->multiSwitch()->value());

        tapWhenReady(page->findChild<ExIconButton *>("confirm"));
        // Confirming ends the page with true; the type and its values were already saved one by
        // one.
        QCOMPARE(finished(task), std::optional<bool>(true));
    }

    // Pages of 100: exactly 100 asks once more and gets nothing; 99 do not.
    void paging_data() {
        // The two sizes lie on either side of the rule. A full page cannot tell whether more
        // follows, so it takes a second request to find out; a short page is known to be the last.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("requests");
        QTest::newRow("100") << 100 << 2;
        QTest::newRow("99") << 99 << 1;
    }
    void paging() {
        QFETCH(int, count);
        QFETCH(int, requests);
        Screen screen;
        Json &values = screen.store().attrValues();
        // The type's own values go first, so that exactly the wanted number is left. Values of
        // other types stay in the store.
        sandboxEraseIf(values, [](const Json &v) { return v.value("type_id", 0) == 33; });
        for (int i = 0; i < count; ++i)
            values.push_back({{"id", 5000 + i}, {"name", "季" + std::to_string(i)}, {"sort_id", i}, {"sys", false},
                              {"type_id", 33}, {"std", false}});
        auto task = AttrInfoPage::open(InfoAction::EDIT, sat::firmType(33));
        auto *page = waitPage<AttrInfoPage>();
        QTRY_COMPARE(page->values().size(), count);
        // The list has to be longer than its view for the scrolling below to do anything. The
        // button at the top is shown in this case as well.
        QTRY_VERIFY(page->valueScroll()->verticalScrollBar()->maximum() > 0);
        QVERIFY(page->findChild<ExIconButton *>("addTop")->isVisible());
        QScrollBar *bar = page->valueScroll()->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The pause gives a request that should not happen time to start. Without it the count for
        // 99 values could be read too early and pass wrongly.
        QTest::qWait(100);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(screen.count("GET", "base/attr/list"), requests);
        QCOMPARE(page->values().size(), count);
        // Reaching the end must be remembered in both cases, or each further scroll would ask
        // again.
        QVERIFY(page->noMore());
        ModalRoute::top()->close();
        QCOMPARE(finished(task), std::optional<bool>(false));
    }

    // The long press on a value: "置顶" moves it first at once, "删除" asks first.
    void valueMenu() {
        Screen screen;
        Json &values = screen.store().attrValues();
        sandboxEraseIf(values, [](const Json &v) { return v.value("type_id", 0) == 33; });
        for (int i = 0; i < 3; ++i)
            values.push_back({{"id", 6000 + i}, {"name", "季" + std::to_string(i)}, {"sort_id", i}, {"sys", false},
                              {"type_id", 33}, {"std", false}});
        auto task = AttrInfoPage::open(InfoAction::EDIT, sat::firmType(33));
        auto *page = waitPage<AttrInfoPage>();
        QTRY_COMPARE(page->values().size(), 3);
        // Three values fit into the view, and the button at the top stays hidden, unlike in the
        // test with long lists.
        QVERIFY(!page->findChild<ExIconButton *>("addTop")->isVisible());
        // The widget is looked up by its number on every call, because moving or deleting a value
        // changes which one stands at a position.
        const auto longPress = [page](int i) {
            QWidget *b = page->findChild<QWidget *>(QStringLiteral("value%1").arg(i));
            drive::longPress(b);
        };
        longPress(2);
        QVERIFY(asks("你选择了：季2"));
        chooseMenu(1);
        // Checked without waiting: the page moves the value itself and does not hold back for the
        // service's answer.
        QCOMPARE(page->values().first().id.get(), 6002);
        QTRY_COMPARE(screen.count("POST", "base/attr/top"), 1);
        QCOMPARE(screen.lastBody("POST", "base/attr/top").dump(), R"({"id":6002,"type_id":33})");
        // After the move the order is 季2, 季0, 季1, so position 1 is now 季0 with the id 6000.
        longPress(1);
        chooseMenu(0);
        QVERIFY(asks("确认删除季0吗？"));
        answerQuestion(true);
        QTRY_COMPARE(page->values().size(), 2);
        QCOMPARE(sat::valueNames(page->values()), (QStringList{"季2", "季1"}));
        QCOMPARE(screen.lastBody("DELETE", "base/attr/list").dump(), R"({"id":6000})");
        tapWhenReady(page->findChild<ExIconButton *>("confirm"));
        QCOMPARE(finished(task), std::optional<bool>(true));
    }

    // The list form: a type goods use is deleted after two questions.
    void listFormDelete() {
        Screen screen;
        // The goods carries value 311, which belongs to type 32. This is what makes the service
        // object to a plain deletion and brings up the second question.
        QVERIFY(screen.createGoods(Json{{"name", "纯棉测试衫"}, {"code", "CM-1"}, {"unit_id", *Firm::defaultUnit->id},
                                        {"class_id", Firm::defaultGoodsClass->id.get()}, {"attr_list", {{{"id", 311}}}}}));
        auto *form = new AttrListForm(screen.host.win.get());
        form->resize(screen.host->size());
        form->show();
        QTRY_COMPARE(int(form->controller()->rows().size()), int(screen.store().attrTypes().size()));
        // The row is found by its id and not by its position, so the order in which the form lists
        // the types does not matter.
        MosraRowPtr fabric;
        for (const auto &r : form->controller()->rows())
            if (gridRowMap(*r)["id"] == Json(32))
                fabric = r;
        QVERIFY(fabric);
        // The first yes sends the deletion without force. The service's objection leads to the
        // second question, which is answered with no here.
        auto declined = form->deleteType(fabric);
        QVERIFY(asks("确认删除【"));
        answerQuestion(true);
        QVERIFY(asks("有货品使用了此类属性，确认删除此类属性及所有货品涉及的属性?"));
        // Noted before the no, to show that nothing is loaded again when the deletion is called
        // off.
        const int loads = screen.count("GET", "base/attr/type");
        answerQuestion(false);
        QTRY_VERIFY(declined.isReady());
        QCOMPARE(screen.count("GET", "base/attr/type"), loads);
        QCOMPARE(screen.lastBody("DELETE", "base/attr/type").dump(), R"({"id":32})");
        // The same deletion from the start, with both questions answered yes: only after the
        // second one does the body carry force.
        auto forced = form->deleteType(fabric);
        answerQuestion(true);
        answerQuestion(true);
        QTRY_VERIFY(forced.isReady());
        QCOMPARE(screen.lastBody("DELETE", "base/attr/type").dump(), R"({"id":32,"force":true})");
        // Both sides shrink by the deleted type, so this equality alone would not prove a
        // deletion. The next line does, as the type can no longer be found in the firm's list.
        QTRY_COMPARE(int(form->controller()->rows().size()), int(screen.store().attrTypes().size()));
        QVERIFY(sat::firmType(32).id != 32);
        delete form;
    }
};

// Each class is registered by itself, so a new test class in this place needs its own line. The
// moc include after them covers all three.
KELVO_TEST_CLASS(TestSkuGroups);
KELVO_TEST_CLASS(TestSkuPicker);
KELVO_TEST_CLASS(TestAttrScreens);
#include "tst_sku_attr_screens.moc"
