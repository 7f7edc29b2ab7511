/*
 * Tests the price tracking form over a sandbox server: its goods list, the detail grid behind it,
 * the sort menu, the two pickers and the way to the editor. The tests act through clicks, wait for
 * the grid's controller to fall idle, then compare the last logged request and the cells with the
 * sandbox's own store. Helpers prepare data that the store lacks, such as a record with three
 * specs, by saving it through the same endpoint the grid reads from. Request counts are taken
 * before an action whenever the point is that a reload does or does not follow.
 */
#include "price_track_fixture.h"
#include "clock/clock.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/pub_function.h"
#include "widgets/tabBar/text_tab_bar.h"

using namespace pricetrack;

namespace {


// Opens the menu and presses the entry whose object name carries the index, so index 1 is
// "menuEntry1". The callers then wait for the grid themselves.
void chooseEntry(MenuButton *menu, int index) {
    drive::press(menu->button());
    QWidget *entry = nullptr;
    // The menu may not be up at the first poll, so top() is tested before it is searched. The
    // entry found is kept for the press below.
    QVERIFY(waitUntil([&] {
        return ModalRoute::top() &&
               (entry = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("menuEntry%1").arg(index)));
    }));
    drive::press(entry);
    // Lets events run for a moment before the caller starts waiting for the grid to be idle.
    QTest::qWait(30);
}

// A goods with at least three specs and a partner it was never tracked for, with tracked prices saved for each spec.
struct ThreeSpecs {
    // Stays 0 when no goods qualifies, which the tests check before they use the specs.
    int goodsId = 0;
    QList<int> specs;
};
// Takes the first goods in store order with three or more specs and keeps the first three spec
// ids, even if it has more. It saves no prices; the tests do that with saveEdit.
ThreeSpecs threeSpecGoods(TestSandbox &sb) {
    for (const Json &g : world(sb).goods().all()) {
        const Json specs = g.value("specs", Json::array());
        if (specs.size() < 3)
            continue;
        ThreeSpecs t;
        t.goodsId = g.value("id", 0);
        for (const Json &s : specs)
            if (t.specs.size() < 3)
                t.specs << s.value("id", 0);
        return t;
    }
    return {};
}

// Stores one record with a row for each given spec, all at the same price. The discount is 1.0, so
// the final price equals the price. It blocks until the reply and tells whether the save was
// accepted.
bool saveEdit(int goodsId, int tpId, int tpType, int level, const QList<int> &specs, double price) {
    Json rows = Json::array();
    for (int spec : specs)
        rows.push_back({{"spec_id", spec}, {"price", price}, {"discount", 1.0}, {"final_price", price}});
    QueryParams q;
    q.set("tp_id", tpId);
    q.set("tp_type", tpType);
    q.set("goods_id", goodsId);
    q.set("level_id", level);
    // The record's key goes into the query and the rows into the body, the same split the change
    // dialog uses when it saves.
    FetchArgs args{.method = Method::POST,
                   .url = kDetail,
                   .postParam = Json{{"track_data", rows}},
                   .getParam = std::move(q)};
    return QCoro::waitFor(DioUtils::instance().fetch<>(std::move(args))).ok();
}

// Gives the first row of the partner, or -1. A record expands into neighbouring rows, so the
// result is also the start of that partner's block. A row without the cell is passed over.
int rowOfTp(FormGridController *c, int tpId) {
    const auto rows = c->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (const MosraCell *cell = rows[i]->cell("tp_id"); cell && cell->value().toInt() == tpId)
            return i;
    return -1;
}

} // namespace

// The price tracking form driven over the sandbox: what it asks, what its two
// grids show, its pickers and the editor it opens.
class TestPriceTrackForm : public QObject {
    Q_OBJECT

    std::unique_ptr<PriceTrackHost> h_;
    // Valid between init and cleanup, because h_ holds no host outside a test.
    PriceTrackHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

private Q_SLOTS:
    void init() {
        // Both stored layouts go before the host is made, so the grids do not start from columns
        // saved by an earlier run.
        SpUtil::remove(QString::fromLatin1(PriceTrackForm::kLayoutKey));
        SpUtil::remove(QString::fromLatin1(PriceTrackForm::kDetailLayoutKey));
        h_ = std::make_unique<PriceTrackHost>();
    }
    void cleanup() { h_.reset(); }

    // From the menu: the goods list by update time shows, the detail behind it
    // loaded its page 1 alone; the sorts ask as the menu says.
    void menuOpeningAndSorts() {
        PriceTrackForm *form = h().open();
        QVERIFY(form);
        QVERIFY(form->showsGoodsList());
        QVERIFY(form->grid()->isVisible());
        QVERIFY(!form->detailGrid()->isVisible());
        QCOMPARE(form->sortMenu()->labelText(), QString("更新时间排序"));
        auto lists = requestsOf(sb(), "GET", kList);
        QCOMPARE(lists.size(), 1);
        QCOMPARE(itemsOf(lists.first()), (QStringList{"page=1", "page_size=40", "desc=update_time"}));
        const auto details = requestsOf(sb(), "GET", kDetail);
        // The hidden detail grid has sent its own request already, without filters, so it is ready
        // when the form switches to it.
        QCOMPARE(details.size(), 1);
        QCOMPARE(itemsOf(details.first()), (QStringList{"page=1", "page_size=40"}));

        // the figures are the store's
        const auto latest = world(sb()).priceTrack().latest(SandboxPriceTrack::ListSort::updateTime, true);
        FormGridController *c = form->gridController();
        // A full page: the request asked for 40 goods.
        QCOMPARE(c->rows().size(), 40);
        for (int i = 0; i < 3; ++i) {
            const Json *goods = world(sb()).goods().find(latest[size_t(i)]->goodsId);
            QCOMPARE(cellText(c, i, "goods_code"), QString::fromStdString(goods->value("code", std::string())));
            // A price that is missing or zero is shown as an empty cell, so the expected text is
            // empty for both and not "0".
            QCOMPARE(cellText(c, i, "pur_price"),
                     latest[size_t(i)]->purPrice.value_or(0) == 0 ? QString() : roundToPrice(latest[size_t(i)]->purPrice));
            QCOMPARE(cellText(c, i, "sale_price"),
                     latest[size_t(i)]->salePrice.value_or(0) == 0 ? QString() : roundToPrice(latest[size_t(i)]->salePrice));
        }

        // The first choice of an entry sorts descending and choosing it again turns to ascending.
        // Another entry starts at descending again. Waiting in between makes each choice send its
        // own request.
        chooseEntry(form->sortMenu(), 1);
        QVERIFY(PriceTrackHost::waitIdle(c));
        chooseEntry(form->sortMenu(), 1);
        QVERIFY(PriceTrackHost::waitIdle(c));
        chooseEntry(form->sortMenu(), 2);
        QVERIFY(PriceTrackHost::waitIdle(c));
        lists = requestsOf(sb(), "GET", kList);
        QStringList sorts;
        // The opening request is skipped. The sort is the last parameter of the query, so last()
        // picks it out.
        for (const auto &r : lists.mid(1))
            sorts << itemsOf(r).last();
        QCOMPARE(sorts, (QStringList{"desc=pur_price", "asc=pur_price", "desc=sale_price"}));
        QCOMPARE(form->sortMenu()->labelText(), QString("售价排序"));
        QCOMPARE(requestsOf(sb(), "GET", kDetail).size(), 1); // the detail stays as it was
        const auto bySale = world(sb()).priceTrack().latest(SandboxPriceTrack::ListSort::salePrice, true);
        // The last choice sorted by sale price descending, so the top row must hold the store's
        // highest sale price.
        QCOMPARE(cellText(c, 0, "sale_price"), roundToPrice(bySale.front()->salePrice));
    }

    // A partner then a goods narrow the detail (goods id last); clearing reloads.
    void pickersNarrowTheDetail() {
        PriceTrackForm *form = h().open();
        QVERIFY(form);
        // Part of the name is enough for the search to find the partner.
        h().pickSearched(form->partnerItem()->valueArea(), QStringLiteral("四季青"));
        QVERIFY(PriceTrackHost::waitIdle(form->detailController()));
        QVERIFY(!form->showsGoodsList());
        QVERIFY(form->detailGrid()->isVisible());
        QVERIFY(drive::shows(form->partnerItem(), QStringLiteral("杭州四季青服饰批发部")));
        // The log holds the earlier requests too, so last() is the one this choice caused. A
        // partner is sent as two parameters, its id and its type.
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()),
                 (QStringList{"page=1", "page_size=40", "tp_id=2", "tp_type=1"}));
        h().pickSearched(form->goodsItem()->valueArea(),
                         QString::fromStdString(world(sb()).goods().find(kShirt)->value("name", std::string())));
        QVERIFY(PriceTrackHost::waitIdle(form->detailController()));
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()),
                 (QStringList{"page=1", "page_size=40", "tp_id=2", "tp_type=1", "goods_id=2051"}));
        // one row per tracked spec of the one record
        const auto records = world(sb()).priceTrack().records(kShirt, kWholesaler);
        // Checked before front() is used, which needs a record to exist.
        QCOMPARE(records.size(), size_t(1));
        FormGridController *d = form->detailController();
        QCOMPARE(d->rows().size(), int(records.front()->specs.size()));
        QCOMPARE(cellText(d, 0, "tp_name"), QString("杭州四季青服饰批发部"));
        QCOMPARE(cellText(d, 0, "level_name"), QString("批发价"));
        QCOMPARE(cellText(d, 0, "edit_track_price"), QString("修改跟踪价"));

        // The trailing view clears the picker. The goods chosen before stays, so the next request
        // still carries goods_id.
        drive::press(form->partnerItem()->trailingView());
        QVERIFY(PriceTrackHost::waitIdle(d));
        QVERIFY(!form->partner());
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()),
                 (QStringList{"page=1", "page_size=40", "goods_id=2051"}));
        drive::press(form->goodsItem()->trailingView());
        QVERIFY(PriceTrackHost::waitIdle(d));
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()), (QStringList{"page=1", "page_size=40"}));
        // With neither a partner nor a goods left, the form goes back to the goods list.
        QVERIFY(form->showsGoodsList());
        QVERIFY(form->grid()->isVisible());
    }

    // Opened from a goods list row: that goods for every partner; a cleared
    // goods comes back. A double click on the goods list opens a goods' detail.
    void openedWithAGoods() {
        PriceTrackForm *form = h().open(Json{{"goodsId", kShirt}});
        QVERIFY(form);
        QVERIFY(!form->showsGoodsList());
        QVERIFY(form->detailGrid()->isVisible());
        // The form opens with just an id, and the goods' details arrive later.
        QVERIFY(waitUntil([form] { return form->goods().has_value(); }));
        QVERIFY(drive::shows(form->goodsItem(), QStringLiteral("T恤")) ||
                drive::shows(form->goodsItem(), form->goods()->name.value_or("?")));
        FormGridController *d = form->detailController();
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()),
                 (QStringList{"page=1", "page_size=40", "goods_id=2051"}));
        QVERIFY(d->rows().size() > 1);
        // More than one row could still be two specs of a single partner. Collecting the names
        // proves that several partners are listed.
        QSet<QString> partners;
        for (int i = 0; i < d->rows().size(); ++i) {
            QCOMPARE(cellText(d, i, "goods_code"), QString("T2401"));
            partners.insert(cellText(d, i, "tp_name"));
        }
        QVERIFY(partners.size() > 1);
        // Here clearing restores the goods the form was opened with and asks for it again, unlike
        // a goods picked by hand, which is dropped.
        drive::press(form->goodsItem()->trailingView());
        QVERIFY(PriceTrackHost::waitIdle(d));
        QVERIFY(form->goods().has_value());
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()),
                 (QStringList{"page=1", "page_size=40", "goods_id=2051"}));
        QVERIFY(drive::shows(form->goodsItem(), form->goods()->name.value_or("?")));

        PriceTrackForm *menu = h().open();
        QVERIFY(menu);
        // Read before the double click, because the form then switches grids. The detail must show
        // this same code.
        const QString code = cellText(menu->gridController(), 0, "goods_code");
        PriceTrackHost::doubleClick(menu->grid(), 0, "goods_name");
        QVERIFY(waitUntil([menu] { return menu->goods().has_value(); }));
        QVERIFY(PriceTrackHost::waitIdle(menu->detailController()));
        QVERIFY(menu->detailGrid()->isVisible());
        QCOMPARE(cellText(menu->detailController(), 0, "goods_code"), code);
    }

    // A record of three specs is three rows; "修改" on any opens the editor
    // with all three; a row of yesterday reads "昨天".
    void threeSpecsAndTheirEditor() {
        const ThreeSpecs t = threeSpecGoods(sb());
        QVERIFY(t.goodsId);
        // Partner 3 gets the three specs at 77, at level 4, which the editor's card names "最近VIP价"
        // further down.
        QVERIFY(saveEdit(t.goodsId, 3, 1, 4, t.specs, 77.0));
        PriceTrackForm *form = h().open(Json{{"goodsId", t.goodsId}});
        QVERIFY(form);
        FormGridController *d = form->detailController();
        QVERIFY(waitUntil([d] { return !d->rows().isEmpty(); }));
        int first = rowOfTp(d, 3);
        QVERIFY(first >= 0);
        // The record's rows are neighbours, so they are read as first, first + 1 and first + 2.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(d->rows()[first + i]->cell("tp_id")->value().toInt(), 3);
            QCOMPARE(cellText(d, first + i, "final_price"), roundToPrice(77.0));
            // The record was saved a moment ago. Minutes are accepted as well as seconds, so a
            // slow run still passes.
            QVERIFY(cellText(d, first + i, "update_time").endsWith("秒前") ||
                    cellText(d, first + i, "update_time").endsWith("分钟前"));
        }
        const int before = h().requestsTo("GET", kDetail);
        // The third row of the record is clicked, yet the editor must hold all three specs in
        // their saved order, not just the clicked one.
        PriceTrackHost::clickCell(form->detailGrid(), first + 2, "edit_track_price");
        PriceTrackEditPage *page = PriceTrackHost::editor();
        QVERIFY(page);
        QCOMPARE(page->trackData().detail.size(), 3);
        QCOMPARE(page->trackData().detail[1].specId, std::optional<int>(t.specs[1]));
        QCOMPARE(page->card()->findChildren<QWidget *>("specRow").size(), 3);
        QVERIFY(drive::shows(page->card(), QStringLiteral("最近VIP价")));
        // closed without a save: no reload
        ModalRoute::top()->close();
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));
        // An unchanged count would pass at once, so a reload is given time to show up first.
        QTest::qWait(50);
        QTRY_COMPARE(h().requestsTo("GET", kDetail), before);

        // This sale goes straight into the books, past the form, so the grid shows it after the
        // next reload. Its date of yesterday is what the last check reads.
        QVERIFY(postLine(world(sb()), 4, 4, t.goodsId, t.specs[0], 55.0, 1.0, Clock::today().addDays(-1)));
        drive::press(form->partnerItem()->trailingView()); // the partner the edit chose goes: every partner again
        QVERIFY(PriceTrackHost::waitIdle(d));
        const int yesterday = rowOfTp(d, 4);
        QVERIFY(yesterday >= 0);
        QCOMPARE(cellText(d, yesterday, "update_time"), QString("昨天"));
    }

    // The detail grid's last page is judged by records, not by the rows they
    // expand into: 15 records of three specs are one last page of 45 rows;
    // 40 records leave the next page to ask for.
    void detailPagesByRecords() {
        const ThreeSpecs t = threeSpecGoods(sb());
        QVERIFY(t.goodsId);
        int saved = 0;
        // The counter also limits the loop and varies the price, from 10 for the first partner to
        // 24 for the fifteenth. It grows after an accepted save, so a refused one does not count.
        for (const Json &p : world(sb()).partners().all())
            if (p.value("type", 0) == 1 && saved < 15 && saveEdit(t.goodsId, p.value("id", 0), 1, 2, t.specs, 10.0 + saved))
                ++saved;
        // Fails here if the store has too few partners of type 1, before the paging checks rely on
        // them.
        QCOMPARE(saved, 15);
        PriceTrackForm *form = h().open(Json{{"goodsId", t.goodsId}});
        QVERIFY(form);
        FormGridController *d = form->detailController();
        // 15 records of three specs make 45 rows. The goods may have other tracked records, so
        // more rows are allowed.
        QVERIFY(waitUntil([d] { return d->rows().size() >= 45; }));
        QVERIFY(PriceTrackHost::waitIdle(d));
        // 45 rows exceed the page size of 40 and would look like a full page if rows were counted.
        // The 15 records do not fill it, so this is the last page.
        QVERIFY(d->isLastPage());

        PriceTrackForm *all = h().open();
        QVERIFY(all);
        QVERIFY(!all->detailController()->isLastPage());
        // Passing false goes on to the following page instead of starting over, as the "page=2" in
        // the log shows. waitFor runs the task to its end before the log is read.
        auto next = all->detailController()->buildGridData(false);
        QCoro::waitFor(std::move(next));
        QCOMPARE(itemsOf(requestsOf(sb(), "GET", kDetail).last()), (QStringList{"page=2", "page_size=40"}));
    }

    // Both grids, light and dark.
    void gallery_data() { gallery::addLooks(); }
    void gallery() {
        QFETCH(bool, dark);
        // Set before the form is opened, so both grids are built in the chosen look.
        gallery::useLook(dark);
        // the main window's ground, which the app paints under its tabs
        QPalette ground = h().win->palette();
        ground.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
        h().win->setPalette(ground);
        // The window has to fill its own background, otherwise the palette colour set above is
        // missing from the picture.
        h().win->setAutoFillBackground(true);
        PriceTrackForm *form = h().open();
        QVERIFY(form);
        QTest::qWait(100);
        const QString look = dark ? "dark" : "light";
        QImage list = h().win->grab().toImage();
        QVERIFY(gallery::notBlank(list));
        list.save(gallery::dir("price_track") + "/form_list_" + look + ".png");
        // The double click switches the form to the detail grid. The second picture waits until
        // the goods is known and its rows are loaded.
        PriceTrackHost::doubleClick(form->grid(), 0, "goods_name");
        QVERIFY(waitUntil([form] { return form->goods().has_value(); }));
        QVERIFY(PriceTrackHost::waitIdle(form->detailController()));
        QTest::qWait(100);
        h().win->grab().toImage().save(gallery::dir("price_track") + "/form_detail_" + look + ".png");
        // Later tests share the global look, so light is restored.
        gallery::useLook(false);
    }
};

// The moc file is included after the class because Q_OBJECT is used in a .cpp file.
KELVO_TEST_CLASS(TestPriceTrackForm);
#include "tst_price_track_form.moc"
