#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class InfoNote;
class Spinner;

// A recorded call that has no analysis yet: asks the backend to make one. While the request runs the
// button waits with "Processing..."; a refused request shows why, and the button can be pressed again.
class AiNotProcessed : public QWidget {
    Q_OBJECT
public:
    AiNotProcessed(state::ProviderContainer& container, QString callLogId, const QString& caption,
                   QWidget* parent = nullptr);

    QPushButton* generateButton() const { return m_generate; }
    QPushButton* closeButton() const { return m_close; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }

    QCoro::Task<> _process();

signals:
    void closeRequested();

private:
    void render();

    state::ProviderContainer& m_container;
    const QString m_callLogId;
    bool m_busy = false;
    std::optional<QString> m_error;
    InfoNote* m_note = nullptr;
    Spinner* m_spinner;
    QPushButton* m_generate;
    QPushButton* m_close;
};

}  // namespace zelmo
