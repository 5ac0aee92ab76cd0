#pragma once

// Application state lives in providers; a ProviderContainer holds their current values.
//
// A provider is a global, immutable description identified by its address:
//
//     inline const state::Provider<SupabaseClient*> supabaseClientProvider{
//         "supabaseClient", [](state::Ref&) -> SupabaseClient* { throw std::logic_error("overridden in main"); }};
//
//     inline const state::FutureProvider<Profile> profileProvider{
//         "profile", [](state::Ref& ref) -> QCoro::Task<Profile> {
//             SupabaseClient* client = ref.watch(supabaseClientProvider);   // rebuild when it changes
//             co_return Profile::fromMap(co_await client->from("profiles").select().single());
//         }};
//
//     // A family: one provider per argument; coroutine builders take the argument by value.
//     inline const state::FutureProviderFamily<Customer, QString> customerProvider{
//         "customer", [](state::Ref& ref, QString id) -> QCoro::Task<Customer> { ... }, state::autoDispose};
//     ... ref.watch(customerProvider(customerId)) ...
//
// A notifier holds state that its methods replace:
//
//     class AuthController : public state::AsyncNotifier<Session> {
//     public:
//         QCoro::Task<Session> build(state::Ref& ref) override { co_return co_await restoreSession(ref); }
//         QCoro::Task<> signIn(QString email, QString password) {
//             auto alive = keepAlive();            // this object survives the awaits below
//             setState(state::AsyncValue<Session>::loading());
//             try {
//                 Session session = co_await ref().read(authRepositoryProvider)->signIn(email, password);
//                 setState(state::AsyncValue<Session>::data(session));   // dropped if disposed meanwhile
//             } catch (...) {
//                 setState(state::AsyncValue<Session>::error(std::current_exception()));
//             }
//         }
//     };
//     inline const state::AsyncNotifierProvider<AuthController> authControllerProvider{"authController"};
//
//     container.notifier(authControllerProvider).signIn(email, password);
//
// A widget subscribes with an RAII member, so it stops listening when it is destroyed:
//
//     class ProfileBadge : public QLabel {
//     public:
//         explicit ProfileBadge(state::ProviderContainer& container) {
//             m_profile = container.listen(profileProvider, [this](const state::AsyncValue<Profile>& profile) {
//                 setText(profile.when([](const Profile& p) { return p.displayName; },
//                                      [](std::exception_ptr) { return tr("Unavailable"); },
//                                      [] { return tr("Loading…"); }));
//             }, /*fireImmediately=*/true);
//         }
//     private:
//         state::ProviderSubscription m_profile;
//     };
//
// Tests build a fresh container with overrides:
//
//     state::ProviderContainer container({state::overrideWithValue(supabaseClientProvider, &fakeClient),
//                                         state::overrideWith(authControllerProvider, [] { return std::make_shared<FakeAuth>(); })});
//
// Reloads keep what is shown: invalidate()/refresh() (and Ref::invalidateSelf()) and a rebuild because a
// watched provider changed both keep the previous data or error visible with AsyncValue::isRefreshing(), so
// a screen keeps its rows, scroll position and edits and shows at most a thin progress line. Plain loading
// is shown only by a first build and after the provider's identity changed: a builder names whose data it
// holds with Ref::identifyAs (e.g. the signed-in user's id), and a change of it drops the
// previous results of that provider and of everything built from it.
//
// A watcher that needs only part of a provider watches a projection, and rebuilds only when that part
// changes:
//
//     // An AsyncValue<std::tuple<QString, Role>>, unchanged when only the profile's presence changes.
//     const auto access = ref.watch(state::select(profileProvider, [](const Profile& p) {
//         return std::tuple(p.id(), p.role());
//     }));
//
// Results of a superseded build arrive too late and are dropped. Everything runs on the thread of the Qt
// event loop.
//
// Sessions. Whatever is derived from the signed-in user must not reach the next one, so a provider's
// state belongs to the session unless the provider is declared global:
//
//     inline const state::Provider<Clock*> uiClockProvider{"uiClock", [](state::Ref&) { ... }, state::global};
//
// endSession() disposes every session provider at once (caches, streams, filters, notifiers, kept-alive
// or not) and leaves the global ones; the next use builds them afresh for whoever is signed in then.
// Global is the exception, chosen for what is the same for every user: configuration, clocks, the
// theme, the plug-in clients, the backend client and the session itself. A global provider may read a
// session provider once but never watch or listen to one (that throws std::logic_error), so nothing
// global keeps a session's data. Widgets that listen to session providers belong to the session too:
// whoever ends it also replaces them, since a listener of a disposed provider hears nothing more.

#include "state/override.h"
#include "state/provider_base.h"
#include "state/provider_element.h"
#include "state/provider_key.h"
#include "state/provider_subscription.h"
#include "state/update_batch.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace zelmo::state {

class ProviderContainer {
public:
    explicit ProviderContainer(std::vector<Override> overrides = {});
    // Disposes every provider, dependents before the providers they depend on.
    ~ProviderContainer();
    ProviderContainer(const ProviderContainer&) = delete;
    ProviderContainer& operator=(const ProviderContainer&) = delete;

    // The provider's current state, building it first if needed. Rethrows the error of a failed
    // synchronous build (asynchronous kinds report errors inside their AsyncValue).
    template <class P>
    typename P::State read(const P& provider) {
        UpdateBatch batch(*this);
        return static_cast<typename P::Element&>(element(provider)).state();
    }

    // Calls `callback(next)` or `callback(previous, next)` (previous is std::optional) whenever the state
    // changes, until the returned subscription is destroyed.
    template <class P, class F>
    [[nodiscard]] ProviderSubscription listen(const P& provider, F callback, bool fireImmediately = false) {
        UpdateBatch batch(*this);
        return static_cast<typename P::Element&>(element(provider)).subscribe(std::move(callback), fireImmediately);
    }

    // The notifier object of a notifier provider. For an auto-dispose provider, keep a subscription while
    // using it, or it is disposed at the end of this call.
    template <class P>
    auto& notifier(const P& provider) {
        UpdateBatch batch(*this);
        return static_cast<typename P::Element&>(element(provider)).notifier();
    }

    // Marks the provider for a rebuild that keeps its previous result visible; listened providers rebuild
    // at once, others when next read. Does nothing if the provider was never used.
    void invalidate(const ProviderBase& provider);

    // Invalidates and reads again.
    template <class P>
    typename P::State refresh(const P& provider) {
        UpdateBatch batch(*this);
        invalidate(provider);
        return read(provider);
    }

    // Whether the provider currently has state in this container (it was used and not disposed).
    bool contains(const ProviderBase& provider) const;

    // Disposes the state of every session provider, dependents first; global providers keep theirs.
    void endSession();

    // The names of the providers that currently have state, oldest first; with a scope, of that scope.
    QStringList providerNames(std::optional<Scope> scope = std::nullopt) const;

private:
    friend class ProviderElement;
    friend class Ref;
    friend class UpdateBatch;

    // The element of `provider`, created (not yet built) on first use.
    ProviderElement& element(const ProviderBase& provider);

    void beginBatch();
    void endBatch();
    void flush();
    void scheduleRebuild(ProviderElement& element);
    void scheduleDisposeCheck(ProviderElement& element);
    void disposeElement(ProviderElement& element);
    // Disposes the elements that `belongs` selects, each before the elements it depends on.
    void disposeWhere(const std::function<bool(const ProviderElement&)>& belongs);

    void pushBuild(const ProviderElement& element);
    void popBuild();
    std::string buildPath(const ProviderElement& target) const;

    std::unordered_map<ProviderKey, std::shared_ptr<const ProviderBase>, ProviderKey::Hasher> m_overrides;
    std::unordered_map<ProviderKey, std::shared_ptr<ProviderElement>, ProviderKey::Hasher> m_elements;
    std::vector<ProviderElement*> m_creationOrder;
    std::vector<std::weak_ptr<ProviderElement>> m_pendingRebuilds;
    std::vector<std::weak_ptr<ProviderElement>> m_pendingDisposeChecks;
    std::vector<const ProviderElement*> m_buildStack;
    int m_batchDepth = 0;
    bool m_flushing = false;
    bool m_destroying = false;
};

}  // namespace zelmo::state
