/*
 * Exercises the subject list form against the sandbox service: it opens the form in a tab,
 * compares grid and description with what the sandbox stores, and takes one subject through add,
 * rename and delete. The helpers read the separate sides of an operation, namely the requests
 * sent, the rows and texts shown and the subjects stored, so that a test can check that they
 * agree. Form tasks are started first and waited for last, because the page or question they open
 * has to be dealt with in between.
 */
#include "suppliers/supplier_fixture.h"
#include "forms/base/subject/subject_list_form.h"
#include "forms/form_routes_list.h"
#include "pages/base/subject/subject_info_page.h"
#include "sandbox_world.h"
#include "support/test_registry.h"

using custscreen::Host;
using custscreen::waitFor;
using spltest::Json;
using spltest::shown;

namespace {

QList<SandboxRequest> subjectLists(Host &h) { return custtest::sent(h.sb, "GET", "base/subject/list"); }

SubjectListForm *openSubjects(const QString &parCode, const QString &title) {
    return spltest::openTab(new SubjectListForm(parCode, title), title);
}

// Matches on the text the code cell displays. Without a match the row is null, so check it before
// use.
MosraRowPtr rowWithCode(SubjectListForm *form, const QString &code) {
    for (const auto &row : form->gridController()->rows())
        if (shown(row, "code") == code)
            return row;
    return {};
}

SubjectInfoPage *topSubjectPage() {
    SubjectInfoPage *page = nullptr;
    // The page is assigned inside the condition, so the last poll decides what is returned: null
    // if no subject page came up in time. The && keeps findChild from being called while no modal
    // route is open.
    waitFor([&] { return ModalRoute::top() && (page = ModalRoute::top()->findChild<SubjectInfoPage *>()); });
    return page;
}

// A missing description widget gives a null string, so the comparison in the test fails instead of
// the helper crashing.
QString description(SubjectListForm *form) {
    auto *d = form->findChild<SuperRichText *>("formDescription");
    return d ? d->text() : QString();
}

int storedUnder(Host &h, const std::string &par) {
    int n = 0;
    // Each comparison adds 0 or 1. A subject without "par_code" reads as an empty parent and is
    // not counted under a real one.
    for (const auto &s : SandboxWorld::of(h.sb.server()).subjects)
        n += s.value("par_code", std::string()) == par;
    return n;
}

} // namespace

// A Q_OBJECT class declared in a .cpp needs its own .moc included at the end of that file, or its
// slots are unknown to the test runner.
class TestSubjectListForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function and data row, even one that stopped at a failed check, so a
    // dark look cannot leak into the next.
    void cleanup() { custscreen::useLook(false); }

    void groups_data() {
        QTest::addColumn<QString>("parCode");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("word");
        // Group 10 is the one asked without sys=0. systemSubjectStays depends on that, as it needs
        // a system row in this list.
        QTest::newRow("settlement") << "10" << "par_code=10" << "各类收款方式，例如现金，各类银行卡等";
        QTest::newRow("income") << "6003" << "par_code=6003&sys=0" << "各类收入项目，如营业外收入，利息收入";
        QTest::newRow("expense") << "6403" << "par_code=6403&sys=0" << "各类支出项目，如房租，水电";
        QTest::newRow("other") << "1002" << "par_code=1002&sys=0" << "各类科目";
    }
    void groups() {
        QFETCH(QString, parCode);
        QFETCH(QString, query);
        QFETCH(QString, word);
        Host h;
        auto *form = openSubjects(parCode, "科目");
        QCOMPARE(subjectLists(h).size(), 1);
        QCOMPARE(spltest::queryText(subjectLists(h).first()), query);
        QCOMPARE(description(form), "主要用于定义" + word + "等，右上角新增, 点击进行修改, 删除等");
        QCOMPARE(form->gridController()->rows().size(), storedUnder(h, parCode.toStdString()));
        QCOMPARE(form->gridController()->rows().size(), form->model.items.size());
        // One load: the grid asks no second page.
        QCoro::waitFor(form->gridController()->buildGridData(false));
        QCOMPARE(subjectLists(h).size(), 1);
    }

    // The route reads its two arguments into the form.
    void route() {
        Host h;
        QWidget *screen = FormRouteList::pageRoutes().value("/SubjectListForm")(
            RouteArgs(nlohmann::ordered_json{{"parCode", "6403"}, {"title", "费用科目"}}));
        auto *form = qobject_cast<SubjectListForm *>(screen);
        QVERIFY(form);
        QCOMPARE(form->parCode, QString("6403"));
        // The screen is never placed in a tab here, so the test has to delete it itself.
        QCOMPARE(form->title, QString("费用科目"));
        delete screen;
    }

    void addRenameDelete() {
        Host h;
        auto *form = openSubjects("6403", "费用科目");
        const int before = form->gridController()->rows().size();
        clickButton(form->addButton());
        SubjectInfoPage *page = topSubjectPage();
        QVERIFY(page);
        QCOMPARE(page->codeText(), QString("---"));
        // The page has to bring the focus to the name field by itself; typing starts only once it
        // has.
        QVERIFY(waitFor([&] { return QApplication::focusWidget() == page->nameInput(); }));
        typeText(page->nameInput(), "包装费");
        custscreen::altS(page);
        QVERIFY(waitFor([&] { return form->gridController()->rows().size() == before + 1; }));
        // A new subject is expected at the end of the grid, not at the top.
        const MosraRowPtr added = form->gridController()->rows().last();
        QCOMPARE(shown(added, "name"), QString("包装费"));
        const QString code = shown(added, "code");
        // The service builds the code from the parent's: the 4 characters of 6403 plus 2 more make
        // 6.
        QVERIFY(code.startsWith("6403") && code.size() == 6);
        QCOMPARE(shown(added, "sys"), QString());

        // Keep the task and go on: waiting for it here would leave nobody to fill and save the
        // page it opens.
        auto renaming = form->renameSubject(added);
        page = topSubjectPage();
        QCOMPARE(page->codeText(), code);
        page->nameInput()->setFocus();
        page->nameCtrl()->setText("包装材料费");
        custscreen::altS(page);
        QCoro::waitFor(std::move(renaming));
        // This is the row pointer taken before the rename, so the row must be updated in place and
        // not replaced.
        QCOMPARE(shown(added, "name"), QString("包装材料费"));
        QCOMPARE(shown(added, "code"), code);

        // Counted after the add and expected unchanged by the delete, while the grid loses a row:
        // deleting a subject added in this session must not take a loaded item out of the model.
        const int items = form->model.items.size();
        auto removing = form->removeSubject(added);
        QVERIFY(custscreen::answer(true));
        QCoro::waitFor(std::move(removing));
        QCOMPARE(form->gridController()->rows().size(), before);
        QCOMPARE(form->model.items.size(), items);
        for (const auto &i : form->model.items)
            QVERIFY(i->code != code);
        QCOMPARE(storedUnder(h, "6403"), before);
    }

    // A system subject is refused: the row and the model's item stay.
    void systemSubjectStays() {
        Host h;
        auto *form = openSubjects("10", "结算账户");
        MosraRowPtr sys = rowWithCode(form, "1001");
        QVERIFY(sys);
        QCOMPARE(shown(sys, "sys"), QString("√"));
        const int items = form->model.items.size();
        auto refusing = form->removeSubject(sys);
        QString question;
        // The question comes even for a system subject. The refusal follows only after a yes, so
        // it has to be answered here.
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains("确认删除【" + shown(sys, "name") + "】"));
        QCoro::waitFor(std::move(refusing));
        QVERIFY(h.toasted("系统科目不能删除"));
        QVERIFY(form->gridController()->rows().contains(sys));
        QCOMPARE(form->model.items.size(), items);
        QCOMPARE(storedUnder(h, "10"), items);
    }

    void shots_data() { custscreen::looks(); }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        // The look is chosen before the host and the form are built, so that both are created
        // under it.
        custscreen::useLook(dark);
        Host h;
        h.main.win->setPalette(QPalette(ThemeColor::scaffoldBackground()));
        auto *form = openSubjects("10", "结算账户");
        custscreen::shot(form, "subjects_" + look, "/tmp/shots/suppliers");
        auto adding = form->addSubject();
        SubjectInfoPage *page = topSubjectPage();
        QVERIFY(waitFor([&] { return QApplication::focusWidget() == page->nameInput(); }));
        typeText(page->nameInput(), "招商银行");
        custscreen::shot(page, "subject_page_" + look, "/tmp/shots/suppliers");
        // Esc closes the page without saving, which lets the pending add finish.
        QTest::keyClick(page->nameInput(), Qt::Key_Escape);
        QCoro::waitFor(std::move(adding));
    }
};

KELVO_TEST_CLASS(TestSubjectListForm);
#include "tst_subject_list_form.moc"
