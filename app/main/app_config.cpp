/*
 * Holds the two backend settings and names those that are blank.
 */
#include "main/app_config.h"

#include <QStringList>

namespace zelmo {

// Trimming makes a setting of spaces alone count as missing.
AppConfig::AppConfig(QString supabaseUrl, QString supabaseKey)
    : m_supabaseUrl(std::move(supabaseUrl).trimmed()), m_supabaseKey(std::move(supabaseKey).trimmed()) {}

// With both empty the result is "ZELMO_SUPABASE_URL, ZELMO_SUPABASE_KEY".
QString AppConfig::missingConfigMessage() const {
    QStringList missing;
    if (m_supabaseUrl.isEmpty()) {
        missing << QStringLiteral("ZELMO_SUPABASE_URL");
    }
    if (m_supabaseKey.isEmpty()) {
        missing << QStringLiteral("ZELMO_SUPABASE_KEY");
    }
    return missing.join(QStringLiteral(", "));
}

}  // namespace zelmo
