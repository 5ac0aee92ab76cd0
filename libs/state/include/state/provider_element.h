#pragma once

#include "state/provider_base.h"
#include "state/provider_key.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

namespace zelmo::state {

class ProviderContainer;
class Ref;

// Why an element is being built; asynchronous kinds decide from it whether the previous result stays
// visible while they reload. Listed from the weakest to the strongest: when several apply before a
// rebuild, the strongest wins.
enum class BuildReason {
    Refresh,            // invalidated or refreshed: keep the previous result visible
    DependencyChanged,  // a watched provider changed: keep the previous result visible too
    IdentityChanged,    // the data now belongs to someone else (see Ref::identifyAs): drop the previous result
    First,              // never built before
};

// The state of one provider in one container, without its type: dependency edges, listeners, staleness,
// the current build's Ref, and disposal. Typed state lives in StateElement<S>.
//
// Staleness propagates in two steps: when an element's state changes, the elements watching it become
// dirty and everything further downstream becomes "maybe stale". A maybe-stale element brings its
// dependencies up to date first and rebuilds only if one of them actually changed, so a chain or a
// diamond rebuilds each element once.
class ProviderElement : public std::enable_shared_from_this<ProviderElement> {
public:
    // `previous` and `next` point to the typed state (see StateElement); `next` is null for a failed build.
    using Listener = std::function<void(const void* previous, const void* next)>;

    ProviderElement(ProviderContainer& container, ProviderKey key, const ProviderBase& provider);
    virtual ~ProviderElement();
    ProviderElement(const ProviderElement&) = delete;
    ProviderElement& operator=(const ProviderElement&) = delete;

    const QString& name() const { return m_name; }
    const ProviderKey& key() const { return m_key; }
    ProviderContainer& container() const { return m_container; }
    bool isAutoDispose() const { return m_retention == Retention::AutoDispose; }
    bool isGlobal() const { return m_scope == Scope::Global; }
    bool isDisposed() const { return m_disposed; }
    bool isBuilding() const { return m_building; }
    bool hasListeners() const { return !m_listeners.empty(); }
    bool hasDependents() const { return !m_dependents.empty(); }

    // Builds the element if it was never built or is stale. Throws CircularDependencyError when called
    // while the element itself is being built.
    void ensureFresh();
    // Marks the element for a rebuild that keeps the previous result visible.
    void invalidate();
    // Runs the onDispose callbacks, drops dependency edges and listeners. The container then forgets it.
    void dispose();

    quint64 addListener(Listener listener);
    void removeListener(quint64 id);

protected:
    // Runs the provider's builder. Exceptions are the subclass's business.
    virtual void performBuild(Ref& ref, BuildReason reason) = 0;
    // Called after performBuild, outside the build, so listeners may read the element.
    virtual void finishBuild() = 0;
    virtual void onDisposed() {}

    // Marks dependents dirty and, when `next` is set, calls the listeners. After an identity change the
    // dependents drop their previous results too.
    void notifyChanged(const void* previous, const void* next);
    // Whether this build's identity changed and its dependents have not heard of it yet; such a change is
    // always notified, even when the new state equals the old one.
    bool identityChanged() const { return m_identityChanged; }
    // Drops the previous result at an identity change; only asynchronous kinds keep one across builds.
    virtual void forgetPreviousResult() {}
    // The Ref of the current build; asynchronous builds keep it alive until they finish.
    const std::shared_ptr<Ref>& currentRef() const { return m_ref; }

private:
    friend class Ref;

    enum class Staleness { Fresh, MaybeStale, Dirty };
    struct ListenerEntry {
        quint64 id;
        std::shared_ptr<Listener> callback;
    };
    class BuildScope;
    // The elements a dependency search has been through.
    struct Visited;

    void rebuild();
    void endCurrentBuild();
    void markDirty(BuildReason reason);
    void identifyAs(std::shared_ptr<const FamilyArgument> identity);
    void markMaybeStale();
    void addDependency(ProviderElement& dependency);
    // Throws std::logic_error when this element is global and `dependency` is not: its state would
    // outlive the session it was derived from.
    void checkMayDependOn(const ProviderElement& dependency) const;
    bool findDependencyPath(const ProviderElement& target, QStringList& path, Visited& visited) const;
    void removeDependent(ProviderElement& dependent);
    void disposeIfUnused();

    ProviderContainer& m_container;
    const ProviderKey m_key;
    const QString m_name;
    const Retention m_retention;
    const Scope m_scope;
    Staleness m_staleness = Staleness::Dirty;
    BuildReason m_nextBuildReason = BuildReason::First;
    std::shared_ptr<const FamilyArgument> m_identity;
    bool m_identityChanged = false;
    bool m_building = false;
    bool m_disposed = false;
    std::shared_ptr<Ref> m_ref;
    std::vector<ProviderElement*> m_dependencies;
    std::vector<ProviderElement*> m_dependents;
    std::vector<ListenerEntry> m_listeners;
    quint64 m_nextListenerId = 1;
};

}  // namespace zelmo::state
