/*
 * Builds the router under test on a provider container whose session, payroll lock, remembered
 * accounts and route overrides are replaced by values the test controls. The router and its window
 * are made on first use and shared by later calls. Changes made afterwards go through the
 * container, to the same providers the router reads.
 */
#include "router_fixture.h"

#include "core/theme/app_theme.h"
#include "features/auth/data/remembered_accounts.h"
#include "features/permissions/application/permission_providers.h"

#include <QApplication>
#include <QVBoxLayout>

#include <stdexcept>

namespace zelmo::test {

Profile profileWithRole(const char* role) {
    return Profile::fromMap({{"id", std::string("user-") + role},
                             {"full_name", "Test User"},
                             {"email", std::string(role) + "@zelmo.local"},
                             {"role", role},
                             {"presence", "available"}});
}

RouterFixture::RouterFixture()
    : container({
          state::overrideWith(sessionControllerProvider, [] { return std::make_shared<FakeSession>(); }),
          state::overrideWith(payrollUnlockProvider, [] { return std::make_shared<FakePayrollLock>(); }),
          state::overrideWithValue(rememberedAccountsProvider, QList<RememberedAccount>{}),
          state::overrideWith(featurePermissionsProvider,
                              [this](state::Ref&) -> QCoro::Task<RouteOverrides> {
                                  // Counted before the wait and the throw, so pending and failed
                                  // loads count too.
                                  ++overrideLoads;
                                  if (overrideDelay.count() > 0) {
                                      QCoro::Task<> waiting = clock.sleep(overrideDelay);
                                      co_await std::move(waiting);
                                  }
                                  // Read after the wait, so a test can still change the flag or
                                  // the overrides while a load is pending.
                                  if (failOverrides) {
                                      throw std::runtime_error("permissions unavailable");
                                  }
                                  co_return overrides;
                              }),
      }) {}

RouterFixture::~RouterFixture() {
    // The window owns the view, which was built on the router, so it has to go first.
    m_window.reset();
    m_router.reset();
}

AppRouter& RouterFixture::router() {
    if (!m_router) {
        m_router = std::make_unique<AppRouter>(container, clock);
    }
    return *m_router;
}

routing::RouterView& RouterFixture::view() {
    if (!m_view) {
        AppTheme::light().applyTo(*qApp);
        m_window = std::make_unique<QWidget>();
        m_view = new routing::RouterView(router(), m_window.get());
        (new QVBoxLayout(m_window.get()))->addWidget(m_view);
        m_window->resize(1100, 800);
        m_window->show();
    }
    return *m_view;
}

QString RouterFixture::go(const QString& target) {
    router().go(target);
    return location();
}

void RouterFixture::setPayroll(std::optional<QDateTime> until) {
    // The cast holds because the constructor overrides this provider with a FakePayrollLock.
    auto& lock = static_cast<FakePayrollLock&>(container.notifier(payrollUnlockProvider));
    lock.set(until ? PayrollUnlockState(QStringLiteral("unlock-session"), *until, clock.now()) : PayrollUnlockState());
}

void RouterFixture::setOverrides(RouteOverrides next) {
    overrides = std::move(next);
    // Drops the earlier result so that the loader runs again with the new overrides. With
    // overrideDelay set, the reload still waits on the clock after the events are processed.
    container.invalidate(featurePermissionsProvider);
    QCoreApplication::processEvents();
}

}  // namespace zelmo::test
