/*
 * Checks that white space is tidied in any name, while capitals change only in a name typed in a
 * single case.
 */
#include "base/person_name.h"

#include <gtest/gtest.h>

using zelmo::PersonName;

TEST(PersonName, TidiesOnlyANameTypedInOneCase) {
    // "mARY  ann o'neil" mixes cases, so it loses just its double blank. Chinese characters and
    // digits have no case and stay as they are. The mathematical bold letters lie outside the
    // basic plane and are lower case with no title form: they survive unchanged, while "lee" after
    // them gains its capital.
    const struct {
        QString typed;
        QString tidy;
    } cases[] = {
        {QStringLiteral("QA-B Tester"), QStringLiteral("QA-B Tester")},
        {QStringLiteral("McDonald"), QStringLiteral("McDonald")},
        {QStringLiteral("de la Cruz"), QStringLiteral("de la Cruz")},
        {QStringLiteral("mARY  ann o'neil"), QStringLiteral("mARY ann o'neil")},
        {QStringLiteral("john smith"), QStringLiteral("John Smith")},
        {QStringLiteral("MARY O'NEIL"), QStringLiteral("Mary O'Neil")},
        {QStringLiteral("  anne-marie\t\r\nle  blanc "), QStringLiteral("Anne-Marie Le Blanc")},
        {QStringLiteral("ÉLODIE ÅSTRÖM"), QStringLiteral("Élodie Åström")},
        {QStringLiteral("e\u0301lodie"), QStringLiteral("E\u0301lodie")},  // the accent is a mark of its letter
        {QStringLiteral("李小龍"), QStringLiteral("李小龍")},
        {QStringLiteral("\U0001D41A\U0001D41B lee"), QStringLiteral("\U0001D41A\U0001D41B Lee")},
        {QStringLiteral(" 42 "), QStringLiteral("42")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PersonName::tidy(c.typed), c.tidy) << c.typed.toStdString();
    }
}
