#pragma once

#include "entity/base/price_level_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class QLayout;
class QVBoxLayout;

namespace mall_pages {
// Takes the rows of a rebuilt page out of its layout, all but the last `keep`;
// they go after the press that asked for the rebuild has returned.
void takeRows(QLayout *layout, int keep = 0);
} // namespace mall_pages

// "商城设置": whether the mall is open, how visitors and new customers enter and
// are priced, the order style, the stock warehouse and the trade rules. The
// page edits its own copy and sends all of it on save; the tab stays open.
class MallConfigPage : public InfoPageState {
    Q_OBJECT
public:
    explicit MallConfigPage(QWidget *parent = nullptr);

    // The working copy; the two amounts are texts as shown or typed.
    struct Values {
        bool open = true;
        int newCustIn = 0;
        std::optional<int> visitorPriceLevel;
        std::optional<int> newCustPriceLevel;
        std::optional<int> newCustUserId;
        int selectSkuStyle = 0;
        std::optional<int> onlineWhseId;
        QString whseName;
        QString lowTotal;
        int billDebt = 0;
        int onlinePay = 0;
        int onlineBillFlow = 0;
        int freightType = 0;
        QString freight;
    };
    const Values &values() const { return values_; }
    // The price levels offered: the firm's, without the cost price.
    const QList<PriceLevelData> &levels() const { return levels_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }

    nlohmann::ordered_json saveBody() const;
    QCoro::Task<> save();

    // The row of a title, for tests and screenshots.
    QWidget *row(const QString &title) const;

protected:
    QString title() override { return QStringLiteral("商城设置"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();
    QWidget *firstCard();
    QWidget *tradeCard();
    QCoro::Task<> pickAdmission();
    QCoro::Task<> pickStyle();
    QCoro::Task<> pickWarehouse();
    QCoro::Task<> inputAmount(QString title, QString MallConfigPage::Values::*field);
    QCoro::Task<> pickBillDebt(int index);
    QCoro::Task<> toggleOnlinePay(bool on);
    QCoro::Task<> flatFreight(bool checked);
    // Asks to open the onboarding and opens it: none when declined, else whether it was submitted.
    QCoro::Task<std::optional<bool>> askOnboarding();
    QCoro::Task<> viewLicense();

    Values values_;
    QList<PriceLevelData> levels_;
    bool loaded_ = false;
    bool saving_ = false;
    QVBoxLayout *rows_ = nullptr;
};
