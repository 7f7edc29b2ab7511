#pragma once

#include "entity/base/supplier_entity.h"
#include "model/supplier_info_model.h"
#include "util/state_page/info_page_state.h"

#include <any>
#include <optional>

class QVBoxLayout;
class TextController;

// "供应商详情": adds or edits one supplier in a floating window; closes with the
// saved SupplierData, or with nothing when cancelled.
class SupplierInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit SupplierInfoPage(std::optional<SupplierData> data = std::nullopt, bool continueAdd = true,
                              QWidget *parent = nullptr);

    SupplierInfoModel model;
    std::optional<int> id;
    bool continued = false;

    TextController *nameCtrl() const { return name_; }
    TextController *telCtrl() const { return tel_; }
    TextController *debtCtrl() const { return debt_; }
    TextController *commentCtrl() const { return comment_; }
    // The row titled so ("供应商名称", "期初应付", "累计应付", …), none when not shown.
    QWidget *row(const QString &title) const;
    bool loaded() const { return loaded_; }

    QCoro::Task<> save();
    QCoro::Task<> openStatement();

protected:
    QString title() override { return QStringLiteral("供应商详情"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;
    void onCancelInfo() override;

private:
    void rebuild();
    void syncTexts();
    QCoro::Task<> askCancel();

    std::optional<SupplierData> data_;
    bool continueAdd_;
    bool loaded_ = false;
    bool saving_ = false;
    TextController *name_;
    TextController *tel_;
    TextController *debt_;
    TextController *comment_;
    QWidget *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QWidget *nameInput_ = nullptr;
};
