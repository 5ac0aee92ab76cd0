#pragma once

#include <QString>

namespace zelmo {

// One navigation entry. Icons are names that the UI kit maps to glyphs: `icon` is the outlined
// glyph, `selectedIcon` the filled one shown while the entry's route is current.
class NavItem {
public:
    NavItem(QString path, QString label, QString icon, QString selectedIcon)
        : m_path(std::move(path)), m_label(std::move(label)), m_icon(std::move(icon)),
          m_selectedIcon(std::move(selectedIcon)) {}

    const QString& path() const { return m_path; }
    const QString& label() const { return m_label; }
    const QString& icon() const { return m_icon; }
    const QString& selectedIcon() const { return m_selectedIcon; }

    bool operator==(const NavItem&) const = default;

private:
    QString m_path;
    QString m_label;
    QString m_icon;
    QString m_selectedIcon;
};

}  // namespace zelmo
