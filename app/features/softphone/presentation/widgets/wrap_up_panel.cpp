/*
 * Lays out the panel shown after a call: a title line, a talk-time line and one or two buttons
 * that run the caller's callbacks. Everything depends on whether the call connected and, if not,
 * on whether its end reason takes an outcome. The texts are fixed at construction, and neither the
 * call nor the clock is kept.
 */
#include "features/softphone/presentation/widgets/wrap_up_panel.h"

#include "base/clock.h"
#include "core/theme/style_role.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo::detail {

WrapUpPanel::WrapUpPanel(const ActiveCall& call, const Clock& clock, std::function<void()> onAddDisposition,
                         std::function<void()> onSkip, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("wrapUpPanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(6);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new IconView(MaterialIcons::icon(u"call_end"), AppColors::muted(), 18, this));
    // A call that never connected says why, not "00:00" of talk.
    const std::optional<CallEndReason>& notConnected = call.notConnected();
    const QString heading = notConnected ? CallEndReasons::label(*notConnected) : QStringLiteral("Call ended");
    auto* ended = new ElidedLabel(heading + QStringLiteral(" -- ") + call.displayName(), 1, this);
    ended->setObjectName(QStringLiteral("wrapUpTitle"));
    ended->setFont(Typography::strong());
    // The stretch gives the title the width left beside the icon; a longer text is elided.
    title->addWidget(ended, 1);
    column->addLayout(title);

    // The clock is read just once, so the shown duration does not go on counting while the panel
    // is open.
    auto* talkTime = new PlainLabel(notConnected ? QStringLiteral("The call did not connect")
                                                 : QStringLiteral("Talk time ") + Fmt::callDuration(call.talkTime(clock)),
                                    this);
    talkTime->setObjectName(QStringLiteral("talkTime"));
    Typography::setMuted(talkTime);
    column->addWidget(talkTime);
    column->addSpacing(6);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    // A connected call can always be given a disposition; one that did not connect gets the button
    // only when takesOutcome() accepts its reason.
    if (!notConnected || CallEndReasons::takesOutcome(*notConnected)) {
        auto* add = new QPushButton(QStringLiteral("Add disposition"), this);
        // The callback is called unchecked, and an empty std::function throws when called, so
        // callers must pass a real one. The same holds for onSkip.
        connect(add, &QPushButton::clicked, this, [onAddDisposition = std::move(onAddDisposition)] { onAddDisposition(); });
        buttons->addWidget(add, 1);
    }
    // This is the exact opposite of the condition above: with "Add disposition" present the button
    // reads "Skip", and alone it reads "Dismiss", since there is nothing to skip. Both run onSkip.
    auto* skip = new QPushButton(notConnected && !CallEndReasons::takesOutcome(*notConnected) ? QStringLiteral("Dismiss")
                                                                                               : QStringLiteral("Skip"),
                                 this);
    StyleRoles::apply(skip, StyleRole::Outlined);
    connect(skip, &QPushButton::clicked, this, [onSkip = std::move(onSkip)] { onSkip(); });
    buttons->addWidget(skip, 1);
    column->addLayout(buttons);
}

}  // namespace zelmo::detail
