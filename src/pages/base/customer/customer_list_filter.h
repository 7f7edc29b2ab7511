#pragma once

#include "entity/base/label_group_entity.h"
#include "model/cust_list_model.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class ExButton;
class ExIconButton;
class QVBoxLayout;
class TextController;

// The customer list's filter on its own controls: the list's values are
// copied in at once and written back only when applied or cleared (the
// dialog then closes with true; its close button closes without a result).
class CustomerListFilter : public QWidget {
    Q_OBJECT
public:
    explicit CustomerListFilter(CustomerListDrawerData *drawerData, QWidget *parent = nullptr);

    static constexpr int kMaxChosen = 10;

    // The ten bounds in the order debt, total, bill count, recent days, discount (low, high).
    QList<TextController *> bounds() const { return bounds_; }
    int status = 2;
    QList<int> labelIds;
    QList<int> levelIds;
    std::optional<QDateTime> minDate, maxDate, minBirthday, maxBirthday;
    QList<LabelGroupData> groups;
    bool loaded() const { return loaded_; }

    ExButton *tag(const QString &section, const QString &text) const;
    ExIconButton *closeButton() const { return close_; }
    ExButton *clearButton() const { return clear_; }
    ExIconButton *applyButton() const { return apply_; }

    void doFilter();
    void clearFilter();
    void setCreated(const QDate &from, const QDate &to);
    void setBirthdays(const QDate &from, const QDate &to);

private:
    QCoro::Task<> initFilter();
    void rebuild();
    void toggle(QList<int> &ids, int id);

    CustomerListDrawerData *drawerData_;
    QList<TextController *> bounds_;
    bool loaded_ = false;
    QWidget *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    ExIconButton *close_ = nullptr;
    ExButton *clear_ = nullptr;
    ExIconButton *apply_ = nullptr;
};
