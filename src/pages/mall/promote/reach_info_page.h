#pragma once

#include "entity/mall/reach_info_entity.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <QPointer>
#include <optional>

class ExCheckBox;
class PromoteRules;
class PromoteRuleRows;
class TextEditor;

// "满额促销": one full-reduction scheme, its tiers of "spend or buy this much,
// get so much off or such a discount". Closes with the saved ReachInfoData.
class ReachInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit ReachInfoPage(std::optional<qint64> id = std::nullopt, QWidget *parent = nullptr);

    const ReachInfoData &record() const { return record_; }
    PromoteRules *rules() const { return rules_; }
    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    QWidget *saveButton() const { return save_; }
    QWidget *addTierButton() const { return addTier_; }
    ExCheckBox *stackBox() const { return stack_; }
    // The shown block of tier `index` (from 0), made again on each choice.
    QWidget *tierBlock(int index) const;

    QCoro::Task<> save();
    void addTier();
    QCoro::Task<> removeTier(int index);

protected:
    QString title() override { return QStringLiteral("满额促销"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void buildTiers();
    QWidget *tierView(int index);

    std::optional<qint64> id_;
    ReachInfoData record_;
    PromoteRules *rules_;
    QWidget *form_ = nullptr;
    QWidget *tierBox_ = nullptr;
    QList<QPointer<QWidget>> tiers_;
    ExCheckBox *stack_ = nullptr;
    QWidget *addTier_ = nullptr;
    QWidget *save_ = nullptr;
    bool loaded_ = true;
    bool saving_ = false;
};
