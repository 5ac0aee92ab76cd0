#pragma once

#include <QLocale>

namespace zelmo {

// The application speaks English (United States) only, whatever the machine's language: dates,
// times and numbers, and the built-in widgets (calendars, time editors, spin boxes) all follow it.
class AppLocale {
public:
    static QLocale locale() { return QLocale(QLocale::English, QLocale::UnitedStates); }
    // Makes it every widget's and every QLocale()'s locale; the entry routine calls it first.
    static void pin() { QLocale::setDefault(locale()); }
};

}  // namespace zelmo
