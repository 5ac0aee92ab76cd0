#pragma once

#include <QFrame>
#include <QList>
#include <QMargins>

#include <optional>

class QHBoxLayout;

namespace zelmo {

class ElidedLabel;

// A titled card: an optional header (title and actions) over a divider, and the content inside the
// given padding, clipped to the card's rounded corners. With `expand` the card takes all the height
// it is offered and the content fills it.
class SectionCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRadius = 8;

    SectionCard(QWidget* child, QMargins padding, const std::optional<QString>& title = std::nullopt,
                const QList<QWidget*>& actions = {}, bool expand = false, QWidget* parent = nullptr);

    // The header row, absent when there is neither a title nor an action.
    QWidget* header() const { return m_header; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void clipBody();

    QWidget* m_header = nullptr;
    ElidedLabel* m_title = nullptr;
    bool m_hasActions = false;
    QWidget* m_body;
};

}  // namespace zelmo
