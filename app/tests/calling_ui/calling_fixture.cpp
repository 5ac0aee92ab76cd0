/*
 * Builds the world that the calling page tests run in. The fake softphone counts or records many
 * of its operations and throws from some of them on request, and its state changes only through
 * set(), which a test calls directly or an operation calls for it. The fixture swaps these fakes
 * into a provider container, so the real page reads them as it would read the live ones. Contacts
 * come from one member vector, which feeds both the contact picker and the REST reply. The
 * container has to exist before the router starts or the softphone is touched.
 */
#include "calling_fixture.h"

#include "core/errors/app_failure.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/softphone/application/caller_id_options_provider.h"
#include "features/softphone/data/disposition_repository.h"
#include "features/softphone/presentation/calling_center_screen.h"
#include "row_values.h"

#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"

namespace zelmo::test {
namespace {

// Being a coroutine, it keeps the exception in its task, so the failure surfaces where the caller
// awaits it and not at the plain call.
QCoro::Task<> failWhen(bool fail) {
    if (fail) {
        throw AppFailure(QStringLiteral("That did not work."));
    }
    co_return;
}

// The list is copied when the picker loads, so a test has to fill `contacts` before that; later
// additions do not reach a list already loaded.
QCoro::Task<std::vector<Contact>> contactsOf(const std::vector<Contact>* contacts) { co_return *contacts; }

// The contacts as the backend lists them; the number search of the dial pad keeps what fits itself.
Json contactRows(const std::vector<Contact>& contacts) {
    // Starts as an explicit array, so that having no contacts yields an empty list and not a JSON
    // null.
    Json rows = Json::array();
    for (const Contact& contact : contacts) {
        rows.push_back({{"id", contact.id.toStdString()},
                        {"full_name", contact.fullName.toStdString()},
                        {"phone_primary", textOrNull(contact.phonePrimary)},
                        {"phone_mobile", textOrNull(contact.phoneMobile)},
                        {"phone_alt", textOrNull(contact.phoneAlt)}});
    }
    return rows;
}

}  // namespace

QCoro::Task<> FakeSoftphone::connect() {
    ++connects;
    co_return;
}

QCoro::Task<> FakeSoftphone::dial(QString number, std::optional<QString> fromNumber) {
    // Recorded ahead of the failure check, so a dial that fails still appears in `dials`.
    dials.emplace_back(number, fromNumber);
    co_await failWhen(failDial);
    // A failed dial has already thrown here, so only a successful one can bring up the ringing
    // call. With the flag off the state stays as it was and the test moves the call along itself.
    if (callUpAfterDial) {
        set(softphoneState(SoftphoneStatus::registered, ringlane::CallState::ringing));
    }
}

QCoro::Task<> FakeSoftphone::hangup() {
    ++hangups;
    co_return;
}

QCoro::Task<> FakeSoftphone::setSpeakerphone(bool enabled) {
    speakerCalls.push_back(enabled);
    co_await failWhen(failDevices);
}

QCoro::Task<> FakeSoftphone::selectAudioInput(QString deviceId) {
    // The check comes first here, unlike in setSpeakerphone: a refused device never lands in
    // `selectedInputs`.
    co_await failWhen(failDevices);
    selectedInputs.push_back(deviceId);
}

QCoro::Task<> FakeSoftphone::selectAudioOutput(QString) { co_await failWhen(failDevices); }

QCoro::Task<AudioDeviceProbe> FakeSoftphone::probeAudioDevices() { co_return probe; }

QCoro::Task<> FakeSoftphone::setNoiseCancellation(NoiseCancellationMode mode) {
    // The new mode is published only after the check, so a failing switch leaves the state showing
    // the old one. Echo cancellation and gain control below keep the same order.
    co_await failWhen(failDevices);
    set(current().copyWith({.noiseCancellation = mode}));
}

QCoro::Task<> FakeSoftphone::setEchoCancellation(bool enabled) {
    co_await failWhen(failDevices);
    set(current().copyWith({.echoCancellation = enabled}));
}

QCoro::Task<> FakeSoftphone::setAutoGainControl(bool enabled) {
    co_await failWhen(failDevices);
    set(current().copyWith({.autoGainControl = enabled}));
}

SoftphoneState softphoneState(SoftphoneStatus status, std::optional<ringlane::CallState> callState, bool incoming) {
    SoftphoneState::Fields fields;
    fields.status = status;
    if (callState) {
        // The call starts at 10:00:00 UTC. An active or held call counts as answered five seconds
        // later, at 10:00:05; in other states, such as ringing, answeredAt stays empty.
        const QDateTime started = QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC).toLocalTime();
        fields.call = ActiveCall({.clientCallId = QStringLiteral("call-1"),
                                  .callLogId = QStringLiteral("2b5c1a8e-5a9f-4a57-9d3c-111111111111"),
                                  .remoteNumber = QStringLiteral("+12125550101"),
                                  .contactName = QStringLiteral("Ada Answers"),
                                  .lineNumber = QStringLiteral("+12125550111"),
                                  .isIncoming = incoming,
                                  .startedAt = started,
                                  .answeredAt = *callState == ringlane::CallState::active ||
                                                        *callState == ringlane::CallState::held
                                                    ? std::optional(started.addSecs(5))
                                                    : std::nullopt,
                                  .state = *callState,
                                  .isOnHold = *callState == ringlane::CallState::held});
    }
    return SoftphoneState(fields);
}

CallingFixture::CallingFixture() {
    // Two minutes after the answer time in softphoneState(): 10:02:05 less 10:00:05 gives the talk
    // time of 02:00 that the dialog test expects.
    clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(10, 2, 5), Qt::UTC));
    // The handler reads `contacts` on each request, so rows a test adds after construction are
    // still served. Other paths get a 200 with a null body, which lets calls that need no result
    // succeed.
    transport->handler = [this](const supabase::HttpRequest& request) {
        if (request.url.path() == QStringLiteral("/rest/v1/contacts")) {
            return supabase::test::jsonReply(200, contactRows(contacts));
        }
        return supabase::test::jsonReply(200, Json(nullptr));
    };
    const QList<CallerIdOption> callerIds{
        {QStringLiteral("n1"), QStringLiteral("Sales"), QStringLiteral("+12125550111")},
        {QStringLiteral("n2"), std::nullopt, QStringLiteral("+12125550100")},
    };
    const std::vector<CallDisposition> dispositions{
        {QStringLiteral("d1"), QStringLiteral("Interested"), QStringLiteral("#15803D")},
        {QStringLiteral("d2"), QStringLiteral("Call back later"), QStringLiteral("#1D4ED8")},
        {QStringLiteral("d3"), QStringLiteral("Do Not Call"), QStringLiteral("#B91C1C")},
    };
    // Several overrides hold raw pointers into the fixture (the client, the clock, the contacts),
    // so those must stay alive for as long as the container uses them.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWith(softphoneControllerProvider, [] { return std::make_shared<FakeSoftphone>(); }),
        state::overrideWithValue(callerIdOptionsProvider, callerIds),
        state::overrideWithValue(dispositionsProvider, dispositions),
        state::overrideWithValue(supabaseClientProvider, client.get()),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWith(contactPickerProvider, [this](state::Ref&) { return contactsOf(&contacts); }),
    });
    startRouter({QStringLiteral("/"), QStringLiteral("/calling"), QStringLiteral("/sms")}, QStringLiteral("/calling"));
    // The fake's build() starts from a default state, so the registered one has to be set
    // afterwards, once the container exists.
    softphone().set(softphoneState(SoftphoneStatus::registered));
}

CallingCenterScreen* CallingFixture::openScreen(int width, int height) {
    screen = open<CallingCenterScreen>(width, height);
    return screen;
}

FakeSoftphone& CallingFixture::softphone() const {
    // The cast is unchecked and holds only because the container overrides this provider with a
    // FakeSoftphone.
    return static_cast<FakeSoftphone&>(container->notifier(softphoneControllerProvider));
}

void CallingFixture::setState(const SoftphoneState& next) {
    // Settles after publishing, so a test can look at the page right away; a bare
    // softphone().set() leaves that to the caller.
    softphone().set(next);
    settle();
}

}  // namespace zelmo::test
