/*
 * Folds conversation events into one list of entries, in the order in which they first appear. A
 * completed user item is appended whole. An assistant reply grows instead: each delta is added to
 * a buffer kept by item id, and the entry with that id is rewritten from the buffer. Events of
 * other types, or without the fields needed, change nothing.
 */
#include "ringlane/assistant_transcript.h"

#include <QStringList>

#include <algorithm>

namespace zelmo::ringlane {

AssistantTranscript::AssistantTranscript(Clock& clock) : m_clock(clock) {}

void AssistantTranscript::apply(const AiConversationParams& params) {
    const QString type = params.type.value_or(QString());
    if (type == QLatin1String("conversation.item.created")) {
        if (!params.item) {
            return;
        }
        const ConversationItem& item = *params.item;
        if (item.role != QStringLiteral("user") || item.status != QStringLiteral("completed") || !item.content ||
            !item.id) {
            return;
        }
        QStringList texts;
        QStringList images;
        for (const ConversationContent& part : *item.content) {
            // A transcript that is present wins even when empty; the text is read only when there
            // is no transcript.
            const QString text = part.transcript ? *part.transcript : part.text.value_or(QString());
            if (!text.isEmpty()) {
                texts << text;
            }
            if (part.type == QStringLiteral("image_url") && part.imageUrl && !part.imageUrl->isEmpty()) {
                images << *part.imageUrl;
            }
        }
        // Parts "Hello" and "there" become "Hello there". An item that has only images is kept,
        // with empty content.
        const QString content = texts.join(u' ');
        if (content.isEmpty() && images.isEmpty()) {
            return;
        }
        m_items.push_back(TranscriptItem{*item.id, QStringLiteral("user"), content,
                                              images.isEmpty() ? std::nullopt : std::optional(images),
                                              m_clock.now(), false});
    } else if (type == QLatin1String("response.text.delta")) {
        if (!params.delta || !params.itemId) {
            return;
        }
        // The first delta of an item creates its empty buffer here; "Hel" and then "lo" leave
        // "Hello".
        QString& buffer = m_responseBuffers[*params.itemId];
        buffer += *params.delta;
        const auto existing = std::find_if(m_items.begin(), m_items.end(),
                                           [&](const TranscriptItem& entry) { return entry.id == *params.itemId; });
        // The first delta fixes the entry's place and timestamp. Later ones replace the text but
        // carry the timestamp over.
        if (existing == m_items.end()) {
            m_items.push_back(
                TranscriptItem{*params.itemId, QStringLiteral("assistant"), buffer, std::nullopt, m_clock.now(), false});
        } else {
            *existing = TranscriptItem{*params.itemId, QStringLiteral("assistant"), buffer, std::nullopt,
                                       existing->timestamp, false};
        }
    }
}

}  // namespace zelmo::ringlane
