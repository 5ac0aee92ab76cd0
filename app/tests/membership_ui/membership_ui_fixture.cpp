/*
 * Sets up the scripted backend, then the container with the scripted file picker, then the router,
 * and takes the open windows down again. Answers are looked up when a request arrives, so a test
 * can change one while a page is open.
 */
#include "membership_ui_fixture.h"

#include "../widgets/ui_shot.h"

#include "core/notifications/toast_bar.h"
#include "shared/providers/file_picker_provider.h"

#include <QApplication>
#include <QDialog>

namespace zelmo::test {

const QString MembershipUiFixture::kOwnId = QStringLiteral("00000000-0000-0000-0000-00000000b001");

MembershipUiFixture::MembershipUiFixture() : ScreenFixture(kOwnId) {
    transport->handler = [this](const supabase::HttpRequest& request) {
        const QString path = request.url.path();
        // The last path segment names the answer: a GET ending in "/member_bills" looks up "GET
        // member_bills". Stored objects end in a file name instead, so they share the name
        // "storage".
        const QString name = path.startsWith(QLatin1String("/storage/")) ? QStringLiteral("storage") : path.section(QLatin1Char('/'), -1);
        if (storedObject && request.method == "GET" && name == QLatin1String("storage")) {
            return supabase::HttpResponse{200, {}, *storedObject};
        }
        const auto reply = replies.find(QString::fromLatin1(request.method) + QLatin1Char(' ') + name);
        return reply == replies.end() ? supabase::test::jsonReply(200, Json::array())
                                      : supabase::test::jsonReply(reply->second.first, reply->second.second);
    };
    startContainer({state::overrideWith(filePickerProvider, [this](state::Ref&) -> std::shared_ptr<FilePicker> { return picker; })});
    startRouter({QStringLiteral("/")}, QStringLiteral("/"));
}

MembershipUiFixture::~MembershipUiFixture() {
    // Dialogs are closed first, while the page they were opened from still exists.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->close();
        }
    }
    closeScreen();
}

std::optional<QString> MembershipUiFixture::toastText() const {
    const QList<ToastBar*> shown = toasts();
    return shown.isEmpty() ? std::nullopt : std::optional(shown.last()->message());
}

void MembershipUiFixture::closeToasts() {
    // Deleted at once rather than closed, so toastText() finds none directly afterwards.
    for (ToastBar* toast : toasts()) {
        delete toast;
    }
}

void MembershipUiFixture::shot(const QString& name, QWidget* widget) {
    // Widgets waiting for deletion would otherwise still be in the picture.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    saveUiShot(widget ? widget : shownScreen(), QStringLiteral(ZELMO_UI_SHOTS_DIR "/membership"), name);
}

}  // namespace zelmo::test
