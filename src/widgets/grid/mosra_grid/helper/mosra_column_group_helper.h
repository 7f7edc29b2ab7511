#pragma once

#include "widgets/grid/mosra_grid/model/mosra_column_group.h"

#include <QList>

class MosraColumnGroupHelper {
public:
    MosraColumnGroupHelper() = delete;

    // Groups never nest.
    static int maxDepth(const QList<MosraColumnGroupPtr> &) { return 1; }
    static MosraColumnGroupPtr getParentGroupIfExistsFromList(const QList<MosraColumnGroupPtr> &groups,
                                                              const QString &field);
    // The columns cut into runs under one group; a column of no group gets a
    // stand-alone expanded group of its own.
    static QList<MosraColumnGroupPair> separateLinkedGroup(const QList<MosraColumnGroupPtr> &groups,
                                                           const QList<MosraColumnPtr> &columns);
};
