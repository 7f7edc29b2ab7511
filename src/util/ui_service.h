#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// What files the platform picker offers.
enum class FileKind { picture, video, any, font }; // font: a *.ttf file

struct OpenFilesArgs {
    FileKind kind = FileKind::picture;
    bool multiple = false;
    QString title;
};

// Where to save a file: the name offered, the dialog's title (none: "保存文件")
// and the kind of file offered (a MIME type; none: any file).
struct SaveFileArgs {
    QString suggestedName;
    QString title;
    QString mimeType;
};

// A tips dialog with a second button that closes it and opens a screen by its
// route name in a floating window.
struct RouteTipsArgs {
    QString title;
    QString content;
    int width = 0; // 0: the dialog's own
    QString buttonText;
    QString routeName;
};

// One line of text asked for under a title of size 13.6, aligned left.
struct AskTextArgs {
    QString title;
    QString iniValue;
    int maxLength = 20; // characters that can be typed
    bool digitsOnly = false; // the digits 0-9 alone, on a number keyboard
};

// A tips dialog whose text is marked: the runs between two "┋" take the
// marked style; an optional heading stands above it.
struct MarkedTipsArgs {
    enum class Mark { bold, red };
    QString heading; // "": none
    QString text;
    Mark mark = Mark::bold;
    double fontSize = 14.2; // of the text; a bold mark takes it too
    bool centred = true;
};

// The outcome of an import that the service ran: the summary line, and when
// rows were refused an orange line with a button that saves them (pressed as
// often as wanted) and, optionally, a button that closes the dialog.
struct UploadOutcomeArgs {
    QString summary;
    QString failure;  // "": no orange line and no buttons
    QString saveText; // the save button
    QString backText; // "": no such button
    std::function<void()> onSave;
};

// The end of an import the client ran: a marked summary ("┋" runs bold in
// orange) over the messages of the refused rows, one per line, in red.
struct ImportSummaryArgs {
    QString title;
    QString text;
    QStringList failures;
};

// Dialogs that core code opens: the platform's file pickers, questions, the tips
// dialog and the loading box. The widget layer installs the presenter at start-up;
// tests install their own.
class UiPresenter {
public:
    virtual ~UiPresenter() = default;
    // The chosen files, empty when cancelled.
    virtual QCoro::Task<QStringList> openFiles(OpenFilesArgs args) = 0;
    // The chosen path, none when cancelled.
    virtual QCoro::Task<std::optional<QString>> saveFile(SaveFileArgs args) = 0;
    // No title: the dialog's own "提示".
    virtual QCoro::Task<> showTips(QString title, QString content) = 0;
    // "放弃"/"确定": true when confirmed.
    virtual QCoro::Task<bool> confirm(QString message) = 0;
    // The text entered, none when cancelled. Not overridden: nothing entered.
    virtual QCoro::Task<std::optional<QString>> askText(AskTextArgs args);
    // The one loading box of a long operation, until closed.
    virtual void showLoading(const QString &title) = 0;
    virtual void closeLoading() = 0;
    // The loading box's value bar (value of maximum) and its text while it
    // shows; a box without a bar keeps its title.
    virtual void setLoadingProgress(int value, int maximum, const QString &text);
    // Without a way to open screens: the plain tips dialog.
    virtual QCoro::Task<> showRouteTips(RouteTipsArgs args);
    // Not overridden: the plain tips dialog with the markers dropped.
    virtual QCoro::Task<> showMarkedTips(MarkedTipsArgs args);
    // Not overridden: the plain tips dialog with both lines.
    virtual QCoro::Task<> showUploadOutcome(UploadOutcomeArgs args);
    // The bill-line import dialog: its upload button picks a file and hands
    // its path to `accept`, which reads it (false: unreadable, the dialog stays
    // open). The accepted path, none when the user gave up. Not overridden:
    // the file picker alone.
    virtual QCoro::Task<std::optional<QString>> showBillImportDialog(std::function<bool(const QString &)> accept);
    // Not overridden: the plain tips dialog.
    virtual QCoro::Task<> showImportSummary(ImportSummaryArgs args);
    // A box with a value bar that blocks all input until closeLoading();
    // setLoadingProgress moves it. Not overridden: the loading box.
    virtual void showProgress(const QString &text, int maximum);
};

class UiService {
public:
    UiService() = delete;

    static void setPresenter(UiPresenter *presenter);
    static UiPresenter *presenter();

    // Without a presenter: nothing chosen, nothing shown.
    static QCoro::Task<QStringList> openFiles(OpenFilesArgs args);
    static QCoro::Task<std::optional<QString>> saveFile(SaveFileArgs args);
    static QCoro::Task<> showTips(QString title, QString content);
    // Without a presenter a question is declined.
    static QCoro::Task<bool> confirm(QString message);
    // Without a presenter nothing is entered.
    static QCoro::Task<std::optional<QString>> askText(AskTextArgs args);
    static void showLoading(const QString &title);
    static void closeLoading();
    static void setLoadingProgress(int value, int maximum, const QString &text);
    static QCoro::Task<> showRouteTips(RouteTipsArgs args);
    static QCoro::Task<> showMarkedTips(MarkedTipsArgs args);
    static QCoro::Task<> showUploadOutcome(UploadOutcomeArgs args);
    static QCoro::Task<std::optional<QString>> showBillImportDialog(std::function<bool(const QString &)> accept);
    static QCoro::Task<> showImportSummary(ImportSummaryArgs args);
    static void showProgress(const QString &text, int maximum);
};
