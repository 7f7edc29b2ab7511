#pragma once

#include "entity/mall/points_info_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QPointer>

class CheckBoxList;
class ExCheckBox;
class PromoteRuleRows;
class PromoteRules;
class TextEditor;

// "积分活动": the firm's one points programme (how customers earn points, when
// they expire, how they pay, the reminder, who and which goods take part),
// loaded from mall/points/config and posted back there. Saving waits for the
// answer and may only follow a load that answered.
class PointsInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit PointsInfoPage(QWidget *parent = nullptr);
    ~PointsInfoPage() override;

    static constexpr const char *kTitle = "积分活动";

    const PointsInfoData &points() const { return points_; }
    const QList<int> &goodsList() const;
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    PromoteRules *rules() const { return rules_; }

    // The fields in the page's order: the amount rule's amount and points, the
    // order rule's orders and points, the months, the spending points and
    // money, the percentage, the reminder days.
    enum Field { amountTotal, amountPoints, orderTotal, orderPoints, months, payPoints, payMoney, payRate, remindDays, fieldCount };
    TextEditor *field(Field f) const { return fields_.value(f); }
    TextEditor *commentEditor() const { return comment_; }
    // The boxes of the amount rule, the order rule, promoted goods, never
    // expiring, expiring after months, paying with points and the reminder.
    ExCheckBox *amountBox() const { return boxes_.value(0); }
    ExCheckBox *orderBox() const { return boxes_.value(1); }
    ExCheckBox *promotedBox() const { return boxes_.value(2); }
    ExCheckBox *foreverBox() const { return boxes_.value(3); }
    ExCheckBox *monthsBox() const { return boxes_.value(4); }
    ExCheckBox *payBox() const { return boxes_.value(5); }
    ExCheckBox *remindBox() const { return boxes_.value(6); }
    CheckBoxList *statusList() const { return status_; }
    PromoteRuleRows *customerRows() const { return customers_; }
    PromoteRuleRows *goodsRows() const { return goods_; }
    QWidget *saveButton() const { return save_; }

    // The percentage a stored fraction shows: × 100, half away from zero.
    static QString percentOf(std::optional<double> rate);

    QCoro::Task<> save();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();
    void fill();
    void setBonusType(const char *type);
    void setExpire(qint64 months);

    PointsInfoData points_;
    Opt<QString> tpList_; // the customer scope the rules edit, written into the record at save
    PromoteRules *rules_;
    bool loaded_ = false;
    bool programme_ = false; // the load brought one
    bool saving_ = false;
    QList<TextEditor *> fields_;
    TextEditor *comment_ = nullptr;
    QList<ExCheckBox *> boxes_;
    QWidget *statusRow_ = nullptr;
    CheckBoxList *status_ = nullptr;
    PromoteRuleRows *customers_ = nullptr;
    PromoteRuleRows *goods_ = nullptr;
    QWidget *save_ = nullptr;
};
