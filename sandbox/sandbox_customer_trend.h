#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <nlohmann/json.hpp>
#include <vector>

class SandboxWorld;

// The customers as the trend reads them, from the partners and the posted
// bills at the moment asked: when each was created and when each traded (any
// posted bill naming it). The trend's figures and the lists behind them are
// both counted from here, so a figure and its list always agree.
class SandboxCustomerTrend {
public:
    using Json = nlohmann::ordered_json;

    struct Trade {
        QDateTime time;
        double total = 0;
    };
    struct Customer {
        const Json *partner = nullptr;
        QDateTime created; // invalid: before any period
        std::vector<Trade> trades; // oldest first
        // The last trade up to `end`, or none.
        const Trade *lastUpTo(const QDateTime &end) const;
        bool tradedIn(const QDateTime &start, const QDateTime &end) const;
    };
    enum class Kind { fresh, active, lazy, birthday };

    explicit SandboxCustomerTrend(const SandboxWorld &world);

    // The firm's lost-customer days: a customer is dormant at a moment when it
    // was created before that many days and has not traded since.
    int lostDays() const { return lostDays_; }
    // "month": the last 12 months, "quarter": the last 4 quarters, oldest first.
    Json periods(bool quarterly, const QDate &today) const;
    // The customers behind one figure of the range, in the list's order (the
    // most recent trade first); dormant customers as of the range's end (not
    // after now), birthdays by month and day within the range.
    QList<const Customer *> behind(Kind kind, const QDateTime &start, const QDateTime &end) const;
    static Json row(const Customer &c, const QDateTime &end);

private:
    bool isLazy(const Customer &c, const QDateTime &at) const;

    QList<Customer> customers_;
    int lostDays_ = 0;
};
