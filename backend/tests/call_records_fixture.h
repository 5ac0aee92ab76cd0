#pragma once

#include "backend_client.h"
#include "softphone_backend.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zelmo::backend_tests {

// Rows of one test for call records, voicemail and call analysis: created as the database owner for
// the seeded accounts, numbers carrying a tag of this test only, all removed after the test.
class CallRecordsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A finished call of `role` (null: nobody's) between two numbers; returns its id.
    QString call(const QString& role, const QString& from = {}, const QString& to = {}, const QString& extraColumns = {},
                 const QString& extraValues = {});
    QString recording(const QString& callId);  // not stored yet
    // A finished analysis with one topic and one action item.
    QString analysis(const QString& callId);
    // A voicemail assigned to `role` (empty: nobody), optionally for a contact.
    QString voicemail(const QString& role, const QString& contactId = {});
    QString contact(const QString& name);

    // The ids (or `key`) of the rows a REST read returns to `role`, sorted.
    QStringList seen(const QString& role, const QString& path, const char* key = "id");
    // One value of the first row of an owner-side query, as text.
    QString value(const QString& query) const;
    // "(a,b,c)" for an in-filter.
    static QString inList(const QStringList& ids);
    static QStringList sorted(QStringList ids);

    BackendClient client;
    SoftphoneBackend backend{client};
    QString tag;  // digits unique to this test, part of every number it makes

private:
    QString insert(const QString& statement);

    QStringList m_calls;
    QStringList m_voicemails;
    QStringList m_contacts;
};

}  // namespace zelmo::backend_tests
