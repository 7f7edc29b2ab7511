#include "model/excel/excel_model.h"
#include "model/excel/xlsx_reader.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

// A sheet of 10,000 rows by 7 columns as a user fills the bill-line import
// (codes, names, spec, colour, size, quantity, price) read to row texts.
namespace {

QByteArray tenThousandRows() {
    ExcelModel::Rows rows;
    rows.reserve(10000);
    for (int i = 0; i < 10000; ++i)
        rows.append({QStringLiteral("SY%1").arg(i, 5, 10, QChar(u'0')), QStringLiteral("商品名称%1").arg(i % 977),
                     QStringLiteral("件"), i % 3 ? QStringLiteral("红色") : QString(), QStringLiteral("XL"),
                     qlonglong(i % 12 + 1), 153.5 + (i % 7)});
    return ExcelModel::workbookBytes(rows);
}

void BM_ReadTenThousandRows(benchmark::State &state) {
    const QByteArray book = tenThousandRows();
    qsizetype cells = 0;
    for (auto _ : state) {
        const auto rows = XlsxReader::readFirstSheet(book);
        cells = rows ? rows->size() * 7 : 0;
        benchmark::DoNotOptimize(cells);
    }
    state.counters["bytes"] = double(book.size());
    state.counters["cells"] = double(cells);
}
BENCHMARK(BM_ReadTenThousandRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
