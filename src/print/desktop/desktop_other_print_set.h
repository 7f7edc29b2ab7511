#pragma once

#include <QByteArray>
#include <QWidget>
#include <functional>
#include <optional>

class AddDecItem;
class ExIconButton;

struct DesktopOtherPrintSetArgs {
    double fontSize = 11;
    std::optional<QString> fontPath; // none: no font file rows
    std::function<void(double)> onFontSizeChanged;
    // The bytes and path of a font file chosen, or none and "" to go back to the built-in font.
    std::function<void(std::optional<QByteArray>, QString)> onFontChanged;
};

// Print font size and the external font file of a print form.
class DesktopOtherPrintSet : public QWidget {
    Q_OBJECT
public:
    explicit DesktopOtherPrintSet(DesktopOtherPrintSetArgs args, QWidget *parent = nullptr);
    void setValues(double fontSize, std::optional<QString> fontPath);

    static constexpr double kMinSize = 5;
    static constexpr double kMaxSize = 16;

    AddDecItem *stepper() const { return stepper_; }
    ExIconButton *fontButton() const { return fontButton_; }
    ExIconButton *resetButton() const { return resetButton_; }
    // The shown name of a font path: after its last separator.
    static QString fileNameOf(const QString &path);
    // Reads and checks a chosen file; a file that is no font keeps the current one.
    void takeFontFile(const QString &path);

private:
    void rebuild();
    void pickFont();
    DesktopOtherPrintSetArgs args_;
    QWidget *body_ = nullptr;
    AddDecItem *stepper_ = nullptr;
    ExIconButton *fontButton_ = nullptr;
    ExIconButton *resetButton_ = nullptr;
};
