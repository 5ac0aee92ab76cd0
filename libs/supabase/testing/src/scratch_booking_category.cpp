#include "supabase_testing/scratch_booking_category.h"

#include "supabase_testing/backend_database.h"

namespace zelmo::testing {

ScratchBookingCategory::ScratchBookingCategory(const QString& tag)
    : m_id(BackendDatabase::query("insert into public.booking_categories (name) values ('Scratch ' || $1) returning id", {tag})
               .value(0)
               .value(0)) {}

ScratchBookingCategory::~ScratchBookingCategory() {
    BackendDatabase::query("delete from public.bookings where category_id = $1::uuid", {m_id});
    BackendDatabase::query("delete from public.booking_categories where id = $1::uuid", {m_id});
}

}  // namespace zelmo::testing
