/*
 * Describes one incoming call for the system's call screen, with defaults for nearly everything.
 * CallPush::incomingCall fills in the id, the caller's name and number and the extra data, and
 * leaves the other fields as they are here; PushPlatform::showIncomingCall then takes the result.
 */
#pragma once

#include "base/json.h"
#include "core/theme/theme_colors.h"

#include <QString>

namespace zelmo {

// What the operating system's incoming-call screen shows for a call push, and how.
struct NativeIncomingCall {
    QString id;
    QString callerName;
    QString handle;  // the caller's number
    QString appName = QStringLiteral("Zelmo Call Center");
    bool video = false;
    // In milliseconds: 45000 is 45 seconds.
    int ringMs = 45000;
    bool accepted = false;
    bool showMissedCallNotification = true;
    QString missedCallSubtitle = QStringLiteral("Missed call");
    Json extra = Json::object();  // the push's whole data map

    struct Android {
        bool customNotification = true;
        bool showLogo = true;
        QString ringtone = QStringLiteral("incoming_call");
        // The colours are looked up anew for each call object built, and the object then keeps
        // them as text.
        QString backgroundColor = ThemeColors::callNotification().background;
        QString actionColor = ThemeColors::callNotification().action;
        QString textColor = ThemeColors::callNotification().text;
        QString acceptText = QStringLiteral("Accept");
        QString declineText = QStringLiteral("Decline");
    } android;

    struct Ios {
        QString handleType = QStringLiteral("generic");
        bool supportsVideo = false;
        bool supportsTones = true;
        bool supportsHolding = true;
    } ios;
};

}  // namespace zelmo
