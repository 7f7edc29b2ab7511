#pragma once

#include "model/print/print_line_values.h"
#include "model/print/print_row.h"

#include <QHash>
#include <QString>
#include <QVarLengthArray>
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <unordered_map>

// What one table's layout makes again and again, made once: the text of each
// distinct value and each distinct cell that fits its line. A bill of 500
// goods in ten SKUs repeats a few dozen colours, sizes, quantities and prices
// over 5,000 lines, and the lines share the texts instead of copies of them.
// It lives for one table: the fields and the firm's decimals stay as they are
// meanwhile.
class TableLayoutMemo {
public:
    // PrintModel::valueText of the value, equal texts sharing their characters.
    QString valueText(const nlohmann::ordered_json &value);
    QString valueText(const LineValue &value);

    // A laid-out cell: its field, width, place (the last takes the closing
    // bar) and the value it was given. The value is known by its characters'
    // address: the texts above are shared, so equal values mostly share it,
    // and the memo holds each value, so no other text takes its address.
    struct CellKey {
        const void *field = nullptr;
        int width = 0;
        bool last = false;
        const QChar *text = nullptr;
        qsizetype size = 0;
        friend bool operator==(const CellKey &a, const CellKey &b) {
            return a.field == b.field && a.width == b.width && a.last == b.last && a.text == b.text && a.size == b.size;
        }
        friend size_t qHash(const CellKey &k, size_t seed = 0) {
            return qHashMulti(seed, k.field, k.width, k.last, k.text, k.size);
        }
        struct Hash {
            size_t operator()(const CellKey &k) const { return qHash(k); }
        };
    };
    // What the layout made of a cell that fits one line.
    struct Cell {
        QString given; // held for its address
        QString value;
        QString wholeText;
    };
    // The cell made before with that key, else null.
    const Cell *findCell(const CellKey &key);
    void keepCell(const CellKey &key, const Cell &cell);

    // The columns' widths of the last line kept, given to a line of the same fields.
    bool sameColumns(const QList<PrintCell> &cells) const {
        if (cells.size() != columns_.size())
            return false;
        for (qsizetype k = 0; k < cells.size(); ++k)
            if (cells[k].field.get() != columns_[k].first)
                return false;
        return true;
    }
    void giveWidths(QList<PrintCell> &cells) const {
        PrintCell *laid = cells.data();
        for (qsizetype k = 0; k < cells.size(); ++k)
            laid[k].cellWidth = columns_[k].second;
    }
    void keepColumns(const QList<PrintCell> &cells) {
        columns_.clear();
        for (const PrintCell &c : cells)
            columns_.append({c.field.get(), c.cellWidth});
    }

private:
    static constexpr std::size_t kFront = 256;
    static std::size_t frontSlot(const CellKey &key);
    QVarLengthArray<std::pair<const void *, int>, 16> columns_;
    // Node-based: the front table holds its cells' addresses.
    std::unordered_map<CellKey, Cell, CellKey::Hash> cells_;
    struct Front {
        CellKey key;
        const Cell *cell = nullptr;
    };
    std::array<Front, kFront> front_{};
    // Of valueText: a text's key in `strings_` (whose nodes stay put), else a number's bits.
    struct ValueFront {
        const std::string *key = nullptr;
        std::uint64_t bits = 0;
        bool real = false;
        bool number = false;
        QString text;
    };
    std::array<ValueFront, 64> values_{};
    QString numberText(std::uint64_t bits, bool real, double figure, qint64 whole);
    std::unordered_map<std::string, QString> strings_;
    std::unordered_map<QString, QString> texts_; // of the bill's lines, by their characters
    std::unordered_map<std::int64_t, QString> ints_;
    std::unordered_map<std::uint64_t, QString> reals_; // by the bits: -0 and NaN stay apart
};
