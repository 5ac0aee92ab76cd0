#pragma once

#include <QString>

namespace zelmo {

// The backend settings an application library was compiled with (for the program: the CMake cache
// settings ZELMO_SUPABASE_URL and ZELMO_SUPABASE_KEY, see main.cpp). Nothing is read at run time.
class AppConfig {
public:
    AppConfig(QString supabaseUrl, QString supabaseKey);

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
