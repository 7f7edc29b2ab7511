/*
 * Drives the customer list screen through its own widgets against a sandbox service, and checks
 * both what the grid shows and which list requests went out. Each test builds its own Host, which
 * holds the main window and the sandbox, so request counts start afresh and the opening load is
 * request number one. Dialog calls such as openFilter, addCustomer, modify and remove return
 * tasks: a test starts one, works the dialog that comes up, and only then waits for the task.
 * Waiting earlier would hang, as the clicks that close the dialog come from the test itself.
 */
#include "customers/screen_fixture.h"
#include "forms/base/tp/customer_list_form.h"
#include "pages/base/customer/customer_list_filter.h"
#include "support/test_registry.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/editor/search_editor.h"
#include "widgets/grid/mosra_grid/model/mosra_cell.h"

using custscreen::Host;
using custscreen::waitFor;
using custtest::Query;

namespace {

// Opens the list by its route and hands it back once the first page is in. The pointer comes from
// a search below the main window and is not the caller's to delete. A missing form ends the whole
// run through qFatal, since a test could do nothing without it.
CustomerListForm *openForm(Host &h) {
    QCoro::waitFor(FormRoutes::inst().toNamed("CustomerListForm"));
    CustomerListForm *form = h.main.win->findChild<CustomerListForm *>();
    if (!form)
        qFatal("the customer list did not open");
    // Both conditions are needed: an idle grid without rows may simply not have started its load,
    // and rows during a load may still be replaced.
    waitFor([&] { return !form->gridController()->rows().isEmpty() && !form->gridController()->isLoading(); });
    return form;
}

// Gives the list loads sent so far, oldest first. Tests compare its size to prove that an action
// caused exactly one load or none.
QList<SandboxRequest> lists(Host &h) { return custtest::sent(h.sb, "GET", "base/customer/list"); }

// Reads one field of a grid row as text. A string comes back bare, anything else as its JSON dump,
// so a number 5 reads as "5" and an absent field as the dump of an empty record.
QString cell(const MosraRowPtr &row, const QString &field) {
    const FormRecord r = gridRowMap(*row);
    return r.contains(field.toStdString()) && r[field.toStdString()].is_string()
               ? QString::fromStdString(r[field.toStdString()].get<std::string>())
               : QString::fromStdString(r.value(field.toStdString(), FormRecord()).dump());
}

} // namespace

class TestCustomerListForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and each data row, also after a failed check, so a dark shot
    // cannot leave its look to the next test.
    void cleanup() { custscreen::useLook(false); }

    void firstPageAndSearch() {
        Host h;
        CustomerListForm *form = openForm(h);
        QVERIFY(form);
        QCOMPARE(lists(h).size(), 1);
        QCOMPARE(custtest::queryOf(lists(h).first()), (Query{{"page", "1"}, {"page_size", "40"}, {"desc", "create_time"}}));
        QCOMPARE(form->gridController()->rows().size(), 40);
        QWidget *field = form->searchEditor()->editor()->input();
        field->setFocus();
        typeText(field, "湖州");
        QTest::qWait(100);
        // 100 ms after typing there must still be one request: the search is held back and not
        // sent at once.
        QTRY_COMPARE(lists(h).size(), 1);
        QVERIFY(waitFor([&] { return lists(h).size() == 2 && !form->gridController()->isLoading(); }));
        // The further pause gives a second, unwanted search time to show up. The count has to stay
        // at two: the opening load and one search for the whole text.
        QTest::qWait(400);
        QTRY_COMPARE(lists(h).size(), 2);
        QCOMPARE(lists(h).last().queryValue("q"), QString("湖州"));
        for (const auto &row : form->gridController()->rows())
            QVERIFY(cell(row, "name").contains("湖州") || cell(row, "tel").contains("湖州"));
    }

    // A search typed while a page loads runs when the load ends.
    void searchDuringLoad() {
        Host h;
        CustomerListForm *form = openForm(h);
        // Keeps the next load open for 500 ms, so that the second buildGridData call surely falls
        // into it.
        h.sb.server().delayNext("GET", "base/customer/list", 500);
        form->gridController()->buildGridData(true);
        QVERIFY(form->gridController()->isLoading());
        form->searchStr = "宁波";
        form->gridController()->buildGridData(true);
        // Three requests are expected: the opening page, the delayed load and the search that was
        // put off. If the call made during the load were dropped, the count would stay at two.
        QVERIFY(waitFor([&] { return lists(h).size() == 3 && !form->gridController()->isLoading(); }));
        QVERIFY(!form->gridController()->rows().isEmpty());
        for (const auto &row : form->gridController()->rows())
            QVERIFY2(cell(row, "name").contains("宁波") || cell(row, "tel").contains("宁波"), qPrintable(cell(row, "name")));
    }

    void filterDialog() {
        Host h;
        CustomerListForm *form = openForm(h);
        // Closed by its button: nothing reloads.
        auto filtering = form->openFilter();
        auto *filter = ModalRoute::top()->findChild<CustomerListFilter *>();
        QVERIFY(filter);
        QVERIFY(waitFor([&] { return filter->loaded(); }));
        // Typed but never applied. The check of minDebt after closing proves that the dialog does
        // not write its fields into the model's drawerData until they are applied.
        filter->bounds()[0]->setText("1");
        clickButton(filter->closeButton());
        QCoro::waitFor(std::move(filtering));
        QTest::qWait(50);
        QTRY_COMPARE(lists(h).size(), 1);
        QVERIFY(form->model.drawerData.minDebt.isEmpty());

        filtering = form->openFilter();
        filter = ModalRoute::top()->findChild<CustomerListFilter *>();
        // Loaded is not enough here: tag() gives null until the button exists, and clicking needs
        // a real one. The same wait stands before other tags further down.
        QVERIFY(waitFor([&] { return filter->loaded() && filter->tag("客户类型", "批发商"); }));
        filter->bounds()[0]->setText("100");
        filter->bounds()[1]->setText("5000");
        clickButton(filter->tag("状态", "停用"));
        QVERIFY(waitFor([&] { return filter->status == 0; }));
        clickButton(filter->tag("客户类型", "批发商"));
        QVERIFY(waitFor([&] { return filter->tag("地区", "宁波"); }));
        clickButton(filter->tag("地区", "宁波"));
        QVERIFY(waitFor([&] { return filter->tag("报价类型", "批发价"); }));
        clickButton(filter->tag("报价类型", "批发价"));
        QVERIFY(waitFor([&] { return filter->tag("报价类型", "VIP价"); }));
        clickButton(filter->tag("报价类型", "VIP价"));
        // One day as both ends is a valid range; the request then carries 2024-07-04 as min_date
        // and as max_date.
        filter->setCreated(QDate(2024, 7, 4), QDate(2024, 7, 4));
        filter->setBirthdays(QDate(2026, 3, 1), QDate(2026, 4, 15));
        // The clicks on 批发商 and 宁波 gave ids 1 and 6. Labels of different groups share this one
        // list, while price levels go to level_list.
        QCOMPARE(filter->labelIds, (QList<int>{1, 6}));
        clickButton(filter->applyButton());
        QCoro::waitFor(std::move(filtering));
        QVERIFY(waitFor([&] { return lists(h).size() == 2; }));
        QStringList keys;
        for (const auto &[k, v] : custtest::queryOf(lists(h).last()))
            keys << k + "=" + v;
        // Pins the order of the parameters as well as their values. Birthdays lose their year, so
        // 2026-03-01 is sent as 03-01, and status=0 must be sent although it is zero.
        QCOMPARE(keys.join('&'), QString("page=1&page_size=40&desc=create_time&min_debt=100&max_debt=5000&status=0"
                                         "&level_list=%1&label_list=1,6&min_date=2024-07-04&max_date=2024-07-04"
                                         "&min_birthday=03-01&max_birthday=04-15")
                                     .arg(QString::number(Firm::priceLevelList[2].id.get()) + "," +
                                          QString::number(Firm::priceLevelList[3].id.get())));

        filtering = form->openFilter();
        filter = ModalRoute::top()->findChild<CustomerListFilter *>();
        QCOMPARE(filter->bounds()[0]->text(), QString("100")); // the values last applied
        QVERIFY(waitFor([&] { return filter->loaded(); }));
        // Clearing also closes the dialog and reloads, with no press of the apply button. The
        // query falls back to the three parameters of the opening load.
        clickButton(filter->clearButton());
        QCoro::waitFor(std::move(filtering));
        QVERIFY(waitFor([&] { return lists(h).size() == 3; }));
        QCOMPARE(custtest::queryOf(lists(h).last()), (Query{{"page", "1"}, {"page_size", "40"}, {"desc", "create_time"}}));
    }

    void tenLabelsAtMost() {
        Host h;
        // The filter gets a pointer to this record, so it is declared first and lives until the
        // dialog's task has ended.
        CustomerListDrawerData d;
        auto *filter = new CustomerListFilter(&d);
        ScaffoldDialogArgs frame{.width = 480};
        auto task = showScaffoldDialog<bool>(filter, std::move(frame));
        QVERIFY(waitFor([&] { return filter->loaded(); }));
        // The group is worked out from the number of labels chosen so far, four names to a group:
        // counts 0 to 3 give group 0, 4 to 7 group 1, 8 and 9 group 2. This holds only while every
        // click adds exactly one label, so keep the names in group order.
        for (const char *name : {"批发商", "零售店", "老客户", "网红店", "杭州", "宁波", "温州", "嘉兴湖州", "月结", "现结"}) {
            QVERIFY(waitFor([&] { return filter->tag(filter->groups[filter->labelIds.size() / 4].typeName.value(), name); }));
            clickButton(filter->tag(filter->groups[filter->labelIds.size() / 4].typeName.value(), name));
        }
        QCOMPARE(filter->labelIds.size(), 10);
        QVERIFY(waitFor([&] { return filter->tag("消费习惯", "爱买新款"); }));
        clickButton(filter->tag("消费习惯", "爱买新款"));
        QVERIFY(waitFor([&] { return h.toasted("最多选择10个"); }));
        QCOMPARE(filter->labelIds.size(), 10);
        clickButton(filter->closeButton());
        QCoro::waitFor(std::move(task));
    }

    void addModifyDelete() {
        Host h;
        CustomerListForm *form = openForm(h);
        auto adding = form->addCustomer();
        CustomerInfoPage *page = nullptr;
        // The condition also assigns page, which keeps the pointer in step with the dialog on top.
        // It turns true only when the page has finished loading, before anything is typed.
        QVERIFY(waitFor([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<CustomerInfoPage *>()) && page->loaded(); }));
        page->nameCtrl()->setText("列表新增的客户");
        custscreen::altS(page);
        // Saving a new customer ends with a question, and answering no lets addCustomer finish.
        // The modify path below has no such question.
        QVERIFY(custscreen::answer(false));
        QCoro::waitFor(std::move(adding));
        QCOMPARE(cell(form->gridController()->rows().first(), "name"), QString("列表新增的客户"));
        // Kept now because the row will be gone when the service is asked about this customer at
        // the end.
        const int newId = gridRowMap(*form->gridController()->rows().first())["id"].get<int>();

        // Modify: the row's record opens, a save updates the row.
        auto modifying = form->modify(form->gridController()->rows().first());
        QVERIFY(waitFor([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<CustomerInfoPage *>()) && page->loaded(); }));
        QCOMPARE(page->nameCtrl()->text(), QString("列表新增的客户"));
        page->commentCtrl()->setText("改了备注");
        custscreen::altS(page);
        QCoro::waitFor(std::move(modifying));
        QCOMPARE(cell(form->gridController()->rows().first(), "comment"), QString("改了备注"));

        // A customer with bills is refused and stays; the new one goes.
        MosraRowPtr trading;
        for (const auto &row : form->gridController()->rows())
            if (gridRowMap(*row)["id"] == 2)
                trading = row;
        // Customer 2 may not be on the loaded page, and the refusal is checked only if it is. The
        // user confirms, the service refuses, and the row has to stay.
        if (trading) {
            auto refusing = form->remove(trading);
            QVERIFY(custscreen::answer(true));
            QCoro::waitFor(std::move(refusing));
            QVERIFY(form->gridController()->rows().contains(trading));
        }
        // Counted after the refused removal, so the difference of one belongs to the new customer
        // alone.
        const int before = form->gridController()->rows().size();
        auto removing = form->remove(form->gridController()->rows().first());
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("确认删除客户【列表新增的客户】"));
        QCoro::waitFor(std::move(removing));
        QCOMPARE(form->gridController()->rows().size(), before - 1);
        QVERIFY(custtest::storedCustomer(h.sb, newId).is_null());
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // The look is set before the Host and the form are built, so they are created under it.
        custscreen::useLook(dark);
        Host h;
        h.main.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        CustomerListForm *form = openForm(h);
        custscreen::shot(form, "list_" + look);
        auto filtering = form->openFilter();
        auto *filter = ModalRoute::top()->findChild<CustomerListFilter *>();
        QVERIFY(waitFor([&] { return filter->loaded(); }));
        custscreen::shot(filter, "filter_" + look);
        // The dialog is closed and its task awaited while the Host still lives, so no suspended
        // task outlasts the window.
        clickButton(filter->closeButton());
        QCoro::waitFor(std::move(filtering));
    }
};

// The class with Q_OBJECT is declared in a .cpp, so the moc output has to be included below it.
KELVO_TEST_CLASS(TestCustomerListForm);
#include "tst_customer_list_form.moc"
