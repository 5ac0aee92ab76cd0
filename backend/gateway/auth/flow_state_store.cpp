/*
 * Redeems a one-time login code and checks a PKCE verifier against the challenge kept with it.
 * Taking a flow deletes its row and returns a copy, with expiry and account state as flags that
 * the caller must judge. The verifier check then works on that copy alone and needs no database.
 */
#include "auth/flow_state_store.h"

#include "db/transaction.h"

#include <QCryptographicHash>

namespace zelmo::gateway {

std::optional<FlowStateStore::Flow> FlowStateStore::take(const QString& authCode) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString hash = params.add(
        QString::fromLatin1(QCryptographicHash::hash(authCode.toUtf8(), QCryptographicHash::Sha256).toHex()));
    // The age and account tests are returned columns, not conditions, so a code older than five
    // minutes is still deleted and can be told apart from an unknown one.
    const PgResult result = tx.exec(
        QStringLiteral("delete from auth.flow_state f where f.auth_code_hash = %1 returning f.user_id, f.code_challenge, "
                       "f.code_challenge_method, f.created_at < now() - interval '5 minutes', "
                       "exists (select 1 from auth.users u where u.id = f.user_id and u.banned_until > now()) "
                       "or exists (select 1 from public.profiles p where p.id = f.user_id and p.is_active is false)")
            .arg(hash),
        params);
    // Committed before anyone judges the flow, so a wrong verifier afterwards still costs the
    // code.
    tx.commit();
    if (result.rows() != 1) {
        return std::nullopt;
    }
    return Flow{result.text(0, 0), result.text(0, 1), result.text(0, 2), result.boolean(0, 3), result.boolean(0, 4)};
}

bool FlowStateStore::verifies(const Flow& flow, const QString& verifier) {
    QByteArray expected = verifier.toUtf8();
    // For "s256" the challenge is the unpadded base64url of the verifier's raw SHA-256 digest: 32
    // bytes give 43 characters.
    if (flow.codeChallengeMethod == QLatin1String("s256")) {
        expected = QCryptographicHash::hash(expected, QCryptographicHash::Sha256)
                       .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }
    const QByteArray challenge = flow.codeChallenge.toUtf8();
    // Compared in full whatever differs first, so the time taken tells nothing about the challenge.
    if (expected.size() != challenge.size()) {
        return false;
    }
    // Gathers the differing bits of each byte pair and stays zero only if all of them match.
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        difference |= static_cast<unsigned char>(expected[i] ^ challenge[i]);
    }
    return difference == 0;
}

}  // namespace zelmo::gateway
