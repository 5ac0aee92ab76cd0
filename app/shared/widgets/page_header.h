#pragma once

#include <QList>
#include <QWidget>

class QGridLayout;
class QIcon;
class QLabel;
class QPushButton;

namespace zelmo {

// The title block at the top of a page: a headline, a muted subtitle and the page's actions, which
// sit at the right on wide windows and below the title on narrower ones.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle, const QList<QWidget*>& actions = {},
               QWidget* parent = nullptr);

    // A button for the actions: filled for the page's main action, outlined for the others.
    static QPushButton* actionButton(const QIcon& icon, const QString& text, bool outlined);

private:
    void applyWidth(int windowWidth);

    QGridLayout* m_grid;
    QWidget* m_titleBlock;
    QWidget* m_actions = nullptr;
};

}  // namespace zelmo
