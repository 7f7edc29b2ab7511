#include "model/bill/subject_model.h"
#include "print/pdf/pdf_band_layout.h"
#include "print/pdf/pdf_band_painter.h"
#include "print_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "util/font_util.h"

#include <QFile>
#include <QSet>
#include <QTest>

using namespace printtest;
using namespace billtest;
using Json = nlohmann::ordered_json;

namespace {

const char *const kColours[] = {"藏青色", "白色"};
const char *const kSizes[] = {"S", "M", "XL"};

// A sale of `goods` colour × size goods (2 colours × 3 sizes, prices with
// cents, codes with a slash), paid in part, in memory.
void fillSale(BM &bm, int goods) {
    bm.typeId = 4;
    bm.id = 700 + goods;
    bm.code = QStringLiteral("XS202612280001");
    bm.warehouse = warehouse(1, QStringLiteral("总仓"));
    bm.warehouse.address = QStringLiteral("杭州市上城区四季青服装市场一楼A108");
    bm.tp.name = QStringLiteral("杭州四季青服饰批发部");
    bm.owner.name = QStringLiteral("李小梅");
    bm.comment = QStringLiteral("周五前送到九堡仓");
    for (int i = 0; i < goods; ++i) {
        auto line = std::make_shared<CartGoods>(&bm);
        line->id = 30000 + i;
        line->code = QStringLiteral("NZ%1/%2").arg(1029 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
        line->name = i % 2 ? QStringLiteral("女士法式复古碎花连衣裙%1号").arg(i) : QStringLiteral("纯棉T恤%1").arg(i);
        line->unitName = QStringLiteral("件");
        line->specCount = 1;
        line->sizeCount = 3;
        line->colorCount = 2;
        line->whseId = 1;
        for (int k = 0; k < 6; ++k) {
            auto sku = std::make_shared<GoodsSku>(line.get());
            sku->ids = {31, 21 + k % 3, 11 + k / 3};
            sku->names = {QStringLiteral("件"), QString::fromUtf8(kSizes[k % 3]), QString::fromUtf8(kColours[k / 3])};
            sku->price = 188.5 + i % 7;
            sku->setCartPrice(sku->price);
            sku->setQty(1 + (i + k) % 4);
            line->skuList.append(sku);
        }
        bm.cartGoodsList.append(line);
    }
    auto cash = std::make_shared<SubjectItem>();
    cash->name = QStringLiteral("现金");
    cash->code = QStringLiteral("1001");
    cash->money = 300.0;
    cash->isSelect = true;
    bm.cash.items = {cash};
    bm.cash.refreshMoney();
    bm.refreshTotal();
}

// The demo garment shop's templates that print a sale.
QList<Json> saleTemplates() {
    QList<Json> out;
    for (const Json &t : sandboxData(QStringLiteral("other/print_templates.json")).at("garment")) {
        const QStringList types = QString::fromStdString(t.value("bill_type_id", std::string())).split(u',', Qt::SkipEmptyParts);
        if (types.isEmpty() || types.contains(QStringLiteral("4")))
            out << t;
    }
    return out;
}

bool isTable(const PrintRow &r) { return r.templateRow && r.templateRow->rowType() == QLatin1String("table"); }

bool isBorder(const PrintRow &r) {
    return !r.cells.isEmpty() && r.cells.first().field && r.cells.first().field->style == PrintStyle::gridLine;
}

QString trimmedText(const PrintCell &c) {
    QString t = c.value;
    t.remove(u'┃');
    return t.trimmed();
}

// What is wrong with the laid-out lines: a text past its cell or a line past
// the paper (a number or code wider than its cell is whole and drawn narrower).
QStringList overflowsOf(const QList<PrintRowPtr> &rows, int columns) {
    QStringList faults;
    for (const PrintRowPtr &r : rows) {
        const int width = PrintModel::rowColumns(*r);
        for (const PrintCell &c : r->cells) {
            const QString text = trimmedText(c);
            const bool oneWord = std::all_of(text.begin(), text.end(), [](QChar ch) { return PrintCell::isWordChar(ch); });
            if (c.getValueLength(text) > c.cellWidth && !oneWord && !isBorder(*r))
                faults << QStringLiteral("past its cell: ") + text;
        }
        if (width > columns && !isBorder(*r))
            faults << QStringLiteral("past the paper: %1 > %2").arg(width).arg(columns);
    }
    return faults;
}

} // namespace

class TestDemoTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        resetEngine();
        setGarmentShop();
        Firm::data.firmName = QStringLiteral("锦绣服饰");
        Firm::data.tel = QStringLiteral("0571-86881234");
        Firm::data.viewCostPrice = true;
    }
    void cleanup() { resetEngine(); }

    // Every demo sale template, one for each paper kind, on its paper: nothing
    // past its cell or the paper, the heading row first in the goods table,
    // every SKU's colour and size on its line; the head and foot a shop hands
    // over. The same for a bill of 500 goods.
    void saleOnEveryPaper_data() {
        QTest::addColumn<Json>("record");
        QTest::addColumn<int>("goods");
        QSet<int> papers;
        for (const Json &t : saleTemplates()) {
            const std::string name = t.value("name", std::string());
            papers.insert(t.value("page_width", 0));
            QTest::addRow("%s", name.c_str()) << t << 2;
            QTest::addRow("%s, 500 goods", name.c_str()) << t << 500;
        }
        QCOMPARE(papers, (QSet<int>{58, 80, 148, 210}));
    }
    void saleOnEveryPaper() {
        QFETCH(Json, record);
        QFETCH(int, goods);
        BM bm;
        fillSale(bm, goods);
        PrintModel &m = PrintModel::instance();
        m.initTemplate(PrtTemplateData::fromJson(record));
        // Opened in the template editor, it saves as it is.
        m.buildTemplateRowList();
        QCOMPARE(m.templateRowPastPaper(), -1);
        m.buildPrintData(bm);
        const QList<PrintRowPtr> rows = m.billRows(bm.id);
        const int paper = int(m.printTemplate.data.pageType.value_or(0));
        QVERIFY(!rows.isEmpty());
        const QStringList faults = overflowsOf(rows, m.maxCharLength);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 5).join(u'\n')));

        // The heading row comes first in the goods table.
        qsizetype first = -1;
        for (qsizetype i = 0; i < rows.size() && first < 0; ++i)
            if (isTable(*rows[i]) && !isBorder(*rows[i]))
                first = i;
        QVERIFY(first >= 0);
        QStringList heading;
        for (const PrintCell &c : rows[first]->cells)
            heading << trimmedText(c);
        QVERIFY2(heading.contains(QStringLiteral("品名")) && heading.contains(QStringLiteral("颜色"))
                     && heading.contains(QStringLiteral("尺码")) && heading.contains(QStringLiteral("数量")),
                 qPrintable(heading.join(u'|')));

        // Every SKU line shows its colour and size, in their own columns or
        // listed on the goods' line.
        const bool perSku = rows[first]->templateRow->tableStyle() == TableStyle::DETAIL;
        QMultiHash<QString, QString> printed; // colour → size, per SKU line
        QString tableText;
        for (const PrintRowPtr &r : rows) {
            if (!isTable(*r))
                continue;
            QString colour, size;
            for (const PrintCell &c : r->cells) {
                tableText += trimmedText(c);
                if (c.field->key == QLatin1String("color_name"))
                    colour = trimmedText(c);
                if (c.field->key == QLatin1String("size_name"))
                    size = trimmedText(c);
            }
            if (!colour.isEmpty() && !size.isEmpty() && r.get() != rows[first].get())
                printed.insert(colour, size);
        }
        if (perSku) {
            QCOMPARE(int(printed.size()), goods * 6);
            for (const char *colour : kColours)
                for (const char *size : kSizes)
                    QCOMPARE(int(printed.values(QString::fromUtf8(colour)).count(QString::fromUtf8(size))), goods);
        } else {
            for (const char *colour : kColours)
                QVERIFY(tableText.contains(QString::fromUtf8(colour)));
        }

        // The head and foot: nothing cut, the salesperson, paid and owed, the shop.
        QString all;
        for (const PrintRowPtr &r : rows)
            for (const PrintCell &c : r->cells)
                all += c.value.trimmed();
        for (const QString &part : {QStringLiteral("0571-86881234"), QStringLiteral("李小梅"), QStringLiteral("杭州四季青服饰批发部"),
                                    QStringLiteral("300"), QStringLiteral("四季青服装市场一楼A108"), QStringLiteral("打印时间")})
            QVERIFY2(all.contains(part), qPrintable(part));
        QVERIFY(all.contains(QStringLiteral("本单欠款：") + PrintModel::valueText(bm.toJson()["bill_debt"])));

        // On paper: every text inside the printable width.
        const PrintPageType &p = PAGE_TYPES.at(paper);
        PdfBandLayoutArgs args{.lines = rows,
                               .format = p.getFormat(),
                               .fontSize = m.printFontSize,
                               .maxImageWidth = m.maxImageWidth,
                               .templatePageWidth = double(record.value("page_width", 0))};
        const PdfBandLayout layout = layoutPdfBands(args);
        QVERIFY(!layout.overflows);
        for (const PdfPage &page : layout.pages)
            for (const PdfBand &band : page.bands)
                for (const PdfTextItem &t : band.texts)
                    QVERIFY2(t.box.right() <= m.maxImageWidth + 0.01, qPrintable(t.text));
    }

    // The printouts looked at: a sale on the 80 mm roll and on A4 as PDF.
    void salePdfs_data() {
        QTest::addColumn<int>("templateId");
        QTest::newRow("80mm") << 101;
        QTest::newRow("A4") << 102;
    }
    void salePdfs() {
        QFETCH(int, templateId);
        Json record;
        for (const Json &t : saleTemplates())
            if (t.value("id", 0) == templateId)
                record = t;
        QVERIFY(record.is_object());
        BM bm;
        fillSale(bm, 2);
        PrintModel &m = PrintModel::instance();
        m.initTemplate(PrtTemplateData::fromJson(record));
        m.buildPrintData(bm);
        const PrintPageType &p = PAGE_TYPES.at(int(m.printTemplate.data.pageType.value_or(0)));
        PdfBandLayoutArgs args{.lines = m.billRows(bm.id),
                               .format = p.getFormat(),
                               .fontSize = m.printFontSize,
                               .maxImageWidth = m.maxImageWidth,
                               .templatePageWidth = double(p.pageWidth)};
        const QByteArray pdf =
            pdfBandDocument(layoutPdfBands(args), {}, printFontFamily(FontUtil::loadPrintFontBytes()), QStringLiteral("单据打印")).toPdf();
        QVERIFY(pdf.startsWith("%PDF"));
        QFile out(gallery::dir(QStringLiteral("print")) + QStringLiteral("/sale_%1.pdf").arg(templateId));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(pdf);
    }
};

KELVO_TEST_CLASS(TestDemoTemplates);
#include "tst_demo_templates.moc"
