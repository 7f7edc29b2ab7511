/*
 * Checks the price tracking page of the phone app, which takes one of three forms according to the
 * goods and partner it is opened with: an editor for both, record cards for a goods alone, or a
 * goods list. Records are first fetched through the model, so that the ids used come from the
 * sandbox's own data. The page is then opened through the router and compared with the logged
 * requests and its own state. Where a test looks at a particular request, it notes the log's
 * length first and reads the entry at that index afterwards.
 */
#include "phone/phone_fixture.h"
#include "phone/signed_in_phone.h"

#include "model/price_track_model.h"
#include "pages/report/price/price_track_edit_page.h"
#include "pages/report/price/price_track_page.h"
#include "sandbox_partners.h"
#include "sandbox_world.h"
#include "support/test_registry.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/editor/super_selector.h"
#include "widgets/editor/text_editor.h"
#include "widgets/list/lazy_list.h"
#include "widgets/list/list_accessories.h"
#include "widgets/list/tap_box.h"
#include "widgets/text/super_rich_text.h"

#include <QScrollBar>
#include <QSet>

using namespace phonetest;
using Json = nlohmann::ordered_json;

namespace {

// Picks the requests with exactly this path, oldest first. The result is a copy, so it has to be
// fetched again after an action to see new requests.
QList<SandboxRequest> ptRequests(TestSandbox &sb, const char *path) {
    QList<SandboxRequest> out;
    for (const auto &r : sb.server().requests())
        if (r.path == QLatin1String(path))
            out << r;
    return out;
}

// Gives an empty text for a null line or a line without a label, so a comparison fails with a
// readable value instead of crashing.
QString ptSortEntryText(QWidget *line) {
    auto *t = line ? line->findChild<SuperRichText *>() : nullptr;
    return t ? t->text() : QString();
}

// Looks an entry up by its place in the sheet. Null while no route is open or there are too few
// lines, which lets callers poll it.
QWidget *ptSortEntry(int index) {
    if (!ModalRoute::top())
        return nullptr;
    const auto lines = ModalRoute::top()->findChildren<QWidget *>(QStringLiteral("sortLine"));
    return index < lines.size() ? lines[index] : nullptr;
}

} // namespace

// The price page in the phone run over the sandbox's tracked prices.
class TestPhonePriceTrack : public QObject, phonetest::SignedInPhone {
    Q_OBJECT

    QList<SandboxRequest> asked(const char *path) const { return ptRequests(*sb, path); }

    // Every tracked record of a goods, over HTTP.
    QList<PriceTrackDetailData> recordsOf(int goodsId) {
        QList<PriceTrackDetailData> out;
        // A page with fewer than 20 records is the last one. With exactly 40 records, page 3 comes
        // back empty and ends the loop. The bound on the page number stops it after 49 pages, or
        // 980 records.
        for (int page = 1; page < 50; ++page) {
            const QList<PriceTrackDetailData> got =
                QCoro::waitFor(PriceTrackModel::loadDetailData(goodsId, page, 20, std::nullopt));
            out << got;
            if (got.size() < 20)
                break;
        }
        return out;
    }
    // A goods with records of at least two partners.
    PriceTrackDetailData someRecord() {
        // Takes the first record of an unfiltered page 1. With no records value(0) gives a default
        // one, so its ids have to be checked before they are used.
        const QList<PriceTrackDetailData> all = QCoro::waitFor(PriceTrackModel::loadDetailData(std::nullopt, 1, 20, std::nullopt));
        return all.value(0);
    }

    // Opens the page through the router and waits for its first load to end, so callers can look
    // at the mode and the requests at once. An id left out is passed on as nullopt. Null means
    // that the page didn't appear.
    PriceTrackPage *open(std::optional<int> goodsId, std::optional<int> tpId) {
        auto opening = Routes::inst().to(new PriceTrackPage(goodsId, tpId));
        Q_UNUSED(opening);
        auto *page = waitForPage<PriceTrackPage>(*app);
        if (page)
            QTest::qWaitFor([page] { return !page->isLoading(); }, kelvo::test::kPatienceMs);
        return page;
    }

private Q_SLOTS:
    void init() { QVERIFY(start()); }
    void cleanup() { stop(); }

    // Goods and partner with a record: the detail query and the editor on the first record.
    void editorWithARecord() {
        const PriceTrackDetailData record = someRecord();
        QVERIFY(record.goodsId && record.tpId);
        // Counted after the record was fetched, so requests made for that fetch don't get mixed up
        // with the page's own. The entry at index "before" is then the first one the page sent.
        const qsizetype before = asked("report/price_track/detail").size();
        PriceTrackPage *page = open(*record.goodsId, *record.tpId);
        QVERIFY(page);
        QCOMPARE(page->mode(), PriceTrackPage::Mode::editor);
        QVERIFY(asked("report/price_track/detail").size() > before);
        const SandboxRequest r = asked("report/price_track/detail").value(before);
        QCOMPARE(r.queryValue("page"), QStringLiteral("1"));
        QCOMPARE(r.queryValue("page_size"), QStringLiteral("20"));
        QCOMPARE(r.queryValue("tp_id"), QString::number(*record.tpId));
        QCOMPARE(r.queryValue("goods_id"), QString::number(*record.goodsId));
        QVERIFY(!r.queryValue("tp_type").isEmpty());
        QTRY_VERIFY(page->editor() && page->editor()->isVisible());
        QCOMPARE(page->editor()->trackData().goodsId, record.goodsId);
        QCOMPARE(page->editor()->trackData().tpId, record.tpId);
    }

    // A save in the editor: the card shows the new price, and the partner's
    // next bill line is offered it by base/price/track.
    void editorSaveOffersTheNewPrices() {
        const PriceTrackDetailData record = someRecord();
        QVERIFY(record.goodsId && record.tpId);
        PriceTrackPage *page = open(*record.goodsId, *record.tpId);
        QVERIFY(page);
        QTRY_VERIFY(page->editor() && page->editor()->isVisible());
        PriceTrackEditPage *editor = page->editor();
        drive::press(editor->changeButton());
        PriceTrackChangeDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = ModalRoute::top() ? ModalRoute::top()->findChild<PriceTrackChangeDialog *>() : nullptr));
        // Selects the old text and deletes it before typing. Without this the new digits would
        // join the old ones, and a field showing 9 might end up as 912.5.
        const auto retype = [](TextEditor *f, const QString &text) {
            f->field()->setFocus();
            f->field()->selectAll();
            QTest::keyClick(f->field(), Qt::Key_Backspace);
            drive::typeText(f->field(), text);
        };
        retype(dialog->priceField(0), QStringLiteral("12.5"));
        retype(dialog->discountField(0), QStringLiteral("0.8"));
        drive::press(dialog->saveButton());
        // The save has to be confirmed before the card is read, and the card may be redrawn a
        // moment later, so the first look at it is also a wait.
        QTRY_VERIFY(editor->hasSaved());
        QTRY_VERIFY(drive::shows(editor->card(), QStringLiteral("12.5")));
        QVERIFY(drive::shows(editor->card(), QStringLiteral("0.8")));

        const Json *partner = SandboxWorld::of(sb->server()).partners().partner(*record.tpId);
        QVERIFY(partner);
        QueryParams q;
        // The bill type follows the partner: type 1 asks with bill type 4, any other type with 1.
        // Asking for the wrong side would not test the offer this partner gets.
        q.set("bill_type_id", partner->value("type", 0) == 1 ? 4 : 1);
        q.set("goods_id", *record.goodsId);
        q.set("tp_id", *record.tpId);
        q.set("tp_level_id", partner->value("level_id", 0));
        FetchArgs args{.url = QStringLiteral("base/price/track"), .getParam = std::move(q)};
        const Fetched<Json> got = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
        // Null when the reply holds no data to read, which is checked before the rows are walked.
        const Json *rows = replyData(got);
        QVERIFY(rows);
        QVERIFY(!editor->trackData().detail.isEmpty());
        // Several specifications may come back for one goods. The fields at index 0 were edited,
        // so the row compared is the one with the first detail's specification.
        const int spec = editor->trackData().detail.first().specId.value_or(0);
        bool offered = false;
        // Exact comparison of doubles works because 12.5 and 0.8 are read from the same decimal
        // digits on both sides. No row for the specification leaves offered false, and the failure
        // then prints all rows.
        for (const Json &r : *rows)
            if (r.value("specId", 0) == spec)
                offered = r.value("price", 0.0) == 12.5 && r.value("discount", 0.0) == 0.8;
        QVERIFY2(offered, rows->dump().c_str());
    }

    // A partner without a record of the goods: "没有交易记录".
    void editorWithoutARecord() {
        const PriceTrackDetailData record = someRecord();
        QSet<int> traded;
        // All pages of records are read, not just the first, since a partner found on a later page
        // has traded the goods too and would open a filled editor.
        for (const PriceTrackDetailData &d : recordsOf(*record.goodsId))
            traded.insert(d.tpId.value_or(0));
        int other = 0;
        // Looks for a partner of type 1 that isn't among those who traded. Id 0 marks that none
        // was found and is caught after the loop.
        for (const Json &p : SandboxWorld::of(sb->server()).partners().all())
            if (!traded.contains(p.value("id", 0)) && p.value("type", 0) == 1) {
                other = p.value("id", 0);
                break;
            }
        QVERIFY(other);
        PriceTrackPage *page = open(*record.goodsId, other);
        QVERIFY(page);
        QCOMPARE(page->mode(), PriceTrackPage::Mode::editor);
        auto *empty = page->findChild<SuperRichText *>(QStringLiteral("emptyText"));
        QTRY_COMPARE(empty->text(), QStringLiteral("没有交易记录"));
        QVERIFY(empty->isVisible());
        QVERIFY(!page->editor());
    }

    // Goods alone: a card per partner titled with its name; a tap opens that partner's editor.
    void goodsAlone() {
        const PriceTrackDetailData record = someRecord();
        const qsizetype before = asked("report/price_track/detail").size();
        PriceTrackPage *page = open(*record.goodsId, std::nullopt);
        QVERIFY(page);
        QCOMPARE(page->mode(), PriceTrackPage::Mode::records);
        // An empty tp_id shows that the query isn't narrowed to one partner, which is what lets a
        // card appear for each of them.
        QVERIFY(asked("report/price_track/detail").value(before).queryValue("tp_id").isEmpty());
        QCOMPARE(asked("report/price_track/detail").value(before).queryValue("goods_id"), QString::number(*record.goodsId));
        QTRY_VERIFY(!page->cards().isEmpty());
        const PriceTrackDetailData first = page->records().first();
        QCOMPARE(page->cards().first()->findChild<SuperRichText *>(QStringLiteral("recordTitle"))->text(),
                 first.tpName.value_or(QString()));
        drive::press(page->cards().first());
        // The same page switches its mode instead of opening another, so the mode and the end of
        // loading are awaited together before the partner and the last query are read.
        QTRY_VERIFY(page->mode() == PriceTrackPage::Mode::editor && !page->isLoading());
        QCOMPARE(page->tp()->id, first.tpId);
        QCOMPARE(asked("report/price_track/detail").last().queryValue("tp_id"), QString::number(*first.tpId));
        QTRY_VERIFY(page->editor() && page->editor()->isVisible());
    }

    // Neither: the goods list by update time; the same option again asks ascending.
    void goodsList() {
        // With goods id 999999 and no partner the page is expected to show the goods list, as the
        // mode check below confirms.
        PriceTrackPage *page = open(999999, std::nullopt);
        QVERIFY(page);
        QCOMPARE(page->mode(), PriceTrackPage::Mode::goodsList);
        QStringList sent;
        const auto lists = asked("report/price_track/list"); // kept: the loop reads into it
        QVERIFY(!lists.isEmpty());
        for (const auto &[k, v] : lists.first().query)
            if (k != "sign" && k != "timestamp")
                sent << k + u'=' + v;
        QCOMPARE(sent.join(u'&'), QStringLiteral("page=1&page_size=20&desc=update_time"));
        QVERIFY(page->sortButton());
        drive::press(page->sortButton());
        QWidget *entry = nullptr;
        QTRY_VERIFY((entry = ptSortEntry(0)));
        QCOMPARE(ptSortEntryText(entry), QStringLiteral("更新时间"));
        // Update time is already the current order, descending, so choosing it again turns the
        // next query to ascending.
        const qsizetype before = asked("report/price_track/list").size();
        drive::press(entry);
        QTRY_VERIFY(asked("report/price_track/list").size() > before && !page->isLoading());
        QCOMPARE(asked("report/price_track/list").last().queryValue("asc"), QStringLiteral("update_time"));
    }

    // A goods card tapped while goods page 2 is held: that goods' records from page 1, the held page dropped.
    void cardDuringAHeldPage() {
        PriceTrackPage *page = open(999999, std::nullopt);
        QVERIFY(page);
        // A full first page of 20 is needed, so that scrolling down has a second page to ask for.
        QTRY_VERIFY(page->goodsRows().size() == 20);
        // The delay is set before scrolling, because it applies to the next list request, and that
        // is the one for page 2.
        sb->server().delayNext(QStringLiteral("GET"), QStringLiteral("report/price_track/list"), 1500);
        QScrollBar *bar = page->listView()->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(page->goodsPaging().loading);
        // Back to the top, so that the first card on screen belongs to the first goods row whose
        // id is read below.
        page->listView()->verticalScrollBar()->setValue(0);
        QTRY_VERIFY(!page->cards().isEmpty());
        const int goodsId = page->goodsRows().first().goodsId.value_or(0);
        drive::press(page->cards().first());
        // Waits for both loads, the held goods page and the records. Checking earlier would miss a
        // late reply that still changes the rows.
        QTRY_VERIFY(!page->goodsPaging().loading && !page->recordPaging().loading);
        QCOMPARE(page->mode(), PriceTrackPage::Mode::records);
        QCOMPARE(asked("report/price_track/detail").last().queryValue("page"), QStringLiteral("1"));
        QCOMPARE(asked("report/price_track/detail").last().queryValue("goods_id"), QString::number(goodsId));
        // Still 20 rows: had the held page been added after the switch, there would be more. The
        // records must all belong to the tapped goods.
        QCOMPARE(page->goodsRows().size(), 20);
        for (const PriceTrackDetailData &d : page->records())
            QCOMPARE(d.goodsId.value_or(0), goodsId);
    }

    // The module icon: the goods picker first; dismissing it opens nothing.
    void moduleAsksForTheGoods() {
        // Opened by name with an empty argument object, as there is no goods id to pass; the
        // picker then comes before the page.
        auto opening = Routes::inst().toNamed(QStringLiteral("PriceTrackPage"), RouteArgs(Json::object()));
        Q_UNUSED(opening);
        SuperSelector *picker = nullptr;
        QTRY_VERIFY((picker = app->page<SuperSelector>()));
        QCOMPARE(picker->windowTitle(), QStringLiteral("商品列表"));
        drive::press(picker->findChild<QWidget *>(QStringLiteral("selectorClose")));
        // Both must be absent: closing the picker without a choice may not leave a price page
        // behind it.
        QTRY_VERIFY(!app->page<SuperSelector>() && !app->page<PriceTrackPage>());
    }
};

KELVO_TEST_CLASS(TestPhonePriceTrack);
#include "tst_phone_price_track.moc"
