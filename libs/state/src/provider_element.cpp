/*
 * Keeps one node of the provider graph up to date by marking first and rebuilding on demand. A
 * change marks the direct dependents Dirty and those behind them MaybeStale; ensureFresh() later
 * refreshes the dependencies and rebuilds an element if one of them really changed. m_dependencies
 * and m_dependents mirror each other, so edges are added and removed on both sides. A build
 * belongs to one Ref, which endCurrentBuild() releases before the next build or on disposal. Code
 * that starts a change opens an UpdateBatch around the marking and scheduling.
 */
#include "state/provider_element.h"

#include "state/circular_dependency_error.h"
#include "state/provider_container.h"
#include "state/ref.h"
#include "state/update_batch.h"

#include <QtGlobal>

#include <algorithm>
#include <stdexcept>
#include <typeinfo>
#include <unordered_set>
#include <utility>

namespace zelmo::state {

struct ProviderElement::Visited : std::unordered_set<const ProviderElement*> {};

// Marks the element as building for cycle detection, also when the builder throws.
class ProviderElement::BuildScope {
public:
    explicit BuildScope(ProviderElement& element) : m_element(element) {
        m_element.m_building = true;
        m_element.m_container.pushBuild(m_element);
    }
    ~BuildScope() {
        m_element.m_building = false;
        m_element.m_container.popBuild();
    }
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

private:
    ProviderElement& m_element;
};

ProviderElement::ProviderElement(ProviderContainer& container, ProviderKey key, const ProviderBase& provider)
    : m_container(container), m_key(std::move(key)), m_name(provider.name()),
      m_retention(provider.retention()), m_scope(provider.scope()) {}

ProviderElement::~ProviderElement() = default;

// Example: the source goes from 0 to 2 and a parity provider is rebuilt but stays false. A label
// watching parity is MaybeStale, is not marked Dirty by parity and so becomes Fresh here without a
// build. An element met again while it is building means a cycle.
void ProviderElement::ensureFresh() {
    if (m_building) {
        throw CircularDependencyError(m_container.buildPath(*this));
    }
    if (m_disposed) {
        throw std::logic_error("provider " + m_name.toStdString() + " used after disposal");
    }
    if (m_staleness == Staleness::MaybeStale) {
        const auto dependencies = m_dependencies;
        for (ProviderElement* dependency : dependencies) {
            dependency->ensureFresh();
            // A dependency whose value changed has marked this element Dirty through
            // notifyChanged(). The rest need no refresh now, as the new build watches what it
            // still needs.
            if (m_staleness == Staleness::Dirty) {
                break;
            }
        }
        if (m_staleness == Staleness::MaybeStale) {
            m_staleness = Staleness::Fresh;
        }
    }
    if (m_staleness == Staleness::Dirty) {
        rebuild();
    }
}

void ProviderElement::invalidate() {
    UpdateBatch batch(m_container);
    markDirty(BuildReason::Refresh);
}

void ProviderElement::dispose() {
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    endCurrentBuild();
    m_listeners.clear();
    onDisposed();
}

quint64 ProviderElement::addListener(Listener listener) {
    const quint64 id = m_nextListenerId++;
    // Shared, so that the copied list in notifyChanged() keeps a callback alive while it runs,
    // even if it removes itself.
    m_listeners.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
}

void ProviderElement::removeListener(quint64 id) {
    std::erase_if(m_listeners, [id](const ListenerEntry& entry) { return entry.id == id; });
    disposeIfUnused();
}

void ProviderElement::notifyChanged(const void* previous, const void* next) {
    UpdateBatch batch(m_container);
    // Once the dependents have heard of an identity change, they are rebuilt for the new identity: later
    // changes of this build are ordinary ones.
    const BuildReason reason =
        std::exchange(m_identityChanged, false) ? BuildReason::IdentityChanged : BuildReason::DependencyChanged;
    const auto dependents = m_dependents;
    for (ProviderElement* dependent : dependents) {
        dependent->markDirty(reason);
    }
    // Without a new value the dependents are still marked, but listeners hear nothing.
    if (!next) {
        return;
    }
    const auto listeners = m_listeners;
    for (const ListenerEntry& entry : listeners) {
        const bool stillListening = std::any_of(m_listeners.begin(), m_listeners.end(),
                                                [&entry](const ListenerEntry& e) { return e.id == entry.id; });
        if (!stillListening) {
            continue;  // removed by an earlier listener
        }
        // A listener is like a slot: its failure must not stop the others or unwind through the container.
        try {
            (*entry.callback)(previous, next);
        } catch (const std::exception& error) {
            qCritical("listener of provider %s threw: %s", qPrintable(m_name), error.what());
        } catch (...) {
            qCritical("listener of provider %s threw", qPrintable(m_name));
        }
    }
}

void ProviderElement::rebuild() {
    // Declared before the batch and thus destroyed after it, so the element survives even if
    // ending the batch drops it from the container.
    const auto self = shared_from_this();
    UpdateBatch batch(m_container);
    const BuildReason reason = std::exchange(m_nextBuildReason, BuildReason::Refresh);
    m_identityChanged = reason == BuildReason::IdentityChanged;
    endCurrentBuild();
    const auto ref = std::make_shared<Ref>(*this);
    m_ref = ref;
    // Set before the build, not after it: a change that arrives meanwhile can then mark the
    // element Dirty again without being overwritten.
    m_staleness = Staleness::Fresh;
    {
        BuildScope scope(*this);
        performBuild(*ref, reason);
    }
    finishBuild();
}

void ProviderElement::endCurrentBuild() {
    // Callbacks run while the edges still stand. Each member is emptied before its contents are
    // used, so a nested call does not handle them twice.
    if (const auto ref = std::exchange(m_ref, nullptr)) {
        ref->release();
    }
    for (ProviderElement* dependency : std::exchange(m_dependencies, {})) {
        dependency->removeDependent(*this);
    }
}

void ProviderElement::markDirty(BuildReason reason) {
    // Raised even if already Dirty, so that a later, higher reason is not lost to the early
    // return.
    m_nextBuildReason = std::max(m_nextBuildReason, reason);
    if (m_staleness == Staleness::Dirty) {
        return;
    }
    m_staleness = Staleness::Dirty;
    m_container.scheduleRebuild(*this);
    for (ProviderElement* dependent : m_dependents) {
        dependent->markMaybeStale();
    }
}

void ProviderElement::identifyAs(std::shared_ptr<const FamilyArgument> identity) {
    const std::shared_ptr<const FamilyArgument> previous = std::exchange(m_identity, std::move(identity));
    // The types are compared first, so equals() is called just on arguments of one type. A first
    // or equal identity keeps the previous result.
    if (!previous || (typeid(*previous) == typeid(*m_identity) && previous->equals(*m_identity))) {
        return;
    }
    UpdateBatch batch(m_container);
    m_identityChanged = true;
    forgetPreviousResult();
}

void ProviderElement::markMaybeStale() {
    // Whatever is not Fresh has already marked its dependents, which ends the walk early where
    // paths meet, and Dirty is not weakened.
    if (m_staleness != Staleness::Fresh) {
        return;
    }
    m_staleness = Staleness::MaybeStale;
    m_container.scheduleRebuild(*this);
    for (ProviderElement* dependent : m_dependents) {
        dependent->markMaybeStale();
    }
}

void ProviderElement::addDependency(ProviderElement& dependency) {
    if (std::find(m_dependencies.begin(), m_dependencies.end(), &dependency) != m_dependencies.end()) {
        return;
    }
    // Watches made while building are guarded by ensureFresh. A watch made later, after a co_await, could
    // close a loop that staleness checks would never leave.
    QStringList path;
    Visited visited;
    // If b already depends on a, a late watch of b by a finds `b -> a` and reports `a -> b -> a`.
    // The throw comes before either list changes.
    if (!m_building && dependency.findDependencyPath(*this, path, visited)) {
        path.prepend(m_name);
        throw CircularDependencyError(path.join(QStringLiteral(" -> ")).toStdString());
    }
    m_dependencies.push_back(&dependency);
    dependency.m_dependents.push_back(this);
}

void ProviderElement::checkMayDependOn(const ProviderElement& dependency) const {
    if (isGlobal() && !dependency.isGlobal()) {
        throw std::logic_error("global provider " + m_name.toStdString() + " cannot depend on session provider " +
                               dependency.name().toStdString() + ": it would outlive the session's data");
    }
}

// Depth first from this element; on success `path` holds the names from this element to `target`.
bool ProviderElement::findDependencyPath(const ProviderElement& target, QStringList& path, Visited& visited) const {
    if (!visited.insert(this).second) {
        return false;
    }
    path << m_name;
    if (this == &target) {
        return true;
    }
    for (const ProviderElement* dependency : m_dependencies) {
        if (dependency->findDependencyPath(target, path, visited)) {
            return true;
        }
    }
    path.removeLast();
    return false;
}

void ProviderElement::removeDependent(ProviderElement& dependent) {
    std::erase(m_dependents, &dependent);
    disposeIfUnused();
}

void ProviderElement::disposeIfUnused() {
    if (!m_disposed && isAutoDispose() && m_listeners.empty() && m_dependents.empty()) {
        UpdateBatch batch(m_container);
        // Just a check is scheduled, so an element watched again by a rebuild in the same batch
        // can stay alive.
        m_container.scheduleDisposeCheck(*this);
    }
}

}  // namespace zelmo::state
