#pragma once

#include "util/state_page/info_page_state.h"

#include <memory>

class ExIconButton;
class QLabel;
class RouteState;
class TextController;
class TextEditor;
class TradeGrid;

// The trade choice after the phone-layout registration: the firm's name and
// its trade, then the firm is created and signed in to. Opened without an
// account it signs in to the demo firm of the chosen trade instead.
class SelectTradePage : public InfoPageState {
    Q_OBJECT
public:
    // `passwordChosen`: the user typed the password (the registration page).
    SelectTradePage(QString account, QString password, bool passwordChosen, QWidget *parent = nullptr);

    QString account() const { return account_; }
    QString password() const { return password_; }
    bool passwordChosen() const { return passwordChosen_; }

    TextEditor *firmNameEditor() const { return name_; }
    TradeGrid *tradeGrid() const { return trades_; }
    QLabel *featureLabel() const { return feature_; }
    ExIconButton *enterButton() const { return enter_; }
    bool busy() const { return busy_; }

    void enterSystem();

    static constexpr const char *kTitle = "行业选择";

protected:
    QString title() override { return QString::fromUtf8(kTitle); }
    QWidget *buildBody() override;
    QList<QWidget *> buildHeaderActions() override;
    QCoro::Task<> loadData() override;

private:
    QString account_;
    QString password_;
    bool passwordChosen_;
    bool busy_ = false;
    // Ends when the zone of the account has been looked up.
    std::shared_ptr<RouteState> zone_;
    TextController *nameCtrl_;
    TextEditor *name_ = nullptr;
    TradeGrid *trades_ = nullptr;
    QLabel *feature_ = nullptr;
    ExIconButton *enter_ = nullptr;
};
