#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column.h"

#include <QList>
#include <QString>
#include <QStringList>

// One group of a one-level group header. Groups never nest.
struct MosraColumnGroup {
    QString title{};
    QStringList fields{};
    bool expandedColumn = false;
    MosraKey key{};

    static MosraColumnGroupPtr make(MosraColumnGroup group) {
        return std::make_shared<MosraColumnGroup>(std::move(group));
    }
    bool hasFields() const { return true; }
    bool hasChildren() const { return false; }
    Qt::Alignment titleTextAlign() const { return Qt::AlignCenter; }
};

// One run of adjacent visible columns under one group.
struct MosraColumnGroupPair {
    MosraColumnGroupPtr group{};
    QList<MosraColumnPtr> columns{};
    MosraKey key{};

    MosraColumnGroupPair(MosraColumnGroupPtr group, QList<MosraColumnPtr> columns);
    double width() const;
    double startPosition() const;
};
