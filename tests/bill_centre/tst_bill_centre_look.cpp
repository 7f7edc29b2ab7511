// What the bill centre's grid and head show: the type of every bill kind, the
// discount of a bill, headings painted whole and a title that stands out of
// its ground in either look.
#include "bill_centre_fixture.h"
#include "support/gallery.h"
#include "support/test_registry.h"
#include "support/text_recorder.h"
#include "widgets/text/super_rich_text.h"

#include <QPainter>

using namespace billcentre;

namespace {

// The desktop window's size as the program opens it.
constexpr QSize kWindow(1280, 800);

MosraColumnPtr columnOf(const CentreHost &h, const QString &field) {
    for (const MosraColumnPtr &c : h.grid()->columns())
        if (c->field == field)
            return c;
    return nullptr;
}

// The texts the grid paints in its headings, in grid coordinates.
QList<TextRecorder::Run> paintedTitles(MosraGrid *view) {
    view->flushChanges();
    TextRecorder rec(view->size());
    {
        QPainter p(&rec);
        for (const auto part : {MosraStackName::leftFrozenColumns, MosraStackName::bodyColumns,
                                MosraStackName::rightFrozenColumns}) {
            if (!view->hasPart(part))
                continue;
            p.save();
            p.translate(view->partRect(part).topLeft());
            view->paintPart(p, part);
            p.restore();
        }
    }
    return rec.runs;
}

// The text painted whole inside a box, "" when none.
QString paintedIn(const QList<TextRecorder::Run> &runs, const QRectF &box) {
    QStringList out;
    for (const TextRecorder::Run &r : runs)
        if (box.contains(r.extent.center()) && r.visible == r.extent)
            out << r.text;
    return out.join(u' ');
}

QString typeName(TestSandbox &sb, int typeId) {
    return QString::fromStdString(SandboxWorld::of(sb.server()).billType(typeId).value("type_name", std::string()));
}

double luminance(const QColor &c) {
    const auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The ground of a picture (its most common colour) and the colour that stands
// out of it most: a text's ink.
std::pair<QColor, QColor> groundAndInk(const QImage &img) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ++counts[img.pixel(x, y) | 0xFF000000];
    QRgb ground = 0;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(ground))
            ground = it.key();
    QColor ink = QColor::fromRgb(ground);
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (contrast(QColor::fromRgb(it.key()), QColor::fromRgb(ground)) > contrast(ink, QColor::fromRgb(ground)))
            ink = QColor::fromRgb(it.key());
    return {QColor::fromRgb(ground), ink};
}

} // namespace

class TestBillCentreLook : public QObject {
    Q_OBJECT

    std::unique_ptr<CentreHost> h_;
    CentreHost &h() { return *h_; }
    TestSandbox &sb() { return h_->sb; }

    // The text a bill's row shows in a column.
    QString shownText(int id, const QString &field) {
        const MosraColumnPtr c = columnOf(h(), field);
        const MosraRowPtr row = h().rowOf(id);
        return c && row ? c->formattedValueForDisplay(row->cell(field)) : QStringLiteral("<no cell>");
    }

private Q_SLOTS:
    void init() {
        h_ = std::make_unique<CentreHost>();
        h().win->resize(kWindow);
    }
    void cleanup() {
        h_.reset();
        gallery::useLook(false);
    }

    // Every kind of bill the service lists shows its type's name.
    void typeOfEveryKind() {
        QHash<int, int> typeOfBill;
        for (int t = 1; t <= 16; ++t)
            typeOfBill.insert(putBill(sb(), {.typeId = t}), t);
        h().open();
        QCOMPARE(h().grid()->rows().size(), typeOfBill.size());
        QStringList wrong;
        for (auto it = typeOfBill.constBegin(); it != typeOfBill.constEnd(); ++it) {
            const QString expected = typeName(sb(), it.value());
            QVERIFY(!expected.isEmpty());
            const QString shown = shownText(it.key(), "type_id");
            if (shown != expected)
                wrong << QStringLiteral("%1: \"%2\"").arg(it.value()).arg(shown);
        }
        QCOMPARE(wrong, QStringList());
    }

    // 优惠 is what the bill took off its amount, as the service's store keeps it;
    // a bill kept without a discounted amount took nothing off.
    void discountOfABill() {
        struct Case {
            int typeId;
            std::optional<double> cartTotal; // the stored discounted amount of 100
            QString shown;
        };
        const QList<Case> cases{{4, 90.0, "10"}, {1, 75.5, "24.5"}, {5, 100.0, ""},
                                {4, std::nullopt, ""}, {2, std::nullopt, ""}, {10, std::nullopt, ""}};
        SandboxBills &store = SandboxBills::of(sb().server());
        QList<int> ids;
        for (const Case &c : cases) {
            const int id = putBill(sb(), {.typeId = c.typeId});
            Json bill = store.find(id);
            bill["total"] = 100.0;
            if (c.cartTotal)
                bill["cart_total"] = *c.cartTotal;
            else
                bill.erase("cart_total");
            store.store(std::move(bill));
            ids << id;
        }
        h().open();
        QStringList wrong;
        for (int i = 0; i < cases.size(); ++i)
            if (const QString shown = shownText(ids[i], "preference_total"); shown != cases[i].shown)
                wrong << QStringLiteral("type %1 kept %2: \"%3\"")
                             .arg(cases[i].typeId)
                             .arg(cases[i].cartTotal ? QString::number(*cases[i].cartTotal) : QStringLiteral("none"), shown);
        QCOMPARE(wrong, QStringList());
    }

    // At the window's size and wider, every heading in view is painted whole
    // inside its own column.
    void headingsWhole_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("window") << kWindow.width();
        QTest::newRow("wide") << 3600;
    }
    void headingsWhole() {
        QFETCH(int, width);
        h().win->resize(width, kWindow.height());
        putBill(sb(), {.typeId = 4});
        h().open();
        MosraGrid *view = h().form->grid()->grid();
        QTRY_VERIFY_WITH_TIMEOUT(view->isVisible() && view->width() > 0, 20000);
        const QList<TextRecorder::Run> runs = paintedTitles(view);
        QStringList cut;
        int checked = 0;
        for (const MosraColumnPtr &c : h().grid()->columns()) {
            if (c->hide || c->sys || c->title.isEmpty())
                continue;
            const auto box = view->titleRect(*c);
            // a heading that the grid's edge cuts is scrolled to, not cut
            if (!box || box->right() > view->partRect(MosraStackName::bodyColumns).right())
                continue;
            ++checked;
            if (paintedIn(runs, *box) != c->title)
                cut << c->title;
        }
        QVERIFY(checked >= 8);
        QCOMPARE(cut, QStringList());
    }

    // The title stands out of the head's ground in either look, whatever the
    // application's palette is.
    void titleStandsOut_data() { gallery::addLooks(); }
    void titleStandsOut() {
        QFETCH(bool, dark);
        gallery::useLook(dark);
        h().open();
        SuperRichText *title = nullptr;
        for (SuperRichText *t : h().form->findChildren<SuperRichText *>())
            if (t->shownText() == QStringLiteral("单据中心"))
                title = t;
        QVERIFY(title);
        QTRY_VERIFY_WITH_TIMEOUT(title->isVisible() && title->width() > 0, 20000);
        const QImage shot = h().form->grab(QRect(title->mapTo(h().form, QPoint(0, 0)), title->size())).toImage();
        const auto [ground, ink] = groundAndInk(shot);
        QVERIFY2(contrast(ground, ink) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(ink.name(), ground.name())));
        QCOMPARE(ground.lightness() < 128, dark);
    }
};

KELVO_TEST_CLASS(TestBillCentreLook);
#include "tst_bill_centre_look.moc"
