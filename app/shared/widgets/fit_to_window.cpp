#include "shared/widgets/fit_to_window.h"

#include "shared/widgets/popup_placement.h"
#include "shared/widgets/quiet_scroll_area.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

constexpr const char* kScrollsInside = "zelmoScrollsInside";
constexpr const char* kBelowContent = "zelmoBelowContent";
constexpr const char* kFittedSize = "zelmoFittedSize";
// However short the window, this much of a dialog's content shows between its scrolling edges.
constexpr int kShortestContent = 120;

// The dialog's content as it asks to be laid out; the dialog scrolls it only when it is taller than
// the room the window leaves.
class DialogContentArea final : public QuietScrollArea {
public:
    explicit DialogContentArea(QWidget* content, QWidget* parent) : QuietScrollArea(content, Qt::Vertical, parent) {}

    // The width the dialog takes: content that wraps is measured at it, not at the width it would like
    // (a wrapping label asks for a narrow one, and would ask for lines it never shows).
    void measureAt(int width) {
        if (width != m_width) {
            m_width = width;
            updateGeometry();
        }
    }

    QSize sizeHint() const override {
        QSize hint = widget()->sizeHint();
        if (widget()->hasHeightForWidth()) {
            // Without its scroll bar the content takes the area's whole width.
            hint.setHeight(widget()->heightForWidth(m_width > 0 ? m_width : hint.width()));
        }
        // The area never gives the content less than its least size, whatever it measures at.
        hint = hint.expandedTo(widget()->minimumSizeHint().expandedTo(widget()->minimumSize()));
        // Room for the scroll bar, so that showing it never cuts the content's right edge.
        return hint + QSize(verticalScrollBar()->sizeHint().width(), 0);
    }
    QSize minimumSizeHint() const override {
        const QSize content = widget()->minimumSizeHint();
        return {content.width() + verticalScrollBar()->sizeHint().width(), std::min(content.height(), kShortestContent)};
    }

private:
    int m_width = 0;
};

// The scrolling area the rule put the dialog's content in (the first item of its frame), if any.
DialogContentArea* contentAreaOf(const QDialog* dialog) {
    if (!dialog->property(kScrollsInside).toBool()) {
        return nullptr;
    }
    QLayoutItem* first = dialog->layout()->itemAt(0);
    return first ? dynamic_cast<DialogContentArea*>(first->widget()) : nullptr;
}

// Only this application's own dialogs: Qt's ready-made ones size themselves.
bool isOwnDialog(const QWidget* widget) {
    return qobject_cast<const QDialog*>(widget) && widget->isWindow() &&
           QLatin1String(widget->metaObject()->className()).startsWith(QLatin1String("zelmo::"));
}

bool isPopup(const QWidget* widget) { return widget->isWindow() && widget->windowType() == Qt::Popup; }

QRect globalRect(const QWidget* window) { return {window->mapToGlobal(QPoint(0, 0)), window->size()}; }

// A row of nothing but buttons (and the space between them): the dialog's actions.
bool isButtonRow(QLayout* row) {
    bool buttons = false;
    for (int index = 0; index < row->count(); ++index) {
        QLayoutItem* part = row->itemAt(index);
        if (part->spacerItem()) {
            continue;
        }
        if (!qobject_cast<QAbstractButton*>(part->widget())) {
            return false;
        }
        buttons = true;
    }
    return buttons;
}

// The dialog's last part, when it is its actions: a part marked to stay below the content, or a row
// of buttons, which is put into a part of its own. None otherwise.
QWidget* takeFooter(QLayout* own) {
    const int last = own->count() - 1;
    if (last < 0) {
        return nullptr;
    }
    QLayoutItem* item = own->itemAt(last);
    if (QWidget* widget = item->widget(); widget && widget->property(kBelowContent).toBool()) {
        own->removeWidget(widget);
        return widget;
    }
    QLayout* row = item->layout();
    if (!row || !isButtonRow(row)) {
        return nullptr;
    }
    own->takeAt(last);
    // A layout taken from another is still its child, and a widget takes only a layout of no one's.
    row->setParent(nullptr);
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("dialogActions"));
    // Takes the row over with its buttons.
    footer->setLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    return footer;
}

// Fits the dialog again whenever its content asks for another size (a part shown or hidden, a
// message under a field, a list that arrived), so its buttons stay in view and no blank band stays.
class ContentWatch final : public QObject {
public:
    ContentWatch(QDialog* dialog, QWidget* content) : QObject(content), m_dialog(dialog) { content->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && m_dialog && !m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_pending = false;
                    if (m_dialog) {
                        FitToWindow::refit(m_dialog);
                    }
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QDialog> m_dialog;
    bool m_pending = false;
};

void scrollInside(QDialog* dialog) {
    QLayout* own = dialog->layout();
    if (!own || dialog->property(kScrollsInside).toBool()) {
        return;
    }
    dialog->setProperty(kScrollsInside, true);
    QWidget* footer = takeFooter(own);
    const QMargins margins = own->contentsMargins();
    auto* content = new QWidget;
    // Takes the layout over with every widget in it.
    content->setLayout(own);
    auto* frame = new QVBoxLayout(dialog);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    auto* area = new DialogContentArea(content, dialog);
    frame->addWidget(area, 1);
    new ContentWatch(dialog, content);
    // Shown at once, so the dialog is measured with its content as it opens: a new child of a shown
    // dialog would only show once the event loop runs, and count for nothing until then.
    area->show();
    if (footer) {
        // The footer keeps the side and bottom margins the whole layout had.
        own->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
        auto* bar = new QVBoxLayout;
        bar->setContentsMargins(margins.left(), std::max(own->spacing(), 0), margins.right(), margins.bottom());
        bar->addWidget(footer);
        frame->addLayout(bar);
    }
    // From now on the dialog's minimum size is the frame's, not the one its own layout last gave it
    // (the whole content's, measured before the dialog had its width).
    frame->activate();
}

}  // namespace

void FitToWindow::install() {
    if (qApp && !qApp->findChild<FitToWindow*>(QString(), Qt::FindDirectChildrenOnly)) {
        qApp->installEventFilter(new FitToWindow(qApp));
    }
}

QRect FitToWindow::boundsFor(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget() ? widget->parentWidget()->window() : QApplication::activeWindow();
    if (parent == widget) {
        parent = nullptr;
    }
    QScreen* screen = parent ? parent->screen() : widget->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (!parent) {
        return available;
    }
    const QRect window = globalRect(parent);
    return available.isEmpty() ? window : window.intersected(available);
}

void FitToWindow::keepBelowContent(QWidget* footer) { footer->setProperty(kBelowContent, true); }

void FitToWindow::fitDialog(QDialog* dialog) {
    scrollInside(dialog);
    // A form that covers the whole window on a phone-width window keeps no margin.
    const int margin = dialog->windowFlags().testFlag(Qt::FramelessWindowHint) ? 0 : kMargin;
    const QRect bounds = boundsFor(dialog).adjusted(margin, margin, -margin, -margin);
    if (bounds.isEmpty()) {
        return;
    }
    dialog->setMinimumSize(dialog->minimumSize().boundedTo(bounds.size()));
    dialog->setMaximumSize(dialog->maximumSize().boundedTo(bounds.size()));
    // A size the dialog set itself counts, but its content is never given less than it asks for. The
    // size this rule gave it last does not count: fitted again, it follows its content, shorter too.
    const bool ownSize =
        dialog->testAttribute(Qt::WA_Resized) && dialog->size() != dialog->property(kFittedSize).toSize();
    const auto fitted = [dialog, &bounds, ownSize] {
        const QSize wanted = ownSize ? dialog->size().expandedTo(dialog->sizeHint()) : dialog->sizeHint();
        return wanted.expandedTo(dialog->minimumSizeHint())
            .expandedTo(dialog->minimumSize())
            .boundedTo(dialog->maximumSize())
            .boundedTo(bounds.size());
    };
    QSize size = fitted();
    // The width settles first; the height is what the content needs at that width.
    if (DialogContentArea* area = contentAreaOf(dialog)) {
        area->measureAt(size.width());
        size.setHeight(fitted().height());
    }
    QRect placed(QPoint(), size);
    if (dialog->testAttribute(Qt::WA_Moved)) {
        placed.moveTopLeft(dialog->pos());
    } else {
        placed.moveCenter(bounds.center());
    }
    dialog->setGeometry(PopupPlacement::inside(bounds, placed));
    dialog->setProperty(kFittedSize, dialog->size());
}

void FitToWindow::refit(QDialog* dialog) {
    if (!dialog->isVisible() || !dialog->property(kScrollsInside).toBool()) {
        return;
    }
    // After the content has laid itself out again (its request is already queued). The scrolling area
    // (the frame's first item) does not pass its content's new size on by itself.
    QMetaObject::invokeMethod(
        dialog,
        [dialog = QPointer<QDialog>(dialog)] {
            if (!dialog || !dialog->isVisible()) {
                return;
            }
            if (DialogContentArea* area = contentAreaOf(dialog)) {
                area->updateGeometry();
            }
            fitDialog(dialog);
        },
        Qt::QueuedConnection);
}

void FitToWindow::placePopup(QWidget* popup) {
    QRect bounds = boundsFor(popup);
    if (popup->width() > bounds.width() || popup->height() > bounds.height()) {
        if (const QScreen* screen = popup->screen()) {
            bounds = screen->availableGeometry();
        }
    }
    if (!bounds.isEmpty()) {
        popup->move(PopupPlacement::inside(bounds, popup->geometry()).topLeft());
    }
}

bool FitToWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (isOwnDialog(widget)) {
            auto* dialog = static_cast<QDialog*>(widget);
            fitDialog(dialog);
            // Showing may still move the window (the platform places new windows): once shown, it
            // is placed again.
            QMetaObject::invokeMethod(
                dialog, [dialog = QPointer<QDialog>(dialog)] { if (dialog && dialog->isVisible()) fitDialog(dialog); },
                Qt::QueuedConnection);
        } else if (isPopup(widget)) {
            placePopup(widget);
        }
    }
    return false;
}

}  // namespace zelmo
