#pragma once

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class BM;
class BillNotifier;
class ExIconButton;
class SelectImageList;
class SubjectModel;
class SuperRichText;

// The footer entries of the bill forms. Each is a caption and a flat button
// holding the value (an edit icon while the value is empty); it redraws when
// the footer notifier it is given is refreshed and after its own dialogs, and
// takes no input while the bill is not editable.
class BillFooterEntry : public QWidget {
    Q_OBJECT
public:
    ExIconButton *valueButton() const { return button_; }
    SuperRichText *valueText() const { return text_; }
    // The value as shown ("" while the edit icon stands in for it).
    QString value() const;
    virtual void refresh();
    // The value never wider than this (a narrow footer): its text wraps.
    void capValueWidth(int width);

protected:
    BillFooterEntry(BM &bm, BillNotifier &footer, const QString &caption, QWidget *parent);
    // The value text (markers allowed); "" shows the edit icon.
    virtual QString valueOf() const = 0;
    // Hidden while the bill is not editable and this holds.
    virtual bool hiddenWhenLocked() const { return valueOf().isEmpty(); }
    virtual bool takesInput() const;
    virtual void pressed() = 0;
    void setCaption(const QString &caption);
    // Places a value button of its own (a wider one, or with extra buttons beside it).
    void setValueWidth(std::optional<int> width);
    bool eventFilter(QObject *watched, QEvent *e) override;

    BM &bm_;
    BillNotifier &footer_;
    QWidget *row_;

private:
    // The value button as tall as its text takes at the button's width.
    void fitValueHeight();

    std::optional<int> maxValueWidth_;
    SuperRichText *caption_;
    SuperRichText *text_;
    ExIconButton *button_;
    QWidget *edit_;
};

// "打折优惠：": the whole-bill discount and rounding-off; the change is the form's.
class BillDiscountWidget : public BillFooterEntry {
    Q_OBJECT
public:
    BillDiscountWidget(BM &bm, BillNotifier &footer, std::function<void(double rate, double round)> onChanged,
                       QWidget *parent = nullptr);
    static QString summary(const BM &bm);

protected:
    QString valueOf() const override { return summary(bm_); }
    void pressed() override;

private:
    QCoro::Task<> open();
    std::function<void(double, double)> onChanged_;
};

// "费用收支：": other income and expenses of a goods bill.
class BillDebtWidget : public BillFooterEntry {
    Q_OBJECT
public:
    BillDebtWidget(BM &bm, BillNotifier &footer, QWidget *parent = nullptr);
    ~BillDebtWidget() override;
    QCoro::Task<> open();

protected:
    QString valueOf() const override;
    void pressed() override { (void)open(); }

private:
    std::unique_ptr<SubjectModel> expenseModel_;
    std::unique_ptr<SubjectModel> incomeModel_;
};

// "本单收款：" / "本单付款：": the money paid with the bill and the debt left.
class BillCashWidget : public BillFooterEntry {
    Q_OBJECT
public:
    BillCashWidget(int typeId, BM &bm, BillNotifier &footer, QWidget *parent = nullptr);
    static QString summary(const BM &bm);
    QCoro::Task<> open();

protected:
    QString valueOf() const override { return summary(bm_); }
    void pressed() override { (void)open(); }
};

// "收货地址：" of a sale.
class CustomerAddressWidget : public BillFooterEntry {
    Q_OBJECT
public:
    CustomerAddressWidget(BM &bm, BillNotifier &footer, QWidget *parent = nullptr);
    QCoro::Task<> choose();

protected:
    QString valueOf() const override;
    bool hiddenWhenLocked() const override { return false; }
    // A posted sale's address is changed on the service (bill/modify_address).
    bool takesInput() const override;
    void pressed() override { (void)choose(); }
    void refresh() override;

private:
    // A new address of the customer; true when one was saved (the bill's
    // addresses reloaded, the choice sent on a bill past draft).
    QCoro::Task<bool> addAddress();
    QCoro::Task<> sendChoice();
};

// "快递单号：" with "物流\n跟踪".
class BillCourierWidget : public BillFooterEntry {
    Q_OBJECT
public:
    BillCourierWidget(BM &bm, BillNotifier &footer, QWidget *parent = nullptr);
    ExIconButton *trackButton() const { return track_; }
    void refresh() override;
    QCoro::Task<> track();

protected:
    QString valueOf() const override;
    void pressed() override;

private:
    ExIconButton *track_;
};

// "物流公司：".
class BillDeliveryWidget : public BillFooterEntry {
    Q_OBJECT
public:
    BillDeliveryWidget(BM &bm, BillNotifier &footer, QWidget *parent = nullptr);

protected:
    QString valueOf() const override;
    void pressed() override;
};

// "单据附件：": thumbnails of the attachments, saved with the bill.
class BillAttachWidget : public QWidget {
    Q_OBJECT
public:
    BillAttachWidget(BM &bm, BillNotifier &footer, QWidget *parent = nullptr);
    SelectImageList *images() const { return images_; }
    void refresh();

private:
    BM &bm_;
    SelectImageList *images_ = nullptr;
    bool readOnly_ = false;
    QStringList shownNames_;
};

// The maker and the times, in small grey text.
class BillOtherInfoWidget : public QWidget {
    Q_OBJECT
public:
    BillOtherInfoWidget(BM &bm, BillNotifier &footer, QWidget *parent = nullptr);
    QString text() const;
    void refresh();

private:
    BM &bm_;
    SuperRichText *text_;
};
