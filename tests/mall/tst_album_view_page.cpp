// The brochure editor against the sandbox's garment mall, driven through the window.
#include "customers/screen_fixture.h"
#include "media/media_fixture.h"
#include "pages/mall/multi_select_goods_page.h"
#include "pages/mall/view/album_view_page.h"
#include "sandbox_cos.h"
#include "sandbox_goods.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/number_editor.h"
#include "widgets/list/lazy_list.h"
#include "widgets/media/select_image.h"

#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

using custscreen::waitFor;

namespace {

using Json = nlohmann::ordered_json;
constexpr int kSummerRow = 105; // "夏季上新", settings 301, style 0, with a background picture

// Goods of the garment catalogue, in its order.
QList<int> catalogue(int n, int from = 0) {
    // `from` counts down once per goods, and ids are taken from the moment it reaches zero.
    // catalogue(3, 10) skips indexes 0 to 9 and returns those at 10, 11 and 12. A catalogue that
    // ends early gives a shorter list.
    QList<int> ids;
    for (const Json &g : SandboxWorld::prototype(SandboxWorld::Firm::garment).goods().all())
        if (from-- <= 0 && ids.size() < n)
            ids << g.value("id", 0);
    return ids;
}

// Opens one AlbumViewPage as a route over the main window and keeps what the route hands back. The
// helpers press the real controls and wait for the page to come to rest, so tests can compare the
// page's own state with the requests and data held by the sandbox.
struct AlbumHost : custscreen::Host {
    custtest::Ui ui;
    QTemporaryDir dir;
    QPointer<AlbumViewPage> page; // a page that closes itself is deleted
    // Empty while the route is open. Once it has a value the page has closed, and the inner any
    // holds what was handed back.
    std::optional<std::any> result;
    // The coroutine lambda reads its captured `this` from the closure, not from the coroutine
    // frame, so the closure must outlive the suspended task. Being declared before `task`, it is
    // also destroyed after it.
    std::function<QCoro::Task<>()> run;
    QCoro::Task<> task;

    // The editor of the summer brochure (its goods replaced by `goods` when given), or of a new one.
    explicit AlbumHost(bool existing, std::optional<QList<int>> goods = std::nullopt,
                       std::function<void(AlbumHost &)> before = {})
        : task(idle()) {
        Firm::data.firmId = 10001;
        main.win->resize(1280, 900);
        std::optional<MallHomeData> block;
        MallAlbumEntity album;
        album.caption = QString();
        album.goodsList = QList<Opt<MallAlbumGoodsList>>();
        album.style = 0;
        // `goods` counts only for an existing brochure. An empty list is still a value and leaves
        // the brochure with no goods, while nullopt keeps the goods the sandbox already has.
        if (existing) {
            const Json row = *mall().block(kSummerRow);
            block = MallHomeData::fromJson(row);
            album = MallAlbumEntity::fromJson(row["widget"]);
            // The old picture has to be in the store under the album's own name, so that a test
            // can later see whether it was kept or deleted.
            sb.cos().store(album.image, mediatest::png(Qt::yellow, {40, 20}));
            if (goods)
                mall().albumGoods.insert(kSummerRow, *goods);
        }
        // Runs before the page exists, so a reply queued here meets the page's very first
        // requests.
        if (before)
            before(*this);
        // Cleared after all the preparation and before the page is built, so `sent` counts only
        // what the editor itself asked for.
        sb.server().clearRequests();
        page = new AlbumViewPage(album, block);
        run = [this]() -> QCoro::Task<> { result = co_await Routes::inst().to(page.data()); };
        task = run();
        // the id list, then the first page
        QVERIFY(waitFor([this] { return page->listView() && !page->isLoading && page->listProvider->count.has_value(); }));
        QTest::qWait(100);
    }
    ~AlbumHost() {
        // Closes whatever is on top, such as a question left open, until the editor's route has
        // returned. The pause lets the waiting coroutine write its result while this object still
        // exists. The loop also ends when no route is left.
        while (!result && ModalRoute::top()) {
            ModalRoute::top()->close();
            QTest::qWait(50);
        }
    }
    // Finishes at once. It gives `task` something valid to hold until the page has been built.
    static QCoro::Task<> idle() { co_return; }
    SandboxMall &mall() { return SandboxWorld::of(sb.server()).mall(); }
    SandboxWorld &world() { return SandboxWorld::of(sb.server()); }
    QList<SandboxRequest> sent(const QString &method, const QString &path) { return custtest::sent(sb, method, path); }
    // The ids of the rows loaded so far, which can be fewer than goodsIds() while pages are
    // outstanding. A row without an id counts as 0.
    QList<int> shownIds() {
        QList<int> ids;
        for (const auto &r : page->dataList)
            ids << r.id.value_or(0);
        return ids;
    }
    // Scrolls to the end until every page is in.
    void loadAll() {
        // Each jump to the end asks for another page, whose rows then move the maximum further
        // down. The limit of 80 rounds keeps a page that never reports its end from hanging the
        // test.
        for (int i = 0; i < 80 && !page->noMore; ++i) {
            QScrollBar *bar = page->listView()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QTest::qWait(30);
        }
        QVERIFY(waitFor([this] { return page->noMore && !page->isLoading; }));
    }
    // Opens the picker from the editor and saves the rows ticked there.
    void pick(const QList<int> &rows, QList<int> *handed = nullptr) {
        // An empty brochure offers the add tile and one with goods the add button, so whichever is
        // present is pressed.
        drive::press(page->addButton() ? page->addButton() : page->addTile());
        MultiSelectGoodsPage *picker = nullptr;
        // The row numbers mean something only once the picker has rows and is no longer loading.
        QVERIFY(waitFor([&picker] {
            return ModalRoute::top() && (picker = ModalRoute::top()->findChild<MultiSelectGoodsPage *>())
                && picker->rowCount() > 0 && !picker->isLoading;
        }));
        QTest::qWait(50);
        for (int i : rows) {
            auto *box = picker->listView()->rowWidget(i)->findChild<ExCheckBox *>(QStringLiteral("goodsCheck"));
            drive::press(box->box());
            // Ids are noted in the order of ticking, and before saving, because the picker and its
            // rows are gone afterwards.
            if (handed)
                *handed << picker->rows()[i].id.get();
        }
        drive::press(picker->saveButton());
        QVERIFY(waitFor([this] { return !ModalRoute::top() || !ModalRoute::top()->findChild<MultiSelectGoodsPage *>(); }));
        // The picker's closing makes the editor load its rows anew, so its list is read only after
        // that.
        QVERIFY(waitFor([this] { return !page->isLoading; }));
        QTest::qWait(50);
    }
    void save() {
        drive::press(page->saveButton());
        QTest::qWait(50);
        // A save that succeeds closes the window and the page goes with it: then
        // the route hands back its result.
        waitFor([this] { return result || (page && !page->saving()); });
        QTest::qWait(50);
    }
    // The pointer form of any_cast gives null for an empty or differently typed value, so such a
    // result counts as false instead of throwing.
    bool closedWithTrue() const { return result && std::any_cast<bool>(&*result) && std::any_cast<bool>(*result); }
    // A new brochure is sent with POST and an existing one with PUT, both to the same path. Gives
    // a null Json when no such request was made.
    Json lastBody(const QString &method) {
        const auto posts = sent(method, "mall/album/info");
        return posts.isEmpty() ? Json() : custtest::bodyOf(posts.last());
    }
    // The button stays down until the sheet shows its delete entry, so the press lasts as long as
    // the page needs. Only then is it released.
    void longPress(int row) {
        QWidget *w = page->listView()->rowWidget(row);
        QVERIFY(w);
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QVERIFY(waitFor([] { return ModalRoute::top() && ModalRoute::top()->findChild<QWidget *>(QStringLiteral("删除")); }, kelvo::test::kPatienceMs));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
        QTest::qWait(20);
    }
};

} // namespace

// Each test opens its own AlbumHost, so changes to goods, replies or pictures are made for that
// editor alone. Checks go both ways: what the page shows and what reached the sandbox.
class TestAlbumViewPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after every data row, also a failed one, so a dark gallery row cannot colour the test
    // that follows.
    void cleanup() { custscreen::useLook(false); }

    // A new brochure asks no id list and saves the whole body with POST.
    void newBrochureSavesWithPost() {
        AlbumHost h(false);
        QVERIFY(drive::shows(h.page, QStringLiteral("新增宣传册")));
        QVERIFY(h.sent("GET", "mall/album/id_list").isEmpty());
        QVERIFY(h.page->addTile() && !h.page->addButton());
        const auto blocks = h.mall().blocks.size();
        h.save();
        QVERIFY(h.closedWithTrue());
        QVERIFY(h.toasted(QStringLiteral("保存成功！")));
        // The shelf check is asked even when there are no goods to check.
        QCOMPARE(QString::fromUtf8(h.sent("POST", "mall/album/un_shelves_goods").value(0).body),
                 QStringLiteral(R"({"goods_id_list":[]})"));
        // Compared as text, so the order of the keys counts as well as their values. Untouched
        // grid steps give 2 columns and 1 row.
        QCOMPARE(custtest::js(h.lastBody("POST")),
                 QStringLiteral(R"({"home_id":null,"id":null,"name":"","caption":"","image":"","style":0,)"
                                R"("goods_cols":2,"goods_rows":1,"goods_id_list":[],"force_shelves":false})"));
        QCOMPARE(h.mall().blocks.size(), blocks + 1);
        QVERIFY(h.mall().blocks.back()["type_id"] == Json(3));
    }

    // An unshelved goods asks; yes shelves it with the save, no saves it off the shelves.
    void shelvesQuestion_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("shelve") << true;
        QTest::newRow("leave") << false;
    }
    void shelvesQuestion() {
        QFETCH(bool, yes);
        AlbumHost h(false);
        QList<int> handed;
        h.pick({0, 1}, &handed);
        QCOMPARE(h.page->goodsIds(), handed);
        // The goods leaves the shelves after the picker has closed. The rows handed over earlier
        // cannot show this, so the editor has to learn it from the check made on saving.
        Json *off = h.world().goods().find(handed[1]);
        (*off)["on_shelves"] = false;
        // Pressed directly because the save stops at the question, which has to be answered before
        // there is any outcome to wait for.
        drive::press(h.page->saveButton());
        QString question;
        QVERIFY(custscreen::answer(yes, &question));
        QVERIFY(question.contains(QStringLiteral("所选货品存在未上架商品，不上架将无法显示在商城，是否立即上架相关货品？")));
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        QVERIFY(h.closedWithTrue());
        const Json body = h.lastBody("POST");
        // Either answer lets the save go through with both goods in the list. Only the flag
        // differs, and with it whether the second goods ends up on the shelves.
        QVERIFY(body["force_shelves"] == Json(yes));
        QVERIFY(body["goods_id_list"] == Json(std::vector<int>(handed.begin(), handed.end())));
        QCOMPARE(h.world().goods().find(handed[1])->value("on_shelves", false), yes);
    }

    // Rows follow the id list although the service answers ascending; a deleted
    // goods in the first page does not end the paging.
    void rowsInListOrderOverDeletedGoods() {
        QList<int> ids = catalogue(45);
        std::reverse(ids.begin(), ids.end());
        // Makes 46 ids, in descending catalogue order except for this one. The service returns no
        // row for it, so the first page comes back one short.
        ids.insert(5, 999999); // a goods deleted since
        AlbumHost h(true, ids);
        const auto asks = h.sent("GET", "mall/album/id_list");
        QCOMPARE(asks.size(), 1);
        QCOMPARE(custtest::queryOf(asks.first()), (custtest::Query{{"id", "301"}}));
        QVERIFY(drive::shows(h.page, QStringLiteral("修改宣传册")));
        h.loadAll();
        // The missing goods has no row, so it is taken out of the expected list. The other 45 must
        // keep the stored order.
        ids.removeAt(5);
        QCOMPARE(h.shownIds(), ids);
        // The 46 ids take exactly three requests. Stopping at the short first page would give
        // fewer.
        QCOMPARE(h.sent("POST", "base/goods/raw_goods_list").size(), 3);
    }

    // Picked goods go first in the order handed back; goods picked again move up, never twice.
    void pickedGoodsFirstWithoutRepeats() {
        AlbumHost h(false);
        QList<int> first;
        h.pick({0, 1, 2}, &first);
        QList<int> again;
        h.pick({2, 4}, &again);
        // With rows numbered 0 to 4, the first pick gives 0, 1, 2 and the second 2, 4. The list
        // becomes 2, 4, 0, 1: the repeated goods moves to the front and its old place is dropped.
        QCOMPARE(h.page->goodsIds(), (QList<int>{again[0], again[1], first[0], first[1]}));
        QVERIFY(waitFor([&h] { return h.shownIds() == h.page->goodsIds(); }));
    }

    // The long-press sheet: "删除" takes the goods out, "置顶" puts it first; clearing asks.
    void rowActionsAndClear() {
        const QList<int> ids = catalogue(4);
        AlbumHost h(true, ids);
        QCOMPARE(h.shownIds(), ids);
        // Starting from A, B, C, D, row 1 is B and deleting it leaves A, C, D. Row 2 is then D,
        // and putting it on top gives D, A, C.
        h.longPress(1);
        QVERIFY(drive::shows(ModalRoute::top(), QStringLiteral("你选择了：") + h.page->dataList[1].name.value_or(QString())));
        drive::click(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("删除")));
        QVERIFY(waitFor([&h] { return h.page->goodsIds().size() == 3; }));
        QCOMPARE(h.page->goodsIds(), (QList<int>{ids[0], ids[2], ids[3]}));
        QTest::qWait(50);
        h.longPress(2);
        drive::click(ModalRoute::top()->findChild<QWidget *>(QStringLiteral("置顶")));
        QVERIFY(waitFor([&h, &ids] { return h.page->goodsIds().value(0) == ids[3]; }));
        QCOMPARE(h.shownIds(), (QList<int>{ids[3], ids[0], ids[2]}));

        drive::press(h.page->clearButton());
        QString question;
        QVERIFY(custscreen::answer(false, &question));
        QVERIFY(question.contains(QStringLiteral("确认清空当前所有货品吗?")));
        QTest::qWait(50);
        // Answering no must leave the three goods where they are.
        QTRY_COMPARE(h.page->goodsIds().size(), 3);
        drive::press(h.page->clearButton());
        QVERIFY(custscreen::answer(true));
        // An empty list brings the add tile back, which shows that the page has rebuilt itself and
        // not just emptied its ids.
        QVERIFY(waitFor([&h] { return h.page->goodsIds().isEmpty() && h.page->addTile(); }));
        QCOMPARE(h.page->rowCount(), 0);
    }

    // 999 goods are saved; 1,000 are refused before anything is sent.
    void goodsLimit_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("999") << 999;
        QTest::newRow("1000") << 1000;
    }
    void goodsLimit() {
        QFETCH(int, count);
        QList<int> ids;
        for (int i = 0; i < count; ++i)
            ids << 500000 + i;
        // The ids run upwards from 500000, so the case of 999 ends at 500998. The save has to send
        // the whole list, whatever rows have been loaded.
        AlbumHost h(true, ids);
        h.save();
        if (count > 999) {
            // The refusal comes before the shelf check as well as before the PUT, and the empty
            // result shows that the editor is still open.
            QVERIFY(h.toasted(QStringLiteral("每个宣传册商品不能超过999个")));
            QVERIFY(h.sent("POST", "mall/album/un_shelves_goods").isEmpty());
            QVERIFY(h.sent("PUT", "mall/album/info").isEmpty());
            QVERIFY(!h.result);
            return;
        }
        QVERIFY(h.closedWithTrue());
        // Json's size() returns size_t, and QCOMPARE wants both sides to be of the same type.
        QCOMPARE(h.lastBody("PUT")["goods_id_list"].size(), size_t(999));
        QCOMPARE(h.mall().albumGoods.value(kSummerRow), ids);
    }

    // A new brochure's grid steps are saved; style 1 hides the counts and the picture.
    void gridAndStyle() {
        AlbumHost h(false);
        drive::press(h.page->colsEditor()->plusButton());
        drive::press(h.page->colsEditor()->plusButton()); // stops at 3
        // The rows start at 1, so three presses give 4. The columns start at 2 and reach their
        // limit of 3 with the first press.
        for (int i = 0; i < 3; ++i)
            drive::press(h.page->rowsEditor()->plusButton());
        QCOMPARE(h.page->goodsCols(), 3);
        QCOMPARE(h.page->goodsRows(), 4);
        drive::press(h.page->styleImage(1));
        // The editors are asked for again each time, because the change of style removes them and
        // a pointer kept from before could be stale.
        QVERIFY(waitFor([&h] { return !h.page->colsEditor(); }));
        QVERIFY(!h.page->pictureArea());
        drive::press(h.page->styleImage(0));
        QVERIFY(waitFor([&h] { return h.page->colsEditor() && h.page->pictureArea(); }));
        // The count chosen before the change to style 1 has to survive the removal of its editor.
        QCOMPARE(h.page->colsEditor()->value(), 3);
        h.save();
        const Json body = h.lastBody("POST");
        QVERIFY(body["goods_cols"] == Json(3) && body["goods_rows"] == Json(4) && body["style"] == Json(0));
        QVERIFY(h.mall().blocks.back()["goods_rows"] == Json(4));
    }

    // A new picture is stored before the PUT names it, the old one deleted after;
    // a removed one saves "" and is deleted.
    void pictures_data() {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replaced") << true;
        QTest::newRow("removed") << false;
    }
    void pictures() {
        QFETCH(bool, replace);
        // With no goods in the brochure, no question about shelves can come between the press and
        // the save.
        AlbumHost h(true, QList<int>{});
        const QString old = QStringLiteral("mall/10001/album-summer.png");
        QVERIFY(h.page->removePictureButton());
        if (replace) {
            h.ui.chosen = {mediatest::writeFile(h.dir, "new.png", mediatest::png(Qt::red, {30, 10}))};
            drive::press(h.page->pictureArea());
            QVERIFY(waitFor([&h] { return h.page->picture().source == ImgSource::file; }));
        } else {
            drive::press(h.page->removePictureButton());
            QVERIFY(waitFor([&h] { return !holdsPicture(h.page->picture()); }));
        }
        for (const QString &r : h.sb.cos().requests())
            QVERIFY2(!r.startsWith(QLatin1String("PUT")), qPrintable(r)); // nothing goes up before the save
        h.save();
        QVERIFY(h.closedWithTrue());
        const QString sentName = QString::fromStdString(h.lastBody("PUT")["image"].get<std::string>());
        if (replace) {
            // The stored name is the firm's folder plus a generated 36-character id. The chosen
            // file's own name, new.png, must not appear in it.
            static const QRegularExpression name(QStringLiteral("^mall/10001/[0-9a-f-]{36}\\.png$"));
            QVERIFY2(name.match(sentName).hasMatch(), qPrintable(sentName));
            QVERIFY(h.sb.cos().contains(sentName));
            QVERIFY(h.mall().lackingPictures.isEmpty()); // stored before the save named it
        } else {
            QCOMPARE(sentName, QString());
        }
        // The old picture goes only after the save, possibly when the page has already closed, so
        // this waits instead of checking once.
        QVERIFY(waitFor([&h, &old] { return !h.sb.cos().contains(old); }));
    }

    // A refused save keeps the editor as typed and takes its upload away; one save at a time.
    void refusedAndOneAtATime() {
        AlbumHost h(true, QList<int>{});
        h.ui.chosen = {mediatest::writeFile(h.dir, "n.png", mediatest::png(Qt::green, {30, 10}))};
        drive::press(h.page->pictureArea());
        QVERIFY(waitFor([&h] { return h.page->picture().source == ImgSource::file; }));
        h.page->nameController()->setText(QStringLiteral("冬季上新"));
        // The refusal answers one PUT only, so the save further down gets the sandbox's normal
        // reply.
        h.sb.server().answerNext("PUT", "mall/album/info", SandboxReply::refusal(QStringLiteral("宣传册保存失败")));
        h.save();
        QVERIFY(!h.result);
        QVERIFY(h.toasted(QStringLiteral("宣传册保存失败")));
        QCOMPARE(h.page->nameController()->text(), QStringLiteral("冬季上新"));
        // The picture must still be the local file, so that the next save can upload it again.
        QCOMPARE(h.page->picture().source, ImgSource::file);
        QVERIFY(waitFor([&h] {
            // Names with "album" or "banner" are taken as the shop's own pictures. Any other name
            // in the firm's folder is an upload that the refused save left behind.
            for (const QString &n : h.sb.cos().names())
                if (n.startsWith(QLatin1String("mall/10001/")) && !n.contains(QLatin1String("album")) && !n.contains(QLatin1String("banner")))
                    return false;
            return true;
        }));
        QVERIFY(h.sb.cos().contains(QStringLiteral("mall/10001/album-summer.png")));

        // Holding the answer keeps the first save under way while the button is pressed again.
        // That second press must send nothing, so the count stays at two PUTs.
        h.sb.server().holdNext("PUT", "mall/album/info");
        drive::press(h.page->saveButton());
        QTest::qWait(30);
        drive::press(h.page->saveButton());
        h.sb.server().releaseHeld(); // the first save answers only now
        QVERIFY(waitFor([&h] { return h.result.has_value(); }));
        QCOMPARE(h.sent("PUT", "mall/album/info").size(), 2); // the refused one and this one
        QVERIFY(h.mall().block(kSummerRow)->at("widget")["name"] == Json("冬季上新"));
    }

    // A failed id list blocks saving; the next reload asks again and keeps what was picked.
    void failedIdList() {
        // The stored goods begin at index 10 of the catalogue. The joined list expected below
        // holds only if the goods picked from row 0 is not among them.
        const QList<int> stored = catalogue(3, 10);
        // The id list is asked for while the page opens, so the refusal has to be queued before
        // that.
        AlbumHost h(true, stored, [](AlbumHost &host) {
            host.sb.server().answerNext("GET", "mall/album/id_list", SandboxReply::refusal(QStringLiteral("网络繁忙")));
        });
        QVERIFY(!h.page->idsLoaded());
        h.save();
        QVERIFY(h.toasted(QStringLiteral("宣传册货品没有加载成功，请刷新后再保存")));
        QVERIFY(h.sent("POST", "mall/album/un_shelves_goods").isEmpty());
        QList<int> handed;
        h.pick({0}, &handed);
        // Returning from the picker reloads the editor, which asks for the id list a second time.
        // The stored goods are then added behind the picked one, not put in its place.
        QVERIFY(waitFor([&h] { return h.page->idsLoaded() && !h.page->isLoading; }));
        QCOMPARE(h.sent("GET", "mall/album/id_list").size(), 2);
        QCOMPARE(h.page->goodsIds(), QList<int>({handed[0]}) + stored);
        h.save();
        QVERIFY(h.closedWithTrue());
    }

    void gallery_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("style");
        // Two looks times three styles make six rows, named like "dark style 2".
        for (const bool dark : {false, true})
            for (int style = 0; style < 3; ++style)
                QTest::newRow(qPrintable(QStringLiteral("%1 style %2").arg(dark ? "dark" : "light").arg(style)))
                    << dark << style;
    }
    void gallery() {
        QFETCH(bool, dark);
        QFETCH(int, style);
        // Set before the host is built, so the window and the page are created in the wanted look.
        custscreen::useLook(dark);
        const QList<int> ids = catalogue(5);
        AlbumHost h(true, ids);
        drive::press(h.page->styleImage(style));
        QTest::qWait(200);
        custscreen::shot(h.page, QStringLiteral("album-editor-%1-%2").arg(style).arg(dark ? "dark" : "light"),
                         gallery::dir("mall"));
    }
};

KELVO_TEST_CLASS(TestAlbumViewPage);
#include "tst_album_view_page.moc"
