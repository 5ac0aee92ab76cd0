#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

namespace zelmo {

// A list screen's delete: asks over `page` with a red "Delete" button and starts `remove` only once
// confirmed; then a toast on the page says `done`, or what failed. The page goes on only while it
// lives; `remove` runs to its end either way, so re-reading the list belongs in it.
class ConfirmedDelete {
public:
    ConfirmedDelete() = delete;

    static QCoro::Task<> run(QWidget* page, QString title, QString message, std::function<QCoro::Task<>()> remove,
                             QString done);
};

}  // namespace zelmo
