/*
 * Finds the group of a column by its field and cuts a column list, in its given order, into runs
 * of neighbours that share a group. Runs are told apart by group key, not by pointer. A group
 * whose columns are not adjacent therefore appears in several pairs.
 */
#include "widgets/grid/mosra_grid/helper/mosra_column_group_helper.h"

MosraColumnGroupPtr MosraColumnGroupHelper::getParentGroupIfExistsFromList(const QList<MosraColumnGroupPtr> &groups,
                                                                           const QString &field) {
    // A field listed in several groups belongs to the first of them.
    for (const auto &g : groups)
        if (g->fields.contains(field))
            return g;
    return nullptr;
}

QList<MosraColumnGroupPair> MosraColumnGroupHelper::separateLinkedGroup(const QList<MosraColumnGroupPtr> &groups,
                                                                        const QList<MosraColumnPtr> &columns) {
    QList<MosraColumnGroupPair> pairs;
    if (groups.isEmpty() || columns.isEmpty())
        return pairs;
    MosraColumnGroupPtr current;
    QList<MosraColumnPtr> run;
    MosraColumnGroupPtr last;
    for (const auto &column : columns) {
        MosraColumnGroupPtr group = getParentGroupIfExistsFromList(groups, column->field);
        if (!group)
            group = MosraColumnGroup::make({.title = column->field,
                                            .fields = {column->field},
                                            .expandedColumn = true,
                                            .key = MosraKey::value(column->field)});
        if (!current) {
            current = group;
        } else if (!(group->key == current->key)) {
            // With a group G of a and c, the columns a, b, c give three pairs: G with a, b alone,
            // G with c.
            pairs.append(MosraColumnGroupPair(current, run));
            run.clear();
            current = group;
        }
        run.append(column);
        last = group;
    }
    // The loop closes a run only when the next group starts, so the final one is added here.
    pairs.append(MosraColumnGroupPair(last, run));
    return pairs;
}
