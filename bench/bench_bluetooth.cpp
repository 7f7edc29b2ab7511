// A 500-row bill of three cells a row turned into receipt lines and their
// ESC/POS bytes, as the phone print page sends them to the printer. The peer
// encodes the same texts to GB18030 alone, the least any receipt costs.
#include "model/print/print_row.h"
#include "print/print_bill_page.h"
#include "util/bluetooth/printer_driver.h"

#include <QCoreApplication>
#include <QStringEncoder>
#include <benchmark/benchmark.h>

namespace {

QList<PrintRowPtr> fiveHundredRows() {
    auto field = std::make_shared<PrtTemplateDataRowField>();
    field->value = QString();
    field->align = 0;
    field->weight = 0;
    field->width = 0;
    field->height = 0;
    QList<PrintRowPtr> rows;
    for (int i = 0; i < 500; ++i) {
        auto row = std::make_shared<PrintRow>();
        row->templateRow->data.rowType = QStringLiteral("table");
        row->cells = {PrintCell(QStringLiteral("男士纯棉圆领T恤 白色 XL %1").arg(i), field),
                      PrintCell(QStringLiteral("%1件").arg(i % 17 + 1), field),
                      PrintCell(QStringLiteral("¥%1.00").arg(79 * (i % 17 + 1)), field)};
        rows << row;
    }
    return rows;
}

void BM_ReceiptBytes(benchmark::State &state) {
    const QList<PrintRowPtr> rows = fiveHundredRows();
    for (auto _ : state) {
        const QList<PrinterLine> lines = PrintBillPage::receiptLines(rows, 300);
        const QByteArray bytes = PrinterDriver::receiptBytes(nlohmann::ordered_json::object(), lines);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ReceiptBytes)->Unit(benchmark::kMillisecond);

void BM_PlainGb18030(benchmark::State &state) {
    const QList<PrintRowPtr> rows = fiveHundredRows();
    for (auto _ : state) {
        QByteArray bytes;
        for (const PrintRowPtr &row : rows)
            for (const PrintCell &cell : row->cells)
                bytes += QStringEncoder("GB18030").encode(cell.value);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_PlainGb18030)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
