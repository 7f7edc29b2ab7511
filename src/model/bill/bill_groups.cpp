/*
 * Names a bill's money direction from its type and reads the firm's decimal places from the shared
 * configuration anew at each call, so a reloaded configuration counts at once.
 */
#include "model/bill/bill_groups.h"

#include "util/firm.h"

#include <stdexcept>

QString BillGroup::moneyWord(int typeId) {
    return moneyIn.contains(typeId) ? QStringLiteral("收款") : QStringLiteral("付款");
}

namespace {
const FirmDataConfig &config() {
    if (!Firm::config)
        throw std::logic_error("Firm.config is not loaded");
    return *Firm::config;
}
} // namespace

int BillDecimals::qty() { return *config().decimalQty; }
int BillDecimals::price() { return *config().decimalPrice; }
int BillDecimals::total() { return *config().decimalTotal; }
int BillDecimals::discount() { return *config().decimalDiscount; }
