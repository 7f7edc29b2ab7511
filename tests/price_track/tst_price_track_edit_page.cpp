/*
 * Tests the tracked price editor by clicking through it over a sandbox server, then comparing what
 * the widgets show with the requests the sandbox logged and the bills in its books. A new host is
 * built before every test and three sales are posted to it, so the expected prices and history are
 * known. openEditor then walks from the form's detail grid to the editor page, and the tests go on
 * from there to the change dialog, a save or a history bill. Replies arrive asynchronously, so a
 * click is usually followed by a wait before the result is checked.
 */
#include "json/number_text.h"
#include "price_track_fixture.h"
#include "clock/clock.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/shell/widget_routes.h"

using namespace pricetrack;

namespace {

// The partner's posted (status 1) bills holding the goods, newest id first, read from the books.
QList<int> postedBillsOf(TestSandbox &sb, int goodsId, int tpId) {
    // A bill can hold the same goods on several lines, so a set keeps its id once. QSet has no
    // fixed order, hence the sort afterwards.
    QSet<int> ids;
    for (const SandboxBooks::Line &l : world(sb).books().lines())
        if (l.alive && l.goodsId == goodsId && l.tpId == tpId && l.status == 1)
            ids.insert(l.billId);
    QList<int> out = ids.values();
    // Descending order matches the "desc=id" the page asks for, so the list can be compared
    // directly and first() is the bill with the highest id.
    std::sort(out.begin(), out.end(), std::greater<>());
    return out;
}

QString offeredPrice(int specId) {
    QueryParams q;
    q.set("bill_type_id", 4);
    q.set("goods_id", kShirt);
    q.set("tp_id", kWholesaler);
    q.set("tp_level_id", 3);
    FetchArgs args{.url = QStringLiteral("base/price/track"), .getParam = std::move(q)};
    const Fetched<Json> got = QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(args)));
    if (const Json *rows = replyData(got))
        for (const Json &r : *rows)
            if (r.value("specId", 0) == specId)
                return kelvo::realQText(r.value("price", 0.0)) + u'@' + kelvo::realQText(r.value("discount", 0.0));
    return {};
}

} // namespace

// The tracked price editor on 杭州四季青服饰批发部's T-shirt, opened from the
// form's detail grid: its card, its history, the change dialog and the save.
class TestPriceTrackEditPage : public QObject {
    Q_OBJECT

    std::unique_ptr<PriceTrackHost> h_;
    // Valid between init and cleanup, since h_ is null outside a running test.
    PriceTrackHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }
    // Set by openEditor and nulled by cleanup, so no test sees the form of the one before.
    PriceTrackForm *form_ = nullptr;

    // The form opened on the T-shirt, the editor opened by a double click on the wholesaler's row.
    PriceTrackEditPage *openEditor() {
        // Every failed step returns null, which the calling test turns into a failure with
        // QVERIFY.
        form_ = h().open(Json{{"goodsId", kShirt}});
        if (!form_)
            return nullptr;
        FormGridController *d = form_->detailController();
        // The rows load after the form opens. If none come, the search below leaves row at -1 and
        // the caller gets null.
        waitUntil([d] { return !d->rows().isEmpty(); });
        int row = -1;
        const auto rows = d->rows();
        // The wholesaler has a row for each tracked spec. The search stops at the first of them,
        // which is enough because the editor shows both specs whichever row opened it.
        for (int i = 0; i < rows.size() && row < 0; ++i)
            if (rows[i]->cell("tp_id")->value().toInt() == kWholesaler)
                row = i;
        if (row < 0)
            return nullptr;
        PriceTrackHost::doubleClick(form_->detailGrid(), row, "tp_name");
        return PriceTrackHost::editor();
    }

private Q_SLOTS:
    void init() {
        // The stored grid layout is removed before the host exists, so a layout left by an earlier
        // run cannot affect the form.
        SpUtil::remove(QString::fromLatin1(PriceTrackForm::kDetailLayoutKey));
        h_ = std::make_unique<PriceTrackHost>();
        // two sales of both specs for the wholesaler, and one of another partner
        QVERIFY(postLine(world(sb()), 4, kWholesaler, kShirt, 2, 1100, 1.0, Clock::today().addDays(-3)));
        // This sale to partner 3 must stay out of the wholesaler's history, which makes the count
        // of two bills there meaningful.
        QVERIFY(postLine(world(sb()), 4, 3, kShirt, 1, 70, 1.0));
        // Both wholesaler sales are of spec 2. This one is posted last and has the later date, so
        // 1080 at 0.95 replaces 1100 as its tracked price and its bill heads the history.
        QVERIFY(postLine(world(sb()), 4, kWholesaler, kShirt, 2, 1080, 0.95, Clock::today().addDays(-1)));
    }
    void cleanup() {
        h_.reset();
        form_ = nullptr;
    }

    // The card names the level; the history is exactly the partner's posted bills.
    void cardAndHistory() {
        PriceTrackEditPage *page = openEditor();
        QVERIFY(page);
        QVERIFY(drive::shows(page->card(), QStringLiteral("规格")));
        QVERIFY(drive::shows(page->card(), QStringLiteral("最近批发价")));
        QVERIFY(drive::shows(page->card(), QStringLiteral("最近折扣")));
        QVERIFY(drive::shows(page->changeButton(), QStringLiteral("修改最近批发价")));
        QVERIFY(drive::shows(page, QStringLiteral("交易价格历史")));
        // spec 1 keeps the hand-written 62 at 0.95; spec 2 the latest sale: 1080 at 0.95
        QCOMPARE(page->card()->findChildren<QWidget *>("specRow").size(), 2);
        // The card writes a whole price with one decimal, "62.0", while the dialog's field holds a
        // plain "62".
        QVERIFY(drive::shows(page->card(), QStringLiteral("62.0")));
        QVERIFY(drive::shows(page->card(), QStringLiteral("1080.0")));
        QVERIFY(drive::shows(page->card(), QStringLiteral("0.95")));

        const auto sent = requestsOf(sb(), "GET", kBill);
        // Exactly one request shows that the history was loaded once. The parameters are compared
        // as an ordered list, so their order is checked too.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(itemsOf(sent.first()), (QStringList{"goods_id=2051", "tp_id=2", "desc=id", "status=1"}));
        const QList<int> expected = postedBillsOf(sb(), kShirt, kWholesaler);
        // Checked before first() is used below, and so that two empty lists cannot pass as equal.
        QCOMPARE(expected.size(), 2);
        QList<int> shown;
        for (const PriceTrackBillData &b : page->billList())
            shown << b.id.value_or(0);
        QCOMPARE(shown, expected);
        QCOMPARE(page->historyRows().size(), 2);
        QVERIFY(drive::shows(page->historyRows().first(), QStringLiteral("销售单")));
        QVERIFY(drive::shows(page->historyRows().first(), QStringLiteral("￥ 1080")));
        const Json newest = world(sb()).bills().find(expected.first());
        // Ten characters of the stored time are looked for, so the row may leave out the rest.
        QVERIFY(drive::shows(page->historyRows().first(),
                             QString::fromStdString(newest.value("account_time", std::string())).left(10)));
        QVERIFY(drive::shows(page->historyRows().first(), QString::fromStdString(newest.value("code", std::string()))));
    }

    // 12.5 at 0.8 is 10.0; "保存" sends every spec in order; the card, the
    // form and the next bill line take the new prices.
    void typedPricesAreSaved() {
        PriceTrackEditPage *page = openEditor();
        QVERIFY(page);
        drive::press(page->changeButton());
        PriceTrackChangeDialog *dialog = PriceTrackHost::changeDialog();
        QVERIFY(dialog);
        // The dialog starts from the tracked values, so the typing below is a real change.
        QCOMPARE(dialog->priceField(0)->text(), QString("62"));
        QCOMPARE(dialog->discountField(0)->text(), QString("0.95"));
        PriceTrackHost::retype(dialog->priceField(0), "12.5");
        PriceTrackHost::retype(dialog->discountField(0), "0.8");
        PriceTrackHost::retype(dialog->discountField(1), "-0.5x"); // no minus, no letters
        QCOMPARE(dialog->discountField(1)->text(), QString("0.5"));
        // Counted before the save because opening the form has already sent some of these
        // requests. The reload is proved later by a higher count.
        const int detailsBefore = h().requestsTo("GET", kDetail);
        drive::press(dialog->saveButton());
        QVERIFY(waitUntil([this] { return h().requestsTo("POST", kDetail) == 1; }));
        const SandboxRequest post = requestsOf(sb(), "POST", kDetail).first();
        QCOMPARE(itemsOf(post), (QStringList{"tp_id=2", "tp_type=1", "goods_id=2051", "level_id=3"}));
        // The body is compared as raw text, so key order and number format matter. Spec 2 is sent
        // with its price untouched: 1080 at 0.5 gives 540.0, and whole numbers keep their ".0".
        QCOMPARE(QString::fromUtf8(post.body),
                 QString(R"({"track_data":[{"spec_id":1,"price":12.5,"discount":0.8,"final_price":10.0},)"
                         R"({"spec_id":2,"price":1080.0,"discount":0.5,"final_price":540.0}]})"));
        QVERIFY(waitUntil([this] { return h().toasts.texts().contains("修改成功！"); }));
        // The card changes after the reply, so the new price is waited for first. Once it shows,
        // the discount and the missing old price can be checked at once.
        QVERIFY(waitUntil([page] { return drive::shows(page->card(), QStringLiteral("12.5")); }));
        QVERIFY(drive::shows(page->card(), QStringLiteral("0.8")));
        QVERIFY(!drive::shows(page->card(), QStringLiteral("62.0")));
        // Read back through the price query, which proves the server stored the edit and not just
        // that the page shows it.
        QCOMPARE(offeredPrice(1), QString("12.5@0.8"));
        // the form reloads once the dialog goes, however it closes: here by its background
        QTest::mouseClick(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(waitUntil([this, detailsBefore] { return h().requestsTo("GET", kDetail) > detailsBefore; }));
        QVERIFY(PriceTrackHost::waitIdle(form_->detailController()));
        bool found = false;
        // Rows may come in any order, so all are searched. Name and price must match on the same
        // row, otherwise another partner's 10 would count.
        for (int i = 0; i < form_->detailController()->rows().size(); ++i)
            found = found || (cellText(form_->detailController(), i, "tp_name") == "杭州四季青服饰批发部" &&
                              cellText(form_->detailController(), i, "final_price") == "10");
        QVERIFY(found);
    }

    // Closed by its background the dialog sends nothing and the card keeps
    // what was saved; a refused save says why and keeps what was typed for
    // the next try; a positive code is a success too.
    void closingAndRefusals() {
        PriceTrackEditPage *page = openEditor();
        QVERIFY(page);
        drive::press(page->changeButton());
        PriceTrackChangeDialog *dialog = PriceTrackHost::changeDialog();
        QVERIFY(dialog);
        PriceTrackHost::retype(dialog->priceField(0), "99");
        // A point 3 pixels from the route's corner lies outside the dialog, so the click lands on
        // the background.
        QTest::mouseClick(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        // The editor is a modal route as well and stays open, so the wait is for the dialog to be
        // gone and not for an empty route stack.
        QVERIFY(waitUntil([] { return !ModalRoute::top()->findChild<PriceTrackChangeDialog *>(); }));
        // A count of zero would pass immediately. The pause gives an unwanted request time to
        // appear in the log.
        QTest::qWait(50);
        QTRY_COMPARE(h().requestsTo("POST", kDetail), 0);
        QVERIFY(!drive::shows(page->card(), QStringLiteral("99")));
        QCOMPARE(page->trackData().detail[0].price, std::optional<double>(62.0));
        drive::press(page->changeButton());
        // The pointer to the closed dialog is replaced. The new dialog starts from the page's
        // data, 62, and not from the abandoned 99.
        dialog = PriceTrackHost::changeDialog();
        QCOMPARE(dialog->priceField(0)->text(), QString("62"));

        PriceTrackHost::retype(dialog->priceField(0), "88");
        // The refusal has to be queued before the save button is pressed, as it answers the next
        // POST.
        sb().server().answerNext("POST", kDetail, SandboxReply::refusal("跟踪价已锁定"));
        drive::press(dialog->saveButton());
        QVERIFY(waitUntil([this] { return h().toasts.texts().contains("跟踪价已锁定"); }));
        QVERIFY(!h().toasts.texts().contains("修改成功！"));
        QVERIFY(!drive::shows(page->card(), QStringLiteral("88")));
        QVERIFY(!page->hasSaved());
        drive::press(page->changeButton());
        dialog = PriceTrackHost::changeDialog();
        // After a refusal the field still holds 88, whereas closing by the background brought back
        // 62.
        QCOMPARE(dialog->priceField(0)->text(), QString("88"));

        sb().server().answerNext("POST", kDetail, SandboxReply::json(Json{{"retCode", 1}, {"msg", ""}}));
        drive::press(dialog->saveButton());
        QVERIFY(waitUntil([this] { return h().toasts.texts().contains("修改成功！"); }));
        QVERIFY(waitUntil([page] { return drive::shows(page->card(), QStringLiteral("88.0")); }));
        // The flag was still false after the refusal and turns true with the accepted save.
        QVERIFY(page->hasSaved());
    }

    // A history bill opens by the bill route with the loading notice.
    void historyBillOpens() {
        QString name;
        WidgetRoutes::Json arguments;
        // The opener is shared by the whole program, so the current one is kept to be put back
        // after the click.
        const auto opener = WidgetRoutes::namedOpener();
        // Records the route name and arguments instead of opening a bill page. It captures locals
        // by reference, so it must not stay installed after this test.
        WidgetRoutes::setNamedOpener([&](const QString &n, const WidgetRoutes::Json &a) { name = n, arguments = a; });
        PriceTrackEditPage *page = openEditor();
        QVERIFY(page);
        QVERIFY(!page->historyRows().isEmpty());
        drive::press(page->historyRows().first());
        // Restored before the comparisons, so a failure in them cannot leave the recorder in
        // place.
        WidgetRoutes::setNamedOpener(opener);
        QCOMPARE(name, QString("BillInfoPage"));
        const int newest = postedBillsOf(sb(), kShirt, kWholesaler).first();
        QCOMPARE(QString::fromStdString(arguments.dump()), QString(R"({"typeId":4,"billId":%1})").arg(newest));
    }

    // The editor and its dialog, light and dark.
    void gallery_data() { gallery::addLooks(); }
    void gallery() {
        QFETCH(bool, dark);
        // The look is set before the editor is opened, so the page is built with its colours.
        gallery::useLook(dark);
        const QString look = dark ? "dark" : "light";
        QPalette ground = h().win->palette();
        ground.setColor(QPalette::Window, ThemeColor::scaffoldBackground());
        h().win->setPalette(ground);
        // Without this a plain widget does not paint its palette's window colour, and the grabbed
        // picture would lack the ground.
        h().win->setAutoFillBackground(true);
        PriceTrackEditPage *page = openEditor();
        QVERIFY(page);
        QTest::qWait(400);
        QImage shot = h().win->grab().toImage();
        QVERIFY(gallery::notBlank(shot));
        shot.save(gallery::dir("price_track") + "/editor_" + look + ".png");
        drive::press(page->changeButton());
        PriceTrackChangeDialog *dialog = PriceTrackHost::changeDialog();
        QVERIFY(dialog);
        PriceTrackHost::retype(dialog->priceField(0), "12.5");
        QTest::qWait(400);
        h().win->grab().toImage().save(gallery::dir("price_track") + "/change_dialog_" + look + ".png");
        // The look is global, so it goes back to light for the tests that follow.
        gallery::useLook(false);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the moc file has to be included after it for
// the test to link.
KELVO_TEST_CLASS(TestPriceTrackEditPage);
#include "tst_price_track_edit_page.moc"
