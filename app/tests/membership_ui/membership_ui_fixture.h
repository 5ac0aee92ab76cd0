#pragma once

#include "screen_fixture.h"
#include "scripted_file_picker.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>

namespace zelmo::test {

// The membership pages' world: the backend answers each table, procedure or function ("GET
// member_bills", "POST submit-member-payment", "POST storage") from what the test sets, an empty
// list otherwise; the file dialog answers as the test scripts it.
class MembershipUiFixture : public ScreenFixture {
protected:
    static const QString kOwnId;

    MembershipUiFixture();
    ~MembershipUiFixture() override;

    void reply(const char* key, int status, Json body) { replies[QString::fromLatin1(key)] = {status, std::move(body)}; }
    // The shown dialog of `type`, once it is up.
    template <class Dialog>
    Dialog* dialogOf(QWidget* screen) {
        Dialog* dialog = nullptr;
        waitFor([&] { return (dialog = screen->findChild<Dialog*>()) != nullptr && dialog->isVisible(); });
        return dialog;
    }
    std::optional<QString> toastText() const;
    void closeToasts();
    // Saves what `widget` (the shown page by default) draws under ui-shots/membership.
    void shot(const QString& name, QWidget* widget = nullptr);

    std::map<QString, std::pair<int, Json>> replies;
    // The bytes a read of a stored object ("GET storage") answers with, when set.
    std::optional<QByteArray> storedObject;
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();
};

}  // namespace zelmo::test
