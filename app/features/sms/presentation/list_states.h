#pragma once

#include <QPointer>
#include <QStackedWidget>

#include <exception>
#include <functional>

namespace zelmo {

class Clock;
class EmptyState;

// The states of a list that loads: a loading placeholder until the first rows arrive, the rows or an
// empty state, and a failure with "Try again". Loading again keeps the rows shown until the new ones
// arrive, so a backend change does not flash the placeholder.
class ListStates : public QStackedWidget {
    Q_OBJECT
public:
    ListStates(QWidget* loading, QWidget* empty, QWidget* content, std::function<void()> onRetry,
               QWidget* parent = nullptr);

    // A spinner in the middle of the space it is given, for lists that load without a placeholder.
    static QWidget* centredSpinner(Clock* clock);

    void showLoading();
    void showRows(bool empty);
    void showError(std::exception_ptr error);
    // Whether rows (or the empty state) have been shown since the last failure.
    bool hasShownRows() const { return m_shown; }

    QWidget* empty() const { return m_empty; }
    EmptyState* error() const;

private:
    QWidget* m_loading;
    QWidget* m_empty;
    QWidget* m_content;
    QPointer<EmptyState> m_error;
    std::function<void()> m_onRetry;
    bool m_shown = false;
};

}  // namespace zelmo
