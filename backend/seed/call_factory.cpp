/*
 * Produces synthetic call records, drawing each choice from a random source that the caller passes
 * in. owners() deals out user ids for a whole batch, timeOnDay() picks a start time, and make()
 * joins the two into one call, drawing the status first because ring time, talk time, hangup cause
 * and cost follow from it. An empty owner stands for an unassigned call throughout. The draws
 * share one sequence, so adding, dropping or reordering one shifts what later draws are used for.
 */
#include "call_factory.h"

#include "demo_catalog.h"
#include "telephony_sim/audio/seeded_random.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace zelmo::seed {
namespace {

const QString kSharedLine = QStringLiteral("+12125550100");

// The share of calls that goes to one demo account.
struct Share {
    const char* email;
    double share;
};

// Together with kUnassigned these add up to 0.30, so owners() has about 70 % of the calls left for
// the other staff.
constexpr Share kShares[] = {
    {"agent@zelmo.local", 0.20}, {"super-admin@zelmo.local", 0.04}, {"admin@zelmo.local", 0.03}, {"member@zelmo.local", 0.015}};
constexpr double kUnassigned = 0.015;

// Gives "+1" and ten digits, for example +13125552040. The index range 0 to 7 has to follow the
// length of the area list.
QString unknownNumber(telsim::SeededRandom& random) {
    static const QStringList areas{QStringLiteral("213"), QStringLiteral("312"), QStringLiteral("404"), QStringLiteral("503"),
                                   QStringLiteral("602"), QStringLiteral("702"), QStringLiteral("808"), QStringLiteral("919")};
    // Built by joining: in a pattern "%1555" would read as the placeholder %15.
    return QStringLiteral("+1") + areas[random.between(0, 7)] + QStringLiteral("555") + QString::number(random.between(2000, 2999));
}

// One roll from 0 to 99 is compared with cumulative limits, so the gap between two limits is the
// percentage: 58 completed, then 10 no_answer, 6 busy, and so on up to 100. A new outcome has to
// take its points from a neighbour.
QString statusFor(telsim::SeededRandom& random, bool inbound, bool unassigned) {
    const int roll = random.between(0, 99);
    // Unassigned calls split 50/30/20 and are never completed, so they get no talk time and no
    // disposition.
    if (unassigned) {
        return roll < 50 ? QStringLiteral("voicemail") : roll < 80 ? QStringLiteral("no_answer") : QStringLiteral("canceled");
    }
    if (roll < 58) return QStringLiteral("completed");
    if (roll < 68) return QStringLiteral("no_answer");
    if (roll < 74) return QStringLiteral("busy");
    // Only inbound calls can become voicemail. Outbound ones add these 8 points to no_answer,
    // which makes 18 in 100 for them.
    if (roll < 82) return inbound ? QStringLiteral("voicemail") : QStringLiteral("no_answer");
    if (roll < 89) return QStringLiteral("canceled");
    if (roll < 93) return QStringLiteral("failed");
    if (roll < 98) return QStringLiteral("rejected");
    return roll < 99 ? QStringLiteral("initiating") : QStringLiteral("ringing");
}

// Completed and voicemail calls fall through to normal_clearing. Only a failed call uses up a draw
// here.
QString hangupCauseOf(const QString& status, telsim::SeededRandom& random) {
    if (status == QLatin1String("busy")) return QStringLiteral("user_busy");
    if (status == QLatin1String("no_answer")) return QStringLiteral("no_answer");
    if (status == QLatin1String("canceled")) return QStringLiteral("originator_cancel");
    if (status == QLatin1String("rejected")) return QStringLiteral("call_rejected");
    if (status == QLatin1String("failed")) {
        return random.chance(0.5) ? QStringLiteral("unallocated_number") : QStringLiteral("network_out_of_order");
    }
    return QStringLiteral("normal_clearing");
}

// Ringing time before the outcome, by status.
int ringSecondsOf(const QString& status, telsim::SeededRandom& random) {
    if (status == QLatin1String("no_answer")) return random.between(30, 45);
    if (status == QLatin1String("busy")) return random.between(1, 4);
    if (status == QLatin1String("rejected")) return random.between(2, 10);
    if (status == QLatin1String("failed")) return random.between(0, 3);
    return random.between(3, 25);
}

}  // namespace

// The result points into the staff list of m_people and is null when no id matches, which make()
// takes as an unassigned call.
const StaffMember* CallFactory::staffById(const QString& id) const {
    const auto found = std::find_if(m_people.staff.begin(), m_people.staff.end(),
                                    [&id](const StaffMember& member) { return member.id == id; });
    return found != m_people.staff.end() ? &*found : nullptr;
}

// Fills the list in blocks (named accounts, unassigned, everybody else), cuts it to size and
// shuffles it. With count 10 the named accounts get 2, 1, 1 and 1, one call is unassigned, and 4
// go to the others.
std::vector<QString> CallFactory::owners(telsim::SeededRandom& random, int count) const {
    std::vector<QString> owners;
    owners.reserve(static_cast<std::size_t>(count));
    std::vector<QString> others;
    for (const StaffMember& member : m_people.staff) {
        // Accounts with a fixed share stay out of the pool, or they would get calls on top of it.
        const bool named = std::any_of(std::begin(kShares), std::end(kShares),
                                       [&member](const Share& share) { return member.email == QLatin1String(share.email); });
        if (!named) {
            // Agents take calls all day; the other admins now and then.
            for (int weight = member.role == QLatin1String("agent") ? 3 : 1; weight > 0; --weight) {
                others.push_back(member.id);
            }
        }
    }
    for (const Share& share : kShares) {
        // A missing demo account is skipped, and the filling loop below hands its share to the
        // others.
        if (const StaffMember* member = m_people.byEmail(QLatin1String(share.email))) {
            owners.insert(owners.end(), static_cast<std::size_t>(std::ceil(count * share.share)), member->id);
        }
    }
    owners.insert(owners.end(), static_cast<std::size_t>(std::ceil(count * kUnassigned)), QString());
    // Walks the weighted pool round and round. With two agents and one admin it has 7 entries, so
    // each agent gets about 3 of every 7 calls. With an empty pool the remaining calls are
    // unassigned.
    for (std::size_t i = 0; owners.size() < static_cast<std::size_t>(count); ++i) {
        owners.push_back(others.empty() ? QString() : others[i % others.size()]);
    }
    // Rounding up can overshoot a small count: for count 1 the blocks hold up to 5 entries.
    // Cutting before the shuffle keeps the entries at the front, so the first named account wins.
    owners.resize(static_cast<std::size_t>(count));
    for (std::size_t i = owners.size(); i > 1; --i) {
        std::swap(owners[i - 1], owners[random.next() % i]);
    }
    return owners;
}

SeededCall CallFactory::make(telsim::SeededRandom& random, const QDateTime& startedAt, const QString& owner) const {
    const StaffMember* member = staffById(owner);
    SeededCall call;
    call.id = random.uuid();
    call.controlId = QStringLiteral("v3:") + QString::number(random.next(), 16) + QString::number(random.next() & 0xFFFF, 16);
    call.userId = member ? member->id : QString();
    // Without a member the call is always inbound, and the short circuit then skips the draw.
    const bool inbound = !member || random.chance(0.4);
    call.direction = inbound ? QStringLiteral("inbound") : QStringLiteral("outbound");
    QString other;
    // The check for empty contacts also keeps the modulo below from dividing by zero.
    if (!m_people.contacts.empty() && random.chance(0.7)) {
        const ContactEntry& contact = m_people.contacts[random.next() % m_people.contacts.size()];
        other = contact.phone;
        call.contactId = contact.id;
    } else {
        other = unknownNumber(random);
    }
    const QString line = member ? member->line : kSharedLine;
    call.fromNumber = inbound ? other : line;
    call.toNumber = inbound ? line : other;
    call.status = statusFor(random, inbound, !member);
    call.startedAt = startedAt;
    // These calls return without an end, duration, cost or hangup cause, so readers have to check
    // the status before they use those fields.
    if (call.status == QLatin1String("initiating") || call.status == QLatin1String("ringing")) {
        return call;  // never closed: the stale rows a call centre ends up with
    }
    const int ring = ringSecondsOf(call.status, random);
    int talk = 0;
    int after = 0;
    if (call.status == QLatin1String("completed")) {
        // Talk lasts 20 to 180 seconds, and about a third of the calls run 60 to 1200 seconds
        // longer.
        talk = random.between(20, 180) + (random.chance(0.35) ? random.between(60, 1200) : 0);
        call.answeredAt = startedAt.addSecs(ring);
        // The index range 0 to 4 needs at least five entries in the catalog list, here and for the
        // notes below.
        call.disposition = random.chance(0.65) ? DemoCatalog::dispositions()[random.between(0, 4)] : QString();
        call.notes = random.chance(0.2) ? DemoCatalog::callNotes()[random.between(0, 4)] : QString();
    } else if (call.status == QLatin1String("voicemail")) {
        after = random.between(15, 60);  // the message being left
        call.answeredAt = startedAt.addSecs(ring);
    } else if (!inbound && call.status == QLatin1String("no_answer") && random.chance(0.3)) {
        call.disposition = QStringLiteral("Left Voicemail");
    }
    // Voicemail time counts towards the duration but not towards talkSeconds: 10 seconds of
    // ringing and a 30 second message give 40 and 0.
    const int duration = ring + talk + after;
    call.endedAt = startedAt.addSecs(duration);
    call.durationSeconds = duration;
    call.talkSeconds = talk;
    call.hangupCause = hangupCauseOf(call.status, random);
    const double perMinute = inbound ? 0.0045 : 0.0085;
    // Each started minute is charged in full and the sum is rounded to four decimals. An outbound
    // call of 61 seconds costs 2 * 0.0085 = 0.017, and one of 0 seconds costs nothing.
    call.cost = std::round(std::ceil(duration / 60.0) * perMinute * 10000) / 10000;
    return call;
}

QDateTime CallFactory::timeOnDay(telsim::SeededRandom& random, const QDateTime& now, int daysAgo) {
    const QDateTime dayStart = now.toLocalTime().date().addDays(-daysAgo).startOfDay();
    const int seconds = random.chance(0.8) ? random.between(8 * 3600, 18 * 3600) : random.between(6 * 3600, 23 * 3600);
    const QDateTime latest = now.addSecs(-300);
    QDateTime time = dayStart.addSecs(seconds);
    // Matters for daysAgo 0, when the drawn hour may still lie ahead. The time is then drawn again
    // between midnight and five minutes before now.
    if (time > latest) {
        // In the first five minutes of a day the span would be negative. Raising it to 1 keeps the
        // modulo valid and yields midnight itself.
        const qint64 span = std::max<qint64>(1, dayStart.secsTo(latest));
        time = dayStart.addSecs(static_cast<qint64>(random.next() % static_cast<std::uint64_t>(span)));
    }
    return time;
}

}  // namespace zelmo::seed
