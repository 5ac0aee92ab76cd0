#include "core/theme/app_theme.h"

#include "shared/widgets/emoji_font.h"

#include <QApplication>

namespace zelmo {

const QColor AppTheme::kSeed(0xFF0F6CBD);

AppTheme::AppTheme(bool dark, Colors colors) : m_dark(dark), m_colors(std::move(colors)) {}

AppTheme AppTheme::light() {
    return AppTheme(false, {
                               .primary = QColor(0xFF0F6CBD),
                               .onPrimary = QColor(0xFFFFFFFF),
                               .surface = QColor(0xFFFFFFFF),
                               .error = QColor(0xFFB91C1C),
                               .background = QColor(0xFFF3F5F8),
                               .text = QColor(0xFF172033),
                               .mutedText = QColor(0xFF5E6878),
                               .line = QColor(0xFFD9DEE7),
                               .inputFill = QColor(0xFFFFFFFF),
                               .tooltip = QColor(0xFF111827),
                               .primaryContainer = QColor(0xFFD6E6F7),
                           });
}

AppTheme AppTheme::dark() {
    return AppTheme(true, {
                              .primary = QColor(0xFF60A5FA),
                              .onPrimary = QColor(0xFF0B1B2E),
                              .surface = QColor(0xFF20242C),
                              .error = QColor(0xFFB91C1C),
                              .background = QColor(0xFF171A20),
                              .text = QColor(0xFFF2F4F8),
                              .mutedText = QColor(255, 255, 255, 178),
                              .line = QColor(0xFF343A46),
                              .inputFill = QColor(0xFF20242C),
                              .tooltip = QColor(0xFF171A20),
                              .primaryContainer = QColor(0xFF1E3A5F),
                          });
}

QPalette AppTheme::palette() const {
    const Colors& c = m_colors;
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    p.setColor(QPalette::Base, c.inputFill);
    p.setColor(QPalette::AlternateBase, c.background);
    p.setColor(QPalette::Text, c.text);
    p.setColor(QPalette::PlaceholderText, c.mutedText);
    p.setColor(QPalette::Button, c.surface);
    p.setColor(QPalette::ButtonText, c.text);
    p.setColor(QPalette::BrightText, c.error);
    p.setColor(QPalette::Highlight, c.primary);
    p.setColor(QPalette::HighlightedText, c.onPrimary);
    p.setColor(QPalette::Link, c.primary);
    p.setColor(QPalette::ToolTipBase, c.tooltip);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::Mid, c.line);
    p.setColor(QPalette::Midlight, c.line);
    p.setColor(QPalette::Disabled, QPalette::Text, c.mutedText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.mutedText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.mutedText);
    return p;
}

QFont AppTheme::font() const {
    QFont font;
    QStringList families{QStringLiteral("Segoe UI"), QStringLiteral("Inter"), QStringLiteral("Cantarell"),
                         QStringLiteral("DejaVu Sans")};
    // Emoji come from the colour font, whatever the text font.
    if (const QString emoji = EmojiFont::family(); !emoji.isEmpty()) {
        families.append(emoji);
    }
    font.setFamilies(families);
    font.setPointSizeF(10);
    return font;
}

QString AppTheme::styleSheet() const {
    const Colors& c = m_colors;
    const QString headingText = m_dark ? QStringLiteral("rgba(255,255,255,178)") : c.mutedText.name();
    const QString tabText = m_dark ? QStringLiteral("rgba(255,255,255,153)") : c.mutedText.name();
    const QString chipText = m_dark ? QStringLiteral("#ffffff") : QStringLiteral("#000000");
    QString sheet = QStringLiteral(R"(
QWidget { color: %text; }
QMainWindow, QDialog, QScrollArea, QScrollArea > QWidget > QWidget { background: %background; }
QFrame[role="card"] { background: %surface; border: 1px solid %line; border-radius: 8px; }
QFrame[role="topBar"] { background: %surface; border: none; border-bottom: 1px solid %line; min-height: 64px; max-height: 64px; }
QFrame[role="divider"] { background: %line; max-height: 1px; min-height: 1px; border: none; }
QLabel[role="title"] { font-size: 15pt; font-weight: 600; }
QLabel[role="muted"] { color: %muted; }
QLabel[role="error"] { color: %error; }
QLineEdit, QTextEdit, QPlainTextEdit, QComboBox, QSpinBox, QDateEdit {
  background: %inputFill; border: 1px solid %line; border-radius: 4px; padding: 6px 12px; }
QLineEdit:focus, QTextEdit:focus, QPlainTextEdit:focus, QComboBox:focus { border: 2px solid %primary; padding: 5px 11px; }
QComboBox { combobox-popup: 0; }
QComboBox QAbstractItemView { background: %surface; border: 1px solid %line; outline: 0; }
QComboBox QAbstractItemView::item { min-height: 30px; padding: 0 10px; }
QPushButton { min-height: 36px; padding: 0 16px; border-radius: 4px; font-weight: 600;
  background: %primary; color: %onPrimary; border: none; }
QPushButton:hover { background: %primaryHover; }
QPushButton:disabled { background: %line; color: %muted; }
QPushButton[flat="true"], QPushButton[role="outlined"] { background: transparent; color: %primary; border: 1px solid %line; }
QToolButton { min-width: 34px; min-height: 34px; padding: 6px; border-radius: 4px; border: none; background: transparent; }
QToolButton:hover { background: %hover; }
QLabel[role="chip"] { padding: 2px 8px; border: 1px solid %line; border-radius: 6px; font-size: 9pt; font-weight: 600; color: %chipText; }
QHeaderView::section { background: %background; color: %headingText; font-weight: 700; font-size: 8.5pt;
  letter-spacing: 0.4px; padding: 0 16px; min-height: 44px; border: none; border-bottom: 1px solid %line; }
QTableView { background: %surface; gridline-color: transparent; border: 1px solid %line; border-radius: 8px; font-size: 10pt;
  selection-background-color: transparent; }
QTabBar::tab { padding: 8px 16px; color: %tabText; font-weight: 700; font-size: 10pt; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: %primary; border-bottom: 2px solid %primary; }
QMenu { background: %surface; border: 1px solid %line; border-radius: 6px; }
QToolTip { background: %tooltip; color: #ffffff; border: none; border-radius: 6px; padding: 4px 8px; font-size: 9pt; }
)");
    const QColor hover = m_dark ? QColor(255, 255, 255, 20) : QColor(15, 108, 189, 18);
    return sheet.replace(QStringLiteral("%background"), c.background.name())
        .replace(QStringLiteral("%surface"), c.surface.name())
        .replace(QStringLiteral("%inputFill"), c.inputFill.name())
        .replace(QStringLiteral("%primaryHover"), c.primary.darker(110).name())
        .replace(QStringLiteral("%primary"), c.primary.name())
        .replace(QStringLiteral("%onPrimary"), c.onPrimary.name())
        .replace(QStringLiteral("%error"), c.error.name())
        .replace(QStringLiteral("%text"), c.text.name())
        .replace(QStringLiteral("%muted"), c.mutedText.name(QColor::HexArgb))
        .replace(QStringLiteral("%line"), c.line.name())
        .replace(QStringLiteral("%tooltip"), c.tooltip.name())
        .replace(QStringLiteral("%headingText"), headingText)
        .replace(QStringLiteral("%tabText"), tabText)
        .replace(QStringLiteral("%chipText"), chipText)
        .replace(QStringLiteral("%hover"), QStringLiteral("rgba(%1,%2,%3,%4)").arg(hover.red()).arg(hover.green()).arg(hover.blue()).arg(hover.alpha()));
}

void AppTheme::applyTo(QApplication& application) const {
    application.setPalette(palette());
    application.setFont(font());
    application.setStyleSheet(styleSheet());
}

}  // namespace zelmo
