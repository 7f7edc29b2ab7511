#pragma once

#include <QCoro/QCoroTask>

class QApplication;
class QWidget;

// The program's start up to the login window, one road for main and for the
// start benchmark.
namespace AppStart {

// The application's names and its Chinese texts, first thing after it is made.
void prepare(QApplication &app);

// The environment, then the root view built and shown (the login card); the
// pages this start touched are remembered for the next one once it is up.
// Throws what the environment's start throws.
QCoro::Task<QWidget *> showRoot(bool phone);

} // namespace AppStart
