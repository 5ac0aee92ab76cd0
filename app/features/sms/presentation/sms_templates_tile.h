#pragma once

#include "features/sms/domain/sms_template.h"

#include <QWidget>

class QToolButton;

namespace zelmo {

class ElidedLabel;
class PlainLabel;

// One template of the templates page: its name with its type, its booking category, an "Inactive"
// pill and a warning when promotional text lacks opt-out words; the body on two lines; its length
// and segments; and the edit and delete buttons. A click on the row edits. Presses are reported,
// not carried out here.
class SmsTemplatesTile : public QWidget {
    Q_OBJECT
public:

    explicit SmsTemplatesTile(const SmsTemplate& smsTemplate, QWidget* parent = nullptr);

    const SmsTemplate& smsTemplate() const { return m_template; }
    ElidedLabel* nameLabel() const { return m_name; }
    PlainLabel* counterLabel() const { return m_counter; }
    // The marks that are there only sometimes; none when absent.
    QWidget* categoryPill() const { return m_categoryPill; }
    QWidget* inactivePill() const { return m_inactive; }
    QWidget* optOutWarning() const { return m_warning; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }

signals:
    void editRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SmsTemplate m_template;
    ElidedLabel* m_name;
    PlainLabel* m_counter;
    QWidget* m_categoryPill = nullptr;
    QWidget* m_inactive = nullptr;
    QWidget* m_warning = nullptr;
    QToolButton* m_edit;
    QToolButton* m_delete;
};

}  // namespace zelmo
