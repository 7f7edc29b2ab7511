#pragma once

#include "support/patience.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

// Test classes of one executable register here; the shared main runs the one
// named on the command line (CTest gives one class per test), or all of them.
namespace kelvo::test {
struct Entry {
    const char *name;
    std::function<std::unique_ptr<QObject>()> make;
};
std::vector<Entry> &registry();
struct Registrar {
    Registrar(const char *name, std::function<std::unique_ptr<QObject>()> make) {
        registry().push_back({name, std::move(make)});
    }
};
} // namespace kelvo::test

#define KELVO_TEST_CLASS(Cls) \
    static const ::kelvo::test::Registrar kelvo_registrar_##Cls(#Cls, [] { return std::make_unique<Cls>(); })
