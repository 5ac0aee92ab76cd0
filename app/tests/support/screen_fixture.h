#pragma once

#include "../widgets/widget_fixture.h"
#include "fake_transport.h"

#include "features/auth/domain/profile.h"

#include "routing/router.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo {
class AppDropdown;
class StatCardRow;
}

namespace zelmo::test {

// A page's world: a backend client on a recording transport whose replies the fixture sets, a
// container whose clocks run on the manual clock, the signed-in profile the test chooses, a router
// of empty pages that records where the page sends the user, and the page shown in the window.
class ScreenFixture : public WidgetFixture {
protected:
    // With an `ownId`, the backend client holds a stored session of that user.
    explicit ScreenFixture(const QString& ownId = {});
    ~ScreenFixture() override;

    // A container of the backend client, the UI and app clocks, a still database revision and the
    // signed-in profile, then `overrides`.
    void startContainer(std::vector<state::Override> overrides);
    // A router of empty pages at `paths`, starting at `initialLocation`.
    void startRouter(const QStringList& paths, const QString& initialLocation);

    // Signs in as "Dana Demo" with `role` (the session's user unless `id` is given), or signs out.
    void signIn(std::optional<AppRole> role, const QString& id = {});
    void signInAs(const Profile& profile);
    static Profile profile(const QString& id, const QString& name, AppRole role);

    // Puts `page` into the window at the given size, deleting the page shown before.
    void show(QWidget* page, int width, int height);
    template <class Screen>
    Screen* open(int width, int height = 800) {
        auto* next = new Screen(*container, *router, window.get());
        show(next, width, height);
        return next;
    }
    void closeScreen();
    // The page in the window, if any.
    QWidget* shownScreen() const { return m_shown; }

    // Runs the event loop until `done`, for a few seconds at most.
    static bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);

    // From here on every request waits on the manual clock, held in flight until releaseRequests().
    void holdRequests();
    // Answers the held requests and lets their answers land.
    void releaseRequests();
    // The requests to a path, oldest first; with a method, only those.
    std::vector<supabase::HttpRequest> sent(const QString& pathEnd, const QByteArray& method = {}) const;
    // The decoded query of the latest request to a path.
    QString lastQuery(const QString& pathEnd, const QByteArray& method = {}) const;
    static Json bodyOf(const supabase::HttpRequest& request);

    // Picks entry `index` of a drop-down as a user would.
    static void choose(AppDropdown* dropdown, int index);
    // The visible texts of the labels, or of the buttons, under `widget`.
    static QStringList labelTexts(const QWidget* widget);
    static QStringList buttonTexts(const QWidget* widget);
    // The texts of the stat cards in `row`, as "LABEL|value|caption".
    static QStringList statTexts(StatCardRow* row);

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<routing::Router> router;

private:
    QString m_ownId;
    QWidget* m_shown = nullptr;
};

}  // namespace zelmo::test
