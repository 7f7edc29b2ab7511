#pragma once

// The list the grid benchmarks load: 100,000 rows of 20 columns as a server
// list gives them (and ten times as many where a measure grows with them).
#include "util/firm.h"
#include "widgets/grid/mosra_grid/model/mosra_column.h"
#include "widgets/grid/mosra_grid/model/mosra_row.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>
#include <QVariantList>

namespace gridbench {

constexpr int kRows = 100'000;

// The firm's settings the lists are shown with: two places everywhere.
inline void useTwoPlaces() {
    FirmDataConfig config;
    config.decimalQty = 2;
    config.decimalPrice = 2;
    config.decimalTotal = 2;
    config.decimalEndZero = false;
    Firm::config = config;
}

// 8 text, 6 decimal, 4 integer, a date and a select column.
inline QList<MosraColumnPtr> makeColumns() {
    QList<MosraColumnPtr> cols;
    for (int i = 0; i < 8; ++i)
        cols.append(MosraColumn::make({.title = QString("文本%1").arg(i), .field = QString("t%1").arg(i)}));
    for (int i = 0; i < 6; ++i)
        cols.append(MosraColumn::make({.title = QString("金额%1").arg(i),
                                       .field = QString("d%1").arg(i),
                                       .type = MosraColumnType::decimal({.decimalPoint = 2})}));
    for (int i = 0; i < 4; ++i)
        cols.append(MosraColumn::make(
            {.title = QString("数量%1").arg(i), .field = QString("i%1").arg(i), .type = MosraColumnType::integer()}));
    cols.append(MosraColumn::make({.title = "日期", .field = "day", .type = MosraColumnType::date()}));
    cols.append(MosraColumn::make({.title = "级别", .field = "level", .type = MosraColumnType::select({"低", "中", "高"})}));
    return cols;
}

// One row's values: names, codes, prices mostly at the firm's places, whole
// quantities, dates.
inline QVariantList makeValues(QRandomGenerator &rng, qsizetype width) {
    static const QStringList words{"螺丝", "面粉", "可乐", "毛巾", "电池", "钢笔", "茶叶", "Apple", "USB线"};
    static const QStringList levels{"低", "中", "高"};
    QVariantList v;
    v.reserve(width);
    for (int i = 0; i < 8; ++i)
        v.append(words[rng.bounded(int(words.size()))] + QString::number(rng.bounded(100000)));
    for (int i = 0; i < 6; ++i) {
        const int cents = int(rng.bounded(10'000'000));
        // one value in ten carries more places than the firm shows
        v.append(rng.bounded(10) == 0 ? cents / 1000.0 : cents / 100.0);
    }
    for (int i = 0; i < 4; ++i)
        v.append(int(rng.bounded(10000)));
    v.append(QDate(2023, 1, 1).addDays(rng.bounded(730)).toString("yyyy-MM-dd"));
    v.append(levels[rng.bounded(3)]);
    return v;
}

} // namespace gridbench
