/*
 * Puts the application's questions, notices, file choices and progress boxes on screen and brings
 * the answers back as coroutine results. A file dialog is built by one helper, opened without
 * blocking, awaited through its finished signal and read by a second helper that also disposes of
 * it. Other notices are assembled from widgets where needed and passed on to the dialog functions.
 * The loading box and the progress box exclude each other: opening either one first closes
 * whatever is up. install() registers one static instance and connects update offers and sounds.
 */
#include "widgets/media/widget_ui_presenter.h"

#include "util/audio_util.h"
#include "util/bill_list_theme.h"
#include "util/upgrade_util.h"
#include "widgets/dialog/dialog_function.h"
#include "widgets/dialog/excel_dialogs.h"
#include "widgets/dialog/input_dialog.h"
#include "widgets/dialog/loading_dialog.h"
#include "widgets/dialog/modal_route.h"
#include "widgets/dialog/update_dialog.h"
#include "widgets/media/media_player.h"
#include "widgets/editor/text_editor.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/dialog/custom_dialog.h"
#include "widgets/layout/flex_list.h"
#include "widgets/routes/routes.h"
#include "widgets/text/super_rich_text.h"
#include "widgets/shell/widget_routes.h"
#include "util/theme.h"
#include "widgets/text/super_rich_text.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <qcoro/qcorosignal.h>

namespace {

// Weak, and overwritten by each makeDialog(): it names the newest dialog and turns null by itself
// once that one is destroyed.
QPointer<QFileDialog> g_current;

// Not deleted on close: the await resumes on a later turn of the loop, and a
// dialog deleted by then would take the chosen files with it.
QFileDialog *makeDialog(const QString &title) {
    // The host window is the parent, so the dialog can vanish with it while a coroutine still
    // waits; hence the weak pointers in the callers.
    auto *d = new QFileDialog(DialogHost::window(), title);
    d->setWindowModality(Qt::ApplicationModal);
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen"))
        d->setOption(QFileDialog::DontUseNativeDialog);
    g_current = d;
    return d;
}

// The files chosen in a closed dialog (none unless accepted); the dialog goes.
QStringList chosenFiles(const QPointer<QFileDialog> &d, int code) {
    // The dialog may have been destroyed before the awaiting coroutine got its turn; that counts
    // as a cancel.
    if (!d)
        return {};
    // The code decides, not the selection: after a cancel selectedFiles() can still name a file or
    // folder.
    const QStringList files = code == QDialog::Accepted ? d->selectedFiles() : QStringList();
    d->deleteLater();
    return files;
}

} // namespace

// FileKind::any leaves the switch for the general filter at the end, which also catches a value
// outside the enumerators. Without a default label the compiler can warn when a new kind has no
// case.
QStringList WidgetUiPresenter::nameFilters(FileKind kind) {
    switch (kind) {
    case FileKind::picture: return {QStringLiteral("图片 (*.jpg *.jpeg *.png *.gif *.webp *.bmp)")};
    case FileKind::video: return {QStringLiteral("视频 (*.mp4 *.mov *.m4v *.avi *.wmv *.mkv *.webm)")};
    case FileKind::font: return {QStringLiteral("字体 (*.ttf)")};
    case FileKind::any: break;
    }
    return {QStringLiteral("所有文件 (*)")};
}

QFileDialog *WidgetUiPresenter::current() { return g_current; }

// Resolves to the chosen paths, or to an empty list when the dialog was cancelled or is gone.
QCoro::Task<QStringList> WidgetUiPresenter::openFiles(OpenFilesArgs args) {
    QPointer<QFileDialog> d = makeDialog(args.title.isEmpty() ? QStringLiteral("选择文件") : args.title);
    d->setAcceptMode(QFileDialog::AcceptOpen);
    d->setFileMode(args.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    d->setNameFilters(nameFilters(args.kind));
    d->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    d->open();
    // finished fires on cancel as well as on accept, so a refusal also wakes the coroutine.
    const int code = co_await qCoro(d.data(), &QFileDialog::finished);
    co_return chosenFiles(d, code);
}

// Only asks for a path; nothing is written here. Gives nullopt when no file was chosen.
QCoro::Task<std::optional<QString>> WidgetUiPresenter::saveFile(SaveFileArgs args) {
    QPointer<QFileDialog> d = makeDialog(args.title.isEmpty() ? QStringLiteral("保存文件") : args.title);
    d->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which the ExistingFile mode would refuse.
    d->setFileMode(QFileDialog::AnyFile);
    d->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (!args.mimeType.isEmpty())
        d->setMimeTypeFilters({args.mimeType});
    // Comes after setDirectory(), so that a bare name is taken within the folder just set.
    d->selectFile(args.suggestedName);
    d->open();
    const int code = co_await qCoro(d.data(), &QFileDialog::finished);
    const QStringList files = chosenFiles(d, code);
    if (files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<> WidgetUiPresenter::showTips(QString title, QString content) {
    // No title: the dialog's own "提示".
    TipsArgs args{.content = content, .title = title.isEmpty() ? std::nullopt : std::optional<QString>(title)};
    auto tips = showTipsDialog(std::move(args));
    co_await tips;
}

QCoro::Task<bool> WidgetUiPresenter::confirm(QString message) {
    auto asking = showConfirmDialog(message);
    co_return co_await asking;
}

QCoro::Task<std::optional<QString>> WidgetUiPresenter::askText(AskTextArgs args) {
    auto *title = textView(args.title, {.fontSize = 13.6});
    InputDialogArgs input{.crossAxisAlignment = CrossAxisAlignment::start, .iniValue = args.iniValue,
                          .maxLength = args.maxLength};
    if (args.digitsOnly) {
        input.keyboardType = KeyboardType::number;
        // The pattern matches one ASCII digit, so a minus sign, a decimal point and a space are
        // all outside it.
        input.inputFormatters = QList<InputFormatter>{allowFormatter(QRegularExpression(QStringLiteral("[0-9]")))};
    }
    auto asking = showInputDialog(title, std::move(input));
    co_return co_await asking;
}

void WidgetUiPresenter::showLoading(const QString &title) {
    // Without this, overwriting loading_ would leave the earlier box on screen with no pointer
    // left to close it.
    closeLoading();
    loading_ = LoadingDialog::showToast(title);
}

// Closes only its own box, never another notice that stands above it.
void WidgetUiPresenter::closeLoading() {
    if (loading_)
        loading_->deleteLater();
    // Cleared at once, although the box itself lives until the event loop deletes it: progress
    // reported in between must not reach it.
    loading_ = nullptr;
    if (progress_)
        progress_->close();
    progress_ = nullptr;
}

// Reaches whichever box is up; with none open the call does nothing, so late progress reports are
// harmless.
void WidgetUiPresenter::setLoadingProgress(int value, int maximum, const QString &text) {
    if (progress_)
        progress_->setProgress(value, maximum, text);
    if (loading_)
        loading_->setProgress(value, maximum, text);
}

void WidgetUiPresenter::showProgress(const QString &text, int maximum) {
    closeLoading();
    progress_ = BlockingProgress::open(text, maximum);
}

QCoro::Task<> WidgetUiPresenter::showUploadOutcome(UploadOutcomeArgs args) {
    auto showing = ExcelDialogs::showUploadOutcome(std::move(args));
    co_await showing;
}

QCoro::Task<std::optional<QString>> WidgetUiPresenter::showBillImportDialog(std::function<bool(const QString &)> accept) {
    auto showing = ExcelDialogs::showBillImportDialog(std::move(accept));
    co_return co_await showing;
}

QCoro::Task<> WidgetUiPresenter::showImportSummary(ImportSummaryArgs args) {
    auto showing = ExcelDialogs::showImportSummary(std::move(args));
    co_await showing;
}

// The notice with one button that leads to the screen where the cause can be
// mended (a setting that forbids what was asked); a press beside it closes it.
QCoro::Task<> WidgetUiPresenter::showRouteTips(RouteTipsArgs args) {
    auto *go = new ExIconButton({.text = textView(args.buttonText, TST::onPrimary()),
                                 .margin = Insets::all(10),
                                 .height = 40,
                                 .backgroundColor = RGB::primary});
    // The true given here becomes the result of the awaited dialog and is what tells this button
    // from a press beside the card.
    go->setOnPressed([go] { ModalRoute::closeOwn(go, true); });
    const QString title = args.title.isEmpty() ? QStringLiteral("提示") : args.title;
    auto *card = new FlexList({textView(title, {.fontSize = 15, .fontWeight = 700}), sizedBox(0, 15),
                               textView(args.content, {.fontSize = 14, .color = ThemeColor::text()}), sizedBox(0, 10), go},
                              FlexListArgs{.axis = FlexAxis::column,
                                           .mainSize = MainAxisSize::min,
                                           .padding = Insets::all(20),
                                           .color = ThemeColor::dialogBackground(),
                                           .borderRadius = Radii::all(10)});
    // Zero or a negative width leaves the card to its natural size.
    if (args.width > 0)
        card->setFixedWidth(args.width);
    auto showing = showCustomDialog<bool>(card);
    // args is read again after this suspension, so it has to be a parameter by value: the
    // coroutine frame keeps its own copy.
    const std::optional<bool> chosen = co_await showing;
    // No result, a result of false and an empty route name all end here; in the last case the
    // button merely closes the notice.
    if (!chosen || !*chosen || args.routeName.isEmpty())
        co_return;
    // A route that yields no screen is passed over silently.
    if (QWidget *screen = WidgetRoutes::build(args.routeName)) {
        auto opening = Routes::inst().to(screen);
        co_await opening;
    }
}

QCoro::Task<> WidgetUiPresenter::showMarkedTips(MarkedTipsArgs args) {
    // Bold keeps the body's font size and sets no colour; any other mark sets the failure colour
    // and leaves the size unset.
    const TextStyle marked = args.mark == MarkedTipsArgs::Mark::bold
                                 ? TextStyle{.fontSize = args.fontSize, .fontWeight = 700}
                                 : TextStyle{.color = BillListColor::failure()};
    auto *text = new SuperRichText({MarkerText{QStringLiteral("┋"), marked}}, args.text,
                                   {.style = TextStyle{.fontSize = args.fontSize, .color = ThemeColor::text()},
                                    .textAlign = args.centred ? Qt::AlignHCenter : Qt::AlignLeft});
    auto *ok = new ExIconButton({.text = textView(QStringLiteral("确定"),
                                                  {.fontSize = 14.2, .fontWeight = 700, .color = QColor(Qt::white)}),
                                 .height = 35,
                                 .backgroundColor = RGB::primary});
    ok->setOnPressed([ok] { ModalRoute::closeOwn(ok, true); });
    QList<QWidget *> column;
    // The gap belongs to the heading: without one, the text starts the column directly.
    if (!args.heading.isEmpty())
        column << textView(args.heading, {.fontSize = 14.2, .fontWeight = 700, .color = ThemeColor::text()})
               << sizedBox(0, 15);
    column << text << sizedBox(0, 20) << ok << sizedBox(0, 10);
    auto *body = new FlexList(column, FlexListArgs{.axis = FlexAxis::column, .mainSize = MainAxisSize::min});
    TipsArgs tips{.textWidget = body};
    auto showing = showTipsDialog(std::move(tips));
    co_await showing;
}

void WidgetUiPresenter::install() {
    // Static, because UiService keeps the address handed to it; the object has to outlast this
    // call.
    static WidgetUiPresenter presenter;
    UiService::setPresenter(&presenter);
    UpgradeUtil::setOfferPresenter([](const UpgradeOffer &offer) { UpdateDialog::showOffer(offer); });
    // play() returns at once and the sound runs on its own; the media module
    // loads at the first sound, and says once when it cannot.
    AudioUtil::setPlayer([](const QString &name) {
        // A null engine means no sound. Otherwise the name is appended to the resource folder, so
        // "a.wav" is played from qrc:/assets/sound/a.wav.
        if (MediaEngine *engine = MediaPlayer::engineOrTell())
            engine->playSound(QUrl(QStringLiteral("qrc:/assets/sound/") + name));
    });
}
