/*
 * Drives the quick creation of a goods from a barcode against the sandbox service, through the
 * dialog and through the model call alone, and saves pictures of the form in both looks. Each test
 * builds a Shop, which signs in, fills the static fields of Firm and records toasts, sounds and
 * requests. Dialog tests then go through Shop::open, edit the real fields, click a button and take
 * the result from Shop::finish. What was sent is read from the server's log, which Shop empties
 * after its own loading. Firm outlives a test, so changes to it last until the next Shop loads it
 * again.
 */
#include "media/media_fixture.h"
#include "sandbox_goods.h"
#include "support/drive.h"
#include "support/test_registry.h"
#include "support/toast_recorder.h"
#include "widgets/widget_helpers.h"

#include "entity/bill/bill_goods_entity.h"
#include "model/goods_info_model.h"
#include "model/price_level_model.h"
#include "util/audio_util.h"
#include "util/theme.h"
#include "widgets/button/ex_button.h"
#include "widgets/dialog/barcode_goods_dialog.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/editor/item_editor.h"
#include "widgets/media/select_image.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;
using Result = std::optional<BillGoodsData>;

// Known to the sandbox's catalogue at 12.50, with a picture.
const QString kTowel = QStringLiteral("6945678901232");
const QString kTowelName = QStringLiteral("速干运动毛巾 30×100cm");
const QString kTowelPhoto = QStringLiteral("sys/cloud/6945678901232.jpg");
// In the catalogue, and already the barcode of a goods of the firm.
const QString kTakenBarcode = QStringLiteral("6901234567892");

const QString kGoodsInfo = QStringLiteral("base/goods/info");

// The garment shop signed in, with its settings, default unit and class,
// price levels and bill types loaded from the sandbox; a window to open on.
struct Shop {
    // The order of the members matters. The sign-in is made first, as the constructor's body loads
    // through its sandbox, and it goes last; the task is declared last, so its handle goes before
    // the window and the recorders.
    mediatest::SignedIn signedIn;
    HostWindow host;
    ToastRecorder toasts;
    mediatest::UiRecorder ui;
    // Names of the sounds asked for, in order, written by the player the constructor sets.
    QStringList heard;
    // Empty until open() starts the dialog. finish() reads it unchecked, so open() has to come
    // first.
    std::optional<QCoro::Task<Result>> task;

    Shop() {
        // The player keeps a pointer to this Shop, so the destructor has to replace it, and a Shop
        // must stay where it was made.
        AudioUtil::setPlayer([this](const QString &name) { heard.append(name); });
        // These fields may still hold what an earlier test left. Emptying them makes the check
        // below prove that this loading filled the unit and the class.
        Firm::defaultUnit.reset();
        Firm::defaultGoodsClass.reset();
        Firm::billConfigList.clear();
        // A failed QVERIFY here marks the test as failed but returns from the constructor only;
        // the test's own body still runs.
        QVERIFY(QCoro::waitFor(Firm::loadFirmConfig()));
        QCoro::waitFor(Firm::loadGoodsDefaultInfo());
        QCoro::waitFor(PriceLevelModel::loadPriceLevel());
        QCoro::waitFor(Firm::loadBillConfig());
        QVERIFY(Firm::defaultUnit && Firm::defaultGoodsClass && !Firm::priceLevelList.isEmpty());
        signedIn.sandbox.server().clearRequests();
    }
    ~Shop() { AudioUtil::setPlayer({}); }

    SandboxServer &server() { return signedIn.sandbox.server(); }
    int requests(const QString &path) { return signedIn.requests(path); }

    // Starts the dialog; the form once it shows (none when it does not).
    BarcodeGoodsForm *open(const QString &barcode, int billTypeId, std::optional<int> levelId) {
        // A QCoro task starts at once, so the dialog's code runs up to its first suspension within
        // this call. The wait of zero then lets posted events through before the first look.
        task.emplace(appendBarcodeGoodsDialog(barcode, billTypeId, levelId));
        QTest::qWait(0);
        // Looks up to 200 times, 10 ms apart, so about two seconds at most. A task that ends
        // without a form stops the loop early; nullptr therefore means either that or that the
        // time ran out, and finish() tells what the dialog returned.
        for (int i = 0; i < 200 && !task->isReady(); ++i) {
            if (ModalRoute::top())
                if (auto *form = ModalRoute::top()->findChild<BarcodeGoodsForm *>())
                    return form;
            QTest::qWait(10);
        }
        return nullptr;
    }
    Result finish() {
        // QTRY_VERIFY returns without a value when it fails, which a function returning Result
        // does not allow, hence the lambda. After a timeout the waitFor below still waits for the
        // task.
        [&] { QTRY_VERIFY(task->isReady()); }();
        return QCoro::waitFor(*task);
    }
    // The bodies of the goods creations, as sent.
    QList<QByteArray> created() {
        QList<QByteArray> out;
        // The method is compared too, so that another kind of request to the same path is not
        // counted as a creation.
        for (const auto &r : server().requests())
            if (r.method == QLatin1String("POST") && r.path == kGoodsInfo)
                out.append(r.body);
        return out;
    }
    // Where a request of `path` stands among all requests; -1 when none came.
    int indexOf(const QString &path) {
        const auto &all = server().requests();
        // The first request of the path counts, whatever its method.
        for (int i = 0; i < all.size(); ++i)
            if (all[i].path == path)
                return i;
        return -1;
    }
};

QLineEdit *lineOf(ItemEditor *e) { return e->editor()->field(); }

// Uses key presses rather than setText(), which would not emit QLineEdit's textEdited. Backspace
// removes the selected text first, so an empty `text` leaves the field empty.
void retype(ItemEditor *e, const QString &text) {
    QLineEdit *f = lineOf(e);
    f->setFocus();
    f->selectAll();
    QTest::keyClick(f, Qt::Key_Backspace);
    typeText(f, text);
}

QString titleOf(ItemEditor *e) {
    auto *t = e->titleBox()->findChild<SuperRichText *>();
    // A title box without rich text gives an empty string, so the comparison fails with both
    // values shown instead of reading through a null pointer.
    return t ? t->text() : QString();
}

// Answers the open yes/no question.
void answerConfirm(bool yes) {
    ConfirmDialog *dialog = nullptr;
    // QTRY_VERIFY evaluates its expression again and again, so the assignment inside both waits
    // for the dialog and keeps it. The route is tested first because none may be open yet.
    QTRY_VERIFY((dialog = ModalRoute::top() ? ModalRoute::top()->findChild<ConfirmDialog *>() : nullptr));
    clickButton(yes ? dialog->confirmButton() : dialog->cancelButton());
}

} // namespace

// The dialog's outcomes as its caller sees them: a goods after a successful save, and an empty
// result for a barcode not found, a missing default, a form given up or a refused save. A slot
// with a _data partner runs once per row, each time with a new Shop.
class TestBarcodeGoodsDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The catalogue's goods created with the typed prices: the body in the
    // service's order, and the goods handed back as a bill offers it.
    void createsFromCatalogue_data() {
        QTest::addColumn<int>("billType");
        QTest::addColumn<int>("level"); // 0: the partner has none
        QTest::addColumn<QString>("cost"); // "-": the form has no cost field
        QTest::addColumn<QString>("price"); // "": left as the catalogue gave it
        QTest::addColumn<QString>("priceTitle");
        QTest::addColumn<QString>("priceList");
        QTest::addColumn<double>("savedPrice");
        // The sale price is no cost: an empty cost leaves the cost level out.
        QTest::newRow("sale, customer level, no cost") << 4 << 4 << "" << "15" << "销售价" << R"({"4":"15"})" << 15.0;
        // The price goes under the customer's level 4 and the cost under level 1, in that order.
        QTest::newRow("sale, cost typed") << 4 << 4 << "8.5" << "15" << "销售价" << R"({"4":"15","1":"8.5"})" << 15.0;
        // Without a partner level the price has no entry of its own in the list: 12.5 goes only as
        // the goods' price, and level 1 holds the typed cost 7.
        QTest::newRow("sale order, no level") << 6 << 0 << "7" << "" << "订单价" << R"({"1":"7"})" << 12.5;
        // A purchase has no cost field because its price is the cost, so the typed 15 goes under
        // level 1.
        QTest::newRow("purchase, no level") << 1 << 0 << "-" << "15" << "进货价" << R"({"1":"15"})" << 15.0;
        // With a partner level the purchase price is written twice: 12.5 under level 3 and again
        // under the cost level 1.
        QTest::newRow("purchase return, level") << 2 << 3 << "-" << "" << "退货价" << R"({"3":"12.5","1":"12.5"})" << 12.5;
    }
    void createsFromCatalogue() {
        QFETCH(int, billType);
        QFETCH(int, level);
        QFETCH(QString, cost);
        QFETCH(QString, price);
        QFETCH(QString, priceTitle);
        QFETCH(QString, priceList);
        QFETCH(double, savedPrice);
        Shop shop;
        BarcodeGoodsForm *form = shop.open(kTowel, billType, level ? std::optional<int>(level) : std::nullopt);
        QVERIFY(form);
        // The barcode looked up fills both the code and the barcode field.
        QCOMPARE(lineOf(form->codeEditor())->text(), kTowel);
        QCOMPARE(lineOf(form->barcodeEditor())->text(), kTowel);
        QCOMPARE(lineOf(form->nameEditor())->text(), kTowelName);
        QCOMPARE(lineOf(form->priceEditor())->text(), QString("12.5"));
        QCOMPARE(titleOf(form->priceEditor()), priceTitle);
        QCOMPARE(form->costEditor() != nullptr, cost != "-");
        if (form->costEditor()) {
            QCOMPARE(titleOf(form->costEditor()), QString("成本价"));
            // The cost starts empty; the catalogue's 12.5 is offered as the price only.
            QVERIFY(lineOf(form->costEditor())->text().isEmpty());
            if (!cost.isEmpty())
                retype(form->costEditor(), cost);
        }
        if (!price.isEmpty())
            retype(form->priceEditor(), price);
        QCOMPARE(shop.created().size(), 0); // nothing before "保存"
        clickButton(form->buttons()->saveButton());
        const Result goods = shop.finish();
        QVERIFY(goods);

        const QList<QByteArray> bodies = shop.created();
        QCOMPARE(bodies.size(), 1);
        // The body is compared as text, so the order of the keys and the way numbers are written
        // count too: a price of 15 is the number 15.0 in "price" but the text "15" in the price
        // list. Only 15 and 12.5 are provided for below; a row with another saved price needs its
        // own text there.
        const QString expected = QString(R"({"name":"%1","code":"%2","unit_id":1,"class_id":12,"class_par_id":0,)"
                                         R"("price":%3,"barcode":"%2","photo":"%4","price_list":{"1":%5}})")
                                     .arg(kTowelName, kTowel, savedPrice == 15 ? "15.0" : "12.5", kTowelPhoto, priceList);
        QCOMPARE(QString::fromUtf8(bodies[0]), expected);
        // The catalogue's picture goes as its address: nothing is uploaded.
        QCOMPARE(shop.requests("other/cos/sign"), 0);
        // The storage's own log is looked at as well, so an upload that skipped the signature
        // request would also be noticed.
        QVERIFY(!shop.signedIn.cos().requests().join(' ').contains("PUT"));

        QVERIFY(goods->id.get() > 3000); // the id the service gave
        QCOMPARE(goods->name, kTowelName);
        QCOMPARE(goods->code, kTowel);
        QCOMPARE(goods->barcode, kTowel);
        QCOMPARE(goods->price, savedPrice);
        QCOMPARE(goods->defPrice, savedPrice);
        QCOMPARE(goods->photo, kTowelPhoto);
        QCOMPARE(goods->classId, Opt<int>(12));
        QCOMPARE(goods->defaultSpecId, Opt<int>(1));
        QCOMPARE(goods->defaultSpecName, QString("件"));
        QCOMPARE(goods->spec.size(), 2);
        QCOMPARE(goods->spec[1].id.get(), 2);
        QCOMPARE(goods->spec[1].name, QString("箱"));
        QCOMPARE(goods->spec[1].unitRate, Opt<double>(20));
        // The unit rate is not applied to the price: 箱 has a rate of 20, yet with a saved price of
        // 15 it is handed back at 15, not 300.
        for (const auto &s : goods->spec) {
            QCOMPARE(s.price, Opt<double>(savedPrice));
            QCOMPARE(s.discount, Opt<double>(1));
        }
        QCOMPARE(shop.heard, QStringList{"error.wav"}); // the lookup itself is silent
    }

    // Edited fields are what is sent; an empty name keeps the form open.
    void typedFieldsAndEmptyName() {
        Shop shop;
        BarcodeGoodsForm *form = shop.open(kTowel, 4, 4);
        QVERIFY(form);
        retype(form->nameEditor(), QString());
        clickButton(form->buttons()->saveButton());
        // last() needs a list that is not empty, so the click gets time to raise its toast before
        // the first look.
        QTest::qWait(20);
        QTRY_COMPARE(shop.toasts.texts().last(), QString("货品名称不能为空"));
        QVERIFY(!shop.task->isReady());
        // The same form object must still be there, not a new one opened in its place.
        QVERIFY(ModalRoute::top()->findChild<BarcodeGoodsForm *>() == form);
        QCOMPARE(shop.created().size(), 0);

        retype(form->nameEditor(), QStringLiteral("毛巾 蓝"));
        retype(form->codeEditor(), QStringLiteral("MJ01"));
        retype(form->barcodeEditor(), QStringLiteral("6945678901249"));
        retype(form->priceEditor(), QStringLiteral("9.999")); // two places for prices
        clickButton(form->buttons()->saveButton());
        const Result goods = shop.finish();
        QVERIFY(goods);
        // value(0) gives an empty body when nothing was sent, and the parse then throws instead of
        // the list being read past its end.
        const Json body = Json::parse(shop.created().value(0).toStdString());
        QCOMPARE(body["name"].get<std::string>(), std::string("毛巾 蓝"));
        QCOMPARE(body["code"].get<std::string>(), std::string("MJ01"));
        QCOMPARE(body["barcode"].get<std::string>(), std::string("6945678901249"));
        // The third decimal is dropped, not rounded: 9.999 would round to 10.
        QCOMPARE(body["price"].get<double>(), 9.99);
        // The cost field was left empty, so level 4 is the only entry.
        QCOMPARE(body["price_list"].dump(), std::string(R"({"1":{"4":"9.99"}})"));
        QCOMPARE(goods->code, QString("MJ01"));
        QCOMPARE(goods->barcode, QString("6945678901249"));
    }

    // Barcodes the catalogue cannot answer: the toast, no form, nothing sent.
    void unknownBarcodes_data() {
        QTest::addColumn<QString>("barcode");
        // How many requests reach the catalogue. A barcode that is not 13 digits beginning with 69
        // is turned away without asking, hence 0.
        QTest::addColumn<int>("lookups");
        QTest::newRow("twelve digits") << "694567890123" << 0;
        QTest::newRow("not beginning 69") << "6845678901232" << 0;
        QTest::newRow("not in the catalogue") << "6999999999994" << 1;
        // The catalogue does answer this one, but an entry without a picture is treated like one
        // not found.
        QTest::newRow("catalogue entry without picture") << "6934567890125" << 1;
    }
    void unknownBarcodes() {
        QFETCH(QString, barcode);
        QFETCH(int, lookups);
        Shop shop;
        QVERIFY(!shop.open(barcode, 4, 4));
        QCOMPARE(shop.finish(), Result{});
        QCOMPARE(shop.toasts.texts(), QStringList{"无条码【" + barcode + "】的货品！"});
        QCOMPARE(shop.toasts.shown[0].durationMs, 4000);
        QCOMPARE(shop.requests("base/cloud/goods"), lookups);
        QVERIFY(!ModalRoute::top());
        QCOMPARE(shop.created().size(), 0);
        QCOMPARE(shop.heard, QStringList{"error.wav"});
    }

    // Every way of closing other than "保存" creates nothing.
    void givingUp_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("放弃") << "cancel";
        QTest::newRow("outside tap") << "outside";
        QTest::newRow("Esc") << "esc";
    }
    void givingUp() {
        QFETCH(QString, how);
        Shop shop;
        BarcodeGoodsForm *form = shop.open(kTowel, 1, std::nullopt);
        QVERIFY(form);
        // A price is typed first, to show that closing drops the edit and is not held up by it.
        retype(form->priceEditor(), "15");
        if (how == "cancel") {
            clickButton(form->buttons()->cancelButton());
        } else if (how == "outside") {
            // The point lies in the corner of the route, beside the form, so the press counts as
            // one outside.
            drive::click(ModalRoute::top(), Qt::LeftButton, {}, QPoint(3, 3));
        } else {
            // Esc is pressed in the line edit, where the user would be typing, so it has to reach
            // the dialog from there.
            QTest::keyClick(lineOf(form->priceEditor()), Qt::Key_Escape);
        }
        QCOMPARE(shop.finish(), Result{});
        // The task may be done while the route is still closing, hence the wait.
        QTRY_VERIFY(!ModalRoute::top());
        QCOMPARE(shop.created().size(), 0);
        QCOMPARE(shop.requests("other/cos/sign"), 0);
    }

    // The picture the goods names: the catalogue's address, none once taken
    // away, or a new one stored before the goods is saved; a picture that
    // could not be stored leaves the goods without one, and the user is told.
    void pictureToSave_data() {
        QTest::addColumn<QString>("action");
        QTest::newRow("taken away") << "remove";
        QTest::newRow("new one picked") << "pick";
        QTest::newRow("upload refused") << "fail";
    }
    void pictureToSave() {
        QFETCH(QString, action);
        Shop shop;
        QTemporaryDir dir;
        const QByteArray bytes = mediatest::png(Qt::blue);
        // The file that the picker will hand over, set before the form can ask for it.
        shop.ui.chosen = {mediatest::writeFile(dir, "towel.png", bytes)};
        if (action == "fail")
            shop.server().answerNext("GET", "other/cos/sign", SandboxReply::refusal("签名服务暂不可用"));
        BarcodeGoodsForm *form = shop.open(kTowel, 4, 4);
        QVERIFY(form);
        QVERIFY(form->picture()->thumbnail()->isVisible());
        // Every row first takes the catalogue's picture away, because the button for picking a new
        // one is in the empty view.
        clickButton(form->picture()->deleteBadge());
        answerConfirm(true);
        QTRY_VERIFY(form->picture()->emptyView()->isVisible());
        if (action != "remove") {
            clickButton(form->picture()->emptyView()->findChild<ExIconButton *>());
            QTRY_VERIFY(form->picture()->thumbnail()->isVisible());
        }
        clickButton(form->buttons()->saveButton());
        const Result goods = shop.finish();
        QVERIFY(goods);
        const Json body = Json::parse(shop.created().value(0).toStdString());
        const QString photo = QString::fromStdString(body["photo"].get<std::string>());
        QCOMPARE(goods->photo, photo);
        QCOMPARE(shop.requests("other/cos/delete"), 0); // the catalogue's picture is not the firm's
        if (action == "pick") {
            QVERIFY2(photo.startsWith("goods/10001/") && photo.endsWith(".png"), qPrintable(photo));
            // The picked file is stored byte for byte, under the very address the goods names.
            QCOMPARE(shop.signedIn.cos().object(photo), bytes);
            QVERIFY(shop.indexOf("other/cos/sign") < shop.indexOf(kGoodsInfo));
            QVERIFY(!shop.toasts.texts().join('|').contains("图片上传失败"));
        } else {
            // Both a picture taken away and one that failed to upload are sent as an empty text
            // under the same key.
            QCOMPARE(photo, QString());
        }
        if (action == "fail") {
            // Two toasts are expected: the service's own reason, and after it the one saying that
            // the goods was saved without its picture.
            QVERIFY(shop.toasts.texts().contains("签名服务暂不可用"));
            QCOMPARE(shop.toasts.texts().last(), QString("图片上传失败，货品已保存，但没有保存图片"));
        }
    }

    // Any success that names the new goods is the new goods, whatever its code.
    void acceptedWithAnotherSuccessCode() {
        Shop shop;
        // This answer stands in for the sandbox's own, so the 77 in the result can only have been
        // read from it.
        shop.server().answerNext("POST", kGoodsInfo,
                                 SandboxReply::json(Json{{"retCode", 1}, {"msg", "已提交审核"}, {"data", {{"id", 77}}}}));
        BarcodeGoodsForm *form = shop.open(kTowel, 4, 4);
        QVERIFY(form);
        clickButton(form->buttons()->saveButton());
        const Result result = shop.finish();
        QVERIFY(result);
        QCOMPARE(result->id.get(), 77);
    }

    // A save the service refuses gives nothing.
    void refusedSave_data() {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("hooked"); // the service answers retCode 1
        QTest::addColumn<QString>("toast");
        // The catalogue knows this barcode, so the form opens as usual and the clash shows only on
        // saving.
        QTest::newRow("barcode already used") << kTakenBarcode << false
                                              << "条码【6901234567892】已被货品【男士纯棉圆领T恤】使用";
    }
    void refusedSave() {
        QFETCH(QString, barcode);
        QFETCH(bool, hooked);
        QFETCH(QString, toast);
        Shop shop;
        if (hooked)
            shop.server().answerNext("POST", kGoodsInfo,
                                     SandboxReply::json(Json{{"retCode", 1}, {"msg", "已提交审核"}, {"data", {{"id", 77}}}}));
        BarcodeGoodsForm *form = shop.open(barcode, 4, 4);
        QVERIFY(form);
        clickButton(form->buttons()->saveButton());
        QCOMPARE(shop.finish(), Result{});
        // One creation was sent: the refusal is the service's answer, not a check made by the
        // form.
        QCOMPARE(shop.created().size(), 1);
        if (!toast.isEmpty())
            QCOMPARE(shop.toasts.texts().last(), toast);
    }

    // Without the firm's default unit or goods class the goods cannot be
    // made: said before the form opens, and nothing is created.
    void missingDefaults_data() {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("toast");
        QTest::newRow("unit") << "unit" << "没有设置默认计量单位，不能添加货品";
        QTest::newRow("goods class") << "class" << "没有设置默认货品分类，不能添加货品";
        // The unit is present, but its default spec id is set to 99, which none of its specs has.
        // The toast can therefore still name the unit.
        QTest::newRow("default spec") << "spec" << "默认计量单位【件】没有默认规格，不能添加货品";
    }
    void missingDefaults() {
        QFETCH(QString, missing);
        QFETCH(QString, toast);
        Shop shop;
        // Changed only after the Shop is built, as its loading would fill the defaults again.
        if (missing == "unit")
            Firm::defaultUnit.reset();
        else if (missing == "class")
            Firm::defaultGoodsClass.reset();
        else
            Firm::defaultUnit->defaultSpecId = 99;
        QVERIFY(!shop.open(kTowel, 4, 4));
        QCOMPARE(shop.finish(), Result{});
        QCOMPARE(shop.toasts.texts(), QStringList{toast});
        QVERIFY(!ModalRoute::top());
        QCOMPARE(shop.created().size(), 0);
    }
};

// The quick creation on the sandbox service, without the form.
class TestBarcodeGoodsSave : public QObject {
    Q_OBJECT

    static std::optional<int> save(const QString &name, const QString &code, const QString &barcode) {
        GoodsInfoModel::LevelPrices prices;
        prices.insert("2", "20");
        // saveBarcodeGoods takes the barcode first and the name fourth, unlike this helper. All of
        // them are strings, so the compiler would not notice a swap.
        return QCoro::waitFor(GoodsInfoModel::saveBarcodeGoods(barcode, code, 20, name, QString(), prices));
    }

private Q_SLOTS:
    void createsWithFreshIdsAndRefusesClashes() {
        Shop shop;
        const auto first = save("帆布托特包", "BG01", "6950123456786");
        // The code and the barcode may both be empty; only the name is required.
        const auto second = save("帆布托特包 小号", "", "");
        QVERIFY(first && second);
        QCOMPARE(*second, *first + 1);
        QVERIFY(shop.toasts.texts().isEmpty());

        // Each clash is tried with the other field unused so far, so the toast can only be about
        // the field under test.
        QCOMPARE(save("另一个包", "BG01", "6950000000007"), std::nullopt);
        QCOMPARE(shop.toasts.texts().last(), QString("货号【BG01】已被货品【帆布托特包】使用"));
        QCOMPARE(save("另一个包", "BG02", "6950123456786"), std::nullopt);
        QCOMPARE(shop.toasts.texts().last(), QString("条码【6950123456786】已被货品【帆布托特包】使用"));
        // A name of nothing but spaces counts as empty.
        QCOMPARE(save("   ", "BG03", ""), std::nullopt);
        QCOMPARE(shop.toasts.texts().last(), QString("货品名称不能为空"));
        // Read from the sandbox rather than written out here, so the test follows the demo goods
        // when they change.
        const auto &demo = SandboxGoods::of(shop.server()).all().front(); // a demo goods' code
        const QString demoCode = QString::fromStdString(demo.value("code", std::string()));
        QCOMPARE(save("短袖", demoCode, ""), std::nullopt);
        QCOMPARE(shop.toasts.texts().last(), QStringLiteral("货号【%1】已被货品【%2】使用")
                                                 .arg(demoCode, QString::fromStdString(demo.value("name", std::string()))));
    }

    // Prices must fit the unit and the firm's levels.
    void refusesPricesThatDoNotFit() {
        Shop shop;
        Firm::defaultUnit->defaultSpecId = 3; // a spec of another unit
        QCOMPARE(save("帆布托特包", "BG01", ""), std::nullopt);
        QVERIFY(shop.toasts.texts().last().startsWith("规格不属于货品的计量单位"));
        // Put back so that the next refusal comes from the price level alone.
        Firm::defaultUnit->defaultSpecId = 1;
        GoodsInfoModel::LevelPrices prices;
        prices.insert("9", "20");
        QCOMPARE(QCoro::waitFor(GoodsInfoModel::saveBarcodeGoods("", "BG01", 20, "包", "", prices)), std::nullopt);
        QCOMPARE(shop.toasts.texts().last(), QString("价格等级不存在：9"));
    }

    // Without the firm's defaults nothing is sent.
    void nothingSentWithoutDefaults() {
        Shop shop;
        // The default unit stays set: one missing default is enough to stop the save.
        Firm::defaultGoodsClass.reset();
        QCOMPARE(save("帆布托特包", "BG01", ""), std::nullopt);
        QCOMPARE(shop.requests(kGoodsInfo), 0);
    }
};

// The form in the light and the dark look, as PNG files under the build folder.
class TestBarcodeGoodsLooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs after the test even when it failed. The loop below ends in the dark look, which would
    // otherwise stay on for the test classes that follow in the same process.
    void cleanup() {
        ENV::isDark = false;
        RGB::apply(0, false);
    }
    void shots() {
        const QString dir = QCoreApplication::applicationDirPath() + "/../gallery";
        // Saving a picture does not create missing folders.
        QDir().mkpath(dir);
        for (bool dark : {false, true}) {
            // Set before the Shop makes its window, so the widgets are built in the look to be
            // shown.
            ENV::isDark = dark;
            RGB::apply(0, dark);
            Shop shop;
            // The sandbox's storage needs an image at the catalogue's address before the form
            // opens, as the wait below ends only once the picture itself is shown.
            shop.signedIn.cos().store(kTowelPhoto, mediatest::png(QColor(0x4a90d9), {120, 120}));
            BarcodeGoodsForm *form = shop.open(kTowel, 4, 4);
            QVERIFY(form);
            QTRY_COMPARE(form->picture()->thumbnail()->shown(), LoadImage::Shown::picture);
            // A picture grabbed during the fade would show the form half transparent.
            QTRY_VERIFY(!ModalRoute::top()->isFading());
            QTest::qWait(400); // the picture's fade-in
            QVERIFY(shop.host->grab().save(dir + (dark ? "/barcode_goods_dark.png" : "/barcode_goods_light.png")));
            // Ends the dialog's coroutine before its window and sandbox go with the Shop.
            clickButton(form->buttons()->cancelButton());
            QCOMPARE(shop.finish(), Result{});
        }
    }
};

KELVO_TEST_CLASS(TestBarcodeGoodsDialog);
KELVO_TEST_CLASS(TestBarcodeGoodsSave);
KELVO_TEST_CLASS(TestBarcodeGoodsLooks);

#include "tst_barcode_goods_dialog.moc"
