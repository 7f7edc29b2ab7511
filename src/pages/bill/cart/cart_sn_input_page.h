#pragma once

#include <QStringList>
#include <QWidget>
#include <memory>
#include <qcoro/qcorotask.h>

class ExIconButton;
class SuperRichText;
class TextEditor;

// The serial numbers of one SKU, edited in place in `snList`: typed or
// scanned new numbers when stock comes in, the warehouse's numbers ticked
// when it goes out. It makes no call and touches no quantity: the opener does.
class CartSnInputPage : public QWidget {
    Q_OBJECT
public:
    CartSnInputPage(std::shared_ptr<QStringList> snList, QStringList stockSnList, bool isOutStock,
                    QWidget *parent = nullptr);

    // Takes one number, as Enter in the field does.
    QCoro::Task<> addSnCode(QString text);
    // The count button and Alt+S: the typed number first, then close.
    QCoro::Task<> finish();
    QCoro::Task<> clearAll();

    const QStringList &snList() const { return *snList_; }
    const QStringList &stockSnList() const { return stockSnList_; }
    bool isOutStock() const { return isOutStock_; }
    TextEditor *input() const { return input_; }
    ExIconButton *countButton() const { return count_; }
    QWidget *tiles() const { return tiles_; }
    // The numbers the tiles show, in order, and where each stands in `tiles()`.
    QStringList tileTexts() const;
    QRect tileRect(int index) const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void refresh();
    void tapTile(int index);

    std::shared_ptr<QStringList> snList_;
    QStringList stockSnList_;
    bool isOutStock_;
    TextEditor *input_ = nullptr;
    ExIconButton *count_ = nullptr;
    SuperRichText *countText_ = nullptr;
    QWidget *tiles_ = nullptr;
    class QScrollArea *scroll_ = nullptr;
    bool closing_ = false;
    bool shownOnce_ = false;
};
