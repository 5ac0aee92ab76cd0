#pragma once

#include <QWidget>

class QToolButton;

namespace zelmo {

class AppConfig;

// The only page of a build without backend settings: what is missing and the command that makes
// a configured build, with a button that copies exactly that command.
class SetupRequiredApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Zelmo Call Center -- Setup required";

    explicit SetupRequiredApp(const AppConfig& config, QWidget* parent = nullptr);

    static QString buildCommand();
    QToolButton* copyButton() const { return m_copyButton; }

private:
    QToolButton* m_copyButton = nullptr;
};

}  // namespace zelmo
