#pragma once

#include <QCoroTask>
#include <QToolButton>

#include <functional>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}

// "Number options" for a number being dialled: make a contact of it, add it to an existing contact, or
// write it a text message.
class NumberActionsMenu : public QToolButton {
    Q_OBJECT
public:
    enum class NumberAction { create, save, message };

    NumberActionsMenu(state::ProviderContainer& container, routing::Router& router, std::function<QString()> number,
                      std::function<void()> onDone, QWidget* parent = nullptr);

    // The sheet of actions over `context`, then the chosen action for `number`. Each goes on after an await
    // only while `context` lives (`onDone` may belong to it).
    static QCoro::Task<> _showNumberActions(QWidget* context, state::ProviderContainer& container,
                                            routing::Router& router, QString number, std::function<void()> onDone);
    // Runs one action as the sheet would after it was chosen.
    static QCoro::Task<> run(NumberAction action, QWidget* context, state::ProviderContainer& container,
                             routing::Router& router, QString number, std::function<void()> onDone);
    static QCoro::Task<> _saveNumberToExisting(QWidget* context, state::ProviderContainer& container, QString number);
};

}  // namespace zelmo
