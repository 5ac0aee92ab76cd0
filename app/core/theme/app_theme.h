#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;

namespace zelmo {

// The light and the dark theme, built from one brand colour: a QPalette for Qt's own drawing
// and a style sheet for the component shapes (flat cards and bars, 4-pixel inputs and buttons,
// compact tables).
class AppTheme {
public:
    struct Colors {
        QColor primary;
        QColor onPrimary;
        QColor surface;
        QColor error;
        QColor background;
        QColor text;
        QColor mutedText;
        QColor line;
        QColor inputFill;
        QColor tooltip;
        QColor primaryContainer;
    };

    static const QColor kSeed;

    static AppTheme light();
    static AppTheme dark();

    bool isDark() const { return m_dark; }
    const Colors& colors() const { return m_colors; }
    QPalette palette() const;
    QString styleSheet() const;
    QFont font() const;
    void applyTo(QApplication& application) const;

private:
    AppTheme(bool dark, Colors colors);

    bool m_dark;
    Colors m_colors;
};

}  // namespace zelmo
