/*
 * Drives a LogoButton against a sandboxed service and object store and checks what the user sees,
 * which requests went out and in what order. LogoFixture has to come first, since it signs in and
 * fills Firm::data, from which the buttons take the logo; a case then builds its button, taps it
 * and waits until isSaving() turns false. After that it compares places that have to agree: the
 * static Firm::data, the server's request log and the objects left in the store. The removal of a
 * picture is awaited on its own, because it may still be under way when saving has ended.
 */
#include "media/media_fixture.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "widget_helpers.h"
#include "util/image_utils.h"
#include "widgets/button/logo_button.h"
#include "widgets/media/load_image.h"

#include <QImage>
#include <QRegularExpression>
#include <QTest>

using namespace mediatest;

namespace {

// The logo the demo firm has in the sandbox's object store from the start.
const QString kOldLogo = QStringLiteral("firm/10001/2b7e9c41-5d3a-4f86-9a1c-7e2d4b6f8a90.png");

// The garment shop's administrator, signed in, with a picture ready in the file picker.
struct LogoFixture {
    // Declared first, so it exists before the constructor body signs in, and is destroyed last,
    // after the picker and the directory.
    TestSandbox sandbox;
    UiRecorder picker;
    QTemporaryDir dir;
    // The default picture is 900 wide so that the width of the stored copy can be checked against
    // LogoButton::kMaxWidth.
    LogoFixture(const QString &logo, QSize picture = {900, 300}) {
        nettest::signIn(sandbox, QStringLiteral("13800138000"));
        // Set after signing in, so these values stand whatever sign-in left there. The id has to
        // match the folder in kOldLogo and in the name pattern expected of new pictures,
        // firm/10001/.
        Firm::data.firmId = 10001;
        Firm::data.logo = logo;
        // The picker answers with this list instead of asking a user; an empty list stands for a
        // picker closed without a choice.
        picker.chosen = {writeFile(dir, QStringLiteral("new_logo.png"), png(QColor(0x20, 0x80, 0xC0), picture))};
    }
    SandboxCos &cos() { return sandbox.cos(); }
    // Where each request of `path` stands in the order the sandbox received them.
    QList<int> positions(const QString &path) {
        // The indexes come out ascending, so first() and last() are the earliest and latest
        // request of that path, and an empty list means it was never requested. The list is a
        // snapshot: ask again after waiting.
        QList<int> out;
        const auto &all = sandbox.server().requests();
        for (int i = 0; i < all.size(); ++i)
            if (all[i].path == path)
                out.append(i);
        return out;
    }
    // Keeps only names under firm/, so other objects in the store, such as goods pictures, do not
    // disturb the comparisons.
    QStringList firmObjects() {
        QStringList out;
        for (const QString &n : cos().names())
            if (n.startsWith(QLatin1String("firm/")))
                out.append(n);
        return out;
    }
};

void tap(LogoButton &b) { drive::click(&b, Qt::LeftButton, Qt::NoModifier, b.rect().center()); }

// Polls until the save is over and returns false if that takes longer than the patience limit. It
// returns true at once when nothing is being saved, so a case that expects a save relies on the
// tap having begun it by now.
bool waitSaved(LogoButton &b) {
    return QTest::qWaitFor([&b] { return !b.isSaving(); }, kelvo::test::kPatienceMs);
}

} // namespace

// The firm's logo: shown from the store, or a word in its place; where editable,
// a new picture is stored first, then made the firm's logo, then the old one removed.
class TestLogoButton : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutLogo_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<QString>("word");
        // How often the tap reaches the picker: never on a read-only button, once on an editable
        // one, even though nothing gets chosen.
        QTest::addColumn<int>("pickerAsked");
        QTest::newRow("read-only") << false << "logo" << 0;
        QTest::newRow("editable") << true << "点击选择\nlogo" << 1;
    }
    void withoutLogo() {
        QFETCH(bool, editable);
        QFETCH(QString, word);
        QFETCH(int, pickerAsked);
        LogoFixture f{QString()};
        f.picker.chosen.clear(); // the user closes the picker
        LogoButton b({.width = 60, .height = 60, .editable = editable});
        QVERIFY(!b.picture());
        QCOMPARE(b.placeholderText(), word);
        // A white disc: white at the middle, nothing in the corners.
        QImage shot(b.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels; without this the corner check would read whatever was
        // in memory.
        shot.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, which would otherwise fill the
        // corners.
        b.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
        // The button is 60 square, so (30, 8) lies 22 from the centre and (1, 1) about 41: a disc
        // of radius 30 covers the first and leaves the second transparent.
        QCOMPARE(shot.pixelColor(30, 8), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(1, 1).alpha(), 0);
        tap(b);
        QVERIFY(waitSaved(b));
        QCOMPARE(f.picker.asked.size(), pickerAsked);
        QCOMPARE(b.placeholderText(), word);
        // A picker closed without a choice ends the tap before any request is sent.
        QVERIFY(f.sandbox.server().requests().isEmpty());
    }

    void logoLoadsItsThumbnailRound() {
        LogoFixture f(kOldLogo);
        LogoButton b({.width = 18, .height = 18, .editable = false});
        QVERIFY(b.picture());
        QCOMPARE(b.picture()->url(), ImageUtils::imageUrl(kOldLogo, ImageUtils::kThumb200));
        // Half of the 18 pixel side, which turns the square picture into a circle.
        QCOMPARE(b.picture()->args().radius, std::optional<double>(9));
        QTRY_COMPARE(b.picture()->shown(), LoadImage::Shown::picture);
        tap(b);
        // The list is empty from the start, so the check below would pass at once; the pause gives
        // a picker opened late the time to show up.
        QTest::qWait(20);
        QTRY_VERIFY(f.picker.asked.isEmpty()); // read-only: taps do nothing
    }

    void newLogoIsStoredBeforeTheFirmTakesIt() {
        LogoFixture f(kOldLogo);
        LogoButton b({.width = 60, .height = 60, .editable = true});
        // Built before the save, so it keeps the old path until rebuild() is called further down.
        LogoButton other({.width = 18, .height = 18, .editable = false});
        tap(b);
        QVERIFY(waitSaved(b));

        const QString name = Firm::data.logo;
        // A version 4 UUID in lower case inside the firm's folder; the fixed 4 that opens the
        // third group is the version digit.
        static const QRegularExpression shape(
            QStringLiteral("^firm/10001/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.png$"));
        QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
        QVERIFY(f.sandbox.server().requests().size() > 0);
        // Read before the removal is awaited, so signing requests that arrive later stay out of
        // the order check.
        const auto signs = f.positions(QStringLiteral("other/cos/sign_list"));
        QTRY_COMPARE(f.positions(QStringLiteral("other/cos/delete")).size(), 1);
        const auto updates = f.positions(QStringLiteral("sys/firm/update"));
        const auto deletes = f.positions(QStringLiteral("other/cos/delete"));
        QCOMPARE(updates.size(), 1);
        // The firm takes the new name only after the upload was signed, and the old picture goes
        // only after that, so the firm is not left naming a removed picture. The emptiness test
        // must stand first, as last() needs an element.
        QVERIFY(!signs.isEmpty() && signs.last() < updates.first() && updates.first() < deletes.first());
        QVERIFY(f.cos().requests().contains(QStringLiteral("PUT /") + name));
        // Compares the whole body, so the update must carry the logo and no other field of the
        // firm.
        QVERIFY(f.sandbox.server().requests()[updates.first()].jsonBody()
                == (nlohmann::ordered_json{{"logo", name.toStdString()}}));
        QVERIFY(f.sandbox.server().requests()[deletes.first()].jsonBody()["cos_name_list"]
                == nlohmann::ordered_json::array({kOldLogo.toStdString()}));
        QCOMPARE(f.firmObjects(), QStringList{name});
        // A wide picture goes up no wider than a logo needs.
        QCOMPARE(QImage::fromData(f.cos().object(name)).width(), LogoButton::kMaxWidth);

        QVERIFY(!b.status());
        QCOMPARE(b.picture()->args().path, name);
        // The other button shows the new logo once it is built again; so does the server.
        QCOMPARE(other.picture()->args().path, kOldLogo);
        other.rebuild();
        QCOMPARE(other.picture()->args().path, name);
        // Emptied first, so that the name found after loading can only have come from the server.
        Firm::data.logo.clear();
        QVERIFY(QCoro::waitFor(Firm::loadFirmInfo()));
        QCOMPARE(Firm::data.logo, name);
    }

    void waitWordShowsWhileAFirstLogoIsSaved() {
        LogoFixture f{QString(), {120, 120}};
        // Holds back the signing request, so that the save lasts long enough for the wait word to
        // be seen.
        f.sandbox.server().delayNext(QStringLiteral("GET"), QStringLiteral("other/cos/sign_list"), 300);
        LogoButton b({.width = 60, .height = 60, .editable = true});
        tap(b);
        QTRY_COMPARE(b.placeholderText(), QStringLiteral("请稍后"));
        QVERIFY(waitSaved(b));
        QVERIFY(!b.status());
        QVERIFY(b.picture());
        QCOMPARE(b.picture()->args().path, Firm::data.logo);
        QVERIFY(f.positions(QStringLiteral("other/cos/delete")).isEmpty()); // there was nothing to remove
    }

    void failedUploadKeepsTheOldLogo() {
        LogoFixture f(kOldLogo);
        // Signing is the first step of a save, so a refusal here must leave everything after it
        // undone: no update, no removal, and the store as it was.
        f.sandbox.server().answerNext(QStringLiteral("GET"), QStringLiteral("other/cos/sign_list"),
                                      SandboxReply::refusal(QStringLiteral("存储服务繁忙，请稍后再试")));
        ToastRecorder toasts;
        LogoButton b({.width = 60, .height = 60, .editable = true});
        tap(b);
        QVERIFY(waitSaved(b));
        QVERIFY(toasts.texts().contains(QStringLiteral("存储服务繁忙，请稍后再试")));
        QVERIFY(f.positions(QStringLiteral("sys/firm/update")).isEmpty());
        QVERIFY(f.positions(QStringLiteral("other/cos/delete")).isEmpty());
        QCOMPARE(Firm::data.logo, kOldLogo);
        QCOMPARE(f.firmObjects(), QStringList{kOldLogo});
        QVERIFY(!b.status());
        QCOMPARE(b.image().name, kOldLogo);
        QCOMPARE(b.picture()->args().path, kOldLogo);
    }

    void refusedUpdateKeepsTheOldLogoAndDropsTheNewPicture_data() {
        QTest::addColumn<QString>("logo");
        QTest::newRow("firm with a logo") << kOldLogo;
        // Without an old logo there is nothing to replace, yet the newly stored picture still has
        // to be removed.
        QTest::newRow("firm without one") << QString();
    }
    void refusedUpdateKeepsTheOldLogoAndDropsTheNewPicture() {
        QFETCH(QString, logo);
        LogoFixture f(logo);
        f.sandbox.server().answerNext(QStringLiteral("POST"), QStringLiteral("sys/firm/update"),
                                      SandboxReply::refusal(QStringLiteral("没有修改企业信息的权限")));
        ToastRecorder toasts;
        LogoButton b({.width = 60, .height = 60, .editable = true});
        tap(b);
        QVERIFY(waitSaved(b));
        QVERIFY(toasts.texts().contains(QStringLiteral("没有修改企业信息的权限")));
        QCOMPARE(Firm::data.logo, logo);
        // The picture stored for nothing is taken away again; the old one stays.
        QTRY_COMPARE(f.positions(QStringLiteral("other/cos/delete")).size(), 1);
        const auto deletes = f.positions(QStringLiteral("other/cos/delete"));
        const auto removed = f.sandbox.server().requests()[deletes.first()].jsonBody()["cos_name_list"];
        QCOMPARE(removed.size(), size_t(1));
        // In the row without a logo this shows only that the removed name is not empty; the store
        // check below shows that it was the new picture.
        QVERIFY(removed[0].get<std::string>() != logo.toStdString());
        // Expected in both rows, because the store holds this object even where Firm::data names
        // no logo.
        QCOMPARE(f.firmObjects(), QStringList{kOldLogo}); // the store's only picture of the firm, as before
        QVERIFY(!b.status());
        QCOMPARE(b.placeholderText(), QStringLiteral("点击选择\nlogo"));
        QCOMPARE(bool(b.picture()), !logo.isEmpty());
    }

    // The service takes as logo only a picture already stored in the firm's folder.
    void serviceRefusesALogoNotStored_data() {
        QTest::addColumn<QString>("logo");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("stored") << kOldLogo << true;
        QTest::newRow("not stored") << "firm/10001/0c5d6e7f-1111-4222-8333-944455556666.png" << false;
        QTest::newRow("another folder") << "goods/10001/t2301_main.jpg" << false;
        // An empty name takes the logo away, so it passes without a stored picture behind it.
        QTest::newRow("taken away") << "" << true;
    }
    void serviceRefusesALogoNotStored() {
        QFETCH(QString, logo);
        QFETCH(bool, accepted);
        LogoFixture f(kOldLogo);
        ToastRecorder toasts;
        // Calls the update directly, without a button or an upload, so the answer depends on the
        // service's own check of the name.
        QCOMPARE(QCoro::waitFor(Firm::updateFirm({.logo = logo})), accepted);
        QCOMPARE(toasts.texts().contains(QStringLiteral("logo图片不存在，请先上传图片")), !accepted);
    }
};

KELVO_TEST_CLASS(TestLogoButton);
#include "tst_logo_button.moc"
