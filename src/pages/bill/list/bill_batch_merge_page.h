#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class ExButton;
class ExIconButton;
class SuperRichText;

// Asks into which bill type the chosen bills are merged or converted; closes
// with the chosen type after "确定", with nothing otherwise.
class BillBatchMergePage : public QWidget {
    Q_OBJECT
public:
    // The type of each chosen bill, in the opener's order.
    explicit BillBatchMergePage(QList<int> typeIds, QWidget *parent = nullptr);

    std::optional<int> chosenType() const { return chosen_; }
    const QList<int> &offeredTypes() const { return offered_; }
    const QString &refusal() const { return refusal_; }
    QList<ExButton *> tags() const { return tags_; }
    ExIconButton *okButton() const { return ok_; }
    ExIconButton *cancelButton() const { return cancel_; }

    // The targets of a kind: goods (without 12), cash or expense bills.
    static QList<int> targetsOf(int typeId);

private:
    void prepare();
    void build();
    void choose(int typeId);

    QList<int> typeIds_;
    std::optional<int> chosen_;
    QList<int> offered_;
    QString refusal_;
    QList<ExButton *> tags_;
    ExIconButton *ok_ = nullptr;
    ExIconButton *cancel_ = nullptr;
    QWidget *content_ = nullptr;
};
