/*
 * Tests the subject page by itself, without the list form: adding, renaming, a refused save and
 * leaving with Esc. openSubject shows the page through the router and returns it with the pending
 * task; the test then types and presses Alt+S or Esc, and the task yields the page's result. A
 * saved subject comes back inside the std::any, and an empty one means nothing was saved. What was
 * sent and stored is read from the sandbox.
 */
#include "suppliers/supplier_fixture.h"
#include "pages/base/subject/subject_info_page.h"
#include "support/test_registry.h"
#include "sandbox_world.h"

using custscreen::Host;
using custscreen::waitFor;

namespace {

// The page pointer is for use only while the page is open. Once the task has been waited for, look
// at its result and no longer at the page.
struct OpenSubject {
    SubjectInfoPage *page;
    QCoro::Task<std::any> task;
};

OpenSubject openSubject(std::optional<SubjectItem> item, const QString &parCode) {
    auto *page = new SubjectInfoPage(std::move(item), parCode);
    // The item has been moved into the page by now, so the page is asked whether this is an add.
    // Only an add gets the fixed size; an edit passes the default arguments.
    ToArgs size;
    if (!page->item())
        size = {.width = SubjectInfoPage::kAddWidth, .height = SubjectInfoPage::kAddHeight};
    OpenSubject out{page, FormRoutes::inst().to(page, size)};
    waitFor([page] { return page->isVisible(); });
    return out;
}

QString shownCode(SubjectInfoPage *page) {
    auto *code = page->findChild<SuperRichText *>(QStringLiteral("subjectCode"));
    return code ? code->text() : QString();
}

// The result points into the sandbox's own list, so read it before another save changes that list.
// It is null for an unknown code.
const nlohmann::ordered_json *storedSubject(TestSandbox &sb, const QString &code) {
    for (const auto &s : SandboxWorld::of(sb.server()).subjects)
        if (QString::fromStdString(s.value("code", std::string())) == code)
            return &s;
    return nullptr;
}

} // namespace

class TestSubjectPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { custscreen::useLook(false); }

    // A new expense item: "---" until saved, then the code the service gave.
    void addSubject() {
        Host h;
        auto open = openSubject(std::nullopt, QStringLiteral("6403"));
        QCOMPARE(shownCode(open.page), QString("---"));
        QVERIFY(waitFor([&] { return QApplication::focusWidget() == open.page->nameInput(); }));
        // Saving with an empty name must stop in the page: a toast appears and no POST goes out.
        custscreen::altS(open.page);
        QVERIFY(waitFor([&] { return h.toasted("必须输入科目名称!"); }));
        QVERIFY(custtest::sent(h.sb, "POST", "base/subject/list").isEmpty());
        typeText(open.page->nameInput(), "快递费");
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        // The pointer form of any_cast gives null for an empty or different result, where the
        // value form would throw.
        const auto *item = std::any_cast<SubjectItem>(&result);
        QVERIFY(item);
        QCOMPARE(item->name, std::optional<QString>("快递费"));
        QVERIFY(item->code && item->code->startsWith("6403") && item->code->size() == 6);
        const auto *stored = storedSubject(h.sb, *item->code);
        QVERIFY(stored);
        QCOMPARE(QString::fromStdString((*stored)["name"].get<std::string>()), QString("快递费"));
        // An add sends the parent's code and the name, but no code of its own, since the service
        // assigns that.
        QCOMPARE(custtest::queryOf(custtest::sent(h.sb, "POST", "base/subject/list").last()),
                 (custtest::Query{{"par_code", "6403"}, {"name", "快递费"}}));
    }

    // A rename sends the code and the new name; a refusal keeps the page open with the text.
    void renameSubject() {
        Host h;
        SubjectItem item;
        item.code = QStringLiteral("1001");
        item.name = QStringLiteral("现金");
        auto open = openSubject(item, QStringLiteral("10"));
        QCOMPARE(shownCode(open.page), QString("1001"));
        QCOMPARE(open.page->nameCtrl()->text(), QString("现金"));
        // The canned refusal has to be queued before the first save and serves one PUT. The second
        // Alt+S therefore reaches the sandbox's normal handling and succeeds.
        h.sb.server().answerNext("PUT", "base/subject/list", SandboxReply::refusal(QStringLiteral("科目暂不能修改")));
        open.page->nameInput()->setFocus();
        open.page->nameCtrl()->setText(QStringLiteral("现金柜"));
        custscreen::altS(open.page);
        QVERIFY(waitFor([&] { return h.toasted("科目暂不能修改"); }));
        QVERIFY(open.page->isVisible());
        QCOMPARE(open.page->nameCtrl()->text(), QString("现金柜"));
        custscreen::altS(open.page);
        const std::any result = QCoro::waitFor(std::move(open.task));
        const auto *saved = std::any_cast<SubjectItem>(&result);
        QVERIFY(saved);
        QCOMPARE(saved->code, std::optional<QString>("1001"));
        QCOMPARE(saved->name, std::optional<QString>("现金柜"));
        QCOMPARE(QString::fromStdString((*storedSubject(h.sb, "1001"))["name"].get<std::string>()), QString("现金柜"));
    }

    // Esc leaves without a result and sends nothing.
    void cancel() {
        Host h;
        auto open = openSubject(std::nullopt, QStringLiteral("6003"));
        typeText(open.page->nameInput(), "利息");
        QTest::keyClick(open.page->nameInput(), Qt::Key_Escape);
        const std::any result = QCoro::waitFor(std::move(open.task));
        // An empty result is how the opener tells leaving from saving.
        QVERIFY(!result.has_value());
        QVERIFY(custtest::sent(h.sb, "POST", "base/subject/list").isEmpty());
    }
};

KELVO_TEST_CLASS(TestSubjectPage);
#include "tst_subject_page.moc"
