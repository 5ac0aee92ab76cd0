#pragma once

#include <QDialog>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmo {

// The frame of the account dialogs: a title, an explanation, the fields, an error line in red and a
// row of actions at the bottom right, on the theme's surface colour.
class FormDialog : public QDialog {
    Q_OBJECT
public:
    FormDialog(const QString& title, int width, QWidget* parent = nullptr);

    QString title() const;
    // The red line below the fields, or none.
    std::optional<QString> error() const;

protected:
    void setTitle(const QString& title);
    void setMessage(const QString& message);
    void setError(const std::optional<QString>& error);
    void addField(QWidget* field, Qt::Alignment alignment = {});
    // Fits the height to what is shown now, after fields or messages appeared or went.
    void fitHeight();
    // An outlined button for a secondary action, added to the action row.
    QPushButton* addSecondaryAction(const QString& label);
    // Adds the main action last, at the right.
    void addPrimaryAction(QPushButton* button);

private:
    QLabel* m_title;
    QLabel* m_message;
    QVBoxLayout* m_fields;
    QLabel* m_error;
    QHBoxLayout* m_actions;
};

}  // namespace zelmo
