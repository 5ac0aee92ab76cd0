/*
 * Feeds a message list model a second list and checks both the rows it ends with and the signals
 * it sent on the way. Each case starts from the same three messages, and its numbers say how many
 * rows may be removed, inserted or changed.
 */
#include "features/sms/presentation/message_list_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace zelmo {
namespace {

// Only id and status are set, so nothing else can make two messages with one id differ.
SmsMessage message(const QString& id, SmsStatus status = SmsStatus::sent) {
    SmsMessage m;
    m.id = id;
    m.status = status;
    return m;
}

QStringList idsOf(const MessageListModel& model) {
    QStringList ids;
    for (const SmsMessage& m : model.messages()) {
        ids.append(m.id);
    }
    return ids;
}

// Each list from the stream (newest first) changes only the rows that changed.
TEST(MessageListModel, AppliesTheSmallestChange) {
    const struct {
        const char* name;
        std::vector<SmsMessage> next;  // newest first
        QStringList shown;             // oldest first
        int removed;
        int inserted;
        int changed;
    } cases[] = {
        {"unchanged", {message("c"), message("b"), message("a")}, {"a", "b", "c"}, 0, 0, 0},
        {"a status moves on", {message("c"), message("b", SmsStatus::delivered), message("a")}, {"a", "b", "c"}, 0, 0, 1},
        {"a new message", {message("d"), message("c"), message("b"), message("a")}, {"a", "b", "c", "d"}, 0, 1, 0},
        {"one deleted in the middle", {message("c"), message("a")}, {"a", "c"}, 1, 0, 0},
        {"all gone", {}, {}, 3, 0, 0},
    };
    for (const auto& c : cases) {
        MessageListModel model;
        model.apply({message("c"), message("b"), message("a")});
        // The spies are attached after the first apply, so filling the model is not counted.
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.apply(c.next);
        EXPECT_EQ(idsOf(model), c.shown) << c.name;
        const auto rows = [](const QSignalSpy& spy) {
            int count = 0;
            for (const QList<QVariant>& call : spy) {
                // The signal carries parent, first and last row, both ends included: rows 0 to 2
                // give 2 - 0 + 1 = 3, the same as three single removals.
                count += call.at(2).toInt() - call.at(1).toInt() + 1;
            }
            return count;
        };
        EXPECT_EQ(rows(removed), c.removed) << c.name;
        EXPECT_EQ(rows(inserted), c.inserted) << c.name;
        EXPECT_EQ(int(changed.size()), c.changed) << c.name;
        // A reset would also end with the right rows, but views would lose their place and
        // selection.
        EXPECT_TRUE(reset.isEmpty()) << c.name;
    }
}

}  // namespace
}  // namespace zelmo
