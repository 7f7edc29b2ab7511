#pragma once

#include "entity/mall/limit_info_entity.h"
#include "util/toast.h"
#include "widgets/dialog/modal_route.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class PromoteRuleRows;
class PromoteRules;
class TextEditor;

// What the three scheme editors share: the title bar's button, the card, the
// save request.
namespace promote_info {

// "保存" of a title bar without a shortcut.
ExIconButton *saveButton(std::function<void()> onPressed);
// The editor's rows on one rounded card.
QWidget *card(QWidget *content);
QWidget *divider();

// How a save ended: whether the service took it, and the scheme's id then.
struct Saved {
    bool ok = false;
    Opt<qint64> id;
};
// POST for a scheme without id, PUT for one with, the body {"id", `key`: the
// record, `listKey`: its goods}; the id stays unless the reply names one.
QCoro::Task<Saved> saveScheme(QString path, Opt<qint64> id, const char *key, nlohmann::ordered_json record,
                              const char *listKey, nlohmann::ordered_json list);
nlohmann::ordered_json idList(const QList<int> &ids);
// After a save the service took: "保存成功！", and the window closes with the record and its id.
template <class Record>
void closeSaved(QWidget *page, Record &record, const Saved &saved) {
    Toast::show(QStringLiteral("保存成功！"));
    record.id = saved.id;
    ModalRoute::closeOwn(page, record);
}

// The stored scheme of this id, or none when the service gave none (made for
// the limited-time, reduction and special-price envelopes).
template <class Data, class Entity>
QCoro::Task<std::optional<Data>> loadScheme(QString path, qint64 id);

constexpr const char *kNotLoaded = "活动没有加载成功，请重新打开后再保存";

} // namespace promote_info

// "限时折扣": one limited-time discount scheme, a discount per customer price
// level. Closes with the saved LimitInfoData.
class LimitInfoPage : public QWidget {
    Q_OBJECT
public:
    explicit LimitInfoPage(std::optional<qint64> id = std::nullopt, QWidget *parent = nullptr);

    static constexpr const char *kExplain = "┋活动折扣┋\n说明：不输入代表不打折，输入8代表8折, 输入7.5代表75折";

    const LimitInfoData &record() const { return record_; }
    PromoteRules *rules() const { return rules_; }
    PromoteRuleRows *ruleRows() const { return rows_; }
    const QList<LimitInfoDataDiscount> &discounts() const { return discounts_; }
    // The discount fields, in the rows' order.
    QList<TextEditor *> discountEditors() const;
    ExIconButton *saveButton() const { return save_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }

    // The rows of the firm's price levels but cost, each without discount.
    static QList<LimitInfoDataDiscount> levelRows();
    // The field's text of a stored discount: ×10, empty for none.
    static QString discountText(std::optional<double> discount);

    QCoro::Task<> save();

private:
    QCoro::Task<> load(qint64 id);
    void buildDiscounts();
    void typed(int row, const QString &text);

    std::optional<qint64> id_;
    LimitInfoData record_;
    PromoteRules *rules_;
    PromoteRuleRows *rows_ = nullptr;
    QList<LimitInfoDataDiscount> discounts_;
    QWidget *form_ = nullptr;
    QWidget *discountBox_ = nullptr;
    QList<QPointer<TextEditor>> editors_;
    ExIconButton *save_ = nullptr;
    bool loaded_ = true;
    bool saving_ = false;
};
