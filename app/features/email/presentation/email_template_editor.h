#pragma once

#include "features/email/domain/email_template.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QBoxLayout;
class QPlainTextEdit;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppSwitch;
class BusyButton;
class EmailAttachmentsPanel;
class EmailPreviewPane;
class TextField;

// The confirmation e-mail of one category: subject, cc, bcc, HTML body with merge fields, the active
// switch and the files, beside a preview filled with sample values. One editor serves one category;
// another category gets a fresh editor, so unsaved text never carries over.
class EmailTemplateEditor : public QWidget {
    Q_OBJECT
public:
    EmailTemplateEditor(state::ProviderContainer& container, QString categoryId, QString categoryName,
                        std::optional<EmailTemplate> emailTemplate, QWidget* parent = nullptr);

    // The category's template as read again (after a save, an upload or a removal); the fields keep
    // what was typed.
    void setTemplate(std::optional<EmailTemplate> emailTemplate);

    const QString& categoryId() const { return m_categoryId; }
    bool isDirty() const { return m_dirty; }
    bool isSaving() const { return m_saving; }

    TextField* subjectField() const { return m_subject; }
    TextField* ccField() const { return m_cc; }
    TextField* bccField() const { return m_bcc; }
    QPlainTextEdit* bodyField() const { return m_body; }
    AppSwitch* activeSwitch() const { return m_active; }
    BusyButton* saveButton() const { return m_save; }
    EmailPreviewPane* preview() const { return m_preview; }
    EmailAttachmentsPanel* attachments() const { return m_attachments; }
    // The unknown-placeholder warning, or nothing while every placeholder is known.
    QString warningText() const;

    // The addresses of a cc or bcc text: split at commas and semicolons, trimmed, empty pieces
    // dropped, in order. Not checked as addresses here.
    static QStringList _split(const QString& text);

    QCoro::Task<> _save();
    // Puts `text` in place of the body's selection (at its end when no cursor was ever placed there),
    // leaves the cursor after it and gives the body the focus.
    void _insertIntoBody(const QString& text);

private:
    QWidget* _insertChoices();
    void _markDirty();
    void setSaving(bool saving);
    void followTexts();
    void applyWidth(int windowWidth);

    state::ProviderContainer& m_container;
    QString m_categoryId;
    QString m_categoryName;
    TextField* m_subject;
    TextField* m_cc;
    TextField* m_bcc;
    QPlainTextEdit* m_body;
    AppSwitch* m_active;
    BusyButton* m_save;
    EmailPreviewPane* m_preview;
    EmailAttachmentsPanel* m_attachments;
    QWidget* m_warningSlot;
    QWidget* m_warning = nullptr;
    QBoxLayout* m_split = nullptr;
    bool m_dirty = false;
    bool m_saving = false;
    bool m_bodyCursorPlaced = false;
};

}  // namespace zelmo
