#pragma once

#include "base/json.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo {
class PreferencesStore;
}

namespace zelmo::ringlane {

// Keeps the metadata of the last call push as one JSON text in the user's preferences, for the
// next connection. Cleared by writing the empty text; the key itself stays.
class PreferencesStorage {
public:
    static const QString notificationKey;

    // Saves without waiting for the store.
    static void saveMetadata(const QString& text);
    static QCoro::Task<> saveString(QString text);
    // The stored text, empty when there is none.
    static QCoro::Task<QString> getString();
    // The stored metadata, which reading clears; none when empty. A text that is not a JSON object
    // throws (after it has been cleared).
    static QCoro::Task<std::optional<Json>> getMetaData();

    // The user's preferences unless a test gives its own.
    static void setStore(std::shared_ptr<PreferencesStore> store);
};

}  // namespace zelmo::ringlane
