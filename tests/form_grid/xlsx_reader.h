#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// Reads the first sheet of a workbook back: cells by reference ("A1"), each
// with its kind as the sheet XML states it (text, number, boolean).
struct XlsxSheet {
    struct Cell {
        QString kind; // "s" text, "n" number, "b" boolean
        QVariant value;
        int styleIndex = 0;
    };
    QMap<QString, Cell> cells;
    int rowCount = 0;       // the highest row number holding a cell
    QList<int> boldStyles;  // style indices whose font is bold
    bool ok = false;

    static XlsxSheet read(const QString &path);
    std::optional<Cell> at(const QString &ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? std::nullopt : std::optional<Cell>(*it);
    }
};
