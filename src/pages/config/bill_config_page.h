#pragma once

#include "entity/bill/bill_config_entity.h"
#include "util/state_page/info_page_state.h"

class QVBoxLayout;

// "单据列表": every bill type's configuration, each opening its editor.
class BillConfigPage : public InfoPageState {
    Q_OBJECT
public:
    explicit BillConfigPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "单据列表";
    const QList<BillConfigData> &shown() const { return shown_; }
    QCoro::Task<> openEditor(int typeId);

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;

private:
    void redraw();

    QList<BillConfigData> shown_;
    QVBoxLayout *rows_ = nullptr;
};

// "<类型名称>配置": a bill type's name, code prefix and running number with a
// preview of the next code. It edits a copy: the firm store takes the record
// only after the server accepted it.
class BillConfigInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit BillConfigInfoPage(BillConfigData config, QWidget *parent = nullptr);

    const BillConfigData &config() const { return config_; }
    // The code the next bill would get today.
    QString preview() const;

    QCoro::Task<> editName();
    QCoro::Task<> editPrefix();
    QCoro::Task<> editNumber();
    QCoro::Task<> save();

protected:
    QString title() override;
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    void onSaveInfo() override { (void)save(); }

private:
    void redraw();

    BillConfigData config_;
    QVBoxLayout *rows_ = nullptr;
    bool saving_ = false;
};
