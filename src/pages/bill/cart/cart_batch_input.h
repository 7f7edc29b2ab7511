#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class CartGoods;
class ExIconButton;
class GoodsBatch;
class SuperRichText;
class TextEditor;

// The small page on which batches are typed for the batch-in editor: number,
// production date (with expiry tracking) and quantity, one batch after another,
// or one existing batch edited. It closes with the list of batches it built
// (a list of std::shared_ptr<GoodsBatch>), or with nothing.
class CartBatchInput : public QWidget {
    Q_OBJECT
public:
    // `batch`: a fresh batch of the SKU for new batches, or the batch to edit.
    CartBatchInput(CartGoods *goods, std::shared_ptr<GoodsBatch> batch, QWidget *parent = nullptr);

    using Result = QList<std::shared_ptr<GoodsBatch>>;

    TextEditor *codeEditor() const { return code_; }
    TextEditor *dateEditor() const { return date_; } // none without expiry tracking
    TextEditor *qtyEditor() const { return qty_; }
    SuperRichText *expText() const { return exp_; }
    QString expDateText() const { return expDateText_; }
    ExIconButton *exitButton() const { return exit_; }
    ExIconButton *saveButton() const { return save_; }
    ExIconButton *continueButton() const { return continue_; } // none when editing
    QWidget *card() const { return card_; }
    QWidget *upperArea() const { return upper_; } // none on the desktop
    const Result &batchList() const { return batchList_; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    bool addBatch();
    void addAndContinue();
    void updateExpiry(const QString &text);
    void save();
    void leave();
    void focusCode();

    QPointer<CartGoods> goods_;
    std::shared_ptr<GoodsBatch> batch_;
    QString expDateText_;
    Result batchList_;
    bool closing_ = false;
    bool shownOnce_ = false;

    TextEditor *code_ = nullptr;
    TextEditor *date_ = nullptr;
    TextEditor *qty_ = nullptr;
    SuperRichText *exp_ = nullptr;
    ExIconButton *exit_ = nullptr;
    ExIconButton *save_ = nullptr;
    ExIconButton *continue_ = nullptr;
    QWidget *card_ = nullptr;
    QWidget *upper_ = nullptr;
};
