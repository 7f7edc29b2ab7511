#pragma once

class QWidget;

// The one blocking spinner of the application, over the whole window while a
// long server operation runs.
class ProgressDialog {
public:
    ProgressDialog() = delete;

    static bool isShowing();
    // Shows the spinner unless it is showing already.
    static void showProgress(QWidget *context = nullptr);
    // Removes the spinner this class showed (never another route).
    static void dismiss(QWidget *context = nullptr);
};
