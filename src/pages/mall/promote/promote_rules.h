#pragma once

#include "entity/base/price_level_entity.h"
#include "json/record.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QTime>
#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ClickSelectItem;
class DateRangeSelector;
class StatusBar;
class TextEditor;
struct DateRange;

// The members of a scheme record the rules read and write; those a kind of
// scheme lacks stay null.
struct PromoteFields {
    Opt<qint64> *id = nullptr;
    Opt<QString> *name = nullptr;
    Opt<qint64> *status = nullptr;
    Opt<qint64> *selectGoodsType = nullptr;
    Opt<QString> *tpList = nullptr;
    Opt<QString> *beginDate = nullptr;
    Opt<QString> *endDate = nullptr;
    Opt<QString> *dayBeginTime = nullptr;
    Opt<QString> *dayEndTime = nullptr;
    Opt<QString> *repeatType = nullptr;
    Opt<QString> *repeatDays = nullptr;

    template <class R>
    static PromoteFields of(R &r) {
        PromoteFields f;
        if constexpr (requires { r.id; })
            f.id = &r.id;
        if constexpr (requires { r.name; })
            f.name = &r.name;
        if constexpr (requires { r.status; })
            f.status = &r.status;
        if constexpr (requires { r.selectGoodsType; })
            f.selectGoodsType = &r.selectGoodsType;
        if constexpr (requires { r.tpList; })
            f.tpList = &r.tpList;
        if constexpr (requires { r.beginDate; })
            f.beginDate = &r.beginDate;
        if constexpr (requires { r.endDate; })
            f.endDate = &r.endDate;
        if constexpr (requires { r.dayBeginTime; })
            f.dayBeginTime = &r.dayBeginTime;
        if constexpr (requires { r.dayEndTime; })
            f.dayEndTime = &r.dayEndTime;
        if constexpr (requires { r.repeatType; })
            f.repeatType = &r.repeatType;
        if constexpr (requires { r.repeatDays; })
            f.repeatDays = &r.repeatDays;
        return f;
    }
};

// How every promotion editor holds, shows, chooses, loads and sends a
// scheme's name, status, goods scope, customers, dates, daily window and
// repeat. Bound to the editor's record, which outlives it; `changed` asks the
// rows to show the state again.
class PromoteRules : public QObject {
    Q_OBJECT
public:
    explicit PromoteRules(PromoteFields fields, QObject *parent = nullptr);
    template <class R>
    explicit PromoteRules(R &record, QObject *parent = nullptr) : PromoteRules(PromoteFields::of(record), parent) {}

    static constexpr int kMaxGoods = 999;
    static constexpr const char *kTooManyGoods = "货品不能超过999个";

    // A new scheme: on, all goods, all customers, all day, over these days.
    void startNew(QDate firstDay, QDate lastDay);
    // The state taken from a record the editor loaded.
    void load();
    // The goods of a stored scheme whose scope lists goods, from the kind's
    // id-list path ("mall/limit/id_list" …); nothing is asked otherwise.
    QCoro::Task<> loadGoods(QString idListPath);

    // Save: false (after the toast) when the goods list is too long; else the
    // dates and the daily window are written into the record.
    bool writeForSave();
    // What goes as "goods_id_list": the list, or none with scope 0.
    QList<int> goodsToSend() const;

    // The user's choices, by the index of the item chosen.
    QCoro::Task<> chooseScope(int index);
    QCoro::Task<> chooseCustomers(int index);
    QCoro::Task<> chooseWindow(int index);
    QCoro::Task<> chooseRepeat(int index);
    void pickDates(const DateRange &range);
    void setStatus(bool on);
    void setName(const QString &name);

    // What the rows show.
    QString dateText() const;
    QString windowText() const;
    QString repeatText() const;
    QString scopeText() const;
    QString customerText() const;
    int scope() const;
    bool isOn() const;

    // The range the date picker opens on: the days, within what it offers.
    std::pair<QDate, QDate> pickerRange() const;

    QList<int> goodsList;
    QDate firstDay;
    QDate lastDay;
    QTime startTime{0, 0};
    QTime endTime{23, 59};
    bool allDay = true;
    QList<PriceLevelData> levels;
    QString levelNames;
    // The day sheet opens with the stored days ticked (where it has them), not empty.
    bool tickStoredDays = false;
    const PromoteFields &fields() const { return f_; }

Q_SIGNALS:
    void changed();

private:
    void setLevels(QList<PriceLevelData> chosen);
    PromoteFields f_;
};

// Which rows an editor places.
struct PromoteRowSet {
    bool name = true;
    bool dates = true;
    bool window = true;
    bool repeat = true;
    bool goods = true;
    bool customers = true;
    bool status = true;
};

// The rows of the rules, each labelled on the left, shown anew on `changed`.
class PromoteRuleRows : public QWidget {
    Q_OBJECT
public:
    PromoteRuleRows(PromoteRules *rules, PromoteRowSet set = {}, QWidget *parent = nullptr);

    TextEditor *nameEditor() const { return name_; }
    DateRangeSelector *dateSelector() const { return dates_; }
    // The choice rows as shown now (each made again when the rules change).
    ClickSelectItem *windowRow() const { return choiceAt(windowAt_); }
    ClickSelectItem *repeatRow() const { return choiceAt(repeatAt_); }
    ClickSelectItem *goodsRow() const { return choiceAt(goodsAt_); }
    ClickSelectItem *customerRow() const { return choiceAt(customersAt_); }
    StatusBar *statusBar() const { return status_; }

private:
    void refresh();
    PromoteRules *rules_;
    TextEditor *name_ = nullptr;
    DateRangeSelector *dates_ = nullptr;
    struct Choice {
        QWidget *holder;
        std::function<ClickSelectItem *()> build;
        ClickSelectItem *row;
    };
    ClickSelectItem *choiceAt(int index) const;
    QList<Choice> choices_;
    int windowAt_ = -1, repeatAt_ = -1, goodsAt_ = -1, customersAt_ = -1;
    StatusBar *status_ = nullptr;
};
