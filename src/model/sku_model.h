#pragma once

#include <QString>

// One dimension of a goods' colour and size SKUs: kind 1 size, 2 colour, with
// the name the firm gives it ("size_type_name", "color_type_name").
struct SkuType {
    int id = 0;
    QString name;
    bool operator==(const SkuType &) const = default;
};
