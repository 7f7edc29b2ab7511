/*
 * Tests the warehouse and shop lists through their forms: buttons, pages and dialogs are operated
 * as a user would, then the grid rows and logged requests are checked. Form actions such as
 * addShop or deleteWhse return a task that stays pending while its page or dialog is open. So a
 * test starts the action, answers it, and only then waits for the task before reading the rows.
 * Counting the GET requests tells a list changed in place from one that was loaded again.
 */
#include "staff/staff_fixture.h"

#include "forms/base/warehouse/shop_list_form.h"
#include "forms/base/warehouse/warehouse_list_form.h"
#include "pages/base/warehouse/warehouse_info_page.h"
#include "support/test_registry.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/button/switch_button.h"

using stafftest::column;
using stafftest::FirmHost;
using stafftest::waitFor;

namespace {

// Gives the first row with that name, or a null pointer. The tests use the null result to prove
// that a row is gone, so names have to be unique within a list.
MosraRowPtr rowNamed(FormGridController *ctrl, const QString &name) {
    for (const auto &row : ctrl->rows())
        if (stafftest::cell(row, "name") == name)
            return row;
    return {};
}

// An entry without a name still adds an empty string, keeping the result as long as the source
// list so that a comparison with a grid column lines up row by row.
QStringList namesIn(const nlohmann::ordered_json &list) {
    QStringList out;
    for (const auto &e : list)
        out << QString::fromStdString(e.value("name", std::string()));
    return out;
}

} // namespace

class TestWarehouseShopForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls cleanup after each test function, even a failed one, so a dark run of shots
    // cannot leave its look to the next test.
    void cleanup() { custscreen::useLook(false); }

    void warehouses() {
        FirmHost h;
        auto *form = stafftest::openForm<WarehouseListForm>(h, "WarehouseListForm");
        // Compares whole lists, so the grid must show the warehouses in the sandbox's own order as
        // well.
        QCOMPARE(column(form->controller(), "name"), namesIn(stafftest::world(h.sb).warehouses));
        QCOMPARE(custtest::sent(h.sb, "GET", "base/warehouse/list").size(), 1);

        // Added: an empty name is refused and the page stays; the new one comes first.
        drive::press(form->addButton());
        auto *page = stafftest::topPage<WarehouseInfoPage>();
        QVERIFY(page);
        // The text is typed only once the field has focus, which may come a moment after the page
        // appears.
        QVERIFY(waitFor([&] { return page->nameInput()->hasFocus(); }));
        stafftest::pressCheck(page);
        QVERIFY(waitFor([&] { return h.toasted("仓库名称不能为空!"); }));
        QCOMPARE(stafftest::topPage<WarehouseInfoPage>(), page);
        drive::typeText(page->nameInput(), "城东仓");
        stafftest::typeInto(stafftest::input(page, "联系电话"), "0571-1234");
        stafftest::pressCheck(page);
        // The save runs on after the press, so the first row is polled until the new name appears
        // there.
        QVERIFY(waitFor([&] { return stafftest::cell(form->controller()->rows().first(), "name") == "城东仓"; }));
        QCOMPARE(custtest::js(stafftest::bodies(h.sb, "POST", "base/warehouse/list").last()),
                 QString(R"({"id":null,"name":"城东仓","tel":"0571-1234","status":1})"));

        // A disabled one opens on "停用", is switched on and renamed in place; the address is not sent.
        const MosraRowPtr off = rowNamed(form->controller(), "次品仓");
        QVERIFY(off);
        // The position is noted before the edit; reading the row at this index afterwards proves
        // that the changed record kept its place.
        const int at = int(form->controller()->rows().indexOf(off));
        auto editing = form->modifyWhse(off);
        page = stafftest::topPage<WarehouseInfoPage>();
        QVERIFY(page && drive::shows(page->statusBar(), "停用"));
        // The record opened as disabled, so one press turns it on; the row's status is expected to
        // be 1 after saving.
        drive::press(page->statusBar()->switchView());
        // The field already holds "次品仓" and the typed "2" is added to it, giving "次品仓2".
        stafftest::typeInto(page->nameInput(), "2");
        stafftest::pressCheck(page);
        QCoro::waitFor(std::move(editing));
        const auto row = form->controller()->rows().at(at);
        QCOMPARE(stafftest::cell(row, "name"), QStringLiteral("次品仓2"));
        QCOMPARE(stafftest::cell(row, "status"), QStringLiteral("1"));
        QVERIFY(!stafftest::cell(row, "create_time").isEmpty());
        const auto sent = stafftest::bodies(h.sb, "POST", "base/warehouse/list").last();
        QVERIFY(!sent.contains("address"));

        // Delete asks by name; no keeps the row, a refusal keeps it too.
        const MosraRowPtr added = rowNamed(form->controller(), "城东仓");
        // The dialog must be answered before the task is awaited, as the deletion waits for the
        // answer. The question text is captured here and checked afterwards.
        auto deleting = form->deleteWhse(added);
        QString question;
        QVERIFY(custscreen::answer(false, &question));
        QCoro::waitFor(std::move(deleting));
        QVERIFY(question.contains("确认删除仓库【城东仓】"));
        QVERIFY(rowNamed(form->controller(), "城东仓"));
        // This time the answer is yes, so the row can only remain because the service refused.
        deleting = form->deleteWhse(rowNamed(form->controller(), "总仓"));
        QVERIFY(custscreen::answer(true));
        QCoro::waitFor(std::move(deleting));
        QVERIFY(rowNamed(form->controller(), "总仓"));
        deleting = form->deleteWhse(added);
        QVERIFY(custscreen::answer(true));
        QCoro::waitFor(std::move(deleting));
        QVERIFY(!rowNamed(form->controller(), "城东仓"));
        QCOMPARE(custtest::sent(h.sb, "GET", "base/warehouse/list").size(), 1); // never reloaded
    }

    // Saved without the record coming back: the list reloads rather than
    // showing a row without id, and saving again does not add a second one.
    void savedWithoutRecordReloads() {
        FirmHost h;
        auto *form = stafftest::openForm<WarehouseListForm>(h, "WarehouseListForm");
        const int before = int(form->controller()->rows().size());
        // Success with an empty list as data: the form learns that the save worked but gets no id
        // for the new row.
        h.sb.server().answerNext("POST", "base/warehouse/list", SandboxReply::ok(nlohmann::ordered_json::array()));
        auto adding = form->addWhse();
        auto *page = stafftest::topPage<WarehouseInfoPage>();
        drive::typeText(page->nameInput(), "临时仓");
        stafftest::pressCheck(page);
        QCoro::waitFor(std::move(adding));
        QVERIFY(!stafftest::topPage<WarehouseInfoPage>(300));
        // One request came from opening the form, so two means exactly one reload.
        QVERIFY(waitFor([&] { return custtest::sent(h.sb, "GET", "base/warehouse/list").size() == 2; }));
        // A request is logged before its rows arrive, so the count is read only after loading
        // ends. A row made from the typed name would give before + 1.
        QVERIFY(waitFor([&] { return !form->controller()->isLoading(); }));
        QCOMPARE(int(form->controller()->rows().size()), before);
    }

    void shops() {
        FirmHost h;
        auto *form = stafftest::openForm<ShopListForm>(h, "ShopListForm");
        QCOMPARE(column(form->controller(), "name"), namesIn(stafftest::world(h.sb).shops));
        QCOMPARE(column(form->controller(), "sys"), (QStringList{"true", "false"}));

        // Cancelled: nothing sent; an empty name: refused; at most 20 characters; appended last.
        auto adding = form->addShop();
        // The false argument cancels the dialog; "x" would be a valid name, so the check for no
        // requests further down covers cancelling as well as the empty name.
        QVERIFY(stafftest::enterInDialog("x", false));
        QCoro::waitFor(std::move(adding));
        adding = form->addShop();
        QVERIFY(stafftest::enterInDialog(""));
        QCoro::waitFor(std::move(adding));
        QVERIFY(h.toasted("名称不能为空!"));
        QVERIFY(stafftest::bodies(h.sb, "POST", "base/shop/list").isEmpty());
        adding = form->addShop();
        // 22 characters are typed; the last two, "多出", must be cut before sending, leaving the 20
        // expected below.
        QVERIFY(stafftest::enterInDialog("一二三四五六七八九十一二三四五六七八九十多出"));
        QCoro::waitFor(std::move(adding));
        const QString twenty = "一二三四五六七八九十一二三四五六七八九十";
        QCOMPARE(custtest::js(stafftest::bodies(h.sb, "POST", "base/shop/list").last()),
                 QString(R"({"id":null,"name":"%1"})").arg(twenty));
        QCOMPARE(stafftest::cell(form->controller()->rows().last(), "name"), twenty);

        // Renamed in place, the dialog starting from the name.
        const MosraRowPtr second = rowNamed(form->controller(), "中山路店");
        auto renaming = form->modifyShop(second);
        QCOMPARE(stafftest::dialogText(), QStringLiteral("中山路店"));
        QVERIFY(stafftest::enterInDialog("解放路店"));
        QCoro::waitFor(std::move(renaming));
        // The shop added before went to the end, so the renamed one must still be at index 1.
        QCOMPARE(stafftest::cell(form->controller()->rows().at(1), "name"), QStringLiteral("解放路店"));

        // Deleted after "确认删除【…】"; the shop staff belong to stays.
        auto deleting = form->deleteShop(rowNamed(form->controller(), twenty));
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QCoro::waitFor(std::move(deleting));
        QVERIFY(question.contains("确认删除【" + twenty + "】"));
        QVERIFY(!rowNamed(form->controller(), twenty));
        // Asked for under its new name, which also shows that the rename is what the list now
        // holds. The confirmed deletion is refused and the row stays.
        deleting = form->deleteShop(rowNamed(form->controller(), "解放路店"));
        QVERIFY(custscreen::answer(true));
        QCoro::waitFor(std::move(deleting));
        QVERIFY(rowNamed(form->controller(), "解放路店"));
    }

    // Qt Test calls shots_data first; each row it adds runs shots once, and the value fetched
    // there as dark comes from that row.
    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        // Set before the host and forms are built, so they are created in the look being captured.
        custscreen::useLook(dark);
        const QString look = dark ? "dark" : "light";
        FirmHost h;
        auto *whse = stafftest::openForm<WarehouseListForm>(h, "WarehouseListForm");
        stafftest::shot(whse, "warehouse_list_" + look);
        auto editing = whse->modifyWhse(whse->controller()->rows().first());
        QVERIFY(stafftest::topPage<WarehouseInfoPage>());
        stafftest::shot(whse, "warehouse_page_" + look);
        // modifyWhse is still pending on the open page, so the page is closed without saving
        // before the task is awaited.
        ModalRoute::closeOwn(stafftest::topPage<WarehouseInfoPage>());
        QCoro::waitFor(std::move(editing));
        auto *shop = stafftest::openForm<ShopListForm>(h, "ShopListForm");
        stafftest::shot(shop, "shop_list_" + look);
    }
};

KELVO_TEST_CLASS(TestWarehouseShopForms);
#include "tst_warehouse_shop_forms.moc"
