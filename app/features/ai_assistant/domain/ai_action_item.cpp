/*
 * Reads one suggested follow-up from its JSON row, filling an absent description with empty text
 * and an absent priority with "normal"; the id has no fallback.
 */
#include "features/ai_assistant/domain/ai_action_item.h"

#include "core/data/row_reader.h"

namespace zelmo {

AiActionItem AiActionItem::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("conversation_action_items"));
    return AiActionItem{reader.requiredText("id"), reader.text("description").value_or(QString()),
                        reader.text("priority").value_or(QStringLiteral("normal")), reader.timestamp("due_at")};
}

}  // namespace zelmo
