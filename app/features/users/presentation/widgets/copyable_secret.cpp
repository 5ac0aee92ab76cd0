/*
 * Builds a framed row with a secret and a copy button; the label holds the text that both the
 * button and text() read.
 */
#include "features/users/presentation/widgets/copyable_secret.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QToolButton>

namespace zelmo {

CopyableSecret::CopyableSecret(const QString& secret, QWidget* parent)
    : QFrame(parent), m_text(new PlainLabel(secret)), m_copy(new QToolButton) {
    setObjectName(QStringLiteral("copyableSecret"));
    // The selector names the object because QLabel is a QFrame too, and a plain QFrame rule would
    // draw a second box around the text.
    setStyleSheet(QStringLiteral("QFrame#copyableSecret { background: palette(alternate-base); border: 1px solid palette(mid);"
                                 " border-radius: 8px; }"));
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSize(14);
    m_text->setFont(mono);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_copy->setIcon(MaterialIcons::icon(u"content_copy", AppColors::muted()));
    m_copy->setToolTip(QStringLiteral("Copy"));
    m_copy->setAutoRaise(true);
    m_copy->setCursor(Qt::PointingHandCursor);
    // Copies the whole text, whatever part is selected.
    connect(m_copy, &QToolButton::clicked, this, [this] { QApplication::clipboard()->setText(m_text->text()); });
    // Adding the label and button to this layout makes the frame their parent, so it deletes them.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 6, 8);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_copy);
}

QString CopyableSecret::text() const {
    return m_text->text();
}

}  // namespace zelmo
