#pragma once

#include <QString>
#include <vector>

class SandboxGoods;
class SandboxStock;
struct SandboxRequest;

// The ids of the goods that the goods list's query of `r` selects (the
// filters and sort of base/goods/list, paging ignored); none readable when
// `bad` comes back non-empty, naming the key that could not be read.
std::vector<int> sandboxGoodsOfQuery(const SandboxRequest &r, const SandboxGoods &goods, const SandboxStock &stock,
                                     QString &bad);
