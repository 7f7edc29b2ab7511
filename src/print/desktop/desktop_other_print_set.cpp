/*
 * Shows a settings panel made of a fixed head bar and a body that is thrown away and built again
 * from args_ on each setValues. The controls never change args_ themselves: a press reports the
 * wanted value through a callback, and the panel shows it only after the owner hands it back
 * through setValues. A font file travels from pickFont to takeFontFile, which checks it before
 * onFontChanged gets its bytes and path.
 */
#include "print/desktop/desktop_other_print_set.h"

#include "print/desktop/print_panel_parts.h"
#include "util/pub_function.h"
#include "util/theme.h"
#include "util/toast.h"
#include "util/ui_service.h"
#include "widgets/button/ex_icon_button.h"
#include "widgets/button/preset_buttons.h"
#include "widgets/text/super_rich_text.h"

#include <QFile>
#include <QHBoxLayout>
#include <QPointer>
#include <QRawFont>
#include <QVBoxLayout>

DesktopOtherPrintSet::DesktopOtherPrintSet(DesktopOtherPrintSetArgs args, QWidget *parent)
    : QWidget(parent), args_(std::move(args)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(print_panel::headBar(QStringLiteral("其他设置")));
    rebuild();
}

// Replaces just the two shown values; the callbacks given at construction stay. The rebuild is
// what makes the new values visible, because the rows hold copies of the old ones.
void DesktopOtherPrintSet::setValues(double fontSize, std::optional<QString> fontPath) {
    args_.fontSize = fontSize;
    args_.fontPath = std::move(fontPath);
    rebuild();
}

QString DesktopOtherPrintSet::fileNameOf(const QString &path) {
    // lastIndexOf gives -1 for a separator that is absent, so the later of the two wins and a bare
    // name is kept whole: "C:\fonts/a.ttf" gives "a.ttf", and "a.ttf" has cut -1 and starts at 0.
    const qsizetype cut = std::max(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'));
    return path.mid(cut + 1);
}

void DesktopOtherPrintSet::rebuild() {
    // A press inside the old body can lead through a callback and setValues back to here, so the
    // body must outlive the running handler: deleteLater waits for the event loop. Hiding it at
    // once takes it out of the layout, so the old and new bodies don't show together.
    if (body_) {
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    layout()->addWidget(body_);
    auto *l = new QVBoxLayout(body_);
    l->setContentsMargins(15, 5, 10, 5);
    l->setSpacing(5);

    auto *sizeRow = new QWidget;
    auto *sl = new QHBoxLayout(sizeRow);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->addWidget(textView(QStringLiteral("打印字体大小"), TST::body()));
    sl->addStretch();
    auto *value = new SuperRichText({}, doubleToStr(args_.fontSize), {.style = TST::normalPrimaryBold(),
                                                                        .textAlign = Qt::AlignCenter});
    value->setObjectName(QStringLiteral("fontSizeValue"));
    value->setFixedWidth(30);
    // The handlers capture the size and callback by value. Until a rebuild they step from the same
    // number: at 11, two presses of plus without setValues in between both report 11.5.
    const double size = args_.fontSize;
    auto notify = args_.onFontSizeChanged;
    stepper_ = new AddDecItem(
        value,
        [size, notify] {
            // The limit is tested before the step, so 15.5 still goes to 16 and at 16 the press
            // does nothing; the lower end works the same way at 5.
            if (size < kMaxSize && notify)
                notify(size + 0.5);
        },
        [size, notify] {
            if (size > kMinSize && notify)
                notify(size - 0.5);
        });
    sl->addWidget(stepper_);
    l->addWidget(sizeRow);

    // The old buttons go away with the old body, so the pointers are cleared first; the accessors
    // then return null when a row isn't built this time.
    fontButton_ = nullptr;
    resetButton_ = nullptr;
    // The path has three states: none leaves out the font rows, an empty one shows only the row
    // for choosing a file, and a filled one adds the file's name with the reset button.
    if (args_.fontPath) {
        auto *fontRow = new QWidget;
        auto *fl = new QHBoxLayout(fontRow);
        fl->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QWidget;
        auto *tl = new QVBoxLayout(texts);
        tl->setContentsMargins(0, 0, 0, 0);
        tl->setSpacing(2);
        tl->addWidget(textView(QStringLiteral("加载外部字体"), TST::body()));
        tl->addWidget(textView(QStringLiteral("必须是中文齐全的*.ttf文件"), TST::caption()));
        fl->addWidget(texts, 1);
        fontButton_ = new ExIconButton({.icon = 59327, .onPressed = [this] { pickFont(); }, .iconSize = 20});
        fontButton_->setObjectName(QStringLiteral("fontFileButton"));
        fl->addWidget(fontButton_);
        l->addWidget(fontRow);
        if (!args_.fontPath->isEmpty()) {
            auto *nameRow = new QWidget;
            auto *nl = new QHBoxLayout(nameRow);
            nl->setContentsMargins(0, 0, 0, 0);
            auto *name = textView(fileNameOf(*args_.fontPath), {.fontSize = 11, .color = ThemeColor::text()});
            name->setObjectName(QStringLiteral("fontFileName"));
            nl->addWidget(name, 1);
            auto changed = args_.onFontChanged;
            resetButton_ = new ExIconButton({.icon = 59123,
                                             .onPressed = [changed] {
                                                 if (changed)
                                                     changed(std::nullopt, QString());
                                             },
                                             .iconSize = 20,
                                             .tooltip = QStringLiteral("还原默认字体")});
            resetButton_->setObjectName(QStringLiteral("fontResetButton"));
            nl->addWidget(resetButton_);
            l->addWidget(nameRow);
        }
    }
}

void DesktopOtherPrintSet::takeFontFile(const QString &path) {
    QFile f(path);
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // A file that can't be opened yields empty bytes, so unreadable, empty and non-font files all
    // end in the same message and the callback isn't called. The 12 is just the pixel size
    // QRawFont needs to load the data for this test.
    if (bytes.isEmpty() || !QRawFont(bytes, 12).isValid()) {
        Toast::show(QStringLiteral("字体文件无效：") + fileNameOf(path));
        return;
    }
    if (args_.onFontChanged)
        args_.onFontChanged(bytes, path);
}

void DesktopOtherPrintSet::pickFont() {
    // The panel is passed as a guarded parameter rather than captured: parameters are copied into
    // the coroutine's frame, while captures would die with the lambda object when pickFont
    // returns. The guard turns null if the panel is destroyed while the file dialog is open.
    auto run = [](QPointer<DesktopOtherPrintSet> self) -> QCoro::Task<> {
        OpenFilesArgs ask{.kind = FileKind::font};
        const QStringList files = co_await UiService::openFiles(std::move(ask));
        if (self && !files.isEmpty())
            self->takeFontFile(files.first());
    };
    run(QPointer<DesktopOtherPrintSet>(this));
}
