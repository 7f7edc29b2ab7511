/*
 * Declares a page that works on one customer, given at construction or absent for a new one. The
 * InfoPageState overrides supply its title, data, body and the handling of save, cancel and
 * leaving, while the public coroutines carry out the single editing steps and can be awaited by a
 * caller. What is entered sits in the model and the text controllers.
 */
#pragma once

#include "entity/base/customer_entity.h"
#include "model/cust_info_model.h"
#include "util/state_page/info_page_state.h"

#include <QPointer>
#include <optional>

// Forward declarations are enough because the header only stores or returns pointers; a source
// file that calls into these classes must include their headers.
class ClickItem;
class QVBoxLayout;
class TextController;

// Adds or edits one customer in a floating window; closes with the saved
// customer, or with nothing when cancelled.
class CustomerInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit CustomerInfoPage(std::optional<CustomerData> data = std::nullopt, bool continueAdd = true,
                              QWidget *parent = nullptr);

    CustInfoModel model;
    std::optional<int> id;
    bool continued = false;
    std::optional<CustomerData> saved;

    TextController *nameCtrl() const { return name_; }
    TextController *telCtrl() const { return tel_; }
    TextController *debtCtrl() const { return debt_; }
    TextController *discountCtrl() const { return discount_; }
    TextController *commentCtrl() const { return comment_; }
    // The row titled so ("报价类型", "客户属性", "生日", …), none when not shown.
    QWidget *row(const QString &title) const;
    QWidget *addressRow(int index) const;
    bool loaded() const { return loaded_; }

    QCoro::Task<> selectLabel();
    QCoro::Task<> addAddress();
    QCoro::Task<> editAddress(int index);
    QCoro::Task<> deleteAddress(int index);
    QCoro::Task<> pickPriceLevel();
    QCoro::Task<> pickBirthday();
    QCoro::Task<> pickOwner();
    QCoro::Task<> openStatement();
    QCoro::Task<> goReceipt();
    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("客户详情"); }
    QCoro::Task<> loadData() override;
    QWidget *buildBody() override;
    void onSaveInfo() override;
    void onCancelInfo() override;
    QCoro::Task<bool> onWillPopScope() override;

private:
    void rebuild();
    void syncTexts();
    void close(std::any result);
    QCoro::Task<> askCancel();

    std::optional<CustomerData> data_;
    bool continueAdd_;
    bool loaded_ = false;
    bool saving_ = false;
    // These five have no initialiser here, so the constructor must set each before an accessor can
    // hand it out; body_, rows_ and nameInput_ start as null instead.
    TextController *name_;
    TextController *tel_;
    TextController *debt_;
    TextController *discount_;
    TextController *comment_;
    QWidget *body_ = nullptr;
    QVBoxLayout *rows_ = nullptr;
    QWidget *nameInput_ = nullptr;
};
