#pragma once

#include "forms/login/code_password_form.h"

#include <QColor>
#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class ExIconButton;
class QLabel;

// The trades of Firm::tradeList as tags in rows, the chosen one marked. The
// first trade is chosen from the start; a tap chooses another.
class TradeGrid : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int columns = 6;
        int spacing = 15;
        double ratio = 2.98; // width to height
        double fontSize = 13;
        std::function<QColor()> chosenFill, chosenFrame, chosenText;
        std::function<QColor()> fill, frame, text;
    };
    explicit TradeGrid(Look look, QWidget *parent = nullptr);

    int selectedIndex() const { return selected_; }
    // The chosen trade's id; none while no trades are loaded.
    std::optional<qint64> selectedTradeId() const;
    QList<ExIconButton *> tradeButtons() const { return tags_; }
    // Builds the tags again from Firm::tradeList.
    void rebuild();
    void select(int index);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // A trade was tapped.
    void chosen(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QSize tagSize(int width) const;
    void place();

    Look look_;
    int selected_ = 0;
    QList<ExIconButton *> tags_;
};

// Registers a firm at the zone looked up last and signs in to it; true when
// the main window may open.
QCoro::Task<bool> registerFirm(QString account, QString password, QString name, qint64 tradeId, bool setPass);

// The registration of a new firm for an account the service does not know:
// the code sent to it, then the firm's name, a password and its trade.
class RegisterForm : public CodePasswordForm {
    Q_OBJECT
public:
    RegisterForm(QString account, bool phone, QWidget *parent = nullptr);

    TextEditor *firmNameEditor() const { return name_; }
    TradeGrid *tradeGrid() const { return trades_; }
    QLabel *featureLabel() const { return feature_; }
    ExIconButton *enterButton() const { return verified_ ? enterReady_ : enterIdle_; }
    ExIconButton *closeButton() const { return close_; }
    bool busy() const { return busy_; }

    void enterSystem();

    static constexpr int kWidth = 900;
    static constexpr const char *kWeakPassword = "为了你的数据安全\n密码必须包含字母、数字，至少6个字符";
    static constexpr const char *kNoTrades = "行业列表没有加载成功，正在重新加载，请稍后再试";

protected:
    QString wrongCodeText() const override;
    // An expired code closes the form: a new one needs a new press on the card.
    void afterExpired() override;
    void rebuild() override;

private:
    void loadData();
    void showFeatures(int index);

    bool phone_;
    bool focusedName_ = false;
    TextController *nameCtrl_;
    TextEditor *name_ = nullptr;
    TradeGrid *trades_ = nullptr;
    QLabel *feature_ = nullptr;
    ExIconButton *close_ = nullptr;
};
