#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class ModalRoute;
class QLabel;
class QPushButton;
struct UpgradeOffer;

// A thin bar with the percentage written over it.
class NumberProgress : public QWidget {
    Q_OBJECT
public:
    explicit NumberProgress(double value, QColor valueColor, QWidget *parent = nullptr);
    void setValue(double value);
    double value() const { return value_; }
    // "100%" from 1 on, else the whole part of value × 100 and "%".
    static QString label(double value);
    QSize sizeHint() const override { return {100, 30}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double value_;
    QColor valueColor_;
};

struct UpdateWidgetArgs {
    QString title;
    QString notes;
    QColor themeColor;
    QString buttonText;
    bool isForce = false;
    std::function<void()> onUpdate;
    std::function<void()> onClose;
};

// The content of the update dialog: picture, version line, notes and the update
// button, which a progress bar replaces while the installer downloads.
class UpdateWidget : public QWidget {
    Q_OBJECT
public:
    explicit UpdateWidget(UpdateWidgetArgs args, QWidget *parent = nullptr);
    ~UpdateWidget() override;

    double progress() const { return progress_; }
    void setProgress(double progress);
    QPushButton *updateButton() const { return update_; }
    QPushButton *closeButton() const { return close_; }
    NumberProgress *progressBar() const { return bar_; }
    QLabel *titleLabel() const { return title_; }
    QLabel *notesLabel() const { return notes_; }
    // 0.8 of the smaller side of the window the dialog stands in.
    static int fitWidth(const QWidget *window);

private:
    UpdateWidgetArgs args_;
    double progress_ = -1;
    QLabel *title_ = nullptr;
    QLabel *notes_ = nullptr;
    QPushButton *update_ = nullptr;
    NumberProgress *bar_ = nullptr;
    QPushButton *close_ = nullptr;
};

// Shows one UpdateWidget as a modal dialog that neither a press outside nor
// Esc closes; only its close button does (none when forced).
class UpdateDialog : public QObject {
    Q_OBJECT
public:
    struct Args {
        QWidget *context = nullptr; // none: the application's window
        bool isForce = false;
        std::function<void()> onUpdate;
        QColor themeColor;
        QString title;
        QString buttonText;
        QString notes;
    };
    explicit UpdateDialog(Args args);
    ~UpdateDialog() override;

    // Makes a dialog and shows it without waiting for it.
    static UpdateDialog *showUpdate(Args args);
    // The offer of the update check, in the theme's primary colour.
    static UpdateDialog *showOffer(const UpgradeOffer &offer);

    // False when already showing.
    bool show();
    // Closes this dialog's own route (never another one); false when not showing.
    bool dismiss();

    bool isShowing() const { return isShowing_; }
    UpdateWidget *widget() const { return widget_; }
    ModalRoute *route() const { return route_; }

private:
    bool isShowing_ = false;
    QPointer<QWidget> context_;
    QPointer<UpdateWidget> widget_;
    QPointer<ModalRoute> route_;
};
