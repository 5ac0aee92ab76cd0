#include "passcode/passcode_rules.h"

#include "base/json.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace zelmo;

namespace {

// The table the backend's passcode functions are tested with too, so the gate and the server agree.
TEST(PasscodeRulesTest, TheGateRefusesWhatTheBackendRefuses) {
    QFile file(QStringLiteral(ZELMO_PASSCODE_RULE_CASES));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    const Json cases = Json::parse(text.begin(), text.end());
    ASSERT_FALSE(cases.empty());
    for (const Json& c : cases) {
        const QString passcode = QString::fromStdString(c["passcode"].get<std::string>());
        SCOPED_TRACE(passcode.toStdString());
        const std::optional<QString> refusal = PasscodeRules::refusal(passcode);
        EXPECT_EQ(refusal.value_or(QString()).toStdString(), c["refusal"].is_null() ? "" : c["refusal"].get<std::string>());
    }
}

}  // namespace
