/*
 * Lays out a heading, a body for the fields and a button row, and runs the save as a coroutine.
 * save() validates, marks the form busy, awaits the submit function, then either accepts the
 * dialog or shows the failure and stays open. The busy state lives in the saving button;
 * isSaving() reads it to block a second save and to hold back reject(). The full-screen form swaps
 * the heading and buttons for a top bar wired to the same two actions.
 */
#include "shared/widgets/form_scaffold_dialog.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kBarIcon = 20;

QToolButton* barButton(const QIcon& icon, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(icon);
    button->setIconSize(QSize(kBarIcon, kBarIcon));
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

// The members are initialised in the order the class declares them: m_buttons must come before the
// two buttons that take it as their parent.
FormScaffoldDialog::FormScaffoldDialog(const QString& title, const QString& saveLabel, QWidget* parent, Clock* clock)
    : QDialog(parent),
      m_body(new QVBoxLayout),
      m_heading(new ElidedLabel(title, 1, this)),
      m_buttons(new QWidget(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), m_buttons)),
      m_save(new BusyButton(saveLabel, palette().color(QPalette::HighlightedText), m_buttons, clock)),
      m_clock(clock) {
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    // One line however long the title (it may carry a name): cut with its whole text in the tool tip.
    m_heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_heading->setFont(Typography::title());
    column->addWidget(m_heading);
    m_body->setSpacing(12);
    column->addLayout(m_body);
    column->addSpacing(4);

    StyleRoles::apply(m_cancel, StyleRole::Outlined);
    // Otherwise Cancel would become the default button while focused, and Enter would discard the
    // form.
    m_cancel->setAutoDefault(false);
    m_save->setDefault(true);
    auto* buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addWidget(m_buttons);
    // This works only while the button row is the column's last item, the one place FitToWindow
    // looks for the mark.
    FitToWindow::keepBelowContent(m_buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

void FormScaffoldDialog::addField(TextField* field) {
    m_body->addWidget(field);
    // The check keeps the bare pointer, so the field must live as long as the form can be saved.
    m_checks.append([field] { return field->validate(); });
}

void FormScaffoldDialog::addCheck(std::function<bool()> check) { m_checks.append(std::move(check)); }

// Call before the dialog is shown: once FitToWindow has fitted it, layout() is the outer frame,
// which does not hold the heading.
void FormScaffoldDialog::addHeadingBadge(QWidget* badge) {
    auto* column = static_cast<QVBoxLayout*>(layout());
    const int at = column->indexOf(m_heading);
    auto* heading = new QWidget(this);
    auto* row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    // The wrapper takes the heading's place first; adding the heading to the row then moves it out
    // of the column.
    column->insertWidget(at, heading);
    row->addWidget(m_heading);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addStretch(1);
    // Hidden with the title in the phone form, whose top bar shows the title alone.
    m_heading = heading;
}

bool FormScaffoldDialog::validate() {
    // Every check runs, so that every failing field shows its message at once.
    bool valid = true;
    for (const auto& check : std::as_const(m_checks)) {
        // check() stands left of the && because the other order would skip the remaining checks
        // after the first failure.
        valid = check() && valid;
    }
    return valid;
}

void FormScaffoldDialog::useFullScreen(QWidget* window) {
    // m_bar doubles as the mark of the full-screen form, so a second call changes nothing.
    if (m_bar) {
        return;
    }
    // This flag also makes FitToWindow drop its margin, so the dialog can cover the window to its
    // edges.
    setWindowFlag(Qt::FramelessWindowHint);
    if (window) {
        setGeometry(QRect(window->mapToGlobal(QPoint(0, 0)), window->size()));
    }
    // Lifts the constructor's 420 minimum, which would be wider than a phone-width window.
    setMinimumWidth(0);
    m_heading->hide();
    m_buttons->hide();
    auto* column = static_cast<QVBoxLayout*>(layout());
    column->setContentsMargins(16, 0, 16, 16);

    const QColor ink = palette().color(QPalette::WindowText);
    m_bar = new QWidget(this);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 8, 0, 8);
    bar->setSpacing(8);
    m_closeIcon = barButton(MaterialIcons::icon(u"close", ink), QStringLiteral("Cancel"), m_bar);
    m_saveIcon = barButton(MaterialIcons::icon(u"check", palette().color(QPalette::Highlight)),
                           QStringLiteral("Save"), m_bar);
    m_saveSpinner = new Spinner(kBarIcon, palette().color(QPalette::Highlight), m_bar, m_clock);
    m_saveSpinner->hide();
    auto* title = new ElidedLabel(windowTitle(), 1, m_bar);
    title->setFont(Typography::title());
    bar->addWidget(m_closeIcon);
    bar->addWidget(title, 1);
    bar->addWidget(m_saveSpinner);
    bar->addWidget(m_saveIcon);
    column->insertWidget(0, m_bar);
    connect(m_closeIcon, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_saveIcon, &QToolButton::clicked, this, [this] { save(); });
}

bool FormScaffoldDialog::isSaving() const { return m_save->isBusy(); }

void FormScaffoldDialog::setSaving(bool saving) {
    m_save->setBusy(saving);
    m_cancel->setEnabled(!saving);
    // The bar's buttons and spinner exist only after useFullScreen().
    if (m_bar) {
        m_closeIcon->setEnabled(!saving);
        m_saveIcon->setEnabled(!saving);
        m_saveIcon->setVisible(!saving);
        m_saveSpinner->setVisible(saving);
    }
}

// Cancel, the bar's close button and Escape all end up here, so this one test covers them.
void FormScaffoldDialog::reject() {
    // A save under way finishes first; its result decides how the dialog closes.
    if (!isSaving()) {
        QDialog::reject();
    }
}

QCoro::Task<> FormScaffoldDialog::save() {
    // The busy test comes first, so a second click during a save neither validates nor submits
    // again.
    if (isSaving() || !validate()) {
        co_return;
    }
    setSaving(true);
    std::exception_ptr failure;
    try {
        // Without a submit function, a form that passes its checks is simply accepted.
        if (m_submit) {
            co_await whileAlive(this, m_submit());
        }
    } catch (const OwnerGone&) {
        // Passed straight on, so that the code below, which uses this dialog, is not reached.
        throw;
    } catch (...) {
        // Kept until after the handler, so the form leaves its busy state in one place for success
        // and failure alike.
        failure = std::current_exception();
    }
    setSaving(false);
    if (failure) {
        AppToast::error(this, failure);
        co_return;
    }
    // Reached only without a failure, after the busy state has ended; this is what makes ask()
    // return true.
    accept();
}

QCoro::Task<bool> FormScaffoldDialog::ask() {
    // open() returns at once without blocking; the coroutine then waits for the dialog to end.
    open();
    const int result = co_await whileAlive(this, dialogEnd(this));
    co_return result == QDialog::Accepted;
}

}  // namespace zelmo
