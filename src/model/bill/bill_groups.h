#pragma once

#include <QList>
#include <QString>

// The fixed lists of bill types by which the engine and the forms decide, each
// in the engine's order, and the firm's decimal places the bill arithmetic uses.
namespace BillGroup {

inline const QList<int> goods{4, 5, 6, 1, 2, 3, 8, 9, 10, 12, 7, 11};
inline const QList<int> sales{4, 5, 6};
inline const QList<int> purchases{1, 2, 3};
inline const QList<int> trade{4, 5, 6, 1, 2, 3};
inline const QList<int> money{14, 13};
inline const QList<int> expense{16, 15};
// The partner's account totals are loaded for these.
inline const QList<int> tpAccount{13, 1, 2, 3, 14, 4, 5, 6};
// Bills with cash lines, and those that create partner accounts.
inline const QList<int> cashLines{13, 1, 2, 3, 14, 4, 5, 6, 16, 15};
inline const QList<int> customerRequired{14, 4, 5, 6};
inline const QList<int> supplierRequired{13, 1, 2, 3};
inline const QList<int> moneyIn{14, 4, 2, 6, 16};
inline const QList<int> debtNegative{2, 5};
inline const QList<int> secondGrid{11, 14, 13, 16, 15};
// Prices and amounts of these are cost prices.
inline const QList<int> costMasked{1, 2, 8, 9, 10, 12, 7, 11};

inline bool isGoods(int typeId) { return goods.contains(typeId); }
inline bool isSale(int typeId) { return sales.contains(typeId); }
inline bool isPurchase(int typeId) { return purchases.contains(typeId); }
inline bool isMoney(int typeId) { return money.contains(typeId); }
inline bool isExpense(int typeId) { return expense.contains(typeId); }

// "收款" or "付款" by the direction of the money.
QString moneyWord(int typeId);

} // namespace BillGroup

// The firm's places for quantities, prices, amounts and discount rates. Throws
// while the firm configuration is not loaded, like the display helpers.
namespace BillDecimals {
int qty();
int price();
int total();
int discount();
} // namespace BillDecimals
