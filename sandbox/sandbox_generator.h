#pragma once

#include "sandbox_world.h"

#include <QDate>

// Makes a demo firm in an empty world: the hand-written parts of sandbox/data,
// then what a fixed seed gives (goods, partners, a year of bills posted through
// the world's own ledger), so two starts give the same firm.
class SandboxGenerator {
public:
    explicit SandboxGenerator(SandboxWorld &world) : world_(world) {}
    void generate(SandboxWorld::Firm firm, const QDate &today);

private:
    SandboxWorld &world_;
};
