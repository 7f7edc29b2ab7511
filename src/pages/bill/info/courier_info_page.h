#pragma once

#include "entity/other/logistics_entity.h"
#include "util/state_page/info_page_state.h"

#include <QStringList>

class ExIconButton;
class SuperRichText;

// Where one parcel is: courier company, number, state, steps, the courier and
// the last update, from a record its opener has loaded.
class CourierInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit CourierInfoPage(LogisticsData data, QWidget *parent = nullptr);

    // The state text of a delivery state; "" outside the table (0 to 6).
    static QString stateText(const std::optional<QString> &deliveryStatus);

    ExIconButton *copyButton() const { return copy_; }
    ExIconButton *courierButton() const { return courier_; }
    SuperRichText *stateLabel() const { return state_; }
    QList<SuperRichText *> stepLabels() const { return steps_; }

protected:
    QString title() override { return QStringLiteral("快递单查询"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override { return {}; }

private:
    void callCourier() const;

    LogisticsData data_;
    ExIconButton *copy_ = nullptr;
    ExIconButton *courier_ = nullptr;
    SuperRichText *state_ = nullptr;
    QList<SuperRichText *> steps_;
};
