/*
 * Builds the widgets that stand in for a page's content, each a parentless box holding one centred
 * child, so the caller has to put the box into a layout or delete it.
 */
#include "features/membership/presentation/widgets/body_state.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

QWidget* centred(QWidget* content) {
    // The layout makes the content a child of this box, so deleting the box deletes both.
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->addWidget(content, 0, Qt::AlignCenter);
    return box;
}

PlainLabel* wrapped(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

QWidget* BodyState::loading(Clock* clock) {
    // The null is the spinner's parent; centred() gives it one.
    return centred(new Spinner(32, AppColors::brand(), nullptr, clock));
}

QWidget* BodyState::failed(const QString& text) {
    PlainLabel* label = wrapped(text);
    Typography::setTextColor(label, AppColors::danger());
    return centred(label);
}

QWidget* BodyState::empty(const QString& text) {
    PlainLabel* label = wrapped(text);
    Typography::setMuted(label);
    return centred(label);
}

}  // namespace zelmo
