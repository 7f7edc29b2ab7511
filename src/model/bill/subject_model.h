#pragma once

#include "util/life_token.h"

#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;

// One cash account or expense/income subject with the amount entered on a bill.
struct SubjectItem {
    std::optional<QString> name;
    std::optional<QString> code;
    std::optional<double> money = 0.0;
    std::optional<int> linkId;
    bool isSelect = false;
    // The service's system flag as listed; not part of the item's map.
    std::optional<bool> sys;

    nlohmann::ordered_json toJson() const;
    // "is_select" must be there; a map without it throws std::invalid_argument.
    static SubjectItem fromJson(const nlohmann::ordered_json &map);
};

// The money lines of one kind on a bill: the children of one parent subject
// ("10" cash accounts, "6403" expenses, "6003" other income), their signed sum
// and a one-line text of the entries. Items are shared objects: `copyFrom` makes
// a second model over the same items.
class SubjectModel {
public:
    QString parCode;
    QString tips;
    double sum = 0;
    QList<std::shared_ptr<SubjectItem>> items;

    // Replaces the items by the subjects under the parent code (amounts 0).
    QCoro::Task<> loadSubjectList(QString parCode, std::optional<QString> sys = {});
    void refreshMoney();
    void setMoney(int index, double money);
    // Chooses an account and fills it with what is still open on the bill, or
    // clears it; then recomputes the bill.
    void setSelect(int index, bool select, double money, BM &bm);
    void copyFrom(const SubjectModel &other);
    // The print form: {"sum_money", "tips", "item_list" of the non-zero items}.
    nlohmann::ordered_json toJson() const;

    // A new subject under the parent code, appended to the items.
    QCoro::Task<std::optional<SubjectItem>> postSubject(QString name, QString parCode);
    QCoro::Task<std::optional<SubjectItem>> putSubject(QString name, QString code);
    QCoro::Task<bool> deleteSubject(QString code);

private:
    LifeToken life_; // a load whose bill closed meanwhile writes nowhere
};
