// The shop's QR code page over the sandbox: the code request, the salesman sheet and the saved picture.
#include "mall_pages_fixture.h"
#include "pages/mall/mall_qr_code_page.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/button/logo_button.h"
#include "widgets/list/data_list_sheet.h"
#include "widgets/media/load_image.h"

#include <QImage>
#include <QRegularExpression>

using custscreen::waitFor;

namespace {

// Opens the QR code page in a tab and returns only once the page's first code request has reached
// the sandbox, so request counts in the tests start at one. The helpers read what was sent and
// drive the salesman sheet; they keep no state besides the page pointer.
struct QrHost : mallpages::TabHost {
    MallQrCodePage *page = nullptr;
    // The callback is handed to the base, which runs before the page is looked up below. A reply
    // meant for the very first code request has to be arranged here, as failedRequest does; after
    // construction it would be too late.
    explicit QrHost(std::function<void(SandboxServer &)> server = {})
        : mallpages::TabHost(715, "商城二维码", "MallQrCodePage", {}, server) {
        // The member called page hides the base's template of the same name, so the call has to be
        // qualified.
        page = this->mallpages::TabHost::page<MallQrCodePage>();
        QVERIFY(page);
        // Waits for the request, not for a code, so that a refused request also gets through the
        // constructor.
        QVERIFY(waitFor([this] { return !sent("POST", "mina/share/page").isEmpty(); }));
        settle();
    }
    // With the default of -1 this reads the latest request; otherwise i counts from zero and must
    // be below the number sent. After three requests, codeBody() and codeBody(2) read the same
    // one. With no request at all it gives a null Json.
    Json codeBody(int i = -1) {
        const auto s = sent("POST", "mina/share/page");
        return s.isEmpty() ? Json() : custtest::bodyOf(s[i < 0 ? s.size() - 1 : i]);
    }
    // Both halves are needed: the waiting widget has to exist, and no code name, old or new, may
    // be set.
    bool waiting() { return page->findChild<QWidget *>(QStringLiteral("codeWaiting")) != nullptr && !page->codeName(); }
    // Returns null when no sheet comes up in time, so callers check the pointer. The sheet is
    // looked for only inside the topmost modal route, not in the page.
    BottomDataSheet *openSheet() {
        drive::press(qobject_cast<ClickItem *>(page->salesmanRow())->valueArea());
        BottomDataSheet *sheet = nullptr;
        waitFor([&] { return ModalRoute::top() && (sheet = ModalRoute::top()->findChild<BottomDataSheet *>()); });
        QTest::qWait(50);
        return sheet;
    }
    // Walks the cells until cellWidget gives null, so a name's place in the list equals its cell
    // index; pick relies on that.
    QStringList sheetNames(BottomDataSheet *sheet) {
        QStringList out;
        for (int i = 0;; ++i) {
            QWidget *cell = sheet->cellWidget(i);
            if (!cell)
                break;
            QString t;
            for (auto *s : cell->findChildren<SuperRichText *>())
                t += s->shownText();
            // Only the first line of a cell's joined text is kept, so a cell reading "name\nmore"
            // yields "name".
            out << t.section(u'\n', 0, 0);
        }
        return out;
    }
    // The staff entry of this name: its place in the sheet.
    int pick(BottomDataSheet *sheet, const QString &name) {
        // A name that is absent gives -1 and nothing is pressed. Callers ask for more than 0,
        // because 0 is the 默认 entry and not a member of staff.
        const int at = int(sheetNames(sheet).indexOf(name));
        if (at >= 0)
            drive::press(sheet->cellWidget(at));
        return at;
    }
    // Looks the id up in the sandbox's own owner records. An unknown name gives 0, which is why
    // callers check for a positive id; with equal names the first record wins.
    int ownerIdOf(const QString &name) {
        for (const auto &o : world().owners)
            if (o.value("name", std::string()) == name.toStdString())
                return o.value("id", 0);
        return 0;
    }
    QString staffName(int nth) {
        int seen = 0;
        for (const auto &o : world().owners)
            if (seen++ == nth)
                return QString::fromStdString(o.value("name", std::string()));
        return QString();
    }
};

} // namespace

class TestMallQrCodePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Both settings are global and outlive a test function: the dark look comes from gallery, the
    // default owner from addSalesman. Without the reset they would carry over into the next test.
    void cleanup() {
        custscreen::useLook(false);
        Firm::defaultOwner.reset();
    }

    // The default salesman asks for the shop's page without an owner; the code, disc and logo show.
    void defaultCode() {
        QrHost h;
        QCOMPARE(h.sent("POST", "mina/share/page").size(), 1);
        // The whole body is compared, so a stray "owner_id" key, even a null one, would fail here.
        QVERIFY(h.codeBody() == Json::parse(R"({"page_path":"pages/home/index?firmId=10001"})"));
        QVERIFY(h.page->codeName() && h.page->codeName()->startsWith(QLatin1String("mina/share/10001/")));
        // The code's name can be known while its picture is still loading, so the picture checks
        // below wait for the loading to end.
        QVERIFY(waitFor([&h] { return !h.page->imageLoading(); }));
        QCOMPARE(h.page->codeImage()->shown(), LoadImage::Shown::picture);
        QVERIFY(h.page->captureArea()->findChild<LogoButton *>()->isVisible());
        QVERIFY(!h.page->findChild<QWidget *>(QStringLiteral("codeLoading"))->isVisible());
        QCOMPARE(mallpages::rowValue(h.page->salesmanRow()), QStringLiteral("默认"));
    }

    // A failed code request keeps "正在生成二维码..." on screen.
    void failedRequest() {
        QrHost h([](SandboxServer &s) {
            s.answerNext("POST", "mina/share/page", SandboxReply::refusal(QStringLiteral("小程序未发布")));
        });
        QVERIFY(h.waiting());
        QVERIFY(drive::shows(h.page, QStringLiteral("正在生成二维码...")));
        // Without a code there is no capture area either, hence nothing that could be saved as a
        // picture.
        QVERIFY(!h.page->captureArea());
    }

    // A chosen salesman: "&ownerId=" and "owner_id", the waiting text until the reply; the sheet lists each once.
    void chosenSalesman() {
        QrHost h;
        BottomDataSheet *sheet = h.openSheet();
        QVERIFY(sheet);
        const QStringList first = h.sheetNames(sheet);
        QCOMPARE(first.value(0), QStringLiteral("默认"));
        QVERIFY(first.size() > 2);
        // A set drops repeats, so equal sizes mean that no name occurs twice: four names with one
        // repeated would give a set of three.
        QCOMPARE(QSet<QString>(first.begin(), first.end()).size(), first.size());
        QVERIFY(drive::shows(sheet, QStringLiteral("业绩由顾客注册时对应的业务员确定，和扫码无关")));
        const QString name = h.staffName(1);
        const int id = h.ownerIdOf(name);
        QVERIFY(id > 0);
        // Holding the reply back for 400 ms leaves time to see the waiting state. With an
        // immediate reply the new code could be there before the checks below run.
        h.sb.server().delayNext("POST", "mina/share/page", 400);
        QVERIFY(h.pick(sheet, name) > 0);
        QVERIFY(waitFor([&h] { return h.sent("POST", "mina/share/page").size() == 2; }));
        QVERIFY(h.waiting());
        QVERIFY(drive::shows(h.page, QStringLiteral("正在生成二维码...")));
        QVERIFY(waitFor([&h] { return h.page->codeName().has_value(); }));
        // The id has to arrive twice, as text at the end of the page path and as a number in
        // "owner_id".
        QVERIFY(h.codeBody() == (Json{{"page_path", "pages/home/index?firmId=10001&ownerId=" + std::to_string(id)},
                                      {"owner_id", id}}));
        QCOMPARE(mallpages::rowValue(h.page->salesmanRow()), name);
        // Opened again: 默认 first, the staff once each.
        sheet = h.openSheet();
        QCOMPARE(h.sheetNames(sheet), first);
        drive::press(sheet->headerButton(QStringLiteral("sheetClose")));
        QVERIFY(waitFor([] { return !ModalRoute::top(); }));
        QCOMPARE(h.sent("POST", "mina/share/page").size(), 2); // a dismissed sheet changes nothing
    }

    // Two quick choices: the first answer comes last and is dropped; the code credits the second.
    void lastChoiceWins() {
        QrHost h;
        const QString a = h.staffName(1), b = h.staffName(2);
        // The delay applies to the next code request only, which is the one for a. The request for
        // b is answered without it and so overtakes the first.
        h.sb.server().delayNext("POST", "mina/share/page", 700);
        QVERIFY(h.pick(h.openSheet(), a) > 0);
        // The request for a has to reach the sandbox before b is chosen, or the delay could fall
        // on the wrong request.
        QVERIFY(waitFor([&h] { return h.sent("POST", "mina/share/page").size() == 2; }));
        QVERIFY(h.pick(h.openSheet(), b) > 0);
        QVERIFY(waitFor([&h] { return h.page->codeName().has_value(); }));
        const QString second = *h.page->codeName();
        // Index 2 is the third request: 0 was sent on opening, 1 for a and 2 for b.
        QVERIFY(h.codeBody(2)["owner_id"] == Json(h.ownerIdOf(b)));
        // The first reply arrives after: nothing changes.
        QTest::qWait(900);
        // The 900 ms wait is longer than the 700 ms delay, so the late reply for a has had its
        // chance to replace the code.
        QTRY_COMPARE(*h.page->codeName(), second);
        QCOMPARE(h.page->salesman().id, std::optional<int>(h.ownerIdOf(b)));
        // Opening the page and the two choices make three; dropping the late reply must not cause
        // another request.
        QCOMPARE(h.sent("POST", "mina/share/page").size(), 3);
    }

    // "＋" adds a salesman by name, who becomes the current one and gets a code; an empty name adds none.
    void addSalesman() {
        QrHost h;
        // What the sign-in's defaults give: the shop new staff join.
        Firm::defaultOwner = OwnerData::fromJson(Json{{"id", 1}, {"name", "王老板"}, {"shop_id", 1}});
        BottomDataSheet *sheet = h.openSheet();
        QWidget *add = nullptr;
        QVERIFY(waitFor([&] { return (add = sheet->findChild<QWidget *>(QStringLiteral("sheetAddCell"))) != nullptr; }));
        drive::press(add);
        QVERIFY(stafftest::enterInDialog(QString()));
        QTest::qWait(80);
        // Confirming the dialog with an empty name must not reach the owner route.
        QTRY_VERIFY(h.sent("POST", "base/owner/list").isEmpty());
        // The same cell is pressed again without reopening the sheet, so the sheet has to stay
        // usable after the empty name.
        drive::press(add);
        QVERIFY(stafftest::enterInDialog(QStringLiteral("新业务员")));
        // The second request alone is not enough: the code must have come back too before the
        // page's state is read.
        QVERIFY(waitFor([&h] { return h.sent("POST", "mina/share/page").size() == 2 && h.page->codeName(); }));
        // The id comes from the sandbox's world, so a positive one shows that the new owner was
        // really stored there.
        const int id = h.ownerIdOf(QStringLiteral("新业务员"));
        QVERIFY(id > 0);
        QCOMPARE(h.page->salesman().id, std::optional<int>(id));
        QVERIFY(h.codeBody()["owner_id"] == Json(id));
        QCOMPARE(mallpages::rowValue(h.page->salesmanRow()), QStringLiteral("新业务员"));
    }

    // "分享" saves the capture area as a 592 × 592 PNG named share_ and six digits.
    void sharesThePicture() {
        QrHost h;
        QVERIFY(waitFor([&h] { return !h.page->imageLoading(); }));
        const QString path = h.dir.filePath(QStringLiteral("code.png"));
        // The path has to be in place before the press, because the press leads to the save
        // question that uses it.
        h.ui.savePath = path;
        drive::press(h.page->shareButton());
        QVERIFY(waitFor([&h] { return !h.ui.saveAsked.isEmpty(); }));
        static const QRegularExpression named(QStringLiteral("^share_\\d{6}\\.png$"));
        QVERIFY2(named.match(h.ui.suggested.last()).hasMatch(), qPrintable(h.ui.suggested.last()));
        QCOMPARE(h.ui.saveAsked.last().title, QStringLiteral("生成推广码"));
        // The question being asked does not mean the file is written, so the file gets a wait of
        // its own.
        QVERIFY(waitFor([&] { return QFile::exists(path); }));
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(592, 592));
        // The disc in the centre is white.
        QCOMPARE(saved.pixelColor(296, 296 - 130).rgb(), QColor(Qt::white).rgb());
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        custscreen::useLook(dark);
        QrHost h;
        // Without this wait the shot could catch the page before its code picture is there.
        QVERIFY(waitFor([&h] { return !h.page->imageLoading(); }));
        custscreen::shot(h.page, QStringLiteral("mall-qr-code-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestMallQrCodePage);
#include "tst_mall_qr_code_page.moc"
