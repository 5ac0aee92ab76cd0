#pragma once

#include "features/booking/domain/booking_category.h"
#include "features/email/domain/email_template.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace zelmo {

// One category in the template page's list: its colour, its name and the state of its template
// (with the number of files it carries). Pressing it selects the category.
class EmailCategoryTile : public QWidget {
    Q_OBJECT
public:
    // How far a category's confirmation e-mail is.
    enum class TemplateState { none, incomplete, ready, inactive };

    EmailCategoryTile(const BookingCategory& category, const std::optional<EmailTemplate>& emailTemplate,
                      bool selected, QWidget* parent = nullptr);

    static TemplateState stateOf(const std::optional<EmailTemplate>& emailTemplate);

    const QString& categoryId() const { return m_categoryId; }
    // The state line as shown ("Ready", "No template", ...).
    QString shownState() const { return m_stateText; }

signals:
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static QString stateText(TemplateState state);
    static QColor stateColor(TemplateState state);

    QString m_categoryId;
    QString m_stateText;
    bool m_selected;
};

}  // namespace zelmo
