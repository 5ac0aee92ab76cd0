/*
 * Builds a fixed page that names the missing settings and offers a build command to copy. The
 * constructor does all the work: it fills a card from top to bottom, centres it in a page and puts
 * that page in a scroll area, so a small window scrolls. The config is read only there and not
 * kept; afterwards the copy button is the one part with behaviour of its own.
 */
#include "main/setup_required_app.h"

#include "core/theme/app_theme.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"
#include "main/app_config.h"
#include "main/headset_badge.h"
#include "main/light_theme.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace zelmo {
namespace {

QIcon copyIcon(const QColor& color) {
    // With a pixel ratio of 2, the 40 by 40 pixels make a drawing area of 20 by 20 units. The
    // coordinates below are in those units, and the button's icon size of 20 matches them.
    QPixmap pixmap(40, 40);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6));
    painter.drawRoundedRect(QRectF(7, 3, 9.5, 11.5), 2, 2);
    // The front sheet is filled to hide the back sheet's outline where the two overlap, from x 7
    // to 13 and y 6.5 to 14.5. Without the brush both outlines would show there.
    painter.setBrush(ThemeColors::of(ColorRole::OnColor));
    painter.drawRoundedRect(QRectF(3.5, 6.5, 9.5, 11.5), 2, 2);
    return QIcon(pixmap);
}

// The label has no parent yet; the layout it is added to gives it one. Without a role it keeps its
// default style.
QLabel* textLabel(const QString& text, std::optional<StyleRole> role = std::nullopt) {
    auto* label = new PlainLabel(text);
    label->setWordWrap(true);
    if (role) {
        StyleRoles::apply(label, *role);
    }
    return label;
}

}  // namespace

QString SetupRequiredApp::buildCommand() {
    // The two literals join into one line, and the space ending the first keeps the two -D options
    // apart.
    return QStringLiteral(
        "cmake -S . -B build -G Ninja -DZELMO_SUPABASE_URL=https://YOUR-PROJECT.supabase.co "
        "-DZELMO_SUPABASE_KEY=YOUR-PUBLISHABLE-KEY && scripts/run");
}

SetupRequiredApp::SetupRequiredApp(const AppConfig& config, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromLatin1(kTitle));
    const AppTheme theme = AppTheme::light();

    // This and the widgets below are made without a parent. The layouts and the scroll area take
    // them into this widget's tree, which deletes them with the window.
    auto* card = new QFrame;
    StyleRoles::apply(card, StyleRole::Card);
    card->setMaximumWidth(620);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(14);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new HeadsetBadge);
    auto* product = new PlainLabel(QStringLiteral("Zelmo Call Center"));
    product->setFont(Typography::headline());
    header->addWidget(product, 1);
    column->addLayout(header);
    column->addSpacing(6);

    column->addWidget(textLabel(QStringLiteral("Supabase credentials are missing"), StyleRole::Title));
    auto* missing = textLabel(QStringLiteral("Not set: ") + config.missingConfigMessage(), StyleRole::Error);
    missing->setObjectName(QStringLiteral("missingSettings"));
    missing->setFont(Typography::strong());
    column->addWidget(missing);
    column->addWidget(textLabel(QStringLiteral(
        "This build reads its backend settings when it is compiled, so the project URL and the publishable "
        "key arrive as CMake cache settings rather than from a file or the environment. Put your Supabase "
        "project's URL and publishable key into the command below, run it from the repository folder, and the "
        "application starts with them.")));

    auto* commandBox = new QFrame;
    // A QLabel is a QFrame too, so this rule also reaches the command label inside the box. The
    // label's own style sheet below takes the background and border off again; without it a second
    // frame would surround the text.
    commandBox->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 6px; }")
                                  .arg(theme.colors().background.name(), theme.colors().line.name()));
    auto* commandRow = new QHBoxLayout(commandBox);
    commandRow->setContentsMargins(14, 10, 6, 10);
    auto* command = new PlainLabel(buildCommand());
    command->setObjectName(QStringLiteral("buildCommand"));
    command->setWordWrap(true);
    command->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    command->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    command->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    commandRow->addWidget(command, 1);
    m_copyButton = new QToolButton;
    m_copyButton->setToolTip(QStringLiteral("Copy"));
    m_copyButton->setIcon(copyIcon(theme.colors().text));
    m_copyButton->setIconSize(QSize(20, 20));
    m_copyButton->setStyleSheet(QStringLiteral("border: none;"));
    commandRow->addWidget(m_copyButton, 0, Qt::AlignTop);
    // Copies from buildCommand() rather than from the label, so a selection or a wrapped line
    // can't affect the result.
    connect(m_copyButton, &QToolButton::clicked, this, [] { QGuiApplication::clipboard()->setText(buildCommand()); });
    column->addWidget(commandBox);

    column->addWidget(textLabel(QStringLiteral("No Telnyx key is needed here: the client never holds one. Set "
                                               "TELNYX_API_KEY and TELNYX_PUBLIC_KEY as Supabase secrets instead."),
                                StyleRole::Muted));

    auto* page = new QWidget;
    auto* centring = new QVBoxLayout(page);
    centring->setContentsMargins(24, 32, 24, 32);
    // Side stretches rather than an alignment, so the wrapped texts get their height for the
    // card's real width.
    auto* row = new QHBoxLayout;
    // The card takes nearly all the width until its maximum of 620, and the sides share the rest.
    // In a page 1280 wide, the margins leave 1232, so each side gets (1232 - 620) / 2 = 306.
    row->addStretch(1);
    row->addWidget(card, 100);
    row->addStretch(1);
    // Spare height is split one to two, which sets the card above the middle: of 300 spare, 100 go
    // above and 200 below.
    centring->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(2);

    auto* scroll = new QScrollArea;
    // Lets the page grow to the viewport; at its own size the stretches would have no spare room
    // to centre the card in.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(scroll);

    useLightTheme(*this);
}

}  // namespace zelmo
