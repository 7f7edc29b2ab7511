#pragma once

#include <QList>
#include <QString>
#include <cmath>
#include <optional>

class SandboxWorld;

// What the stock reports read of the world beyond quantities: the one
// valuation of the books, the goods' ledger and the cost adjustment.

// Quantities without binary noise; amounts to the cent.
inline double sandboxStockTidy(double qty) { return std::round(qty * 1e6) / 1e6; }
inline double sandboxStockCents(double v) { return std::round(v * 100) / 100; }

// A goods' stock in one warehouse (0: every warehouse) as the books value it:
// the cost of one base unit, the average price shown and the value.
struct SandboxStockValue {
    double cost = 0;
    double price = 0;
    double total = 0;
};
SandboxStockValue sandboxStockValue(const SandboxWorld &world, int goodsId, int whseId);

// One line of a goods' stock ledger: what one posted bill moved in one warehouse.
struct SandboxLedgerLine {
    int lineId = 0;
    int billId = 0;
    int typeId = 0;
    QString typeName; // for types the firm's bill types do not name
    QString code, date, time, summary, comment;
    int whseId = 0;
    int tpId = 0;
    double qty = 0;   // base units, signed
    double total = 0; // the signed line amount
};
// The goods' lines in one warehouse (0: every warehouse), newest first.
QList<SandboxLedgerLine> sandboxStockLedger(const SandboxWorld &world, int goodsId, int whseId);

// Sets the goods' cost in a warehouse from now on, recorded as a cost
// adjustment bill (type 17) whose one line moves no stock and carries the
// change of value; the refusal text when the books refuse it.
std::optional<QString> sandboxAdjustCost(SandboxWorld &world, int goodsId, int whseId, double costPrice, int ownerId);

inline constexpr int kSandboxCostAdjustType = 17;
