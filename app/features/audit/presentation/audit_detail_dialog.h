#pragma once

#include "features/audit/domain/audit_entry.h"

#include <QDialog>

class QPushButton;
class QVBoxLayout;

namespace zelmo {

// One audit entry in full: who acted, from where and when, and the fields the action changed (old
// value, an arrow and the new one) or, without old values, what it recorded. Every value is plain,
// selectable text.
class AuditDetailDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;

    AuditDetailDialog(const AuditEntry& entry, QWidget* parent = nullptr);

    QPushButton* closeButton() const { return m_close; }
    // The texts shown, in order (labels and values), for reading back.
    QStringList shownTexts() const;

private:
    void addField(QVBoxLayout* column, const QString& label, const QString& value);
    QWidget* changeDetails(const AuditEntry& entry);

    QWidget* m_content;
    QPushButton* m_close;
};

}  // namespace zelmo
