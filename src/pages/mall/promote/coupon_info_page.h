#pragma once

#include "entity/mall/coupon_list_entity.h"
#include "network/http_client.h"
#include "util/state_page/info_page_state.h"

#include <QDate>
#include <QList>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

class DateRangeSelector;
class ExIconButton;
class PromoteRules;
class SuperRichText;
class TextEditor;

// The fields, rows and saves of the promotion editors.
namespace promote_fields {
// A centred field of whole numbers (digits only) or, with `places`, of
// decimals with that many places; "请输入" while empty, Enter to the next.
TextEditor *numberField(std::function<void(const QString &)> onChanged, const QString &text, int maxLength,
                        std::optional<int> places = std::nullopt, Qt::Alignment align = Qt::AlignCenter,
                        const QString &hint = QStringLiteral("请输入"));
// A label of a fixed width (0: its own), a row of parts with their stretches, and a card of rows.
QWidget *label(const QString &text, int width = 0, bool bold = false);
QWidget *row(const QList<QWidget *> &parts, const QList<int> &stretch = {});
QWidget *card(const QList<QWidget *> &rows);
// A whole number or a decimal of a typed text; none while it is empty.
std::optional<qint64> wholeOf(const QString &text);
std::optional<double> decimalOf(const QString &text);
// The firm's decimal places of amounts.
int totalPlaces();
// The title bar of an editor in a floating window: "保存" (kept in `save`) and the close mark.
QList<QWidget *> saveActions(QWidget *page, std::function<void()> onSave, QWidget *&save);
// Sends an editor's record; true when the answer's "retCode" is 0 (refusals speak through the request layer).
QCoro::Task<bool> send(Method method, QString url, nlohmann::ordered_json body);
} // namespace promote_fields

// "优惠券详情": one coupon's name, threshold and amount off, issued count,
// per-customer limit and validity, saved whole to mall/coupon/info. Closes
// with true after a save.
class CouponInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit CouponInfoPage(CouponListData coupon, QWidget *parent = nullptr);
    ~CouponInfoPage() override;

    static constexpr int kMaxGoods = 999;

    const CouponListData &coupon() const { return coupon_; }
    const QList<int> &goodsList() const;
    std::optional<QDate> beginDay() const { return begin_; }
    std::optional<QDate> endDay() const { return end_; }
    bool saving() const { return saving_; }
    QString claimText() const;

    TextEditor *nameEditor() const { return name_; }
    TextEditor *reachEditor() const { return reach_; }
    TextEditor *reduceEditor() const { return reduce_; }
    TextEditor *stockEditor() const { return stock_; }
    TextEditor *limitEditor() const { return limit_; }
    DateRangeSelector *dateSelector() const { return dates_; }
    ExIconButton *dateClear() const { return clear_; }
    SuperRichText *claimView() const { return claim_; }
    QWidget *saveButton() const { return save_; }

    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("优惠券详情"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }
    void onCancelInfo() override;

private:
    QCoro::Task<> askToLeave();
    void redraw();

    CouponListData coupon_;
    PromoteRules *rules_;
    std::optional<QDate> begin_;
    std::optional<QDate> end_;
    bool saving_ = false;
    bool asking_ = false;
    TextEditor *name_ = nullptr;
    TextEditor *reach_ = nullptr;
    TextEditor *reduce_ = nullptr;
    TextEditor *stock_ = nullptr;
    TextEditor *limit_ = nullptr;
    DateRangeSelector *dates_ = nullptr;
    ExIconButton *clear_ = nullptr;
    SuperRichText *claim_ = nullptr;
    QWidget *save_ = nullptr;
};
