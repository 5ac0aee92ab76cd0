/*
 * Draws the attachment box of one template and runs the uploads and removals started from it. The
 * rows are built from m_template, which changes only through setTemplate, so neither job edits the
 * list itself: a stored or removed file shows once the owner hands in the template as read again.
 * m_uploading guards the upload and drives the add button and the spinner. Both coroutines turn a
 * failure into a toast and stop without touching the panel when it is gone.
 */
#include "features/email/presentation/email_attachments_panel.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/email/application/email_attachment_add.h"
#include "features/email/application/email_attachment_remove.h"
#include "features/email/presentation/attachment_file.h"
#include "shared/providers/file_picker_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include "state/provider_container.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kSpinner = 16;

// The caller creates the button and connects it; adding it to the line makes this row its parent.
// The row itself is returned without a parent, for the caller's layout to adopt.
QWidget* attachmentRow(const EmailAttachment& attachment, QToolButton* remove) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("attachmentRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    line->addWidget(new IconView(MaterialIcons::icon(u"insert_drive_file"), AppColors::muted(), 18), 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(0);
    text->addWidget(new ElidedLabel(attachment.fileName));
    // Without a size the name stands alone, rather than above an empty line.
    if (const QString size = attachment.sizeLabel(); !size.isEmpty()) {
        auto* sizeLabel = new PlainLabel(size);
        sizeLabel->setFont(Typography::caption());
        Typography::setMuted(sizeLabel);
        text->addWidget(sizeLabel);
    }
    line->addLayout(text, 1);
    remove->setIcon(MaterialIcons::icon(u"close", AppColors::muted()));
    remove->setIconSize(QSize(16, 16));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("Remove"));
    remove->setAccessibleName(QStringLiteral("Remove ") + attachment.fileName);
    line->addWidget(remove, 0, Qt::AlignVCenter);
    return row;
}

}  // namespace

// m_rows is a fixed place in the column whose content showRows swaps. The closing
// setUploading(false) brings the add button in line with whether a template exists.
EmailAttachmentsPanel::EmailAttachmentsPanel(state::ProviderContainer& container,
                                             std::optional<EmailTemplate> emailTemplate, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_template(std::move(emailTemplate)),
      m_add(new QPushButton(MaterialIcons::icon(u"attach_file", AppColors::brand()), QStringLiteral("Add file"))),
      m_spinner(new Spinner(kSpinner, AppColors::brand(), nullptr, container.read(uiClockProvider))),
      m_rows(new QWidget) {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("attachmentsBox"));
    // The style is bound to the object name because labels are QFrames too; a plain QFrame rule
    // would draw a border around each of them.
    frame->setStyleSheet(QStringLiteral("QFrame#attachmentsBox { border: 1px solid %1; border-radius: 8px; }")
                             .arg(palette().color(QPalette::Mid).name()));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(14, 10, 10, 12);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    auto* caption = new PlainLabel(QStringLiteral("ATTACHMENTS"));
    caption->setFont(Typography::overline());
    Typography::setMuted(caption);
    head->addWidget(caption, 1);
    m_spinner->hide();
    head->addWidget(m_spinner);
    m_add->setFlat(true);
    // The returned task is dropped: a QCoro task starts at once and runs on without being held.
    connect(m_add, &QPushButton::clicked, this, [this] { _upload(); });
    head->addWidget(m_add);
    column->addLayout(head);

    WidgetSlot::layoutOf(m_rows);
    column->addWidget(m_rows);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    showRows();
    setUploading(false);
}

// Passing m_uploading back in keeps the upload state but works out the button again for the new
// template. After a first save it becomes enabled, unless a file is still going up.
void EmailAttachmentsPanel::setTemplate(std::optional<EmailTemplate> emailTemplate) {
    m_template = std::move(emailTemplate);
    showRows();
    setUploading(m_uploading);
}

void EmailAttachmentsPanel::setUploading(bool uploading) {
    m_uploading = uploading;
    m_add->setEnabled(m_template.has_value() && !uploading);
    m_spinner->setVisible(uploading);
}

// Builds the whole list anew: a note without a template, another note for a template with no
// files, otherwise one row for each file.
void EmailAttachmentsPanel::showRows() {
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const auto note = [column](const QString& text) {
        auto* label = new PlainLabel(text);
        label->setWordWrap(true);
        Typography::setMuted(label);
        column->addWidget(label);
    };
    if (!m_template) {
        note(QStringLiteral("Save the template once before adding attachments."));
    } else if (m_template->attachments.empty()) {
        note(QStringLiteral("Every email for this category sends with no files."));
    } else {
        for (const EmailAttachment& attachment : m_template->attachments) {
            auto* remove = new QToolButton;
            // The attachment is captured by value, since the loop's reference points into
            // m_template, which setTemplate replaces.
            connect(remove, &QToolButton::clicked, this, [this, attachment] { _remove(attachment); });
            column->addWidget(attachmentRow(attachment, remove));
        }
    }
    // The slot is told which rows to take out, so m_shownRows has to move on to the new ones
    // before the next call.
    WidgetSlot::replace(m_rows, m_shownRows, rows);
    m_shownRows = rows;
}

QCoro::Task<> EmailAttachmentsPanel::_upload() {
    // The button is disabled in both cases, but this method is public and can be started without
    // it.
    if (!m_template || m_uploading) {
        co_return;
    }
    const std::optional<QString> path =
        m_container.read(filePickerProvider)->pickFile(QStringLiteral("Attach a file"), {});
    if (!path) {
        co_return;
    }
    // The file is read before the upload state is set, so a refused or unreadable file ends here
    // with a toast and no state to reset.
    AttachmentFile file;
    try {
        file = AttachmentFile::read(*path);
    } catch (const AppFailure& failure) {
        AppToast::error(this, failure);
        co_return;
    }
    const QString name = file.name;
    setUploading(true);
    // The exception is kept rather than handled in the catch block, so that success and failure
    // both run on to setUploading(false) at the end.
    std::exception_ptr failure;
    try {
        const auto job = startSessionJob<EmailAttachmentAdd>(m_container, ActionReporter(this), m_template->id, file.name,
                                                             std::move(file.bytes));
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // The panel no longer exists, so the code below, which uses its members, must not run.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppToast::error(this, failure);
    } else {
        AppToast::success(this, name + QStringLiteral(" attached."));
    }
    setUploading(false);
}

// Follows the pattern of _upload, but only a failure raises a toast here. The row stays until
// setTemplate brings a template without this attachment.
QCoro::Task<> EmailAttachmentsPanel::_remove(EmailAttachment attachment) {
    std::exception_ptr failure;
    try {
        const auto job = startSessionJob<EmailAttachmentRemove>(m_container, ActionReporter(this), std::move(attachment));
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppToast::error(this, failure);
    }
}

}  // namespace zelmo
