#pragma once

#include "core/errors/app_failure.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/padded_skeleton.h"
#include "shared/widgets/reload_failure_line.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shown_result.h"
#include "shared/widgets/widget_slot.h"

#include "state/async_value.h"

#include <QMargins>
#include <QVBoxLayout>
#include <QWidget>

#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace zelmo {

class Clock;

// The place of a list page where the rows it reads show: the list, `empty` when there are no rows, the
// failure's text with a retry, or a padded skeleton of the list's shape while it loads. A framed page
// puts each of these states on a card of its own; the list brings its own cards. A reload that changes
// nothing on screen keeps what is drawn, so an open menu and the scroll position stay; anything else
// is drawn again.
template <class Row>
class ListStateSlot {
public:
    using Rows = state::AsyncValue<std::vector<Row>>;

    struct Shape {
        int skeletonRows = 0;
        int skeletonColumns = 0;
        bool framed = false;
    };

    struct Parts {
        std::function<QWidget*(const std::vector<Row>&)> list;
        std::function<QWidget*()> empty;
        std::function<void()> retry;
        Shape shape;
        Clock* clock = nullptr;
    };

    explicit ListStateSlot(Parts parts)
        : m_parts(std::move(parts)), m_slot(new QWidget), m_failureLine(new ReloadFailureLine), m_contentSlot(new QWidget) {
        QVBoxLayout* layout = WidgetSlot::layoutOf(m_slot);
        layout->addWidget(m_failureLine);
        layout->addWidget(m_contentSlot);
        WidgetSlot::layoutOf(m_contentSlot);
    }

    // The place itself, for the page's layout to own.
    QWidget* slot() const { return m_slot; }
    // What the place holds now: the placeholder, the failure, the empty state or the list.
    QWidget* content() const { return m_content; }
    // The rows last drawn.
    const Rows& rows() const { return m_rows; }
    // The line over the list saying a reload failed; hidden when none did.
    const ReloadFailureLine* failureLine() const { return m_failureLine; }

    // Draws `rows` unless they change nothing on screen.
    void show(const Rows& rows) {
        if (m_shown.needsDrawing(rows)) {
            m_rows = rows;
            redraw();
        }
        m_failureLine->follow(m_shown.reloadFailure(), m_parts.retry);
    }

    // Draws the rows again, for what the list shows beside them (such as counts read elsewhere).
    void redraw() {
        QWidget* content = contentOf(m_rows);
        WidgetSlot::replace(m_contentSlot, m_content, content);
        m_content = content;
    }

private:
    QWidget* contentOf(const Rows& rows) const {
        const Shape shape = m_parts.shape;
        const auto framed = [shape](QWidget* state) -> QWidget* {
            return shape.framed ? new SectionCard(state, QMargins(0, 0, 0, 0)) : state;
        };
        return rows.when(
            [&](const std::vector<Row>& value) -> QWidget* {
                return value.empty() ? framed(m_parts.empty()) : m_parts.list(value);
            },
            [&](std::exception_ptr error) -> QWidget* {
                return framed(EmptyState::error(AppFailure::from(error).message(), m_parts.retry));
            },
            [&]() -> QWidget* {
                return framed(new PaddedSkeleton(shape.skeletonRows, shape.skeletonColumns, QMargins(16, 16, 16, 16),
                                                 m_parts.clock));
            });
    }

    Parts m_parts;
    QWidget* m_slot;
    ReloadFailureLine* m_failureLine;
    QWidget* m_contentSlot;
    QWidget* m_content = nullptr;
    Rows m_rows;
    ShownResult<std::vector<Row>> m_shown;
};

}  // namespace zelmo
