#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>
#include <optional>

class ExIconButton;
class QGridLayout;
class QLabel;

// Enters the demo firm of a chosen trade without an account.
class SelectTradeForm : public QWidget {
    Q_OBJECT
public:
    explicit SelectTradeForm(QWidget *parent = nullptr);

    // The trade-specific features a trade manages, in the table's order.
    static QStringList tradeFeatures(qint64 tradeId);
    // "含有…的行业特性管理", or "" without features.
    static QString featureLine(qint64 tradeId);

    int selectedIndex() const { return selected_; }
    QList<ExIconButton *> tradeButtons() const { return tags_; }
    QLabel *featureLabel() const { return feature_; }
    ExIconButton *enterButton() const { return enter_; }
    ExIconButton *closeButton() const { return close_; }

    void selectTrade(int index);
    void enterSystem();

    static constexpr int kTagWidth = 90; // width to height 90 : 35
    static constexpr int kTagHeight = 35;
    static constexpr int kGap = 8;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void loadData();
    void rebuild();
    void placeTags();

    int selected_ = 0;
    int columns_ = 0;
    bool busy_ = false;
    std::optional<qint64> featureTrade_; // none until a trade was tapped
    QGridLayout *grid_ = nullptr;
    QList<ExIconButton *> tags_;
    QLabel *feature_ = nullptr;
    ExIconButton *enter_ = nullptr;
    ExIconButton *close_ = nullptr;
};
