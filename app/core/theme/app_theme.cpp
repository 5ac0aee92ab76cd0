/*
 * Builds the application's light and dark looks from the colours in ThemeColors. A theme is a dark
 * flag with a set of colours; from these it derives a palette, a font and a style sheet, and
 * applyTo installs all three on the application. The sheet is written as a template with % tokens,
 * which are replaced first by role selectors and then by colour values. The order of those
 * replacements matters wherever one token is the beginning of another.
 */
#include "core/theme/app_theme.h"

#include "core/theme/contrast.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_colors.h"

#include "core/theme/emoji_font.h"

#include <QApplication>

#include <utility>

namespace zelmo {

// Set during static initialisation, and the order of that between source files is unspecified, so
// a static initialiser in another file must not read it.
const QColor AppTheme::kSeed = ThemeColors::of(Tone::Accent);

AppTheme::AppTheme(bool dark, Colors colors) : m_dark(dark), m_colors(std::move(colors)) {}

namespace {

// Longer tokens first where one starts another.
constexpr std::pair<const char*, StyleRole> kRoleTokens[] = {
    {"%roleCard", StyleRole::Card},         {"%roleTopBar", StyleRole::TopBar},     {"%roleDivider", StyleRole::Divider},
    {"%roleTitle", StyleRole::Title},       {"%roleMuted", StyleRole::Muted},       {"%roleError", StyleRole::Error},
    {"%roleOutlined", StyleRole::Outlined}, {"%roleMenuEntry", StyleRole::MenuEntry}, {"%roleDangerEntry", StyleRole::DangerEntry},
    {"%roleDangerOutlined", StyleRole::DangerOutlined}, {"%roleBareList", StyleRole::BareList},
    {"%rolePopup", StyleRole::Popup},       {"%roleDangerLink", StyleRole::DangerLink}, {"%roleDangerLast", StyleRole::DangerLast},
    {"%roleDanger", StyleRole::Danger},     {"%roleConfirm", StyleRole::Confirm},   {"%roleLink", StyleRole::Link},
};

// The dark flag is passed on with every lookup, so the same list of roles serves both themes.
AppTheme::Colors colorsOf(bool dark) {
    const auto of = [dark](ColorRole role) { return ThemeColors::of(role, dark); };
    // Designated initialisers must follow the order in which Colors declares its members, so a new
    // colour has to go in the same place in both.
    return {
        .primary = of(ColorRole::Accent),
        .onPrimary = of(ColorRole::OnAccent),
        .surface = of(ColorRole::Surface),
        .error = of(ColorRole::Error),
        .background = of(ColorRole::Background),
        .text = of(ColorRole::Text),
        .mutedText = of(ColorRole::Muted),
        .line = of(ColorRole::Line),
        .inputFill = of(ColorRole::InputFill),
        .tooltip = of(ColorRole::Tooltip),
        .primaryContainer = of(ColorRole::AccentContainer),
    };
}

}  // namespace

AppTheme AppTheme::light() { return AppTheme(false, colorsOf(false)); }

AppTheme AppTheme::dark() { return AppTheme(true, colorsOf(true)); }

// Covers widgets and painting code that take their colours from the palette instead of the style
// sheet. Colours here and in styleSheet come from the same set, so a change of meaning for one of
// them should be made in both.
QPalette AppTheme::palette() const {
    const Colors& c = m_colors;
    QPalette p;
    p.setColor(QPalette::Window, c.background);
    p.setColor(QPalette::WindowText, c.text);
    // Base is what text fields and item views are filled with, hence the input fill and not the
    // surface colour.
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
    // setColor without a group writes the active, inactive and disabled groups alike. The disabled
    // colours must therefore come after the general ones, which would otherwise overwrite them.
    p.setColor(QPalette::Disabled, QPalette::Text, c.mutedText);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.mutedText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.mutedText);
    return p;
}

QFont AppTheme::font() const {
    QFont font;
    // Qt takes the first of these families that is installed and turns to the later ones for
    // characters it lacks.
    QStringList families{QStringLiteral("Segoe UI"), QStringLiteral("Inter"), QStringLiteral("Cantarell"),
                         QStringLiteral("DejaVu Sans")};
    // Emoji come from the colour font, whatever the text font.
    if (const QString emoji = EmojiFont::family(); !emoji.isEmpty()) {
        // Added last so that the text families are asked first; an empty name means there is no
        // emoji family to add.
        families.append(emoji);
    }
    font.setFamilies(families);
    font.setPointSizeF(10);
    return font;
}

// Fills the template below for this theme. A new token needs a replacement further down, or it
// stays in the sheet as plain text and spoils its rule.
QString AppTheme::styleSheet() const {
    const Colors& c = m_colors;
    // In the dark theme headings and tabs use translucent white: 178 of 255 is about 70 percent,
    // 153 is 60 percent. The light theme uses the muted colour for both, and name() drops any
    // alpha it has.
    const QString headingText = m_dark ? QStringLiteral("rgba(255,255,255,178)") : c.mutedText.name();
    const QString tabText = m_dark ? QStringLiteral("rgba(255,255,255,153)") : c.mutedText.name();
    // Rules of equal specificity are settled by order, the later one winning, so the shared rule
    // for a group of roles stands before the rule that recolours one of them. A focused input has
    // a 2px border with 5px and 11px padding instead of 1px with 6px and 12px: both add up to 7
    // and 13, so the text does not move on focus.
    QString sheet = QStringLiteral(R"(
QWidget { color: %text; }
QMainWindow, QDialog, QScrollArea, QScrollArea > QWidget > QWidget { background: %background; }
QFrame%roleCard { background: %surface; border: 1px solid %line; border-radius: 8px; }
QFrame%roleTopBar { background: %surface; border: none; border-bottom: 1px solid %line; min-height: 64px; max-height: 64px; }
QFrame%roleDivider { background: %line; max-height: 1px; min-height: 1px; border: none; }
QLabel%roleTitle { font-size: 15pt; font-weight: 600; }
QLabel%roleMuted { color: %muted; }
QLabel%roleError { color: %error; }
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
QPushButton[flat="true"], QPushButton%roleOutlined { background: transparent; color: %primary; border: 1px solid %line; }
QToolButton { min-width: 34px; min-height: 34px; padding: 6px; border-radius: 4px; border: none; background: transparent; }
QToolButton:hover { background: %hover; }
QHeaderView::section { background: %background; color: %headingText; font-weight: 700; font-size: 8.5pt;
  letter-spacing: 0.4px; padding: 0 16px; min-height: 44px; border: none; border-bottom: 1px solid %line; }
QTableView { background: %surface; gridline-color: transparent; border: 1px solid %line; border-radius: 8px; font-size: 10pt;
  selection-background-color: transparent; }
QTabBar::tab { padding: 8px 16px; color: %tabText; font-weight: 700; font-size: 10pt; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: %primary; border-bottom: 2px solid %primary; }
QMenu { background: %surface; border: 1px solid %line; border-radius: 6px; }
QFrame%rolePopup { background: %surface; border: 1px solid %line; border-radius: 8px; }
QPushButton%roleMenuEntry, QPushButton%roleDangerEntry { background: transparent; border: none; border-radius: 6px; min-height: 36px;
  padding: 0 12px; text-align: left; font-weight: 500; color: %text; }
QPushButton%roleDangerEntry { color: %dangerText; }
QPushButton%roleMenuEntry:hover, QPushButton%roleMenuEntry:focus, QPushButton%roleDangerEntry:hover, QPushButton%roleDangerEntry:focus {
  background: rgba(127, 127, 127, 0.14); }
QPushButton%roleDangerOutlined { background: transparent; color: %dangerText; border: 1px solid %dangerText; }
QPushButton%roleDangerOutlined:disabled { color: %muted; border-color: %line; }
QListView%roleBareList { background: transparent; border: none; }
QPushButton%roleDanger { background: %dangerFill; color: %onColor; }
QPushButton%roleDanger:hover { background: %dangerHover; }
QPushButton%roleConfirm { background: %successFill; color: %onColor; }
QPushButton%roleConfirm:hover { background: %successHover; }
QPushButton%roleConfirm:disabled { background: %line; color: %muted; }
QMenu%roleDangerLast::item:last { color: %dangerText; }
QPushButton%roleLink, QPushButton%roleDangerLink { background: transparent; color: %primary; border: none; padding: 0 6px;
  min-height: 30px; font-weight: 600; }
QPushButton%roleLink:hover, QPushButton%roleDangerLink:hover { text-decoration: underline; background: transparent; }
QPushButton%roleLink:disabled, QPushButton%roleDangerLink:disabled { color: %linkDisabled; background: transparent; }
QPushButton%roleDangerLink { color: %dangerText; }
QPushButton%roleDangerLink:hover { color: %dangerHover; }
QToolTip { background: %tooltip; color: %onColor; border: none; border-radius: 6px; padding: 4px 8px; font-size: 9pt; }
)");
    // Replaces in the order of the table. Were "%roleDanger" handled before "%roleDangerLink", the
    // latter would turn into the selector for Danger followed by a stray "Link".
    for (const auto& [token, role] : kRoleTokens) {
        sheet.replace(QLatin1String(token), StyleRoles::selector(role));
    }
    // Low alpha values, 20 of 255 being about 8 percent and 18 about 7, tint a hovered tool button
    // while what lies beneath still shows.
    const QColor hover = m_dark ? QColor(255, 255, 255, 20) : QColor(15, 108, 189, 18);
    // "%primaryHover" has to go before "%primary", which would otherwise leave a colour with
    // "Hover" stuck to it. Matching is case-sensitive, so "%onPrimary" is not touched by
    // "%primary". The muted colour is written with its alpha; colours written with plain name()
    // lose theirs. darker(110) divides the brightness by 1.1, so a value of 220 becomes 200.
    // Danger text passes through Contrast::readable with both the page background and the input
    // fill, while danger fills use the tone unchanged.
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
        .replace(QStringLiteral("%dangerText"), Contrast::readable(ThemeColors::of(Tone::Danger), {c.background, c.inputFill}).name())
        .replace(QStringLiteral("%dangerFill"), ThemeColors::of(Tone::Danger).name())
        .replace(QStringLiteral("%dangerHover"), QColor(0xFF991B1B).name())
        .replace(QStringLiteral("%successFill"), ThemeColors::of(Tone::Success).name())
        .replace(QStringLiteral("%successHover"), ThemeColors::of(Tone::Success).darker(110).name())
        .replace(QStringLiteral("%linkDisabled"), ThemeColors::css(QColor(94, 104, 120, 150)))
        .replace(QStringLiteral("%onColor"), ThemeColors::of(ColorRole::OnColor, m_dark).name())
        .replace(QStringLiteral("%hover"), QStringLiteral("rgba(%1,%2,%3,%4)").arg(hover.red()).arg(hover.green()).arg(hover.blue()).arg(hover.alpha()));
}

// Each call sets the palette, the font and the sheet in full, so applying the other theme later
// switches the running application over. Widgets with a style sheet of their own, such as the
// toast's label, keep the colours they were built with.
void AppTheme::applyTo(QApplication& application) const {
    application.setPalette(palette());
    application.setFont(font());
    application.setStyleSheet(styleSheet());
}

}  // namespace zelmo
