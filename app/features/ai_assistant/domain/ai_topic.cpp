/*
 * Reads one topic from its JSON row; an absent text gives a topic with an empty name.
 */
#include "features/ai_assistant/domain/ai_topic.h"

#include "core/data/row_reader.h"

namespace zelmo {

AiTopic AiTopic::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("conversation_topics"));
    return AiTopic{reader.text("topic").value_or(QString())};
}

}  // namespace zelmo
