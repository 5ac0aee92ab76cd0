/*
 * Creates elements on first use, finds them again by key and disposes them. While a batch is open,
 * elements are only queued for a rebuild or a dispose check; ending the outermost batch drains
 * both queues in flush(). The map owns the elements while the creation order holds raw pointers to
 * them, so both must change together.
 */
#include "state/provider_container.h"

#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace zelmo::state {

ProviderContainer::ProviderContainer(std::vector<Override> overrides) {
    for (const Override& replaced : overrides) {
        // When two overrides share a key, the later one wins.
        m_overrides.insert_or_assign(replaced.key(), replaced.replacement());
    }
}

ProviderContainer::~ProviderContainer() {
    // Set before anything is disposed: from here on nothing is scheduled or flushed, and element()
    // refuses to create, so dispose callbacks cannot add elements to the container being emptied.
    m_destroying = true;
    m_pendingRebuilds.clear();
    m_pendingDisposeChecks.clear();
    disposeWhere([](const ProviderElement&) { return true; });
}

void ProviderContainer::endSession() {
    // Holds back the flush until every session element is gone.
    UpdateBatch batch(*this);
    disposeWhere([](const ProviderElement& element) { return !element.isGlobal(); });
}

void ProviderContainer::disposeWhere(const std::function<bool(const ProviderElement&)>& belongs) {
    // Newest first among the selected elements that nothing depends on, so every element goes before
    // its dependencies. Only selected elements can depend on selected ones: global elements never
    // depend on session elements.
    for (;;) {
        // Selected afresh each round, since a disposal drops edges and its callbacks may change
        // the list. If B is created first and then watches a new A, A is newer but has a
        // dependent, so B goes first and A in the next round.
        std::vector<ProviderElement*> selected;
        std::copy_if(m_creationOrder.begin(), m_creationOrder.end(), std::back_inserter(selected),
                     [&belongs](const ProviderElement* element) { return belongs(*element); });
        if (selected.empty()) {
            return;
        }
        const auto unwatched = std::find_if(selected.rbegin(), selected.rend(),
                                            [](const ProviderElement* element) { return !element->hasDependents(); });
        // If every selected element still has dependents, the newest goes anyway, so each round
        // makes progress.
        disposeElement(unwatched != selected.rend() ? **unwatched : *selected.back());
    }
}

QStringList ProviderContainer::providerNames(std::optional<Scope> scope) const {
    QStringList names;
    for (const ProviderElement* element : m_creationOrder) {
        if (!scope || element->isGlobal() == (*scope == Scope::Global)) {
            names << element->name();
        }
    }
    return names;
}

void ProviderContainer::invalidate(const ProviderBase& provider) {
    if (const auto found = m_elements.find(provider.key()); found != m_elements.end()) {
        found->second->invalidate();
    }
}

bool ProviderContainer::contains(const ProviderBase& provider) const {
    return m_elements.contains(provider.key());
}

ProviderElement& ProviderContainer::element(const ProviderBase& provider) {
    ProviderKey key = provider.key();
    if (const auto found = m_elements.find(key); found != m_elements.end()) {
        return *found->second;
    }
    if (m_destroying) {
        throw std::logic_error("provider " + provider.name().toStdString() + " used while its container is destroyed");
    }
    const auto replaced = m_overrides.find(key);
    // The replacement's element is stored under the original key, so lookups through the
    // overridden provider find it.
    const ProviderBase& source = replaced != m_overrides.end() ? *replaced->second : provider;
    const auto created = source.createElement(*this, key);
    m_elements.emplace(std::move(key), created);
    m_creationOrder.push_back(created.get());
    // Covers an auto-dispose element that is read once and never gains a listener or dependent.
    scheduleDisposeCheck(*created);
    return *created;
}

void ProviderContainer::beginBatch() {
    ++m_batchDepth;
}

void ProviderContainer::endBatch() {
    // A batch opened during a flush also returns to depth 0, but leaves its work to the loop
    // already running.
    if (--m_batchDepth == 0 && !m_flushing && !m_destroying) {
        flush();
    }
}

void ProviderContainer::flush() {
    m_flushing = true;
    while (!m_pendingRebuilds.empty() || !m_pendingDisposeChecks.empty()) {
        // The queue is swapped out first because rebuilding may append to it; new entries wait for
        // the next pass of the outer loop.
        for (const auto& pending : std::exchange(m_pendingRebuilds, {})) {
            const auto element = pending.lock();
            // Without listeners a stale element stays as it is until something reads it.
            if (element && !element->isDisposed() && element->hasListeners()) {
                element->ensureFresh();
            }
        }
        for (const auto& pending : std::exchange(m_pendingDisposeChecks, {})) {
            const auto element = pending.lock();
            // Checked again here, as the element may have gained a user since it was queued.
            if (element && !element->isDisposed() && !element->hasListeners() && !element->hasDependents()) {
                disposeElement(*element);
            }
        }
    }
    m_flushing = false;
}

void ProviderContainer::scheduleRebuild(ProviderElement& element) {
    if (!m_destroying) {
        m_pendingRebuilds.push_back(element.weak_from_this());
    }
}

void ProviderContainer::scheduleDisposeCheck(ProviderElement& element) {
    if (!m_destroying && element.isAutoDispose()) {
        m_pendingDisposeChecks.push_back(element.weak_from_this());
    }
}

void ProviderContainer::disposeElement(ProviderElement& element) {
    // Erasing the map entry may drop the last other owner, while the key passed to erase lives
    // inside the element.
    const auto keepAlive = element.shared_from_this();
    element.dispose();
    std::erase(m_creationOrder, &element);
    m_elements.erase(element.key());
}

void ProviderContainer::pushBuild(const ProviderElement& element) {
    m_buildStack.push_back(&element);
}

void ProviderContainer::popBuild() {
    m_buildStack.pop_back();
}

std::string ProviderContainer::buildPath(const ProviderElement& target) const {
    QStringList names;
    // With A, B, C building and B as target, this gives "B -> C -> B"; a target not on the stack
    // gives just its name.
    for (auto it = std::find(m_buildStack.begin(), m_buildStack.end(), &target); it != m_buildStack.end(); ++it) {
        names << (*it)->name();
    }
    names << target.name();
    return names.join(QStringLiteral(" -> ")).toStdString();
}

}  // namespace zelmo::state
