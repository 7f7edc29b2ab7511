/*
 * Checks label printing from the stored template to the finished PDF. PrintLabelModel loads a
 * template, builds LabelGoods and fills the template's elements; layoutLabel and labelDocument
 * turn them into pages; PrintLabelForm shows the result with its pickers and print button.
 * LabelHost supplies a signed-in firm with cleared label settings, and Pdf reads a document back.
 * Labels are shared pointers, so a quantity changed in a test or a picker shows at once in each
 * list holding that label, while a finished document keeps its pages until it is built again.
 * Stored settings and labelFontSize outlive a test and are reset first.
 */
#include "bill_form/bill_form_fixture.h"
#include "entity/other/label_field_entity.h"
#include "model/print_label_model.h"
#include "print/desktop/desktop_other_print_set.h"
#include "print/desktop/desktop_print_button.h"
#include "print/label/label_pdf.h"
#include "print/label_select_goods_page.h"
#include "print/label_select_template_page.h"
#include "print/label_template_page.h"
#include "print/preview/pdf_preview_custom.h"
#include "print/print_label_form.h"
#include "print_fixture.h"
#include "sandbox_world.h"
#include "support/drive.h"
#include "support/gallery.h"
#include "support/pdf_read.h"
#include "support/test_registry.h"
#include "util/sp_util.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/editor/number_editor.h"
#include "print/pdf/pdf_band_painter.h"
#include "util/font_util.h"
#include "widgets/routes/preparing_page.h"
#include "widgets/text/super_rich_text.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfDocument>
#include <QTest>
#include <cmath>

namespace labelprint {
using namespace billform;
using Json = nlohmann::ordered_json;

namespace {

// Used both to pick the template requests out of the server's record and to delay one of them.
const QString kList = QStringLiteral("other/template/label/list");
// Compared with the shown toast character by character, punctuation included.
const QString kFailed = QStringLiteral("标签模板加载失败！，请在上部更多模板选择其他模板");

// A finished document read back for checking. The QPdfDocument reads from the buffer, so the
// buffer has to live as long as it does: members are destroyed in reverse order, so doc goes
// before buffer. The data is set before the buffer is opened, since QBuffer ignores setData()
// while open.
struct Pdf {
    explicit Pdf(const QByteArray &bytes) : raw(bytes) {
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        doc.load(&buffer);
    }
    // Expected Chinese texts go through pdfReadable() as well before they are compared, so both
    // sides have the same form.
    QString text(int page) { return pdfReadable(doc.getAllText(page).text()); }
    int pages() const { return doc.pageCount(); }
    QSizeF size(int page = 0) { return doc.pagePointSize(page); }
    // Counts image objects in the raw bytes, not the places where pages draw them. A soft mask is
    // an image object too, so one picture may count as more than one; labelPdf therefore compares
    // two documents instead of expecting exactly 1.
    int images() const { return int(raw.count("/Subtype /Image")); }
    QByteArray raw;
    QBuffer buffer;
    QPdfDocument doc;
};

// The default tolerance is half a point, about 0.18 mm, which is enough for page sizes;
// pieceGeometry asks for 0.01 where the layout's own numbers are compared.
bool near(double a, double b, double within = 0.5) { return std::abs(a - b) <= within; }

// The client's own query of each request to a path, in order.
QList<QList<QPair<QString, QString>>> queriesOf(TestSandbox &sb, const QString &method, const QString &path) {
    QList<QList<QPair<QString, QString>>> out;
    for (const auto &r : sb.server().requests())
        if (r.method == method && r.path == path) {
            // The signature and the timestamp are left out so that a test can write down the exact
            // parameters it expects.
            QList<QPair<QString, QString>> own;
            for (const auto &q : r.query)
                if (q.first != QStringLiteral("sign") && q.first != QStringLiteral("timestamp"))
                    own.append(q);
            // A request with no parameters of its own still adds an empty list, so the size of the
            // result is the number of calls.
            out.append(own);
        }
    return out;
}

// Sets the global default price level by hand. goodsLabels relies on it: with this level goods
// 2051 costs 79 by its first spec and 1500 by its last.
void useRetailLevel() {
    Firm::defaultPriceLevel = PriceLevelData::fromJson(
        Json{{"firm_id", 10001}, {"id", 2}, {"name", "零售价"}, {"sys", true}, {"type", "price"}});
}

// The signed-in firm of an account with nothing stored for labels.
struct LabelHost : BillFormHost {
    // The settings are removed after the base has signed in and before a form opens, so a
    // template, font file or printer chosen in an earlier test cannot reach this one.
    explicit LabelHost(const QString &account = QStringLiteral("13800138000")) : BillFormHost(account) {
        useRetailLevel();
        SpUtil::remove(PrintLabelModel::kTemplateKey);
        SpUtil::remove(QStringLiteral("desktopLabelPath"));
        SpUtil::remove(QStringLiteral("desktopLabelPrinter"));
        labelFontSize = 7;
        // Comes last, so whatever the set-up above requested is not counted by queriesOf().
        sb.server().clearRequests();
    }
    // The label form once it has built its first document.
    PrintLabelForm *form(int ms = kelvo::test::kPatienceMs) {
        // Looked up anew at each poll, because the route on top may change while waiting. It is
        // null while no label form is on top, so callers check the result before using it.
        PrintLabelForm *f = nullptr;
        waitUntil([&] {
            f = ModalRoute::top() ? ModalRoute::top()->findChild<PrintLabelForm *>() : nullptr;
            // Needs a document as well as an idle form. A form that never gets one, as in
            // noCopies, has to be awaited by other signs.
            return f && !f->isBusy() && f->pdfBytes();
        }, ms);
        return f;
    }
};

// A label made by hand, without a goods behind it on the server. It has no colour, size, batch or
// attributes unless the test adds them. An empty barcode leaves the optional unset instead of
// storing an empty string, which is how the "no barcode" row of fieldValues gets its case.
LabelGoodsPtr label(qint64 id, qint64 qty, QString barcode = QStringLiteral("6901234567892")) {
    auto l = std::make_shared<LabelGoods>();
    l->id = id;
    l->name = QStringLiteral("男士纯棉圆领T恤");
    l->code = QStringLiteral("T2401");
    l->specName = QStringLiteral("件");
    l->price = l->cartPrice = 79;
    l->qty = qty;
    if (!barcode.isEmpty())
        l->barcode = barcode;
    return l;
}

// One template element at position zero with factors of 1. An empty entity leaves the optional
// unset, as for fixed text and for codes whose value the test sets itself.
LabelTemplateDataFields element(const QString &type, const QString &entity = {}, const QString &title = {}) {
    LabelTemplateDataFields f;
    f.type = type;
    if (!entity.isEmpty())
        f.entity = entity;
    f.title = title;
    f.width = 1;
    f.height = 1;
    return f;
}

// The 40 × 30 mm hang tag of the garment shop, as the sandbox keeps it.
LabelTemplateData hangTag() {
    for (const Json &t : sandboxData(QStringLiteral("other/label_templates.json")).at("garment"))
        if (t.value("id", 0) == 1)
            return LabelTemplateData::fromJson(t);
    return {};
}

// Names a label by its spec, colour and size. The slashes stay when a part is empty, so a goods
// without colours and sizes gives "件//".
QString variant(const LabelGoods &l) { return l.specName + "/" + l.colorName + "/" + l.sizeName; }

} // namespace

class TestLabelPrint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. fontSizeAndFont leaves the global font size at 7.5,
    // and page contents built from it would otherwise depend on the order of the tests.
    void init() {
        printtest::resetEngine();
        labelFontSize = 7;
    }

    // The stored template goes out as "id"; one the firm no longer has is
    // followed by a request for all, whose first becomes the stored one; a
    // firm without templates gets the toast and none.
    void loadTemplate_data() {
        QTest::addColumn<QString>("account");
        QTest::addColumn<qint64>("stored"); // 0: none stored
        QTest::addColumn<QStringList>("queries");
        QTest::addColumn<qint64>("got"); // 0: none
        // Each query list is the exact sequence of requests. With 99 stored the first asks
        // "id=99", finds nothing, and the second asks without an id and gets template 1. With
        // nothing stored the first request already has no id; a firm without templates answers it
        // with nothing, so it is sent once more before the toast, which makes two empty queries.
        QTest::newRow("stored") << "13800138000" << qint64(2) << QStringList{"id=2"} << qint64(2);
        QTest::newRow("deleted") << "13800138000" << qint64(99) << QStringList{"id=99", ""} << qint64(1);
        QTest::newRow("none stored") << "13800138000" << qint64(0) << QStringList{""} << qint64(1);
        QTest::newRow("food shop") << "13800138100" << qint64(1) << QStringList{"id=1", ""} << qint64(3);
        QTest::newRow("no templates") << "13800138200" << qint64(0) << QStringList{"", ""} << qint64(0);
    }
    void loadTemplate() {
        QFETCH(QString, account);
        QFETCH(qint64, stored);
        QFETCH(QStringList, queries);
        QFETCH(qint64, got);
        LabelHost h(account);
        // For 0 the key stays removed, as LabelHost left it, which is different from storing a 0.
        if (stored)
            SpUtil::putInt(PrintLabelModel::kTemplateKey, stored);
        const std::optional<LabelTemplateData> t = QCoro::waitFor(PrintLabelModel::loadTemplate());
        QStringList sent;
        for (const auto &q : queriesOf(h.sb, "GET", kList)) {
            QStringList pairs;
            // Joined back into one string a request, so "id=99" and "" can be compared with the
            // table; a request without parameters gives "".
            for (const auto &p : q)
                pairs << p.first + "=" + p.second;
            sent << pairs.join("&");
        }
        QCOMPARE(sent, queries);
        if (!got) {
            QVERIFY(!t);
            QCOMPARE(h.toasts.texts().last(), kFailed);
            return;
        }
        QVERIFY(t);
        // The id is checked in the result and in the settings: a template that came by the
        // fallback has to be stored, or the next form would ask for the deleted one again.
        QCOMPARE(t->id.value_or(0), got);
        QCOMPARE(SpUtil::getInt(PrintLabelModel::kTemplateKey).value_or(0), got);
        QVERIFY(!h.toasts.texts().contains(kFailed));
    }

    // The garment shop's templates and the data their elements may show.
    void templatesAndFields() {
        LabelHost h;
        const std::optional<LabelTemplateData> tag = QCoro::waitFor(PrintLabelModel::loadTemplate());
        QVERIFY(tag);
        QCOMPARE(tag->name, QStringLiteral("40x30吊牌"));
        QCOMPARE(tag->width, 40);
        QCOMPARE(tag->height, 30);
        QStringList types;
        for (const auto &f : tag->fields)
            types << f.type.value_or(QString());
        // The order counts as well as the kinds, because the picture is taken below as the last
        // element.
        QCOMPARE(types, (QStringList{"field", "field", "field", "field", "field", "barcode", "image"}));
        // its picture is in the firm's object store
        const QString picture = tag->fields.last().value;
        QVERIFY(picture.startsWith("template/10001/"));
        QVERIFY(h.sb.cos().contains(picture));

        FetchArgs call{.url = QStringLiteral("other/template/label/field")};
        const auto reply = QCoro::waitFor(DioUtils::instance().fetch<LabelFieldEntity>(std::move(call)));
        const QList<LabelFieldData> fields = reply.payload().value_or(QList<LabelFieldData>());
        // The keys a label can answer for. An entity the server offers but toJson() does not know
        // would print as a bare title, as the "no such key" row of fieldValues shows, so each one
        // except "attr" is looked up here.
        const Json keys = LabelGoods().toJson();
        QStringList attrs;
        for (const LabelFieldData &f : fields) {
            const QString entity = f.entity.value_or(QString());
            // An attribute is not a key of its own: the entity is "attr" and exValue holds the id
            // of the attribute type, here 32 for 面料, which is matched with typeId when the label
            // is filled.
            if (entity == "attr")
                attrs << f.title + ":" + f.exValue.value_or(QString());
            else
                QVERIFY2(keys.contains(entity.toStdString()), qPrintable(entity));
            QVERIFY(!f.title.isEmpty());
        }
        QVERIFY(attrs.contains("面料:32"));
    }

    // A goods gives one label per spec, colour and size, spec first, priced at
    // the firm's default level.
    void goodsLabels() {
        LabelHost h;
        const QList<LabelGoodsPtr> labels = QCoro::waitFor(PrintLabelModel::buildGoodsLabel(2051));
        // 3 specs × 2 colours × 3 sizes. The size changes fastest and the spec slowest: index 0 is
        // 件/黑色/M, index 1 is 件/黑色/L and index 17 is 箱/藏青/XL.
        QCOMPARE(labels.size(), 18);
        QCOMPARE(variant(*labels.first()), QStringLiteral("件/黑色/M"));
        QCOMPARE(variant(*labels[1]), QStringLiteral("件/黑色/L"));
        QCOMPARE(variant(*labels.last()), QStringLiteral("箱/藏青/XL"));
        QCOMPARE(labels.first()->price, 79.0);
        QCOMPARE(labels.last()->price, 1500.0);
        // cartPrice follows the price of the label's own spec, so the last label has the 1500 of a
        // 箱 in both fields.
        QCOMPARE(labels.last()->cartPrice, 1500.0);
        for (const auto &l : labels)
            QCOMPARE(l->qty, qint64(1));
        QCOMPARE(labels.first()->barcode.value_or(QString()), QStringLiteral("6901234567892"));
        // a goods with a fabric carries it to every label
        const Json &fabric = goodsWhere(h.sb, [](const Json &g) { return g.value("attr", Json::array()).size() == 2; });
        const QList<LabelGoodsPtr> woven = QCoro::waitFor(PrintLabelModel::buildGoodsLabel(idOf(fabric)));
        QVERIFY(!woven.isEmpty());
        QStringList types;
        for (const BillGoodsAttrData &a : woven.last()->attr)
            types << QString::number(a.typeId.value_or(0)) + ":" + a.names.value_or(QString());
        // Type id and name of each attribute, in the order of the goods' own data. The last label
        // is checked, as it is the one that would miss them if only the first were filled.
        QCOMPARE(types, (QStringList{"31:" + QString::fromStdString(fabric["attr"][0]["attr_list"][0]["name"].get<std::string>()),
                                     "32:" + QString::fromStdString(fabric["attr"][1]["attr_list"][0]["name"].get<std::string>())}));
        // Earlier calls are dropped, so the counts below belong to a single build: one request for
        // the goods and one for its attributes, however many labels come out.
        h.sb.server().clearRequests();
        QCoro::waitFor(PrintLabelModel::buildGoodsLabel(2051));
        QCOMPARE(queriesOf(h.sb, "GET", "base/goods/info").size(), 1);
        QCOMPARE(queriesOf(h.sb, "POST", "bill/goods/attr").first(),
                 (QList<QPair<QString, QString>>{{"goods_id_list", "2051"}}));
        // a goods without colours and sizes: one label per spec
        const Json &single = goodsWhere(h.sb, [](const Json &g) {
            return g["color"].empty() && g["size"].empty() && g["specs"].size() == 1;
        });
        const QList<LabelGoodsPtr> plain = QCoro::waitFor(PrintLabelModel::buildGoodsLabel(idOf(single)));
        QCOMPARE(plain.size(), 1);
        QCOMPARE(variant(*plain.first()), QString::fromStdString(single["specs"][0]["name"].get<std::string>()) + "//");
        // An id the firm does not have gives an empty list, not an error and not a label without
        // data.
        QVERIFY(QCoro::waitFor(PrintLabelModel::buildGoodsLabel(999999)).isEmpty());
    }

    // What a filled element shows.
    void fieldValues_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("entity");
        QTest::addColumn<QString>("exValue");
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("endZero");
        QTest::addColumn<bool>("barcode");
        QTest::addColumn<QString>("shows");
        // The title "价：" goes in front of the value for type "field" only; barcode and text rows
        // expect no title. A price of 0 is still printed as "0", while a missing value, an unknown
        // key or an attribute the label lacks leaves the title alone.
        QTest::newRow("price") << "field" << "price" << "" << 12.0 << false << true << "价：12";
        QTest::newRow("price, end zeros kept") << "field" << "price" << "" << 12.0 << true << true << "价：12.0";
        QTest::newRow("no price") << "field" << "price" << "" << 0.0 << false << true << "价：0";
        QTest::newRow("fraction") << "field" << "price" << "" << 12.5 << false << true << "价：12.5";
        // The 3 is the label's quantity set in fieldValues(), not the price column, which this row
        // does not use.
        QTest::newRow("copies") << "field" << "qty" << "" << 1.0 << false << true << "价：3";
        QTest::newRow("text value") << "field" << "name" << "" << 1.0 << false << true << "价：男士纯棉圆领T恤";
        QTest::newRow("none") << "field" << "batch_code" << "" << 1.0 << false << true << "价：";
        QTest::newRow("no such key") << "field" << "colour" << "" << 1.0 << false << true << "价：";
        QTest::newRow("attribute") << "field" << "attr" << "32" << 1.0 << false << true << "价：纯棉,氨纶";
        QTest::newRow("other attribute") << "field" << "attr" << "31" << 1.0 << false << true << "价：";
        QTest::newRow("attribute id no number") << "field" << "attr" << "x" << 1.0 << false << true << "价：";
        QTest::newRow("barcode") << "barcode" << "barcode" << "" << 1.0 << false << true << "6901234567892";
        QTest::newRow("no barcode") << "barcode" << "barcode" << "" << 1.0 << false << false << "";
        QTest::newRow("text") << "text" << "" << "" << 1.0 << false << true << "固定";
    }
    void fieldValues() {
        QFETCH(QString, type);
        QFETCH(QString, entity);
        QFETCH(QString, exValue);
        QFETCH(double, price);
        QFETCH(bool, endZero);
        QFETCH(bool, barcode);
        QFETCH(QString, shows);
        // The first four arguments are the same in each row; endZero is what turns 12 into "12.0".
        billtest::setFirmDecimals(2, 2, 2, 2, endZero);
        // A copy of the label, so the price and attributes set here stay within this row.
        LabelGoods l = *label(1, 3, barcode ? QStringLiteral("6901234567892") : QString());
        l.price = price;
        BillGoodsAttrData fabric;
        fabric.goodsId = 1;
        fabric.typeId = 32;
        fabric.names = QStringLiteral("纯棉,氨纶");
        l.attr = {fabric};
        LabelTemplateDataFields f = element(type, entity, QStringLiteral("价："));
        // Given to each type on purpose: "text" must keep it, while "field" and "barcode" must
        // replace it with the label's data, even when that data is empty.
        f.value = QStringLiteral("固定");
        if (!exValue.isEmpty())
            f.exValue = exValue;
        LabelTemplateData t;
        t.fields = {f};
        // Writes the filled elements into the label and leaves the template as it was, so that one
        // template can serve many labels.
        PrintLabelModel::fillLabel(l, t);
        QCOMPARE(l.fields.size(), 1);
        QCOMPARE(l.fields.first().value, shows);
        // the template keeps its own value
        QCOMPARE(t.fields.first().value, QStringLiteral("固定"));
    }

    // The label values by key: 18 of them, in order, numbers as numbers.
    void labelJson() {
        // Json is the ordered variant of the library's type, so items() gives the keys in the
        // order toJson() wrote them and a plain list comparison checks that order.
        const Json j = label(7, 2)->toJson();
        QStringList keys;
        for (const auto &[k, v] : j.items())
            keys << QString::fromStdString(k);
        QCOMPARE(keys, (QStringList{"id", "name", "code", "photo", "attr", "unit_name", "barcode", "batch_code", "prod_date",
                                    "exp_days", "exp_date", "comment", "spec_name", "color_name", "size_name", "price",
                                    "cart_price", "qty"}));
        QVERIFY(j["price"].is_number());
        QVERIFY(j["qty"].is_number_integer());
        QVERIFY(j["attr"].is_array());
        // An unset optional becomes null while its key stays, so "no value" and "no such key" can
        // be told apart in the JSON.
        QVERIFY(j["batch_code"].is_null());
    }

    // One page per copy at the template's size; the texts as filled, one
    // picture object however many pages show it.
    void labelPdf() {
        LabelHost h;
        const LabelTemplateData tag = hangTag();
        QList<LabelGoodsPtr> labels = QCoro::waitFor(PrintLabelModel::buildGoodsLabel(2051)).mid(0, 3);
        // The quantities make 2 + 0 + 3 = 5 pages: pages 0 and 1 show the first label, the second
        // label has none, and pages 2 to 4 show the third.
        labels[0]->qty = 2;
        labels[1]->qty = 0;
        labels[2]->qty = 3;
        LabelImageCache cache;
        // Fills the elements of each label and collects the bytes of the pictures they use. The
        // hang tag has one image element, so three labels still make one cache entry.
        QCoro::waitFor(PrintLabelModel::buildPrintData(&cache, labels, tag));
        QCOMPARE(cache.size(), 1);
        // Decoded here and keyed as in the cache. The document arguments hold a pointer to this
        // hash, so it has to stay alive for as long as args is used.
        QHash<QString, QImage> pictures;
        for (auto it = cache.cbegin(); it != cache.cend(); ++it)
            pictures.insert(it.key(), QImage::fromData(it.value()));
        const QString family = printFontFamily(FontUtil::loadPrintFontBytes());
        const LabelDocumentArgs args{.labels = labels,
                                     .layout = {.widthMm = 40, .heightMm = 30, .fontSize = 7, .fontFamily = family, .pictures = &pictures}};
        const PrintDocument doc = labelDocument(args);
        Pdf pdf(doc.toPdf());
        QCOMPARE(pdf.pages(), 5);
        for (int i = 0; i < 5; ++i) {
            // 40 mm × 72 / 25.4 = 113.39 points, and 30 mm gives 85.04.
            QVERIFY(near(pdf.size(i).width(), 113.38582677165356));
            QVERIFY(near(pdf.size(i).height(), 85.03937007874016));
        }
        QVERIFY2(pdf.text(0).contains(pdfReadable("品名：男士纯棉圆领T恤")), qPrintable(pdf.text(0)));
        QVERIFY2(pdf.text(0).contains(pdfReadable("零售价：79")), qPrintable(pdf.text(0)));
        QVERIFY(pdf.text(0).contains(pdfReadable("面料："))); // the T-shirt names no fabric
        QVERIFY(pdf.text(0).contains("6901234567892"));
        // the picture is written once, not once a page
        QVERIFY(pdf.images() >= 1);
        // The same label object as in the longer list, printed as one page. If the picture were
        // written once a page, the five-page document would hold more image objects than this one.
        // The quantity is put back to 2 afterwards, because the documents built further down use
        // it.
        const QList<LabelGoodsPtr> one{labels[0]};
        const LabelDocumentArgs single{.labels = one, .layout = args.layout};
        labels[0]->qty = 1;
        QCOMPARE(Pdf(labelDocument(single).toPdf()).images(), pdf.images());
        labels[0]->qty = 2;
        // pages 3 to 5 are the third label's
        QCOMPARE(pdf.text(2), pdf.text(4));

        billtest::setFirmDecimals(2, 2, 2, 2, true);
        // The filled texts live in the labels, so the new number format shows only after they are
        // filled again; building the document alone would still print 79.
        QCoro::waitFor(PrintLabelModel::buildPrintData(&cache, labels, tag));
        Pdf zeros(labelDocument(args).toPdf());
        QVERIFY(zeros.text(0).contains(pdfReadable("零售价：79.0")));
        // no copies at all: no document (a writer would make one blank page)
        for (auto &l : labels)
            l->qty = 0;
        // args holds pointers to the same labels, so the zeros set through the list reach it
        // without new arguments.
        QVERIFY(labelDocument(args).isEmpty());
    }

    // The bars and the QR modules as printed (a mask a code, written once a
    // document) fall where their rectangles would: the PDF page rendered beside
    // the vector drawing of the same codes.
    void codesPrintAsTheirModules_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("value");
        QTest::newRow("EAN digits in Code 128") << "barcode" << "6901234567892";
        QTest::newRow("odd length with letters") << "barcode" << "NZ1029/01";
        QTest::newRow("QR of an address") << "qrcode" << "https://shop.kelvo.example/g/2051";
    }
    void codesPrintAsTheirModules() {
        QFETCH(QString, kind);
        QFETCH(QString, value);
        LabelTemplateDataFields f = element(kind);
        f.x = 2;
        f.y = 2;
        // For a QR code the width is its side in mm, so it is 20 here; for a barcode it is a
        // factor, so it is 1.
        f.width = kind == "qrcode" ? 20 : 1;
        f.height = 8;
        f.value = value;
        const LabelLayoutArgs layoutArgs{.widthMm = 40, .heightMm = 30, .fontSize = 7,
                                         .fontFamily = printFontFamily(FontUtil::loadPrintFontBytes())};
        // Laid out with the same arguments as the document below, so the drawing and the printed
        // page place the code in the same spot.
        const LabelLayout layout = layoutLabel({f}, layoutArgs);
        QCOMPARE(layout.pieces.size(), 1);
        const LabelPiece &piece = layout.pieces.first();
        // The element is set on the label directly, with its value already in place, so nothing
        // has to be filled from a template.
        auto l = label(1, 1);
        l->fields = {f};
        const LabelDocumentArgs args{.labels = {l}, .layout = layoutArgs};
        Pdf pdf(labelDocument(args).toPdf());
        // At 8 pixels a point the 40 mm page is about 907 pixels wide, enough for the narrow bars
        // to be compared pixel by pixel.
        const double scale = 8; // pixels a point
        const QSize size((layout.size * scale).toSize());
        const QImage printed = pdf.doc.render(0, size).convertToFormat(QImage::Format_Grayscale8);
        QImage drawn(size, QImage::Format_Grayscale8);
        // A new QImage holds undefined pixels, so it needs a background before the code is drawn.
        drawn.fill(Qt::white);
        {
            QPainter p(&drawn);
            p.scale(scale, scale);
            // Only the bars are drawn, at barsHeight. The digits below them are text on the
            // printed page and are kept out of the comparison by the box further down.
            if (piece.kind == LabelPiece::Kind::barcode)
                LabelCodes::drawBars(p, *piece.bars, QRectF(piece.box.topLeft(), QSizeF(piece.box.width(), piece.barsHeight)), Qt::black);
            else
                LabelCodes::drawQr(p, *piece.qr, piece.box, Qt::black);
        }
        // Shrunk by half a point on each side and rounded to whole points, so that the outline of
        // the code, where the two renderers may round differently, does not count.
        const QRect codeBox = (piece.kind == LabelPiece::Kind::barcode
                                   ? QRectF(piece.box.topLeft(), QSizeF(piece.box.width(), piece.barsHeight))
                                   : piece.box)
                                  .adjusted(0.5, 0.5, -0.5, -0.5)
                                  .toRect();
        int differ = 0, dark = 0, all = 0;
        for (int y = int(codeBox.top() * scale); y < int(codeBox.bottom() * scale); ++y)
            for (int x = int(codeBox.left() * scale); x < int(codeBox.right() * scale); ++x) {
                // Both images become black or white at mid grey, so soft edges do not count as a
                // difference by themselves.
                const bool a = qGray(printed.pixel(x, y)) < 128, b = qGray(drawn.pixel(x, y)) < 128;
                // Edges may fall apart by the renderers' rounding, well under
                // half a module (six pixels here).
                bool near = false;
                // A printed pixel passes when the drawing has the same shade at most 3 pixels
                // aside or 1 pixel up or down. The local flag hides the near() function inside
                // this loop.
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -3; dx <= 3 && !near; ++dx)
                        near = (qGray(drawn.pixel(x + dx, y + dy)) < 128) == a;
                differ += !near;
                dark += b;
                ++all;
            }
        // Makes sure there is a code to compare: two blank images would agree in each pixel. More
        // than a fifth of the area has to be dark.
        QVERIFY(dark > all / 5);
        // A flipped, shifted or missing module is hundreds of pixels.
        QVERIFY2(differ < all / 200, qPrintable(QStringLiteral("%1 of %2 pixels differ").arg(differ).arg(all)));
    }

    // The sizes of the pieces: the barcode's by its characters and height, a
    // stretched text by its display width, a text across the label by its alignment.
    void pieceGeometry() {
        // Builds one element; the defaults put it at x 3 and y 2, not across the label. The
        // numbers w and hgt mean different things by type: factors for text, a side in mm for a QR
        // code.
        auto f = [](const QString &type, QString value, double w, double hgt, qint64 x = 3, qint64 across = 0, qint64 align = 0) {
            LabelTemplateDataFields e = element(type);
            e.value = value;
            e.width = w;
            e.height = hgt;
            e.x = x;
            e.y = 2;
            e.spaceBetween = across;
            e.align = align;
            return e;
        };
        // Seven elements go in and five pieces come out. The two dropped barcodes close the gap,
        // so the indexes below count pieces, not elements: the first text is piece 1 and the QR
        // code is piece 4.
        const LabelLayout layout = layoutLabel({f("barcode", "6901234567892", 1, 10), f("barcode", "", 1, 10),
                                                f("barcode", "条码", 1, 10), f("text", "ab货", 2, 1),
                                                f("text", "ab货", 1, 1.2), f("text", "右", 1, 1, 20, 1, 2),
                                                f("qrcode", "https://k.example", 16, 0)},
                                               {.widthMm = 40, .heightMm = 30, .fontSize = 10});
        // no bars without a value, nor for characters Code 128 cannot take
        QCOMPARE(layout.pieces.size(), 5);
        const LabelPiece &bars = layout.pieces[0];
        QCOMPARE(bars.kind, LabelPiece::Kind::barcode);
        QVERIFY(near(bars.box.width(), 90.56692913385827, 0.01));
        // 42.52 points are 15 mm, from a height of 10.
        QVERIFY(near(bars.box.height(), 42.51968503937008, 0.01));
        QCOMPARE(bars.fontSize, 9.0);
        QVERIFY(bars.bold);
        // The box holds the bars and the digits beneath them, so the bars have to be shorter than
        // the box.
        QVERIFY(bars.barsHeight > 30 && bars.barsHeight < bars.box.height());
        QVERIFY(!bars.bars->bars.isEmpty());
        const LabelPiece &wide = layout.pieces[1];
        QVERIFY(wide.stretched);
        // The two Latin letters take one column each and the Chinese character two, which makes
        // the 4 columns.
        QCOMPARE(wide.box.size(), QSizeF(40, 10)); // 2 × 10 × 4 columns × 0.5
        const LabelPiece &tall = layout.pieces[2];
        QVERIFY(tall.stretched);
        // 1.2 × the font size of 10. A height factor other than 1 is enough to make a text
        // stretched, even at width 1.
        QCOMPARE(tall.box.height(), 12.0);
        const LabelPiece &right = layout.pieces[3];
        QVERIFY(!right.stretched);
        QVERIFY(near(right.box.right(), 40 * kLabelPointsPerMm, 0.01)); // against the right edge, whatever its x
        const LabelPiece &qr = layout.pieces[4];
        QCOMPARE(qr.kind, LabelPiece::Kind::qrcode);
        QVERIFY(near(qr.box.width(), 16 * kLabelPointsPerMm, 0.01));
        QCOMPARE(qr.box.width(), qr.box.height());
        // 21 modules a side is the smallest QR code there is.
        QVERIFY(qr.qr->size >= 21);
        // a goods' labels share one encoding
        QCOMPARE(LabelCodes::code128("6901234567892").get(), bars.bars.get());
    }

    // The goods' labels in the form: the template row, the count row and one
    // page per copy at the template's size, pages standing apart by the gap.
    void formShowsTheLabels() {
        LabelHost h;
        auto t = PrintLabelForm::openForGoods(2051);
        PrintLabelForm *form = h.form();
        QVERIFY(form);
        // One label for each combination of spec, colour and size of goods 2051, each with one
        // copy, hence also the 18 pages below.
        QCOMPARE(form->labels().size(), 18);
        QVERIFY(drive::shows(form->templateRow(), "40x30吊牌"));
        QVERIFY(drive::shows(form->templateRow(), "宽40mm 高30mm"));
        QVERIFY(drive::shows(form->countRow(), "共 ┋1┋ 款货品 ┋18┋ 张标签"));
        // The page takes the template's 40 × 30 mm with no margins, so the layout may use the tag
        // up to its edge.
        QCOMPARE(form->pageFormat(), (PageFormat{113.38582677165356, 85.03937007874016, 0, 0, 0, 0}));
        Pdf pdf(*form->pdfBytes());
        QCOMPARE(pdf.pages(), 18);
        QVERIFY(near(pdf.size(17).width(), 113.39));
        QVERIFY(form->preview());
        QCOMPARE(form->preview()->args().pageMargin->top, 3.0); // 1.5 × the 2 mm gap
        QCOMPARE(form->preview()->args().decoration, QColor::fromRgba(0xFF94D2F8));
        QVERIFY(!form->loadingView()->isVisible());
        // the title button closes the window
        drive::press(form->findChild<ExIconButton *>("closeLabelForm"));
        // Waits until no label form is on top; another route may still be there, or none at all.
        QVERIFY(waitUntil([] { return !ModalRoute::top() || !ModalRoute::top()->findChild<PrintLabelForm *>(); }));
    }

    // The sheet of a goods in 3 specs × 2 colours × 3 sizes, as the goods list
    // prints it: every page names its own SKU and price, each under its barcode,
    // and nothing runs off the tag. Written for people to look at.
    void sheetOfAGoods() {
        LabelHost h;
        // The overload for a list of goods, with one entry. It has to give the same 18 labels as
        // the call with a single id in the test above.
        auto t = PrintLabelForm::openForGoods(QList<int>{2051});
        PrintLabelForm *form = h.form();
        QVERIFY(form);
        const QList<LabelGoodsPtr> labels = form->labels();
        QCOMPARE(labels.size(), 18);
        // Written before the pages are checked, so the file is there to look at even when a check
        // fails.
        QFile out(gallery::dir(QStringLiteral("print")) + QStringLiteral("/labels_goods_2051.pdf"));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(*form->pdfBytes());
        out.close();
        Pdf pdf(*form->pdfBytes());
        QCOMPARE(pdf.pages(), 18);
        for (int i = 0; i < labels.size(); ++i) {
            const LabelGoods &l = *labels[i];
            // Reading text back from a PDF may put spaces between pieces, so they are removed
            // before searching.
            const QString text = pdf.text(i).remove(u' ');
            // Page i belongs to label i only because each label has exactly one copy. The price is
            // turned into text by the same function printing uses, so the number format matches.
            for (const QString &part : {l.colorName, l.sizeName, PrintModel::valueText(Json(l.price)), l.barcode.value_or(QString())})
                QVERIFY2(text.contains(pdfReadable(part)), qPrintable(QStringLiteral("%1: %2 in %3").arg(i).arg(part, text)));
        }
    }

    // Until its template arrives the form and its print button have the roll's page:
    // 80 mm wide, without end, 5 mm margins.
    void rollPageBeforeTheTemplate() {
        LabelHost h;
        // Holds back the template for four seconds, so the state before its arrival lasts long
        // enough to be checked.
        h.sb.server().delayNext("GET", kList, 4000);
        auto t = PrintLabelForm::open({label(1, 1)});
        PrintLabelForm *form = nullptr;
        QVERIFY(waitUntil([&] {
            form = ModalRoute::top() ? ModalRoute::top()->findChild<PrintLabelForm *>() : nullptr;
            return form && form->printButton()->isVisible();
        }));
        QVERIFY(!form->pdfBytes());
        const double mm5 = 14.173228346456694;
        // 80 mm × 72 / 25.4 = 226.77 points and 5 mm = 14.17. Infinity stands for a roll without
        // end; it equals itself, so the comparison with the form's page holds.
        const PageFormat roll{226.7716535433071, std::numeric_limits<double>::infinity(), mm5, mm5, mm5, mm5};
        QCOMPARE(form->pageFormat(), roll);
        QCOMPARE(form->printButton()->args().pageFormat, roll);
        QVERIFY(std::isinf(form->printButton()->args().pageFormat.height));
        // form() returns once the document is built, so from here on the page has the template's
        // height of 30 mm.
        QVERIFY(h.form()); // the template arrives in its time
        QCOMPARE(form->pageFormat().height, 85.03937007874016);
    }

    // A firm without templates: the toast, and the window closes.
    void formWithoutTemplate() {
        // This account has no templates, so both requests come back empty, as in the last row of
        // loadTemplate_data().
        LabelHost h(QStringLiteral("13800138200"));
        auto t = PrintLabelForm::open({label(1, 1)});
        QVERIFY(waitUntil([&] { return h.toasts.texts().contains(kFailed); }));
        QVERIFY(waitUntil([] { return !ModalRoute::top() || !ModalRoute::top()->findChild<PrintLabelForm *>(); }));
    }

    // No copies at all: no document and no blank page; the note says so, and so does printing.
    void noCopies() {
        LabelHost h;
        auto t = PrintLabelForm::open({label(1, 0)});
        PrintLabelForm *form = nullptr;
        // LabelHost::form() waits for a document, which never comes here. buildCount() above 0
        // with an idle form shows that a build was tried and has ended.
        QVERIFY(waitUntil([&] {
            form = ModalRoute::top() ? ModalRoute::top()->findChild<PrintLabelForm *>() : nullptr;
            return form && form->buildCount() > 0 && !form->isBusy();
        }));
        QVERIFY(!form->pdfBytes());
        // Building once more by hand gives nothing either, so the empty result is not just a
        // matter of timing.
        QVERIFY(!form->_buildLabelPdf());
        QVERIFY(form->loadingView()->isVisible());
        QVERIFY(drive::shows(form->loadingView(), PrintLabelForm::kNoCopies));
        drive::press(form->printButton()->pdfButton());
        QVERIFY(waitUntil([&] { return h.toasts.texts().contains(PrintLabelForm::kNoCopies); }));
        // Printing stops at the toast: the user is not asked for a file name when there is nothing
        // to save.
        QVERIFY(h.dialogs.saveAsked.isEmpty());
    }

    // The copies picker: a header per run of one goods, the batch editor
    // raising every label of its goods; saving rebuilds the document with the
    // new page count, closing without saving puts the copies back.
    void copiesPicker() {
        LabelHost h;
        // The list is goods 1, 1, 2, 1 with 1 + 0 + 2 + 1 = 4 copies. Goods 1 is split by goods 2
        // on purpose, to tell a run from a goods. The test keeps the same pointers as the form, so
        // it can read the quantities directly.
        QList<LabelGoodsPtr> labels{label(1, 1), label(1, 0), label(2, 2), label(1, 1)};
        labels[2]->name = QStringLiteral("女士高腰牛仔裤");
        labels[1]->colorName = QStringLiteral("白色");
        labels[1]->sizeName = QStringLiteral("L");
        auto t = PrintLabelForm::open(labels);
        PrintLabelForm *form = h.form();
        QVERIFY(form);
        QCOMPARE(Pdf(*form->pdfBytes()).pages(), 4);
        const auto openPicker = [&]() -> LabelSelectGoodsWidget * {
            // Opens the picker from the count row and waits until its summary exists, as the
            // widget is found before it is built. Returns null when no picker came up, so the
            // caller checks it.
            drive::press(form->countRow());
            LabelSelectGoodsWidget *p = nullptr;
            waitUntil([&] {
                p = ModalRoute::top() ? ModalRoute::top()->findChild<LabelSelectGoodsWidget *>() : nullptr;
                return p && p->summaryGoods();
            });
            QTest::qWait(50);
            return p;
        };
        LabelSelectGoodsWidget *picker = openPicker();
        QVERIFY(picker);
        // Counts different goods, not runs: two, although there are three headers.
        QCOMPARE(picker->summaryGoods()->text(), QString("共 ┋2┋ 款货品"));
        QCOMPARE(picker->summaryLabels()->text(), QString("合计 ┋4┋ 张标签"));
        // goods 1 stands in two runs: three headers
        QCOMPARE(picker->batchEditors().size(), 3);
        QCOMPARE(picker->labelEditors().size(), 4);
        QVERIFY(drive::shows(picker, "件/白色/L"));
        QtyEditor *second = picker->labelEditors()[1];
        QCOMPARE(second->shownText(), QString()); // 0 copies: an empty box, no minus
        QVERIFY(!second->minusButton()->isVisible());
        // the first label of goods 2 has copies, so no "批量输入" there
        QCOMPARE(picker->batchEditors()[1]->shownText(), QString("2"));
        drive::press(picker->labelEditors()[0]->minusButton());
        QCOMPARE(labels[0]->qty, qint64(0));
        QCOMPARE(picker->batchEditors()[0]->shownText(), QString("批量输入"));
        // The third header's own run still has a label with 1 copy. It shows the prompt because a
        // header goes by the first label of its goods in the whole list, and that one is now 0.
        QCOMPARE(picker->batchEditors()[2]->shownText(), QString("批量输入"));
        // plus on a header: every label of the goods, in both runs
        drive::press(picker->batchEditors()[2]->plusButton());
        // Each label of goods 1 goes up by one from its own number: 0, 0, 1 become 1, 1, 2. Goods
        // 2 stays at 2, so the sum is 6.
        QCOMPARE(labels[0]->qty, qint64(1));
        QCOMPARE(labels[1]->qty, qint64(1));
        QCOMPARE(labels[3]->qty, qint64(2));
        QCOMPARE(labels[2]->qty, qint64(2));
        QCOMPARE(picker->summaryLabels()->text(), QString("合计 ┋6┋ 张标签"));
        drive::press(picker->batchEditors()[1]->plusButton());
        QCOMPARE(labels[2]->qty, qint64(3));
        // the batch minus leaves labels at 0 alone
        drive::press(picker->labelEditors()[1]->minusButton());
        // Label 1 has just been set back to 0, so goods 1 stands at 1, 0, 2. The batch minus makes
        // that 0, 0, 1: no quantity goes below zero.
        drive::press(picker->batchEditors()[0]->minusButton());
        QCOMPARE(labels[0]->qty, qint64(0));
        QCOMPARE(labels[1]->qty, qint64(0));
        QCOMPARE(labels[3]->qty, qint64(1));
        // Goods 2 goes from 3 to 4, which gives the 5 pages after saving.
        drive::press(picker->batchEditors()[1]->plusButton());
        // the form waits for the save
        QCOMPARE(Pdf(*form->pdfBytes()).pages(), 4);
        // Noted before the press, so that the wait below ends with a new build and not with the
        // one already counted.
        const int builds = form->buildCount();
        drive::press(picker->findChild<ExIconButton *>("labelGoodsSave"));
        QVERIFY(waitUntil([&] { return form->buildCount() > builds; }));
        QCOMPARE(Pdf(*form->pdfBytes()).pages(), 5); // 0 + 0 + 4 + 1
        QVERIFY(drive::shows(form->countRow(), "共 ┋2┋ 款货品 ┋5┋ 张标签"));

        // changed, then closed without saving: the copies the preview shows
        picker = openPicker();
        QVERIFY(picker);
        drive::press(picker->batchEditors()[1]->plusButton());
        // The change reaches the shared label at once, before any save, which is why closing has
        // to put it back.
        QCOMPARE(labels[2]->qty, qint64(5));
        QTest::keyClick(picker->findChild<QWidget *>("labelGoodsList"), Qt::Key_Escape);
        QVERIFY(waitUntil([] { return !ModalRoute::top()->findChild<LabelSelectGoodsWidget *>(); }));
        QTest::qWait(20);
        // Retried, because the quantity may be put back shortly after the picker has left the
        // screen. It returns to the saved 4, not to the 2 the test began with.
        QTRY_COMPARE(labels[2]->qty, qint64(4));
        QCOMPARE(form->labelCount(), 5);
        QCOMPARE(Pdf(*form->pdfBytes()).pages(), 5);
    }

    // A template chosen in the picker is stored and drawn; the next form opens with it.
    void chosenTemplate() {
        LabelHost h;
        auto t = PrintLabelForm::open({label(1, 2)});
        PrintLabelForm *form = h.form();
        QVERIFY(form);
        drive::press(form->templateRow());
        QVERIFY(waitUntil([&] { return ModalRoute::top() && ModalRoute::top()->findChild<LabelSelectTemplateWidget *>(); }));
        const auto all = QCoro::waitFor(DioUtils::instance().fetch<LabelTemplateEntity>(FetchArgs{.url = kList}));
        // The second template of the garment shop, the 50 × 30 mm price tag with id 2.
        const LabelTemplateData priceTag = all.payload()->at(1);
        const int builds = form->buildCount();
        // Closes the picker with the template as its result, which stands for a click on that
        // entry.
        Routes::inst().back(priceTag);
        QVERIFY(waitUntil([&] { return form->buildCount() > builds && !form->isBusy(); }));
        QCOMPARE(SpUtil::getInt(PrintLabelModel::kTemplateKey).value_or(0), qint64(2));
        QVERIFY(drive::shows(form->templateRow(), "50x30价签"));
        Pdf pdf(*form->pdfBytes());
        QCOMPARE(pdf.pages(), 2);
        QVERIFY(near(pdf.size().width(), 50 * kLabelPointsPerMm));
        QVERIFY(pdf.text(0).contains(pdfReadable("规格：件")));
        drive::press(form->findChild<ExIconButton *>("closeLabelForm"));
        // form() searches the route on top, so the old form has to be gone before the next one
        // opens, or it could be found in its place.
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));

        auto again = PrintLabelForm::open({label(1, 1)});
        PrintLabelForm *next = h.form();
        QVERIFY(next);
        // Nothing passes the template to the new form; it comes from the id stored when the
        // template was chosen.
        QCOMPARE(next->currentTemplate()->name, QStringLiteral("50x30价签"));
        // the preview's edit button opens the designer on the template
        drive::press(next->preview()->editButton());
        QVERIFY(waitUntil([&] {
            auto *p = ModalRoute::top() ? ModalRoute::top()->findChild<LabelTemplatePage *>() : nullptr;
            return p && p->templateData().id.value_or(0) == 2;
        }));
    }

    // Font size and font file build the document again; the font chosen here
    // starts the next form while its file is there; "还原默认字体" goes back.
    void fontSizeAndFont() {
        LabelHost h;
        QString file;
        // Takes the first of these fonts that exists; once file is set, the later one is passed
        // over.
        for (const char *f : {"/usr/share/fonts/opentype/noto/NotoSerifCJK-Regular.ttc",
                              "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"})
            if (QFile::exists(f) && file.isEmpty())
                file = f;
        QVERIFY2(!file.isEmpty(), "scripts/setup installs the fonts this test chooses from");
        auto t = PrintLabelForm::open({label(1, 1)});
        PrintLabelForm *form = h.form();
        QVERIFY(form);
        int builds = form->buildCount();
        drive::press(form->otherPanel()->stepper()->increaseButton());
        // One step is half a point, from the 7 that LabelHost set.
        QCOMPARE(labelFontSize, 7.5);
        // Checked without waiting: the document is built again within the press itself. The font
        // file below comes through a dialog, so that build has to be awaited.
        QCOMPARE(form->buildCount(), builds + 1);
        // The answer the file dialog will give when the button asks for a font.
        h.dialogs.chosen = {file};
        builds = form->buildCount();
        drive::press(form->findChild<ExIconButton *>("fontFileButton"));
        QVERIFY(waitUntil([&] { return form->buildCount() > builds; }));
        QCOMPARE(SpUtil::getString("desktopLabelPath").value_or(QString()), file);
        QVERIFY(drive::shows(form->otherPanel(), QFileInfo(file).fileName()));
        drive::press(form->findChild<ExIconButton *>("closeLabelForm"));
        QVERIFY(waitUntil([] { return !ModalRoute::top(); }));

        auto again = PrintLabelForm::open({label(1, 1)});
        PrintLabelForm *next = h.form();
        QVERIFY(next);
        // The next form finds the font through the stored path; the panel shows just the file
        // name.
        QVERIFY(drive::shows(next->otherPanel(), QFileInfo(file).fileName()));
        builds = next->buildCount();
        QVERIFY(next->otherPanel()->resetButton());
        drive::press(next->otherPanel()->resetButton());
        // Going back to the default builds the document within the press, as the font size does,
        // and clears the stored path, so later forms start without the file.
        QCOMPARE(next->buildCount(), builds + 1);
        QCOMPARE(SpUtil::getString("desktopLabelPath").value_or(QString()), QString());
        QVERIFY(!drive::shows(next->otherPanel(), QFileInfo(file).fileName()));
    }

    // The form with each template of the garment shop, and the picker, in both looks.
    void shots_data() { gallery::addLooks(); }
    void shots() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        LabelHost h;
        h.win->resize(1440, 900);
        for (qint64 id : {1, 2}) {
            // Stored before the form opens, so the form loads this template as if it had been
            // chosen earlier.
            SpUtil::putInt(PrintLabelModel::kTemplateKey, id);
            auto t = PrintLabelForm::openForGoods(2051);
            PrintLabelForm *form = h.form();
            QVERIFY(form);
            // The pages are drawn for the preview after the document is ready, so a picture taken
            // right after form() could show an empty one.
            QVERIFY(waitUntil([&] { return form->preview()->rasterCount() > 0 && !form->preview()->isRastering(); }));
            QTest::qWait(100);
            saveShot(h, gallery::dir("print"), QString("label_form_%1_%2").arg(id).arg(dark ? "dark" : "light"));
            // The copies picker is photographed once a look, with the second template.
            if (id == 2) {
                drive::press(form->countRow());
                QVERIFY(waitUntil([] { return ModalRoute::top() && ModalRoute::top()->findChild<LabelSelectGoodsWidget *>(); }));
                QTest::qWait(300);
                saveShot(h, gallery::dir("print"), QString("label_picker_%1").arg(dark ? "dark" : "light"));
                Routes::inst().back();
                QTest::qWait(50);
            }
            Routes::inst().back();
            // The next round has to start without the old form, since form() would find it.
            QVERIFY(waitUntil([] { return !ModalRoute::top(); }));
        }
        gallery::useLook(false);
    }

    // A goods bill's lines: one label per SKU or batch, copies cut to whole
    // numbers, batch code and expiry with each batch.
    void billLineLabels() {
        LabelHost h(QStringLiteral("13800138100"));
        // The food shop's data is read straight from the sandbox, so the test finds its goods by
        // name and need not know their ids.
        const SandboxWorld &food = SandboxWorld::of(h.sb.server(), SandboxWorld::Firm::food);
        const Json *yoghurt = nullptr;
        for (const Json &g : food.goods().all())
            if (g.value("name", "") == "原味酸奶")
                yoghurt = &g;
        QVERIFY(yoghurt);
        GoodsBillForm *f = h.open(1);
        QVERIFY(f);
        auto line = addLine(f->bm, idOf(*yoghurt));
        QVERIFY(line && line->batchState);
        QCOMPARE(line->expDays, 21);
        // The SKU has no quantity of its own here; the copies come from its two batches.
        GoodsSku *sku = addSku(*line, firstSpec(*yoghurt), 0, 0, 0);
        addBatch(*sku, QStringLiteral("SN2301"), QStringLiteral("2023-01-10"), 3);
        addBatch(*sku, QStringLiteral("SN2302"), QStringLiteral("2023-01-20"), 2.5);
        // another goods in a SKU line without batches
        const Json *plainFood = nullptr;
        // There is no early exit, so the last goods that fits is taken. It must not be the
        // yoghurt, or both lines would have the same id.
        for (const Json &g : food.goods().all())
            if (g.value("id", 0) != idOf(*yoghurt) && g["color"].empty() && g["size"].empty())
                plainFood = &g;
        QVERIFY(plainFood);
        const Json &plain = *plainFood;
        auto other = addLine(f->bm, idOf(plain));
        addSku(*other, firstSpec(plain), 0, 0, 0.8);
        f->bm.refreshTotal();
        // Drops the requests made while filling the bill, so the first attribute request below is
        // the one for the labels.
        h.sb.server().clearRequests();
        drive::press(button(f, "打印标签"));
        PrintLabelForm *form = h.form();
        QVERIFY(form);
        const QList<LabelGoodsPtr> &labels = form->labels();
        // Two batches of the yoghurt and one SKU without batches.
        QCOMPARE(labels.size(), 3);
        QCOMPARE(labels[0]->qty, qint64(3));
        QCOMPARE(labels[0]->batchCode.value_or(QString()), QStringLiteral("SN2301"));
        QCOMPARE(labels[0]->prodDate.value_or(QString()), QStringLiteral("2023-01-10"));
        QCOMPARE(labels[0]->expDays.value_or(0), qint64(21));
        // 21 days after 2023-01-10 is 2023-01-31; for the second batch, 2023-01-20 leads to
        // 2023-02-10.
        QCOMPARE(labels[0]->expDate.value_or(QString()), QStringLiteral("2023-01-31"));
        // 2.5 is cut to 2, not rounded to 3.
        QCOMPARE(labels[1]->qty, qint64(2));
        QCOMPARE(labels[1]->batchCode.value_or(QString()), QStringLiteral("SN2302"));
        QCOMPARE(labels[1]->expDate.value_or(QString()), QStringLiteral("2023-02-10"));
        QCOMPARE(labels[2]->qty, qint64(0)); // 0.8 of a label: none printed, the label stays
        QVERIFY(!labels[2]->batchCode);
        const QString ids = QString::number(idOf(*yoghurt)) + "," + QString::number(idOf(plain));
        // One request for both goods, in the order of the lines. The yoghurt is named once,
        // although it has two labels.
        QCOMPARE(queriesOf(h.sb, "POST", "bill/goods/attr").first(), (QList<QPair<QString, QString>>{{"goods_id_list", ids}}));
        // the food shop's label prints batch and dates
        QCOMPARE(form->currentTemplate()->name, QStringLiteral("60x40食品标签"));
        Pdf pdf(*form->pdfBytes());
        // 3 + 2 + 0 pages, so page 0 belongs to the first batch and page 4 is the last copy of the
        // second.
        QCOMPARE(pdf.pages(), 5);
        QVERIFY2(pdf.text(0).contains(pdfReadable("到期日期：2023-01-31")), qPrintable(pdf.text(0)));
        // (the reader cannot map back digits shaped inside a Latin run: the code reads as "SN")
        QVERIFY2(pdf.text(4).contains(pdfReadable("批次：SN")), qPrintable(pdf.text(4)));
        QVERIFY(pdf.text(4).contains(pdfReadable("到期日期：2023-02-10")));
    }
};

} // namespace labelprint

using labelprint::TestLabelPrint;
// The using above lets the macro name the class without its namespace. The .moc include below is
// needed because a Q_OBJECT class defined in a .cpp file has its generated code compiled into that
// same file.
KELVO_TEST_CLASS(TestLabelPrint);
#include "tst_label_print.moc"
