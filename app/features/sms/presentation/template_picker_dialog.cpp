#include "features/sms/presentation/template_picker_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/typography.h"

#include <QCoroSignal>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The body on two lines at most, cut with an ellipsis.
QString twoLines(const QString& body, const QFontMetrics& metrics, int width) {
    const QString flat = QString(body).replace(u'\n', u' ');
    return metrics.elidedText(flat, Qt::ElideRight, width * 2 - metrics.averageCharWidth() * 4);
}

}  // namespace

TemplatePickerDialog::TemplatePickerDialog(std::vector<SmsTemplate> templates, QWidget* parent)
    : QDialog(parent), m_templates(std::move(templates)) {
    setWindowTitle(QStringLiteral("Insert a template"));
    setModal(true);
    setMinimumWidth(380);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 18, 0, 12);
    column->setSpacing(6);
    auto* heading = new PlainLabel(QStringLiteral("Insert a template"));
    heading->setFont(Typography::title());
    heading->setContentsMargins(24, 0, 24, 4);
    column->addWidget(heading);

    auto* options = new QWidget;
    auto* list = new QVBoxLayout(options);
    list->setContentsMargins(8, 0, 8, 0);
    list->setSpacing(0);
    constexpr int kTextWidth = 340;
    for (int n = 0; n < int(m_templates.size()); ++n) {
        auto* option = new QPushButton;
        option->setFlat(true);
        option->setCursor(Qt::PointingHandCursor);
        option->setObjectName(QStringLiteral("templateOption"));
        option->setStyleSheet(
            QStringLiteral("QPushButton#templateOption { text-align: left; border: none; padding: 8px 16px; }"
                           "QPushButton#templateOption:hover { background: rgba(15,108,189,0.08); }"));
        auto* text = new QVBoxLayout(option);
        text->setContentsMargins(16, 8, 16, 8);
        text->setSpacing(2);
        auto* name = new PlainLabel(m_templates[size_t(n)].name);
        name->setFont(Typography::strong());
        auto* body = new PlainLabel;
        body->setFont(Typography::body());
        body->setWordWrap(true);
        body->setFixedWidth(kTextWidth);
        body->setText(twoLines(m_templates[size_t(n)].body, QFontMetrics(body->font()), kTextWidth));
        Typography::setMuted(body);
        for (QLabel* label : {static_cast<QLabel*>(name), static_cast<QLabel*>(body)}) {
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            text->addWidget(label);
        }
        option->setMinimumHeight(text->sizeHint().height());
        connect(option, &QPushButton::clicked, this, [this, n] { choose(n); });
        list->addWidget(option);
    }
    auto* scroll = new QuietScrollArea(options, Qt::Vertical);
    scroll->setMaximumHeight(420);
    column->addWidget(scroll);
}

void TemplatePickerDialog::choose(int index) {
    m_chosen = index;
    accept();
}

QCoro::Task<std::optional<SmsTemplate>> TemplatePickerDialog::pick(QWidget* parent,
                                                                   std::vector<SmsTemplate> templates) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<TemplatePickerDialog> dialog = new TemplatePickerDialog(std::move(templates), parent);
    dialog->open();
    auto finishing = deletedAfter(dialog, qCoro(dialog.data(), &QDialog::finished));
    const int result = co_await std::move(finishing);
    std::optional<SmsTemplate> chosen;
    if (dialog && result == QDialog::Accepted && dialog->m_chosen) {
        chosen = dialog->m_templates.at(size_t(*dialog->m_chosen));
    }
    co_return chosen;
}

}  // namespace zelmo
