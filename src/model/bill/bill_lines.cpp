#include "model/bill/bill_model.h"

namespace {

bool isGoods(const BillGoodsData &goods, int goodsId) { return goods.id.isSet() && *goods.id == goodsId; }

} // namespace

void BM::deleteCartGoods(CartGoods *line) {
    if (!line)
        return;
    std::shared_ptr<CartGoods> keep; // the caller may be the line itself
    for (const auto &l : cartGoodsList)
        if (l.get() == line)
            keep = l;
    const int goodsId = line->id;
    cartGoodsList.removeIf([&](const auto &l) { return l.get() == line; });
    // The next line of this goods fetches fresh prices and stock.
    goodsInfoList.removeIf([&](const BillGoodsData &g) { return isGoods(g, goodsId); });
    promoteTips.clear();
    refreshTotal();
}
