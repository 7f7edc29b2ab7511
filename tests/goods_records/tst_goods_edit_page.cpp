/*
 * Drives the goods edit page the way a user would, by keys, taps and sheets, and checks the result
 * in the page's model, in the request bodies and in the store behind the test screen. EditPage
 * opens the page, holds the coroutine that yields its result and offers helpers that reach widgets
 * by object name; finish() then waits for the page to close. A Screen has to exist before a page
 * is opened, and a test that picks files or counts questions also sets up a UiRecorder first. Free
 * helpers work the class and tag sheets and build a small decodable video. A second class uses the
 * same helper to save pictures of the screens in a light and a dark look.
 */
#include "edit_fixture.h"
#include "support/gallery.h"
#include "media/media_fixture.h"
#include "model/common_model.h"
#include "pages/base/attribute/attr_info_page.h"
#include "pages/base/goods/goods_edit_page.h"
#include "pages/base/sku/sku_info_page.h"
#include "pages/config/help_video_page.h"
#include "util/env.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/modal_route.h"
#include "pages/base/goods/select_attr_sheet_page.h"
#include "pages/base/goods/select_sku_sheet_page.h"
#include "pages/base/goods/select_unit_widget.h"
#include "support/test_registry.h"
#include "support/ui_recorder.h"
#include "util/image_utils.h"
#include "widgets/button/switch_button.h"
#include "widgets/editor/click_item.h"
#include "widgets/grid/price_grid/grid_editor.h"
#include "widgets/list/goods_class_panel.h"
#include "widgets/list/goods_class_sheet.h"
#include "widgets/media/select_image.h"
#include "widgets/text/super_rich_text.h"

#include <QBuffer>
#include <QDir>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace recordstest;
using namespace edittest;

namespace goodsedit_test {

// The page opened as its openers open it; the page once its goods is loaded.
struct EditPage {
    // Holds the result of open(). The outer optional lets the constructor body start the task, and
    // the inner one is what the page closes with: a goods after a save, none when it was left
    // without saving.
    std::optional<QCoro::Task<std::optional<GoodsListData>>> task;
    // Stays null when no page turned up. The page is not owned here, so it is to be used only
    // while it is open.
    GoodsEditPage *page = nullptr;
    explicit EditPage(GoodsEditArgs args) {
        task.emplace(GoodsEditPage::open(args));
        page = waitPage<GoodsEditPage>();
        // QVERIFY and QTRY_VERIFY leave the enclosing function on failure. Inside a lambda they
        // leave just the lambda, so the constructor still finishes and the test is marked failed.
        // The null check comes first because the next line calls into the page.
        [&] {
            QVERIFY(page);
            QTRY_VERIFY(page->loaded());
        }();
        QTest::qWait(20);
    }
    QString title() const { return page->findChild<SuperRichText *>("infoTitle")->text(); }
    template <class W = QWidget>
    W *find(const QString &name) const {
        // Searches by object name on each call, so a widget the page has rebuilt or removed since
        // the last step is seen as it is now; null means it is not there at the moment.
        return page->findChild<W *>(name);
    }
    void click(const QString &name) {
        QWidget *w = find(name);
        // A failure here returns from this helper alone. The calling test is marked failed but
        // runs on to its next statement.
        QVERIFY2(w, qPrintable(name));
        // For a ClickItem the tap goes to its value area rather than to the middle of the whole
        // row.
        if (auto *c = qobject_cast<ClickItem *>(w))
            w = c->valueArea();
        tapWhenReady(w);
        QTest::qWait(20);
    }
    QString value(const QString &clickItem) const {
        // A missing row and a row without a value text both give an empty string, so QTRY_COMPARE
        // can poll this while a sheet is still closing.
        auto *c = find<ClickItem>(clickItem);
        return c && c->valueText() ? c->valueText()->text() : QString();
    }
    void flip(const QString &statusBar) {
        // The tap goes to the switch inside the bar, not to the bar, and the short wait lets the
        // page react before the caller looks at rows that come and go with the switch.
        auto *s = find<StatusBar>(statusBar);
        QVERIFY2(s, qPrintable(statusBar));
        tapWhenReady(s->switchView());
        QTest::qWait(30);
    }
    // Needs a status bar of that name on the page; use find() where it may be absent.
    bool on(const QString &statusBar) const { return find<StatusBar>(statusBar)->value(); }
    // Types a price into the table under a spec and a price level.
    void price(int specId, const QString &level, const QString &text) {
        auto *unit = page->findChild<SelectUnitWidget *>();
        QVERIFY(unit);
        // Row and column are found by key in the price controller and then used as cell
        // coordinates in the grid, so this relies on both counting in the same order.
        const auto &ctrl = page->priceCtrl();
        int row = -1, column = -1;
        for (int i = 0; i < ctrl.rows.size(); ++i)
            if (ctrl.rows[i].key == QString::number(specId))
                row = i;
        for (int i = 0; i < ctrl.columns.size(); ++i)
            if (ctrl.columns[i].key == level)
                column = i;
        // Keys that were not found leave -1, and a match at index 0 is refused as well, so a price
        // is typed only into a cell beyond the first row and first column.
        QVERIFY(row > 0 && column > 0);
        QWidget *cell = unit->gridEditor()->cell(row, column);
        drive::click(cell, Qt::LeftButton, {}, cell->rect().center());
        QTest::qWait(10);
        // The click opens the cell's editor, which is why it is fetched only now and not before
        // the click.
        TextEditor *editor = unit->gridEditor()->cellEditor();
        QVERIFY(editor);
        // The old price is selected and deleted first; otherwise the typed text would join it,
        // turning 80 and 88 into something like 8088. Return then commits the cell.
        editor->field()->selectAll();
        QTest::keyClick(editor->field(), Qt::Key_Backspace);
        typeText(editor->field(), text);
        QTest::keyClick(editor->field(), Qt::Key_Return);
        QTest::qWait(10);
    }
    // What the page closed with; none (and the test fails) while it is open.
    std::optional<std::optional<GoodsListData>> finish() {
        // The lambda is needed because this function returns a value, which the plain return
        // inside QTRY_VERIFY does not allow. The check after it repeats the test, since a failure
        // leaves only the lambda.
        [&] { QTRY_VERIFY(task->isReady()); }();
        if (!task->isReady())
            return std::nullopt;
        // The task is ready here, so waitFor hands over its value without blocking. Callers test
        // both levels: "saved && *saved" means closed with a goods, "closed && !*closed" means
        // closed without one.
        return QCoro::waitFor(*task);
    }
};

// Waits for a page of type P and returns it, or null with the test marked failed; callers still
// have to wait for its loaded() before they touch the board.
template <class P>
P *sheet() {
    P *p = waitPage<P>();
    [&] { QVERIFY(p); }();
    return p;
}

// Picks a class through the open class sheet by clicking the top class in column 0 and then its
// child in column 1.
void chooseClass(const QString &top, const QString &second) {
    GoodsClassSheet *s = nullptr;
    [&] {
        // The condition also assigns s, so each retry looks afresh at whatever route is on top
        // until the sheet has appeared.
        QTRY_VERIFY(ModalRoute::top() && (s = ModalRoute::top()->findChild<GoodsClassSheet *>()));
        QTRY_VERIFY(s->panel()->isLoaded());
    }();
    for (auto [level, name] : {std::pair{0, top}, std::pair{1, second}}) {
        // The column's rows are read inside the loop, so those of column 1 are looked up only
        // after the top class has been clicked and had time to fill them.
        GoodsClassColumn *c = s->panel()->column(level);
        int at = -1;
        for (int i = 0; i < c->rows().size(); ++i)
            if (c->rows()[i].name == name)
                at = i;
        QVERIFY2(at >= 0, qPrintable(name));
        drive::click(c->viewport(), Qt::LeftButton, {}, c->rowRect(at).center());
        QTest::qWait(30);
    }
    // The sheet may already have closed after the second click. Here s is only compared with what
    // is on top now, and it is used again only if that same sheet is still open.
    if (ModalRoute::top() && ModalRoute::top()->findChild<GoodsClassSheet *>() == s)
        tapWhenReady(s->okButton());
    QTest::qWait(30);
}

// Gives the position of a tag within its section by its text, or -1 when the section has no such
// tag; at() requires the section itself to exist.
int tagIndex(const TagBoard *board, int section, const QString &name) {
    return int(board->sections().at(section).tags.indexOf(name));
}

// Despite its name it collects the "name" of each item, in the order of the array. An item without
// a name gives an empty string, so the count still matches.
QStringList ids(const Json &items) {
    QStringList out;
    for (const auto &i : items)
        out.append(QString::fromStdString(i.value("name", std::string())));
    return out;
}

// A short Motion-JPEG AVI of `frames` frames of one colour: a video the
// platform's media back end can decode, made here rather than shipped.
QByteArray mjpegAvi(const QColor &colour, int frames = 5) {
    // One JPEG is encoded once and reused for each frame, which keeps the clip small and makes any
    // frame show the same colour.
    QImage img(64, 48, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    // RIFF chunks start on even offsets. Padding the JPEG itself to an even length keeps the chunk
    // sizes, the index and the real layout in step without separate pad bytes.
    if (jpeg.size() % 2)
        jpeg.append('\0');
    // RIFF numbers are little-endian, lowest byte first: 40 becomes 28 00 00 00 in hex.
    const auto u32 = [](QByteArray &b, quint32 v) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    };
    const auto u16 = [](QByteArray &b, quint16 v) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    };
    // A chunk is a four-letter id, the length of the body, then the body; the eight header bytes
    // are not counted in the length.
    const auto chunk = [&u32](const char *id, const QByteArray &body) {
        QByteArray c(id, 4);
        u32(c, quint32(body.size()));
        return c + body;
    };
    // A list is a chunk whose body begins with a four-letter type, hence the 4 added to the size.
    const auto list = [&u32](const char *type, const QByteArray &body) {
        QByteArray c("LIST", 4);
        u32(c, quint32(body.size() + 4));
        return c + QByteArray(type, 4) + body;
    };
    QByteArray avih;
    // The main header: 40000 microseconds a frame, the flag 0x10 for a file with an index, the
    // frame count, one stream, the largest frame size, and 64 by 48 pixels. Fourteen values of
    // four bytes make the 56 bytes the format asks for.
    for (quint32 v : {40000u, 0u, 0u, 0x10u, quint32(frames), 0u, 1u, quint32(jpeg.size()), 64u, 48u, 0u, 0u, 0u, 0u})
        u32(avih, v);
    QByteArray strh("vidsMJPG", 8);
    // The stream header states its rate as 25 over 1, which agrees with the 40000 microseconds
    // above; with the default 5 frames the clip lasts 0.2 seconds. The two have to be changed
    // together.
    for (quint32 v : {0u, 0u, 0u, 1u, 25u, 0u, quint32(frames), quint32(jpeg.size()), 0xFFFFFFFFu, 0u})
        u32(strh, v);
    // The target rectangle, as left, top, right and bottom in 16 bits each, brings this header to
    // 8 + 40 + 8 = 56 bytes.
    for (quint16 v : {0, 0, 64, 48})
        u16(strh, v);
    QByteArray strf;
    // The format block is a bitmap header that begins with its own size: 12 bytes of size, width
    // and height, 4 of planes and depth, 4 of codec and 20 of the rest make 40.
    u32(strf, 40);
    u32(strf, 64);
    u32(strf, 48);
    u16(strf, 1);
    u16(strf, 24);
    strf.append("MJPG", 4);
    for (quint32 v : {quint32(64 * 48 * 3), 0u, 0u, 0u, 0u})
        u32(strf, v);
    const QByteArray hdrl = list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf)));
    QByteArray movi, idx;
    for (int i = 0; i < frames; ++i) {
        idx.append("00dc", 4);
        u32(idx, 0x10);
        // Offsets in the index count from the "movi" type word, so the first frame is at 4 and the
        // next at 4 + 8 + the JPEG's size. The entry must be written before its frame is appended,
        // while movi.size() is still the frame's start.
        u32(idx, quint32(4 + movi.size()));
        u32(idx, quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    const QByteArray body = QByteArray("AVI ", 4) + hdrl + list("movi", movi) + chunk("idx1", idx);
    QByteArray riff("RIFF", 4);
    u32(riff, quint32(body.size()));
    return riff + body;
}

} // namespace goodsedit_test

namespace gtp = goodsedit_test;

// Each test builds its own Screen and opens its own pages, then checks both what the page shows
// and what was sent or stored, so a field that is displayed but never saved does not pass.
class TestGoodsEditPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new goods typed on the page and saved with Alt+S: every field reaches
    // the service, and the page opened by id shows them all.
    void newGoodsSaved() {
        Screen screen;
        UiRecorder ui;
        QTemporaryDir dir;
        gtp::EditPage p({});
        QCOMPARE(p.title(), QString("添加货品"));
        // Focus arrives some time after loading, so it is polled for before anything is typed.
        QTRY_VERIFY(lineOf(p.page, "code")->hasFocus());
        QCOMPARE(p.value("goodsClass"), Firm::defaultGoodsClass->name);
        typeInto(p.page, "code", "WY-9001");
        typeInto(p.page, "name", "加厚连帽卫衣");
        typeInto(p.page, "barcode", "6970000000017");
        p.click("goodsClass");
        gtp::chooseClass("上装", "卫衣");
        QTRY_COMPARE(p.value("goodsClass"), QString("卫衣"));
        // The grid's row key is the id of the default unit's default spec. The same id is used
        // near the end to find the price on the reopened page.
        const int spec = Firm::defaultUnit->defaultSpecId.get();
        p.price(spec, "2", "199");
        p.price(spec, "1", "80");

        // Two sizes of the firm's.
        p.click("sku1");
        auto *sizes = gtp::sheet<SelectSkuSheetPage>();
        QTRY_VERIFY(sizes->loaded());
        // The sizes are tapped in the order S, M, and both the row's text and the saved array are
        // expected in that order.
        tap(sizes->board(), TagBoard::Part::tag, 0, gtp::tagIndex(sizes->board(), 0, "S"));
        tap(sizes->board(), TagBoard::Part::tag, 0, gtp::tagIndex(sizes->board(), 0, "M"));
        tapWhenReady(sizes->findChild<ExIconButton *>("confirm"));
        QTRY_COMPARE(p.value("sku1"), QString("S,M"));
        // An own and a standard colour.
        p.click("sku2");
        auto *colours = gtp::sheet<SelectSkuSheetPage>();
        QTRY_VERIFY(colours->loaded());
        tap(colours->board(), TagBoard::Part::tag, 0, gtp::tagIndex(colours->board(), 0, "黑色"));
        // Standard colours sit in a section of their own, so the tag's index has to be looked up
        // in that section and not in section 0.
        const int std = colours->stdSection(1);
        tap(colours->board(), TagBoard::Part::tag, std, gtp::tagIndex(colours->board(), std, "雾霾蓝"));
        tapWhenReady(colours->findChild<ExIconButton *>("confirm"));
        QTRY_COMPARE(p.value("sku2"), QString("黑色,雾霾蓝"));
        // A brand picked, a fabric added on the spot.
        p.click("attr31");
        auto *brands = gtp::sheet<SelectAttrSheetPage>();
        QTRY_VERIFY(brands->loaded());
        tap(brands->board(), TagBoard::Part::tag, 0, gtp::tagIndex(brands->board(), 0, "森马"));
        // For the brand a single tap fills the row with no confirm step, whereas the fabric sheet
        // below is closed with its confirm button.
        QTRY_COMPARE(p.value("attr31"), QString("森马"));
        p.click("attr32");
        auto *fabrics = gtp::sheet<SelectAttrSheetPage>();
        QTRY_VERIFY(fabrics->loaded());
        tap(fabrics->board(), TagBoard::Part::add, 0);
        answerInput("摇粒绒");
        // The newly added value must come out already marked, so confirming right away takes it
        // over without another tap.
        QTRY_COMPARE(marked(fabrics->board(), 0), QStringList{"摇粒绒"});
        tapWhenReady(fabrics->findChild<ExIconButton *>("confirm"));
        QTRY_COMPARE(p.value("attr32"), QString("摇粒绒"));

        p.flip("stockWarn");
        // The limit fields exist only while the stock warning is on, so the switch has to be
        // flipped and the field waited for before typing.
        QTRY_VERIFY(lineOf(p.page, "upperLimit"));
        typeInto(p.page, "upperLimit", "300");
        typeInto(p.page, "lowerLimit", "20");

        // The recorder stands in for the file picker and hands out what is in "chosen", so the
        // files are set before each tap that opens a picker.
        ui.chosen = {mediatest::writeFile(dir, "front.png", mediatest::png(Qt::red))};
        tapWhenReady(p.find<SelectImage>("mainPhoto")->emptyView()->findChild<ExIconButton *>());
        QTRY_VERIFY(p.page->model()->photo.path.endsWith("front.png"));
        ui.chosen = {mediatest::writeFile(dir, "d1.png", mediatest::png(Qt::green)),
                     mediatest::writeFile(dir, "d2.png", mediatest::png(Qt::blue))};
        p.click("addPhotos");
        QTRY_COMPARE(p.page->model()->photoList.size(), 2);
        // The bytes are no real video. This test follows the file's name and its upload; decoding
        // is tested with a proper clip in phoneVideoMenu.
        ui.chosen = {mediatest::writeFile(dir, "clip.mp4", QByteArray(2048, 'v'))};
        p.click("videoButton");
        QTRY_VERIFY2(drive::shows(p.page, "点击可预览视频内容(clip.mp4) ..."),
                     qPrintable(p.page->model()->video.path + "|" + screen.toasts.texts().join(";")
                                + "|" + (p.find<SuperRichText>("videoNote") ? p.find<SuperRichText>("videoNote")->text() : "none")));
        QVERIFY(drive::shows(p.page, "∽ 切换视频"));

        altS(p.page);
        const auto saved = p.finish();
        QVERIFY(saved && *saved);
        // The id comes from the goods the page closed with, and it ties together the store, the
        // list search and the page opened again below.
        const int id = (*saved)->id.get();
        const Json *g = screen.store().find(id);
        QVERIFY(g);
        QCOMPARE(QString::fromStdString((*g)["code"]), QString("WY-9001"));
        QCOMPARE(QString::fromStdString((*g)["barcode"]), QString("6970000000017"));
        QCOMPARE((*g)["class_id"].get<int>(), 16);
        QCOMPARE(gtp::ids((*g)["size"]), (QStringList{"S", "M"}));
        QCOMPARE(gtp::ids((*g)["color"]), (QStringList{"黑色", "雾霾蓝"}));
        // The standard colour became an own item of the firm.
        const int mist = (*g)["color"][1]["id"].get<int>();
        QCOMPARE(QString::fromStdString(screen.store().itemName(2, mist)), QString("雾霾蓝"));
        QCOMPARE((*g)["attr"].size(), size_t(2));
        QVERIFY((*g)["stock_warn"] == Json(true));
        QCOMPARE((*g)["upper_limit"].get<int>(), 300);
        QCOMPARE((*g)["lower_limit"].get<int>(), 20);
        QCOMPARE((*g)["specs"][0]["prices"]["2"].get<double>(), 199.0);
        QCOMPARE((*g)["photo_list"].size(), size_t(2));
        const QString photo = QString::fromStdString((*g)["photo"]);
        const QString video = QString::fromStdString((*g)["video"]);
        // The saved goods holds object names, so each name is looked up in the object store to
        // prove that the file was uploaded and not merely mentioned.
        QVERIFY2(screen.cos().contains(photo), qPrintable(photo + " | " + screen.toasts.texts().join(";") + " | " + screen.cos().names().join(",")));
        QVERIFY(video.endsWith(".mp4") && screen.cos().contains(video));
        for (const auto &n : (*g)["photo_list"])
            QVERIFY(screen.cos().contains(QString::fromStdString(n)));
        // The goods list finds it by its code.
        RequestArgs<> search{.url = QStringLiteral("base/goods/list"),
                             .getParam = QueryParams{{"page", 1}, {"page_size", 20}, {"q", "WY-9001"}}};
        const auto listed = nettest::call(std::move(search));
        QVERIFY(listed.data && (*listed.data)["data"].size() == 1);
        QCOMPARE((*listed.data)["data"][0]["id"].get<int>(), id);

        // Opened by id, the page shows it all.
        gtp::EditPage again({.goodsId = id});
        QCOMPARE(again.title(), QString("货品详情"));
        QCOMPARE(lineOf(again.page, "code")->text(), QString("WY-9001"));
        QCOMPARE(lineOf(again.page, "name")->text(), QString("加厚连帽卫衣"));
        QCOMPARE(again.value("goodsClass"), QString("卫衣"));
        QCOMPARE(again.value("sku1"), QString("S,M"));
        QCOMPARE(again.value("sku2"), QString("黑色,雾霾蓝"));
        QCOMPARE(again.value("attr31"), QString("森马"));
        QCOMPARE(again.value("attr32"), QString("摇粒绒"));
        QVERIFY(again.on("stockWarn"));
        QCOMPARE(lineOf(again.page, "upperLimit")->text(), QString("300"));
        QCOMPARE(again.page->priceCtrl().data.find(QString::number(spec))->find("2")->toDouble(), 199.0);
        QCOMPARE(again.page->model()->photo.name, photo);
        QCOMPARE(again.page->model()->photoList.size(), 2);
        QVERIFY(drive::shows(again.page, "点击可预览视频内容("));
        // The stored video plays in the browser.
        QList<QUrl> opened;
        // The opener records the URL and reports success, so no browser starts during the test. It
        // captures a local list by reference and is therefore reset once the check is done.
        ImageUtils::setUrlOpenerForTest([&opened](const QUrl &u) {
            opened.append(u);
            return true;
        });
        again.click("videoArea");
        QTRY_COMPARE(opened.size(), 1);
        QVERIFY(opened.first().toString().contains(video));
        ImageUtils::setUrlOpenerForTest({});
        // Esc on an edited goods closes at once.
        QTest::keyClick(lineOf(again.page, "name"), Qt::Key_Escape);
        const auto closed = again.finish();
        QVERIFY(closed && !*closed);
    }

    // A copy: "添加货品", the prices kept, no media; a POST with "id" null, and the
    // duplicate question names the source. The server takes the copy and reads it
    // back as the source in its unit, specs, prices, colours and sizes.
    void copy_data() {
        // An empty name is not a missing value: it tells copy() to choose the source by its
        // properties instead of by its name.
        QTest::addColumn<QString>("name");
        QTest::newRow("generated goods") << QString();
        QTest::newRow("hand-written goods") << QString("男士纯棉圆领T恤");
    }
    void copy() {
        QFETCH(QString, name);
        Screen screen;
        UiRecorder ui;
        const Json *found = nullptr;
        // Takes the first match. Without a name that is a goods in unit 1 whose first spec has id
        // 1 and which has at least one colour, so that the comparison of colours below has
        // something to compare.
        for (const auto &g : screen.store().all())
            if (!found && (name.isEmpty() ? g.value("unit_id", 0) == 1 && g["specs"][0].value("id", 0) == 1 && !g["color"].empty()
                                          : QString::fromStdString(g.value("name", std::string())) == name))
                found = &g;
        QVERIFY(found);
        // Taken by value, because "found" points into the store and saving the copy adds a goods
        // to that store.
        const Json source = *found;
        const int sourceId = source["id"].get<int>();
        gtp::EditPage p({.goodsId = sourceId, .isCopy = true});
        QCOMPARE(p.title(), QString("添加货品"));
        QVERIFY(!p.page->goodsId());
        QCOMPARE(lineOf(p.page, "name")->text(), QString::fromStdString(source["name"]));
        QVERIFY(!p.page->priceCtrl().data.isEmpty());
        QVERIFY(p.page->model()->photo.name.isEmpty());
        QVERIFY(p.page->model()->photoList.isEmpty());
        QVERIFY(p.page->model()->video.video.isEmpty());
        QVERIFY(drive::shows(p.page, "无视频"));
        // The code is changed and the barcode emptied, which leaves the name as the match with the
        // source; exactly one question, about the name, is expected.
        typeInto(p.page, "code", "COPY-1");
        typeInto(p.page, "barcode", "");
        altS(p.page);
        QTRY_COMPARE(ui.questions.size(), 1);
        QCOMPARE(ui.questions.first(), "当前录入的名称与【" + QString::fromStdString(source["name"]) + "】的名称重复，确认继续保存吗？");
        const auto saved = p.finish();
        QVERIFY2(saved && *saved, qPrintable(ui.tips.join(";") + screen.toasts.texts().join(";")));
        const Json body = screen.lastBody("POST", "base/goods/info");
        QVERIFY(body["id"].is_null());
        QCOMPARE(QString::fromStdString(body["photo"]), QString());
        QVERIFY(body["photo_list"].empty());
        QCOMPARE(QString::fromStdString(body["video"]), QString());
        // The source keeps its media.
        QCOMPARE(screen.store().find(sourceId)->value("photo", std::string()), source.value("photo", std::string()));
        // Read back over HTTP: the copy stands in the source's unit with its specs and prices.
        const auto infoOf = [](int id) {
            RequestArgs<> get{.url = "base/goods/info", .getParam = QueryParams{{"id", QString::number(id)}}};
            const auto got = nettest::call(std::move(get));
            return got.successes == 1 && got.data ? (*got.data)["data"][0] : Json();
        };
        const Json was = infoOf(sourceId), copied = infoOf((*saved)->id.get());
        QVERIFY(copied.is_object());
        QCOMPARE(QString::fromStdString(copied["name"]), QString::fromStdString(source["name"]));
        QCOMPARE(QString::fromStdString(copied["code"]), QString("COPY-1"));
        // The key is passed as the message, so a failure names the field that differs.
        for (const char *key : {"unit_id", "unit_name", "unit_type", "unit_default_spec_id", "spec", "price", "class_id"})
            QVERIFY2(copied[key] == was[key], key);
        const auto names = [](const Json &items) {
            QStringList out;
            for (const auto &i : items)
                out.append(QString::fromStdString(i.value("name", std::string())));
            return out;
        };
        QCOMPARE(names(copied["color"]), names(was["color"]));
        QCOMPARE(names(copied["size"]), names(was["size"]));
    }

    // An edited goods of the catalogue: a PUT of its id, its specs and prices kept.
    void editedGoods() {
        Screen screen;
        // A copy of the goods as it was before the edit; a reference into the store would change
        // with the save and the comparisons below would prove nothing.
        const Json source = screen.store().all().front();
        const int id = source["id"].get<int>();
        gtp::EditPage p({.goodsId = id});
        typeInto(p.page, "name", "男士纯棉圆领T恤（新款）");
        p.price(source["specs"][0]["id"].get<int>(), "2", "88");
        altS(p.page);
        const auto saved = p.finish();
        QVERIFY(saved && *saved);
        const Json *g = screen.store().find(id);
        QCOMPARE(QString::fromStdString((*g)["name"]), QString("男士纯棉圆领T恤（新款）"));
        // The spec must keep its id: a price edit that replaced the spec with a new one would fail
        // here even though the price is right.
        QVERIFY((*g)["specs"][0]["id"] == source["specs"][0]["id"]);
        QCOMPARE((*g)["specs"][0]["prices"]["2"].get<double>(), 88.0);
        QCOMPARE((*g)["color"].size(), source["color"].size());
    }

    // A new goods from a chosen class starts in it.
    void presetClass() {
        Screen screen;
        // 16 is the class the tests know as "卫衣"; newGoodsSaved gets the same id by picking it in
        // the sheet.
        gtp::EditPage p({.classId = 16});
        QCOMPARE(p.value("goodsClass"), QString("卫衣"));
        QCOMPARE(p.page->model()->goodsClass().id.get(), 16);
    }

    // 保质期 switches 批次 on; 批次 off switches 保质期 off; 保质期 off leaves 批次.
    void trackingSwitches() {
        Screen screen;
        gtp::EditPage p({});
        p.flip("exp");
        QTRY_VERIFY(p.on("batch") && p.on("exp"));
        // The field for the days is there only while the switch is on, and it must be gone once
        // "batch" has taken "exp" down with it.
        QVERIFY(lineOf(p.page, "expDays"));
        p.flip("batch");
        QTRY_VERIFY(!p.on("batch") && !p.on("exp"));
        QVERIFY(!lineOf(p.page, "expDays"));
        p.flip("exp");
        QTRY_VERIFY(p.on("exp"));
        p.flip("exp");
        QTRY_VERIFY(!p.on("exp"));
        QVERIFY(p.on("batch"));
        // The switches on screen and the model's fields have to agree, since the check above looks
        // only at the widgets.
        QVERIFY(p.page->model()->batchState && !p.page->model()->expState);
        p.flip("status");
        QTRY_COMPARE(p.page->model()->status, 0);
        QCOMPARE(p.find<StatusBar>("status")->statusText(), QString("停用"));
    }

    // Detail images: a tap selects, 置顶/置尾/删除 rearrange; "+ 添加更多" is gone at six.
    void detailImages() {
        Screen screen;
        UiRecorder ui;
        QTemporaryDir dir;
        gtp::EditPage p({});
        QVERIFY(p.find("photosEmpty"));
        QStringList files;
        for (int i = 0; i < 5; ++i)
            files.append(mediatest::writeFile(dir, QString("p%1.png").arg(i), mediatest::png(QColor(40 * i, 10, 10))));
        ui.chosen = files;
        p.click("addPhotos");
        QTRY_COMPARE(p.page->model()->photoList.size(), 5);
        QVERIFY(p.find("addMore"));
        // Reads the order from the model by file name. With p0 to p4 at the start, moving index 1
        // to the end gives p0 p2 p3 p4 p1; moving index 2, which is now p3, to the top gives p3 p0
        // p2 p4 p1.
        const auto names = [&] {
            QStringList out;
            for (const auto &img : p.page->model()->photoList)
                out.append(QFileInfo(img.path).baseName());
            return out;
        };
        p.click("photo1");
        QCOMPARE(p.page->selectedPhoto(), 1);
        p.click("photoEnd");
        QCOMPARE(names(), (QStringList{"p0", "p2", "p3", "p4", "p1"}));
        p.click("photo2");
        p.click("photoTop");
        QCOMPARE(names(), (QStringList{"p3", "p0", "p2", "p4", "p1"}));
        QCOMPARE(p.page->selectedPhoto(), 0); // the moved image stays selected
        p.click("photo0"); // unselects
        QCOMPARE(p.page->selectedPhoto(), -1);
        // The image has to be selected again, as the previous tap cleared the selection. Deleting
        // index 0 removes p3 and leaves four images.
        p.click("photo0");
        p.click("photoDelete");
        QCOMPARE(names(), (QStringList{"p0", "p2", "p4", "p1"}));
        // Two files on top of the four left reach exactly six, the count at which "addMore"
        // disappears.
        ui.chosen = {files[0], files[1]};
        p.click("addMore");
        QTRY_COMPARE(p.page->model()->photoList.size(), 6);
        QVERIFY(!p.find("addMore"));
        // Older toasts are dropped so that text 0 is the one this tap causes. With six images
        // there is room for none, hence the 0 in the message.
        screen.toasts.shown.clear();
        p.click("addPhotos");
        QTRY_COMPARE(screen.toasts.texts().value(0), QString("最多不超过0张图片, 请删除一些再添加"));
        QCOMPARE(p.page->model()->photoList.size(), 6);
    }

    // On phones the video button offers "录像" and "从相册选择视频"; either takes a
    // file of at most 10 MB, and a chosen video brings its first frame as the thumbnail.
    void phoneVideoMenu() {
        Screen screen;
        UiRecorder ui;
        QTemporaryDir dir;
        const bool desktop = ENV::isDesktopApp;
        ENV::isDesktopApp = false;
        // The flag is global, so the guard puts it back on each way out, including a failed check
        // and the early return below. It is declared before the page, so the page goes first,
        // still under the phone setting.
        const auto restore = qScopeGuard([desktop] { ENV::isDesktopApp = desktop; });
        gtp::EditPage p({});
        // Returns what is there at the moment, an empty list when no menu is open, so it can be
        // polled while the menu comes up.
        const auto menuEntries = [] {
            QStringList out;
            for (int i = 0; i < 2; ++i)
                if (auto *b = ModalRoute::top() ? ModalRoute::top()->findChild<ExIconButton *>(QStringLiteral("videoSource%1").arg(i)) : nullptr)
                    out << b->findChild<SuperRichText *>()->text();
            return out;
        };
        // Over 10 MB: refused by the picker's toast, the video stays none.
        ui.chosen = {mediatest::writeFile(dir, "big.avi", QByteArray(10485761, 'v'))};
        p.click("videoButton");
        QTRY_COMPARE(menuEntries(), (QStringList{"录像", "从相册选择视频"}));
        tapWhenReady(ModalRoute::top()->findChild<ExIconButton *>("videoSource0"));
        QTRY_COMPARE(screen.toasts.texts().value(0), QString("视频文件不能大于10.0M"));
        QVERIFY(p.page->model()->video.path.isEmpty());
        // Counts the requests to the picker: one for the refused file, two after the second try.
        QCOMPARE(ui.asked.size(), 1);

        ui.chosen = {mediatest::writeFile(dir, "clip.avi", gtp::mjpegAvi(QColor(200, 30, 30)))};
        p.click("videoButton");
        QTRY_COMPARE(menuEntries().size(), 2);
        tapWhenReady(ModalRoute::top()->findChild<ExIconButton *>("videoSource1"));
        QTRY_VERIFY_WITH_TIMEOUT(p.page->model()->video.path.endsWith("clip.avi"), kelvo::test::kPatienceMs);
        const VideoData &v = p.page->model()->video;
        QCOMPARE(v.source, ImgSource::file);
        QCOMPARE(ui.asked.size(), 2);
        // Decoding depends on the media back end of the machine. Without one the video is still
        // accepted, and just the thumbnail has to stay empty.
        if (!HelpVideoPage::mediaCanPlay()) {
            QVERIFY(v.thumbPath.isEmpty()); // no back end: no thumbnail
            return;
        }
        QVERIFY2(!v.thumbPath.isEmpty(), "no thumbnail made");
        const QImage thumb(v.thumbPath);
        QCOMPARE(thumb.size(), QSize(64, 48));
        // The clip is painted (200, 30, 30), but JPEG is lossy and the thumbnail may be encoded
        // again, so the centre pixel is checked against wide limits instead of the exact colour.
        const QColor mid = thumb.pixelColor(32, 24);
        QVERIFY2(mid.red() > 150 && mid.green() < 90, qPrintable(mid.name()));
        QTRY_VERIFY(drive::shows(p.page, "∽ 切换视频"));
    }

    // A deleted video sends empty "video" and "video_thumbnail"; its objects go after the save.
    void deletedVideo() {
        Screen screen;
        const int id = screen.createPlain("带视频的衬衫", "SP-V1");
        screen.cos().store("goods/10001/v1.mp4", "video");
        screen.cos().store("goods/10001/v1.jpg", "thumb");
        // The goods is given its video directly in the store, and that must happen before the page
        // opens, because the page shows what it loads then.
        Json *g = screen.store().find(id);
        (*g)["video"] = "goods/10001/v1.mp4";
        (*g)["video_thumbnail"] = "goods/10001/v1.jpg";
        gtp::EditPage p({.goodsId = id});
        QVERIFY(p.find("deleteVideo"));
        p.click("deleteVideo");
        QVERIFY(asks("确认删除视频吗？"));
        answerQuestion(true);
        QTRY_VERIFY(drive::shows(p.page, "无视频"));
        altS(p.page);
        QVERIFY(p.finish());
        const Json body = screen.lastBody("PUT", "base/goods/info");
        QCOMPARE(QString::fromStdString(body["video"]), QString());
        QCOMPARE(QString::fromStdString(body["video_thumbnail"]), QString());
        // Removal comes some time after the page has closed, so it is waited for; the thumbnail is
        // then expected to be gone as well, without another wait.
        QTRY_VERIFY(!screen.cos().contains("goods/10001/v1.mp4"));
        QVERIFY(!screen.cos().contains("goods/10001/v1.jpg"));
    }

    // A scanned code: an existing barcode loads that goods once confirmed; a
    // public 69… code fills name, code and photo.
    void fromBarcode() {
        Screen screen;
        const Json &known = screen.store().all().front();
        const QString barcode = QString::fromStdString(known.value("barcode", std::string()));
        QVERIFY(!barcode.isEmpty());
        gtp::EditPage p({});
        // The call stays pending while its question is open, so the task is kept, the question
        // answered, and only then is the task expected to finish.
        auto loading = p.page->addGoodsFromBarcode(barcode);
        QVERIFY(asks("有货品的条码与此条码相同，是否立即加载？"));
        answerQuestion(true);
        QTRY_VERIFY(loading.isReady());
        // The same page has turned from a new goods into the existing one: it now has an id and
        // the title of a detail page.
        QCOMPARE(p.page->goodsId(), std::optional<int>(known["id"].get<int>()));
        QCOMPARE(p.title(), QString("货品详情"));
        QCOMPARE(lineOf(p.page, "name")->text(), QString::fromStdString(known["name"]));

        gtp::EditPage fresh({});
        const QString code = "6923456789017";
        // The expected values come from the same lookup by barcode, so the test does not fix any
        // names. Fields the lookup leaves out are expected to be empty on the page.
        const auto cloud = QCoro::waitFor(CommonModel::getCloudGoods(code, true));
        QVERIFY(cloud);
        auto filling = fresh.page->addGoodsFromBarcode(code);
        QTRY_VERIFY(filling.isReady());
        QCOMPARE(lineOf(fresh.page, "barcode")->text(), code);
        QCOMPARE(lineOf(fresh.page, "name")->text(), cloud->name.value_or(QString()));
        QCOMPARE(lineOf(fresh.page, "code")->text(), cloud->code.value_or(QString()));
        QCOMPARE(fresh.page->model()->photo.name, cloud->photo);
        QVERIFY(!fresh.page->goodsId());
    }

    // Leaving: Esc asks on a new page even untouched; the barrier asks only once something is typed.
    void leaving() {
        Screen screen;
        gtp::EditPage p({});
        QTest::keyClick(lineOf(p.page, "code"), Qt::Key_Escape);
        QVERIFY(asks("确认放弃输入的内容吗？"));
        answerQuestion(false);
        // The task is not ready, so the answer "no" has left the page open.
        QVERIFY(!p.task->isReady());
        QVERIFY(QCoro::waitFor(p.page->onWillPopScope())); // untouched: leaves without asking
        typeInto(p.page, "name", "半成品");
        // The task is held while the question is open; answering "no" makes it finish with false,
        // which means the page must not be left.
        auto leaving = p.page->onWillPopScope();
        QVERIFY(asks("确认放弃输入的内容吗？"));
        answerQuestion(false);
        QCOMPARE(finished(leaving), std::optional<bool>(false));
        QTest::keyClick(lineOf(p.page, "name"), Qt::Key_Escape);
        answerQuestion(true);
        const auto closed = p.finish();
        QVERIFY(closed && !*closed);
    }
};

// Pictures of the screens in both looks, under /tmp/shots/goodsedit, for people to look at.
class TestGoodsEditShots : public QObject {
    Q_OBJECT

    static void shot(QWidget *w, const QString &name) {
        // Gives the window time to settle before it is grabbed, since the picture is taken only
        // once and not retried.
        QTest::qWait(150);
        const QString dir = QStringLiteral("/tmp/shots/goodsedit");
        QDir().mkpath(dir);
        const QImage img = w->grab().toImage();
        QVERIFY(!img.isNull());
        QVERIFY(img.save(dir + '/' + name + ".png"));
    }
    static void closeAll() {
        // Relies on close() taking the route off the top, as the loop ends only when no route is
        // left. The wait afterwards lets the closed pages finish before the next one opens.
        while (ModalRoute *top = ModalRoute::top())
            top->close();
        QTest::qWait(50);
    }

private Q_SLOTS:
    void shots_data() {
        // Supplies the "dark" column that shots() fetches, one row for each look.
        gallery::addLooks();
    }
    void shots() {
        QFETCH(bool, dark);
        const QString look = dark ? "dark" : "light";
        Screen screen;
        Screen::useLook(dark);
        // The pictures are taken of the host window and not of the page, so sheets and whatever
        // lies behind them appear together.
        QWidget *win = screen.host.win.get();
        {
            gtp::EditPage p({});
            shot(win, "edit_new_" + look);
            closeAll();
        }
        int goodsId = 0;
        // Picks the first goods that has both colours and sizes, so those rows are filled in the
        // picture.
        for (const auto &g : screen.store().all())
            if (!g["color"].empty() && !g["size"].empty() && !goodsId)
                goodsId = g["id"].get<int>();
        {
            gtp::EditPage p({.goodsId = goodsId});
            shot(win, "edit_loaded_" + look);
            QScrollBar *bar = p.page->scrollController()->verticalScrollBar();
            // Half of the scroll range and then its end, so that a form longer than the window is
            // covered in three pictures.
            bar->setValue(bar->maximum() / 2);
            shot(win, "edit_loaded_middle_" + look);
            bar->setValue(bar->maximum());
            shot(win, "edit_loaded_end_" + look);
            closeAll();
        }
        {
            // Starts with one own colour, given by id, and one standard colour, given by stdId, so
            // the picture shows both kinds as selected.
            auto task = SelectSkuSheetPage::open({2, SkuType::nameOf(2)}, {{.id = 11, .name = "黑色"}, {.stdId = 25, .name = "雾霾蓝"}});
            auto *page = waitPage<SelectSkuSheetPage>();
            QTRY_VERIFY(page->loaded());
            shot(win, "colour_picker_" + look);
            closeAll();
        }
        {
            AttrData cotton;
            cotton.id = 311;
            AttrTypeData fabric;
            // The attribute type is taken from the firm's list by its id 32, the one behind the
            // "attr32" row of the edit page. The sheet and the editor below both use it.
            for (const auto &t : Firm::attrTypeList)
                if (t.id == 32)
                    fabric = t;
            auto task = SelectAttrSheetPage::open(fabric, {cotton});
            auto *page = waitPage<SelectAttrSheetPage>();
            QTRY_VERIFY(page->loaded());
            shot(win, "value_sheet_" + look);
            closeAll();
            auto editing = AttrInfoPage::open(InfoAction::EDIT, fabric);
            auto *editor = waitPage<AttrInfoPage>();
            QTRY_VERIFY(!editor->values().isEmpty());
            shot(win, "attr_editor_" + look);
            closeAll();
        }
        {
            const auto groups = QCoro::waitFor(SkuModel::loadGroupList(1, 1, 2, 1));
            auto task = SkuInfoPage::open(groups.value(0), InfoAction::EDIT, 2, SkuType::nameOf(2), 640);
            auto *page = waitPage<SkuInfoPage>();
            QVERIFY(page);
            shot(win, "group_editor_" + look);
            closeAll();
        }
        // The look is set through a static call and outlasts this Screen, so it is put back to
        // light for the tests that follow.
        Screen::useLook(false);
    }
};

// Hands both classes to the test registry. They are declared in a .cpp file with Q_OBJECT, so the
// generated moc file has to be included after them.
KELVO_TEST_CLASS(TestGoodsEditPage);
KELVO_TEST_CLASS(TestGoodsEditShots);
#include "tst_goods_edit_page.moc"
