/*
 * Reads profiles straight from the "profiles" table and makes every change through server
 * functions. list() builds one filtered query and turns the rows into Profile values. The writing
 * methods each build a JSON body with an "action" and send it through _invoke(), which drops null
 * fields, wraps the call in asAppFailure() and gives back a JSON object. Callers that need
 * something from the reply pick it out with textOr().
 */
#include "features/users/data/user_repository.h"

#include "core/data/like_pattern.h"
#include "core/data/paged_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "core/errors/failure_texts.h"
#include "features/users/data/password_generator.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

// One function serves creating, updating, activating, password resets and deleting; the body's
// "action" tells them apart.
const QString kCreateUser = QStringLiteral("create-user");
const QString kProvision = QStringLiteral("provision-sip-credential");

// Null for text that is absent or blank, which _invoke() then leaves out of the body. Other text
// is trimmed: " 12 " becomes "12".
Json optionalText(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) {
        return nullptr;
    }
    return text->trimmed().toStdString();
}

// The fallback also covers a value of another type, such as null or a number, so reading a reply
// never throws over its shape.
QString textOr(const Json& reply, const char* key, const QString& fallback) {
    const auto it = reply.find(key);
    return it != reply.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : fallback;
}

}  // namespace

QCoro::Task<std::vector<Profile>> UserRepository::list(std::optional<AppRole> role, std::optional<QString> search) const {
    return asAppFailure([this, role = std::move(role),
                         search = std::move(search)]() mutable -> QCoro::Task<std::vector<Profile>> {
        // The null test on deleted_at applies to every listing, so deleted accounts stay out
        // whatever the other filters are.
        supabase::QueryBuilder query =
            m_client.from(QStringLiteral("profiles")).select(QString::fromLatin1(Profile::kSelectColumns)).is(QStringLiteral("deleted_at"), std::nullopt);
        if (role) {
            query.eq(QStringLiteral("role"), role->wire());
        }
        // A search of nothing but spaces counts as none.
        const QString text = search.value_or(QString()).trimmed();
        if (!text.isEmpty()) {
            const QString pattern = LikePattern::containing(text);
            // One matching column is enough, but only among rows that also pass the deleted_at and
            // role filters.
            query.orWhere({supabase::Filter::ilike(QStringLiteral("full_name"), pattern),
                           supabase::Filter::ilike(QStringLiteral("email"), pattern),
                           supabase::Filter::ilike(QStringLiteral("extension"), pattern)});
        }
        query.order(QStringLiteral("full_name"), supabase::ascending);
        // The query is moved away here, so filters and order have to be complete by this line.
        QCoro::Task<Json> reading = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(reading);
        std::vector<Profile> users;
        users.reserve(rows.size());
        for (const Json& row : rows) {
            users.push_back(Profile::fromMap(row));
        }
        co_return users;
    });
}

// The body is taken by value and lives in this coroutine's frame, which is why the lambda below
// may refer to it across the wait.
QCoro::Task<Json> UserRepository::_invoke(QString function, Json body) const {
    for (auto it = body.begin(); it != body.end();) {
        // erase() already gives the following element, so the iterator is advanced only past
        // fields that stay.
        it = it->is_null() ? body.erase(it) : std::next(it);
    }
    co_return co_await asAppFailure([&]() -> QCoro::Task<Json> {
        QCoro::Task<Json> calling = m_client.functions().invoke(function, std::move(body));
        const Json reply = co_await std::move(calling);
        // Anything but an object, such as an empty reply, becomes {}, so callers can look up keys
        // without checking first.
        co_return reply.is_object() ? reply : Json::object();
    });
}

QCoro::Task<QString> UserRepository::create(QString email, std::optional<QString> extension, QString fullName, bool isActive,
                                            QString password, AppRole role) const {
    // Name and email are trimmed, the password is sent exactly as given.
    Json body{{"action", "create"},
              {"full_name", fullName.trimmed().toStdString()},
              {"email", email.trimmed().toStdString()},
              {"password", password.toStdString()},
              {"role", role.wire().toStdString()},
              {"extension", optionalText(extension)},
              {"is_active", isActive}};
    QCoro::Task<Json> calling = _invoke(kCreateUser, std::move(body));
    const Json reply = co_await std::move(calling);
    const QString id = textOr(reply, "user_id", QString());
    // A reply without an id counts as a failure even though the call went through: the caller
    // needs the id, for instance to provision a credential next.
    if (id.isEmpty()) {
        throw AppFailure(QString::fromLatin1(failure_texts::kGeneric));
    }
    co_return id;
}

QCoro::Task<> UserRepository::update(QString email, std::optional<QString> extension, QString fullName, bool isActive,
                                     AppRole role, QString userId) const {
    // Carries no password; that is changed through resetPassword() alone.
    Json body{{"action", "update"},
              {"user_id", userId.toStdString()},
              {"full_name", fullName.trimmed().toStdString()},
              {"email", email.trimmed().toStdString()},
              {"role", role.wire().toStdString()},
              {"extension", optionalText(extension)},
              {"is_active", isActive}};
    QCoro::Task<Json> calling = _invoke(kCreateUser, std::move(body));
    co_await std::move(calling);
}

QCoro::Task<> UserRepository::setActive(bool isActive, QString userId) const {
    QCoro::Task<Json> calling =
        _invoke(kCreateUser, Json{{"action", "set_active"}, {"user_id", userId.toStdString()}, {"is_active", isActive}});
    co_await std::move(calling);
}

QCoro::Task<> UserRepository::resetPassword(QString password, QString userId) const {
    // Not trimmed, as in create(), so the same input gives the same password on both paths.
    QCoro::Task<Json> calling = _invoke(
        kCreateUser, Json{{"action", "reset_password"}, {"user_id", userId.toStdString()}, {"password", password.toStdString()}});
    co_await std::move(calling);
}

QCoro::Task<> UserRepository::deleteUser(QString userId) const {
    QCoro::Task<Json> calling = _invoke(kCreateUser, Json{{"action", "delete"}, {"user_id", userId.toStdString()}});
    co_await std::move(calling);
}

QCoro::Task<SipCredential> UserRepository::provisionCredential(QString userId) const {
    QCoro::Task<Json> calling = _invoke(kProvision, Json{{"action", "provision"}, {"user_id", userId.toStdString()}});
    const Json reply = co_await std::move(calling);
    // Fields missing from the reply become empty strings; unlike create(), this does not throw
    // over them.
    co_return SipCredential{textOr(reply, "telnyx_credential_id", QString()), textOr(reply, "sip_username", QString())};
}

QCoro::Task<> UserRepository::revokeCredential(QString userId) const {
    // Goes to the same function as provisioning and differs in the action; the reply is not looked
    // at.
    QCoro::Task<Json> calling = _invoke(kProvision, Json{{"action", "revoke"}, {"user_id", userId.toStdString()}});
    co_await std::move(calling);
}

QString UserRepository::generatePassword() {
    // Uses a default generator, and so the system's random source, made afresh for each call.
    return PasswordGenerator().generate();
}

}  // namespace zelmo
