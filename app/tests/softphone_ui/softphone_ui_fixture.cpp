/*
 * Builds the setting for the softphone tests: a provider container whose session, softphone,
 * clocks and data are replaced by fakes that the fixture owns. Tests act through those fakes, by
 * publishing a sign-in, setting a softphone state or moving the clock, and each such helper
 * settles the event loop so that the widgets have caught up on return. The overlay works on the
 * container by reference, so the widgets have to be destroyed first.
 */
#include "softphone_ui_fixture.h"

#include "features/auth/application/session_controller.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/softphone/application/caller_id_options_provider.h"
#include "features/softphone/data/disposition_repository.h"
#include "features/softphone/presentation/animations_disabled_provider.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/preferences_store_provider.h"
#include "shared/providers/ui_clock_provider.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelmo::test {
namespace {

// Keys the fake profile and the published sign-in alike; the two must match for the session to
// find its profile.
const QString kUserId = QStringLiteral("agent-1");

}  // namespace

SoftphoneUiFixture::SoftphoneUiFixture()
    : auth(std::make_shared<FakeAuthRepository>(clock)), softphone(std::make_shared<FakeSoftphone>(clock)) {
    auth->profiles[kUserId] = profileOf(kUserId, true, QStringLiteral("available"), QStringLiteral("Ada Agent"));
    // Both clock providers get the same manual clock, so one advance moves them together. The
    // overrides given as lambdas read the fixture's members when the provider is computed, so a
    // test can still fill them after construction, but before the first read.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(auth)),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWith(softphoneControllerProvider, [this] { return softphone; }),
        state::overrideWith(callerIdOptionsProvider,
                            [this](state::Ref&) -> QCoro::Task<QList<CallerIdOption>> { co_return callerIds; }),
        state::overrideWithValue(dispositionsProvider, std::vector<CallDisposition>{{QStringLiteral("d1"), QStringLiteral("Interested")}}),
        state::overrideWith(contactPickerProvider,
                            [this](state::Ref&) -> QCoro::Task<std::vector<Contact>> { co_return contacts; }),
        state::overrideWith(animationsDisabledProvider, [this](state::Ref&) { return animationsDisabled; }),
        state::overrideWithValue(preferencesStoreProvider, &preferences),
    });
    // Built now so that it already exists when signIn() publishes its event.
    container->read(sessionControllerProvider);
    container->read(softphoneControllerProvider);  // built, so that the test can set its state at once
}

SoftphoneUiFixture::~SoftphoneUiFixture() {
    // Widgets go before the container they use. A test may have removed the layout already, in
    // which case this deletes null.
    delete window->layout();
    // Direct children only: each deletes its own descendants, and a recursive list would delete
    // those twice.
    qDeleteAll(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    container.reset();
}

void SoftphoneUiFixture::signIn() {
    // The user is set before the event goes out, so that code reacting to the event finds them in
    // the repository.
    auth->userId = kUserId;
    auth->publish(supabase::AuthChangeEvent::SignedIn, kUserId);
    // Moves no time; it only lets the work started by the event run.
    advance(std::chrono::milliseconds(0));
}

void SoftphoneUiFixture::signOut() {
    auth->userId.reset();
    auth->publish(supabase::AuthChangeEvent::SignedOut);
    advance(std::chrono::milliseconds(0));
}

// Expects a window without a layout, so an earlier overlay and its layout must be removed first.
void SoftphoneUiFixture::showOverlay(int width, int height, QWidget* page) {
    if (!page) {
        auto* placeholder = new QLabel(QStringLiteral("Page"));
        placeholder->setAlignment(Qt::AlignCenter);
        page = placeholder;
    }
    overlay = new SoftphoneOverlay(*container, page);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(overlay);
    resizeWindow(width, height);
    settle();
}

void SoftphoneUiFixture::setState(const SoftphoneState::Fields& fields) {
    // Replaces the whole state. Fields left out return to their defaults, so passing just a status
    // also ends any call or invite.
    softphone->set(SoftphoneState(fields));
    settle();
}

void SoftphoneUiFixture::advance(std::chrono::milliseconds by) {
    // Work still queued may start timers, and these have to be on the clock before it moves. The
    // second settle handles whatever came due.
    settle();
    clock.advance(by);
    settle();
}

QStringList SoftphoneUiFixture::visibleTexts(const QWidget* root) {
    QStringList texts;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        // Asks about visibility relative to the window, so the answer does not depend on the
        // window itself being shown.
        if (label->isVisibleTo(root->window()) && !label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

QAbstractButton* SoftphoneUiFixture::button(const QWidget* root, const QString& text) {
    for (QAbstractButton* candidate : root->findChildren<QAbstractButton*>()) {
        if ((candidate->text() == text || candidate->accessibleName() == text) && candidate->isVisibleTo(root->window())) {
            return candidate;
        }
    }
    return nullptr;
}

ActiveCall SoftphoneUiFixture::call(ringlane::CallState state, bool incoming) {
    ActiveCall::Fields fields;
    fields.clientCallId = QStringLiteral("call-1");
    fields.remoteNumber = QStringLiteral("+12125550101");
    fields.contactName = QStringLiteral("Ada Answers");
    fields.isIncoming = incoming;
    fields.startedAt = QDateTime(QDate(2025, 1, 1), QTime(11, 58), Qt::UTC);
    // Only these states carry an answer time, 30 seconds after the start (11:58:00 and 11:58:30).
    // A ringing or connecting call has none.
    if (state == ringlane::CallState::active || state == ringlane::CallState::held || state == ringlane::CallState::done) {
        fields.answeredAt = QDateTime(QDate(2025, 1, 1), QTime(11, 58, 30), Qt::UTC);
    }
    fields.state = state;
    fields.isOnHold = state == ringlane::CallState::held;
    return ActiveCall(fields);
}

IncomingCall SoftphoneUiFixture::invite(const QString& callId, std::optional<QString> name, std::optional<QString> contactId,
                                        const QString& toNumber) {
    IncomingCall incoming;
    incoming.callId = callId;
    // The other ids follow from the call id, so "c1" gives "session-c1" and "log-c1", and two
    // invites with different ids differ in all three.
    incoming.sessionId = QStringLiteral("session-") + callId;
    incoming.callLogId = QStringLiteral("log-") + callId;
    incoming.fromNumber = QStringLiteral("+12125550108");
    incoming.toNumber = toNumber;
    incoming.contactName = std::move(name);
    incoming.contactId = std::move(contactId);
    incoming.receivedAt = QDateTime(QDate(2025, 1, 1), QTime(11, 59), Qt::UTC);
    return incoming;
}

}  // namespace zelmo::test
