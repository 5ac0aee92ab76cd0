#pragma once

#include "shared/widgets/tinted_box.h"

#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace zelmo {

// The booking form's paste panel: a block of text in the house format goes into the box, "Fill the
// form" hands it to the form, and the result of the last fill shows beside the button, with the lines
// that could not be placed in a note below. The title row opens and closes the panel.
class BookingFormPasteBox : public TintedBox {
    Q_OBJECT
public:
    // The example block shown in the empty box.
    static const QString kExample;

    explicit BookingFormPasteBox(QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return m_editor; }
    QPushButton* fillButton() const { return m_fill; }
    QToolButton* titleButton() const { return m_title; }
    QToolButton* arrowButton() const { return m_arrow; }
    bool isOpen() const;
    void setOpen(bool open);

    // The message of the last fill and the lines it left unplaced (none: no note).
    void showFill(const QString& message, const QStringList& unplaced);
    QString message() const;
    // The note naming the unplaced lines, while there is one.
    QWidget* unplacedNote() const { return m_note; }

signals:
    void fillRequested(const QString& text);

protected:
    // The title's and the arrow's icons are drawn in the theme's text colour, so a theme change redraws them.
    void changeEvent(QEvent* event) override;

private:
    void paintIcons();

    QToolButton* m_title;
    QToolButton* m_arrow;
    QWidget* m_body;
    QPlainTextEdit* m_editor;
    QPushButton* m_fill;
    QLabel* m_message;
    QWidget* m_note = nullptr;
};

}  // namespace zelmo
