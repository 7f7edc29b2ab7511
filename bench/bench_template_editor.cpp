// The template editor: a tool bar action on one row of a 40-row template, the
// rows laid out again and the editor's preview rebuilt and painted, beside a
// peer that only paints the same 40 lines; and composing an image row of three
// 200-pixel cells into the grey PNG, beside QImage::save of a picture of the
// same size.
#include "model/print/print_model.h"
#include "print/edit/print_edit_image_page.h"
#include "print/edit/print_edit_template_page.h"
#include "print/print_widgets.h"
#include "util/env.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The title doubles as the value, and exValue is the title with a full-width colon, so an empty
// title leaves just the colon there. Callers overwrite what differs afterwards, and colOrder is
// left unset for forty() to number.
PrtTemplateDataRowField field(const QString &type, const QString &title, qint64 flex = 1, QString style = QStringLiteral("普通文本")) {
    PrtTemplateDataRowField f;
    f.type = type;
    f.title = title;
    f.value = title;
    f.exValue = title + QStringLiteral("：");
    f.flexValue = flex;
    f.align = 0;
    f.width = 0;
    f.height = 0;
    f.weight = 0;
    f.wrap = 0;
    f.style = style;
    return f;
}

// 40 rows: text rows of two or three fields, rules and four goods tables.
PrtTemplateData forty() {
    PrtTemplateData t;
    t.pageWidth = 80;
    t.billTypeId = QString();
    for (int i = 0; i < 40; ++i) {
        PrtTemplateDataRow r;
        r.rowOrder = i;
        r.firstRowHeight = 0;
        r.rowTableHideTitle = false;
        // The table test comes first and takes rows 5, 15, 25 and 35. The next test takes 3, 10,
        // 17, 24, 31 and 38 as rules, and the other 30 rows become text rows.
        if (i % 10 == 5) {
            r.rowType = QStringLiteral("table");
            r.rowTableStyle = 0;
            r.rowTableBorder = 3;
            for (const char *name : {"商品名称", "数量", "单价", "金额"}) {
                PrtTemplateDataRowField f = field(QStringLiteral("field"), QString::fromUtf8(name), 1, QStringLiteral("一级明细"));
                f.entity = QStringLiteral("goods");
                r.field << f;
            }
        } else if (i % 7 == 3) {
            r.rowType = QStringLiteral("text");
            PrtTemplateDataRowField f = field(QStringLiteral("text"), QString(), 1, QStringLiteral("循环字符"));
            f.value = QStringLiteral("-");
            r.field << f;
        } else {
            r.rowType = QStringLiteral("text");
            r.field << field(QStringLiteral("field"), QStringLiteral("单号")) << field(QStringLiteral("field"), QStringLiteral("日期"));
            // Odd text rows get a third field: row 1 has three and row 2 has two.
            if (i % 2)
                r.field << field(QStringLiteral("field"), QStringLiteral("经手人"));
        }
        // Numbered only once the row is complete, because field() does not know which column it is
        // making.
        for (int c = 0; c < r.field.size(); ++c)
            r.field[c].colOrder = c;
        t.row << r;
    }
    return t;
}

// Building the page and showing it happen before the loop, so the timing covers one edit with its
// rebuild, layout and paint.
void BM_ToolbarActionRepaint(benchmark::State &state) {
    PrintModel &m = PrintModel::instance();
    m.initTemplate(forty());
    QWidget host;
    host.resize(1280, 800);
    auto *page = new PrintEditTemplatePage(4, &host);
    page->resize(host.size());
    host.show();
    QCoreApplication::processEvents();
    // Row 1 is an odd text row, so it has three fields. The benchmark does not call
    // buildTemplateRowList() itself, so the steps above must have filled the list by now.
    PrintRowPtr row = m.templateRowList.at(1);
    qint64 align = 0;
    for (auto _ : state) {
        // Selected again on each pass, so that a pass does not depend on what the previous edit
        // left selected.
        row->templateRow->selectField = row->templateRow->fields.first();
        // Runs through 1, 2, 0 and round again, so no pass sets the value that the pass before it
        // set.
        row->setSelectFieldAlign(align = (align + 1) % 3);
        m.editTemplateRow(row); // the preview follows the model's notice
        // The loop never returns to an event loop, so widgets given up with deleteLater() would
        // pile up from pass to pass. They go before the layout requests are sent, which then deal
        // only with what remains.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The preview as the window repaints it: the paper column and its rows.
        QWidget *column = page->paperColumn();
        // Sized after the layout requests have been delivered, so the image fits the column as
        // rebuilt in this pass.
        QImage frame(column->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&frame);
        column->render(&p);
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_ToolbarActionRepaint)->Unit(benchmark::kMillisecond);

// The peer: the same 40 laid-out lines painted one under another, no widgets.
void BM_PeerPaintLines(benchmark::State &state) {
    PrintModel &m = PrintModel::instance();
    m.initTemplate(forty());
    // There is no editor page here, so the rows are built by a direct call.
    m.buildTemplateRowList();
    QImage frame(240, 40 * 24, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        frame.fill(Qt::white);
        // The translate() calls below add up, so each pass needs a new painter to begin at the top
        // again.
        QPainter p(&frame);
        for (const PrintRowPtr &r : m.templateRowList) {
            PrintRowWidget::paintLine(p, *r, 226);
            // Moves down by the line height, but by no less than 12, plus a gap of 20: a height of
            // 10 moves 32 and a height of 30 moves 50.
            p.translate(0, std::max(12.0, PrintRowWidget::lineHeight(*r)) + 20);
        }
        benchmark::DoNotOptimize(frame.bits());
    }
}
BENCHMARK(BM_PeerPaintLines)->Unit(benchmark::kMillisecond);

// Writes a 400 by 300 picture whose filled rectangle leaves a transparent margin of 20 pixels on
// every side. The file lives in dir and disappears with it, so the caller must keep dir while the
// path is in use.
QString picturePath(const QTemporaryDir &dir) {
    QImage img(400, 300, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.fillRect(QRect(20, 20, 360, 260), QColor(200, 80, 40));
    p.end();
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    img.save(path, "PNG");
    return path;
}

// Carries the size from BM_ComposeImageRow to BM_PeerSavePng, which is registered later and so
// runs later. It stays invalid when a filter leaves the first one out.
QSize composedSize;

void BM_ComposeImageRow(benchmark::State &state) {
    QTemporaryDir dir;
    PrintModel &m = PrintModel::instance();
    // The model is one shared instance, so this replaces the 40 rows that an earlier benchmark may
    // have left in it.
    m.initTemplate(PrtTemplateData{});
    m.printTemplate.data.pageWidth = 80;
    auto row = std::make_shared<PrintRow>();
    row->templateRow->data.rowType = QStringLiteral("image");
    row->addField(QStringLiteral("qrcode"), {.align = 1, .value = QStringLiteral("https://shop.example/a"), .width = 200});
    row->addField(QStringLiteral("qrcode"), {.align = 1, .value = QStringLiteral("https://shop.example/pay"), .width = 200});
    row->addField(QStringLiteral("image"), {.align = 1, .value = picturePath(dir), .width = 200});
    row->templateRow->fields.first()->exValue = QStringLiteral("扫码进店");
    row->templateRow->fields.first()->weight = 16;
    row->templateRow->selectField = nullptr;
    QWidget host;
    host.resize(800, 600);
    auto *page = new PrintEditImagePage(row, 0, &host);
    page->resize(host.size());
    host.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        const std::optional<QString> path = page->composePicture();
        // SkipWithError() only marks the run as failed and does not leave the loop, hence the
        // break.
        if (!path) {
            state.SkipWithError("nothing composed");
            break;
        }
        // Reading the picture back for its size and removing the file are kept out of the timing.
        // The removal also stops files from piling up over the passes.
        state.PauseTiming();
        composedSize = QImage(*path).size();
        QFile::remove(*path);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ComposeImageRow)->Unit(benchmark::kMillisecond);

// The peer: a picture of the composed size written as PNG.
void BM_PeerSavePng(benchmark::State &state) {
    QTemporaryDir dir;
    // The fixed size serves when this benchmark runs alone or when composing failed.
    const QSize size = composedSize.isValid() ? composedSize : QSize(1560, 480);
    QImage img(size, QImage::Format_ARGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.fillRect(QRect(100, 50, 400, 400), Qt::black);
    p.end();
    const QString path = dir.filePath(QStringLiteral("peer.png"));
    for (auto _ : state) {
        img.save(path, "PNG");
        benchmark::DoNotOptimize(path.size());
    }
}
BENCHMARK(BM_PeerSavePng)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // Must be set before QApplication is constructed, since that is when the platform plugin is
    // chosen. It replaces a value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Waits for the coroutine to finish, so the environment is set up before a benchmark touches
    // the model or the pages.
    QCoro::waitFor(ENV::initEnvironment());
    QCoreApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
