#pragma once

#include "../widgets/widget_fixture.h"
#include "fake_transport.h"

#include "engine/binary_messenger.h"
#include "features/auth/domain/profile.h"
#include "features/leads/domain/lead_category_choice.h"
#include "platform/file_picker.h"
#include "platform/file_saver_client.h"

#include "plugins/file_saver_plugin.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {
class LeadImportDialog;
}

namespace zelmo::test {

// Answers the file picker for the user: the next path, or none as if cancelled.
class FakeFilePicker : public FilePicker {
public:
    std::optional<QString> pickFile(const QString& title, const QStringList& extensions) override {
        ++asked;
        offered = extensions;
        (void)title;
        return next;
    }

    std::optional<QString> next;
    int asked = 0;
    QStringList offered;
};

// The import dialog's world: a signed-in admin's agents and categories, a backend on a fake
// transport that imports every row (rows named "dup" and "dnc" are answered as such), the file
// picker answered by the test, the file-saving plug-in writing into a private downloads folder, and
// a manual clock.
class LeadImportFixture : public WidgetFixture {
protected:
    static const QString kBatchId;
    static const QString kAgentA;
    static const QString kAgentB;

    LeadImportFixture();
    ~LeadImportFixture() override;

    // Builds the container; call before opening the dialog.
    void start(std::vector<LeadCategoryChoice> categories = {});
    LeadImportDialog* openDialog();
    // Writes a file into the scratch folder and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const;
    // Picks the file at `path` through the dialog's "Choose file" and waits for the read to end.
    void pick(const QString& path);
    // Runs the import button's action to its end.
    void commit();
    // The text of the toast on screen, or none.
    std::optional<QString> toastText() const;
    // The JSON body of each request whose path ends with `suffix`.
    std::vector<Json> bodiesTo(const QString& suffix) const;

    static std::vector<Profile> profiles();

    std::shared_ptr<supabase::test::FakeTransport> transport;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::shared_ptr<FakeFilePicker> picker = std::make_shared<FakeFilePicker>();
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    QTemporaryDir downloads;
    QTemporaryDir scratch;
    std::unique_ptr<plugins::FileSaverPlugin> saverPlugin;
    std::unique_ptr<FileSaverClient> saver;
    std::unique_ptr<state::ProviderContainer> container;
    LeadImportDialog* dialog = nullptr;
};

}  // namespace zelmo::test
