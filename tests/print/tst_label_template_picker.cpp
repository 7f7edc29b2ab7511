#include "label_designer_fixture.h"
#include "print/print_label_form.h"
#include "support/test_registry.h"

#include <QTest>

namespace labelpicker {
using namespace labeldesign;

// The picker opened as the label print form opens it: 600 wide.
struct PickerHost : DesignerHost {
    using DesignerHost::DesignerHost;
    QPointer<LabelSelectTemplateWidget> picker;
    std::optional<QCoro::Task<std::any>> picked;

    void openPicker(double width = 600) {
        picker = new LabelSelectTemplateWidget;
        picked.emplace(Routes::inst().to(picker, ToArgs{.width = width, .height = 700}));
        QVERIFY(waitUntil([&] { return picker && picker->loads() > 0 && picker->isVisible(); }));
        QTest::qWait(20);
    }
};

LabelTemplateDataFields tileElement(const QString &type, const QString &title, const QString &value) {
    LabelTemplateDataFields f;
    f.type = type;
    f.title = title;
    f.value = value;
    return f;
}

} // namespace labelpicker

using namespace labeldesign;
using namespace labelpicker;

class TestLabelTemplatePicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { printtest::resetEngine(); }

    // Pixels per millimetre of a card: half the grid less 30, over the width.
    void tileScale_data() {
        QTest::addColumn<double>("grid");
        QTest::addColumn<qint64>("w");
        QTest::addColumn<qint64>("h");
        QTest::addColumn<double>("scale");
        QTest::newRow("50x30 in 630") << 630.0 << qint64(50) << qint64(30) << 6.0;
        QTest::newRow("40x30 in 630") << 630.0 << qint64(40) << qint64(30) << 7.5;
        QTest::newRow("no width") << 630.0 << qint64(0) << qint64(30) << 0.0;
        QTest::newRow("no height") << 630.0 << qint64(40) << qint64(0) << 0.0;
    }
    void tileScale() {
        QFETCH(double, grid);
        QFETCH(qint64, w);
        QFETCH(qint64, h);
        QFETCH(double, scale);
        LabelTemplateData t;
        t.width = w;
        t.height = h;
        QCOMPARE(LabelSelectTemplateWidget::tileScale(grid, t), scale);
    }

    // What a tile's element shows: its value, else its title and dashes; a
    // barcode its value alone.
    void tileText_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("field") << "field" << "品名：" << "" << "品名：---------";
        QTest::newRow("text") << "text" << "" << "新品" << "新品";
        QTest::newRow("barcode placeholder") << "barcode" << "" << "---------" << "---------";
        QTest::newRow("barcode empty") << "barcode" << "" << "" << "";
        QTest::newRow("qrcode") << "qrcode" << "" << "https://a.example" << "https://a.example";
    }
    void tileText() {
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(LabelSelectTemplateWidget::tileText(tileElement(type, title, value)), shown);
    }

    // The garment shop's templates two a row, captioned, each card sized by
    // the grid; a template without a size gets its caption and an empty card.
    void tiles() {
        PickerHost p;
        FetchArgs first{.url = kTemplates};
        (void)QCoro::waitFor(DioUtils::instance().fetch<LabelTemplateEntity>(std::move(first)));
        Json &stored = SandboxWorld::of(p.h.sb.server()).labelTemplates;
        QVERIFY(!stored.is_null());
        Json zero = stored.front();
        zero["id"] = 77;
        zero["name"] = "坏模板";
        zero["width"] = 0;
        stored.push_back(zero);
        p.openPicker(650);
        const QList<TapBox *> tiles = p.picker->tiles();
        QCOMPARE(tiles.size(), int(stored.size()));
        QVERIFY(drive::shows(tiles[0], "40x30吊牌 40*30"));
        QVERIFY(drive::shows(tiles[1], "50x30价签 50*30"));
        // side by side, then the next row
        QCOMPARE(tiles[0]->y(), tiles[1]->y());
        QVERIFY(tiles[1]->x() > tiles[0]->x());
        if (tiles.size() > 2)
            QVERIFY(tiles[2]->y() > tiles[0]->y());
        const double grid = p.picker->findChild<QScrollArea *>("labelTemplateGrid")->viewport()->width() - 20;
        const double s = (grid - 30) / 2 / 50;
        QWidget *card = tiles[1]->findChild<QWidget *>("labelTemplateCard");
        QCOMPARE(card->size(), QSizeF(50 * s, 30 * s).toSize());
        QVERIFY(!card->findChildren<LabelPrtWidget *>().isEmpty());
        // the empty barcode of the hang tag's cards: "货品无条码" only where the value is empty
        TapBox *bad = tiles.last();
        QVERIFY(drive::shows(bad, "坏模板 0*30"));
        QVERIFY(bad->findChild<QWidget *>("labelTemplateCard")->findChildren<LabelPrtWidget *>().isEmpty());
        QVERIFY(bad->findChild<QWidget *>("labelTemplateCard")->width() > 0);
    }

    // The 50 × 30 template in a grid 630 wide is a 300 × 180 card.
    void cardIn630() {
        PickerHost p;
        p.openPicker(650);
        QScrollArea *scroll = p.picker->findChild<QScrollArea *>("labelTemplateGrid");
        const int extra = 650 - scroll->viewport()->width();
        Routes::inst().back();
        QVERIFY(p.picked && waitUntil([&] { return p.picked->isReady(); }));
        p.openPicker(650 + extra); // the viewport 650: the grid 630
        QCOMPARE(p.picker->findChild<QScrollArea *>("labelTemplateGrid")->viewport()->width(), 650);
        QCOMPARE(p.picker->tiles()[1]->findChild<QWidget *>("labelTemplateCard")->size(), QSize(300, 180));
    }

    // A tap returns the template; the label print form then stores its id.
    void tapChooses() {
        PickerHost p;
        SpUtil::remove(PrintLabelModel::kTemplateKey);
        auto l = std::make_shared<LabelGoods>();
        l->id = 1;
        l->name = QStringLiteral("男士纯棉圆领T恤");
        l->qty = 1;
        auto opening = PrintLabelForm::open({l});
        PrintLabelForm *form = nullptr;
        QVERIFY(waitUntil([&] {
            form = ModalRoute::top() ? ModalRoute::top()->findChild<PrintLabelForm *>() : nullptr;
            return form && !form->isBusy() && form->pdfBytes();
        }));
        drive::press(form->templateRow());
        LabelSelectTemplateWidget *picker = nullptr;
        QVERIFY(waitUntil([&] {
            picker = ModalRoute::top() ? ModalRoute::top()->findChild<LabelSelectTemplateWidget *>() : nullptr;
            return picker && picker->loads() > 0 && picker->tiles().size() > 1;
        }));
        QTest::qWait(20);
        const int builds = form->buildCount();
        drive::press(picker->tiles()[1]);
        QVERIFY(waitUntil([&] { return form->buildCount() > builds && !form->isBusy(); }));
        QVERIFY(!ModalRoute::top()->findChild<LabelSelectTemplateWidget *>());
        QCOMPARE(SpUtil::getInt(PrintLabelModel::kTemplateKey).value_or(0), qint64(2));
        QCOMPARE(form->currentTemplate()->name, QString("50x30价签"));
    }

    // "添加": the designer on a blank 40 × 30 with a gap of 3; after its save the
    // list is asked again and shows the new template; the picker stays open.
    void addDesignsANewTemplate() {
        PickerHost p;
        p.openPicker();
        const int count = int(p.picker->templates().size());
        drive::press(p.picker->addButton());
        LabelTemplatePage *page = nullptr;
        QVERIFY(waitUntil([&] {
            page = ModalRoute::top() ? ModalRoute::top()->findChild<LabelTemplatePage *>() : nullptr;
            return page && page->labelView();
        }));
        const LabelTemplateData &t = page->templateData();
        QCOMPARE(t.width, qint64(40));
        QCOMPARE(t.height, qint64(30));
        QCOMPARE(t.gap, qint64(3));
        QVERIFY(t.name.isEmpty());
        QVERIFY(t.fields.isEmpty());
        QVERIFY(!t.id);
        p.page = page;
        QVERIFY(p.add("addKind0"));
        QVERIFY(waitUntil([&] { return page->templateData().fields.size() == 1; }));
        drive::press(page->saveButton());
        QVERIFY(waitUntil([&] { return p.picker && p.picker->loads() == 2; }));
        QCOMPARE(p.picker->templates().size(), count + 1);
        QCOMPARE(p.picker->tiles().size(), count + 1);
        QVERIFY(p.picker->isVisible());
        QVERIFY(!p.picked->isReady());
    }

    // The electronics shop has no label templates: an empty grid.
    void emptyGrid() {
        PickerHost p(QStringLiteral("13800138200"));
        p.openPicker();
        QVERIFY(p.picker->templates().isEmpty());
        QVERIFY(p.picker->tiles().isEmpty());
        QVERIFY(p.picker->addButton()->isVisible());
    }
};

KELVO_TEST_CLASS(TestLabelTemplatePicker);
#include "tst_label_template_picker.moc"
