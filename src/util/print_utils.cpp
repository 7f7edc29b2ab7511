#include "util/print_utils.h"

BluePrint &BluePrint::inst() {
    static BluePrint printer;
    return printer;
}

QCoro::Task<> BluePrint::init() {
    initialised_ = true;
    co_return;
}
