#pragma once

#include "network/dio_utils.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <type_traits>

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

// A page of a reply that also tells the whole result's "sum" (figures by key)
// and "count"; empty when the call failed (its toast says why).
template <class Entity, class Row = typename std::remove_cvref_t<decltype(*Entity{}.data)>::value_type>
QCoro::Task<ReportPage<Row>> fetchReportPage(QString url, QueryParams query) {
    FetchArgs request{.url = std::move(url), .getParam = std::move(query)};
    const auto reply = co_await DioUtils::instance().fetch<Entity>(std::move(request));
    ReportPage<Row> out;
    if (!reply.ok() || !reply.data)
        co_return out;
    out.rows = reply.payload().value_or(QList<Row>{});
    out.takeWhole(*reply.data);
    co_return out;
}
