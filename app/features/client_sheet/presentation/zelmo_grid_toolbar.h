#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace zelmo {

class ElidedLabel;

// The bar above the sheet: the day's title, then while rows are ticked their number, the row colour
// menu, the delete button (only for those who may delete) and "Clear"; always "Spacer" and "Add row".
// It reports presses; the grid acts on them.
class ZelmoGridToolbar : public QWidget {
    Q_OBJECT
public:
    explicit ZelmoGridToolbar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void showSelection(int count, bool canDelete);

    QString title() const;
    QLabel* count() const { return m_count; }
    QToolButton* colorButton() const { return m_color; }
    QToolButton* deleteButton() const { return m_delete; }
    QPushButton* clearButton() const { return m_clear; }
    QPushButton* spacerButton() const { return m_spacer; }
    QPushButton* addRowButton() const { return m_addRow; }

signals:
    void colorChosen(const QString& key);
    void deleteClicked();
    void clearClicked();
    void addRowClicked(bool isSpacer);

private:
    ElidedLabel* m_title;
    QLabel* m_count;
    QToolButton* m_color;
    QToolButton* m_delete;
    QPushButton* m_clear;
    QPushButton* m_spacer;
    QPushButton* m_addRow;
};

}  // namespace zelmo
