#pragma once

#include "features/calls/domain/recording.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QListView;
class QModelIndex;
class QPushButton;
class QStackedWidget;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class EmptyState;
class RecordingTileModel;
class TableSkeleton;
class TextField;

// "/recordings": the call recordings the signed-in user may hear (a super admin everybody's, anyone
// else his own calls'), newest first, each with its availability, played in RecordingPlayerDialog.
// The list loads again on every change of the search text, of the profile and of the database.
class RecordingsScreen : public QWidget {
    Q_OBJECT
public:
    RecordingsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    TextField* searchField() const { return m_search; }
    QPushButton* refreshButton() const { return m_refresh; }
    QListView* list() const { return m_list; }
    RecordingTileModel* model() const { return m_model; }
    QStackedWidget* pages() const { return m_pages; }
    TableSkeleton* skeleton() const { return m_skeleton; }
    EmptyState* emptyState() const { return m_empty; }
    EmptyState* errorState() const;

    // What pressing the row (or its play button) does: opens the player when the recording is playable.
    void activate(const QModelIndex& index);

private:
    void present(const state::AsyncValue<std::vector<Recording>>& recordings);
    void reload();

    state::ProviderContainer& m_container;
    TextField* m_search;
    QPushButton* m_refresh;
    QStackedWidget* m_pages;
    TableSkeleton* m_skeleton;
    EmptyState* m_empty;
    QPointer<EmptyState> m_error;
    QListView* m_list;
    RecordingTileModel* m_model;
    state::ProviderSubscription m_recordings;
};

}  // namespace zelmo
