#pragma once

#include "../auth/fake_auth_repository.h"
#include "../widgets/widget_fixture.h"
#include "fake_softphone.h"

#include "features/contacts/domain/contact.h"
#include "features/softphone/domain/caller_id_option.h"

#include "platform/preferences_store.h"
#include "state/provider_container.h"

#include <QTemporaryDir>

#include <QAbstractButton>
#include <QList>

#include <memory>

namespace zelmo {
class SoftphoneOverlay;
}

namespace zelmo::test {

// The softphone's layers over a placeholder page, on a fake controller and a fake session, with
// the UI and application clocks both on the fixture's manual clock.
class SoftphoneUiFixture : public WidgetFixture {
protected:
    SoftphoneUiFixture();
    ~SoftphoneUiFixture() override;

    void signIn();
    void signOut();
    // Puts a SoftphoneOverlay over `page` (a plain placeholder when none) into the window at `width`.
    void showOverlay(int width, int height = 760, QWidget* page = nullptr);
    void setState(const SoftphoneState::Fields& fields);
    // Lets the clocks and the event loop move on.
    void advance(std::chrono::milliseconds by);

    // Every label text under `root` that is shown.
    static QStringList visibleTexts(const QWidget* root);
    // The shown button with this text (or accessible name), else null.
    static QAbstractButton* button(const QWidget* root, const QString& text);

    static ActiveCall call(ringlane::CallState state, bool incoming = false);
    static IncomingCall invite(const QString& callId, std::optional<QString> name, std::optional<QString> contactId,
                               const QString& toNumber = QStringLiteral("+12125550111"));

    // The signed-in user's preferences, in a file of the test's own.
    QTemporaryDir preferencesFolder;
    PreferencesStore preferences{preferencesFolder.filePath(QStringLiteral("preferences.ini"))};
    std::shared_ptr<FakeAuthRepository> auth;
    std::shared_ptr<FakeSoftphone> softphone;
    QList<CallerIdOption> callerIds;
    std::vector<Contact> contacts;
    // Whether the platform asks for no animations; read when the first overlay is made.
    bool animationsDisabled = false;
    std::unique_ptr<state::ProviderContainer> container;
    SoftphoneOverlay* overlay = nullptr;
};

}  // namespace zelmo::test
