/*
 * Lays out the upload page as one centred column of badge, heading, explanation and button, and
 * reports a click on the button as chooseRequested without opening a file itself.
 */
#include "features/leads/presentation/lead_import_upload_step.h"

#include "features/leads/presentation/lead_import_badge.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

LeadImportUploadStep::LeadImportUploadStep(QWidget* parent)
    : QWidget(parent), m_choose(new QPushButton(QStringLiteral("Choose file"), this)) {
    auto* column = new QVBoxLayout(this);
    // The wide side margins keep the wrapped text in a narrow block in the middle of the page.
    column->setContentsMargins(150, 24, 150, 24);
    column->setSpacing(12);
    // This stretch and the equal one after the button share the spare height, which keeps the
    // content vertically centred.
    column->addStretch(1);
    column->addWidget(new LeadImportBadge(MaterialIcons::icon(u"cloud_upload", AppColors::brand()), AppColors::brand(), this), 0,
                      Qt::AlignHCenter);
    column->addSpacing(4);

    auto* heading = new PlainLabel(QStringLiteral("Upload the lead list"), this);
    heading->setFont(Typography::title());
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);

    auto* text = new PlainLabel(QStringLiteral("Accepts .xlsx and .csv with any column layout. Phone is the only required "
                                               "column -- it is what the lead is matched to a contact on. Every unmapped "
                                               "column is kept alongside the lead."),
                                this);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter);
    Typography::setMuted(text);
    column->addWidget(text);
    column->addSpacing(8);

    m_choose->setMinimumWidth(160);
    // The alignment keeps the button at its own width; without it the layout would stretch it
    // across the column.
    column->addWidget(m_choose, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // One signal is joined straight to the other, so choosing the file is left to whoever listens.
    connect(m_choose, &QPushButton::clicked, this, &LeadImportUploadStep::chooseRequested);
}

}  // namespace zelmo
