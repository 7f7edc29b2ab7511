#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <optional>

// The sandbox's own reading of a workbook (uploads, and tests reading back
// what the client wrote): the first sheet's cells by reference ("A1"), each
// with its kind as the sheet XML states it, and the fonts of the cell styles.
// Kept apart from the client's reader so a fault in one shows against the other.
struct XlsxSheet {
    struct Cell {
        QString kind; // "s" text, "n" number, "b" boolean
        QVariant value;
        int styleIndex = 0;
    };
    struct Font {
        bool bold = false;
        double size = 0;
        QString color; // "FF1094E2"
    };
    QMap<QString, Cell> cells;
    int rowCount = 0;       // the highest row number holding a cell
    QList<int> boldStyles;  // style indices whose font is bold
    QList<Font> styleFonts; // by style index
    bool ok = false;

    static XlsxSheet read(const QString &path);
    // Damaged, oversized or foreign bytes give a sheet that is not ok.
    static XlsxSheet readBytes(const QByteArray &bytes);
    std::optional<Cell> at(const QString &ref) const {
        auto it = cells.find(ref);
        return it == cells.end() ? std::nullopt : std::optional<Cell>(*it);
    }
    // The cell's text: texts as they are, numbers without ".0"; "" when empty.
    QString text(const QString &ref) const;
    Font fontAt(const QString &ref) const;
    // Row n (from 1) up to its last cell, as texts.
    QStringList row(int n) const;
};
