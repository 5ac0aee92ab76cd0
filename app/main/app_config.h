#pragma once

#include <QString>

namespace zelmo {

// The backend settings this build was compiled with (CMake cache settings ZELMO_SUPABASE_URL and
// ZELMO_SUPABASE_KEY). Nothing is read at run time.
class AppConfig {
public:
    AppConfig(QString supabaseUrl, QString supabaseKey);
    static const AppConfig& build();

    const QString& supabaseUrl() const { return m_supabaseUrl; }
    const QString& supabaseKey() const { return m_supabaseKey; }
    bool isConfigured() const { return !m_supabaseUrl.isEmpty() && !m_supabaseKey.isEmpty(); }
    // The names of the empty settings joined with ", "; empty when none is missing.
    QString missingConfigMessage() const;

private:
    QString m_supabaseUrl;
    QString m_supabaseKey;
};

}  // namespace zelmo
