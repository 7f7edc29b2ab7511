#pragma once

#include "entity/mall/special_goods_entity.h"
#include "entity/mall/special_info_entity.h"
#include "util/linked_map.h"
#include "util/state_page/list_page_state.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

class ClickSelectItem;
class PromoteRuleRows;
class PromoteRules;
class TextController;

// "特价促销": one special-price scheme. The head is the scheme's form; the
// rows are its goods, 20 a page, each spec with its special price. The prices
// typed live in a map keyed "goods id-spec id" outside the rows, so rows made
// again (a reload, a scroll) keep them. Closes with the saved SpecialInfoData.
class SpecialInfoPage : public ListPageState<SpecialGoodsData> {
    Q_OBJECT
public:
    explicit SpecialInfoPage(std::optional<qint64> id = std::nullopt, QWidget *parent = nullptr);
    ~SpecialInfoPage() override;

    static constexpr int kMaxGoods = 999;

    const SpecialInfoData &record() const { return record_; }
    PromoteRules *rules() const { return rules_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    QWidget *saveButton() const { return save_; }
    QWidget *addButton() const { return add_; }
    QWidget *addMark() const { return addMark_; }
    QWidget *clearButton() const { return clear_; }
    ClickSelectItem *repeatRow() const;
    // The special price typed for a spec; none when it has no input.
    TextController *priceInput(qint64 goodsId, qint64 specId) const;
    const LinkedMap<QString, TextController *> &priceInputs() const { return inputs_; }

    static QString inputKey(qint64 goodsId, qint64 specId);
    // The field's first text for a stored special price.
    static QString priceText(const Opt<double> &specialPrice);

    // The rows of a page in its order (an id the reply lacks gives none), each
    // spec given its input unless it has one.
    QList<SpecialGoodsData> takePage(const QList<qint64> &slice, const QList<SpecialGoodsData> &reply);
    // The typed prices in their order: the first loaded goods whose default spec
    // has none stops the walk (`missing` is the message).
    struct PriceWalk {
        std::optional<QString> missing;
        bool someEmpty = false;
        nlohmann::ordered_json goodsList;
    };
    PriceWalk walkPrices() const;
    nlohmann::ordered_json saveBody(nlohmann::ordered_json goodsList) const;

    QCoro::Task<> save();
    QCoro::Task<> addGoods();
    QCoro::Task<> clearGoods();
    void removeGoods(qint64 goodsId);

protected:
    QWidget *title() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *buildListFirstWidget() override;
    QCoro::Task<> initialData() override;
    QCoro::Task<std::optional<QList<SpecialGoodsData>>> loadPageData(int page) override;
    QWidget *buildListItem(int index, const SpecialGoodsData &row) override;
    int endingPageSize() const override;
    void clearRows() override;

private:
    void refreshHead();
    void relayoutHead();
    void dropInputs(const std::function<bool(const QString &)> &drop);
    // Loads the pages not loaded yet; false when one failed.
    QCoro::Task<bool> loadRemaining();

    std::optional<qint64> id_;
    SpecialInfoData record_;
    PromoteRules *rules_;
    LinkedMap<QString, TextController *> inputs_;
    QSet<qint64> asked_; // ids asked for since the last refresh
    bool atEnd_ = false;
    bool loaded_ = true;
    bool saving_ = false;
    QWidget *form_ = nullptr;
    PromoteRuleRows *rows_ = nullptr;
    QPointer<QWidget> save_;
    QPointer<QWidget> add_;
    QPointer<QWidget> clear_;
    QPointer<QWidget> addMark_;
};
