/*
 * Times two ways of sending through the backend, texts and confirmation e-mails, and removes the
 * rows it made when the object is destroyed. Clients are signed in by the constructor, so signing
 * in is not part of a sample. Both methods record the numbers or row ids they create in members,
 * and the destructor deletes by those, which also covers a method that stopped early. The uploaded
 * file is the exception: email() removes it itself, while the template row still exists.
 */
#include "sending_bench.h"

#include "bench_backend.h"
#include "owner_sql.h"

#include "core/errors/app_failure.h"
#include "features/email/data/email_repository.h"
#include "features/sms/data/sms_repository.h"

#include "base/json.h"
#include "supabase/supabase_client.h"
#include "testing/await.h"

#include <QRandomGenerator>
#include <QUuid>

#include <cstdio>
#include <string>
#include <vector>

namespace zelmo::bench {
namespace {

constexpr int kTexts = 20;
constexpr int kMails = 5;
// 5,242,880 bytes, a multiple of four as randomBytes needs.
constexpr qsizetype kAttachmentBytes = 5 * 1024 * 1024;
constexpr const char* kSuperAdmin = "super-admin@zelmo.local";

// Random bytes, as a file that does not compress would be.
QByteArray randomBytes(qsizetype size) {
    // The buffer starts uninitialised and is filled in whole 32-bit words, so size must be a
    // multiple of 4. The attachment takes 1,310,720 words.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), size / qsizetype(sizeof(quint32)));
    return bytes;
}

// The quoted list of `values` for an SQL "in"; they are numbers this program made.
QString sqlList(const QStringList& values) { return QStringLiteral("'") + values.join(QStringLiteral("', '")) + QStringLiteral("'"); }

}  // namespace

SendingBench::SendingBench(OwnerSql& sql)
    : m_sql(sql),
      m_admin(BenchBackend::signedInClient(QString::fromLatin1(BenchBackend::kAdmin))),
      m_superAdmin(BenchBackend::signedInClient(QString::fromLatin1(kSuperAdmin))) {}

SendingBench::~SendingBench() {
    // An id is deleted only after the rows that are found by it or hold it. The messages are
    // looked up through their threads, so deleting the threads first would leave nothing to find
    // them by.
    if (!m_numbers.isEmpty()) {
        const QString numbers = sqlList(m_numbers);
        m_sql.run(QStringLiteral("delete from public.sms_logs where thread_id in "
                                 "(select id from public.sms_threads where contact_number in (%1))")
                      .arg(numbers));
        m_sql.run(QStringLiteral("delete from public.sms_threads where contact_number in (%1)").arg(numbers));
    }
    if (m_booking) {
        m_sql.run(QStringLiteral("delete from public.email_logs where booking_id = '%1'").arg(*m_booking));
        m_sql.run(QStringLiteral("delete from public.bookings where id = '%1'").arg(*m_booking));
    }
    if (m_template) {
        m_sql.run(QStringLiteral("delete from public.email_templates where id = '%1'").arg(*m_template));
    }
    // Last, because both the booking and the template carry this category's id.
    if (m_category) {
        m_sql.run(QStringLiteral("delete from public.booking_categories where id = '%1'").arg(*m_category));
    }
}

void SendingBench::sms(BenchFigures& figures) {
    const SmsRepository texts(m_admin.get());
    std::vector<double> sends;
    for (int i = 0; i < kTexts; ++i) {
        // The upper bound is exclusive and both bounds have seven digits, so the prefix is always
        // followed by exactly seven.
        const QString number = QStringLiteral("+1415") + QString::number(QRandomGenerator::global()->bounded(2'000'000, 9'999'999));
        // Recorded before the send, so that the destructor also clears up after a send that throws
        // or is refused.
        m_numbers.append(number);
        try {
            const auto start = Steady::now();
            const SendResult result = testing::await(texts.send(number, QStringLiteral("Your booking is confirmed")));
            const double ms = msSince(start);
            // One refused or failed text ends the method before figures.add, so the figure appears
            // only when all 20 were sent.
            if (result.sent != 1) {
                std::fprintf(stderr, "send-sms: %s was not sent (%s)\n", qPrintable(number),
                             qPrintable(result.firstBlockedReason().value_or(QStringLiteral("no reason given"))));
                return;
            }
            sends.push_back(ms);
        } catch (const AppFailure& failure) {
            std::fprintf(stderr, "send-sms: %s\n", qPrintable(failure.message()));
            return;
        }
    }
    figures.add("send-sms to a fresh number, through the stand-in", sends);
}

// Call this once per object: a second call would overwrite the three ids, and the destructor would
// then miss the first set of rows.
void SendingBench::email(BenchFigures& figures) {
    const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
    m_category = m_sql.run(QStringLiteral("insert into public.booking_categories (name) values ('Messaging bench %1') returning id").arg(tag));
    m_template = m_sql.run(QStringLiteral("insert into public.email_templates (category_id, subject, body_html) values "
                                          "('%1', 'Booking {{booking_reference}}', '<p>Dear {{name}}, the brochure is attached.</p>') "
                                          "returning id")
                               .arg(*m_category));
    m_booking = m_sql.run(QStringLiteral("insert into public.bookings (category_id, agent_id, name, number, email, schedule_date, "
                                         "schedule_time, timezone, booking_status, confirmed_at) values "
                                         "('%1', (select id from public.profiles where email = '%2'), 'Bench Client', "
                                         "'(212) 555-0142', 'client@example.com', current_date + 7, '13:30', 'EST', "
                                         "'confirmed', now()) returning id")
                              .arg(*m_category, QLatin1String(BenchBackend::kAdmin)));
    // An empty id means the insert returned nothing. The optionals are set by now in either case,
    // so emptiness is what has to be tested.
    if (m_category->isEmpty() || m_template->isEmpty() || m_booking->isEmpty()) {
        return;
    }
    const EmailRepository mail(m_superAdmin.get());
    // Declared outside the try so that the removal at the end can see it. It stays empty if the
    // upload throws, and then there is nothing to remove.
    std::optional<EmailAttachment> file;
    try {
        file = testing::await(mail.addAttachment(*m_template, QStringLiteral("brochure.pdf"), randomBytes(kAttachmentBytes)));
        std::vector<double> sends;
        for (int i = 0; i < kMails; ++i) {
            const auto start = Steady::now();
            // The admin's client sends, while the super admin's handles the file. skip_sms keeps a
            // text message out of the measured call.
            const Json reply = testing::await(m_admin->functions().invoke(
                QStringLiteral("send-booking-confirmation"), Json{{"booking_id", m_booking->toStdString()}, {"skip_sms", true}}));
            const double ms = msSince(start);
            // A reply without an email object or a status falls back to an empty status, which
            // counts as not sent.
            const Json email = reply.value("email", Json::object());
            if (email.value("status", std::string()) != "sent") {
                std::fprintf(stderr, "send-booking-confirmation: the e-mail was not sent: %s\n", reply.dump().c_str());
                break;
            }
            sends.push_back(ms);
        }
        // Unlike the texts, a failed mail only ends the loop: if the third fails, the first two
        // samples are still reported. An exception skips this step and drops them.
        if (!sends.empty()) {
            figures.add("confirmation e-mail with a 5 MB file, to the capture server", sends);
        }
    } catch (...) {
        std::fprintf(stderr, "send-booking-confirmation: %s\n", qPrintable(AppFailure::from(std::current_exception()).message()));
    }
    // Runs after success and failure alike. It has its own try because main catches nothing, so an
    // exception leaving here would end the program before the figures are printed.
    if (file) {
        try {
            testing::await(mail.removeAttachment(*file));
        } catch (...) {
            std::fprintf(stderr, "the 5 MB file stays in the bucket: %s\n",
                         qPrintable(AppFailure::from(std::current_exception()).message()));
        }
    }
}

}  // namespace zelmo::bench
