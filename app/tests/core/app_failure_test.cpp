/*
 * Pins how AppFailure::from turns an error into a user-facing message, an optional code and a
 * cause. The table tests pass each error through mapThrown, which maps it while it is being
 * handled, and compare message and code with expectMapsTo. The cause has its own tests, because
 * its identity depends on whether from runs inside a catch block. Texts are compared exactly, so
 * rewording a message in the mapping means changing its row here.
 */
#include "core/errors/app_failure.h"
#include "core/errors/row_type_error.h"

#include "supabase/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelmo {
namespace {

using namespace zelmo::supabase;

// A code of std::nullopt demands that the failure has no code; it does not mean that the code goes
// unchecked.
struct Expected {
    QString message;
    std::optional<QString> code;
};

// Throws and catches the error so that from sees only a std::exception reference, as in a real
// handler, and has to find the concrete type itself. E must derive from std::exception, or the
// throw escapes the handler.
template <typename E>
AppFailure mapThrown(const E& error) {
    try {
        // The thrown copy has the static type E, so passing an error through a base class
        // reference would slice it and test the wrong branch.
        throw error;
    } catch (const std::exception& e) {
        return AppFailure::from(e);
    }
}

// Both checks are EXPECT rather than ASSERT, so a wrong message still lets the code be compared
// and the remaining rows run. The cause is not looked at.
void expectMapsTo(const AppFailure& failure, const Expected& expected) {
    EXPECT_EQ(failure.message(), expected.message);
    EXPECT_EQ(failure.code(), expected.code);
}

// Mapping twice must not wrap twice: a failure that is already mapped keeps its own cause instead
// of becoming the cause of a new one.
TEST(AppFailure, MappingAnAppFailureKeepsMessageCodeAndCause) {
    // Two exception_ptr values are equal only when they refer to the same exception object, so the
    // later comparison proves that the pointer was handed on, not rebuilt.
    const auto cause = std::make_exception_ptr(std::runtime_error("root"));
    const AppFailure original(QStringLiteral("You are already on a call."), QStringLiteral("busy"), cause);

    // Covers both ways in, by reference and by exception_ptr.
    for (const AppFailure& mapped : {AppFailure::from(original), AppFailure::from(std::make_exception_ptr(original))}) {
        EXPECT_EQ(mapped.message(), original.message());
        EXPECT_EQ(mapped.code(), original.code());
        EXPECT_EQ(mapped.cause(), cause);
    }
}

TEST(AppFailure, TextFormShowsNullForAMissingCode) {
    EXPECT_EQ(AppFailure(QStringLiteral("Boom.")).toString(), QStringLiteral("AppFailure(null): Boom."));
    EXPECT_EQ(AppFailure(QStringLiteral("Boom."), QStringLiteral("x")).toString(),
              QStringLiteral("AppFailure(x): Boom."));
}

// Inside a handler the cause has to be the exception in flight. Rethrowing it must give the very
// object that e refers to, which the address comparison shows. A cause of another type would miss
// the inner catch, leave the test body and fail the test.
TEST(AppFailure, CauseIsTheHandledErrorItself) {
    try {
        throw PostgrestError(QStringLiteral("gone"), QStringLiteral("P0002"));
    } catch (const std::exception& e) {
        const AppFailure failure = AppFailure::from(e);
        try {
            std::rethrow_exception(failure.cause());
        } catch (const PostgrestError& cause) {
            EXPECT_EQ(&cause, &e);
        }
    }
}

// With no exception in flight there is nothing to capture, so the cause has to come from the
// argument. It must still be a StorageError; a copy sliced to std::exception would not pass.
TEST(AppFailure, CauseOutsideAHandlerIsACopyOfTheSameKind) {
    const AppFailure failure = AppFailure::from(StorageError(QStringLiteral("nope"), QStringLiteral("404")));
    // Stops the test on an empty cause, since rethrowing a null exception_ptr is undefined
    // behaviour.
    ASSERT_TRUE(failure.cause());
    EXPECT_THROW(std::rethrow_exception(failure.cause()), StorageError);
}

// Without a server code the words decide, whatever their case: "Email Rate Limit exceeded" and
// "Too Many requests" both give the wait message. Unknown words such as "weak password" fall back
// to the general sign-in text and are not shown to the user.
TEST(AppFailure, AuthErrorsOfAnySubtype) {
    const QString failed = QStringLiteral("Sign-in failed. Please try again.");
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("Invalid login credentials"), QStringLiteral("Incorrect email or password.")},
        {QStringLiteral("Email not confirmed"),
         QStringLiteral("This account has not been confirmed. Ask a super admin to activate it.")},
        {QStringLiteral("Email Rate Limit exceeded"), QStringLiteral("Too many attempts. Wait a moment and try again.")},
        {QStringLiteral("Too Many requests"), QStringLiteral("Too many attempts. Wait a moment and try again.")},
        {QStringLiteral("This account has been deactivated. Contact a super admin."),
         QStringLiteral("This account has been deactivated. Contact a super admin.")},
        {QStringLiteral("weak password"), failed},
    };
    for (const auto& [message, text] : cases) {
        SCOPED_TRACE(message.toStdString());
        // Status 400 is the same for each row and no code is given, so only the message can make a
        // difference.
        expectMapsTo(mapThrown(AuthError(message, 400)), {text, QStringLiteral("auth")});
    }
    // A subtype with its own constructor must land in the same branch and get the same "auth"
    // code.
    expectMapsTo(mapThrown(AuthSessionMissingError()), {failed, QStringLiteral("auth")});
}

// The French message matches no known phrase, so only invalid_credentials can lead to the password
// text. An unknown code such as invalid_grant hands the decision back to the words. The resulting
// code is "auth" throughout, not the one the server sent.
TEST(AppFailure, AuthErrorsAreToldApartByTheirCodeBeforeTheirWords) {
    const struct {
        QString message;
        int status;
        // Left empty in the "Slow down" row, where status 429 alone has to bring up the wait
        // message.
        std::optional<QString> code;
        QString text;
    } cases[] = {
        {QStringLiteral("Identifiants invalides"), 400, QStringLiteral("invalid_credentials"),
         QStringLiteral("Incorrect email or password.")},
        {QStringLiteral("User is banned"), 400, QStringLiteral("user_banned"),
         QStringLiteral("This account has been deactivated. Contact a super admin.")},
        {QStringLiteral("Slow down"), 429, std::nullopt, QStringLiteral("Too many attempts. Wait a moment and try again.")},
        {QStringLiteral("Request limit reached"), 429, QStringLiteral("over_request_rate_limit"),
         QStringLiteral("Too many attempts. Wait a moment and try again.")},
        // A code this program does not know leaves the words to decide.
        {QStringLiteral("Invalid login credentials"), 400, QStringLiteral("invalid_grant"),
         QStringLiteral("Incorrect email or password.")},
        {QStringLiteral("Invalid Refresh Token: Already Used"), 400, QStringLiteral("refresh_token_already_used"),
         QStringLiteral("Sign-in failed. Please try again.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        expectMapsTo(mapThrown(AuthError(c.message, c.status, c.code)), {c.text, QStringLiteral("auth")});
    }
}

// The code picks the branch, then message and details refine it. For 23505 the constraint name
// selects the text; when both the extension and the email key appear, email wins. For 23514 the
// name has to match in full, so telnyx_settings_spend_limit_check_v2 gets the general text. With
// no code or with 22P02, "This booking is locked." is shown as it stands, while "syntax error" is
// replaced.
TEST(AppFailure, DatabaseErrors) {
    struct Case {
        std::optional<QString> code;
        QString message;
        // Null, a plain string or an object; a constraint name may sit in the string, under
        // "constraint" in the object, or only in the message.
        Json details;
        QString text;
    };
    const QString rejected = QStringLiteral("The server rejected that request. Review the form and try again.");
    const QString denied = QStringLiteral("You do not have permission to do that.");
    const std::vector<Case> cases = {
        {QStringLiteral("42501"), QStringLiteral("Only admins can do that."), nullptr,
         QStringLiteral("Only admins can do that.")},
        {QStringLiteral("42501"), QStringLiteral("new row violates row-level security policy"), nullptr, denied},
        {QStringLiteral("PGRST301"), QStringLiteral("Nothing to see"), nullptr, denied},
        {QStringLiteral("PGRST301"), QStringLiteral("not allowed"), nullptr, denied},
        {QStringLiteral("23505"), QStringLiteral("duplicate key value violates unique constraint"),
         "Key (extension)=(101) violates profiles_extension_key", QStringLiteral("That extension is already taken.")},
        {QStringLiteral("23505"), QStringLiteral("profiles_extension_key and profiles_email_key"), nullptr,
         QStringLiteral("An account with that email already exists.")},
        {QStringLiteral("23505"), QStringLiteral("duplicate"), Json{{"constraint", "contacts_primary_e164_key"}},
         QStringLiteral("A contact with that phone number already exists.")},
        {QStringLiteral("23505"), QStringLiteral("duplicate"), nullptr, QStringLiteral("That record already exists.")},
        {QStringLiteral("23503"), QStringLiteral("This is referenced"), nullptr,
         QStringLiteral("That record is still referenced elsewhere and cannot be removed.")},
        {QStringLiteral("23514"), QStringLiteral("check"), nullptr,
         QStringLiteral("One of the values entered is not allowed.")},
        {QStringLiteral("23514"), QStringLiteral("Not a dialable number"), "phone_primary",
         QStringLiteral("Not a dialable number")},
        // A check a form can reach names the field and its rule.
        {QStringLiteral("23514"),
         QStringLiteral("new row for relation \"telnyx_settings\" violates check constraint \"telnyx_settings_spend_limit_check\""),
         "Failing row contains (-1.00)", QStringLiteral("Monthly spend limit cannot be negative.")},
        {QStringLiteral("23514"), QStringLiteral("violates check"), Json{{"constraint", "bookings_age_check"}},
         QStringLiteral("Age must be between 1 and 130.")},
        {QStringLiteral("23514"),
         QStringLiteral("new row for relation \"phone_numbers\" violates check constraint \"phone_numbers_after_hours_forward_needs_number\""),
         nullptr, QStringLiteral("Forwarding after hours needs a dialable number to forward to.")},
        {QStringLiteral("23514"), QStringLiteral("violates check constraint \"telnyx_settings_spend_limit_check_v2\""), nullptr,
         QStringLiteral("One of the values entered is not allowed.")},
        {QStringLiteral("23514"),
         QStringLiteral("new row for relation \"holidays\" violates check constraint \"holidays_name_length\""), nullptr,
         QStringLiteral("Name is too long.")},
        {QStringLiteral("23502"), QStringLiteral("null value"), nullptr, QStringLiteral("A required field was left empty.")},
        {QStringLiteral("P0002"), QStringLiteral("no data"), nullptr, QStringLiteral("That record no longer exists.")},
        {QStringLiteral("PGRST116"), QStringLiteral("0 rows"), nullptr, QStringLiteral("No matching record was found.")},
        {std::nullopt, QStringLiteral("This booking is locked."), nullptr, QStringLiteral("This booking is locked.")},
        {std::nullopt, QStringLiteral("syntax error"), nullptr, rejected},
        {QStringLiteral("22P02"), QStringLiteral("Call records are kept for a year."), nullptr,
         QStringLiteral("Call records are kept for a year.")},
        {QStringLiteral("22P02"), QStringLiteral("ThisIsNot a sentence"), nullptr, rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // The expected code is the input code: database codes pass through unchanged, and a
        // missing one stays missing.
        expectMapsTo(mapThrown(PostgrestError(c.message, c.code, c.details)), {c.text, c.code});
    }
}

// The status text becomes the failure's code, and without a status there is no code.
TEST(AppFailure, StorageErrorsKeepTheServerMessageAndStatus) {
    expectMapsTo(mapThrown(StorageError(QStringLiteral("Object not found"), QStringLiteral("404"))),
                 {QStringLiteral("File storage error: Object not found"), QStringLiteral("404")});
    expectMapsTo(mapThrown(StorageError(QStringLiteral("x"))), {QStringLiteral("File storage error: x"), std::nullopt});
}

// A string under "error" beats the text for the status, so 429 with "Slow down" shows those words
// and 429 with an empty object shows the standard ones. Values of the wrong type are ignored: with
// error 5 and code 7, status 403 gives the permission text and the code edge_function. A non-empty
// plain string body is used as the message.
TEST(AppFailure, EdgeFunctionErrors) {
    struct Case {
        int status;
        Json details;
        QString text;
        QString code;
    };
    const QString fn = QStringLiteral("edge_function");
    const std::vector<Case> cases = {
        {429, Json{{"error", "Slow down"}}, QStringLiteral("Slow down"), fn},
        {400, Json{{"error", "No credential"}, {"code", "no_credential"}}, QStringLiteral("No credential"),
         QStringLiteral("no_credential")},
        {400, Json{{"error", ""}}, QString(), fn},
        {403, Json{{"error", 5}, {"code", 7}}, QStringLiteral("You do not have permission to do that."), fn},
        {500, "plain failure", QStringLiteral("plain failure"), fn},
        {500, "", QStringLiteral("The server could not complete that action."), fn},
        {401, nullptr, QStringLiteral("Your session has expired. Sign in again."), fn},
        {429, Json::object(), QStringLiteral("Too many requests. Wait a moment and try again."), fn},
        {502, nullptr, QStringLiteral("The telephony provider is not responding. Try again shortly."), fn},
    };
    for (const auto& c : cases) {
        // The details label the row because these errors are built without a message.
        SCOPED_TRACE(c.details.dump());
        expectMapsTo(mapThrown(FunctionError(c.status, c.details)), {c.text, c.code});
    }
}

// NetworkError is known by its type, whereas the runtime errors can be told only by their words.
// The lowercase "socketexception" is not recognised and stays generic.
TEST(AppFailure, NetworkFailures) {
    const Expected network{QStringLiteral("Cannot reach the server. Check your connection and try again."),
                           QStringLiteral("network")};
    expectMapsTo(mapThrown(NetworkError(QStringLiteral("Connection refused"))), network);
    expectMapsTo(mapThrown(std::runtime_error("ClientException: Connection closed")), network);
    expectMapsTo(mapThrown(std::runtime_error("Failed host lookup: 'x.example'")), network);
    expectMapsTo(mapThrown(std::runtime_error("socketexception")),
                 {QStringLiteral("Something went wrong. Please try again."), QStringLiteral("unknown")});
}

TEST(AppFailure, EverythingElseIsGeneric) {
    const Expected generic{QStringLiteral("Something went wrong. Please try again."), QStringLiteral("unknown")};
    expectMapsTo(mapThrown(RowTypeError(QStringLiteral("role"), QStringLiteral("text"))), generic);
    expectMapsTo(mapThrown(std::logic_error("bad state")), generic);

    // An int is no std::exception, so mapThrown could not catch it; only the exception_ptr
    // overload can take it, and it must keep it as the cause.
    const auto notAnException = std::make_exception_ptr(42);
    const AppFailure failure = AppFailure::from(notAnException);
    expectMapsTo(failure, generic);
    EXPECT_EQ(failure.cause(), notAnException);
    // A null pointer cannot be rethrown to learn its type, yet it still has to give the generic
    // failure.
    expectMapsTo(AppFailure::from(std::exception_ptr()), generic);
}

}  // namespace
}  // namespace zelmo
