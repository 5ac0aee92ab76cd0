/*
 * Runs the whole application against fakes for the backend, the sign-in and the softphone, and
 * checks at several window sizes and in both themes that its pages, dialogs, menus and toasts can
 * be reached. The fixture signs in and sizes the window; a test then navigates with go(), puts the
 * softphone into a state with setPhone(), and hands what is shown to LayoutAudit. Time moves only
 * as pump() advances the shared test clock, so pump() has to follow whatever starts a request or a
 * transition. Most checks also save a picture in a folder of their own case.
 */
#include "../auth/fake_auth_repository.h"
#include "../softphone_ui/fake_softphone.h"
#include "../widgets/ui_shot.h"
#include "../widgets/widget_fixture.h"
#include "demo_backend.h"
#include "layout_audit.h"

#include "core/notifications/app_toast.h"
#include "core/notifications/toast_host.h"
#include "core/theme/app_theme.h"
#include "core/utils/phone/phone.h"
#include "features/auth/application/session_controller.h"
#include "features/booking/presentation/booking_detail_panel.h"
#include "features/calls/presentation/recording_player_dialog.h"
#include "features/contacts/application/contacts_providers.h"
#include "features/contacts/presentation/contact_detail_panel.h"
#include "features/permissions/domain/navigation.h"
#include "features/sms/domain/sms_template.h"
#include "features/sms/presentation/sms_center_screen.h"
#include "features/sms/presentation/template_picker_dialog.h"
#include "features/sms/presentation/template_picker_option.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/disposition_dialog.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/corner_switcher.h"
#include "features/softphone/presentation/widgets/dock.h"
#include "features/users/presentation/users_table.h"
#include "main/marlinvox_app.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_switch.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/dialog_backdrop.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/fit_to_window.h"
#include "shell/app_close_request.h"
#include "shell/app_shell.h"
#include "shell/navigation_badges.h"

#include "routing/router.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"
#include "testing/await.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QFontInfo>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <ostream>
#include <set>

namespace zelmo::test {
namespace {

using namespace std::chrono_literals;

// One window size and theme. Its name, such as 1280x720_dark, serves both as the test's suffix and
// as the folder of its pictures, so it has to be unique among the cases and keep to letters,
// digits and underscores, which is what GoogleTest accepts.
struct WindowCase {
    int width;
    int height;
    bool dark;
    QString name() const {
        return QStringLiteral("%1x%2_%3").arg(width).arg(height).arg(dark ? QStringLiteral("dark") : QStringLiteral("light"));
    }
};

// GoogleTest finds this by its name and argument type and uses it when it reports a parameter;
// without it the report would show the raw bytes of the struct.
void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name().toStdString(); }

// Every address the super admin's navigation offers, the pages reached from elsewhere, and the
// payroll page, which first asks for its passcode.
QStringList routes() {
    // These three come first, and the loop skips a path already in the list, so a page that is
    // also in the navigation is not visited twice.
    QStringList paths{QStringLiteral("/"), QStringLiteral("/profile"), QStringLiteral("/payroll")};
    for (const NavItem& item : navItemsFor(AppRole::superAdmin)) {
        if (!paths.contains(item.path())) {
            paths << item.path();
        }
    }
    return paths;
}

// Makes a picture's name from an address: the leading slash goes and the others become
// underscores, so "/a/b" gives "a_b". The bare "/" would leave nothing and is called "dashboard".
QString slug(const QString& path) {
    QString name = path.mid(1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return name.isEmpty() ? QStringLiteral("dashboard") : name;
}

// The softphone as an agent works with it: its dock collapsed to a pill, expanded, the dial pad in its
// place, and a call up with its panel.
enum class Softphone { collapsed, expanded, dialpad, inCall };
const struct {
    Softphone phone;
    const char* name;
} kPhones[] = {{Softphone::collapsed, "collapsed"}, {Softphone::expanded, "expanded"}, {Softphone::dialpad, "dialpad"}, {Softphone::inCall, "in_call"}};

// The action a person comes to each page for: in view where the page opens from 1280 pixels wide,
// and one scroll away on a smaller laptop; clear of the softphone or able to scroll clear of it. The
// calling page's dialer gives way to the call once one is up.
const struct {
    const char* path;
    const char* action;
    bool duringCall;
} kPrimaryActions[] = {
    {"/calling", "Call", false}, {"/sms", "Send", true},       {"/contacts", "Add contact", true},
    {"/users", "Add user", true}, {"/leads", "Add Leads", true},
};
// Of the widths run here, 1280 and 1366 must show the action without a scroll; 1024 may scroll to
// it first.
constexpr int kInViewFrom = 1280;

// A call answered 30 seconds after it started. The test clock begins at 15:00, so the call has
// then been up for a minute and a half. The long contact name puts pressure on the width of the
// call panel.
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
    // The order matters. The clock is set before the stored session is made from it, the profile
    // is in place before anyone signs in, and the container exists before the application that
    // reads from it. The theme and the size come last, once the pages they affect are in the
    // window.
    LayoutTableTest()
        : transport(std::make_shared<supabase::test::FakeTransport>()), auth(std::make_shared<FakeAuthRepository>(clock)),
          softphone(std::make_shared<FakeSoftphone>(clock)) {
        // Without a font, text has no proper measure, and the checks of widths and cuts would mean
        // nothing.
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
                                                                   .callerIdNumber = QString::fromLatin1(DemoBackend::kOwnNumber),
                                                                   .canReceiveInbound = true});
        // Replaces what would reach outside the test. The softphone factory hands out the
        // fixture's own fake, so a state set on `softphone` is the one the application shows. The
        // two badges get fixed counts, one of a single digit and one of two, and a request to
        // close the application does nothing.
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
        // The first read builds the session controller, so it already exists when the signed-in
        // event is published two lines below.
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
        // The size the window really took, not the one asked for, is what later checks compare
        // with.
        size = window->size();
        pump();
    }
    // Deleting a layout leaves its widgets alive, so the application is deleted separately, and
    // before the container it was built on. The theme belongs to the shared QApplication and goes
    // back to light for whichever test runs next.
    ~LayoutTableTest() override {
        closeDialogs();
        delete window->layout();
        delete app;
        container.reset();
        AppTheme::light().applyTo(*qApp);
    }

    // Lets requests be answered, pages built and transitions end.
    void pump() {
        // Four rounds of 300 ms move the test clock 1.2 seconds in all. Each round first handles
        // what is waiting, which may start new timers, and then lets time pass; the settle() after
        // the loop handles what the last step brought due.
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
    // Where the router really is, which can differ from the address given to go() when a page
    // redirects.
    QString location() const { return app->router().currentLocation().path(); }
    QString folder() const {
        return QString::fromUtf8(ZELMO_UI_SHOTS_DIR) + QStringLiteral("/layout/") + GetParam().name();
    }
    void shoot(QWidget* widget, const QString& name) { saveUiShot(widget, folder(), name); }

    // The page (or dialog) as drawn is reachable everywhere and the window kept its size.
    void expectReachable(QWidget* shown, const QString& what) {
        // A page whose minimum size is larger than the window would push the window open and then
        // pass the audit at a size nobody chose, so the size is checked along with the faults.
        EXPECT_EQ(window->size(), size) << what.toStdString() << " resized the window";
        // From kFloatsFrom on, the softphone's corner floats over the page, and controls that can
        // scroll clear of it are fine. In a narrower window it has a column of its own, and the
        // stricter rule of LayoutAudit applies.
        const QStringList faults = LayoutAudit::faults(shown, GetParam().width >= SoftphoneOverlay::kFloatsFrom);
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
    // Each round asks for the open dialogs afresh, because settle() may delete those just closed
    // and closing one may bring up another. With no dialog open the rounds do no harm, so it can
    // be called at any time.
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
        // The first match counts. Hidden and disabled buttons are passed over, since a click on
        // them would do nothing; with no match the result is null, and the caller has to check it.
        for (QAbstractButton* found : app->findChildren<QAbstractButton*>()) {
            if ((found->text() == text || found->toolTip() == text) && found->isVisible() && found->isEnabled()) {
                return found;
            }
        }
        return nullptr;
    }
    void clickButton(const QString& text) {
        QAbstractButton* found = button(text);
        // A failed ASSERT leaves only this function, so the caller carries on and reports its own
        // failure as well, for example that no dialog opened.
        ASSERT_NE(found, nullptr) << location().toStdString() << " has no " << text.toStdString();
        found->click();
    }
    // The shown control of the page with that text, tool tip or accessible name, enabled or not.
    QWidget* shownControl(const QString& name) const {
        // Disabled buttons count here, unlike in button(), because a control has to be within
        // reach even while it cannot be pressed yet.
        for (QAbstractButton* found : app->findChildren<QAbstractButton*>()) {
            if ((found->text() == name || found->toolTip() == name || found->accessibleName() == name) && found->isVisible()) {
                return found;
            }
        }
        return nullptr;
    }
    detail::Dock* dock() const { return app->findChild<AppShell*>()->softphoneOverlay()->dock(); }
    void setPhone(Softphone phone) {
        container->notifier(dialpadOpenProvider).set(phone == Softphone::dialpad);
        // Starts from the initial state each time, so a call from an earlier step is gone unless
        // this step asks for one.
        SoftphoneState state = softphone->initial;
        if (phone == Softphone::inCall) {
            state = state.copyWith({.call = liveCall()});
        }
        softphone->set(state);
        // The new state is handled before the dock is looked up, as the dock may come or go with
        // it; dock() can be null, and then there is nothing to expand.
        settle();
        if (detail::Dock* shown = dock()) {
            shown->setExpanded(phone != Softphone::collapsed);
        }
        pump();
    }
    // Opens what a page is for: a conversation on the text messages page.
    void prepare(const QString& path) {
        if (path == QLatin1String("/sms")) {
            container->notifier(SmsCenterScreen::_selectedThreadProvider).set(QStringLiteral("t-1"));
            pump();
        }
    }
    void expectPrimaryActionReachable(const QString& path, Softphone phone, const QString& what) {
        for (const auto& primary : kPrimaryActions) {
            // A page without an entry in the table passes without a check, and an entry with
            // `duringCall` false is skipped while a call is up.
            if (path != QLatin1String(primary.path) || (phone == Softphone::inCall && !primary.duringCall)) {
                continue;
            }
            QWidget* action = shownControl(QString::fromUtf8(primary.action));
            ASSERT_NE(action, nullptr) << what.toStdString() << " shows no " << primary.action;
            if (GetParam().width < kInViewFrom) {
                // Climbs from the control to the top and scrolls every area on the way, the
                // innermost first, since scroll areas may be nested. The margins of 0 bring it
                // only just into view, so the audit judges the tightest position.
                for (QWidget* parent = action->parentWidget(); parent; parent = parent->parentWidget()) {
                    if (auto* area = qobject_cast<QScrollArea*>(parent)) {
                        area->ensureWidgetVisible(action, 0, 0);
                    }
                }
                settle();
            }
            const QStringList faults = LayoutAudit::faultsInView(action);
            EXPECT_TRUE(faults.isEmpty()) << what.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }
    // The users' names show as names, not as their first letters: where the page is narrow the table
    // scrolls sideways rather than squeeze them.
    void expectNamesReadable(const QString& path, const QString& what) {
        if (path != QLatin1String("/users")) {
            return;
        }
        UsersTable* table = app->findChild<UsersTable*>();
        ASSERT_NE(table, nullptr) << what.toStdString();
        // If "Zara Montgomery" measures 110 pixels in the table's font, the name column must be at
        // least 110 + 75 = 185 wide.
        const QFontMetrics metrics(table->view()->font());
        // The avatar and the cell's padding take about 75 pixels of the column.
        EXPECT_GE(table->view()->horizontalHeader()->sectionSize(UsersTable::name) - 75,
                  metrics.horizontalAdvance(QStringLiteral("Zara Montgomery")))
            << what.toStdString() << ": names are cut";
    }
    // The chosen contact's details open beside the table or, where the window has no room for that
    // column, over the page, and everything in them can be reached.
    void expectContactDetailReachable(const QString& what) {
        go(QStringLiteral("/contacts"));
        clickFirstRow();
        pump();
        ContactDetailPanel* panel = nullptr;
        // Searches all top-level windows, because the panel may stand inside the main window or in
        // a window of its own over it.
        for (QWidget* top : QApplication::topLevelWidgets()) {
            for (ContactDetailPanel* found : top->findChildren<ContactDetailPanel*>()) {
                if (found->isVisible()) {
                    panel = found;
                }
            }
        }
        ASSERT_NE(panel, nullptr) << what.toStdString() << ": no contact detail";
        expectReachable(panel->window(), what + QStringLiteral(": the contact detail"));
        // In the main window or over it, never a window of its own elsewhere, and with every control.
        EXPECT_TRUE(panel->window() == window.get() || LayoutAudit::inside(window.get(), panel->window()->frameGeometry()))
            << what.toStdString();
        // At the widths run here the smaller number is 480; in a window narrower than that, the
        // panel would have to take its full width.
        EXPECT_GE(panel->window()->width(), std::min(480, window->width())) << what.toStdString();
        shoot(panel->window(), QStringLiteral("contact_detail"));
        const AppSwitch* dnc = panel->findChild<AppSwitch*>();
        ASSERT_NE(dnc, nullptr) << what.toStdString() << ": no Do Not Call switch";
        EXPECT_TRUE(dnc->isVisible()) << what.toStdString();
        shoot(panel->window(), QStringLiteral("contact_detail"));
        closeDialogs();
        // Clears the choice, so that the next softphone state starts without a contact and a click
        // on the same row opens the details again.
        container->notifier(selectedContactProvider).set(std::nullopt);
        pump();
    }
    // Clicks the first row of the page's first shown table.
    void clickFirstRow() {
        QTableView* table = nullptr;
        for (QTableView* view : app->findChildren<QTableView*>()) {
            // Tables without rows are passed over, so a page may show an empty one before the
            // table that is meant.
            if (!table && view->isVisible() && view->model() && view->model()->rowCount() > 0) {
                table = view;
            }
        }
        ASSERT_NE(table, nullptr) << location().toStdString() << " shows no rows";
        // visualRect() answers in the viewport's coordinates, so the click goes to the viewport
        // and not to the table around it.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier,
                          table->visualRect(table->model()->index(0, 0)).center());
    }
    // Opens the row with that key of the page's shown table, as a double click or Enter does.
    void activate(const QString& key) {
        for (DataTable* table : app->findChildren<DataTable*>()) {
            if (table->isVisible()) {
                // Emits the signal itself, so neither the row's position nor its being scrolled
                // into view matters. The key is not looked up here; a wrong one shows up only when
                // nothing opens.
                emit table->rowActivated(key);
                return;
            }
        }
        FAIL() << location().toStdString() << " shows no table";
    }
    // Opens a dialog from the page at `path`, checks that it fits the window and that everything in
    // it can be reached, keeps its picture, and lets `inspect` look at it before it closes.
    void checkDialog(const QString& path, const std::function<void()>& open, const QString& name,
                     const std::function<void(QDialog*)>& inspect = {}) {
        go(path);
        // Measured before the dialog opens, to be compared with the same spot once the window
        // behind it is dimmed.
        const QColor softphone = softphoneColour();
        open();
        pump();
        const QList<QDialog*> dialogs = openDialogs();
        ASSERT_FALSE(dialogs.isEmpty()) << name.toStdString() << " opened no dialog";
        QDialog* dialog = dialogs.last();
        EXPECT_TRUE(LayoutAudit::inside(window.get(), dialog->frameGeometry())) << name.toStdString();
        expectReachable(dialog, name);
        expectActionsInView(dialog, name);
        const QWidget* backdrop = DialogBackdrop::of(dialog);
        EXPECT_TRUE(backdrop && backdrop->isVisible() && backdrop->geometry() == window->rect())
            << name.toStdString() << ": the window behind it is dimmed";
        EXPECT_LT(softphoneColour().lightness(), softphone.lightness())
            << name.toStdString() << ": the softphone is dimmed with the window";
        // A dialog shorter than the window allows shows all it holds: nothing of it waits in a
        // scrolling part of its own.
        const int room = FitToWindow::boundsFor(dialog).height() - 2 * FitToWindow::kMargin;
        for (const QScrollArea* area : dialog->findChildren<QScrollArea*>()) {
            if (area->isVisible() && area->verticalScrollBar()->maximum() > 0) {
                EXPECT_GE(dialog->height(), room) << name.toStdString() << " scrolls inside while the window has room";
            }
        }
        shoot(dialog, name);
        // An empty std::function counts as false, so callers without a closer look leave this
        // argument out. The picture has been taken by now, so `inspect` sees a dialog that has
        // already been painted.
        if (inspect) {
            inspect(dialog);
        }
        closeDialogs();
    }
    // The buttons of the dialog itself, those of its own content included, show whole without a
    // scroll: a dialog taller than the window scrolls its content above them. Buttons of a list or
    // pane scrolling inside the content are that list's.
    void expectActionsInView(QDialog* dialog, const QString& name) {
        const QScrollArea* content = nullptr;
        // Only a direct child counts as the dialog's own scrolling content; lists and panes deeper
        // inside are not taken for it.
        for (QScrollArea* area : dialog->findChildren<QScrollArea*>(Qt::FindDirectChildrenOnly)) {
            content = area;
        }
        for (QPushButton* action : dialog->findChildren<QPushButton*>()) {
            if (!action->isVisible()) {
                continue;
            }
            bool ownArea = true;
            for (QWidget* parent = action->parentWidget(); parent && parent != dialog; parent = parent->parentWidget()) {
                auto* area = qobject_cast<QAbstractScrollArea*>(parent);
                // One scroll area on the way up other than `content` is enough to rule the button
                // out. A button outside any scroll area keeps `ownArea` true, and so does one
                // inside `content`, which must then be in view without scrolling.
                ownArea = ownArea && (!area || area == content);
            }
            if (!ownArea) {
                continue;
            }
            const QStringList faults = LayoutAudit::faultsInView(action);
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }
    // The colour the window shows in the middle of the softphone's corner.
    QColor softphoneColour() const {
        const QWidget* corner = app->findChild<AppShell*>()->softphoneOverlay()->corner();
        // grab() paints the window and its child widgets only. A dialog is a window of its own and
        // cannot hide the corner in this sample, while a backdrop lying inside the window does
        // darken it.
        return window->grab().toImage().pixelColor(corner->mapTo(window.get(), corner->rect().center()));
    }
    // Keeps a picture of the window as a person sees it: the page with its dialogs and menus over it.
    void shootScreen(const QString& name) {
        QPixmap screen = window->grab();
        QPainter painter(&screen);
        const QPoint origin = window->mapToGlobal(QPoint(0, 0));
        QList<QWidget*> layers;
        for (QWidget* layer : QApplication::topLevelWidgets()) {
            if (layer->isVisible() && qobject_cast<QDialog*>(layer)) {
                // Dialogs go to the front of the list and menus to the back, and the list is
                // painted in order, so menus end up on top whichever way the widgets were found.
                layers.prepend(layer);
            } else if (layer->isVisible() && qobject_cast<QMenu*>(layer)) {
                layers.append(layer);  // menus open over dialogs
            }
        }
        for (QWidget* layer : std::as_const(layers)) {
            // Positions are global, so taking away the window's own origin gives the place inside
            // the picture. A dialog at (300, 200) over a window at (100, 50) is drawn at (200,
            // 150).
            painter.drawPixmap(layer->mapToGlobal(QPoint(0, 0)) - origin, layer->grab());
        }
        // The painter has to let go of the pixmap before it is saved. The folder is made first,
        // because save() does not create one.
        painter.end();
        QDir().mkpath(folder());
        EXPECT_TRUE(screen.save(folder() + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::shared_ptr<FakeAuthRepository> auth;
    std::shared_ptr<FakeSoftphone> softphone;
    // Its overrides hold a bare pointer to `client` and the addresses of the fixture's clock, so
    // it must go before them; the destructor resets it by hand once the application is gone.
    std::unique_ptr<state::ProviderContainer> container;
    MarlinVoxApp* app = nullptr;
    QSize size;
};

// Visits each address with the softphone in its four states, which makes four audits and four
// pictures a page, and keeps one window throughout. A page that widened the window would thus be
// noticed there and not carried into the next.
TEST_P(LayoutTableTest, EveryPageIsReachableWithTheSoftphoneInEachStateAndTheWindowKeepsItsSizeThroughASignOut) {
    ASSERT_EQ(location(), QStringLiteral("/"));
    for (const QString& path : routes()) {
        go(path);
        prepare(path);
        for (const auto& [phone, name] : kPhones) {
            setPhone(phone);
            const QString what = path + QStringLiteral(" (at ") + location() + QStringLiteral(") with the softphone ") +
                                 QString::fromLatin1(name);
            expectReachable(window.get(), what);
            expectPrimaryActionReachable(path, phone, what);
            expectNamesReadable(path, what);
            shoot(window.get(), slug(location()) + QLatin1Char('_') + QString::fromLatin1(name));
        }
        // Ends the call before moving on, so that each page is opened with the dock expanded and
        // no call up.
        setPhone(Softphone::expanded);
    }

    for (const auto& [phone, name] : kPhones) {
        setPhone(phone);
        expectContactDetailReachable(QStringLiteral("/contacts with the softphone ") + QString::fromLatin1(name));
    }
    setPhone(Softphone::expanded);

    // The user is taken away before the event is published, so whatever asks for it in answer to
    // the event already finds nobody signed in.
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
    // The top bar's balance, with the softphone open; the charges are none.
    transport->handler = [](const supabase::HttpRequest& request) {
        // Requests whose query mentions a cost get an empty list and the rest the demo answer.
        // With no charges the top bar reads "Balance: $0.00", and the button is looked up below by
        // exactly that text.
        const bool charges = request.url.query().contains(QStringLiteral("cost"));
        return charges ? DemoBackend::reply(request, Json::array()) : DemoBackend::answer(request);
    };
    setPhone(Softphone::expanded);
    checkDialog(QStringLiteral("/telnyx-settings"), [this] { clickButton(QStringLiteral("Balance: $0.00")); },
                QStringLiteral("balance"));
    // The outcome of a call, whose six outcomes arrive after it has opened.
    transport->handler = [](const supabase::HttpRequest& request) {
        if (!request.url.path().endsWith(QStringLiteral("/call_dispositions"))) {
            return DemoBackend::answer(request);
        }
        Json rows = Json::array();
        for (const char* label : {"Interested", "Callback Requested", "Left Voicemail", "Not Interested", "Wrong Number", "Do Not Call"}) {
            rows.push_back({{"id", label}, {"label", label}, {"color", "#0F6CBD"}});
        }
        return DemoBackend::reply(request, rows);
    };
    transport->clock = &clock;
    // Once the request is out, pump() passes 300 ms and then 600 ms on the test clock, so an
    // answer due after 500 ms arrives in the second round, when the dialog already stands. It has
    // to make room for the outcomes without leaving the window.
    transport->latency = 500ms;
    checkDialog(QStringLiteral("/calling"), [this] { DispositionDialog::show(window.get(), *container, liveCall()); },
                QStringLiteral("disposition"));
    // The delay and the handler stay on the transport until changed, so both are put back before
    // the next dialogs load.
    transport->latency = 0ms;
    transport->handler = &DemoBackend::answer;
    checkDialog(QStringLiteral("/leads"), [this] { clickButton(QStringLiteral("Add Leads")); }, QStringLiteral("add_leads"));
    checkDialog(
        QStringLiteral("/recordings"),
        [this] { RecordingPlayerDialog::show(window.get(), *container, QStringLiteral("rec-1"), QStringLiteral("Call with Zara")); },
        QStringLiteral("recording_player"));
}

TEST_P(LayoutTableTest, TheTemplatePickerShowsTwoLinesOfEachTemplateAndCutsLongerOnes) {
    checkDialog(
        QStringLiteral("/sms"),
        [this] {
            std::vector<SmsTemplate> templates;
            for (const Json& row : DemoBackend::rows(QStringLiteral("sms_templates"))) {
                templates.push_back(SmsTemplate::fromMap(row));
            }
            auto* picker = new TemplatePickerDialog(std::move(templates), window.get());
            picker->setAttribute(Qt::WA_DeleteOnClose);
            picker->open();
        },
        QStringLiteral("template_picker"),
        [this](QDialog* dialog) {
            auto* picker = qobject_cast<TemplatePickerDialog*>(dialog);
            ASSERT_NE(picker, nullptr);
            // Options and templates are matched by position below, so their numbers have to agree
            // before the loop.
            ASSERT_EQ(picker->options().size(), qsizetype(picker->templates().size()));
            for (qsizetype n = 0; n < picker->options().size(); ++n) {
                const TemplatePickerOption* option = picker->options()[n];
                const ElidedLabel* preview = option->preview();
                const QString& body = picker->templates()[size_t(n)].body;
                // Counts the lines the text itself breaks into: "a\nb\nc" has two breaks and so
                // three lines. Of these at most two are shown, so the height is measured against
                // min(3, 2) = 2.
                const auto lines = body.count(QLatin1Char('\n')) + 1;
                const std::string what = picker->templates()[size_t(n)].name.toStdString();
                EXPECT_GE(preview->height(), std::min<qsizetype>(lines, 2) * QFontMetrics(preview->font()).lineSpacing())
                    << what << ": its lines show whole";
                EXPECT_GE(preview->height(), preview->heightForWidth(preview->width())) << what;
                // At four times the width a line has no need to wrap, so the height comes from the
                // text's own breaks alone and must be exactly one or two lines.
                EXPECT_EQ(preview->heightForWidth(4 * preview->width()),
                          std::min<qsizetype>(lines, 2) * QFontMetrics(preview->font()).lineSpacing())
                    << what << ": its own line breaks hold however wide the option";
                EXPECT_TRUE(option->rect().contains(preview->geometry())) << what << ": the option holds its preview";
                // Holds only while the demo texts of one or two lines are short enough not to wrap
                // past the second line at these widths; keep that in mind when changing the demo
                // rows.
                EXPECT_EQ(preview->isElided(), lines > 2) << what;
                EXPECT_EQ(preview->toolTip(), lines > 2 ? body : QString()) << what;
            }
            shootScreen(QStringLiteral("template_picker_over_page"));
        });
}

TEST_P(LayoutTableTest, TheDashboardShowsTheOwnNumberWholeOnOneLine) {
    go(QStringLiteral("/"));
    // The label is found by its whole text, so the number is put into the form the dashboard shows
    // before the search.
    const QString number = Phone::format(QString::fromLatin1(DemoBackend::kOwnNumber));
    ElidedLabel* shown = nullptr;
    for (ElidedLabel* label : app->findChildren<ElidedLabel*>()) {
        if (label->isVisible() && label->text() == number) {
            shown = label;
        }
    }
    ASSERT_NE(shown, nullptr) << "no \"My number\" showing " << number.toStdString();
    shown->grab();
    EXPECT_FALSE(shown->isElided()) << number.toStdString() << " is cut at " << shown->width() << " wide";
}

// The signed-in super admin is the booking's agent too: after a move to a working stage the panel
// also offers "Request edit", and its buttons stand one above the other.
TEST_P(LayoutTableTest, TheBookingDetailsMoveMenuOpensWholeInsideTheWindowBeforeAndAfterAMove) {
    // Plays the part of the stored booking: the status request writes to it and later reads of the
    // bookings answer with it, so the panel sees its own move when it loads again.
    std::string stage = "pending";
    transport->handler = [&stage](const supabase::HttpRequest& request) {
        const QString path = request.url.path();
        if (path.endsWith(QStringLiteral("/rpc/set_booking_status"))) {
            stage = Json::parse(request.body.toStdString()).at("p_status").get<std::string>();
        } else if (request.method == "GET" && path.endsWith(QStringLiteral("/bookings"))) {
            Json row = DemoBackend::rows(QStringLiteral("bookings")).front();
            row["agent_id"] = DemoBackend::kOwnId;
            row["booking_status"] = stage;
            return DemoBackend::reply(request, Json::array({row}));
        }
        return DemoBackend::answer(request);
    };
    go(QStringLiteral("/booking"));
    activate(QStringLiteral("b-1"));
    pump();
    // With no dialog open the index is -1, for which value() gives null instead of failing, and
    // the ASSERT below then reports it.
    auto* panel = qobject_cast<BookingDetailPanel*>(openDialogs().value(openDialogs().size() - 1));
    ASSERT_NE(panel, nullptr);

    // The first pass opens the menu and makes the move; the second opens the menu of the panel as
    // it stands afterwards and only looks.
    for (const QString& moment : {QStringLiteral("before"), QStringLiteral("after")}) {
        const std::string when = moment.toStdString();
        expectReachable(panel, QStringLiteral("the booking detail ") + moment + QStringLiteral(" a move"));
        EXPECT_TRUE(LayoutAudit::inside(window.get(), panel->frameGeometry())) << when;
        QPushButton* move = nullptr;
        for (QPushButton* button : panel->actionButtons()) {
            if (button->menu() && button->menu() == panel->moveMenu()) {
                move = button;
            }
        }
        ASSERT_NE(move, nullptr) << when;
        // A person scrolls to the button first, where the panel scrolls.
        for (QWidget* parent = move->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto* area = qobject_cast<QScrollArea*>(parent)) {
                area->ensureWidgetVisible(move);
            }
        }
        settle();
        QMenu* menu = panel->moveMenu();
        bool looked = false;
        // The button's menu may run an event loop of its own while it is open.
        QTimer::singleShot(0, menu, [&] {
            settle();
            looked = true;
            EXPECT_TRUE(menu->isVisible()) << when;
            EXPECT_TRUE(LayoutAudit::inside(window.get(), menu->geometry())) << when << ": the menu opens inside the window";
            EXPECT_GE(menu->width(), menu->sizeHint().width()) << when << ": the menu is cut";
            // A menu that does not get its full height scrolls its entries, so it has to be at
            // least as large as it asks to be.
            EXPECT_GE(menu->height(), menu->sizeHint().height()) << when << ": the menu is cut";
            const QList<QAction*> items = menu->actions();
            ASSERT_FALSE(items.isEmpty());
            EXPECT_TRUE(menu->rect().contains(menu->actionGeometry(items.last()))) << when;
            shootScreen(QStringLiteral("booking_detail_move_menu_") + moment);
            if (moment == QStringLiteral("before")) {
                items.first()->trigger();  // "Move to Calling"
            }
            // Closing the menu ends its event loop and lets showMenu() return. The action has been
            // triggered by then, and the pump() calls below give the request and the reload time
            // to finish.
            menu->close();
        });
        move->showMenu();
        pump();
        // Shows that the timer did run; without this the checks inside it could be skipped and the
        // test would still pass.
        EXPECT_TRUE(looked) << when;
        pump();
    }
    EXPECT_EQ(stage, "calling");
    const QList<QPushButton*>& buttons = panel->actionButtons();
    ASSERT_FALSE(buttons.isEmpty());
    EXPECT_EQ(buttons.first()->text().toStdString(), "Request edit");
    EXPECT_GT(buttons.last()->y(), buttons.first()->y()) << "the buttons stand one above the other";
}

TEST_P(LayoutTableTest, ToastsKeepClearOfControls) {
    go(QStringLiteral("/telnyx-settings"));
    AppToast::success(app, QStringLiteral("Diagnostics copied to the clipboard"));
    settle();
    ASSERT_NE(app->toastHost()->current(), nullptr);
    expectReachable(window.get(), QStringLiteral("/telnyx-settings with a toast"));
    shoot(window.get(), QStringLiteral("telnyx-settings_toast"));

    // A message about what happens in a dialog shows in front of it, clear of its buttons.
    checkDialog(QStringLiteral("/users"), [this] { clickButton(QStringLiteral("Add user")); }, QStringLiteral("add_user_toast"),
                [this](QDialog* dialog) {
                    AppToast::warning(dialog, QStringLiteral("Enter a valid area code"));
                    settle();
                    const ToastBar* toast = app->toastHost()->current();
                    ASSERT_NE(toast, nullptr);
                    // The toast comes from the application's own host but must sit inside the
                    // dialog; otherwise the dialog would cover it. Its geometry is then in the
                    // dialog's coordinates, which is why the buttons are mapped to the dialog
                    // before the two are compared.
                    EXPECT_EQ(toast->window(), dialog);
                    EXPECT_TRUE(toast->isVisible());
                    EXPECT_TRUE(dialog->rect().contains(toast->geometry()));
                    for (const QPushButton* button : dialog->findChildren<QPushButton*>()) {
                        if (button->isVisible()) {
                            EXPECT_FALSE(toast->geometry().intersects(QRect(button->mapTo(dialog, QPoint(0, 0)), button->size())))
                                << button->text().toStdString();
                        }
                    }
                    shootScreen(QStringLiteral("add_user_toast_over_dialog"));
                });
}

TEST_P(LayoutTableTest, TheWheelOverAnUnfocusedDropDownScrollsThePage) {
    go(QStringLiteral("/telnyx-settings"));
    QComboBox* dropDown = nullptr;
    QAbstractScrollArea* page = nullptr;
    for (QComboBox* combo : app->findChildren<QComboBox*>()) {
        for (QWidget* parent = combo->parentWidget(); parent && !page; parent = parent->parentWidget()) {
            // Takes the nearest scroll area whose viewport holds the drop-down, for only what lies
            // in the viewport moves when the page scrolls.
            if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport()->isAncestorOf(combo)) {
                page = area;
            }
        }
        if (page && combo->isVisible() && combo->count() > 1) {
            dropDown = combo;
            break;
        }
        // The inner loop runs only while `page` is null, so the area of a rejected drop-down must
        // be forgotten before the next one is tried.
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
    // A page that already stands at its end cannot scroll further, so movement is asked for only
    // where some range is left.
    if (page->verticalScrollBar()->maximum() > scrolled) {
        EXPECT_GT(page->verticalScrollBar()->value(), scrolled);
    }
    // A widget has the keyboard focus only in the active window, so the window is activated first.
    // The same wheel event then serves again, because its position is relative to the drop-down.
    QApplication::setActiveWindow(window.get());
    dropDown->setFocus();
    ASSERT_TRUE(dropDown->hasFocus());
    QApplication::sendEvent(dropDown, &wheel);
    EXPECT_NE(dropDown->currentIndex(), value) << "a focused drop-down takes the wheel";
}

// Three sizes in two themes make six cases, and each test above runs once for each. The widths lie
// on both sides of kInViewFrom, so both ways of checking the primary actions are used.
INSTANTIATE_TEST_SUITE_P(WindowSizes, LayoutTableTest,
                         ::testing::Values(WindowCase{1280, 720, false}, WindowCase{1280, 720, true},
                                           WindowCase{1366, 768, false}, WindowCase{1366, 768, true},
                                           WindowCase{1024, 700, false}, WindowCase{1024, 700, true}),
                         [](const auto& info) { return info.param.name().toStdString(); });

}  // namespace
}  // namespace zelmo::test
