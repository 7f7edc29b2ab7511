// The carousel editor against the sandbox and its object store, driven through the window.
#include "customers/screen_fixture.h"
#include "media/media_fixture.h"
#include "pages/mall/view/swiper_view_page.h"
#include "pages/mall/widgets/mall_previews.h"
#include "sandbox_cos.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/media/select_image.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;

// Opens the editor as a route and lets a test press its buttons while the route is still being
// awaited. `result` stays empty until the route hands something back, so an empty `result` means
// the editor has not closed yet.
struct EditorHost : custscreen::Host {
    UiRecorder ui;
    QTemporaryDir dir;
    QPointer<SwiperViewPage> page; // a page that closes itself is deleted
    std::optional<std::any> result;
    // Kept as a member because a coroutine lambda reads its captures from the closure object. If
    // the closure were a temporary, `this` would be gone once the route suspends.
    std::function<QCoro::Task<>()> run;
    QCoro::Task<> task;

    // The editor of the garment shop's carousel (block 102), or of a new one.
    explicit EditorHost(bool existing, std::function<void(MallSwiperEntity &)> change = {}) : task(idle()) {
        Firm::data.firmId = 10001;
        main.win->resize(1280, 800);
        std::optional<MallHomeData> block;
        MallSwiperEntity settings;
        settings.ratio = 0.33;
        settings.style = 0;
        if (existing) {
            // Block 102 must be among the sandbox's blocks, since the iterator found is
            // dereferenced at once.
            const Json row = *std::find_if(mall().blocks.begin(), mall().blocks.end(),
                                           [](const Json &b) { return b["id"] == 102; });
            block = MallHomeData::fromJson(row);
            settings = MallSwiperEntity::fromJson(row["widget"]);
            // Puts a real picture behind each saved name, so the tests can watch the store for
            // which ones are deleted and which stay.
            for (const auto &img : settings.imageList)
                sb.cos().store(*img.imageUrl, mediatest::png(Qt::blue));
        }
        // Runs after both the defaults and the stored block are in place, so a test's change wins
        // over either. `ratio()` uses it to replace the stored ratio.
        if (change)
            change(settings);
        // From here `sent()` counts only what the editor itself asks for.
        sb.server().clearRequests();
        page = new SwiperViewPage(settings, block);
        run = [this]() -> QCoro::Task<> { result = co_await Routes::inst().to(page.data()); };
        task = run();
        QTest::qWait(300);
    }
    ~EditorHost() {
        // an editor left open closes before the fixture goes
        if (!result && ModalRoute::top()) {
            ModalRoute::top()->close();
            // Gives the awaiting coroutine a turn to finish and write `result` while this object
            // still exists.
            QTest::qWait(50);
        }
    }
    // A coroutine that ends at once, to fill `task` until the constructor body has set up `run`.
    static QCoro::Task<> idle() { co_return; }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    // The file is placed in `ui.chosen` before the press, so it is there when the tile asks for
    // one. A failed QVERIFY in here leaves only this helper; the calling test is marked failed but
    // runs on.
    void add(const QString &file, QColor colour) {
        ui.chosen = {mediatest::writeFile(dir, file, mediatest::png(colour))};
        auto *tile = qobject_cast<SelectImage *>(page->addTile());
        QVERIFY(tile);
        const qsizetype before = page->images().size();
        // Presses the icon button inside the empty view when there is one, otherwise the view
        // itself.
        drive::press(tile->emptyView()->findChild<ExIconButton *>() ? tile->emptyView()->findChild<ExIconButton *>() : tile->emptyView());
        // The picked file is read on a later turn.
        QVERIFY(waitFor([&] { return page->images().size() == before + 1; }));
    }
    // `index` counts the picture tiles from 0. An index past the end yields a null tile and fails
    // the check below. The removal is confirmed in a dialog, so the count drops only after the
    // answer.
    void remove(int index) {
        auto *tile = qobject_cast<SelectImage *>(page->pictureTiles().value(index));
        QVERIFY(tile);
        const qsizetype before = page->images().size();
        drive::press(tile->deleteBadge());
        QVERIFY(custscreen::answer(true));
        QVERIFY(waitFor([&] { return page->images().size() == before - 1; }));
    }
    void save() {
        drive::press(page->saveButton());
        // Lets the save begin. `!saving()` is true before a save as well as after one, so testing
        // it too early could end the wait below at once.
        QTest::qWait(50);
        // A save that succeeds closes the window and the page goes with it: then
        // the route hands back its result.
        waitFor([this] { return result || (page && !page->saving()); });
        QTest::qWait(50);
    }
    // The pointer form of any_cast gives null for an empty or differently typed value instead of
    // throwing, so a route closed without a bool counts as false.
    bool closedWithTrue() const { return result && std::any_cast<bool>(&*result) && std::any_cast<bool>(*result); }
    // Returns the body of the latest matching request, or a null Json when none was sent.
    Json lastSwiperBody(const QString &method) {
        const auto posts = sent(method, "mall/swiper");
        return posts.isEmpty() ? Json() : Json::parse(posts.last().body.toStdString());
    }
};

} // namespace

class TestSwiperViewPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function and data row, so the dark look set by `gallery()` does not
    // carry over into the next test.
    void cleanup() { custscreen::useLook(false); }

    // Three new pictures: stored first, then one POST naming them; closed with true.
    void newCarouselStoresItsPicturesFirst() {
        EditorHost h(false);
        QVERIFY(!h.page->deleteButton());
        h.add("a.png", Qt::red);
        h.add("b.png", Qt::green);
        h.add("c.png", Qt::blue);
        QCOMPARE(h.page->images().size(), 3);
        QCOMPARE(h.page->preview()->pageCount(), 3);
        QVERIFY(h.sb.cos().requests().isEmpty()); // nothing goes up before the save
        h.save();
        QVERIFY(h.closedWithTrue());
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
        const Json body = h.lastSwiperBody("POST");
        // A new carousel goes out as POST with id 0. An existing one goes as PUT with its own id,
        // as 102 does in `ratio()`.
        QVERIFY(body["id"] == Json(0));
        QVERIFY(body["status"] == Json(1));
        // The stored name is the firm's folder, a random UUID (its third group opens with 4) and
        // the extension. Nothing of the picked name "a" remains.
        const QRegularExpression name(QStringLiteral("^mall/10001/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}\\.png$"));
        QCOMPARE(body["swiper"]["image_list"].size(), size_t(3));
        for (const auto &img : body["swiper"]["image_list"]) {
            const QString n = QString::fromStdString(img["image_url"].get<std::string>());
            QVERIFY2(name.match(n).hasMatch(), qPrintable(n));
            QVERIFY(h.sb.cos().contains(n));
            // The three keys must be present with null values: subscripting a const Json needs the
            // key to exist.
            QVERIFY(img["image_id"].is_null() && img["link_id"].is_null() && img["link_type"].is_null());
        }
        QVERIFY(body["swiper"]["ratio"] == Json(0.33));
        QVERIFY(h.mall().lackingPictures.isEmpty()); // every picture was in the store at the save
        // The saved carousel is appended, so the last block is the one just made.
        QVERIFY(h.mall().blocks.back()["type_id"] == Json(2));
    }

    void validation() {
        EditorHost h(false);
        h.save();
        QVERIFY(h.toasted(QStringLiteral("轮播图为空，不能保存")));
        QVERIFY(h.sent("POST", "mall/swiper").isEmpty());
        // The refused save left the page open, so the same editor is now filled. The add tile must
        // be offered before each of the six pictures, and hues 0 to 250 in steps of 50 keep them
        // distinct.
        for (int i = 0; i < 6; ++i) {
            QVERIFY(h.page->addTile());
            h.add(QStringLiteral("p%1.png").arg(i), QColor::fromHsv(i * 50, 200, 200));
        }
        QCOMPARE(h.page->images().size(), 6);
        // Six is the limit: with six pictures the page no longer offers an add tile.
        QVERIFY(!h.page->addTile());
    }

    // A stored ratio off the table shows "1:1" and is sent unchanged; a choice stores its value.
    void ratio_data() {
        QTest::addColumn<double>("stored");
        QTest::addColumn<int>("choose"); // -1: untouched
        QTest::addColumn<int>("ticked");
        QTest::addColumn<double>("sent");
        QTest::newRow("0.4 untouched") << 0.4 << -1 << 3 << 0.4;
        QTest::newRow("0.5 untouched") << 0.5 << -1 << 1 << 0.5;
        // 0.4 opens with entry 3 ticked. Pressing entry 2 moves the tick there and sets the ratio
        // to 3 / 4 = 0.75, which is what the PUT must carry.
        QTest::newRow("0.4 to 3:4") << 0.4 << 2 << 2 << 0.75;
    }
    void ratio() {
        QFETCH(double, stored);
        QFETCH(int, choose);
        EditorHost h(true, [stored](MallSwiperEntity &s) { s.ratio = stored; });
        // Checks that the list opens on the entry `ratioIndex` names. The literal `ticked` column
        // then pins the index itself, so a wrong table cannot agree with itself unnoticed.
        QCOMPARE(h.page->ratioList()->selectIndexList().value(0), SwiperViewPage::ratioIndex(stored));
        if (choose >= 0) {
            drive::press(h.page->ratioList()->boxes().value(choose)->button());
            QTest::qWait(20);
        }
        QTEST(h.page->ratioList()->selectIndexList().value(0), "ticked");
        QFETCH(double, sent);
        // The preview takes the ratio before anything is saved.
        QCOMPARE(h.page->preview()->ratio(), sent);
        h.save();
        QVERIFY(h.closedWithTrue());
        const Json body = h.lastSwiperBody("PUT");
        QVERIFY(body["id"] == Json(102));
        QCOMPARE(body["swiper"]["ratio"].get<double>(), sent);
        // the kept pictures keep their names and send no link fields of their own
        QVERIFY(body["swiper"]["image_list"][0]["image_url"] == Json("mall/10001/banner-summer.png"));
    }

    // A removed saved picture is deleted after the save; one picked and removed never goes up.
    void removedPictures() {
        // The block starts with three pictures, so the count runs 3, 2 after the first removal, 3
        // after the pick, and 2 again.
        EditorHost h(true);
        h.remove(0);
        h.add("new.png", Qt::red);
        h.remove(2); // the one just picked
        QCOMPARE(h.page->images().size(), 2);
        // Only names already in the store are noted for deletion. The picture just picked has
        // none, so it leaves no entry.
        QCOMPARE(h.page->removedNames(), QStringList{"mall/10001/banner-summer.png"});
        // Until the save goes through, the stored carousel still refers to this picture, so it has
        // to remain.
        QVERIFY(h.sb.cos().contains("mall/10001/banner-summer.png"));
        h.save();
        QVERIFY(h.closedWithTrue());
        // Polled, because the deletion may finish after the window has closed.
        QVERIFY(waitFor([&h] { return !h.sb.cos().contains("mall/10001/banner-summer.png"); }));
        for (const QString &r : h.sb.cos().requests())
            QVERIFY2(!r.startsWith(QLatin1String("PUT")), qPrintable(r));
        QCOMPARE(h.lastSwiperBody("PUT")["swiper"]["image_list"].size(), size_t(2));
    }

    // A failed upload saves nothing and keeps the pictures; a refused save takes its uploads away.
    void failures_data() {
        QTest::addColumn<QString>("how");
        // The rows stop the save at successive steps: getting the signature, sending the picture,
        // and storing the block.
        QTest::newRow("signature refused") << "sign";
        QTest::newRow("upload dropped") << "drop";
        QTest::newRow("save refused") << "save";
    }
    void failures() {
        QFETCH(QString, how);
        EditorHost h(false);
        h.add("a.png", Qt::red);
        h.add("b.png", Qt::green);
        // The failure is arranged after the pictures are picked, so that it meets the save. An
        // upload's name is a random UUID the test cannot know, hence the `*` for the dropped one.
        if (how == "sign")
            h.sb.server().answerNext("GET", "other/cos/sign_list", SandboxReply::refusal(QStringLiteral("签名服务不可用")));
        else if (how == "drop")
            h.sb.cos().dropNext("PUT", "*");
        else
            h.sb.server().answerNext("POST", "mall/swiper", SandboxReply::refusal(QStringLiteral("轮播图保存失败")));
        const auto blocks = h.mall().blocks.size();
        h.save();
        QVERIFY(!h.result);
        QCOMPARE(h.mall().blocks.size(), blocks);
        QCOMPARE(h.page->images().size(), 2);
        // The picture is still a local file, not the name of an upload that has been taken away
        // again.
        QCOMPARE(h.page->images()[0].source, ImgSource::file);
        // Only the refused save gets as far as the POST; the other two rows must stop before it.
        QCOMPARE(h.sent("POST", "mall/swiper").size(), how == "save" ? 1 : 0);
        QVERIFY(h.mall().lackingPictures.isEmpty());
        // nothing stays in the store
        QVERIFY(waitFor([&h] {
            // Whatever is left under the firm's folder, apart from the banner and album pictures,
            // is a leftover upload. A UUID has only hex digits, so it can never contain "banner"
            // or "album" and slip through.
            for (const QString &n : h.sb.cos().names())
                if (n.startsWith(QLatin1String("mall/10001/")) && !n.contains(QLatin1String("banner")) && !n.contains(QLatin1String("album")))
                    return false;
            return true;
        }));
        // a second try is allowed
        QVERIFY(!h.page->saving());
    }

    // One save at a time: a second press while the first runs sends nothing more.
    void oneSaveAtATime() {
        EditorHost h(true);
        // Keeps the first PUT unanswered, so the page is still saving at the second press.
        // `h.save()` would not do here, as it waits for the save to end.
        h.sb.server().holdNext("PUT", "mall/swiper");
        drive::press(h.page->saveButton());
        QTest::qWait(20);
        drive::press(h.page->saveButton());
        h.sb.server().releaseHeld(); // the first save answers only now
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        QCOMPARE(h.sent("PUT", "mall/swiper").size(), 1);
        // Updating a block adds none: the shop's twelve stay twelve.
        QCOMPARE(h.mall().blocks.size(), size_t(12));
    }

    // "删除整个轮播图": asked, status 2, every loaded picture removed, closed with true.
    void deleteWhole_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    void deleteWhole() {
        QFETCH(bool, yes);
        EditorHost h(true);
        QVERIFY(h.page->deleteButton());
        drive::press(h.page->deleteButton());
        QString question;
        QVERIFY(custscreen::answer(yes, &question));
        QVERIFY(question.contains(QStringLiteral("确认删除当前轮播图？")));
        QTest::qWait(100);
        // When declined, nothing should close, so this wait is expected to run out after 200 ms
        // and its outcome is not checked.
        waitFor([&h] { return h.result.has_value(); }, yes ? 3000 : 200);
        const auto puts = h.sent("PUT", "mall/widget/status");
        QCOMPARE(puts.size(), yes ? 1 : 0);
        if (!yes)
            return;
        // Comparing the raw text also pins the key order and rules out extra fields.
        QCOMPARE(QString::fromUtf8(puts.first().body), QStringLiteral(R"({"id":102,"status":2})"));
        QVERIFY(h.closedWithTrue());
        for (const char *n : {"mall/10001/banner-summer.png", "mall/10001/banner-denim.png", "mall/10001/banner-kids.png"})
            QVERIFY(waitFor([&h, n] { return !h.sb.cos().names().contains(QString::fromLatin1(n)); }));
    }

    void gallery_data() { custscreen::looks(); }
    void gallery() {
        QFETCH(bool, dark);
        // Set before the editor is built, so the page is created in the look being pictured.
        custscreen::useLook(dark);
        EditorHost h(true);
        h.page->setStyle(1);
        QTest::qWait(100);
        custscreen::shot(h.page, QStringLiteral("swiper-editor-") + (dark ? "dark" : "light"), gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestSwiperViewPage);
#include "tst_swiper_view_page.moc"
