/*
 * Checks that icon names from two places, string literals in the application's sources and the
 * icons returned by domain records, each shape to one glyph of the icon font. The sources are read
 * from disk when the test runs, so a literal in a newly added file is covered without a change
 * here. The list of audit actions is kept by hand.
 */
#include "icon_font_glyphs.h"

#include "features/attendance/domain/attendance_status.h"
#include "features/audit/domain/audit_entry.h"
#include "features/booking/domain/booking_status.h"
#include "features/booking/domain/delivery_status.h"
#include "features/leads/domain/lead_call_status.h"
#include "features/routing/domain/routing_type.h"
#include "shared/widgets/material_icons.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

bool isGlyphName(const QString& name) { return test::iconFontGlyphs(name) == 1; }

// The glyph names written in the application's sources that draw with the icon font: their
// UTF-16 literals.
QSet<QString> namesInSources() {
    // Captures what stands between u" and the next quote, so u"phone" yields phone. The word
    // boundary keeps a longer identifier that ends in u from matching.
    static const QRegularExpression literal(QStringLiteral(R"(\bu"([^"]*)\")"));
    QSet<QString> names;
    QDirIterator files(QStringLiteral(ZELMO_APP_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.fileName().contains(QLatin1String("/tests/")) || !file.open(QIODevice::ReadOnly)) {
            continue;
        }
        const QString source = QString::fromUtf8(file.readAll());
        // In a file that includes the icon header, every UTF-16 literal is taken for an icon name,
        // so one used there for other text is checked as a glyph too.
        if (!source.contains(QLatin1String("shared/widgets/material_icons.h"))) {
            continue;
        }
        for (const QRegularExpressionMatch& match : literal.globalMatch(source)) {
            names.insert(match.captured(1));
        }
    }
    return names;
}

// The names the records carry for their values.
QSet<QString> namesOfRecords() {
    QSet<QString> names;
    for (const auto value : BookingStatus::all()) {
        names.insert(BookingStatus(value).icon());
    }
    for (const auto value : DeliveryStatus::all()) {
        names.insert(DeliveryStatus(value).icon());
    }
    for (const auto value : LeadCallStatus::all()) {
        names.insert(LeadCallStatus(value).icon());
    }
    for (const auto value : RoutingType::all()) {
        names.insert(RoutingType(value).icon());
    }
    for (const auto value : {AttendanceStatus::active, AttendanceStatus::completed, AttendanceStatus::autoClosed}) {
        names.insert(AttendanceStatus(value).icon());
    }
    for (const char* action : {"listen_call", "whisper_call", "hangup_call", "buy_number", "release_number", "send_test_email",
                               "bulk_sms", "attendance_correction", "create_user", "delete_user", "update_user", "sync_numbers"}) {
        AuditEntry entry;
        entry.action = QString::fromLatin1(action);
        names.insert(entry.icon());
    }
    return names;
}

TEST(IconNamesTest, EveryNameTheApplicationAsksForIsAGlyphOfTheFont) {
    ASSERT_FALSE(MaterialIcons::family().isEmpty());
    ASSERT_TRUE(isGlyphName(QStringLiteral("check_circle")));
    // Two swapped letters must fail, or a pass for the collected names would prove nothing.
    ASSERT_FALSE(isGlyphName(QStringLiteral("check_circel")));

    const QSet<QString> inSources = namesInSources();
    // An empty scan would leave only the records' names to check and still pass, so one name known
    // to be in the sources is required.
    EXPECT_TRUE(inSources.contains(QStringLiteral("edit"))) << "the sources were not found";
    for (const QString& name : inSources + namesOfRecords()) {
        EXPECT_TRUE(isGlyphName(name)) << name.toStdString();
    }
}

}  // namespace
