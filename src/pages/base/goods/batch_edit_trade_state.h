#pragma once

#include "pages/base/goods/batch_edit_frame.h"

#include <optional>

class StatusBar;
class TextController;

// Sets the trade switches of the chosen goods: stock warning with its limits,
// batches, shelf life with its days, serial numbers. Everything is sent.
class BatchEditTradeState : public BatchEditFrame {
    Q_OBJECT
public:
    explicit BatchEditTradeState(GoodsListModel *model, QWidget *parent = nullptr);

    // A typed whole number: "" and "-" read 0; none for anything else.
    static std::optional<int> wholeNumber(const QString &text);
    nlohmann::ordered_json requestBody() const override;

protected:
    QString title() override { return QStringLiteral("批量修改商品业务状态"); }
    QWidget *buildContent() override;
    void refresh() override;
    bool checkBeforeAsk() override;

private:
    bool stockWarn_ = false, batch_ = false, exp_ = false, sn_ = false;
    TextController *upper_;
    TextController *lower_;
    TextController *expDays_;
    TextController *warnDays_;
    class SuperRichText *header_ = nullptr;
};
