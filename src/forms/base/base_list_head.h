#pragma once

#include <QString>

class QHBoxLayout;

// The head row of a master-data list form: the bold title over its grey
// description, then room; the form appends its search box and buttons.
QHBoxLayout *baseListHead(const QString &title, const QString &description);
