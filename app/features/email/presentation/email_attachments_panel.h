#pragma once

#include "features/email/domain/email_template.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;
class QVBoxLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class Spinner;

// The files a category's confirmation e-mail carries: "Add file" picks one and stores it, each row's
// close button removes it. Files need a saved template to belong to.
class EmailAttachmentsPanel : public QWidget {
    Q_OBJECT
public:
    EmailAttachmentsPanel(state::ProviderContainer& container, std::optional<EmailTemplate> emailTemplate,
                          QWidget* parent = nullptr);

    // The template as read again; the upload state stays.
    void setTemplate(std::optional<EmailTemplate> emailTemplate);

    QPushButton* addButton() const { return m_add; }
    bool isUploading() const { return m_uploading; }

    QCoro::Task<> _upload();
    QCoro::Task<> _remove(EmailAttachment attachment);

private:
    void showRows();
    void setUploading(bool uploading);

    state::ProviderContainer& m_container;
    std::optional<EmailTemplate> m_template;
    bool m_uploading = false;
    QPushButton* m_add;
    Spinner* m_spinner;
    QWidget* m_rows;
    QWidget* m_shownRows = nullptr;
};

}  // namespace zelmo
