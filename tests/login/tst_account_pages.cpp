/*
 * Drives the firm, password, feedback, cancellation and about pages by pressing and typing in a
 * signed-in main window, then checks both what the user sees and what the sandbox service
 * received. Each test starts from its own sandbox and window, opens a page as a floating window
 * and waits with QTRY macros, because replies, dialogs and redraws arrive on later turns of the
 * event loop. Several tests make the sandbox refuse one coming request, so that the page's way
 * back is exercised before the accepted one. Firm::data, ENV and SpUtil are shared state through
 * which the pages' results are read.
 */
#include "app/my_app.h"
#include "form_helpers.h"
#include "forms/home/left_menu_widget.h"
#include "forms/home/main_form.h"
#include "forms/login/login_form.h"
#include "login_fixture.h"
#include "main_window_fixture.h"
#include "pages/config/about_page.h"
#include "pages/config/cancel_register_page.h"
#include "pages/config/feedback_page.h"
#include "pages/config/firm_info_page.h"
#include "pages/login/reset_password_page.h"
#include "sandbox_cos.h"
#include "sandbox_feedback.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "support/ui_recorder.h"
#include "util/app_config.h"
#include "util/code_count_down.h"
#include "util/credential_store.h"
#include "util/env.h"
#include "util/firm.h"
#include "util/image_utils.h"
#include "util/sp_util.h"
#include "widgets/editor/click_item.h"
#include "widgets/editor/item_editor.h"
#include "widgets/media/select_image.h"
#include "widgets/routes/form_routes.h"
#include "widgets/shell/theme_provider.h"
#include "widgets/vanto/module_icon.h"

#include <QImage>
#include <QPointer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>

// The firm and account pages of the 系统 panel, driven in a signed-in main
// window against the sandbox.
namespace account_pages_test {

using Json = nlohmann::ordered_json;

// Answers the open input dialog with `text` (replacing what it holds).
void answerInput(const QString &text) {
    // A QPointer, because the dialog may be deleted while the last line still waits for it to
    // close.
    QPointer<ModalRoute> top;
    QTRY_VERIFY((top = ModalRoute::top()) && top->findChild<TextEditor *>());
    auto *editor = top->findChild<TextEditor *>();
    // Keys sent before the field holds the focus could be upset by a select-all that comes with
    // it, so the focus is awaited first.
    QTRY_VERIFY(editor->field()->hasFocus());
    editor->field()->selectAll();
    QTest::keyClick(editor->field(), Qt::Key_Backspace);
    // With an empty `text` the Backspace above has already left the field empty, and the dialog is
    // confirmed like that.
    if (!text.isEmpty())
        drive::typeText(editor->field(), text);
    drive::press(top->findChild<ExIconButton *>("okButton"));
    QTRY_VERIFY(!top || top->isClosed()); // deleted on a later turn
}

// The tappable value area of the row titled `title`.
QWidget *row(QWidget *page, const QString &title) {
    // Rows are found by object name, "row:" followed by the title, so a title changed on the page
    // must be changed in the tests too. Gives null when there is no such row.
    auto *item = page->findChild<ClickItem *>("row:" + title);
    return item ? item->valueArea() : nullptr;
}

// Writes a 40 by 40 picture of one colour into `dir` and returns its path. The file lasts as long
// as `dir` does, and a second call with the same name overwrites it.
QString pngFile(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour) {
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(colour);
    const QString path = dir.filePath(name);
    img.save(path);
    return path;
}

// The names of stored pictures under "firm/", which leaves out those of other folders such as the
// feedback pictures. Comparing the whole list with one name proves two things at once: that
// picture is there, and no older one was left behind.
QStringList firmLogos(SandboxCos &cos) {
    QStringList out;
    for (const QString &n : cos.names())
        if (n.startsWith("firm/"))
            out.append(n);
    return out;
}

} // namespace account_pages_test

using namespace account_pages_test;

// The base class supplies the sandbox, the window and the sign-in; `dir` is the one thing kept
// from test to test, holding the picture files.
class TestAccountPages : public SignedInWindow {
    Q_OBJECT

    QTemporaryDir dir;

    // Hides the base class's open() to give `barrier` a default, and passes the page's constructor
    // no arguments.
    template <class Page>
    Page *open(bool barrier = false) {
        return SignedInWindow::open<Page>(barrier);
    }

    // The fixed entry `label` of the 系统 panel, pressed as the user does.
    void pressSystemEntry(const QString &label) {
        // The panel is looked up by its label, not by a fixed position, so areas may be reordered
        // without breaking the tests. The index stays -1 when no area carries the label, and the
        // check below stops there.
        LeftMenuWidget *menu = mainShown()->leftMenu();
        int area = -1;
        for (int a = 0; a < LeftMenuWidget::areas().size(); ++a)
            if (QString::fromUtf16(LeftMenuWidget::areas()[a].label) == QStringLiteral("系统"))
                area = a;
        QVERIFY(area >= 0);
        menu->showMenu(area);
        QTRY_VERIFY(menu->openPanel());
        QTest::qWait(400); // the panel grows; a press before lands outside it
        ExIconButton *entry = nullptr;
        // Restricted to children named "pageEntry", so another button in the panel with the same
        // text is not taken for the entry.
        for (auto *b : menu->openPanel()->findChildren<ExIconButton *>("pageEntry"))
            if (login_parts::buttonText(b) == label)
                entry = b;
        QVERIFY(entry);
        drive::press(entry);
    }

private Q_SLOTS:
    // Runs once before the first test: the environment has to be ready before init() builds a
    // window, and pngFile() needs a valid directory.
    void initTestCase() {
        QCoro::waitFor(ENV::initEnvironment());
        QVERIFY(dir.isValid());
    }
    // When the sign-in fails, QTest skips the test function itself, so the tests may rely on
    // mainShown() being there.
    void init() { QVERIFY(startSignedIn()); }
    void cleanup() {
        // The opener set by about() holds references to that test's local variables. It is taken
        // out here because cleanup also runs after a test that failed half-way.
        ImageUtils::setUrlOpenerForTest({});
        stop();
    }

    // Each dialog is closed before the next entry is pressed, so that the menu is not covered by
    // it.
    void menuEntriesOpenTheirPages() {
        pressSystemEntry("当前版本");
        QTRY_VERIFY(waitForForm<FirmInfoPage>());
        QVERIFY(!waitForForm<FirmInfoPage>()->findChild<QWidget *>("drawerButton")); // phones only
        ModalRoute::top()->close({});
        // With 0 ms waitForForm looks through the open dialogs once per attempt and does not wait
        // for one to appear; the retrying is left to QTRY_VERIFY.
        QTRY_VERIFY(!waitForForm<FirmInfoPage>(0));
        pressSystemEntry("意见反馈");
        QTRY_VERIFY(waitForForm<FeedBackPage>());
        ModalRoute::top()->close({});
        pressSystemEntry("关于我们");
        QTRY_VERIFY(waitForForm<AboutPage>());
    }

    // Each field follows its own rule for empty input: the firm name is sent and refused, the
    // contact number is sent and accepted, and the user name is held back by the page.
    void firmPageSendsEachChange() {
        ToastRecorder toasts;
        auto *page = open<FirmInfoPage>(true);
        // the firm name: sent, then shown
        drive::press(row(page, "商户名称"));
        answerInput("锦绣服饰旗舰店");
        QTRY_COMPARE(Firm::data.firmName, QString("锦绣服饰旗舰店"));
        // The body is the object {"name": ...} alone, so a page that sent the whole record would
        // fail. The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QVERIFY((lastBody("sys/firm/update") == Json{{"name", "锦绣服饰旗舰店"}}));
        QTRY_VERIFY(textsUnder(page).contains("锦绣服饰旗舰店"));
        // an empty name is sent and refused: the name stays, the message shows
        drive::press(row(page, "商户名称"));
        answerInput("");
        QTRY_VERIFY((lastBody("sys/firm/update") == Json{{"name", ""}}));
        QTRY_VERIFY(toasts.texts().contains("企业名称不能为空"));
        QCOMPARE(Firm::data.firmName, QString("锦绣服饰旗舰店"));
        // an empty contact number is sent and taken
        drive::press(row(page, "联系方式"));
        answerInput("");
        QTRY_VERIFY((lastBody("sys/firm/update") == Json{{"tel", ""}}));
        // An unset number would give "x" here, so the comparison tells an emptied number from a
        // missing one.
        QTRY_COMPARE(Firm::data.tel.value_or("x"), QString());
        // an empty user name is not sent; a name is
        const int before = requestsTo(*sb, "sys/firm/update").size();
        drive::press(row(page, "我的名称"));
        answerInput("");
        // The count equals `before` from the start, so without this pause the check would pass
        // before a wrongly sent request could arrive.
        QTest::qWait(100);
        QTRY_COMPARE(requestsTo(*sb, "sys/firm/update").size(), before);
        drive::press(row(page, "我的名称"));
        answerInput("王总");
        QTRY_COMPARE(Firm::data.userName, QString("王总"));
        QVERIFY((lastBody("sys/firm/update") == Json{{"user_name", "王总"}}));
        // the firm's record on the service holds them
        QVERIFY(QCoro::waitFor(Firm::loadFirmInfo()));
        QCOMPARE(Firm::data.firmName, QString("锦绣服饰旗舰店"));
        QCOMPARE(Firm::data.userName, QString("王总"));
    }

    // Follows the stored pictures through a change, a refused change and a removal. At each rest
    // point the store holds exactly the picture the firm points at, or none.
    void logoIsReplacedOnlyWhenTheFirmTakesIt() {
        UiRecorder ui;
        SandboxCos &cos = sb->cos();
        auto *page = open<FirmInfoPage>(true);
        const QString first = Firm::data.logo;
        // pick: uploaded, the firm points at it, the old picture goes
        ui.chosen = {pngFile(dir, "red.png", Qt::red)};
        QCoro::waitFor(page->logoPicker()->openPickMenu());
        // Being different is not enough: an emptied logo would also differ from `first`.
        QTRY_VERIFY(Firm::data.logo != first && !Firm::data.logo.isEmpty());
        const QString second = Firm::data.logo;
        // Awaited, because the old picture is deleted after the firm has taken the new name.
        QTRY_COMPARE(firmLogos(cos), QStringList{second});
        QVERIFY((lastBody("sys/firm/update") == Json{{"logo", second.toStdString()}}));
        // a refused update: the new picture is deleted, the firm keeps the old one
        sb->server().answerNext("POST", "sys/firm/update",
                                SandboxReply::refusal(QStringLiteral("服务器繁忙")), 1);
        ui.chosen = {pngFile(dir, "blue.png", Qt::blue)};
        QCoro::waitFor(page->logoPicker()->openPickMenu());
        // The list is already just `second` before the upload starts, so the refused request is
        // awaited first; otherwise the next line could pass before anything had happened. The
        // count is 2: the accepted change and this one.
        QTRY_COMPARE(requestsTo(*sb, "sys/firm/update").size(), 2);
        QTRY_COMPARE(firmLogos(cos), QStringList{second});
        QCOMPARE(Firm::data.logo, second);
        // removed: the firm first, then the picture
        drive::press(page->logoPicker()->deleteBadge());
        QVERIFY(waitForDialogWith("确认删除图片吗？"));
        answerTop("确定");
        QTRY_COMPARE(Firm::data.logo, QString());
        QTRY_VERIFY(firmLogos(cos).isEmpty());
        QVERIFY((lastBody("sys/firm/update") == Json{{"logo", ""}}));
    }

    // Picks the same trade twice, first against a refusal and then for real, and checks that the
    // shown trade follows the service's answer and not the press.
    void tradeChangesOnlyWhenAccepted() {
        auto *page = open<FirmInfoPage>(true);
        const QString was = Firm::data.tradeName.value_or(QString());
        drive::press(row(page, "所属行业"));
        // The press on the row has the list of trades loaded, so the search below has to wait for
        // it.
        QTRY_VERIFY(!Firm::tradeList.isEmpty());
        QString other;
        int index = -1;
        // Stops at the first trade whose name differs from the present one; `index` is kept for
        // comparing the id that is sent at the end.
        for (int i = 0; i < Firm::tradeList.size() && index < 0; ++i)
            if (Firm::tradeList[i].name.value_or(QString()) != was) {
                index = i;
                other = *Firm::tradeList[i].name;
            }
        QVERIFY(index >= 0);
        // a refusal leaves the trade as it was
        sb->server().answerNext("POST", "sys/firm/trade", SandboxReply::refusal(QStringLiteral("行业不存在")), 1);
        // Goes from the open sheet to the confirmed question. It is used for both attempts, which
        // is why it looks up the sheet and the entry afresh on each call.
        auto pick = [&] {
            ModalRoute *sheet = nullptr;
            QTRY_VERIFY((sheet = dialogWith(other)) != nullptr);
            // The press closes the sheet: nothing of it is read afterwards.
            SuperRichText *entry = nullptr;
            for (auto *t : sheet->findChildren<SuperRichText *>())
                if (!entry && t->text() == other)
                    entry = t;
            QVERIFY(entry);
            drive::press(entry);
            // Names both trades, so waiting for the full sentence also checks that old and new are
            // not swapped.
            const QString question = "修改后会导致各类特性进行改变，确认修改你商户所属行业从【" + was + "】为【" + other + "】吗？";
            QVERIFY(waitForDialogWith(question));
            answerTop("确定");
        };
        pick();
        QTRY_COMPARE(requestsTo(*sb, "sys/firm/trade").size(), 1);
        // The trade still reads `was` while the refusal is on its way; the pause lets the answer
        // be handled before the comparison means anything.
        QTest::qWait(50);
        QTRY_COMPARE(Firm::data.tradeName.value_or(QString()), was);
        drive::press(row(page, "所属行业"));
        pick();
        QTRY_COMPARE(Firm::data.tradeName.value_or(QString()), other);
        QCOMPARE(lastBody("sys/firm/trade")["trade_id"].get<int>(), int(*Firm::tradeList[index].id));
    }

    // Switches twice and ends in the look it began with. Starting light, isDark goes false, true,
    // false.
    void themeSwitchTogglesLightAndDark() {
        auto *page = open<FirmInfoPage>(true);
        const bool wasDark = ENV::isDark;
        // The pointer turns null when the card is destroyed, and that is how the redraw is
        // noticed.
        QPointer<QWidget> card = page->findChild<QWidget *>("firmCard");
        drive::press(page->findChild<ExIconButton *>("themeSwitch"));
        QTRY_COMPARE(ENV::isDark, !wasDark);
        QTRY_VERIFY(!card); // drawn again in the new colours
        // The switch is looked up again, since the redraw may have replaced the button as well.
        drive::press(page->findChild<ExIconButton *>("themeSwitch"));
        QTRY_COMPARE(ENV::isDark, wasDark); // back, never "follow the system"
        // The stored mode is 2 for dark and 1 for light. A missing entry reads as -1 and fails.
        QCOMPARE(SpUtil::getInt(QStringLiteral("sysThemeMode")).value_or(-1), wasDark ? 2 : 1);
    }

    void shortcutsAndSwitchingAccount() {
        // Copies all modules but 602, and does so before the page opens so that the page is built
        // from the shortened list.
        ModuleMap without;
        for (const auto &[id, module] : Firm::moduleList)
            if (id != 602)
                without.insert(id, module);
        Firm::moduleList = without;
        auto *page = open<FirmInfoPage>(true);
        for (int id : {606, 501, 605})
            QVERIFY2(page->findChild<QWidget *>(QStringLiteral("module:%1").arg(id))->isVisibleTo(page),
                     qPrintable(QString::number(id)));
        // The widget of a missing module still exists in the page, so its height is checked, not
        // its absence.
        QCOMPARE(page->findChild<QWidget *>("module:602")->height(), 0); // takes no room
        drive::press(row(page, "切换账号"));
        QTRY_VERIFY(loginShown());
        // The default is true, so an entry that was not written fails just like one left at true.
        QCOMPARE(SpUtil::getBool(QStringLiteral("rememberState"), true), false);
    }

    // Runs the refused inputs first and checks that none reached the service, then makes a change
    // that is accepted.
    void passwordChange() {
        ToastRecorder toasts;
        // The old password is put in the store so that the later check shows it being replaced by
        // the new one.
        CredentialStore::putPassword(demo::admin, demo::adminPassword);
        auto *page = open<ResetPasswordPage>();
        struct Case {
            QString password, repeat, told;
        };
        // Each row breaks one rule: no password, a valid password with a different repeat, letters
        // without a digit, digits without a letter. In the first row the two fields agree, yet the
        // message is about the empty password.
        const QList<Case> refused{{"", "", "新密码不能为空！"},
                                  {"abc123", "", "两次输入密码不一致"},
                                  {"abcdef", "abcdef", "为了你的数据安全\n密码中必须包含字母、数字，至少6个字符"},
                                  {"123456", "123456", "为了你的数据安全\n密码中必须包含字母、数字，至少6个字符"}};
        for (const Case &c : refused) {
            page->passwordEditor()->controller()->setText(c.password);
            page->repeatEditor()->controller()->setText(c.repeat);
            // Emptied for each case, so the comparison with a one-element list also shows that a
            // single message was given.
            toasts.shown.clear();
            drive::press(page->confirmButton());
            QTRY_COMPARE(toasts.texts(), QStringList{c.told});
        }
        QVERIFY(requestsTo(*sb, "sys/login/reset_password").isEmpty());
        page->passwordEditor()->controller()->setText("shop2026");
        page->repeatEditor()->controller()->setText("shop2026");
        // The page can be destroyed along with its dialog, so it is either gone or hidden when the
        // change has gone through.
        QPointer<ResetPasswordPage> alive(page);
        drive::press(page->confirmButton());
        QTRY_VERIFY(!alive || !alive->isVisible());
        QVERIFY(toasts.texts().contains("密码修改成功！"));
        QCOMPARE(CredentialStore::password(demo::admin), std::optional<QString>("shop2026"));
        QVERIFY(mainShown()); // still signed in
        // the same request for another account is refused by the service
        QVERIFY(!QCoro::waitFor(LoginModel::resetPassword(demo::staff, "other123")));
        QTRY_VERIFY(toasts.texts().contains("只能修改当前登录账号的密码"));
    }

    void feedback() {
        ToastRecorder toasts;
        UiRecorder ui;
        // The sandbox's own record of accepted feedback. Requests that stop at an earlier step do
        // not show up in it.
        SandboxFeedback &kept = SandboxFeedback::of(sb->server());
        // empty content: nothing is sent
        auto *page = open<FeedBackPage>();
        drive::press(page->submitButton());
        QTRY_VERIFY(toasts.texts().contains("没有输入反馈内容"));
        QVERIFY(requestsTo(*sb, "other/config/feedback").isEmpty());
        // a failed upload stops with a message and sends nothing
        page->contentEditor()->editor()->controller()->setText("希望能按颜色汇总库存");
        ui.chosen = {pngFile(dir, "shot.png", Qt::green)};
        QCoro::waitFor(page->picturePicker()->openPickMenu());
        // Refuses the next signature request, which the upload depends on, and no later one.
        sb->server().answerNext("GET", "other/cos/sign", SandboxReply::refusal(QStringLiteral("签名失败")), 1);
        drive::press(page->submitButton());
        QTRY_VERIFY(toasts.texts().contains("图片上传失败，请重新提交"));
        QVERIFY(kept.received.isEmpty());
        QVERIFY(page->isVisible());
        // with the picture and a contact: the picture under the firm's feedback folder
        page->contactEditor()->editor()->controller()->setText("13800138000");
        // The same page is submitted again with its text and picture still in place. The refusal
        // was used up by the first attempt, so the upload now goes through.
        drive::press(page->submitButton());
        QTRY_COMPARE(kept.received.size(), 1);
        QTRY_VERIFY(toasts.texts().contains("提交成功！谢谢你的反馈！"));
        const Json sent = kept.received.first();
        QCOMPARE(QString::fromStdString(sent["content"].get<std::string>()), QString("希望能按颜色汇总库存"));
        QCOMPARE(QString::fromStdString(sent["link_info"].get<std::string>()), QString("13800138000"));
        const QString image = QString::fromStdString(sent["image"].get<std::string>());
        // The stored name carries the firm's id: for a firm with id 12 it would begin with
        // "sys/feedback/12/".
        QVERIFY2(image.startsWith(QStringLiteral("sys/feedback/%1/").arg(Firm::data.firmId.value_or(0))), qPrintable(image));
        QVERIFY(sb->cos().contains(image));
        // without picture and contact: both sent empty
        auto *plain = open<FeedBackPage>();
        // Two blanks count as content here and arrive unchanged, unlike the reason on the
        // cancellation page, where blanks are taken as none.
        plain->contentEditor()->editor()->controller()->setText("  ");
        drive::press(plain->submitButton());
        QTRY_COMPARE(kept.received.size(), 2);
        QCOMPARE(QString::fromStdString(kept.received.last()["image"].get<std::string>()), QString(""));
        QCOMPARE(QString::fromStdString(kept.received.last()["link_info"].get<std::string>()), QString(""));
        QCOMPARE(QString::fromStdString(kept.received.last()["content"].get<std::string>()), QString("  "));
    }

    // Walks through the page in the order it demands: send the code, check it, give a reason,
    // confirm. Every attempt to skip or decline a step must leave the account as it was.
    void cancellation() {
        ToastRecorder toasts;
        auto *page = open<CancelRegisterPage>();
        // The main account's number is filled in after the page has opened, hence the wait.
        QTRY_COMPARE(page->mainCode(), demo::admin);
        // The code can't be typed before one has been sent; the field is enabled once codeSent()
        // holds.
        QVERIFY(!page->codeEditor()->isEnabled());
        drive::press(page->codeButton());
        QTRY_VERIFY(page->codeSent());
        QVERIFY(toasts.texts().contains("验证码已发送到注册账号"));
        // The 60-second count for a mobile number begins with its first second already taken, so
        // it reads 59 at once.
        QCOMPARE(page->secondsLeft(), 59);
        QTRY_COMPARE(login_parts::buttonText(page->codeButton()), QString("等待59秒"));
        QVERIFY(page->codeEditor()->isEnabled());
        // a wrong code: told, the field emptied
        typeInto(page->codeEditor(), "4321");
        // No button is pressed in between: typing the code is itself what starts the check.
        QVERIFY(waitForDialogWith("验证码不正确，请核对"));
        answerTop("确定");
        QTRY_COMPARE(page->codeEditor()->text(), QString());
        QVERIFY(!page->codeVerified());
        // The dialog has closed and the field is empty, so the right code is not appended to the
        // wrong one.
        typeInto(page->codeEditor(), demo::code);
        QTRY_VERIFY(page->codeVerified());
        // the reason is required; blanks are none
        page->reasonEditor()->editor()->controller()->setText("   ");
        drive::press(page->cancelButton());
        QTRY_VERIFY(toasts.texts().contains("请输入注销原因，为我们提供宝贵的意见"));
        page->reasonEditor()->editor()->controller()->setText("店铺转让");
        // declined: nothing changes
        drive::press(page->cancelButton());
        QVERIFY(waitForDialogWith("注销后，你将退出系统，所有员工都将无法继续使用，确认注销你的账户吗？"));
        answerTop("放弃");
        QVERIFY(page->codeVerified());
        // Declining must stop the request on the page's side, so the sandbox has seen none so far.
        QVERIFY(requestsTo(*sb, "sys/register/cancel_register").isEmpty());
        // refused: the user stays with the message
        sb->server().answerNext("POST", "sys/register/cancel_register",
                                SandboxReply::refusal(QStringLiteral("商户存在未结清的订单")), 1);
        // The verified code and the reason survive the declined attempt, so pressing the button is
        // enough to ask again.
        drive::press(page->cancelButton());
        QVERIFY(waitForDialogWith("注销后，你将退出系统，所有员工都将无法继续使用，确认注销你的账户吗？"));
        answerTop("确定");
        QTRY_VERIFY(toasts.texts().contains("商户存在未结清的订单"));
        QVERIFY(mainShown() && page->isVisible());
        // accepted: signed out, and the firm's accounts are refused from now on
        drive::press(page->cancelButton());
        QVERIFY(waitForDialogWith("注销后，你将退出系统，所有员工都将无法继续使用，确认注销你的账户吗？"));
        answerTop("确定");
        QTRY_VERIFY(loginShown());
        QVERIFY((lastBody("sys/register/cancel_register") == Json{{"reason", 0}, {"reason_tips", "店铺转让"}}));
        // Signs in again with the same account. signIn() stops waiting as soon as a dialog is open
        // and gives null because the main window isn't shown.
        QVERIFY(!signIn());
        QVERIFY(waitForDialogWith("该商户已注销，账号无法再登录"));
    }

    // The two kinds of account differ in how long they wait for a new code: 60 ticks for a mobile
    // number, 120 for an e-mail address.
    void cancellationCountDown_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<int>("ticks");
        QTest::newRow("mobile") << demo::admin << 60;
        QTest::newRow("e-mail") << demo::adminEmail << 120;
    }
    void cancellationCountDown() {
        QFETCH(QString, account);
        QFETCH(int, ticks);
        QCOMPARE(CodeCountDown::ticksFor(LoginModel::matchedTel(account)), ticks);
        CodeCountDown down;
        // start() takes the first tick itself, so after start(60) the count already stands at 59.
        down.start(ticks);
        QList<int> seen{down.secondsLeft()};
        // Ticked by hand, which spares the test a real minute or two. The two extra turns show
        // that the count stays at 0 and does not go below it.
        for (int i = 0; i < ticks + 2; ++i) {
            down.tick();
            if (seen.last() != down.secondsLeft())
                seen.append(down.secondsLeft());
        }
        QCOMPARE(seen.first(), ticks - 1);
        QCOMPARE(seen.last(), 0);
        // From 59 down to 0 there are 60 different values; a smaller number would mean that a
        // second was skipped.
        QCOMPARE(seen.size(), ticks);
        QVERIFY(!down.running());
    }

    void cancellationNeedsTheMainAccountsCode() {
        // Without a checked code, and for a user who is no administrator, the service refuses.
        FetchArgs args{.method = Method::POST,
                       .url = "sys/register/cancel_register",
                       .postParam = Json{{"reason", 0}, {"reason_tips", "试试"}},
                       .toastFailure = false};
        // Sent straight to the service, past the page and its own checks. init() has signed in the
        // main account, so what is missing here is the verified code.
        auto reply = QCoro::waitFor(DioUtils::instance().fetch<>(FetchArgs(args)));
        QVERIFY(!reply.ok());
        QCOMPARE(reply.failure->msg.value_or(""), QString("请先获取并验证主账号的验证码"));
    }

    // The links go to a recording opener instead of the system's browser or dialler, which lets
    // the test read the exact addresses.
    void about() {
        QStringList opened;
        bool canOpen = true;
        ImageUtils::setUrlOpenerForTest([&](const QUrl &u) {
            if (canOpen)
                opened.append(u.toString());
            return canOpen;
        });
        // The configuration and version are filled in before the page opens, since it takes its
        // texts from them.
        AppConfig &c = AppConfig::current();
        c.webSite = "https://www.kelvo-demo.cn/";
        c.serviceTel = "400-800-1234";
        c.contactEmail = "service@kelvo-demo.cn";
        c.footerMaker = "杭州凯沃软件有限公司";
        c.footerRights = "Copyright © 2026 Kelvo";
        ENV::packageInfo.version = "3.0.2";
        auto *page = open<AboutPage>();
        const QStringList shown = textsUnder(page);
        QVERIFY(shown.contains("Kelvo进销存 v 3.0.2"));
        // The web site is listed without its scheme and closing slash, although pressing the row
        // opens the full address.
        for (const char *t : {"www.kelvo-demo.cn", "400-800-1234", "service@kelvo-demo.cn", "杭州凯沃软件有限公司"})
            QVERIFY2(shown.contains(QString::fromUtf8(t)), t);
        drive::press(row(page, "官方网站"));
        drive::press(row(page, "服务热线"));
        drive::press(row(page, "用户协议"));
        drive::press(row(page, "隐私政策"));
        // The agreement and privacy pages are the configured site with a file name added, and the
        // phone number gets the "tel:" scheme. The list also fixes the order of the four presses.
        QTRY_COMPARE(opened, (QStringList{"https://www.kelvo-demo.cn/", "tel:400-800-1234",
                                          "https://www.kelvo-demo.cn/agreement.html",
                                          "https://www.kelvo-demo.cn/privacy.html"}));
        // a platform that cannot dial: nothing happens
        canOpen = false;
        drive::press(row(page, "服务热线"));
        QTest::qWait(50);
        QCOMPARE(opened.size(), 4);
        QVERIFY(page->isVisible());
    }

    // Saves one picture per page and look, and fails on a blank one.
    void screenshots() {
        for (bool dark : {false, true}) {
            ThemeProvider::inst().setTheme(dark ? ThemeMode::dark : ThemeMode::light);
            QTest::qWait(400); // the main window redraws in the new look
            const QString look = dark ? "dark" : "light";
            // The page is already open when this runs, because open() is evaluated as its
            // argument. It ends by closing the page, so that the next one is shown over the bare
            // main window.
            const auto shoot = [&](QWidget *page, const QString &name) {
                QTest::qWait(400); // floating windows fade in
                // Grabs the whole main window, so the picture shows the page together with what
                // lies behind it.
                const QImage shot = app->grab().toImage();
                QVERIFY(gallery::notBlank(shot));
                // The look is part of the file name, as in "firm-dark.png", so the second round
                // does not overwrite the first.
                QVERIFY(shot.save(gallery::dir("account") + "/" + name + "-" + look + ".png"));
                Q_UNUSED(page);
                ModalRoute::top()->close({});
                QTest::qWait(50);
            };
            shoot(open<FirmInfoPage>(true), "firm");
            shoot(open<CancelRegisterPage>(), "cancel");
            shoot(open<FeedBackPage>(), "feedback");
            shoot(open<ResetPasswordPage>(), "password");
            shoot(open<AboutPage>(), "about");
        }
        // The theme provider is shared and outlives this window, so the light look is put back for
        // the tests that follow.
        ThemeProvider::inst().setTheme(ThemeMode::light);
    }
};

KELVO_TEST_CLASS(TestAccountPages);
#include "tst_account_pages.moc"
