/*
 * Sets up how the demo's phone lines are answered: ring groups, numbers, routing, opening hours
 * and holidays. run() checks whether the step is needed and wraps write() in a transaction
 * together with the mark. Inside write() the order matters, because later statements look up what
 * earlier ones stored: routing finds groups by name, and the opening hours copy the time zone that
 * the routing update has just set. Dates are worked out from the day passed in, so the holidays
 * suit the time of seeding.
 */
#include "routing_seed.h"

#include <stdexcept>

namespace zelmo::seed {
namespace {

// The schema and table are created outside run()'s transaction and only if absent, so the check
// works on a database that no step has touched yet.
bool alreadySeeded(gateway::PgConnection& db) {
    db.exec(QStringLiteral("create schema if not exists zelmo_meta; "
                           "create table if not exists zelmo_meta.demo_seed (step text primary key, calls integer, "
                           "done_at timestamptz not null default now())"));
    // Routing somebody has started (a ring group made before the demo came) is left as it is.
    return db.exec(QStringLiteral("select 1 from zelmo_meta.demo_seed where step = 'routing' "
                                  "union all select 1 from public.ring_groups limit 1"))
               .rows() > 0;
}

// The next date with this month and day from `today` on, or the last one before it.
QDate next(const QDate& today, int month, int day) {
    // A day that is today counts as the next one: on 25 December 2025 the next Christmas is that
    // same day, and on the 26th it is 25 December 2026. The month and day must exist in every
    // year, so 29 February would not do.
    const QDate thisYear(today.year(), month, day);
    return thisYear >= today ? thisYear : thisYear.addYears(1);
}
QDate last(const QDate& today, int month, int day) {
    // Today itself doesn't count here: on 4 July 2025 the last 4 July is that of 2024, which keeps
    // the result strictly in the past.
    const QDate thisYear(today.year(), month, day);
    return thisYear < today ? thisYear : thisYear.addYears(-1);
}

}  // namespace

// `today` serves the holiday dates only; the purchase dates of the numbers come from the
// database's own clock.
RoutingOutcome RoutingSeed::run(gateway::PgConnection& db, const QDate& today) {
    if (alreadySeeded(db)) {
        return {};
    }
    db.exec(QStringLiteral("begin"));
    const RoutingOutcome outcome = write(db, today);
    db.exec(QStringLiteral("insert into zelmo_meta.demo_seed (step) values ('routing')"));
    db.exec(QStringLiteral("commit"));
    return outcome;
}

// Must run inside the caller's transaction, since it neither opens one nor marks the step. Numbers
// are upserted, and a row that already existed is returned along with the new ones, so
// outcome.numbers counts all six listed lines and not just the added ones. An existing line keeps
// its caller name, its status and any purchase date it has.
RoutingOutcome RoutingSeed::write(gateway::PgConnection& db, const QDate& today) {
    // All five accounts must exist before anything is written. The member insert below joins on
    // their e-mails, and an absent one would drop out of its group without an error.
    if (db.exec(QStringLiteral("select 1 from public.profiles where email in ('agent@zelmo.local', 'agent2@zelmo.local', "
                               "'agent3@zelmo.local', 'agent4@zelmo.local', 'admin@zelmo.local')"))
            .rows() != 5) {
        throw std::runtime_error("the demo accounts of backend/run's seed are missing (run backend/run start)");
    }
    RoutingOutcome outcome;
    outcome.added = true;
    // One statement creates the groups and their members. The member insert takes the new ids from
    // `made`, because parts of one PostgreSQL statement don't see each other's new rows in the
    // table itself. `members` runs although nothing reads it, and the final select counts the
    // three groups. Night shift is inactive and gets no members.
    outcome.groups = db.exec(QStringLiteral(
        "with made as (insert into public.ring_groups (name, strategy, ring_timeout, is_active) "
        "              values ('Sales', 'simultaneous', 20, true), ('Support', 'sequential', 30, true), "
        "                     ('Night shift', 'round_robin', 25, false) "
        "              returning id, name), "
        "     members as (insert into public.ring_group_members (ring_group_id, user_id, priority) "
        "                 select made.id, p.id, m.priority "
        "                   from (values ('Sales', 'agent@zelmo.local', 1), ('Sales', 'agent2@zelmo.local', 2), "
        "                                ('Sales', 'agent3@zelmo.local', 3), ('Support', 'admin@zelmo.local', 1), "
        "                                ('Support', 'agent4@zelmo.local', 2), ('Support', 'agent2@zelmo.local', 3)) "
        "                        as m (group_name, email, priority) "
        "                   join made on made.name = m.group_name "
        "                   join public.profiles p on p.email = m.email "
        "                 returning 1) "
        "select id from made"))
                         .rows();

    // The lines of backend/run's seed keep their names and state; the three new ones are added.
    outcome.numbers = db.exec(QStringLiteral(
        "insert into public.phone_numbers (phone_number, caller_id_name, status, number_type, country_code, supports_voice, "
        "                                  supports_sms, supports_mms, monthly_cost, purchased_at) "
        "values ('+12125550100', 'Zelmo Call Center', 'active', 'local', 'US', true, true, false, 1.00, now() - interval '400 days'), "
        "       ('+12125550110', 'Zelmo Supervisor', 'active', 'local', 'US', true, true, false, 1.00, now() - interval '400 days'), "
        "       ('+12125550111', 'Zelmo Sales', 'active', 'local', 'US', true, true, false, 1.00, now() - interval '400 days'), "
        "       ('+13105550142', 'Zelmo West', 'active', 'local', 'US', true, false, false, 1.00, now() - interval '90 days'), "
        "       ('+18885550163', 'Zelmo Support', 'active', 'toll_free', 'US', true, false, false, 2.00, now() - interval '30 days'), "
        "       ('+16465550187', null, 'pending', 'local', 'US', true, true, false, 1.00, null) "
        "on conflict (phone_number) do update "
        "  set number_type = excluded.number_type, country_code = excluded.country_code, "
        "      supports_voice = excluded.supports_voice, supports_sms = excluded.supports_sms, "
        "      supports_mms = excluded.supports_mms, monthly_cost = excluded.monthly_cost, "
        "      purchased_at = coalesce(phone_numbers.purchased_at, excluded.purchased_at) "
        "returning id"))
                          .rows();

    // Held lines ring their holder; the others as listed. A target is a demo account or a group.
    db.exec(QStringLiteral("update public.phone_numbers set routing_type = 'user', routing_target = assigned_user_id "
                           " where assigned_user_id is not null and routing_type = 'voicemail' and routing_target is null"));
    // Each target is looked up first as an account's e-mail and then as a group's name, so 'Sales'
    // finds no profile and resolves to the group; a null target stays null, as for the after-hours
    // voicemail. The groups and numbers must therefore exist already. This comes after the update
    // for held lines and so has the last word on the three numbers listed; the others keep what
    // they had.
    db.exec(QStringLiteral(
        "update public.phone_numbers n "
        "   set routing_type = r.routing_type, "
        "       routing_target = coalesce((select id from public.profiles where email = r.target), "
        "                                 (select id from public.ring_groups where name = r.target)), "
        "       timezone = r.zone, ring_timeout = r.ring_timeout, after_hours_routing = r.after_hours, "
        "       after_hours_target = coalesce((select id from public.profiles where email = r.after_hours_target), "
        "                                     (select id from public.ring_groups where name = r.after_hours_target)), "
        "       voicemail_greeting = r.greeting, whisper_message = r.whisper "
        "  from (values ('+12125550100', 'ring_group', 'Sales', 'America/New_York', 25, 'voicemail', null, "
        "                'Thanks for calling Zelmo. We are open Monday to Friday, nine to five. Leave a message and we "
        "will call you back.', 'Sales line'), "
        "               ('+13105550142', 'user', 'agent2@zelmo.local', 'America/Los_Angeles', 30, 'ring_group', 'Support', "
        "                null, null), "
        "               ('+18885550163', 'ring_group', 'Support', 'America/Chicago', 20, 'user', 'agent@zelmo.local', "
        "                null, 'Toll-free support')) "
        "       as r (number, routing_type, target, zone, ring_timeout, after_hours, after_hours_target, greeting, whisper) "
        " where n.phone_number = r.number"));
    // Crossing two lines with days 0 to 6 gives fourteen rows, closed on 0 and 6, the weekend. The
    // second line opens at 22:00 and closes at 06:00, so its hours run past midnight and code
    // reading them must accept a closing time earlier than the opening one. The toll-free line
    // gets no hours. Days that already have a row are left alone.
    db.exec(QStringLiteral(
        "insert into public.business_hours (phone_number_id, day_of_week, open_time, close_time, is_closed, timezone) "
        "select n.id, d.day, h.open_time, h.close_time, d.day not between 1 and 5, n.timezone "
        "  from (values ('+12125550100', time '09:00', time '17:00'), ('+13105550142', time '22:00', time '06:00')) "
        "       as h (number, open_time, close_time) "
        "  join public.phone_numbers n on n.phone_number = h.number "
        " cross join generate_series(0, 6) as d (day) "
        "on conflict (phone_number_id, day_of_week) do nothing"));

    // Kept as a date because New Year's Day is derived from it.
    const QDate christmas = next(today, 12, 25);
    gateway::SqlParams dates;
    const QString past = dates.add(last(today, 7, 4).toString(Qt::ISODate));
    const QString coming = dates.add(christmas.toString(Qt::ISODate));
    // Taken from the year of that Christmas and not from today's, so it falls a week after it:
    // seeding on 1 January 2025 gives Christmas 2025 and 1 January 2026.
    const QString newYear = dates.add(QDate(christmas.year() + 1, 1, 1).toString(Qt::ISODate));
    // The first two holidays name no line, while New Year's Day belongs to the shared line, looked
    // up by its number, which the upsert above has made sure exists.
    outcome.holidays = db.exec(
        QStringLiteral("insert into public.holidays (holiday_date, name, phone_number_id) "
                       "values (%1::date, 'Independence Day', null), (%2::date, 'Christmas Day', null), "
                       "       (%3::date, 'New Year''s Day', (select id from public.phone_numbers where phone_number = '+12125550100')) "
                       "returning id")
            .arg(past, coming, newYear),
        dates)
                           .rows();
    // The account the telephony stand-in plays: its connection and profiles, and a 10DLC registration
    // under review.
    db.exec(QStringLiteral("update public.telnyx_settings set connection_id = coalesce(connection_id, 'conn-zelmo-demo'), "
                           "messaging_profile_id = coalesce(messaging_profile_id, 'mp-zelmo-demo'), "
                           "outbound_voice_profile_id = coalesce(outbound_voice_profile_id, 'ovp-zelmo-demo'), "
                           "dlc_status = 'pending' where dlc_status = 'not_registered'"));
    // Only groups, numbers and holidays are counted; members, opening hours and the settings
    // update are not reported. That update applies only while the registration is still
    // 'not_registered', and it keeps ids that are already set.
    return outcome;
}

}  // namespace zelmo::seed
