#pragma once

#include "entity/base/module_entity.h"
#include "forms/home/block/home_block_state.h"

#include <QList>

class ExIconButton;

// The phone dashboard's often-used modules (tab "常用功能", with "定制" to
// choose them) and the main business flow (tab "主流业务").
class BlockOften : public HomeBlockState {
    Q_OBJECT
public:
    explicit BlockOften(QWidget *parent = nullptr);
    ~BlockOften() override;

    // Rebuilds the list from the firm's modules; no server call.
    QCoro::Task<> loadData() override;
    const QList<ModuleData> &oftenList() const { return often_; }
    int tab() const { return tab_; }

    static constexpr const char *kTabOften = "常用功能";
    static constexpr const char *kTabFlow = "主流业务";

protected:
    QWidget *buildBody() override;

private:
    QCoro::Task<> reloadModules();
    QCoro::Task<> customise();
    QWidget *flowChart();

    QList<ModuleData> often_;
    int tab_ = 0;
};
