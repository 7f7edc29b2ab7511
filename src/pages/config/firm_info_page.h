#pragma once

#include "util/media.h"
#include "util/state_page/info_page_state.h"

#include <QPointer>

class QVBoxLayout;
class SelectImage;

// "当前版本": the signed-in firm and user. Each change goes to the server at
// once and into Firm::data once accepted; there is no save button.
class FirmInfoPage : public InfoPageState {
    Q_OBJECT
public:
    explicit FirmInfoPage(QWidget *parent = nullptr);

    static constexpr const char *kTitle = "当前版本";

    SelectImage *logoPicker() const { return logoPicker_; }
    // Shows Firm::data as it is now.
    void redraw();

    QCoro::Task<> editFirmName();
    QCoro::Task<> editTel();
    QCoro::Task<> editUserName();
    QCoro::Task<> changeTrade();
    void switchAccount();

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    QWidget *buildHeaderLeading() override;

private:
    QCoro::Task<> logoPicked();
    QCoro::Task<> logoRemoved();
    static QCoro::Task<bool> waitForLogo(QPointer<FirmInfoPage> self);

    ImgData logo_;
    QVBoxLayout *rows_ = nullptr;
    SelectImage *logoPicker_ = nullptr;
    bool logoBusy_ = false;
};
