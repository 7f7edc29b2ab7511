// The merchant onboarding page over the sandbox: the checks, the uploads, the submission and the view.
#include "mall_pages_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/app_config.h"
#include "util/image_utils.h"
#include "widgets/button/switch_button.h"

#include <QRegularExpression>
#include <QUrl>
#include <any>

using custscreen::waitFor;

namespace {

// LicenseHost puts this number into the app's configuration, and noticeDials() then expects it,
// dashes included, both in the notice text and in the dialled URL.
const QString kLicenseTel = QStringLiteral("400-826-8866");

// The page in a floating window over the main window, as the settings open it.
struct LicenseHost : mallpages::TabHost {
    // Null until the constructor body creates the page, so nothing that runs while the base class
    // is built may use it.
    MallLicensePage *page = nullptr;
    // Empty while the page is open. open() fills it when the route ends, so the tests read
    // has_value() as "the page has closed" and an empty result as "it is still there".
    std::optional<std::any> result;
    // Keeps the coroutine of open() for the life of the host. It starts as idle() because open()
    // reads `page`, which is set only in the constructor body.
    QCoro::Task<> task;
    // With `submit` true the page is the form to fill in, with false the view of what is on file.
    // `prepare` goes to the base class, so a test can change the sandbox's license record through
    // it before the page is made.
    explicit LicenseHost(bool submit, std::function<void(SandboxWorld &)> prepare = {})
        : mallpages::TabHost(0, nullptr, nullptr, std::move(prepare)), task(idle()) {
        // Set before the page is constructed, so the page finds this number whenever it reads the
        // configuration.
        AppConfig::current().serviceTel = kLicenseTel;
        page = new MallLicensePage(submit);
        task = open();
        // The route opens asynchronously. The host is ready once a route is on top and the page
        // has built its wide button, which the tests press or read next.
        QVERIFY(waitFor([this] { return ModalRoute::top() && page->wideButton(); }));
        settle();
    }
    // Stays suspended until the route to the page finishes, then stores the value the page closed
    // with. It writes through `this`, so the host has to outlive it.
    QCoro::Task<> open() { result = co_await Routes::inst().to(page); }
    // Names of the stored license pictures, leaving out the one the sandbox's own license record
    // refers to (view() reads it as picture 0). An empty list therefore means that the test itself
    // has left nothing behind.
    QStringList licenseObjects() {
        QStringList out;
        for (const QString &n : sb.cos().names())
            if (n.startsWith(QLatin1String("license/10001/")) && !n.contains(QLatin1String("c5e7a9b1")))
                out << n;
        return out;
    }
    // Finds the row by its object name, "field0" for the account number, and joins all rich texts
    // in it. The tests use it to see field 0 change between 银行卡号 and 对公账号.
    QString label(int field) {
        auto *row = page->findChild<ItemEditor *>(QStringLiteral("field%1").arg(field));
        QString t;
        for (auto *s : row->findChildren<SuperRichText *>())
            t += s->text();
        return t;
    }
};

} // namespace

// Each test builds its own LicenseHost, drives the page by presses and typed text, and then reads
// the outcome from three sides: the toasts shown, the requests the sandbox server received and the
// pictures left in its store. `result` tells whether the page closed.
class TestMallLicensePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after every test and data row, failed ones too. It undoes the look set by
    // gallery() and drops the opener of noticeDials(), whose lambda refers to a local variable
    // that is gone by then.
    void cleanup() {
        custscreen::useLook(false);
        ImageUtils::setUrlOpenerForTest({});
    }

    // Each missing picture or empty text stops the submission with its own toast, in this order.
    void checks_data() {
        // `pictures` and `texts` count what is filled in from the top, so the next item is the
        // first one missing. With 3 and 2, the pictures, account number and bank are there and the
        // branch is reported. With 0 pictures all three are missing, yet only the licence is
        // named.
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("texts");
        QTest::addColumn<bool>("enterprise");
        QTest::addColumn<QString>("toast");
        QTest::newRow("licence") << 0 << 6 << false << "请上传营业执照图片";
        QTest::newRow("portrait side") << 1 << 6 << false << "请上传身份证头像面图片";
        QTest::newRow("emblem side") << 2 << 6 << false << "请上传身份证国徽面图片";
        QTest::newRow("account number") << 3 << 0 << false << "银行卡号必须填写";
        // The label of the first field changes for an enterprise, but the toast keeps the wording
        // 银行卡号.
        QTest::newRow("account number of an enterprise") << 3 << 0 << true << "银行卡号必须填写";
        QTest::newRow("bank") << 3 << 1 << false << "基本开户行必须填写";
        QTest::newRow("branch") << 3 << 2 << false << "基本开户支行必须填写";
        QTest::newRow("contact name") << 3 << 3 << false << "联系人姓名必须填写";
        QTest::newRow("mobile") << 3 << 4 << false << "联系人手机号必须填写";
        // Five real texts are followed by three blanks that checks() types into the sixth field,
        // so this row shows that blanks count as empty.
        QTest::newRow("e-mail of blanks") << 3 << 5 << false << "联系人邮箱地址必须填写";
    }
    void checks() {
        QFETCH(int, pictures);
        QFETCH(int, texts);
        QFETCH(bool, enterprise);
        QFETCH(QString, toast);
        LicenseHost h(true);
        if (enterprise) {
            // The second box is the enterprise. The test waits for the label to change so that the
            // typing below goes into the form as it is after the switch.
            drive::press(h.page->findChild<CheckBoxList *>("subjectType")->boxes()[1]->box());
            QVERIFY(waitFor([&h] { return h.label(0) == QStringLiteral("对公账号"); }));
        } else {
            QCOMPARE(h.label(0), QStringLiteral("银行卡号"));
        }
        QStringList typed = mallpages::licenseTexts().mid(0, texts);
        if (texts == 5)
            typed << QStringLiteral("   ");
        // pictures first, as the merchant would; mallpages::fillLicense picks all three, so pick by hand here
        for (int i = 0; i < pictures; ++i) {
            // The file the picker will hand back for the next press. Each round writes its own
            // file, p0.png to p2.png.
            h.ui.chosen = {mediatest::writeFile(h.dir, QStringLiteral("p%1.png").arg(i), mediatest::png(Qt::red))};
            drive::press(h.page->picker(i)->emptyView());
            // Wait until the page has taken the file before going on, or the next round could
            // replace `chosen` while this pick is still under way.
            QVERIFY(waitFor([&] { return h.page->picture(i).source == ImgSource::file; }));
        }
        for (int i = 0; i < typed.size(); ++i) {
            QWidget *field = h.page->findChild<ItemEditor *>(QStringLiteral("field%1").arg(i))->editor()->input();
            field->setFocus();
            drive::typeText(field, typed[i]);
        }
        // Forget the toasts of filling in the form, so that the count of one below covers the
        // press alone.
        h.toasts.shown.clear();
        drive::press(h.page->wideButton());
        QVERIFY(waitFor([&] { return h.toasted(toast); }));
        QCOMPARE(h.toasts.shown.size(), 1);
        // A dialog opens some time after the press, so checking at once would prove little. The
        // pause gives a wrongly asked question time to appear.
        QTest::qWait(50);
        QTRY_VERIFY(!ModalRoute::top()->findChild<ConfirmDialog *>());
        // The missing item has to stop the submission before the first upload, so neither a stored
        // picture nor a request may exist.
        QVERIFY(h.licenseObjects().isEmpty());
        QVERIFY(h.sent("POST", "sys/firm/license").isEmpty());
    }

    // The question, three uploads under new names, the trimmed texts, and the page closing with true.
    void submits() {
        // A null license means nothing is on file, so the record read at the end can only come
        // from this submission.
        LicenseHost h(true, [](SandboxWorld &w) { w.mall().license = Json(); });
        mallpages::fillLicense(h, h.page, mallpages::licenseTexts());
        drive::press(h.page->submitButton());
        QString question;
        QVERIFY(custscreen::answer(true, &question));
        QVERIFY(question.contains(QStringLiteral("请确认你的资料准确无误，进行提交吗？")));
        // Three uploads and the POST must finish before the page closes, hence the longer
        // patience.
        QVERIFY(waitFor([&h] { return h.result.has_value(); }, kelvo::test::kPatienceMs));
        QVERIFY(std::any_cast<bool>(*h.result));
        QVERIFY(h.toasted(QStringLiteral("正在上传图片...")));
        QVERIFY(h.toasted(QStringLiteral("资料提交成功！")));
        const Json body = h.lastBody("POST", "sys/firm/license");
        // The keys are collected as the body holds them, so the comparison checks their order as
        // well as their names.
        QStringList keys;
        for (const auto &[k, v] : body.items())
            keys << QString::fromStdString(k);
        QCOMPARE(keys, (QStringList{"type", "license_image", "card_image1", "card_image2", "bank_code", "bank_name",
                                    "branch_name", "link_name", "link_tel", "link_email"}));
        // A version 4 UUID in lower case: the third group begins with 4 and the fourth with 8, 9,
        // a or b. The pictures are thus stored under fresh names and not under the merchant's file
        // names.
        static const QRegularExpression named(
            QStringLiteral("^license/10001/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png$"));
        QStringList names;
        for (const char *key : {"license_image", "card_image1", "card_image2"}) {
            const QString name = QString::fromStdString(body[key].get<std::string>());
            QVERIFY2(named.match(name).hasMatch(), qPrintable(name));
            // A name in the body is of use only if the picture is really in the store under it.
            QVERIFY(h.sb.cos().contains(name));
            names << name;
        }
        // The set drops duplicates, so a size of 3 means that no two pictures share a name.
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 3);
        // The type travels as a number, while the account number stays a string.
        QVERIFY(body["type"] == Json(0));
        QVERIFY(body["bank_code"] == Json("6222000011112222"));
        QVERIFY(body["link_email"] == Json("li@jinxiu.cn"));
        // The sandbox's record was null at the start, so these two values show that the service
        // kept the submission, with state 0.
        QVERIFY(h.mall().license["state"] == Json(0));
        QVERIFY(h.mall().license["link_name"] == Json("李店长"));
    }

    // A declined question sends nothing; a refused POST keeps the fields and leaves no stored pictures.
    void failures() {
        LicenseHost h(true, [](SandboxWorld &w) { w.mall().license = Json(); });
        mallpages::fillLicense(h, h.page, mallpages::licenseTexts());
        drive::press(h.page->wideButton());
        QVERIFY(custscreen::answer(false));
        // Time for an upload that should not happen to begin before the store is checked.
        QTest::qWait(50);
        QTRY_VERIFY(h.licenseObjects().isEmpty());
        QVERIFY(h.sent("POST", "sys/firm/license").isEmpty());

        // Applies to the next POST only, which is why the last press of this test is answered
        // normally.
        h.sb.server().answerNext("POST", "sys/firm/license", SandboxReply::refusal(QStringLiteral("资料不全")));
        drive::press(h.page->wideButton());
        QVERIFY(custscreen::answer(true));
        // Both conditions are needed: submitting() is also false before the submission starts, and
        // a sent request alone does not mean that the page has dealt with the reply.
        QVERIFY(waitFor([&h] { return !h.sent("POST", "sys/firm/license").isEmpty() && !h.page->submitting(); }, kelvo::test::kPatienceMs));
        h.settle();
        QVERIFY(!h.result);
        QVERIFY(h.toasted(QStringLiteral("资料不全")));
        QVERIFY(!h.toasted(QStringLiteral("资料提交成功！")));
        // Polled, since the stored pictures may go a little after the page has stopped submitting.
        QVERIFY(waitFor([&h] { return h.licenseObjects().isEmpty(); }));
        QVERIFY(h.mall().license.is_null());
        QCOMPARE(h.page->field(3)->text(), mallpages::licenseTexts()[3]);
        // The picture still points to the local file and not to a stored name, so the next attempt
        // can upload it again.
        QCOMPARE(h.page->picture(0).source, ImgSource::file);
        // Again: new uploads, and this time it goes through.
        drive::press(h.page->wideButton());
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&h] { return h.result.has_value(); }, kelvo::test::kPatienceMs));
        // Exactly three: pictures left over from the refused attempt would make it six.
        QCOMPARE(h.licenseObjects().size(), 3);
    }

    // A picture that cannot be stored names itself and ends the submission; nothing of the attempt stays.
    void failedUpload() {
        LicenseHost h(true, [](SandboxWorld &w) { w.mall().license = Json(); });
        mallpages::fillLicense(h, h.page, mallpages::licenseTexts());
        // Removed only after the form is filled, so the page has accepted the picture and the loss
        // shows during the upload.
        QFile::remove(h.page->picture(1).path); // the portrait side is gone from the disk
        drive::press(h.page->wideButton());
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&h] { return h.toasted(QStringLiteral("身份证头像面图片上传失败！")); }, kelvo::test::kPatienceMs));
        h.settle();
        // Whatever the attempt had already stored has to be taken back, not just the picture that
        // failed.
        QVERIFY(waitFor([&h] { return h.licenseObjects().isEmpty(); }));
        QVERIFY(h.sent("POST", "sys/firm/license").isEmpty());
        QVERIFY(!h.result);
    }

    // The notice dials the service number.
    void noticeDials() {
        LicenseHost h(true);
        QUrl opened;
        // Records the URL in place of opening it, so the test dials nothing.
        ImageUtils::setUrlOpenerForTest([&opened](const QUrl &u) {
            opened = u;
            return true;
        });
        QVERIFY(drive::shows(h.page->notice(), QStringLiteral("4、如果您在操作中遇到问题，可致电服务电话：") + kLicenseTel));
        drive::press(h.page->notice());
        QCOMPARE(opened, QUrl(QStringLiteral("tel:") + kLicenseTel));
    }

    // View mode: the stored documents, nothing to press, no submission.
    void view_data() {
        QTest::addColumn<bool>("documents");
        QTest::newRow("on file") << true;
        QTest::newRow("none") << false;
    }
    void view() {
        QFETCH(bool, documents);
        // Only the type is changed for the row with documents; the other values are the sandbox's
        // own. Type 1 differs from the 0 that the page shows with no record, so it proves that the
        // page read the record.
        LicenseHost h(false, [documents](SandboxWorld &w) {
            if (documents)
                w.mall().license["type"] = 1;
            else
                w.mall().license = Json();
        });
        QVERIFY(!h.page->submitButton());
        QVERIFY(drive::shows(h.page->wideButton(), QStringLiteral("审核中...")));
        if (documents) {
            // The record arrives asynchronously, so the fields may be compared only after loaded()
            // is true.
            QVERIFY(waitFor([&h] { return h.page->loaded(); }));
            QCOMPARE(h.page->subjectType(), 1);
            QCOMPARE(h.label(0), QStringLiteral("对公账号"));
            QCOMPARE(h.page->field(0)->text(), QStringLiteral("6222021202012345678"));
            QCOMPARE(h.page->field(3)->text(), QStringLiteral("王老板"));
            QCOMPARE(h.page->field(5)->text(), QStringLiteral("wanglaoban@jinxiu-fushi.cn"));
            QCOMPARE(h.page->picture(0).name, QStringLiteral("license/10001/c5e7a9b1-3d4f-4a8b-8c1d-2e3f4a5b6c7d.jpg"));
        } else {
            QVERIFY(!h.page->loaded());
            QCOMPARE(h.page->field(0)->text(), QString());
            QVERIFY(h.page->picker(0)->emptyView()->isVisibleTo(h.page));
        }
        // Nothing can be pressed or typed.
        drive::press(h.page->wideButton());
        drive::press(h.page->picker(1));
        // In the row with documents the type is 1, so a press that took effect on the first box
        // would turn it to 0 and fail the comparison below.
        drive::press(h.page->findChild<CheckBoxList *>("subjectType")->boxes()[0]->box());
        QTest::qWait(80);
        QTRY_VERIFY(!ModalRoute::top()->findChild<ConfirmDialog *>());
        // No question to pick a file was asked, so the press on the picture did nothing.
        QVERIFY(h.ui.asked.isEmpty());
        QCOMPARE(h.page->subjectType(), documents ? 1 : 0);
        auto *field = h.page->findChild<ItemEditor *>(QStringLiteral("field3"))->editor()->field();
        QVERIFY(field->isReadOnly());
        QVERIFY(h.sent("POST", "sys/firm/license").isEmpty());
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        // The look is chosen before the page is built, so the page is drawn in it from the start.
        // cleanup() goes back to the light one.
        custscreen::useLook(dark);
        LicenseHost h(true);
        custscreen::shot(h.page, QStringLiteral("mall-license-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMallLicensePage);
#include "tst_mall_license_page.moc"
