#pragma once

#include "entity/base/whse_entity.h"
#include "util/state_page/info_page_state.h"

#include <optional>
#include <qcoro/qcorotask.h>

class TextController;
class StatusBar;

// "仓库详情": adds a warehouse or edits one (name, telephone, status). Closes
// with the saved warehouse.
class WarehouseInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit WarehouseInfoPage(std::optional<WhseData> data = std::nullopt, QWidget *parent = nullptr);

    // Shows the page; the saved warehouse, none when left without saving.
    static QCoro::Task<std::optional<WhseData>> open(std::optional<WhseData> data);

    TextController *nameCtrl() const { return nameCtrl_; }
    TextController *telCtrl() const { return telCtrl_; }
    bool status() const { return status_; }
    const std::optional<int> &id() const { return id_; }
    QWidget *nameInput() const { return nameInput_; }
    StatusBar *statusBar() const { return statusBar_; }

    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("仓库详情"); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override;

private:
    TextController *nameCtrl_;
    TextController *telCtrl_;
    bool status_ = true;
    std::optional<int> id_;
    bool saving_ = false;
    QWidget *nameInput_ = nullptr;
    StatusBar *statusBar_ = nullptr;
};
