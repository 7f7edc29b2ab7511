#pragma once

#include "entity/base/customer_address_entity.h"
#include "util/state_page/info_page_state.h"

#include <optional>

class ExIconButton;
class TextController;

// One delivery address of a customer, edited on the page's own copy. Closes
// with the address as saved (with its id once the service holds it; a
// customer not saved yet gets it back without one), or with nothing.
class InfoAddressPage : public InfoPageState {
    Q_OBJECT
public:
    InfoAddressPage(CustomerAddressData address, std::optional<int> tpId, QWidget *parent = nullptr);

    CustomerAddressData address;
    bool defAddress = true;
    QString pasteText;

    TextController *linkmanCtrl() const { return linkman_; }
    TextController *telCtrl() const { return tel_; }
    TextController *addressCtrl() const { return addr_; }
    ExIconButton *recogniseButton() const { return recognise_; }

    QCoro::Task<> recognise();
    QCoro::Task<> save();

protected:
    QString title() override { return QStringLiteral("收货地址"); }
    QWidget *buildBody() override;
    void onSaveInfo() override { save(); }

private:
    void refreshRecognise();
    std::optional<int> tpId_;
    TextController *linkman_;
    TextController *tel_;
    TextController *addr_;
    ExIconButton *recognise_ = nullptr;
    QWidget *recogniseBox_ = nullptr;
    bool saving_ = false;
};
