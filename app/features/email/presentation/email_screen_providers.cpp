/*
 * Defines the provider that holds the category selected on the template page, none at first.
 */
#include "features/email/presentation/email_screen_providers.h"

namespace zelmo::email_templates {

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedCategoryProvider{
    "emailTemplatesSelectedCategory", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

}  // namespace zelmo::email_templates
