#pragma once

#include <QLocale>
#include <QString>

namespace zelmo::supabase {

// A filter operand as the text PostgreSQL will cast from. Implicit on purpose, so eq("id", userId),
// eq("count", 3) and eq("is_active", true) read naturally.
class FilterValue {
public:
    FilterValue(QString text) : m_text(std::move(text)) {}
    FilterValue(const char* text) : m_text(QString::fromUtf8(text)) {}
    FilterValue(int value) : m_text(QString::number(value)) {}
    FilterValue(qint64 value) : m_text(QString::number(value)) {}
    FilterValue(double value) : m_text(QString::number(value, 'g', QLocale::FloatingPointShortest)) {}
    FilterValue(bool value) : m_text(value ? QStringLiteral("true") : QStringLiteral("false")) {}

    const QString& text() const { return m_text; }

private:
    QString m_text;
};

}  // namespace zelmo::supabase
