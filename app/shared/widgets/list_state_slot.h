#pragma once

#include "shared/widgets/list_state_content.h"
#include "shared/widgets/shown_result.h"
#include "shared/widgets/widget_slot.h"

#include "state/async_value.h"

#include <QWidget>

#include <functional>
#include <utility>
#include <vector>

namespace zelmo {

class Clock;

// The place of a list page where ListStateContent shows the list the page reads. A reload that changes
// nothing on screen keeps what is drawn, so an open menu and the scroll position stay; anything else
// is drawn again.
template <class Row>
class ListStateSlot {
public:
    using Rows = state::AsyncValue<std::vector<Row>>;

    struct Parts {
        std::function<QWidget*(const std::vector<Row>&)> list;
        std::function<QWidget*()> empty;
        std::function<void()> retry;
        ListStateContent::Shape shape;
        Clock* clock = nullptr;
    };

    explicit ListStateSlot(Parts parts) : m_parts(std::move(parts)), m_slot(new QWidget) { WidgetSlot::layoutOf(m_slot); }

    // The place itself, for the page's layout to own.
    QWidget* slot() const { return m_slot; }
    // What the place holds now: the placeholder, the failure, the empty state or the list.
    QWidget* content() const { return m_content; }
    // The rows last drawn.
    const Rows& rows() const { return m_rows; }

    // Draws `rows` unless they change nothing on screen.
    void show(const Rows& rows) {
        if (m_shown.needsDrawing(rows)) {
            m_rows = rows;
            redraw();
        }
    }

    // Draws the rows again, for what the list shows beside them (such as counts read elsewhere).
    void redraw() {
        QWidget* content =
            ListStateContent::of<Row>(m_rows, m_parts.list, m_parts.empty, m_parts.retry, m_parts.shape, m_parts.clock);
        WidgetSlot::replace(m_slot, m_content, content);
        m_content = content;
    }

private:
    Parts m_parts;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    Rows m_rows;
    ShownResult<std::vector<Row>> m_shown;
};

}  // namespace zelmo
