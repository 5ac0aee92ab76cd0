#pragma once

#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace zelmo {

class Clock;

// A titled card whose content follows something that loads: a placeholder bar while it loads, a
// message (the failure in red, or a muted note such as "nothing yet") or the content built from the
// result. Each call replaces what the card showed.
class LoadingCard : public QWidget {
    Q_OBJECT
public:
    // The placeholder bar is `placeholderHeight` high and pulses on `clock`.
    LoadingCard(const QString& title, QMargins padding, int placeholderHeight, Clock& clock, QWidget* parent = nullptr);

    void showLoading();
    // A wrapped line of small text, muted unless a colour is given.
    void showMessage(const QString& text, const std::optional<QColor>& color = std::nullopt);
    void showContent(QWidget* content);

private:
    Clock& m_clock;
    int m_placeholderHeight;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
};

}  // namespace zelmo
