#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

// The questions and notices that core code asks for; the widget layer
// installs the presenter that draws them.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;
    // "放弃"/"确定": true when confirmed.
    virtual QCoro::Task<bool> confirm(QString message) = 0;
    // The "提示" notice with "确定"; completes when it closes.
    virtual QCoro::Task<> tips(QString message) = 0;
};

class DialogService {
public:
    DialogService() = delete;

    // Without a presenter a question is declined and a notice shown nowhere.
    static QCoro::Task<bool> confirm(QString message);
    static QCoro::Task<> tips(QString message);

    static void setPresenter(DialogPresenter *presenter);
    static DialogPresenter *presenter();
};
