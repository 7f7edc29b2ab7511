#pragma once

#include "util/print_utils.h"
#include "util/state_page/info_page_state.h"

#include <QList>
#include <optional>

class QVBoxLayout;
class SuperRichText;
class GreyDivider;

// Finds the Bluetooth printers nearby and closes with the one the user taps
// (a PrinterDevice), once it has been connecting for a while; "保存" closes
// with the tapped one, if any.
class PrintScanPage : public InfoPageState {
    Q_OBJECT
public:
    explicit PrintScanPage(QWidget *parent = nullptr);

    std::optional<PrinterDevice> selectDevice;
    bool isSearching = false;
    int deviceCount = 0;

    QCoro::Task<> scanPrintList();

protected:
    QString title() override { return QStringLiteral("打印预览"); }
    QWidget *buildBody() override;
    void onSaveInfo() override;
    void showEvent(QShowEvent *e) override;

private:
    void refresh();
    QCoro::Task<> onTapDevice(PrinterDevice device);

    QList<PrinterDevice> devices_;
    QVBoxLayout *rows_ = nullptr;
    SuperRichText *band_ = nullptr;
    SuperRichText *hint_ = nullptr;
    bool started_ = false;
    bool connecting_ = false; // a tapped printer is connecting: further taps wait
};
