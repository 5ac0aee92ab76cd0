#include "../auth/fake_auth_repository.h"
#include "../softphone_ui/fake_softphone.h"
#include "../widgets/ui_shot.h"
#include "../widgets/widget_fixture.h"
#include "demo_backend.h"
#include "layout_audit.h"

#include "core/notifications/app_toast.h"
#include "core/notifications/toast_host.h"
#include "core/router/navigation.h"
#include "core/theme/app_theme.h"
#include "features/auth/application/session_controller.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/dialpad_open_notifier.h"
#include "main/marlinvox_app.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/shell/app_close_request.h"
#include "shared/widgets/shell/navigation_badges.h"

#include "routing/router.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"
#include "testing/await.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontInfo>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <ostream>
#include <set>

namespace zelmo::test {
namespace {

using namespace std::chrono_literals;

struct WindowCase {
    int width;
    int height;
    bool dark;
    QString name() const {
        return QStringLiteral("%1x%2_%3").arg(width).arg(height).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name().toStdString(); }

// Every address the super admin's navigation offers, the pages reached from elsewhere, and the
// payroll page, which first asks for its passcode.
QStringList routes() {
    QStringList paths{QStringLiteral("/"), QStringLiteral("/profile"), QStringLiteral("/payroll")};
    for (const NavItem& item : navItemsFor(AppRole::superAdmin)) {
        if (!paths.contains(item.path())) {
            paths << item.path();
        }
    }
    return paths;
}

QString slug(const QString& path) {
    QString name = path.mid(1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("dashboard") : name;
}

ActiveCall liveCall() {
    ActiveCall::Fields fields;
    fields.clientCallId = QStringLiteral("call-1");
    fields.remoteNumber = QStringLiteral("+12125550101");
    fields.contactName = QStringLiteral("Zara Montgomery-Villanueva");
    fields.startedAt = QDateTime(QDate(2026, 3, 5), QTime(14, 58), Qt::UTC);
    fields.answeredAt = QDateTime(QDate(2026, 3, 5), QTime(14, 58, 30), Qt::UTC);
    fields.state = ringlane::CallState::active;
    return ActiveCall(fields);
}

// The whole application in a window of a size people have, signed in as the super admin (who sees
// the most) against a backend of demo rows, in the theme of the case. One window serves every page
// of a case, as a person's does all day.
class LayoutTableTest : public WidgetFixture, public ::testing::WithParamInterface<WindowCase> {
protected:
    LayoutTableTest()
        : transport(std::make_shared<supabase::test::FakeTransport>()), auth(std::make_shared<FakeAuthRepository>(clock)),
          softphone(std::make_shared<FakeSoftphone>(clock)) {
        EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font";
        clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC));
        const QString ownId = QString::fromLatin1(DemoBackend::kOwnId);
        client = std::make_unique<supabase::SupabaseClient>(
            QUrl(QStringLiteral("http://backend.test")), QStringLiteral("key"),
            supabase::ClientOptions{.autoRefreshToken = false,
                                    .sessionStore = supabase::test::storedSession(ownId, clock),
                                    .clock = &clock,
                                    .transport = transport});
        zelmo::testing::await(client->auth().initialize());
        transport->handler = &DemoBackend::answer;
        auth->profiles[ownId] = Profile::fromMap(DemoBackend::rows(QStringLiteral("profiles")).front());
        softphone->initial = SoftphoneState(SoftphoneState::Fields{.status = SoftphoneStatus::registered,
                                                                   .callerIdNumber = QStringLiteral("+12125550100"),
                                                                   .canReceiveInbound = true});
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            state::overrideWithValue(supabaseClientProvider, client.get()),
            state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
            state::overrideWithValue(appClockProvider, static_cast<Clock*>(&clock)),
            state::overrideWithValue(databaseRevisionProvider, 0),
            state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(auth)),
            state::overrideWith(softphoneControllerProvider, [this] { return softphone; }),
            state::overrideWith(pendingBookingBadgeProvider, [](state::Ref&, state::StreamSink<int> sink) { sink.add(3); }),
            state::overrideWith(unreadSmsBadgeProvider, [](state::Ref&, state::StreamSink<int> sink) { sink.add(12); }),
            state::overrideWithValue(appCloseRequestProvider, std::function<void()>([] {})),
        });
        container->read(sessionControllerProvider);
        auth->userId = ownId;
        auth->publish(supabase::AuthChangeEvent::InitialSession, ownId);

        app = new MarlinVoxApp(*container);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(app);
        (GetParam().dark ? AppTheme::dark() : AppTheme::light()).applyTo(*qApp);
        window->move(0, 0);
        resizeWindow(GetParam().width, GetParam().height);
        size = window->size();
        pump();
    }
    ~LayoutTableTest() override {
        closeDialogs();
        delete window->layout();
        delete app;
        container.reset();
        AppTheme::light().applyTo(*qApp);
    }

    // Lets requests be answered, pages built and transitions end.
    void pump() {
        for (int round = 0; round < 4; ++round) {
            settle();
            clock.advance(300ms);
        }
        settle();
    }
    void go(const QString& path) {
        app->router().go(path);
        pump();
    }
    QString location() const { return app->router().currentLocation().path(); }
    QString folder() const {
        return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/layout/") + GetParam().name();
    }
    void shoot(QWidget* widget, const QString& name) { saveUiShot(widget, folder(), name); }

    // The page (or dialog) as drawn is reachable everywhere and the window kept its size.
    void expectReachable(QWidget* shown, const QString& what) {
        EXPECT_EQ(window->size(), size) << what.toStdString() << " resized the window";
        const QStringList faults = LayoutAudit::faults(shown);
        EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
    }

    static QList<QDialog*> openDialogs() {
        QList<QDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible()) {
                dialogs << dialog;
            }
        }
        return dialogs;
    }
    void closeDialogs() {
        for (int round = 0; round < 3; ++round) {
            for (QDialog* dialog : openDialogs()) {
                dialog->reject();
            }
            settle();
        }
    }
    // The shown button of the page with that text or tool tip.
    QAbstractButton* button(const QString& text) const {
        for (QAbstractButton* found : app->findChildren<QAbstractButton*>()) {
            if ((found->text() == text || found->toolTip() == text) && found->isVisible() && found->isEnabled()) {
                return found;
            }
        }
        return nullptr;
    }
    void clickButton(const QString& text) {
        QAbstractButton* found = button(text);
        ASSERT_NE(found, nullptr) << location().toStdString() << " has no " << text.toStdString();
        found->click();
    }
    // Clicks the first row of the page's first shown table.
    void clickFirstRow() {
        QTableView* table = nullptr;
        for (QTableView* view : app->findChildren<QTableView*>()) {
            if (!table && view->isVisible() && view->model() && view->model()->rowCount() > 0) {
                table = view;
            }
        }
        ASSERT_NE(table, nullptr) << location().toStdString() << " shows no rows";
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(table->model()->index(0, 0)).center());
    }
    // Opens the row with that key of the page's shown table, as a double click or Enter does.
    void activate(const QString& key) {
        for (DataTable* table : app->findChildren<DataTable*>()) {
            if (table->isVisible()) {
                emit table->rowActivated(key);
                return;
            }
        }
        FAIL() << location().toStdString() << " shows no table";
    }
    // Opens a dialog from the page at `path`, checks that it fits the window and that everything in
    // it can be reached, and keeps its picture.
    void checkDialog(const QString& path, const std::function<void()>& open, const QString& name) {
        go(path);
        open();
        pump();
        const QList<QDialog*> dialogs = openDialogs();
        ASSERT_FALSE(dialogs.isEmpty()) << name.toStdString() << " opened no dialog";
        QDialog* dialog = dialogs.last();
        EXPECT_TRUE(LayoutAudit::inside(window.get(), dialog->frameGeometry())) << name.toStdString();
        expectReachable(dialog, name);
        // A dialog shorter than the window allows shows all it holds: nothing of it waits in a
        // scrolling part of its own.
        const int room = FitToWindow::boundsFor(dialog).height() - 2 * FitToWindow::kMargin;
        for (const QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) {
                EXPECT_GE(dialog->height(), room) << name.toStdString() << " scrolls inside while the window has room";
            }
        }
        shoot(dialog, name);
        closeDialogs();
    }

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::shared_ptr<FakeAuthRepository> auth;
    std::shared_ptr<FakeSoftphone> softphone;
    std::unique_ptr<state::ProviderContainer> container;
    MarlinVoxApp* app = nullptr;
    QSize size;
};

TEST_P(LayoutTableTest, EveryPageIsReachableAndTheWindowKeepsItsSizeThroughACallAndASignOut) {
    ASSERT_EQ(location(), QStringLiteral("/"));
    for (const QString& path : routes()) {
        go(path);
        expectReachable(window.get(), path + QStringLiteral(" (at ") + location() + QLatin1Char(')'));
        shoot(window.get(), slug(location()));
    }

    go(QStringLiteral("/"));
    container->notifier(dialpadOpenProvider).set(true);
    pump();
    expectReachable(window.get(), QStringLiteral("/ with the dial pad open"));
    shoot(window.get(), QStringLiteral("dashboard_dialpad"));
    container->notifier(dialpadOpenProvider).set(false);
    pump();

    // A chosen contact: its row is marked and its details show beside the table.
    go(QStringLiteral("/contacts"));
    clickFirstRow();
    softphone->set(SoftphoneState(SoftphoneState::Fields{.status = SoftphoneStatus::registered, .call = liveCall()}));
    pump();
    expectReachable(window.get(), QStringLiteral("/contacts during a call"));
    shoot(window.get(), QStringLiteral("contacts_in_call"));
    softphone->set(softphone->initial);
    pump();

    auth->userId.reset();
    auth->publish(supabase::AuthChangeEvent::SignedOut);
    pump();
    EXPECT_EQ(location(), QStringLiteral("/login"));
    EXPECT_EQ(window->size(), size) << "after signing out";
    shoot(window.get(), QStringLiteral("login"));
}

TEST_P(LayoutTableTest, DialogsFitTheWindowAndScrollInside) {
    checkDialog(QStringLiteral("/users"), [this] { clickButton(QStringLiteral("Add user")); }, QStringLiteral("add_user"));
    // A single click on an audit entry opens its details, as a double click does.
    checkDialog(QStringLiteral("/audit"), [this] { clickFirstRow(); }, QStringLiteral("audit_detail"));
    checkDialog(QStringLiteral("/booking"), [this] { activate(QStringLiteral("b-1")); }, QStringLiteral("booking_detail"));
}

TEST_P(LayoutTableTest, ToastsKeepClearOfControls) {
    go(QStringLiteral("/telnyx-settings"));
    AppToast::success(app, QStringLiteral("Diagnostics copied to the clipboard"));
    settle();
    ASSERT_NE(app->toastHost()->current(), nullptr);
    expectReachable(window.get(), QStringLiteral("/telnyx-settings with a toast"));
    shoot(window.get(), QStringLiteral("telnyx-settings_toast"));
}

TEST_P(LayoutTableTest, TheWheelOverAnUnfocusedDropDownScrollsThePage) {
    go(QStringLiteral("/telnyx-settings"));
    QComboBox* dropDown = nullptr;
    QAbstractScrollArea* page = nullptr;
    for (QComboBox* combo : app->findChildren<QComboBox*>()) {
        for (QWidget* parent = combo->parentWidget(); parent && !page; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport()->isAncestorOf(combo)) {
                page = area;
            }
        }
        if (page && combo->isVisible() && combo->count() > 1) {
            dropDown = combo;
            break;
        }
        page = nullptr;
    }
    ASSERT_NE(dropDown, nullptr) << "no drop-down on a scrolling page";
    const int value = dropDown->currentIndex();
    const int scrolled = page->verticalScrollBar()->value();
    const QPointF at(dropDown->width() / 2.0, dropDown->height() / 2.0);
    QWheelEvent wheel(at, dropDown->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(dropDown, &wheel);
    EXPECT_EQ(dropDown->currentIndex(), value);
    if (page->verticalScrollBar()->maximum() > scrolled) {
        EXPECT_GT(page->verticalScrollBar()->value(), scrolled);
    }
    QApplication::setActiveWindow(window.get());
    dropDown->setFocus();
    ASSERT_TRUE(dropDown->hasFocus());
    QApplication::sendEvent(dropDown, &wheel);
    EXPECT_NE(dropDown->currentIndex(), value) << "a focused drop-down takes the wheel";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LayoutTableTest,
                         ::testing::Values(WindowCase{1280, 720, false}, WindowCase{1280, 720, true},
                                           WindowCase{1366, 768, false}, WindowCase{1366, 768, true},
                                           WindowCase{1024, 700, false}, WindowCase{1024, 700, true}),
                         [](const auto& info) { return info.param.name().toStdString(); });

}  // namespace
}  // namespace zelmo::test
