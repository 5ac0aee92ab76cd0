#pragma once

#include "screen_fixture.h"

#include <QApplication>
#include <QDialog>

namespace zelmo {
class UsersScreen;
}

namespace zelmo::test {

// The values of a "profiles" row the tests vary.
struct UserRow {
    QString id;
    QString name;
    QString role = QStringLiteral("agent");
    std::optional<QString> extension{};
    QString presence = QStringLiteral("offline");
    std::optional<QString> credentialId{};
    std::optional<QString> sipUsername{};
    std::optional<QString> number{};
    bool active = true;

    Json toJson() const;
};

// User administration's world: the backend lists the rows the tests set (filtered by role and search
// as the server would) and answers the two functions with the replies the tests set, recording
// every call. The signed-in super admin is kOwnId.
class UsersUiFixture : public ScreenFixture {
public:
    static const QString kOwnId;

protected:
    UsersUiFixture();
    ~UsersUiFixture() override;

    UsersScreen* openUsers(int width = 1280, int height = 800);

    std::vector<UserRow> rows;
    std::pair<int, Json> createReply{200, Json{{"user_id", "new-user"}}};
    std::pair<int, Json> provisionReply{200, Json{{"telnyx_credential_id", "cred-new"}, {"sip_username", "gencredabc"}}};
    bool listFails = false;

    // The bodies sent to a function, oldest first.
    std::vector<Json> calls(const QString& function) const;
    int listReads() const;
    QString toastText() const;
    static bool press(QWidget* widget, const QString& text);

    template <class D>
    static D* openDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<D*>(widget); dialog && dialog->isVisible()) {
                return dialog;
            }
        }
        return nullptr;
    }
    static void closeDialogs();

    UsersScreen* screen = nullptr;

private:
    supabase::HttpResponse answer(const supabase::HttpRequest& request) const;
};

}  // namespace zelmo::test
