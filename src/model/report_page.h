#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One page of a report list and what its reply tells of the whole result.
template <class Row>
struct ReportPage {
    QList<Row> rows;
    QHash<QString, double> sums; // by row key
    std::optional<qint64> count;

    // The "sum" (figures by key) and "count" a reply carries beside its page.
    template <class Entity>
    void takeWhole(const Entity &reply) {
        if (reply.sum && reply.sum->is_object())
            for (const auto &[key, value] : reply.sum->items())
                if (value.is_number())
                    sums.insert(QString::fromStdString(key), value.template get<double>());
        if (reply.count)
            count = *reply.count;
    }
};
