/*
 * Uploads a small tree of files as two users and checks what listing a folder returns to each of
 * them. The expected names, sizes and time order all follow from the upload loop, so a change
 * there has to be carried into the expectations. Both users remove their own files at the end.
 */
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include "supabase/errors.h"

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;

class BackendStorageListTest : public zelmo::testing::BackendTest {};

// Listing shows the direct children of a folder, objects and sub-folders alike, under the bucket's
// rules, sorted and paged as asked.
TEST_F(BackendStorageListTest, ListsAFolderSortedPagedAndSearched) {
    auto agent = signedIn("agent");
    auto member = signedIn("member");
    const StorageBucket bucket = agent->storage().from("uploads");
    const QString folder = uniqueTag();
    // Each name also serves as the content, so the three files directly in the folder are 5 bytes
    // long, which the size check below relies on. The folders are never created themselves and
    // exist only as parts of the longer paths.
    for (const char* name : {"b.txt", "a.txt", "C.txt", "sub/x.txt", "sub/deeper/y.txt"}) {
        await(bucket.upload(folder + "/" + name, name, {"text/plain", false, 60}));
    }
    // The member writes into the same folder, so the lists below show whether the bucket rules
    // keep the two users' files apart.
    await(member->storage().from("uploads").upload(folder + "/member.txt", "m", {"text/plain", false, 60}));

    // Keeps the order of the reply, so comparing its result checks the sorting as well as the
    // names.
    const auto names = [](const Json& entries) {
        std::vector<std::string> found;
        for (const Json& entry : entries) {
            found.push_back(entry["name"].get<std::string>());
        }
        return found;
    };
    const Json all = await(bucket.list(folder));
    // The capital letter sorts before the small ones, and sub appears once although two objects
    // lie beneath it.
    EXPECT_EQ(names(all), (std::vector<std::string>{"C.txt", "a.txt", "b.txt", "sub"})) << all.dump();
    for (const Json& entry : all) {
        // A folder is told from an object by its null id and null metadata.
        const bool isFolder = entry["name"] == "sub";
        EXPECT_EQ(entry["id"].is_null(), isFolder) << entry.dump();
        EXPECT_EQ(entry["metadata"].is_null(), isFolder) << entry.dump();
        if (!isFolder) {
            EXPECT_EQ(entry["metadata"]["mimetype"], "text/plain");
            EXPECT_EQ(entry["metadata"]["size"], 5);
            EXPECT_TRUE(entry["created_at"].is_string());
        }
    }
    // The same with a trailing slash; a deeper folder; nothing outside the bucket rules.
    EXPECT_EQ(names(await(bucket.list(folder + "/"))), names(all));
    EXPECT_EQ(names(await(bucket.list(folder + "/sub"))), (std::vector<std::string>{"deeper", "x.txt"}));
    EXPECT_EQ(names(await(member->storage().from("uploads").list(folder))), (std::vector<std::string>{"member.txt"}));

    const struct {
        const char* what;
        // The fields are limit, offset, sort column, ascending and search text. With limit 2 and
        // offset 1, the list C.txt, a.txt, b.txt, sub loses its first entry and yields a.txt and
        // b.txt. Offset 4 is just past those four entries and yields an empty list, not an error.
        // Newest first gives C.txt, a.txt, b.txt because the loop uploaded them in the reverse
        // order.
        ListOptions options;
        std::vector<std::string> expected;
    } cases[] = {
        {"descending by name", {100, 0, "name", false, {}}, {"sub", "b.txt", "a.txt", "C.txt"}},
        {"a page", {2, 1, "name", true, {}}, {"a.txt", "b.txt"}},
        {"past the end", {10, 4, "name", true, {}}, {}},
        {"search ignores case", {100, 0, "name", true, "c"}, {"C.txt"}},
        // Folders have no times; descending puts them first.
        {"newest first", {100, 0, "created_at", false, {}}, {"sub", "C.txt", "a.txt", "b.txt"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(names(await(bucket.list(folder, c.options))), c.expected) << c.what;
    }
    try {
        await(bucket.list(folder, {100, 0, "size; drop table x", true, {}}));
        ADD_FAILURE() << "an unknown sort column was accepted";
    } catch (const StorageError& e) {
        // An unknown column must be refused outright. Falling back to a default order would hide
        // the mistake from the caller.
        EXPECT_EQ(e.statusCode(), "400");
    }
    // The member's file goes through the member's own client, since the agent cannot even see it
    // in the list.
    await(member->storage().from("uploads").remove({folder + "/member.txt"}));
    await(bucket.remove({folder + "/b.txt", folder + "/a.txt", folder + "/C.txt", folder + "/sub/x.txt", folder + "/sub/deeper/y.txt"}));
}

}  // namespace
}  // namespace zelmo::supabase
