/*
 * Exercises the label designer from its pure geometry up to saving and to the print form that
 * opens it. Templates are built in memory for the layout and editing checks, while most save
 * checks start from one the sandbox stores. A DesignerHost opens the page on such a template, the
 * test acts with mouse and dialogs, and the outcome is read from the page's template data, its
 * widgets, the toasts or the requests the sandbox recorded. Dialogs and replies arrive later than
 * the press that causes them, so the checks on them poll first.
 */
#include "label_designer_fixture.h"
#include "print/preview/pdf_preview_custom.h"
#include "print/print_label_form.h"
#include "sandbox_cos.h"
#include "support/test_registry.h"
#include "util/utils.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace labeldesigner {
using namespace labeldesign;

// A hang tag of 40 × 30 with one element of each kind the checks need.
LabelTemplateData tagWith(QList<LabelTemplateDataFields> fields, qint64 w = 40, qint64 h = 30) {
    LabelTemplateData t;
    // The add sheet check relies on this id: a new element must carry it as its templateId.
    t.id = 1;
    t.name = QStringLiteral("40x30吊牌");
    t.width = w;
    t.height = h;
    t.gap = 2;
    t.fields = std::move(fields);
    return t;
}
// Builds one element with the defaults of its kind: 20 wide for a QR code or picture, 10 high for
// a barcode, otherwise 1. For a text that 1 is a stretch factor and not a millimetre, as the
// slider checks show. A picture gets no value, and an unknown type only its place and size.
LabelTemplateDataFields piece(const QString &type, qint64 x = 2, qint64 y = 2) {
    LabelTemplateDataFields f;
    f.type = type;
    f.x = x;
    f.y = y;
    f.width = type == "qrcode" || type == "image" ? 20 : 1;
    f.height = type == "barcode" ? 10 : 1;
    if (type == "field") {
        f.entity = QStringLiteral("name");
        f.fieldTitle = QStringLiteral("商品名称");
        f.title = QStringLiteral("品名：");
    } else if (type == "text") {
        f.value = QStringLiteral("新品上市");
    } else if (type == "barcode") {
        f.entity = QStringLiteral("barcode");
        f.value = QStringLiteral("---------");
    } else if (type == "qrcode") {
        f.value = QStringLiteral("https://shop.example/t");
    }
    return f;
}

QString editorTitleShown() {
    if (!ModalRoute::top())
        return QString();
    for (auto *t : ModalRoute::top()->findChildren<SuperRichText *>())
        if (t->text().startsWith(QStringLiteral("请输入")))
            return t->text();
    return QString();
}

} // namespace labeldesigner

using namespace labeldesign;
using namespace labeldesigner;

// The geometry checks call static functions and need no page. The others each open a DesignerHost
// of their own, so they start from a template they chose themselves.
class TestLabelDesigner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before each data row as well as before each plain test, so rows of one
    // test do not share engine state either.
    void init() { printtest::resetEngine(); }

    // The label's drawn size: wide labels by the body's width, tall ones cut
    // to two thirds of its height.
    void templateSize_data() {
        QTest::addColumn<double>("w");
        QTest::addColumn<double>("h");
        QTest::addColumn<double>("formWidth");
        QTest::addColumn<double>("formHeight");
        QTest::addColumn<double>("tempWidth");
        QTest::addColumn<double>("tempHeight");
        QTest::addColumn<double>("scale");
        // The width is 640 − 50 = 590, the scale 590 / 40 = 14.75 pixels per millimetre and the
        // height 30 × 14.75 = 442.5. That is more than two thirds of the form's 600, so the height
        // limit does not apply to a wide label.
        QTest::newRow("40x30") << 40.0 << 30.0 << 640.0 << 600.0 << 590.0 << 442.5 << 14.75;
        // The height is held to two thirds of 600, which is 400, and the scale is 400 / 50 = 8.
        // The width is 10 less than 30 × 8 = 240, so width divided by scale does not give back the
        // 30 mm here.
        QTest::newRow("30x50 cut") << 30.0 << 50.0 << 640.0 << 600.0 << 230.0 << 400.0 << 8.0;
        // At 600 / 30 = 20 pixels per millimetre the label is 800 high, exactly two thirds of
        // 1200, so it reaches the limit without being cut.
        QTest::newRow("30x40 fits") << 30.0 << 40.0 << 640.0 << 1200.0 << 600.0 << 800.0 << 20.0;
        // A square counts as wide: its height of 600 stays although two thirds of the form would
        // be 400.
        QTest::newRow("square") << 50.0 << 50.0 << 650.0 << 600.0 << 600.0 << 600.0 << 12.0;
    }
    void templateSize() {
        QFETCH(double, w);
        QFETCH(double, h);
        QFETCH(double, formWidth);
        QFETCH(double, formHeight);
        QFETCH(double, tempWidth);
        QFETCH(double, tempHeight);
        QFETCH(double, scale);
        const LabelCanvasSize s = LabelTemplatePage::templateSize(w, h, formWidth, formHeight);
        // QCOMPARE allows doubles a small relative difference, so the divisions in the scale need
        // not match to the last bit.
        QCOMPARE(s.width, tempWidth);
        QCOMPARE(s.height, tempHeight);
        QCOMPARE(s.scale, scale);
    }

    // On screen: the label at its place in the body, sized again with the window.
    void labelFollowsTheBody() {
        DesignerHost d;
        d.open(tagWith({piece("field", 4, 6)}));
        QWidget *body = d.page->body();
        QCOMPARE(d.page->formWidth(), double(body->width()));
        QCOMPARE(d.page->formHeight(), double(body->height()));
        // The expected size comes from the body's real size, so the test does not depend on how
        // much room the window leaves for it.
        auto expect = LabelTemplatePage::templateSize(40, 30, body->width(), body->height());
        QCOMPARE(d.page->scale(), expect.scale);
        const QRect label = d.page->labelView()->geometry();
        // The label is centred in the width less 40, then moved 30 to the right, and its top is
        // fixed at 30. With a body 640 wide and a label of 590 that is (640 − 40 − 590) / 2 + 30 =
        // 35. toAlignedRect rounds the corner down to a whole pixel.
        QCOMPARE(label.topLeft(), QRectF((body->width() - 40 - expect.width) / 2 + 30, 30, 1, 1).toAlignedRect().topLeft());
        // The widget is rounded up to a whole pixel, so a fraction of the drawn width is not cut
        // off.
        QCOMPARE(label.width(), int(std::ceil(expect.width)));
        // the element at x 4, y 6 mm
        QCOMPARE(d.item(0)->pos(), QPointF(4 * expect.scale, 6 * expect.scale).toPoint());

        const int wide = body->width();
        d.h.win->resize(900, 700);
        // Both conditions are needed: the body may have shrunk before the page has taken over its
        // new width, and the scale would then still be the old one.
        QVERIFY(waitUntil([&] { return body->width() < wide && d.page->formWidth() == body->width(); }));
        expect = LabelTemplatePage::templateSize(40, 30, body->width(), body->height());
        QCOMPARE(d.page->scale(), expect.scale);
        // The rulers give millimetres, so their numbers stay those of the template whatever the
        // window's size.
        QVERIFY(drive::shows(d.page->widthRuler(), QStringLiteral(" 宽度 40 mm ")));
        QVERIFY(drive::shows(d.page->heightRuler(), QStringLiteral("高度 30 mm")));
        QVERIFY(drive::shows(d.page->gapRuler(), QStringLiteral("标签间距 2 mm")));
    }

    // A drop in millimetres: rounded halves away from zero, then kept inside.
    void dropPosition_data() {
        QTest::addColumn<double>("px");
        QTest::addColumn<double>("scale");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<int>("mm");
        // 390 px at 10 px per millimetre is 39 mm. That is inside the 40 mm label but already
        // counts as beyond it, and the drop goes to half the size, 20, not to the edge. The row at
        // 38 mm keeps its place, so the limit lies between the two.
        QTest::newRow("beyond a 40 mm label") << 39.0 * 10 << 10.0 << qint64(40) << 20;
        // 24 of 25 mm is beyond as well. Half of 25 is 12.5 and becomes 12, so the half is cut,
        // unlike the dropped position, which is rounded.
        QTest::newRow("beyond a 25 mm label") << 24.0 * 10 << 10.0 << qint64(25) << 12;
        QTest::newRow("left of the label") << -30.0 << 10.0 << qint64(40) << 0;
        // 116 px at 8 px per millimetre is 14.5 mm, which becomes 15.
        QTest::newRow("a half rounds up") << 14.5 * 8 << 8.0 << qint64(40) << 15;
        QTest::newRow("just inside") << 38.0 * 10 << 10.0 << qint64(40) << 38;
        // −0.4 mm becomes 0 by rounding alone, while the −3 mm of the row "left of the label"
        // needs the lower bound.
        QTest::newRow("a little left rounds to 0") << -4.0 << 10.0 << qint64(40) << 0;
    }
    void dropPosition() {
        QFETCH(double, px);
        QFETCH(double, scale);
        QFETCH(qint64, size);
        QFETCH(int, mm);
        // One value and one size serve both axes, so x and y are held to the same rule.
        QCOMPARE(LabelTemplatePage::dropPosition(QPointF(px, px), scale, size, size), QPoint(mm, mm));
    }

    // A drag by mouse: the place stays empty while the orange copy follows;
    // the drop sets x and y in millimetres; a drag is no tap.
    void dragMovesAnElement() {
        DesignerHost d;
        d.open(tagWith({piece("text", 2, 2), piece("field", 4, 10)}));
        const double s = d.page->scale();
        // The distance is 10 mm right and 5 mm down in pixels, so the element at 2, 2 must end at
        // 12, 7. toPoint may shift the drag by up to half a pixel, which rounding to whole
        // millimetres evens out.
        d.drag(0, QPointF(10 * s, 5 * s).toPoint());
        QCOMPARE(d.element(0).x, qint64(12));
        QCOMPARE(d.element(0).y, qint64(7));
        QVERIFY(!d.page->selectedIndex()); // not selected by the drag
        // findChild finds hidden widgets too, so the copy has to be destroyed by now and not
        // merely hidden.
        QVERIFY(!d.page->findChild<QWidget *>("labelDragCopy"));
        // The element is placed from its stored millimetres, not from where the mouse let go, so
        // screen and template agree after the drop.
        QCOMPARE(d.item(0)->pos(), QPointF(12 * s, 7 * s).toPoint());
        // dropped beyond the right edge: at half the width
        d.drag(1, QPointF(60 * s, 0).toPoint(), false);
        // 4 + 60 = 64 mm lies beyond the label, so x becomes 20. The drag had no vertical part and
        // y keeps its 10.
        QCOMPARE(d.element(1).x, qint64(20));
        QCOMPARE(d.element(1).y, qint64(10));
        // and left of the label
        d.drag(1, QPointF(-40 * s, -30 * s).toPoint(), false);
        // From 20, 10 the drag leads to −20, −20, and each axis is held at 0 on its own.
        QCOMPARE(d.element(1).x, qint64(0));
        QCOMPARE(d.element(1).y, qint64(0));
    }

    // The add sheet over HTTP: each entry's new element, the data fields asked again each time.
    void addSheet() {
        DesignerHost d;
        d.open(tagWith({}));
        // With nothing selected at the start, the selection checked further down can only come
        // from adding the element.
        d.page->select(std::nullopt);
        QWidget *sheet = d.openAddSheet();
        QVERIFY(sheet);
        QCOMPARE(countOf(d.h.sb, "GET", kFields), 1); // the sheet asked for the data fields
        QVERIFY(drive::shows(sheet, " 货品数据 "));
        const int fabric = d.fieldIndex(QStringLiteral("面料"));
        QVERIFY(fabric >= 0);
        QVERIFY(drive::shows(sheet->findChild<ExIconButton *>(QStringLiteral("addField%1").arg(fabric)), "面料"));
        drive::press(sheet->findChild<ExIconButton *>(QStringLiteral("addField%1").arg(fabric)));
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == 1; }));
        const LabelTemplateDataFields &f = d.element(0);
        QCOMPARE(f.type.value_or(""), QString("field"));
        // The title is the printed prefix and ends in "：", while fieldTitle is the bare name of
        // the data. Choosing data in the panel is different: there the title is the bare name too.
        QCOMPARE(f.title, QString("面料："));
        QCOMPARE(f.fieldTitle, QString("面料"));
        QCOMPARE(f.entity.value_or(""), QString("attr"));
        QVERIFY(!f.exValue.value_or("").isEmpty());
        QCOMPARE(f.width, 1.0);
        QCOMPARE(f.height, 1.0);
        QCOMPARE(f.x, qint64(2));
        QCOMPARE(f.y, qint64(2));
        QCOMPARE(f.templateId.value_or(0), qint64(1));
        // Page and view each keep track of the selection, so both are checked.
        QCOMPARE(d.page->selectedIndex().value_or(-1), 0);
        QVERIFY(d.item(0)->view()->selected());

        // the barcode
        QVERIFY(d.add("addKind0"));
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == 2; }));
        QCOMPARE(d.element(1).type.value_or(""), QString("barcode"));
        QCOMPARE(d.element(1).entity.value_or(""), QString("barcode"));
        QCOMPARE(d.element(1).value, QString("---------"));
        // A new barcode has a height in millimetres but a width of 0, whereas piece() gives its
        // barcodes a width of 1.
        QCOMPARE(d.element(1).height, 10.0);
        QCOMPARE(d.element(1).width, 0.0);

        // a text: cancelled adds nothing and the sheet is gone
        QVERIFY(d.add("addKind3"));
        QVERIFY(waitUntil([] { return drive::dialogShows("请输入新的文字内容"); }));
        // Only the top modal is searched, so this shows that the text dialog is not lying inside
        // the sheet.
        QVERIFY(!ModalRoute::top()->findChild<QWidget *>("labelAddSheet"));
        // Text is typed before the cancel, so the test shows that typed words are dropped, not
        // just that an empty answer adds nothing.
        QVERIFY(tpltest::typeAndAnswer("不要", false));
        // Once the cancel is handled, the top modal is the one with the designer, or there is
        // none. Counting the elements earlier could miss one that is added late.
        QVERIFY(waitUntil([] { return !ModalRoute::top() || ModalRoute::top()->findChild<LabelTemplatePage *>(); }));
        QCOMPARE(d.page->templateData().fields.size(), 2);
        QVERIFY(d.add("addKind3"));
        QVERIFY(tpltest::typeAndAnswer("新品上市"));
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == 3; }));
        QCOMPARE(d.element(2).type.value_or(""), QString("text"));
        QCOMPARE(d.element(2).value, QString("新品上市"));
        QCOMPARE(d.element(2).width, 1.0);

        // on the desktop a QR code goes straight to its dialog
        QVERIFY(d.add("addKind1"));
        QVERIFY(waitUntil([] { return drive::dialogShows("请输入代表二维码的网址等"); }));
        QVERIFY(tpltest::typeAndAnswer("https://shop.example"));
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == 4; }));
        QCOMPARE(d.element(3).type.value_or(""), QString("qrcode"));
        QCOMPARE(d.element(3).value, QString("https://shop.example"));
        QCOMPARE(d.element(3).width, 20.0);
        QCOMPARE(d.element(3).height, 10.0);

        // a picture is added and not selected
        d.h.dialogs.chosen = {colourPicture()};
        QVERIFY(d.add("addKind2"));
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == 5; }));
        QCOMPARE(d.element(4).type.value_or(""), QString("image"));
        // Until a save the value is the path of the local file; the object name replaces it only
        // then.
        QCOMPARE(d.element(4).value, colourPicture());
        QCOMPARE(d.element(4).width, 20.0);
        // Index 3 is the QR code added just before, so adding a picture leaves the old selection
        // in place and does not clear it.
        QCOMPARE(d.page->selectedIndex().value_or(-1), 3);
        // The sheet was opened six times: once for the field, then for the barcode, the cancelled
        // text, the accepted text, the QR code and the picture. Each opening has to send its own
        // request.
        QCOMPARE(countOf(d.h.sb, "GET", kFields), 6);
    }

    // A tap selects; a second tap on a field asks for its prefix, on a text for its text.
    void tapsSelectThenEdit() {
        DesignerHost d;
        d.open(tagWith({piece("field", 2, 2), piece("text", 2, 12), piece("barcode", 2, 18)}));
        d.tap(0);
        QCOMPARE(d.page->selectedIndex().value_or(-1), 0);
        QVERIFY(d.item(0)->view()->selected());
        QVERIFY(!ModalRoute::top()->findChild<TextEditor *>());
        d.tap(0);
        QVERIFY(waitUntil([] { return drive::dialogShows("请输入前缀文本"); }));
        QCOMPARE(tpltest::editorText(), QString("品名："));
        QVERIFY(tpltest::typeAndAnswer("名称："));
        QVERIFY(waitUntil([&] { return d.element(0).title == "名称："; }));
        // The designer shows dashes where the goods' data will stand, so the new prefix must have
        // reached the drawn text as well as the template.
        QVERIFY(d.item(0)->view()->textView()->text().startsWith("名称：-----"));

        d.tap(1);
        QCOMPARE(d.page->selectedIndex().value_or(-1), 1);
        d.tap(1);
        QVERIFY(waitUntil([] { return drive::dialogShows("请输入新的文字内容"); }));
        QCOMPARE(tpltest::editorText(), QString("新品上市"));
        QVERIFY(tpltest::typeAndAnswer("秋冬新款"));
        QVERIFY(waitUntil([&] { return d.element(1).value == "秋冬新款"; }));

        // a barcode tapped twice asks nothing
        d.tap(2);
        d.tap(2);
        // That no dialog opens cannot be polled for, as the check would succeed at once. The fixed
        // wait gives a late dialog time to appear.
        QTest::qWait(50);
        QTRY_VERIFY(!ModalRoute::top()->findChild<TextEditor *>());
        // a tap on an empty place of the work area, the label's too, clears the selection
        drive::press(d.page->workArea(), QPoint(5, d.page->workArea()->height() - 5));
        QVERIFY(!d.page->selectedIndex());
        // The panel's content belongs to the selected element, so clearing the selection has to
        // empty the panel too.
        QVERIFY(!d.page->panel()->content());
        d.tap(0);
        QVERIFY(d.page->selectedIndex());
        QWidget *label = d.page->labelView();
        drive::press(label, QPoint(label->width() - 10, label->height() - 10));
        QVERIFY(!d.page->selectedIndex());
    }

    // Width, height and gap: a cancel changes nothing, a size below 1 is refused, a gap below 0 is 0.
    void measures_data() {
        QTest::addColumn<QString>("ruler");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("typed"); // "" : cancelled
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("width") << "labelWidthRuler" << "请输入新的标签宽度\n(单位:毫米)" << "60" << " 宽度 60 mm " << false;
        QTest::newRow("width cancelled") << "labelWidthRuler" << "请输入新的标签宽度\n(单位:毫米)" << "" << " 宽度 40 mm " << false;
        QTest::newRow("width 0") << "labelWidthRuler" << "请输入新的标签宽度\n(单位:毫米)" << "0" << " 宽度 40 mm " << true;
        QTest::newRow("height") << "labelHeightRuler" << "请输入新的标签高度\n(单位:毫米)" << "50" << "高度 50 mm" << false;
        QTest::newRow("height 0") << "labelHeightRuler" << "请输入新的标签高度\n(单位:毫米)" << "0" << "高度 30 mm" << true;
        QTest::newRow("gap") << "labelGapRuler" << "请输入新的标签间隔距离\n(单位:毫米)" << "5" << "标签间距 5 mm" << false;
        QTest::newRow("gap 0") << "labelGapRuler" << "请输入新的标签间隔距离\n(单位:毫米)" << "0" << "标签间距 0 mm" << false;
    }
    void measures() {
        QFETCH(QString, ruler);
        QFETCH(QString, title);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        DesignerHost d;
        d.open(tagWith({piece("field")}));
        const double scale = d.page->scale();
        drive::press(d.page->findChild<TapBox *>(ruler));
        QVERIFY(waitUntil([&] { return drive::dialogShows(title); }));
        // These are the measures tagWith sets, and the editor must open with the bare number,
        // without the unit.
        const QString start = ruler == "labelWidthRuler" ? "40" : ruler == "labelHeightRuler" ? "30" : "2";
        QCOMPARE(tpltest::editorText(), start);
        // In the cancelled row 77 is typed and then dismissed, so a value taken over by mistake
        // would show on the ruler as 77 mm.
        QVERIFY(tpltest::typeAndAnswer(typed.isEmpty() ? "77" : typed, !typed.isEmpty()));
        QVERIFY(waitUntil([&] { return drive::shows(d.page->findChild<TapBox *>(ruler), shown); }));
        // The comparison works both ways: the toast must appear for a refused size and must be
        // absent in the other rows.
        QCOMPARE(d.h.toasts.texts().contains("标签宽度和高度至少为1毫米"), refused);
        // A new width of 60 must give the scale computed for 60 × 30. The row that sets the height
        // to 50 compares no scale. In the remaining rows it must be unchanged, which also shows
        // that the gap has no part in it.
        if (ruler == "labelWidthRuler" && typed == "60")
            QCOMPARE(d.page->scale(), LabelTemplatePage::templateSize(60, 30, d.page->formWidth(), d.page->formHeight()).scale);
        else if (ruler != "labelHeightRuler" || typed != "50")
            QCOMPARE(d.page->scale(), scale);
    }

    // Deleting: the element goes; a stored picture stays in the store until
    // a save without it is accepted.
    void deletedPictureLeavesTheStoreOnSave() {
        DesignerHost d;
        const QString logo = QStringLiteral("template/10001/tag_logo.png");
        QVERIFY(d.h.sb.cos().contains(logo));
        LabelTemplateData tag = storedTemplate(d.h.sb, 1);
        const int at = int(tag.fields.size()) - 1;
        QCOMPARE(tag.fields[at].value, logo);
        d.open(tag);
        d.tap(at);
        drive::press(d.page->deleteButton());
        // The picture was the last element, so its index equals the number of elements left once
        // it is gone.
        QCOMPARE(d.page->templateData().fields.size(), at);
        QVERIFY(!d.page->selectedIndex());
        QTest::qWait(50);
        drive::press(d.page->closeButton());
        QVERIFY(d.result());
        // This leaves time for a delete request sent by mistake to arrive before the store and the
        // request count are checked.
        QTest::qWait(50);
        QTRY_VERIFY(d.h.sb.cos().contains(logo));
        QCOMPARE(countOf(d.h.sb, "DELETE", "other/cos/delete"), 0);

        // The second round runs on a host of its own and reads template 1 from that host's
        // sandbox. The index is used again, which relies on the picture being last there too.
        DesignerHost again;
        again.open(storedTemplate(again.h.sb, 1));
        again.tap(at);
        drive::press(again.page->deleteButton());
        drive::press(again.page->saveButton());
        const auto result = again.result();
        // any_cast on a pointer gives null if the page closed with no value or one of another
        // type. This is tested first because the form on the value itself would throw.
        QVERIFY(result && std::any_cast<bool>(&*result) && std::any_cast<bool>(*result));
        QVERIFY(waitUntil([&] { return !again.h.sb.cos().contains(logo); }));
        // The picture may be deleted only after the template without it has been sent. In the
        // other order, a refused save would leave the stored template naming an object that no
        // longer exists.
        QVERIFY(indexOf(again.h.sb, "DELETE", "other/cos/delete") > indexOf(again.h.sb, "PUT", kTemplates));
    }
};

// The panel under the work area, which writes into the selected element.
class TestLabelPanel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { printtest::resetEngine(); }

    // The five placement buttons with the one in force orange; across puts x to 0
    // and draws from the left edge; back at its place x stays 0.
    void placement() {
        DesignerHost d;
        d.open(tagWith({piece("field", 6, 4)}));
        d.tap(0);
        LabelElementPanel *p = d.page->panel();
        QVERIFY(p->content() && p->content()->isVisible());
        // Reads the button colours as flags, asking the panel for its buttons anew each time. As
        // the presses below show, button 0 is across and button 1 the element's own place; 3 and 4
        // set align to 1 and 2.
        const auto inForce = [&] {
            QList<bool> out;
            for (ExIconButton *b : p->placeButtons())
                out << (b->args().color == QColor::fromRgba(LabelElementPanel::kInForce));
            return out;
        };
        QCOMPARE(p->placeButtons().size(), 5);
        // The buttons form two groups, the first two and the last three, and one button of each
        // group is orange at any step here.
        QCOMPARE(inForce(), (QList<bool>{false, true, true, false, false}));
        drive::press(p->placeButtons()[0]);
        QCOMPARE(d.element(0).spaceBetween, qint64(1));
        QCOMPARE(d.element(0).x, qint64(0));
        QCOMPARE(d.item(0)->pos().x(), 0);
        // An element drawn across takes the label's whole width, cut to whole pixels.
        QCOMPARE(d.item(0)->width(), int(d.page->tempWidth()));
        QCOMPARE(inForce(), (QList<bool>{true, false, true, false, false}));
        drive::press(p->placeButtons()[3]);
        QCOMPARE(d.element(0).align, qint64(1));
        QCOMPARE(inForce(), (QList<bool>{true, false, false, true, false}));
        drive::press(p->placeButtons()[4]);
        QCOMPARE(d.element(0).align, qint64(2));
        drive::press(p->placeButtons()[1]);
        QCOMPARE(d.element(0).spaceBetween, qint64(0));
        QCOMPARE(d.element(0).x, qint64(0));
        // The alignment chosen while the element was across is kept: button 4 stays orange after
        // the return to its own place.
        QCOMPARE(inForce(), (QList<bool>{false, true, false, false, true}));
    }

    // "数据：" makes a text a field titled with the data's name, no "："; the
    // prefix button of a text asks with its title and replaces its text.
    void prefixAndData() {
        DesignerHost d;
        d.open(tagWith({piece("text")}));
        d.tap(0);
        LabelElementPanel *p = d.page->panel();
        drive::press(p->prefixButton());
        QVERIFY(waitUntil([] { return drive::dialogShows("请输入新的文字内容"); }));
        // piece() gives a text no title, so the editor is empty here. A second tap on a text in
        // the work area offers its current text instead.
        QCOMPARE(tpltest::editorText(), QString());
        QVERIFY(tpltest::typeAndAnswer("特价"));
        QVERIFY(waitUntil([&] { return d.element(0).value == "特价"; }));
        QCOMPARE(d.element(0).title, QString());

        // The count taken before the press tells this load from earlier ones, so the wait cannot
        // end on a list that was loaded before.
        const int loads = d.page->fieldLoads();
        drive::press(d.page->panel()->dataButton());
        QVERIFY(waitUntil([&] { return d.page->fieldLoads() > loads && drive::dialogShows("请选择添加的数据类型..."); }));
        const int colour = d.fieldIndex("颜色");
        QVERIFY(colour >= 0);
        // The sheet's rows are named by the position of the data field, so the index found above
        // also finds the row to press.
        QWidget *row = ModalRoute::top()->findChild<QWidget *>(QStringLiteral("listSheetEntry%1").arg(colour));
        QVERIFY(row);
        drive::press(row);
        QVERIFY(waitUntil([&] { return d.element(0).type == QStringLiteral("field"); }));
        QCOMPARE(d.element(0).title, QString("颜色"));
        QCOMPARE(d.element(0).fieldTitle, QString("颜色"));
        QCOMPARE(d.element(0).entity.value_or(""), QString("color_name"));
        QVERIFY(drive::shows(d.page->panel()->dataButton(), "颜色"));
        QVERIFY(drive::shows(d.page->panel()->prefixButton(), "颜色"));
    }

    // The size sliders' ranges: stretch 0.6–3 in 12 steps; bar height 4 to the
    // label's height, picture and QR size 4 to its width; a label under 4 mm: 4–4.
    void sliderRanges_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<qint64>("w");
        QTest::addColumn<qint64>("h");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("steps");
        // Each step is one millimetre, so there are 30 − 4 = 26 of them.
        QTest::newRow("barcode on 30 high") << "barcode" << qint64(40) << qint64(30) << 4.0 << 30.0 << 26;
        QTest::newRow("picture on 40 wide") << "image" << qint64(40) << qint64(30) << 4.0 << 40.0 << 36;
        QTest::newRow("qr on 40 wide") << "qrcode" << qint64(40) << qint64(30) << 4.0 << 40.0 << 36;
        // The label's 3 mm lie below the smallest size, so the upper end is raised to 4. The
        // difference is then 0, but the slider still has one step.
        QTest::newRow("barcode on 3 high") << "barcode" << qint64(40) << qint64(3) << 4.0 << 4.0 << 1;
        // The step is (3 − 0.6) / 12 = 0.2, whatever the label's size.
        QTest::newRow("stretch") << "text" << qint64(40) << qint64(30) << 0.6 << 3.0 << 12;
    }
    void sliderRanges() {
        QFETCH(QString, type);
        QFETCH(qint64, w);
        QFETCH(qint64, h);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, steps);
        DesignerHost d;
        d.open(tagWith({piece(type, 0, 0)}, w, h));
        // The panel has content only for a selected element, so the sliders can be looked up only
        // after this tap.
        d.tap(0);
        KitSlider *s = nullptr;
        // Of the kinds in the table, a text has the vertical stretch slider; the others share the
        // name "sizeSlider", which sets the bar height or the width depending on the kind.
        if (type == "text")
            s = d.page->panel()->findChild<SliderBarVert *>("stretchWidth")->slider();
        else
            s = d.page->panel()->findChild<SliderBar *>("sizeSlider")->slider();
        QCOMPARE(s->min(), min);
        QCOMPARE(s->max(), max);
        QCOMPARE(s->divisions(), steps);
    }

    // Bar height follows every move; a stretch factor only when the drag ends.
    void slidersApply() {
        DesignerHost d;
        d.open(tagWith({piece("barcode", 2, 2), piece("text", 2, 20)}));
        d.tap(0);
        KitSlider *bar = d.page->panel()->findChild<SliderBar *>("sizeSlider")->slider();
        const int y = bar->height() / 2;
        // xOf turns a slider value into a pixel, so the mouse aims at 10 and 20 whatever the
        // slider's width.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(int(bar->xOf(10)), y));
        QTest::mouseMove(bar, QPoint(int(bar->xOf(20)), y));
        QCOMPARE(d.element(0).height, 20.0); // while the drag goes on
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(int(bar->xOf(20)), y));
        // The same pointer means the panel was not rebuilt when the value changed. A rebuild would
        // destroy the slider in the middle of the drag.
        QVERIFY(d.page->panel()->findChild<SliderBar *>("sizeSlider")->slider() == bar); // the panel stayed

        d.tap(1);
        KitSlider *wide = d.page->panel()->findChild<SliderBarVert *>("stretchWidth")->slider();
        const int wy = wide->height() / 2;
        QTest::mousePress(wide, Qt::LeftButton, {}, QPoint(int(wide->xOf(1)), wy));
        QTest::mouseMove(wide, QPoint(int(wide->xOf(2.2)), wy));
        QCOMPARE(d.element(1).width, 1.0);
        QTest::mouseRelease(wide, Qt::LeftButton, {}, QPoint(int(wide->xOf(2.2)), wy));
        // 2.2 is a stop of the slider, 0.6 + 8 × 0.2. The tolerance covers the rounding of such a
        // sum in floating point.
        QVERIFY(std::abs(d.element(1).width - 2.2) < 1e-9);
        QVERIFY(d.item(1)->view()->textView()->stretched());
    }

    // "扫码生成" on the desktop keeps the QR content; "上传图片" replaces the picture.
    void scanAndPicture() {
        DesignerHost d;
        d.open(tagWith({piece("qrcode"), piece("image", 10, 10)}));
        d.tap(0);
        drive::press(d.page->panel()->scanButton());
        // The content is expected to stay the same, so a comparison made at once would prove
        // nothing; a change needs time to arrive.
        QTest::qWait(50);
        QTRY_COMPARE(d.element(0).value, QString("https://shop.example/t"));
        d.tap(1);
        d.h.dialogs.chosen = {colourPicture("other.png")};
        drive::press(d.page->panel()->pictureButton());
        QVERIFY(waitUntil([&] { return d.element(1).value == colourPicture("other.png"); }));
        // The picture is replaced in its own element, which keeps its index and stays selected.
        QCOMPARE(d.page->selectedIndex().value_or(-1), 1);
    }
};

// Saving on the garment shop.
class TestLabelDesignerSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { printtest::resetEngine(); }

    // The body and its keys; a new picture sent under its object name and
    // uploaded grey after the reply; the designer closes with true.
    void savesWithANewPicture() {
        DesignerHost d;
        d.open(storedTemplate(d.h.sb, 1));
        const int before = int(d.page->templateData().fields.size());
        d.h.dialogs.chosen = {colourPicture()};
        QVERIFY(d.add("addKind2"));
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == before + 1; }));
        // Requests made while the picture was added are dropped, so those examined below belong to
        // the save.
        d.h.sb.server().clearRequests();
        drive::press(d.page->saveButton());
        const auto result = d.result();
        QVERIFY(result);
        QVERIFY(std::any_cast<bool>(&*result) && std::any_cast<bool>(*result));
        QVERIFY(d.h.toasts.texts().contains("模板保存成功!"));

        const SandboxRequest *put = tpltest::lastRequest(d.h.sb, "PUT", kTemplates);
        QVERIFY(put);
        const Json body = put->jsonBody();
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The order of the keys is compared as well as their names.
        QCOMPARE(keys, (QStringList{"fields", "gap", "height", "width", "id", "name"}));
        QCOMPARE(int(body["fields"].size()), before + 1);
        // Each element is sent with the same number of keys, and imageBytes is present but null,
        // so the picture itself never travels in this body.
        for (const Json &e : body["fields"]) {
            QCOMPARE(int(e.size()), 16);
            QVERIFY(e.contains("imageBytes") && e["imageBytes"].is_null());
        }
        // The new picture was added last, so its element is at the end of the list.
        const QString object = QString::fromStdString(body["fields"].back()["value"].get<std::string>());
        // After the folder comes a random UUID of version 4: its third group starts with 4 and its
        // fourth with 8, 9, a or b.
        QVERIFY2(QRegularExpression("^template/10001/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png$")
                     .match(object).hasMatch(),
                 qPrintable(object));
        // uploaded after the reply, grey
        QVERIFY(waitUntil([&] { return d.h.sb.cos().contains(object); }));
        QVERIFY(indexOf(d.h.sb, "GET", "other/cos/sign_list") > indexOf(d.h.sb, "PUT", kTemplates));
        // The stored bytes are decoded again, so the check for grey applies to what was uploaded
        // and not to the coloured file that was chosen.
        const QImage stored = QImage::fromData(d.h.sb.cos().object(object));
        QVERIFY(!stored.isNull());
        QVERIFY(allGrey(stored));
        // the sandbox keeps it
        const LabelTemplateData kept = storedTemplate(d.h.sb, 1);
        QCOMPARE(kept.fields.size(), before + 1);
        // The stored template must name the very object that was uploaded, or the picture could
        // not be found again.
        QCOMPARE(kept.fields.last().value, object);
    }

    // A file that is no picture by the time of the save: the toast, nothing sent.
    void notAPicture() {
        DesignerHost d;
        d.open(tagWith({}));
        const QString file = colourPicture("broken.png");
        d.h.dialogs.chosen = {file};
        QVERIFY(d.add("addKind2"));
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == 1; }));
        // The file is overwritten only after the page has taken it as an element, so the failure
        // can come only from reading it during the save.
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
        f.close();
        drive::press(d.page->saveButton());
        QVERIFY(waitUntil([&] { return d.h.toasts.texts().contains("图片读取失败"); }));
        QTest::qWait(50);
        QTRY_COMPARE(countOf(d.h.sb, "PUT", kTemplates), 0);
        // The designer must still be open, so the user can replace the picture and save again.
        QVERIFY(!d.closed->isReady());
    }

    // A refused save: its toast, the designer open, the picture still local and
    // nothing uploaded; the next save succeeds and uploads it.
    void refusedSaveKeepsThePicture() {
        DesignerHost d;
        d.open(storedTemplate(d.h.sb, 1));
        const QString file = colourPicture("again.png");
        d.h.dialogs.chosen = {file};
        QVERIFY(d.add("addKind2"));
        const int last = int(d.page->templateData().fields.size());
        QVERIFY(waitUntil([&] { return d.page->templateData().fields.size() == last && d.element(last - 1).value == file; }));
        // The refusal is set up before the press and answers one PUT only; the second save gets
        // the normal reply.
        d.h.sb.server().answerNext("PUT", kTemplates, SandboxReply::refusal("模板名称重复"));
        drive::press(d.page->saveButton());
        QVERIFY(waitUntil([&] { return d.h.toasts.texts().contains("模板名称重复"); }));
        QTest::qWait(50);
        QTRY_VERIFY(!d.closed->isReady());
        // The element must keep the local path after a refusal. With an object name in its place,
        // the next save would have no file left to upload.
        QCOMPARE(d.element(last - 1).value, file);
        QCOMPARE(countOf(d.h.sb, "GET", "other/cos/sign_list"), 0);

        drive::press(d.page->saveButton());
        QVERIFY(d.result());
        // Two saves have been sent by now, and the last is the accepted one.
        const SandboxRequest *put = tpltest::lastRequest(d.h.sb, "PUT", kTemplates);
        QVERIFY(put);
        const QString object = QString::fromStdString(put->jsonBody()["fields"].back()["value"].get<std::string>());
        QVERIFY(object.startsWith("template/10001/"));
        QVERIFY(waitUntil([&] { return d.h.sb.cos().contains(object); }));
    }

    // From the print form: the preview's "编辑打印模板" opens the designer on the
    // template in use; unsaved edits leave the form's template alone; after a
    // save the form loads its template again.
    void fromThePrintForm() {
        DesignerHost d;
        // A template choice kept from earlier is removed first, because the check below expects
        // the form to be using template 1.
        SpUtil::remove(PrintLabelModel::kTemplateKey);
        auto l = std::make_shared<LabelGoods>();
        l->id = 1;
        l->name = QStringLiteral("男士纯棉圆领T恤");
        l->qty = 1;
        l->barcode = QStringLiteral("6901234567892");
        auto opening = PrintLabelForm::open({l});
        PrintLabelForm *form = nullptr;
        QVERIFY(waitUntil([&] {
            // The form is looked up again on each poll. The wait goes on until it is idle and has
            // both its PDF and the preview, since the edit button is reached through the preview.
            form = ModalRoute::top() ? ModalRoute::top()->findChild<PrintLabelForm *>() : nullptr;
            return form && !form->isBusy() && form->pdfBytes() && form->preview();
        }));
        const int fields = int(form->currentTemplate()->fields.size());
        drive::press(form->preview()->editButton());
        LabelTemplatePage *page = nullptr;
        QVERIFY(waitUntil([&] {
            page = ModalRoute::top() ? ModalRoute::top()->findChild<LabelTemplatePage *>() : nullptr;
            return page && page->labelView();
        }));
        QCOMPARE(page->templateData().id.value_or(0), qint64(1));
        // The print form opened this page, not the host, so the host is pointed at it before d.add
        // can work on it.
        d.page = page;
        QVERIFY(d.add("addKind0"));
        QVERIFY(waitUntil([&] { return page->templateData().fields.size() == fields + 1; }));
        drive::press(page->closeButton());
        QVERIFY(waitUntil([&] { return !ModalRoute::top()->findChild<LabelTemplatePage *>(); }));
        // The extra barcode existed only in the designer's copy and goes with it when the page
        // closes without a save.
        QCOMPARE(form->currentTemplate()->fields.size(), fields);

        drive::press(form->preview()->editButton());
        QVERIFY(waitUntil([&] {
            page = ModalRoute::top() ? ModalRoute::top()->findChild<LabelTemplatePage *>() : nullptr;
            return page && page->labelView();
        }));
        // This is a new page; the first one closed, so the host's pointer has to be set again.
        d.page = page;
        QVERIFY(d.add("addKind0"));
        QVERIFY(waitUntil([&] { return page->templateData().fields.size() == fields + 1; }));
        const int loads = countOf(d.h.sb, "GET", kTemplates);
        const int builds = form->buildCount();
        drive::press(page->saveButton());
        // Not being busy would also be true before the rebuild starts. The higher build count
        // makes sure that the form has answered the save.
        QVERIFY(waitUntil([&] { return form->buildCount() > builds && !form->isBusy(); }));
        QVERIFY(countOf(d.h.sb, "GET", kTemplates) > loads);
        QCOMPARE(form->currentTemplate()->fields.size(), fields + 1);
    }
};

// PUT other/template/label/list in the sandbox, over HTTP.
class TestLabelTemplateRoutes : public QObject {
    Q_OBJECT

    static Fetched<Json> put(Json body) {
        // Refusals are expected here and read from the returned value, so their toast is switched
        // off. waitFor runs an event loop until the reply is there, which lets the test go on in
        // plain order.
        FetchArgs call{.method = Method::PUT, .url = kTemplates, .postParam = std::move(body), .toastFailure = false};
        return QCoro::waitFor(DioUtils::instance().fetch<Json>(std::move(call)));
    }

private Q_SLOTS:
    void saves() {
        // No page is opened in this test; the host is there for its sandbox.
        DesignerHost d;
        // Reads the stored templates over HTTP. A failed request gives an empty list, so the
        // counts are compared before first() or last() is used on a new result.
        const auto all = [&] {
            FetchArgs call{.url = kTemplates};
            return QCoro::waitFor(DioUtils::instance().fetch<LabelTemplateEntity>(std::move(call))).payload().value_or(QList<LabelTemplateData>());
        };
        const QList<LabelTemplateData> start = all();
        // The highest ids in use, for templates and for elements across all templates. New ones
        // are expected to continue from them.
        qint64 top = 0, topField = 0;
        for (const auto &t : start) {
            top = std::max(top, t.id.value_or(0));
            for (const auto &f : t.fields)
                topField = std::max(topField, f.id.value_or(0));
        }

        // a new one: appended under a new id, its elements with ids
        LabelTemplateData fresh;
        // The id is left unset, which marks the template as new; with a known id the same request
        // replaces one.
        fresh.width = 40;
        fresh.height = 30;
        fresh.gap = 3;
        fresh.name = QStringLiteral("新标签");
        fresh.fields = {piece("text"), piece("barcode")};
        QVERIFY(put(fresh.toSaveJson()).ok());
        QList<LabelTemplateData> now = all();
        QCOMPARE(now.size(), start.size() + 1);
        QCOMPARE(now.last().id.value_or(0), top + 1);
        QCOMPARE(now.last().name, QString("新标签"));
        QCOMPARE(now.last().fields.size(), 2);
        // Element ids run on across all templates and do not start again in each, so the two new
        // ones are topField + 1 and topField + 2.
        QCOMPARE(now.last().fields[0].id.value_or(0), topField + 1);
        QCOMPARE(now.last().fields[1].id.value_or(0), topField + 2);
        QCOMPARE(now.last().fields[1].templateId.value_or(0), top + 1);

        // a known id replaces that template, in its place
        LabelTemplateData tag = now.first();
        tag.name = QStringLiteral("改名吊牌");
        tag.fields.removeLast();
        QVERIFY(put(tag.toSaveJson()).ok());
        now = all();
        QCOMPARE(now.size(), start.size() + 1);
        QCOMPARE(now.first().name, QString("改名吊牌"));
        // The list of elements is replaced as a whole, so an element missing from the request is
        // removed from the stored template.
        QCOMPARE(now.first().fields.size(), start.first().fields.size() - 1);

        // an unknown id, and a label without a size, are refused
        tag.id = 9999;
        Fetched<Json> refused = put(tag.toSaveJson());
        QVERIFY(!refused.ok());
        QCOMPARE(refused.failureText(), QString("标签模板不存在"));
        // The known id is put back so that the width of 0 is the only reason left for the second
        // refusal.
        tag.id = now.first().id;
        tag.width = 0;
        QVERIFY(!put(tag.toSaveJson()).ok());
        // Neither refused request may have added a template: the count is still the one after the
        // first save.
        QCOMPARE(all().size(), start.size() + 1);
    }
};

KELVO_TEST_CLASS(TestLabelDesigner);
KELVO_TEST_CLASS(TestLabelPanel);
KELVO_TEST_CLASS(TestLabelDesignerSave);
KELVO_TEST_CLASS(TestLabelTemplateRoutes);
#include "tst_label_designer.moc"
